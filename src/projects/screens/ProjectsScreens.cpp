/*
 * Registers the five project screens with the screen host under their form names, each paired with
 * a factory that builds that screen.
 */
#include "projects/screens/ProjectsScreens.h"

#include "projects/screens/FrmNewPro.h"
#include "projects/screens/FrmProList.h"
#include "projects/screens/FrmProListDis.h"
#include "projects/screens/FrmProListUpd.h"
#include "projects/screens/FrmSearchPro.h"
#include "shell/ScreenHost.h"

namespace projects {

void registerProjectsScreens(shell::ScreenHost& host) {
    // Each factory builds a fresh screen every time it runs, on the session it is called with.
    host.registerScreen(QStringLiteral("frmNewPro"), [](shell::Session& s) { return new FrmNewPro(s); });
    host.registerScreen(QStringLiteral("frmProListUpd"), [](shell::Session& s) { return new FrmProListUpd(s); });
    host.registerScreen(QStringLiteral("frmProList"), [](shell::Session& s) { return new FrmProList(s); });
    host.registerScreen(QStringLiteral("frmSearchPro"), [](shell::Session& s) { return new FrmSearchPro(s); });
    host.registerScreen(QStringLiteral("frmProListDis"), [](shell::Session& s) { return new FrmProListDis(s); });
}

} // namespace projects
