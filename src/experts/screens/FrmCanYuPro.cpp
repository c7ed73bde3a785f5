/*
 * Shows, as a paged list with no operations, the projects linked to the expert that the detail
 * screen shows. The expert Id comes from the shared context according to the current navigation
 * state, and the rows are rebuilt on each activation. The back button returns to the details
 * without changing the navigation state.
 */
#include "experts/screens/FrmCanYuPro.h"

#include "experts/screens/ExpertLists.h"
#include "shell/Controls.h"
#include "shell/Navigation.h"
#include "shell/ScreenHost.h"

namespace experts {

FrmCanYuPro::FrmCanYuPro(shell::Session& s, std::shared_ptr<ExpertsContext> context)
    : Screen(s, QStringLiteral("frmCanYuPro")), m_context(std::move(context)) {
    lists::ListConfig config;
    config.columns = 8;
    config.header = QStringLiteral(
        "序号           项目名称                     标段名称            创建时间      建项人     部门经理    部门名称     状态");
    config.stretch = {1, 4, 2, 2, 2, 2, 2, 1};
    m_list = new lists::PagedList(config, this);
    m_list->setRedRules({{8, QStringLiteral("已撤项")}});
    body()->addWidget(m_list, 1);

    auto* back = shell::namedButton(QStringLiteral("cmd_Back"), QStringLiteral("返 回"), this);
    body()->addLayout(shell::buttonRow({back}));
    // Back to the same expert's details; the navigation state is kept.
    connect(back, &QPushButton::clicked, this, [this] {
        // A screen without a host stays where it is.
        if (session.host)
            session.host->open(QStringLiteral("frmExpertListDis"));
    });
}

void FrmCanYuPro::load() { setTitle(QStringLiteral("参与项目")); }

// For example, SearchExpertView shows the path of SearchExpertViewProjects. Any other state is
// shown as it is.
void FrmCanYuPro::activate() {
    // The path names the participation step; the state stays that of the details.
    const shell::NavState pathState =
        session.navState == shell::NavState::SearchExpertView ? shell::NavState::SearchExpertViewProjects
        : session.navState == shell::NavState::ExpertListView ? shell::NavState::ExpertListViewProjects
                                                              : session.navState;
    if (auto* path = findChild<QLabel*>(QStringLiteral("labPath")))
        path->setText(shell::navPath(pathState));
    // The unmapped state picks the expert, because shownIn knows only the view states and their
    // project states.
    m_list->RenderList(participationList(store(), m_context->shownIn(session.navState)));
}

} // namespace experts
