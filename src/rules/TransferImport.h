#pragma once
// The expert import: the rows of a filled-in ExpertMsg_Plate sheet become
// expert_msg records, and the register is replaced by them in one piece of
// work. Nothing here shows a window, so the import can be tested and timed
// without the screen; TransferRules gives the screen its outcomes.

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

// The 31 expert_msg fields of one sheet row (cells from column A, as read).
// `number` is the row's 1-based position in the import and gives its Id.
// Returns false and fills `problem` (when given) for a bad code; `sheetRow` is
// only used to name the row in that problem.
bool expertRecord(const QStringList& cells, qsizetype number, const ImportStamp& stamp, QStringList& record,
                  int sheetRow = 0, CodeProblem* problem = nullptr);

// The import rows of a sheet: data start at sheet row 2 (index 1) and end
// before the first row whose column A is empty.
struct ImportRows {
    std::vector<QStringList> records;
    QString error; // why the sheet could not be used; empty when it could
    bool cancelled = false;
    bool ok() const { return error.isEmpty() && !cancelled; }
};

// Called while a long step runs: `done` rows so far (of `total`, 0 when not
// known yet). Return false to stop; nothing is changed then.
using ImportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// Rows already read from a sheet (index = sheet row, 0 being the headings).
ImportRows importRows(const QList<QStringList>& sheetRows, const ImportStamp& stamp);
// Reads the first sheet of an .xlsx, .xls or .ods workbook.
ImportRows readImportSheet(const QString& path, const ImportStamp& stamp, const ImportProgress& progress = {});

// Replaces every expert_msg row by `records` in one piece of work. Throws
// data::DbError on a failure of the database; returns false when `progress`
// asked to stop. In both cases the old register stays as it was.
bool replaceRegister(const data::DataStore& store, const std::vector<QStringList>& records,
                     const ImportProgress& progress = {});

} // namespace rules::transfer
