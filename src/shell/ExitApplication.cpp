/*
 * Ends the program after asking, for each loaded screen with pending work, whether to save it; a
 * failed save stops the exit before any screen is closed.
 */
#include "shell/ExitApplication.h"

#include "shell/ScreenHost.h"

namespace shell {

bool ExitApplication(Session& session) {
    if (session.host) {
        for (Screen* screen : session.host->loaded()) {
            if (!screen->hasPendingWork())
                continue;
            if (session.prompter.ask(QStringLiteral("您有未完成的新项目,是否需要保存")) && !screen->savePendingWork())
                return false;
        }
        session.host->closeAll();
    }
    if (session.endProgram)
        session.endProgram();
    return true;
}

} // namespace shell
