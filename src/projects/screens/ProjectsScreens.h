#pragma once

namespace shell {
class ScreenHost;
} // namespace shell

namespace projects {
// Makes the screens of this layer known to the screen host.
void registerProjectsScreens(shell::ScreenHost& host);
} // namespace projects
