#include "org/OrgScreens.h"

#include "shell/ScreenHost.h"

namespace org {

void registerOrgScreens(shell::ScreenHost& host) {
    (void)host;
}

} // namespace org
