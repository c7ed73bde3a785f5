#include "org/FrmSetExpertType.h"

#include "data/ValueHelpers.h"
#include "org/OrgWidgets.h"

#include <algorithm>

namespace org {

namespace {
const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");
const QString kMemo = QStringLiteral("Memo");
const QString kTypeId = QStringLiteral("type_Id");
} // namespace

FrmSetExpertType::FrmSetExpertType(shell::Session& s, QWidget* parent)
    : Screen(s, QStringLiteral("frmSetExpertType"), parent) {
    lists::ListConfig cfg;
    cfg.columns = 3;
    cfg.op1 = QStringLiteral("[修改]");
    cfg.op2 = QStringLiteral("[删除]");
    cfg.header = QStringLiteral(
        "    序号         专家类别                                        简述                                          操作");
    cfg.stretch = {1, 4, 7};
    m_list = new lists::PagedList(cfg, this);
    body()->addWidget(m_list);

    m_fraAdd = new QGroupBox(this);
    m_fraAdd->setObjectName(QStringLiteral("fraAdd"));
    auto* grid = new QGridLayout(m_fraAdd);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    m_txtName = namedEdit(QStringLiteral("txtName"), m_fraAdd);
    m_txtMemo = namedEdit(QStringLiteral("txtMemo"), m_fraAdd);
    m_cmdAddUpd = namedButton(QStringLiteral("cmdAddUpd"), QStringLiteral("增加"), m_fraAdd);
    addPair(grid, 0, 0, namedLabel(QStringLiteral("labName"), QStringLiteral("专家类别"), m_fraAdd), m_txtName);
    addPair(grid, 1, 0, namedLabel(QStringLiteral("labMemo"), QStringLiteral("简述"), m_fraAdd), m_txtMemo, 2);
    grid->addWidget(m_cmdAddUpd, 1, 4, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 2);
    body()->addWidget(m_fraAdd);
    body()->addStretch(1);

    connect(m_list, &lists::PagedList::operation1, this, [this](qsizetype row) { chooseForModify(row); });
    connect(m_list, &lists::PagedList::operation2, this, [this](qsizetype row) { guard([&] { deleteRow(row); }); });
    connect(m_cmdAddUpd, &QPushButton::clicked, this, [this] { guard([this] { addOrModify(); }); });
}

void FrmSetExpertType::load() {
    setTitle(QStringLiteral("专家类别设置"));
    backToAdding();
    renderCategories();
}

void FrmSetExpertType::renderCategories() {
    const data::CachedTable categories = store().expertType;
    m_list->RenderList(
        lists::WorkingList(categories.count(), [categories](qsizetype r, int c) { return categories.at(r, c); }));
}

void FrmSetExpertType::backToAdding() {
    m_modifying = false;
    m_chosenId.clear();
    setEditCaption(m_fraAdd, m_cmdAddUpd, false);
}

void FrmSetExpertType::chooseForModify(qsizetype row) {
    const data::CachedTable& categories = store().expertType;
    m_chosenId = m_list->list().key(row);
    m_modifying = true;
    setEditCaption(m_fraAdd, m_cmdAddUpd, true);
    const qsizetype r = categories.find(kId, m_chosenId);
    m_txtName->setText(categories.value(r, kName));
    m_txtMemo->setText(categories.value(r, kMemo).trimmed());
}

void FrmSetExpertType::addOrModify() {
    const QString name = m_txtName->text().trimmed();
    const QString memo = m_txtMemo->text().trimmed();
    if (name.isEmpty()) {
        prompter().information(QStringLiteral("请输入专家类别！"));
        m_txtName->setFocus();
        return;
    }
    const QString storedName = data::ClipText(name, 100);
    const QString storedMemo = data::ClipText(memo, 255);
    data::Work work(store());
    if (!m_modifying) {
        // The new category gets the highest Id and so the last position:
        // the positions experts refer to stay as they are.
        work.insert(data::tables::expertType, {data::NextId(store().expertType, 4), storedName, storedMemo});
    } else if (work.update(data::tables::expertType, {{kId, m_chosenId}}, {{kName, storedName}, {kMemo, storedMemo}})
               == 0) {
        prompter().critical(QStringLiteral("没有匹配的记录！"));
        return;
    }
    work.commit();

    prompter().information(m_modifying ? QStringLiteral("修改成功。") : QStringLiteral("增加成功。"));
    store().LoadExpertType();
    renderCategories();
    m_txtName->clear();
    m_txtMemo->clear();
    backToAdding();
}

void FrmSetExpertType::deleteRow(qsizetype row) {
    const QString id = m_list->list().key(row);
    if (!prompter().ask(QStringLiteral("您确定删除吗？")))
        return;
    // Experts name their category by its 1-based position among the
    // categories in Id order.
    const data::CachedTable& categories = store().expertType;
    const qsizetype position = categories.find(kId, id);
    if (position < 0) {
        prompter().critical(QStringLiteral("没有匹配的记录！"));
        return;
    }
    const qsizetype code = position + 1;

    data::Work work(store());
    // Read the codes from the file itself: the register cache may be hidden
    // after an import, and the check must see every expert.
    const auto codes = work.countBy(data::tables::expertMsg, kTypeId);
    qsizetype users = 0;
    std::vector<std::pair<qsizetype, QString>> later; // numeric code, stored text
    for (const auto& [stored, rows] : codes) {
        const qsizetype n = data::codeNumber(stored);
        if (n == code)
            users += rows;
        else if (n > code)
            later.emplace_back(n, stored);
    }
    if (users > 0) {
        prompter().critical(
            QStringLiteral("此专家类别下还有%1位专家，请先修改这些专家的专家类别后再删除此类别。").arg(users));
        return;
    }
    if (work.remove(data::tables::expertType, {{kId, id}}) == 0) {
        prompter().critical(QStringLiteral("没有匹配的记录！"));
        return;
    }
    // Every later category moves up one position; its experts follow it.
    // Lowest codes first, so a moved code never meets one still to move.
    std::sort(later.begin(), later.end());
    qsizetype moved = 0;
    for (const auto& [n, stored] : later)
        moved += work.update(data::tables::expertMsg, {{kTypeId, stored}}, {{kTypeId, data::PositionCode(n - 1, 4)}});
    work.commit();

    // The pending "修改" showed a record whose place in the list has changed.
    if (m_modifying) {
        m_txtName->clear();
        m_txtMemo->clear();
        backToAdding();
    }
    store().LoadExpertType();
    // A register hidden after an import stays hidden until the next start.
    if (moved > 0 && store().expertMsg.count() > 0)
        store().LoadExpertMsg();
    renderCategories();
}

} // namespace org
