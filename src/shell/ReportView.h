#pragma once
// The dialog side of the spreadsheet reports, shared by the project
// screens, the draw records, the expert log and the statistics screens: the
// file asked through the save dialog (and whether to replace an existing
// file), the print preview, and the messages of a report. The workbooks
// themselves come from rules::reports.

#include "lists/WorkingList.h"
#include "rules/DrawnExpert.h"
#include "rules/ReportWorkbooks.h"
#include "shell/Session.h"

#include <functional>

namespace shell {

enum class ReportMode { Preview = 1, Export = 2 };

inline const QString kExportCaption = QStringLiteral("生成Excel文件");

// A file name to offer in a save dialog: `parts` and today's date joined by
// "_", then `suffix`; characters no file name may hold become "_". E.g.
// {"抽取记录", "滨江大桥"} → "抽取记录_滨江大桥_2024-03-05.xlsx".
QString suggestedFileName(const QStringList& parts, const QString& suffix = QStringLiteral(".xlsx"));

// Asks for a file to save through the save dialog. It starts in the folder
// a file was last saved to (else the documents folder) and offers
// `suggested`; a chosen name without `suffix` gets it, and the user is asked
// whether to replace such a file that exists (the dialog asked about the
// name without it). `check` may refuse the file (its message is shown).
// Remembers the folder. Returns the path, or the empty text when nothing is
// to be saved.
QString askSavePath(Prompter& prompter, const QString& caption, const QString& filter, const QString& suggested,
                    const QString& suffix, const std::function<rules::Outcome(const QString&)>& check = {});

// The workbook file of an export (see askSavePath), offering `suggested`
// (by default "报表_<date>.xlsx"); template and database names are refused.
QString askExportPath(Session& session, const QString& suggested = QString());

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
