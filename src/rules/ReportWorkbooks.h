#pragma once
// The two spreadsheet reports: the project report (from the template
// ProExpert_Plate.xlsx) and the expert log report (a new workbook). Each runs
// as a print preview or as an export to a workbook in the application folder;
// the preview and the questions are the screens' (shell/ReportView).

#include "data/AppPaths.h"
#include "rules/Outcome.h"
#include "sheets/Workbook.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace rules::reports {

// The log list rows: `count` rows of ten texts, log Id first.
struct LogTable {
    qsizetype count = 0;
    std::function<QString(qsizetype row, int col)> cell;
};

// The lines below the experts that tie a signed sheet to the draw records:
// whoever holds the paper can later hold the records to it. The texts are the
// draws area's; the sheet only prints them.
struct ChainLines {
    QString project; // the project's last record ("本项目最后一条抽取记录：000123")
    QString head; // the chain's head at printing time: its Id and full hash
    QString note; // how to check them
    bool empty() const { return project.isEmpty() && head.isEmpty() && note.isEmpty(); }
};

struct ProjectReportInput {
    QStringList values; // the eleven project values, Project_name first
    QString departmentName; // as shown in the department box
    QString creatorName; // as shown in the creator box
    std::vector<QStringList> experts; // the drawn-expert rows (Id first), at least one
    ChainLines chain; // printed below the experts; nothing when empty
};

// Saved to `path` whole or not at all: done with "<path>文件生成成功。", or
// failed with the report failure text.
Outcome saveReport(const sheets::Workbook& workbook, const QString& path);
// The project workbook from the template in the application folder; failed
// with the report failure text when the template cannot be used.
Result<sheets::Workbook> projectWorkbook(const data::AppPaths& paths, const ProjectReportInput& input);

// The workbooks the reports print or save, built without any dialog.
// The log workbook: title in E1, headings in row 3, one row per log row from
// row 4; landscape A4 with 1 cm side margins, the headings repeated on every
// page, whether it is previewed or saved.
sheets::Workbook buildLogWorkbook(const LogTable& log);
// The project workbook from the template: the expert table resized to the
// drawn experts (rows 15 on), the project cells filled; the chain lines, when
// there are any, in the kChainRows rows below the last expert: the project's
// line in B:H with the note in I:T, then the head's line in B:T.
Result<sheets::Workbook> buildProjectWorkbook(const QString& templatePath, const ProjectReportInput& input);
// The rows the chain lines take below the last expert.
inline constexpr int kChainRows = 2;

// Lines a text takes when a cell `widthPixels` wide wraps it in a font of
// `fontSize` points, estimated without a font at hand (the rules run
// without a display) and on the generous side, since a printout cannot grow
// a row by itself. At least 1.
int wrappedLines(const QString& text, double widthPixels, double fontSize);
// The row height in points that holds `lines` wrapped lines.
double wrappedRowHeight(int lines, double fontSize);

// The page of a wide report: landscape A4 with 1 cm side margins, one page
// wide and as many down as it takes, "第 N 页，共 M 页" in the footer.
void setWideReportPage(sheets::PageSetup& page);

// What stopped a report.
enum class ReportFailure {
    Template, // the template workbook is missing or unreadable
    Folder, // the export folder is missing or not writable
    Writer, // the workbook could not be written to the export file
    Printer, // the print preview could not be shown or painted
};

// What the user is told when a report cannot be produced: what failed, naming
// `subject` (the template file name, the export folder or the export file name),
// then `reason` on a line of its own when there is one.
QString reportFailureText(ReportFailure failure, const QString& subject, const QString& reason);
// That text as a failed outcome.
Outcome reportFailure(ReportFailure failure, const QString& subject, const QString& reason);

} // namespace rules::reports
