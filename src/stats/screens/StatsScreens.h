#pragma once

namespace shell {
class ScreenHost;
} // namespace shell

namespace stats {
// Makes the screens of this layer known to the screen host.
void registerStatsScreens(shell::ScreenHost& host);
} // namespace stats
