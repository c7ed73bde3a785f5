#pragma once
// The file an exported workbook is written to, as chosen in the save dialog:
// refused when it bears the name of a template or of the database, which
// the program reads from its folder. Asking for it, and whether to replace
// an existing file, is the screens' (shell/ReportView).

#include "rules/Outcome.h"

namespace rules::reports {

// Done for a file an export may be written to; forbidden, with the message
// to show, for one named like a template or the database (in any folder and
// letter case); refused without a message for no file at all.
Outcome checkExportFile(const QString& path);

} // namespace rules::reports
