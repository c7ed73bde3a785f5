#pragma once

namespace shell {
class ScreenHost;
} // namespace shell

// Makes every function screen known to the host.
void registerAllScreens(shell::ScreenHost& host);
