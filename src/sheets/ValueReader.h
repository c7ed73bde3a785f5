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
// .xls, and formula results of .xls, read as empty.
// The format is recognised from the file's content: .xlsx, .ods and .xls (BIFF).

// Called with the number of rows read so far.
using RowProgress = std::function<void(int rowsRead)>;

// Called for each row in order (0-based sheet row, cells from column A, trailing
// empty cells dropped); return false to stop reading early.
using RowHandler = std::function<bool(int row, const QStringList& cells)>;

// Every row of the first sheet, from the sheet's first row to its last row with a
// value (empty rows included as empty lists, so list index = sheet row).
// `progress`, when given, is called from time to time and once at the end.
rules::Result<QList<QStringList>> readFirstSheetValues(const QString& path, const RowProgress& progress = {});

// Streams the first sheet's rows to `onRow` (empty rows are skipped) and returns
// the number of rows handed over. `progress` as for readFirstSheetValues().
rules::Result<int> readFirstSheetRows(const QString& path, const RowHandler& onRow, const RowProgress& progress = {});

} // namespace sheets
