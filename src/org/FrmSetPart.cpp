#include "org/FrmSetPart.h"

#include "data/ValueHelpers.h"
#include "org/OrgWidgets.h"

namespace org {

namespace {
const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");
} // namespace

FrmSetPart::FrmSetPart(shell::Session& s, QWidget* parent) : Screen(s, QStringLiteral("frmSetPart"), parent) {
    lists::ListConfig cfg;
    cfg.columns = 4;
    cfg.op1 = QStringLiteral("[修改]");
    cfg.op2 = QStringLiteral("[删除]");
    cfg.header = QStringLiteral(
        "   序号        部门名           部门主管                                备注                                  操作");
    cfg.stretch = {1, 3, 3, 6};
    m_list = new lists::PagedList(cfg, this);
    body()->addWidget(m_list);

    m_fraAdd = new QGroupBox(this);
    m_fraAdd->setObjectName(QStringLiteral("fraAdd"));
    auto* grid = new QGridLayout(m_fraAdd);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    m_txtPartName = namedEdit(QStringLiteral("txtPartName"), m_fraAdd);
    m_txtManage = namedEdit(QStringLiteral("txtManage"), m_fraAdd);
    m_txtMemo = namedEdit(QStringLiteral("txtMemo"), m_fraAdd);
    m_cmdAddUpd = namedButton(QStringLiteral("cmdAddUpd"), QStringLiteral("增加"), m_fraAdd);
    addPair(grid, 0, 0, namedLabel(QStringLiteral("labPartName"), QStringLiteral("部门名"), m_fraAdd), m_txtPartName);
    addPair(grid, 0, 1, namedLabel(QStringLiteral("labManage"), QStringLiteral("部门主管"), m_fraAdd), m_txtManage);
    addPair(grid, 1, 0, namedLabel(QStringLiteral("labMemo"), QStringLiteral("备注"), m_fraAdd), m_txtMemo, 2);
    grid->addWidget(m_cmdAddUpd, 1, 4, Qt::AlignRight);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    body()->addWidget(m_fraAdd);
    body()->addStretch(1);

    connect(m_list, &lists::PagedList::operation1, this, [this](qsizetype row) { chooseForModify(row); });
    connect(m_list, &lists::PagedList::operation2, this, [this](qsizetype row) { guard([&] { deleteRow(row); }); });
    connect(m_cmdAddUpd, &QPushButton::clicked, this, [this] { guard([this] { addOrModify(); }); });
}

void FrmSetPart::load() {
    setTitle(QStringLiteral("部门设置"));
    backToAdding();
    renderDepartments();
}

void FrmSetPart::renderDepartments() {
    // Columns Id, Name, Manage, Memo are the table's own first four fields.
    const data::CachedTable departments = store().orgDepartment;
    m_list->RenderList(
        lists::WorkingList(departments.count(), [departments](qsizetype r, int c) { return departments.at(r, c); }));
}

void FrmSetPart::backToAdding() {
    m_modifying = false;
    m_chosenId.clear();
    setEditCaption(m_fraAdd, m_cmdAddUpd, false);
}

void FrmSetPart::chooseForModify(qsizetype row) {
    const data::CachedTable& departments = store().orgDepartment;
    m_chosenId = m_list->list().key(row);
    m_modifying = true;
    setEditCaption(m_fraAdd, m_cmdAddUpd, true);
    const qsizetype r = departments.find(kId, m_chosenId);
    m_txtPartName->setText(departments.value(r, kName));
    m_txtManage->setText(departments.value(r, QStringLiteral("Manage")).trimmed());
    m_txtMemo->setText(departments.value(r, QStringLiteral("Memo")).trimmed());
}

void FrmSetPart::addOrModify() {
    const QString name = m_txtPartName->text().trimmed();
    const QString manage = m_txtManage->text().trimmed();
    const QString memo = m_txtMemo->text().trimmed();
    if (name.isEmpty()) {
        prompter().information(QStringLiteral("请输入部门名！"));
        m_txtPartName->setFocus();
        return;
    }
    // Compare what will be stored: a long name is kept cut to its field.
    const QString stored = data::ClipText(name, 100);
    const data::CachedTable& departments = store().orgDepartment;
    const QString currentName = m_modifying ? departments.lookup(kId, m_chosenId, kName) : QString();
    if (departments.find(kName, stored) >= 0 && (!m_modifying || stored != currentName)) {
        prompter().information(QStringLiteral("此部门名已经存在，请输入新的部门名！"));
        focusAndSelect(m_txtPartName);
        return;
    }

    const QString storedManage = data::ClipText(manage, 100);
    const QString storedMemo = data::ClipText(memo, 255);
    data::Work work(store());
    if (!m_modifying) {
        work.insert(data::tables::orgDepartment, {data::NextId(departments, 4), stored, storedManage, storedMemo});
    } else if (work.update(
                   data::tables::orgDepartment, {{kId, m_chosenId}},
                   {{kName, stored}, {QStringLiteral("Manage"), storedManage}, {QStringLiteral("Memo"), storedMemo}})
               == 0) {
        prompter().critical(QStringLiteral("没有匹配的记录！"));
        return;
    }
    work.commit();

    prompter().information(stored + (m_modifying ? QStringLiteral("修改成功。") : QStringLiteral("增加成功。")));
    store().LoadOrgDepartment();
    renderDepartments();
    backToAdding();
}

void FrmSetPart::deleteRow(qsizetype row) {
    const QString id = m_list->list().key(row);
    if (!prompter().ask(QStringLiteral("您确定删除吗？")))
        return;
    if (store().orgUser.find(QStringLiteral("depart_id"), id) >= 0) {
        prompter().critical(QStringLiteral("请先删除此部门内的员工后在删除此部门。"));
        return;
    }
    data::Work work(store());
    if (work.remove(data::tables::orgDepartment, {{kId, id}}) == 0) {
        prompter().critical(QStringLiteral("没有匹配的记录！"));
        return;
    }
    work.commit();
    // A pending "修改" of the deleted department has nothing left to change.
    if (m_modifying && m_chosenId == id)
        backToAdding();
    store().LoadOrgDepartment();
    renderDepartments();
}

} // namespace org
