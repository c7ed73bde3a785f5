/*
 * Registers the three report screens with the screen host under their form names, each factory
 * building a new screen on the session it is given.
 */
#include "reports/ReportsScreens.h"

#include "reports/FrmExpertDiary.h"
#include "reports/FrmMyPro.h"
#include "reports/FrmMyProFinished.h"
#include "shell/ScreenHost.h"

namespace reports {

void registerReportsScreens(shell::ScreenHost& host) {
    host.registerScreen(QStringLiteral("frmMyPro"), [](shell::Session& s) { return new FrmMyPro(s); });
    host.registerScreen(QStringLiteral("frmMyProFinished"), [](shell::Session& s) { return new FrmMyProFinished(s); });
    host.registerScreen(QStringLiteral("frmExpertDiary"), [](shell::Session& s) { return new FrmExpertDiary(s); });
}

} // namespace reports
