#pragma once

// Internal to the sheets library: orcus's cell styles turned into the sheet
// model's cell formats. Not for use outside src/sheets.

#include "sheets/Workbook.h"
#include "sheets/XlsxXmlParts.h"

#include <QString>

#include <unordered_map>

namespace orcus::spreadsheet {
class styles;
} // namespace orcus::spreadsheet

namespace sheets::detail {

// The cell formats of one workbook by orcus cell format (xf) index: font, fill,
// borders, number format and alignment from orcus, wrap text and bare underlines
// from the styles part (StyleExtras). Each xf is converted once.
class FormatConverter {
public:
    // `styles` must outlive the converter.
    FormatConverter(const orcus::spreadsheet::styles& styles, StyleExtras extras);

    const CellFormat& format(size_t xf);

private:
    CellFormat convert(size_t xf) const;

    const orcus::spreadsheet::styles& m_styles;
    StyleExtras m_extras;
    std::unordered_map<size_t, QString> m_codes; // number format id -> code
    std::unordered_map<size_t, CellFormat> m_cache;
};

} // namespace sheets::detail
