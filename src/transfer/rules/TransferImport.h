#pragma once
// The expert import: the rows of a filled-in ExpertMsg_Plate sheet become
// expert_msg records, and the register becomes them in one piece of work,
// keeping the identifiers of the experts it already holds. Nothing here shows
// a window, so the import can be tested and timed without the screen;
// TransferRules gives the screen its outcomes.

#include "data/DataStore.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace rules::transfer {

// The values every imported expert gets besides the sheet's: who imported
// the register and when.
struct ImportStamp {
    QString creator; // staff name of the logged-in account, " " when none
    QString regDate; // today, YYYY-MM-DD
};
ImportStamp importStamp(const QString& operatorName, const QDate& today = QDate::currentDate());

// The sheet columns A..X in the order they are read, with their headings.
inline constexpr int kImportColumns = 24;
const QStringList& importHeadings();

// The import sheet's size limit. A register of a million experts filled in
// on the template is about 500 MB of sheet XML, packed to a tenth of that in
// an .xlsx; an .xls holds at most 65,536 rows. Larger files are refused
// before they are read, naming both sizes.
inline constexpr qint64 kMaxImportSheetBytes = qint64(100) * 1024 * 1024;

// Why row 1 of a sheet is not the template's heading row: "专家数据导入表第 1
// 行的标题与模板不符：第 B 列应为“性别”，实际为“工作单位”。……", naming the
// first column A..X whose heading differs; empty when they all agree.
// Headings are compared without spaces (ASCII and full-width) and with
// full-width letters, digits and brackets taken as their half-width forms.
QString headingProblem(const QStringList& headings);

// A cell of a coded column (D, E, K, M, N, O) that does not start with a
// number. `row` is the sheet's row number as the spreadsheet shows it (from 1).
struct CodeProblem {
    int row = 0;
    int column = 0; // 0-based; 3 = D
    QString text;
    // "专家数据导入表第 3 行 K 列（职称）的内容……"
    QString message() const;
    // The same from "第 3 行" on, as one line of a list of errors.
    QString line() const;
};

// Every reason the cells of one sheet row (sheet row `sheetRow`, from 1)
// cannot be imported, in column order, each a line "第 N 行 X 列（标题）……":
// a coded cell that does not start with a number, and a cell longer than its
// expert_msg field's byte limit, for the columns that are not clipped
// (A..R; the long texts S..X are clipped to their limits by design); and
// values the expert editor would refuse: a sex other than "男" or "女" (B), a
// birth date that is no date, in the future or giving an age outside 18 to
// 100 (C), a graduation date that is no date or in the future (G), a mobile
// number that is not 11 digits from a 1 (R; blanks and dashes between the
// digits are allowed and not stored).
QStringList cellProblems(const QStringList& cells, int sheetRow);

// The 31 expert_msg fields of one sheet row (cells from column A, as read,
// without the characters no workbook can hold: data::storableText).
// `number` is the row's 1-based position in the import and gives its Id.
// Returns false and fills `problem` (when given) for a bad code; `sheetRow` is
// only used to name the row in that problem.
bool expertRecord(const QStringList& cells, qsizetype number, const ImportStamp& stamp, QStringList& record,
                  int sheetRow = 0, CodeProblem* problem = nullptr);

// The import rows of a sheet: row 1 must hold the template's headings (see
// headingProblem()); data start at sheet row 2 (index 1) and end before the
// first row whose column A is empty (a formula without a saved value
// included). Rows holding data after that are counted, not imported. Every
// row is checked: its cells (cellProblems()), and whether it describes the
// same person as an earlier row by the rule planRegister() finds experts by
// (same name and mobile, or same name, birth date and company, trimmed, none
// blank). Any problem refuses the whole sheet; the error lists the first
// kListedProblems of them in sheet order and how many there are.
inline constexpr int kListedProblems = 20;
struct ImportRows {
    std::vector<QStringList> records;
    QString error; // why the sheet could not be used; empty when it could
    bool wrongSheet = false; // the error is the heading row's or the file's size: not an import sheet to read
    qsizetype problems = 0; // cells and rows in error
    bool cancelled = false;
    int endRow = 0; // sheet row (from 1) whose empty name ended the data; 0 at the sheet's end
    qsizetype rowsLeftOut = 0; // rows holding data from endRow on
    bool ok() const { return error.isEmpty() && !cancelled; }
    // "专家数据导入表第 N 行的姓名为空……" when rows holding data were left
    // out; empty when none were.
    QString leftOutNote() const;
};

// Called while a long step runs: `done` rows so far (of `total`, 0 when not
// known yet). Return false to stop; nothing is changed then.
using ImportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// Rows already read from a sheet (index = sheet row, 0 being the headings).
ImportRows importRows(const QList<QStringList>& sheetRows, const ImportStamp& stamp);
// Reads the first sheet of an .xlsx, .xls or .ods workbook; a file larger
// than kMaxImportSheetBytes, or one whose parts unpack to more than the
// reader takes, is refused unread ("专家数据导入表太大（300 MB），最大 100 MB。").
ImportRows readImportSheet(const QString& path, const ImportStamp& stamp, const ImportProgress& progress = {});

// What an upload does to the register.
struct RegisterChange {
    qsizetype sheet = 0; // experts in the sheet
    qsizetype before = 0; // experts in the register before
    qsizetype updated = 0; // experts of the register found in the sheet: they take its values
    qsizetype added = 0; // experts of the sheet new to the register
    qsizetype retired = 0; // experts not in the sheet that projects, logs or draws took part in: kept as "停用"
    qsizetype removed = 0; // the other experts not in the sheet
    bool operator==(const RegisterChange&) const = default;
};

// The register an upload leaves, and what changed.
struct RegisterPlan {
    std::vector<QStringList> rows; // every expert_msg row after the upload
    RegisterChange change;
};

// Plans the upload of `records` on the register, projects and logs in the
// file, read inside `work`. An expert of the register is found in the sheet
// by the same name and mobile number, or the same name, birth date and
// company (trimmed, none of them blank), each at most once, by the first row
// that matches; found experts keep their Id and take the sheet's values, with
// status "启用", keeping their rating, nature, creator and registration date.
// Experts not in the sheet that a project link, a log row or a draw record's
// result, chosen or stopped expert names stay with status "停用", so that
// history still names them; the others go, those only ever in a draw's pool
// among them. New experts get Ids above every Id ever named: the register's,
// the links', the log's and every Id of the draw records, pools included, so
// that no one gets the Id of someone history names. A file whose history
// names no one at all (no link, no log row, no Id in any draw record) is
// numbered from "000001" in sheet order, as the sheet lists it.
RegisterPlan planRegister(data::Work& work, const std::vector<QStringList>& records);

// Makes the register what planRegister() plans, in one piece of work. Throws
// data::DbError on a failure of the database; returns false when `progress`
// asked to stop. In both cases the old register stays as it was. `change`,
// when given, receives what changed.
bool replaceRegister(data::DataStore& store, const std::vector<QStringList>& records,
                     const ImportProgress& progress = {}, RegisterChange* change = nullptr);

} // namespace rules::transfer
