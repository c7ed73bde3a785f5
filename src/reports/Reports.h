#pragma once
// The two spreadsheet reports: the project report (from the template
// ProExpert_Plate.xlsx) and the expert log report (a new workbook). Each runs
// as a print preview or as an export to a workbook in the application folder.

#include "lists/WorkingList.h"
#include "sheets/Result.h"
#include "sheets/Workbook.h"
#include "shell/Session.h"

#include <QStringList>

namespace reports {

enum class ReportMode { Preview = 1, Export = 2 };

struct ProjectReportInput {
    QStringList values; // the eleven project values, Project_name first
    QString departmentName; // as shown in the department box
    QString creatorName; // as shown in the creator box
    rules::DrawnList experts; // the drawn-expert list, at least one row
};

// Both show their own messages (success and failure); true when the report ran.
bool RunProjectReport(shell::Session& session, ReportMode mode, const QString& outputPath,
                      const ProjectReportInput& input);
// `log` holds the log list rows; columns 1..9 are printed.
bool RunLogReport(shell::Session& session, ReportMode mode, const QString& outputPath, const lists::WorkingList& log);

// The workbooks the reports print or save, built without any dialog.
// The log workbook: title in E1, headings in row 3, one row per log row from
// row 4; `forPrinting` sets landscape and 1 cm side margins.
sheets::Workbook buildLogWorkbook(const lists::WorkingList& log, bool forPrinting);
// The project workbook from the template: the expert table resized to the
// drawn experts (rows 15 on), the project cells filled.
sheets::Result<sheets::Workbook> buildProjectWorkbook(const QString& templatePath, const ProjectReportInput& input);

// What the user is told when a report cannot be produced.
QString reportFailureText(const QString& reason);

} // namespace reports
