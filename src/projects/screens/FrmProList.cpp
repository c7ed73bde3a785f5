/*
 * Lists projects from the store, filtered by a trimmed name and a status, in a paged list whose
 * column 9 can turn "未完成" into a clickable "[修改]". Each search goes through SetProject_MsgTemp,
 * which builds the criteria and renders the found rows. The list's pageShown signal then relabels
 * the visible cells in that column. Clicks on those cells reach modify through eventFilter, which
 * stores the chosen project Id in the session and opens frmProListUpd. "[查看]" opens frmProListDis,
 * which reads the selection back through selectedProjectId. Ticks and withdrawal are offered to
 * project managers only.
 */
#include "projects/screens/FrmProList.h"

#include "projects/screens/ProjectLists.h"
#include "projects/rules/ProjectQuery.h"
#include "projects/rules/ProjectRules.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>

namespace projects {

namespace {
const QString kModify = QStringLiteral("[修改]");
const QString kAll = QStringLiteral("全部");
} // namespace

FrmProList::FrmProList(shell::Session& s, QWidget* parent) : Screen(s, QStringLiteral("frmProList"), parent) {
    auto* filter = new QHBoxLayout();
    filter->setSpacing(8);
    m_txtName = shell::namedEdit(QStringLiteral("txtName"), this);
    m_comStatus = shell::namedChoice(QStringLiteral("comlabStatus"), this);
    m_cmdSearch = shell::namedButton(QStringLiteral("cmdSearch"), QStringLiteral("检索"), this);
    m_cmdDel = shell::namedButton(QStringLiteral("cmdDel"), QStringLiteral("撤项"), this);
    filter->addWidget(shell::namedLabel(QStringLiteral("labName"), QStringLiteral("项目名称："), this));
    filter->addWidget(m_txtName, 2);
    filter->addSpacing(12);
    filter->addWidget(shell::namedLabel(QStringLiteral("labStatus"), QStringLiteral("项目状态："), this));
    filter->addWidget(m_comStatus, 1);
    filter->addSpacing(12);
    filter->addWidget(m_cmdSearch);
    filter->addWidget(m_cmdDel);
    filter->addStretch(1);
    body()->addLayout(filter);
    body()->addSpacing(8);

    lists::ListConfig cfg;
    cfg.columns = 9;
    cfg.op1 = QStringLiteral("[查看]");
    cfg.checks = true;
    cfg.header = QStringLiteral(
        "序号        项目名称                标段名称           创建时间     建项人    部门经理   部门名称    状态  新建状态  操作");
    cfg.stretch = {1, 4, 3, 2, 2, 2, 2, 2, 2};
    m_list = new lists::PagedList(cfg, this);
    m_list->setRedRules({{8, QStringLiteral("已撤项")}});
    body()->addWidget(m_list, 1);
    // One label per page row in column 9 sends its events to eventFilter; that is how a click on
    // "[修改]" is caught.
    for (int i = 0; i < lists::PagedList::kPageSize; ++i)
        m_list->cellLabel(9, i)->installEventFilter(this);

    connect(m_list, &lists::PagedList::pageShown, this, [this] { markNewStatus(); });
    // The row argument is ignored: frmProListDis asks this screen for selectedProjectId when it
    // comes to the front under ProListView.
    connect(m_list, &lists::PagedList::operation1, this, [this](qsizetype) {
        if (session.host)
            session.host->open(QStringLiteral("frmProListDis"), shell::NavState::ProListView);
    });
    connect(m_cmdSearch, &QPushButton::clicked, this, [this] { search(); });
    connect(m_cmdDel, &QPushButton::clicked, this, [this] { withdraw(); });
}

bool FrmProList::isManager() const { return rules::projects::mayManageProjects(session.actor()); }

void FrmProList::load() {
    setTitle(QStringLiteral("项目列表"));
    shell::fillChoice(m_comStatus,
                      {kAll, QStringLiteral("进行中"), QStringLiteral("已撤项"), QStringLiteral("已归档")});
    // Only project managers tick and withdraw projects.
    m_list->setChecksEnabled(isManager());
    m_cmdDel->setVisible(isManager());
}

void FrmProList::othersChanged() {
    // Reruns the search with whatever name and status the filter shows, so data changed elsewhere
    // appears without leaving the screen.
    guard([this] { search(); });
}

void FrmProList::activate() {
    m_txtName->clear();
    m_txtName->setFocus();
    m_comStatus->setCurrentIndex(0);
    // Every return to the screen starts from an empty name and "全部", so the list is rebuilt with
    // no name text and no status.
    SetProject_MsgTemp(QString(), kAll);
}

void FrmProList::search() { SetProject_MsgTemp(m_txtName->text().trimmed(), m_comStatus->currentText()); }

void FrmProList::SetProject_MsgTemp(const QString& name, const QString& status) {
    rules::projects::ProjectCriteria c;
    c.name = name;
    // "全部" is sent as an empty status rather than as its caption; any other choice is passed as
    // its text.
    c.status = status == kAll ? QString() : status;
    const auto names = rules::projects::NameIndex::of(store());
    m_list->RenderList(projectRows(store(), rules::projects::findProjects(store(), names, c), true));
}

void FrmProList::markNewStatus() {
    for (int i = 0; i < lists::PagedList::kPageSize; ++i) {
        QLabel* lab = m_list->cellLabel(9, i);
        lists::setLabelColor(lab, lists::kLinkColor);
        // Runs after every page render. Each column 9 label gets the link colour, but only "未完成"
        // is relabelled "[修改]" and given the pointing cursor. Because modify acts on that text
        // alone, every other status stays plain text.
        const bool link = lab->text() == QStringLiteral("未完成");
        if (link)
            lab->setText(kModify);
        lab->setCursor(link ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
}

bool FrmProList::eventFilter(QObject* watched, QEvent* event) {
    // A left-button release on one of the watched labels is consumed here and passed on with its
    // page position; every other event goes to the base filter.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        for (int i = 0; i < lists::PagedList::kPageSize; ++i)
            if (watched == m_list->cellLabel(9, i)) {
                modify(i);
                return true;
            }
    }
    return Screen::eventFilter(watched, event);
}

void FrmProList::modify(int index) {
    QLabel* lab = m_list->cellLabel(9, index);
    // Hidden labels and any text other than "[修改]" ignore the click.
    if (lab->isHidden() || lab->text() != kModify)
        return;
    if (!isManager()) {
        prompter().critical(rules::projects::managerOnlyText());
        return;
    }
    // The page position becomes a list row: with the page starting at 20, label 3 is row 23; a row
    // at or past the list's end does nothing.
    const qsizetype row = m_list->pageStart() + index;
    if (row >= m_list->list().count())
        return;
    session.chosenProjectId = m_list->list().key(row);
    // The modification screen starts with no drawn experts, whatever an earlier modification left
    // in the session.
    session.drawnUpd.clear();
    if (session.host)
        session.host->open(QStringLiteral("frmProListUpd"), shell::NavState::ProListModify);
}

void FrmProList::withdraw() {
    // The button is shown to project managers only.
    if (!isManager())
        return;
    QStringList ids;
    for (qsizetype row : m_list->checkedRows())
        ids << m_list->list().key(row);
    // The whole ticked set is checked before the confirmation; a refusal is shown and nothing is
    // asked or withdrawn.
    if (!show(rules::projects::checkWithdrawal(store(), session.actor(), ids)))
        return;
    if (!prompter().ask(QStringLiteral("您确定撤项吗？")))
        return;
    show(rules::projects::withdrawProjects(store(), session.actor(), ids));
    // Searching again with the current filter shows the withdrawn projects with their new status.
    search();
}

QString FrmProList::selectedProjectId() const {
    const qsizetype selected = m_list->selectedRecord();
    // selectedRecord counts from 1 with 0 for none: record 3 gives key 2, and no selection gives
    // an empty Id.
    return selected > 0 ? m_list->list().key(selected - 1) : QString();
}

} // namespace projects
