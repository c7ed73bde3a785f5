#pragma once

#include "rules/Outcome.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace sheets {

// Reading the cell values of a spreadsheet for an import, as the user sees them:
// text as it is, whole numbers without decimals ("12"), other numbers with up to
// 15 significant digits, dates as "yyyy-MM-dd" (with " hh:mm:ss" when they carry
// a time). Formula cells of .xlsx and .ods give their saved result (LibreOffice
// keeps .ods booleans as formulas, so they read as 1 or 0); booleans of .xlsx and
// .xls, and formula results of .xls, read as empty. Cells of an .xlsx stored
// as inline strings are read as well, and Excel's _xHHHH_ escapes in its text
// decoded (see detail::decodeEscapes).
// The format is recognised from the file's content: .xlsx, .ods and .xls (BIFF).

// Called with the number of rows read so far.
using RowProgress = std::function<void(int rowsRead)>;

// Called for each row in order (0-based sheet row, cells from column A, trailing
// empty cells dropped); return false to stop reading early.
using RowHandler = std::function<bool(int row, const QStringList& cells)>;

// What a workbook file takes: its bytes (-1 when it cannot be opened), and
// for a zip package (xlsx, ods) the sum of the unpacked sizes its directory
// states (-1 for other files or a directory that cannot be read). Only the
// directory is read.
struct WorkbookSize {
    qint64 file = -1;
    qint64 unpacked = -1;
};
WorkbookSize workbookSize(const QString& path);
// The most the parts of a workbook may hold unpacked; the readers refuse larger ones.
qint64 maxUnpackedBytes();

// Every row of the first sheet, from the sheet's first row to its last row with a
// value (empty rows included as empty lists, so list index = sheet row).
// `progress`, when given, is called from time to time and once at the end.
rules::Result<QList<QStringList>> readFirstSheetValues(const QString& path, const RowProgress& progress = {});

// Streams the first sheet's rows to `onRow` (empty rows are skipped) and returns
// the number of rows handed over. `progress` as for readFirstSheetValues().
rules::Result<int> readFirstSheetRows(const QString& path, const RowHandler& onRow, const RowProgress& progress = {});

} // namespace sheets
