/*
 * Shows one stored project read-only with its experts. On each activation it works out from
 * session.navState which screen sent it and asks that screen, through ProjectSource, for the
 * selected project Id. It then fills the ten fields and the expert list from the store. "返 回" goes
 * back to the same source, and the kept Id is what "抽取记录" opens the draw records for.
 */
#include "projects/screens/FrmProListDis.h"

#include "draws/screens/FrmDrawRecords.h"
#include "projects/screens/ProjectSource.h"
#include "projects/rules/ProjectQuery.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QHBoxLayout>

namespace projects {

FrmProListDis::FrmProListDis(shell::Session& s, QWidget* parent) : Screen(s, QStringLiteral("frmProListDis"), parent) {
    auto* grid = shell::fieldGrid(2);
    m_fields = ProjectFields::build(this, grid, false);
    m_fields.setReadOnly(true);
    body()->addLayout(grid);
    body()->addSpacing(10);

    auto* caption = shell::namedLabel(QStringLiteral("labExperts"), QStringLiteral("参与专家"), this);
    QFont f = caption->font();
    f.setBold(true);
    caption->setFont(f);
    body()->addWidget(caption);

    lists::ListConfig cfg;
    cfg.columns = 9;
    cfg.header = QStringLiteral(
        " 序号      姓名     性别      省份               从事专业                  职称         状态     性质          星级");
    cfg.stretch = {1, 2, 1, 2, 3, 2, 1, 1, 2};
    m_list = new lists::PagedList(cfg, this);
    m_list->setRedRules({{7, QStringLiteral("停用")}, {8, QStringLiteral("临时")}});
    body()->addWidget(m_list, 1);

    auto* buttons = new QHBoxLayout();
    m_cmdDrawRecords = shell::namedButton(QStringLiteral("cmdDrawRecords"), QStringLiteral("抽取记录"), this);
    m_cmdBack = shell::namedButton(QStringLiteral("cmd_Back"), QStringLiteral("返 回"), this);
    buttons->addStretch(1);
    buttons->addWidget(m_cmdDrawRecords);
    buttons->addWidget(m_cmdBack);
    body()->addLayout(buttons);

    connect(m_cmdBack, &QPushButton::clicked, this, [this] { back(); });
    // The draw records open for the shown project Id, with an empty draft and the name shown in
    // box 0.
    connect(m_cmdDrawRecords, &QPushButton::clicked, this,
            [this] { draws::FrmDrawRecords::openFor(session, m_projectId, QString(), m_fields.text(0), this); });
}

void FrmProListDis::load() { setTitle(QStringLiteral("项目详细信息")); }

void FrmProListDis::activate() {
    m_projectId.clear();
    // Only ProListView and SearchProView name a source; under any other state, or without a host,
    // the Id stays empty and an empty project is shown.
    const QString source = session.navState == shell::NavState::ProListView     ? QStringLiteral("frmProList")
                           : session.navState == shell::NavState::SearchProView ? QStringLiteral("frmSearchPro")
                                                                                : QString();
    if (session.host && !source.isEmpty())
        if (auto* list = dynamic_cast<ProjectSource*>(session.host->find(source)))
            m_projectId = list->selectedProjectId();
    showProject();
}

void FrmProListDis::showProject() {
    const data::CachedTable& p = store().projectMsg;
    const qsizetype r = p.find(QStringLiteral("Id"), m_projectId);
    // Every value is trimmed, and a missing project row gives empty strings for all fields.
    auto field = [&](const char* name) { return r < 0 ? QString() : p.value(r, QString::fromLatin1(name)).trimmed(); };
    // A creator or department without a row shows empty, never what an
    // earlier project left in the box.
    const QString values[10] = {
        field("Project_name"),
        field("biaoduan_name"),
        field("client_name"),
        field("create_time"),
        field("finish_time"),
        field("Status"),
        store().orgUser.lookup(QStringLiteral("Id"), field("creator"), QStringLiteral("Name")),
        field("Manager"),
        store().orgDepartment.lookup(QStringLiteral("Id"), field("department_id"), QStringLiteral("Name")),
        field("Description")};
    // Boxes 6 and 8 show names looked up from the creator and department Ids, while the manager is
    // stored as a name and shown as it is.
    for (int n = 0; n < 10; ++n)
        m_fields.setText(n, values[n]);
    // With no project row the expert list is emptied rather than queried.
    m_list->RenderList(lists::WorkingList::of(r < 0 ? std::vector<QStringList>{}
                                                    : rules::projects::projectExperts(store(), m_projectId)));
}

void FrmProListDis::back() {
    if (!session.host)
        return;
    // Any other navigation state leaves the screen where it is.
    if (session.navState == shell::NavState::ProListView)
        session.host->open(QStringLiteral("frmProList"), shell::NavState::ProList);
    else if (session.navState == shell::NavState::SearchProView)
        session.host->open(QStringLiteral("frmSearchPro"), shell::NavState::SearchPro);
}

} // namespace projects
