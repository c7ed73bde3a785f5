/*
 * Makes the four organisation screens known to the host, each by its object name with a factory
 * that builds it for a session. The password-change form is registered as a dialog run through
 * FrmChangePwd::run.
 */
#include "org/screens/OrgScreens.h"

#include "org/screens/FrmChangePwd.h"
#include "org/screens/FrmLimits.h"
#include "org/screens/FrmSetExpertType.h"
#include "org/screens/FrmSetMan.h"
#include "org/screens/FrmSetPart.h"
#include "shell/ScreenHost.h"

namespace org {

void registerOrgScreens(shell::ScreenHost& host) {
    // Each name matches the screen's object name; for example, frmSetPart is also the screen field
    // of its ListEditTable.
    host.registerScreen(QStringLiteral("frmLimits"), [](shell::Session& s) { return new FrmLimits(s); });
    host.registerScreen(QStringLiteral("frmSetPart"), [](shell::Session& s) { return new FrmSetPart(s); });
    host.registerScreen(QStringLiteral("frmSetMan"), [](shell::Session& s) { return new FrmSetMan(s); });
    host.registerScreen(QStringLiteral("frmSetExpertType"), [](shell::Session& s) { return new FrmSetExpertType(s); });
    host.registerDialog(QStringLiteral("frmChangePwd"), &FrmChangePwd::run);
}

} // namespace org
