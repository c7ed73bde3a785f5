#pragma once

#include "rules/Outcome.h"
#include "sheets/Workbook.h"

#include <QString>

namespace sheets {

// Opens an .xlsx workbook: every sheet with its cell values (as text), cell
// formats, column widths, row heights, merged ranges and page setup (orientation,
// paper, margins, fit to pages, centring, print area, print title rows, header
// and footer). A missing, damaged or non-xlsx file gives an error text in Chinese.
rules::Result<Workbook> openXlsx(const QString& path);

} // namespace sheets
