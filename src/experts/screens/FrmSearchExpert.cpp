/*
 * Builds the advanced expert search from one static table of fields, each naming its criterion
 * slot, caption position, control, how its items are filled and how its choice becomes a criterion
 * text. The constructor lays the controls out four to a row and load fills the combos. criteria()
 * turns the current choices into one text per criterion, and runSearch passes them with the
 * context's index to searchExperts and renders the result in a paged list. The area combo drives
 * the province combo, and m_loading keeps that link quiet while combos are filled or reset. Each
 * activation clears the controls and shows an empty list.
 */
#include "experts/screens/FrmSearchExpert.h"

#include "data/ValueHelpers.h"
#include "experts/screens/ExpertLists.h"
#include "experts/rules/ExpertFields.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QGridLayout>
#include <QLabel>

namespace experts {

using namespace rules::experts;

namespace {

// How a field's combo is filled in load and how its current index is turned into a criterion text
// in criteria.
enum class Kind {
    NameLike, // part of the name
    Fixed, // "全部" first, then the texts an expert's field may hold
    Star, // the minimum star level
    Lookup, // every row of a lookup table; row k ≠ 0 is the code k
    Area, // like Lookup; drives the province list
    Province, // the catch-all row, then the provinces of the chosen area
    Category, // "所有类别", then every expert category; item k ≠ 0 is the code k
};

// One search control: criterion is its slot in the criteria list, source the table for the
// table-backed kinds, and width the length passed to PositionCode for the Lookup, Area and
// Category kinds.
struct SearchField {
    int criterion;
    int pos; // the editor's position: caption labDis(pos)
    QString control;
    Kind kind;
    QStringList items;
    CacheMember source;
    int width;
};

const std::vector<SearchField>& searchFields() {
    using data::DataStore;
    // all is computed on every call, but only the first call's value goes into the static table,
    // which is built once.
    const QString all = allItem();
    static const std::vector<SearchField> fields{
        {CName, 0, QStringLiteral("txtDis(0)"), Kind::NameLike, {}, nullptr, 0},
        {CStatus, 1, QStringLiteral("com_Sta"), Kind::Fixed, QStringList{all} + statusItems(), nullptr, 0},
        {CNature, 2, QStringLiteral("com_Lin"), Kind::Fixed, QStringList{all} + natureItems(), nullptr, 0},
        {CStar,
         3,
         QStringLiteral("com_Star"),
         Kind::Star,
         {QStringLiteral("一星及以上"), QStringLiteral("两星及以上"), QStringLiteral("三星及以上"),
          QStringLiteral("四星及以上"), QStringLiteral("五星")},
         nullptr,
         0},
        {CSex, 4, QStringLiteral("com_Sex"), Kind::Fixed, QStringList{all} + sexItems(), nullptr, 0},
        {CDegree, 8, QStringLiteral("com_Degree"), Kind::Lookup, {}, &data::tables::resourceDegree, 2},
        {CArea, 6, QStringLiteral("com_Area"), Kind::Area, {}, &data::tables::resourceArea, 2},
        {CProvince, 7, QStringLiteral("com_Province"), Kind::Province, {}, &data::tables::resourceProvince, 2},
        {CCategory, 16, QStringLiteral("com_EType"), Kind::Category, {}, &data::tables::expertType, 4},
        {CEvalType, 17, QStringLiteral("com_PType"), Kind::Lookup, {}, &data::tables::resourceType, 4},
        {CIndustry, 18, QStringLiteral("com_Industry"), Kind::Lookup, {}, &data::tables::resourceIndustry, 4},
        {CTitle, 14, QStringLiteral("com_Zhicheng"), Kind::Lookup, {}, &data::tables::resourceZhicheng, 2},
    };
    return fields;
}

// Collects the Name column of every row in row order, so combo index k shows table row k.
QStringList names(const data::CachedTable& table) {
    QStringList out;
    for (qsizetype r = 0; r < table.count(); ++r)
        out << table.value(r, QStringLiteral("Name"));
    return out;
}

QString categoryAll() { return QStringLiteral("所有类别"); }

} // namespace

FrmSearchExpert::FrmSearchExpert(shell::Session& s, std::shared_ptr<ExpertsContext> context)
    : Screen(s, QStringLiteral("frmSearchExpert")), m_context(std::move(context)) {
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(6);
    constexpr int kPerRow = 4;
    // Sized to the criterion count so each field is stored at its criterion number; any slot no
    // field claims stays null.
    m_inputs.resize(size_t(CriterionCount));
    for (size_t i = 0; i < searchFields().size(); ++i) {
        const SearchField& f = searchFields()[i];
        QLabel* caption =
            shell::namedLabel(shell::indexedName(QStringLiteral("labDis"), f.pos), expertField(f.pos).caption, this);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QWidget* input = nullptr;
        if (f.kind == Kind::NameLike) {
            m_name = shell::namedEdit(f.control, this);
            input = m_name;
        } else {
            QComboBox* c = shell::namedChoice(f.control, this);
            c->setMinimumContentsLength(7);
            input = c;
        }
        m_inputs[size_t(f.criterion)] = input;
        // Field i goes to grid row i / 4, caption at column 2 * (i % 4) and control just after it:
        // the sixth field, i = 5, sits in row 1 with caption column 2 and control column 3.
        const int row = int(i) / kPerRow;
        const int col = int(i) % kPerRow * 2;
        grid->addWidget(caption, row, col);
        grid->addWidget(input, row, col + 1);
    }
    // Only the odd control columns stretch; caption columns keep their natural width.
    for (int c = 1; c < kPerRow * 2; c += 2)
        grid->setColumnStretch(c, 1);
    body()->addLayout(grid);

    auto* search = shell::namedButton(QStringLiteral("cmdSearch"), QStringLiteral("检 索"), this);
    auto* clear = shell::namedButton(QStringLiteral("cmd_Clear"), QStringLiteral("清 空"), this);
    auto* buttons = new QHBoxLayout();
    buttons->setContentsMargins(0, 6, 0, 6);
    buttons->addStretch(1);
    buttons->addWidget(search);
    buttons->addWidget(clear);
    body()->addLayout(buttons);

    lists::ListConfig config;
    config.columns = 9;
    config.op1 = QStringLiteral("[查看]");
    config.header = QStringLiteral(
        " 序号    姓名     性别    省份             从事专业               职称        状态    性质       星级       操作");
    config.stretch = {1, 2, 1, 2, 3, 3, 1, 1, 2};
    m_list = new lists::PagedList(config, this);
    m_list->setRedRules({{7, QStringLiteral("停用")}, {8, QStringLiteral("临时")}});
    body()->addWidget(m_list, 1);

    connect(search, &QPushButton::clicked, this, [this] { guard([this] { Search(); }); });
    // m_name was set by the loop above, as exactly one field is NameLike.
    connect(m_name, &QLineEdit::returnPressed, this, [this] { guard([this] { Search(); }); });
    connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(combo(CArea), &QComboBox::currentIndexChanged, this, &FrmSearchExpert::areaChosen);
    connect(m_list, &lists::PagedList::operation1, this, [this](qsizetype row) {
        // The chosen row's key is put in the shared context before the details screen is opened.
        m_context->fromSearch = m_list->list().key(row);
        if (session.host)
            session.host->open(QStringLiteral("frmExpertListDis"), shell::NavState::SearchExpertView);
    });
}

QComboBox* FrmSearchExpert::combo(int criterion) const {
    // Gives null for the name edit, which is no combo; Clear checks for this and the other loops
    // skip the NameLike field.
    return qobject_cast<QComboBox*>(m_inputs.at(size_t(criterion)));
}

void FrmSearchExpert::load() {
    setTitle(QStringLiteral("专家高级检索"));
    // m_loading stops areaChosen from rebuilding the province list while the area combo gets its
    // first items and index.
    m_loading = true;
    for (const SearchField& f : searchFields()) {
        QComboBox* c = combo(f.criterion);
        switch (f.kind) {
        case Kind::Fixed:
        case Kind::Star:
            c->addItems(f.items);
            break;
        case Kind::Lookup:
        case Kind::Area:
            // The first row is the catch-all entry that sets no criterion.
            c->addItems(names(store().cacheOf(*f.source)));
            break;
        case Kind::Province:
            // Until an area is chosen only the catch-all first province row is offered.
            c->addItem(store().resourceProvince.value(0, QStringLiteral("Name")));
            break;
        case Kind::Category:
            fillCategories();
            break;
        case Kind::NameLike:
            // Skips setCurrentIndex, since the name field has no combo.
            continue;
        }
        // An empty table leaves its combo at index -1 instead of 0.
        c->setCurrentIndex(c->count() ? 0 : -1);
    }
    m_loading = false;
}

void FrmSearchExpert::fillCategories() {
    QComboBox* c = combo(CCategory);
    // Rebuilt from scratch so categories added to the table appear; item k after the catch-all is
    // table row k - 1, which criteria turns into code k.
    c->clear();
    c->addItem(categoryAll());
    c->addItems(names(store().expertType));
    c->setCurrentIndex(0);
}

void FrmSearchExpert::areaChosen(int index) {
    if (m_loading)
        return;
    QComboBox* provinces = combo(CProvince);
    provinces->clear();
    // Index 0 (the catch-all area) or less leaves only the catch-all province; otherwise the
    // provinces of area index are listed.
    if (index <= 0)
        provinces->addItem(store().resourceProvince.value(0, QStringLiteral("Name")));
    else
        provinces->addItems(data::FillProvinces(store().resourceProvince, index, true));
    provinces->setCurrentIndex(0);
}

void FrmSearchExpert::Clear() {
    m_name->clear();
    m_loading = true;
    // Reset with m_loading set, so the area combo's change is not handled per field; areaChosen(0)
    // then rebuilds the province list once.
    for (const SearchField& f : searchFields())
        if (QComboBox* c = combo(f.criterion); c && c->count())
            c->setCurrentIndex(0);
    m_loading = false;
    areaChosen(0);
    // Categories added since the last visit are offered.
    fillCategories();
}

QStringList FrmSearchExpert::criteria() const {
    // Every slot starts empty, so any criterion no field sets, or a catch-all choice, stays an
    // empty text.
    QStringList out;
    for (int k = 0; k < CriterionCount; ++k)
        out << QString();
    for (const SearchField& f : searchFields()) {
        if (f.kind == Kind::NameLike) {
            out[f.criterion] = m_name->text().trimmed();
            continue;
        }
        const int k = combo(f.criterion)->currentIndex();
        switch (f.kind) {
        case Kind::Fixed:
            out[f.criterion] = k > 0 ? combo(f.criterion)->currentText() : QString();
            break;
        case Kind::Star:
            // Star index k becomes the text k: the first item gives "0", the last "4", and -1 is
            // raised to "0".
            out[f.criterion] = QString::number(qMax(k, 0));
            break;
        case Kind::Lookup:
        case Kind::Area:
        case Kind::Category:
            // Combo index k becomes PositionCode(k, width); the third degree item, for instance,
            // gives PositionCode(2, 2).
            out[f.criterion] = k > 0 ? data::PositionCode(k, f.width) : QString();
            break;
        case Kind::Province:
            // A province code needs the chosen area's index as well as the province's index within
            // that area's list.
            out[f.criterion] = k > 0 ? data::ProvinceCode(combo(CArea)->currentIndex(), k) : QString();
            break;
        case Kind::NameLike:
            break;
        }
    }
    return out;
}

void FrmSearchExpert::activate() {
    // Clear runs first, so each visit starts from blank controls and a fresh category list.
    Clear();
    // Index the register now, so the searches themselves stay quick.
    m_context->indexOf(store().expertMsg);
    // The list starts empty: no expert meets "NoRecord".
    QStringList none;
    for (int k = 0; k < CriterionCount; ++k)
        none << noRecord();
    runSearch(none);
}

void FrmSearchExpert::Search() { runSearch(criteria()); }

void FrmSearchExpert::runSearch(const QStringList& criteria) {
    // The index comes from the shared context, which activate has already asked for this register.
    const ExpertIndex& index = m_context->indexOf(store().expertMsg);
    m_list->RenderList(expertWorkingList(store(), index.experts(), searchExperts(index, criteria)));
}

} // namespace experts
