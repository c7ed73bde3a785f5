#include "projects/ProjectsScreens.h"

#include "shell/ScreenHost.h"

namespace projects {

void registerProjectsScreens(shell::ScreenHost& host) {
    (void)host;
}

} // namespace projects
