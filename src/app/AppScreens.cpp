#include "AppScreens.h"

#include "experts/ExpertsScreens.h"
#include "org/OrgScreens.h"
#include "projects/ProjectsScreens.h"
#include "reports/ReportsScreens.h"
#include "stats/StatsScreens.h"
#include "transfer/TransferScreens.h"

void registerAllScreens(shell::ScreenHost& host) {
    org::registerOrgScreens(host);
    experts::registerExpertsScreens(host);
    projects::registerProjectsScreens(host);
    reports::registerReportsScreens(host);
    transfer::registerTransferScreens(host);
    stats::registerStatsScreens(host);
}
