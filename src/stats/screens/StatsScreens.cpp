/*
 * Registers the FrmStatistics screen with the screen host under the name frmStatistics.
 */
#include "stats/screens/StatsScreens.h"

#include "shell/ScreenHost.h"
#include "stats/screens/FrmStatistics.h"

namespace stats {

void registerStatsScreens(shell::ScreenHost& host) {
    // Each call of the factory builds a new FrmStatistics on the session it is given.
    host.registerScreen(QStringLiteral("frmStatistics"), [](shell::Session& s) { return new FrmStatistics(s); });
}

} // namespace stats
