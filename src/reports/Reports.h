#pragma once
// The two spreadsheet reports: the project report (from the template
// ProExpert_Plate.xlsx) and the expert log report (a new workbook). Each runs
// as a print preview or as an export to a workbook in the application folder.

#include "lists/WorkingList.h"
#include "shell/Session.h"

#include <QStringList>

namespace reports {

enum class ReportMode { Preview = 1, Export = 2 };

struct ProjectReportInput {
    QStringList values;        // the eleven project values, Project_name first
    QString departmentName;    // as shown in the department box
    QString creatorName;       // as shown in the creator box
    shell::DrawnList experts;  // the drawn-expert list, at least one row
};

// Both show their own messages (success and failure); true when the report ran.
bool RunProjectReport(shell::Session& session, ReportMode mode, const QString& outputPath,
                      const ProjectReportInput& input);
// `log` holds the log list rows; columns 1..9 are printed.
bool RunLogReport(shell::Session& session, ReportMode mode, const QString& outputPath,
                  const lists::WorkingList& log);

} // namespace reports
