/*
 * Registers the organisation screens with the host under their screen names, each as a factory
 * that builds the screen for a session, and the password dialog under its name through its static
 * run.
 */
#include "org/OrgScreens.h"

#include "org/FrmChangePwd.h"
#include "org/FrmLimits.h"
#include "org/FrmSetExpertType.h"
#include "org/FrmSetMan.h"
#include "org/FrmSetPart.h"
#include "shell/ScreenHost.h"

namespace org {

void registerOrgScreens(shell::ScreenHost& host) {
    host.registerScreen(QStringLiteral("frmLimits"), [](shell::Session& s) { return new FrmLimits(s); });
    host.registerScreen(QStringLiteral("frmSetPart"), [](shell::Session& s) { return new FrmSetPart(s); });
    host.registerScreen(QStringLiteral("frmSetMan"), [](shell::Session& s) { return new FrmSetMan(s); });
    host.registerScreen(QStringLiteral("frmSetExpertType"), [](shell::Session& s) { return new FrmSetExpertType(s); });
    host.registerDialog(QStringLiteral("frmChangePwd"), &FrmChangePwd::run);
}

} // namespace org
