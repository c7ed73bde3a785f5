#pragma once

namespace shell {
class ScreenHost;
} // namespace shell

namespace experts {
// Makes the screens of this layer known to the screen host.
void registerExpertsScreens(shell::ScreenHost& host);
} // namespace experts
