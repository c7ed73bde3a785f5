/*
 * Registers the three report screens with the host under the names by which the other screens open
 * and find them, each factory building its screen from the session.
 */
#include "reports/screens/ReportsScreens.h"

#include "reports/screens/FrmExpertDiary.h"
#include "reports/screens/FrmMyPro.h"
#include "reports/screens/FrmMyProFinished.h"
#include "shell/ScreenHost.h"

namespace reports {

void registerReportsScreens(shell::ScreenHost& host) {
    host.registerScreen(QStringLiteral("frmMyPro"), [](shell::Session& s) { return new FrmMyPro(s); });
    host.registerScreen(QStringLiteral("frmMyProFinished"), [](shell::Session& s) { return new FrmMyProFinished(s); });
    host.registerScreen(QStringLiteral("frmExpertDiary"), [](shell::Session& s) { return new FrmExpertDiary(s); });
}

} // namespace reports
