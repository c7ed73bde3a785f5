#pragma once

namespace shell {
class ScreenHost;
} // namespace shell

namespace draws {
// Makes the screens of this area known to the screen host.
void registerDrawsScreens(shell::ScreenHost& host);
} // namespace draws
