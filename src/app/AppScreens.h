#pragma once

namespace shell { class ScreenHost; }

// Makes every function screen known to the host.
void registerAllScreens(shell::ScreenHost& host);
