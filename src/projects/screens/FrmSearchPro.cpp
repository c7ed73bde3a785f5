/*
 * Searches projects by name, section, client and creator text, by a department and by a status,
 * and lists the matches in a paged list with "[查看]" links. The criteria are emptied and the
 * department choices reloaded from the store on load, on each activation and by "清 空". Activation
 * also empties the results. "[查看]" opens frmProListDis under SearchProView, and that screen reads
 * the chosen project back through selectedProjectId.
 */
#include "projects/screens/FrmSearchPro.h"

#include "projects/screens/ProjectLists.h"
#include "projects/rules/ProjectQuery.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QHBoxLayout>

namespace projects {

FrmSearchPro::FrmSearchPro(shell::Session& s, QWidget* parent) : Screen(s, QStringLiteral("frmSearchPro"), parent) {
    static const QStringList captions{QStringLiteral("项目名称："), QStringLiteral("标段名称："),
                                      QStringLiteral("业主名称："), QStringLiteral("建 项 人："),
                                      QStringLiteral("部门名称："), QStringLiteral("项目状态：")};
    auto* grid = shell::fieldGrid(3);
    // Only the four text criteria are line edits; department and status are choices.
    for (int n = 0; n < 4; ++n)
        m_txtDis[size_t(n)] = shell::namedEdit(shell::indexedName(QStringLiteral("txtDis"), n), this);
    m_comPart = shell::namedChoice(QStringLiteral("comPart"), this);
    m_comStatus = shell::namedChoice(QStringLiteral("comlabStatus"), this);
    const QList<QWidget*> inputs{m_txtDis[0], m_txtDis[1], m_txtDis[2], m_txtDis[3], m_comPart, m_comStatus};
    for (int n = 0; n < 6; ++n) {
        // The six captions fill two rows of three, with n / 3 as the row and two grid columns per
        // pair. For example, n = 4 puts its caption in row 1, column 2 and its input in column 3.
        grid->addWidget(shell::namedLabel(shell::indexedName(QStringLiteral("labDis"), n), captions.at(n), this), n / 3,
                        (n % 3) * 2, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(inputs.at(n), n / 3, (n % 3) * 2 + 1);
    }
    body()->addLayout(grid);

    auto* buttons = new QHBoxLayout();
    m_cmdSearch = shell::namedButton(QStringLiteral("cmdSearch"), QStringLiteral("检 索"), this);
    m_cmdClear = shell::namedButton(QStringLiteral("cmd_Clear"), QStringLiteral("清 空"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdSearch);
    buttons->addWidget(m_cmdClear);
    body()->addLayout(buttons);
    body()->addSpacing(6);

    lists::ListConfig cfg;
    cfg.columns = 8;
    cfg.op1 = QStringLiteral("[查看]");
    cfg.header = QStringLiteral(
        "序号         项目名称                标段名称           创建时间     建项人     部门经理    部门名称      状态     操作");
    cfg.stretch = {1, 4, 3, 2, 2, 2, 2, 2};
    m_list = new lists::PagedList(cfg, this);
    m_list->setRedRules({{8, QStringLiteral("已撤项")}});
    body()->addWidget(m_list, 1);

    connect(m_list, &lists::PagedList::operation1, this, [this](qsizetype) {
        // The clicked row is not passed on; the details screen asks this screen for the selection
        // itself.
        if (session.host)
            session.host->open(QStringLiteral("frmProListDis"), shell::NavState::SearchProView);
    });
    connect(m_cmdSearch, &QPushButton::clicked, this, [this] { search(); });
    connect(m_cmdClear, &QPushButton::clicked, this, [this] { clearCriteria(); });
}

void FrmSearchPro::load() {
    setTitle(QStringLiteral("项目检索"));
    clearCriteria();
}

void FrmSearchPro::activate() {
    clearCriteria();
    // Results are emptied as well, so an earlier search is not shown when the screen returns.
    m_list->RenderList(lists::WorkingList());
    m_txtDis[0]->setFocus();
}

void FrmSearchPro::clearCriteria() {
    for (QLineEdit* e : m_txtDis)
        e->clear();
    // The department list is rebuilt from the store every time the criteria are cleared. "所有类别" is
    // item 0, and each department's Id is its item data.
    shell::fillChoice(m_comPart, {QStringLiteral("所有类别")});
    const data::CachedTable& departments = store().orgDepartment;
    for (qsizetype r = 0; r < departments.count(); ++r)
        m_comPart->addItem(departments.value(r, QStringLiteral("Name")), departments.value(r, QStringLiteral("Id")));
    m_comPart->setCurrentIndex(0);
    shell::fillChoice(m_comStatus, {QStringLiteral("全部"), QStringLiteral("进行中"), QStringLiteral("已撤项"),
                                    QStringLiteral("已归档")});
}

void FrmSearchPro::search() {
    rules::projects::ProjectCriteria c;
    c.name = m_txtDis[0]->text().trimmed();
    c.section = m_txtDis[1]->text().trimmed();
    c.client = m_txtDis[2]->text().trimmed();
    c.creatorName = m_txtDis[3]->text().trimmed();
    // Index 0 of either choice means no condition and gives an empty value. A department is
    // matched by Id, while the creator is given as typed text.
    c.departmentId = m_comPart->currentIndex() > 0 ? m_comPart->currentData().toString() : QString();
    c.status = m_comStatus->currentIndex() > 0 ? m_comStatus->currentText() : QString();
    const auto names = rules::projects::NameIndex::of(store());
    m_list->RenderList(projectRows(store(), rules::projects::findProjects(store(), names, c), false));
}

QString FrmSearchPro::selectedProjectId() const {
    // selectedRecord counts from 1 with 0 for none, hence the minus one.
    const qsizetype selected = m_list->selectedRecord();
    return selected > 0 ? m_list->list().key(selected - 1) : QString();
}

} // namespace projects
