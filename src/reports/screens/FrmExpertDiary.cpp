/*
 * Lists the expert log joined with the expert register, filters it by expert name and event, and
 * lets ticked rows be deleted or the shown list be previewed or exported. The constructor builds
 * the filter bar, a ten-column paged list with checkboxes and the command buttons. activate resets
 * the filters and lists every log row, while search renders again with the filters as they stand.
 * logList takes CachedTable values of four tables and returns a WorkingList whose cell function,
 * capturing them by value, reads cells on demand by row index. deleteChecked passes the keys of
 * the ticked rows to the rules layer and searches again after a deletion; runReport hands the
 * rendered list to the report runner.
 */
#include "reports/screens/FrmExpertDiary.h"

#include "data/Like.h"
#include "data/ValueHelpers.h"
#include "reports/rules/ReportRules.h"
#include "shell/Controls.h"

#include <QHBoxLayout>
#include <QHash>

namespace reports {

namespace {
// Both the first event choice and the value that means no event filter, so selecting index 0
// switches the event test off.
const QString kAll = QStringLiteral("全部");
} // namespace

FrmExpertDiary::FrmExpertDiary(shell::Session& s) : Screen(s, QStringLiteral("frmExpertDiary")) {
    setTitle(QStringLiteral("专家详细日志"));

    auto* filter = new QHBoxLayout();
    filter->setSpacing(8);
    auto* labName = shell::namedLabel(QStringLiteral("labName"), QStringLiteral("专家姓名："), this);
    m_txtName = shell::namedEdit(QStringLiteral("txtName"), this);
    m_txtName->setMinimumWidth(200);
    m_txtName->setMaximumWidth(320);
    auto* labKind = shell::namedLabel(QStringLiteral("labOPSelDel"), QStringLiteral("抽取状态："), this);
    m_kind = shell::namedChoice(QStringLiteral("comOPSelDel"), this);
    // The last two texts are compared literally with the log's SelDel column in logList.
    m_kind->addItems({kAll, QStringLiteral("被抽取"), QStringLiteral("被删除")});
    m_search = shell::namedButton(QStringLiteral("cmdSearch"), QStringLiteral("检索"), this);
    m_search->setDefault(true);
    filter->addWidget(labName);
    filter->addWidget(m_txtName, 1);
    filter->addSpacing(12);
    filter->addWidget(labKind);
    filter->addWidget(m_kind);
    filter->addSpacing(12);
    filter->addWidget(m_search);
    filter->addStretch(1);
    body()->addLayout(filter);
    body()->addSpacing(8);

    lists::ListConfig cfg;
    cfg.columns = 10;
    // Gives the checkboxes whose rows deleteChecked reads through checkedRows.
    cfg.checks = true;
    cfg.header = QStringLiteral("序号    姓名     性别    省份             从事专业               职称        状态    "
                                "性质         操作时间       操作内容");
    cfg.stretch = {2, 3, 2, 3, 5, 5, 2, 2, 6, 3};
    m_list = new lists::PagedList(cfg, this);
    m_list->setObjectName(QStringLiteral("list"));
    // The numbers here run one above logList's cell columns: 7, 8 and 10 match Status (6), Is_temp
    // (7) and the event (9).
    m_list->setRedRules({{7, QStringLiteral("停用")}, {8, QStringLiteral("临时")}, {10, QStringLiteral("被删除")}});
    body()->addWidget(m_list);

    auto* commands = new QHBoxLayout();
    m_del = shell::namedButton(QStringLiteral("cmdDel"), QStringLiteral("删除"), this);
    m_preview = shell::namedButton(QStringLiteral("cmdPreview"), QStringLiteral("打印预览"), this);
    m_excel = shell::namedButton(QStringLiteral("cmdExcel"), QStringLiteral("导出Excel"), this);
    commands->addWidget(m_del);
    commands->addStretch(1);
    commands->addWidget(m_preview);
    commands->addWidget(m_excel);
    for (QPushButton* b : {m_del, m_preview, m_excel})
        b->setMinimumWidth(90);
    body()->addSpacing(6);
    body()->addLayout(commands);
    body()->addStretch(1);

    connect(m_search, &QPushButton::clicked, this, [this] { guard([this] { search(); }); });
    // Enter in the name field clicks the search button, so it takes the same guarded path as a
    // click.
    connect(m_txtName, &QLineEdit::returnPressed, m_search, &QPushButton::click);
    connect(m_del, &QPushButton::clicked, this, [this] { guard([this] { deleteChecked(); }); });
    connect(m_preview, &QPushButton::clicked, this, [this] { runReport(shell::ReportMode::Preview); });
    connect(m_excel, &QPushButton::clicked, this, [this] { runReport(shell::ReportMode::Export); });
}

// Each activation drops the previous filters and lists the everything case of logList.
void FrmExpertDiary::activate() {
    m_txtName->clear();
    m_kind->setCurrentIndex(0);
    m_list->RenderList(logList(store(), QString(), kAll));
}

void FrmExpertDiary::search() {
    // Trimming makes a name of only spaces count as empty, so it filters nothing.
    m_list->RenderList(logList(store(), m_txtName->text().trimmed(), m_kind->currentText()));
}

lists::WorkingList FrmExpertDiary::logList(const data::DataStore& store, const QString& name, const QString& kind) {
    const data::CachedTable log = store.linkExpertSeldel;
    const data::CachedTable experts = store.expertMsg;
    const data::CachedTable provinces = store.resourceProvince;
    const data::CachedTable titles = store.resourceZhicheng;

    QHash<QString, qsizetype> expertRow;
    const int cExpertId = experts.column(QStringLiteral("Id"));
    expertRow.reserve(experts.count());
    // Walking backwards lets earlier rows overwrite later ones: with Id "E1" at rows 2 and 5, row
    // 5 is inserted first and row 2 then replaces it.
    for (qsizetype r = experts.count() - 1; r >= 0; --r) // the first row of an Id wins
        expertRow.insert(experts.at(r, cExpertId), r);

    const int cUser = log.column(QStringLiteral("User_Id"));
    const int cSelDel = log.column(QStringLiteral("SelDel"));
    const int cName = experts.column(QStringLiteral("Name"));
    // In this case the filter block is skipped whole, so log rows whose User_Id matches no expert
    // are kept too.
    const bool everything = name.isEmpty() && kind == kAll;
    const data::NameFilter pattern(name);

    // Each listed row: its log row and its expert row (-1 when the expert is gone).
    struct Row {
        qsizetype log;
        qsizetype expert;
    };
    // Held by a shared_ptr so every copy of the by-value cell function points at one row vector.
    auto rows = std::make_shared<std::vector<Row>>();
    rows->reserve(size_t(log.count()));
    for (qsizetype r = 0; r < log.count(); ++r) {
        const qsizetype x = expertRow.value(log.at(r, cUser), -1);
        if (!everything) {
            if (kind != kAll && log.at(r, cSelDel) != kind)
                continue;
            // Once any filter is set, rows without an expert are dropped, even when only the event
            // is filtered.
            if (x < 0)
                continue;
            if (!name.isEmpty() && !pattern.matches(experts.at(x, cName)))
                continue;
        }
        rows->push_back({r, x});
    }

    // Columns 0, 8 and 9 come from the log row and are filled even for a gone expert; every other
    // column is empty when the expert row is -1.
    return lists::WorkingList(qsizetype(rows->size()), [=](qsizetype row, int col) -> QString {
        const Row& r = (*rows)[size_t(row)];
        switch (col) {
        case 0:
            return log.value(r.log, QStringLiteral("Id"));
        case 8:
            return log.value(r.log, QStringLiteral("Time"));
        case 9:
            return log.at(r.log, cSelDel);
        default:
            break;
        }
        if (r.expert < 0)
            return QString();
        switch (col) {
        case 1:
            return experts.at(r.expert, cName);
        case 2:
            return experts.value(r.expert, QStringLiteral("Sex"));
        case 3:
            return data::nameAtCode(provinces, experts.value(r.expert, QStringLiteral("province_id")));
        case 4:
            return experts.value(r.expert, QStringLiteral("cong_shi_zhuanye"));
        case 5:
            return data::nameAtCode(titles, experts.value(r.expert, QStringLiteral("zhicheng_id")));
        case 6:
            return experts.value(r.expert, QStringLiteral("Status"));
        case 7:
            return experts.value(r.expert, QStringLiteral("Is_temp"));
        default:
            return QString();
        }
    });
}

// Deletes by the list's key of each ticked row; the list is searched again only after a deletion
// succeeds, so the current filters stay applied.
void FrmExpertDiary::deleteChecked() {
    QStringList ids;
    for (qsizetype row : m_list->checkedRows())
        ids << m_list->list().key(row);
    // The check runs before the question, so with nothing ticked the refusal shows and no
    // confirmation is asked.
    if (!show(rules::reports::checkLogDeletion(ids)) || !prompter().ask(QStringLiteral("您确定删除吗？")))
        return;
    if (show(rules::reports::deleteLogRows(store(), ids)))
        search();
}

// Works on the list as rendered, with its filters; an empty list only shows a notice.
void FrmExpertDiary::runReport(shell::ReportMode mode) {
    const lists::WorkingList log = m_list->list();
    if (log.count() == 0) {
        prompter().information(QStringLiteral("当前没有专家详细记录。\n请重新检索或进行专家抽取/删除操作。"));
        return;
    }
    QString path;
    if (mode == shell::ReportMode::Export) {
        // A cancelled choice of export path gives an empty path and ends here; for a preview the
        // path stays empty.
        path = shell::askExportPath(session);
        if (path.isEmpty())
            return;
    }
    busy([&] { shell::RunLogReport(session, mode, path, log); });
}

} // namespace reports
