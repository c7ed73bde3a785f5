#pragma once

// Internal to the sheets library: column widths and row heights of an xlsx file
// carried over into the sheet model. Not for use outside src/sheets.
//
// Column widths in the files count characters of the workbook's default font
// ("maximum digit width" in pixels, mdw) and include 5 pixels of padding. The
// sheet model counts the characters of Excel's standard font (7-pixel digits),
// which is also what the saved files use, so widths are carried over in pixels.

#include "sheets/Workbook.h"
#include "sheets/XlsxXmlParts.h"

namespace orcus::spreadsheet {
class sheet;
class styles;
} // namespace orcus::spreadsheet

namespace sheets::detail {

// Digit width in pixels at 96 dpi of the workbook's default font (its first
// font), as Excel uses it; 7 when the workbook has no fonts.
int workbookDigitWidth(const orcus::spreadsheet::styles& styles);

// The default row height and column width from the sheet part's sheetFormatPr.
void importDefaultSizes(const SheetXml& part, Sheet& sheet, int mdw);

// The widths of every column and the heights of rows 0..lastRow that differ from
// the defaults; hidden columns and rows get size 0.
void importSizes(const orcus::spreadsheet::sheet& src, Sheet& dst, int lastRow, int mdw);

} // namespace sheets::detail
