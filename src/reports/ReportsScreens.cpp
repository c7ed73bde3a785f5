#include "reports/ReportsScreens.h"

#include "shell/ScreenHost.h"

namespace reports {

void registerReportsScreens(shell::ScreenHost& host) {
    (void)host;
}

} // namespace reports
