#pragma once

#include "rules/Outcome.h"
#include "sheets/Workbook.h"

#include <QString>

namespace sheets {

// Saves a workbook as .xlsx: every value as a string (number cells as numbers),
// cell formats, column widths, row heights, merges, page setup and charts. The file is written beside the target under
// a temporary name and renamed over it only when complete, so a failed save leaves
// the old file (or none) in place. Errors come back as Chinese text.
rules::Outcome saveXlsx(const Workbook& workbook, const QString& path);

} // namespace sheets
