#pragma once

namespace shell {
class ScreenHost;
} // namespace shell

namespace reports {
// Makes the screens of this layer known to the screen host.
void registerReportsScreens(shell::ScreenHost& host);
} // namespace reports
