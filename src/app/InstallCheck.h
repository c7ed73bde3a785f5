#pragma once
// quorva --check-install: finds the program's folders as a normal start
// would, creates the data folder, and says on one line whether the data folder
// is writable and both template workbooks were found. Lets an installation be
// checked without a window or a database.

#include <QStringList>

#include <optional>

namespace install {

// The exit code when the arguments ask for the check, nothing otherwise.
std::optional<int> checkInstallRequested(const QStringList& arguments);

} // namespace install
