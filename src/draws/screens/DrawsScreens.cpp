#include "draws/screens/DrawsScreens.h"

#include "draws/screens/FrmNewProSelExpert.h"
#include "shell/ScreenHost.h"

namespace draws {

// The record list (FrmDrawRecords) is a window the project screens open for
// one project, not a screen of the navigation.
void registerDrawsScreens(shell::ScreenHost& host) {
    host.registerScreen(QStringLiteral("frmNewProSelExpert"),
                        [](shell::Session& s) { return new FrmNewProSelExpert(s); });
}

} // namespace draws
