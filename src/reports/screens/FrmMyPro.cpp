/*
 * Lists the projects whose creator is the logged-in account, filtered by name and status, and
 * starts the archiving of one of them. The constructor builds a filter bar with the operator's
 * name, an eight-column list whose row operation shows "[归档]", and routes that operation to
 * archiveGuard. load puts the operator name in its label; activate clears the filters and lists
 * all own projects; search renders again with the trimmed name and the chosen status. archiveGuard
 * lets the rules layer check the project, stores its Id in m_chosen and opens the evaluation
 * screen, which reads the Id back through chosenProjectId when it activates.
 */
#include "reports/screens/FrmMyPro.h"

#include "data/Like.h"
#include "reports/rules/ReportRules.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QGridLayout>
#include <QHBoxLayout>

namespace reports {

namespace {
const QString kAll = QStringLiteral("全部");
// The name under which ReportsScreens registers FrmMyProFinished; the two must stay equal for open
// to find it.
const QString kScreenFinished = QStringLiteral("frmMyProFinished");

} // namespace

FrmMyPro::FrmMyPro(shell::Session& s) : Screen(s, QStringLiteral("frmMyPro")) {
    setTitle(QStringLiteral("我的项目"));

    auto* filter = new QHBoxLayout();
    filter->setSpacing(8);
    auto* labMan = shell::namedLabel(QStringLiteral("labMan"), QStringLiteral("项目经理："), this);
    m_manName = shell::namedLabel(QStringLiteral("labManName"), QString(), this);
    QFont bold = m_manName->font();
    bold.setBold(true);
    m_manName->setFont(bold);
    auto* labName = shell::namedLabel(QStringLiteral("labName"), QStringLiteral("项目名称："), this);
    m_txtName = shell::namedEdit(QStringLiteral("txtName"), this);
    m_txtName->setMinimumWidth(220);
    m_txtName->setMaximumWidth(360);
    auto* labStatus = shell::namedLabel(QStringLiteral("labStatus"), QStringLiteral("项目状态："), this);
    m_status = shell::namedChoice(QStringLiteral("comlabStatus"), this);
    // The last three texts are compared literally with the project's Status column; "已归档" is the
    // same text as archivedStatus.
    m_status->addItems({kAll, QStringLiteral("进行中"), QStringLiteral("已撤项"), QStringLiteral("已归档")});
    m_search = shell::namedButton(QStringLiteral("cmdSearch"), QStringLiteral("检索"), this);
    m_search->setDefault(true);

    filter->addWidget(labMan);
    filter->addWidget(m_manName);
    filter->addSpacing(24);
    filter->addWidget(labName);
    filter->addWidget(m_txtName, 1);
    filter->addSpacing(12);
    filter->addWidget(labStatus);
    filter->addWidget(m_status);
    filter->addSpacing(12);
    filter->addWidget(m_search);
    filter->addStretch(1);
    body()->addLayout(filter);
    body()->addSpacing(8);

    lists::ListConfig cfg;
    cfg.columns = 8;
    // Each click on this operation emits operation1 with the row, which is connected to
    // archiveGuard below.
    cfg.op1 = QStringLiteral("[归档]");
    cfg.header = QStringLiteral("序号         项目名称                标段名称           创建时间     建项人     "
                                "部门经理    部门名称      状态     操作");
    cfg.stretch = {1, 5, 3, 3, 2, 2, 3, 2};
    m_list = new lists::PagedList(cfg, this);
    m_list->setObjectName(QStringLiteral("list"));
    // Rule 8 marks the Status cell, column 7, using the same one-above numbering as the expert
    // log.
    m_list->setRedRules({{8, QStringLiteral("已撤项")}});
    body()->addWidget(m_list, 1);

    connect(m_search, &QPushButton::clicked, this, [this] { guard([this] { search(); }); });
    connect(m_txtName, &QLineEdit::returnPressed, m_search, &QPushButton::click);
    connect(m_list, &lists::PagedList::operation1, this, [this](qsizetype row) { guard([&] { archiveGuard(row); }); });
}

// The manager's name is set in load, not on each activation.
void FrmMyPro::load() { m_manName->setText(session.operatorName()); }

void FrmMyPro::activate() {
    m_txtName->clear();
    m_txtName->setFocus();
    m_status->setCurrentIndex(0);
    // Lists every own project: an empty name skips the name test and "全部" skips the status test.
    m_list->RenderList(myProjects(store(), session.account, QString(), kAll));
}

void FrmMyPro::search() {
    m_list->RenderList(myProjects(store(), session.account, m_txtName->text().trimmed(), m_status->currentText()));
}

// A project is kept only when its creator equals the account exactly, its name matches when a name
// is given, and its status equals the choice unless it is "全部". With status "已撤项", an own project
// in "进行中" is left out.
lists::WorkingList FrmMyPro::myProjects(const data::DataStore& store, const QString& account, const QString& name,
                                        const QString& status) {
    const data::CachedTable projects = store.projectMsg;
    const int cId = projects.column(QStringLiteral("Id"));
    const int cName = projects.column(QStringLiteral("Project_name"));
    const int cCreator = projects.column(QStringLiteral("creator"));
    const int cStatus = projects.column(QStringLiteral("Status"));
    const data::NameFilter pattern(name);
    const bool anyStatus = status == kAll;

    auto rows = std::make_shared<std::vector<qsizetype>>();
    for (qsizetype r = 0; r < projects.count(); ++r) {
        if (projects.at(r, cCreator) != account)
            continue;
        if (!name.isEmpty() && !pattern.matches(projects.at(r, cName)))
            continue;
        if (!anyStatus && projects.at(r, cStatus) != status)
            continue;
        rows->push_back(r);
    }

    const data::CachedTable users = store.orgUser;
    const data::CachedTable departments = store.orgDepartment;
    // Columns 4 and 6 turn the creator and department Ids into names by lookup on the user and
    // department tables; column 0 is the project Id, which archiveGuard reads back as the row's
    // key.
    return lists::WorkingList(qsizetype(rows->size()), [=](qsizetype row, int col) -> QString {
        const qsizetype r = (*rows)[size_t(row)];
        // Static, so these field names are built once and shared by all calls of every cell
        // function.
        static const QString id = QStringLiteral("Id"), nameField = QStringLiteral("Name");
        switch (col) {
        case 0:
            return projects.at(r, cId);
        case 1:
            return projects.at(r, cName);
        case 2:
            return projects.value(r, QStringLiteral("biaoduan_name"));
        case 3:
            return projects.value(r, QStringLiteral("create_time"));
        case 4:
            return users.lookup(id, projects.at(r, cCreator), nameField);
        case 5:
            return projects.value(r, QStringLiteral("Manager"));
        case 6:
            return departments.lookup(id, projects.value(r, QStringLiteral("department_id")), nameField);
        case 7:
            return projects.at(r, cStatus);
        default:
            return QString();
        }
    });
}

// A refused project leaves m_chosen unchanged and opens nothing; the Id is stored before open so
// the evaluation screen finds it when it activates.
void FrmMyPro::archiveGuard(qsizetype row) {
    const QString id = m_list->list().key(row);
    if (!show(rules::reports::checkArchivable(store(), id)))
        return;
    m_chosen = id;
    session.host->open(kScreenFinished, shell::NavState::MyProArchive);
}

} // namespace reports
