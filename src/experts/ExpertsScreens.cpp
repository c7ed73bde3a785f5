/*
 * Holds the hook that receives the screen host for the expert screens; its body only marks the
 * host as used.
 */
#include "experts/ExpertsScreens.h"

#include "shell/ScreenHost.h"

namespace experts {

void registerExpertsScreens(shell::ScreenHost& host) {
    (void)host;
}

} // namespace experts
