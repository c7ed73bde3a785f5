#pragma once

namespace shell {
class Session;

// The one way the program ends after a login: offers to save an unfinished
// new project, closes every screen and ends the program. Returns false when
// the user's project could not be saved, so nothing is lost by leaving.
bool ExitApplication(Session& session);
} // namespace shell
