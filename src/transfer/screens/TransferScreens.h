#pragma once

namespace shell {
class ScreenHost;
} // namespace shell

namespace transfer {
// Makes the screens of this layer known to the screen host.
void registerTransferScreens(shell::ScreenHost& host);
} // namespace transfer
