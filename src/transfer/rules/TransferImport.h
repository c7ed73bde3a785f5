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

// A cell of a coded column (D, E, K, M, N, O) that does not start with a
// number. `row` is the sheet's row number as the spreadsheet shows it (from 1).
struct CodeProblem {
    int row = 0;
    int column = 0; // 0-based; 3 = D
    QString text;
    QString message() const;
};

// The 31 expert_msg fields of one sheet row (cells from column A, as read,
// without the characters no workbook can hold: data::storableText).
// `number` is the row's 1-based position in the import and gives its Id.
// Returns false and fills `problem` (when given) for a bad code; `sheetRow` is
// only used to name the row in that problem.
bool expertRecord(const QStringList& cells, qsizetype number, const ImportStamp& stamp, QStringList& record,
                  int sheetRow = 0, CodeProblem* problem = nullptr);

// The import rows of a sheet: data start at sheet row 2 (index 1) and end
// before the first row whose column A is empty (a formula without a saved
// value included). Rows holding data after that are counted, not imported.
struct ImportRows {
    std::vector<QStringList> records;
    QString error; // why the sheet could not be used; empty when it could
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
// Reads the first sheet of an .xlsx, .xls or .ods workbook.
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
