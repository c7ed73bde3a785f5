/*
 * Hands the screen host to each function area's registration in turn, org first and stats last, so
 * one call at startup makes all seven areas' screens known.
 */
#include "AppScreens.h"

#include "draws/screens/DrawsScreens.h"
#include "experts/screens/ExpertsScreens.h"
#include "org/screens/OrgScreens.h"
#include "projects/screens/ProjectsScreens.h"
#include "reports/screens/ReportsScreens.h"
#include "stats/screens/StatsScreens.h"
#include "transfer/screens/TransferScreens.h"

void registerAllScreens(shell::ScreenHost& host) {
    org::registerOrgScreens(host);
    experts::registerExpertsScreens(host);
    projects::registerProjectsScreens(host);
    draws::registerDrawsScreens(host);
    reports::registerReportsScreens(host);
    transfer::registerTransferScreens(host);
    stats::registerStatsScreens(host);
}
