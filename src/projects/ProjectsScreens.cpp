/*
 * Registers the six project screens with the shell's ScreenHost under their object names, each
 * with a factory that makes a new screen for the session it is given.
 */
#include "projects/ProjectsScreens.h"

#include "projects/FrmNewPro.h"
#include "projects/FrmNewProSelExpert.h"
#include "projects/FrmProList.h"
#include "projects/FrmProListDis.h"
#include "projects/FrmProListUpd.h"
#include "projects/FrmSearchPro.h"
#include "shell/ScreenHost.h"

namespace projects {

void registerProjectsScreens(shell::ScreenHost& host) {
    // Each factory creates a fresh screen on every call, bound to the session passed in.
    host.registerScreen(QStringLiteral("frmNewPro"), [](shell::Session& s) { return new FrmNewPro(s); });
    host.registerScreen(QStringLiteral("frmProListUpd"), [](shell::Session& s) { return new FrmProListUpd(s); });
    host.registerScreen(QStringLiteral("frmNewProSelExpert"),
                        [](shell::Session& s) { return new FrmNewProSelExpert(s); });
    host.registerScreen(QStringLiteral("frmProList"), [](shell::Session& s) { return new FrmProList(s); });
    host.registerScreen(QStringLiteral("frmSearchPro"), [](shell::Session& s) { return new FrmSearchPro(s); });
    host.registerScreen(QStringLiteral("frmProListDis"), [](shell::Session& s) { return new FrmProListDis(s); });
}

} // namespace projects
