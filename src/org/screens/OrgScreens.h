#pragma once

namespace shell {
class ScreenHost;
} // namespace shell

namespace org {
// Makes the screens of this layer known to the screen host.
void registerOrgScreens(shell::ScreenHost& host);
} // namespace org
