#include "reports/Reports.h"

namespace reports {

// The reports are wired in by the spreadsheet component; until then a report
// request does nothing after the caller's checks.
bool RunProjectReport(shell::Session&, ReportMode, const QString&, const ProjectReportInput&) { return false; }

bool RunLogReport(shell::Session&, ReportMode, const QString&, const lists::WorkingList&) { return false; }

} // namespace reports
