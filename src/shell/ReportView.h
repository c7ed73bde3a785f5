#pragma once
// The dialog side of the spreadsheet reports, shared by the project
// screens, the draw records and the expert log screen: the export name asked with an input box
// (and whether to replace an existing file), the print preview, and the
// messages of a report. The workbooks themselves come from rules::reports.

#include "lists/WorkingList.h"
#include "rules/DrawnExpert.h"
#include "rules/ReportWorkbooks.h"
#include "shell/Session.h"

namespace shell {

enum class ReportMode { Preview = 1, Export = 2 };

inline const QString kExportCaption = QStringLiteral("生成Excel文件");

// Asks for the name and, when the file exists, whether to replace it. Shows
// the refusal messages. Returns the target path, or the empty text when the
// export is not to run.
QString askExportPath(Session& session);

// The log list as the log report takes it.
rules::reports::LogTable logTable(const lists::WorkingList& log);
// The drawn-expert list as the project report takes it.
std::vector<QStringList> reportExperts(const rules::DrawnList& drawn);

// Shows the first sheet of `workbook` in the print preview or saves the
// workbook to `outputPath`, then tells the user how it went (success and
// failure); true when the report ran. The reports below run through it.
bool RunWorkbookReport(Session& session, ReportMode mode, const QString& outputPath, sheets::Workbook workbook,
                       const QString& caption);

// Both show their own messages (success and failure); true when the report ran.
bool RunProjectReport(Session& session, ReportMode mode, const QString& outputPath,
                      const rules::reports::ProjectReportInput& input);
// `log` holds the log list rows; columns 1..9 are printed.
bool RunLogReport(Session& session, ReportMode mode, const QString& outputPath, const lists::WorkingList& log);

} // namespace shell
