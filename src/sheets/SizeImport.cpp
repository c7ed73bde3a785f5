#include "sheets/SizeImport.h"

#include <orcus/measurement.hpp>
#include <orcus/spreadsheet/sheet.hpp>
#include <orcus/spreadsheet/styles.hpp>

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ss = orcus::spreadsheet;

namespace sheets::detail {

namespace {

double pixelsToShownWidth(double pixels) {
    const double shown = pixels >= 12.0 ? (pixels - 5.0) / 7.0 : pixels / 12.0;
    return std::round(std::max(0.0, shown) * 100.0) / 100.0;
}

double storedWidthToShown(double stored, int mdw) { return pixelsToShownWidth(std::round(stored * mdw)); }

// The default column width when the file gives only (or not even) a base width:
// base characters plus padding, rounded up to a multiple of 8 pixels.
double baseWidthToShown(double base, int mdw) { return pixelsToShownWidth(std::ceil((base * mdw + 5.0) / 8.0) * 8.0); }

// Digit width in pixels at 96 dpi of a workbook's default font, as Excel uses it.
// Windows renders the CJK fonts at whole-pixel sizes with digits half an em wide,
// which makes 11-point 宋体 8 pixels where 11-point Calibri is 7.
int maxDigitWidth(const QString& font, double points) {
    if (!(points > 0))
        points = 11;
    static const QStringList cjk = {
        QStringLiteral("宋体"),    QStringLiteral("新宋体"),   QStringLiteral("SimSun"),
        QStringLiteral("NSimSun"), QStringLiteral("等线"),     QStringLiteral("DengXian"),
        QStringLiteral("黑体"),    QStringLiteral("SimHei"),   QStringLiteral("仿宋"),
        QStringLiteral("楷体"),    QStringLiteral("微软雅黑"), QStringLiteral("Microsoft YaHei")};
    const double pixels = std::round(points * 96.0 / 72.0);
    if (cjk.contains(font, Qt::CaseInsensitive))
        return std::max(4, int(std::ceil(pixels / 2.0)));
    if (font.compare(u"Calibri", Qt::CaseInsensitive) == 0)
        return std::max(4, int(std::lround(points * 7.0 / 11.0)));
    // Latin fonts: digits are a little over half an em.
    return std::max(4, int(std::lround(points * 96.0 / 72.0 * 0.55)));
}

double twipsToShownWidth(double twips, int mdw) {
    // orcus converts the file's width to twips at its own fixed digit width.
    static const double twipsPerDigit =
        orcus::convert(1.0, orcus::length_unit_t::xlsx_column_digit, orcus::length_unit_t::twip);
    return storedWidthToShown(twips / twipsPerDigit, mdw);
}

} // namespace

int workbookDigitWidth(const ss::styles& styles) {
    if (const ss::font_t* font = styles.get_font(0))
        return maxDigitWidth(QString::fromUtf8(font->name.data(), qsizetype(font->name.size())), font->size);
    return 7;
}

void importDefaultSizes(const SheetXml& part, Sheet& sheet, int mdw) {
    if (part.defaultRowHeight > 0)
        sheet.setDefaultRowHeight(part.defaultRowHeight);
    if (part.defaultColWidth > 0)
        sheet.setDefaultColumnWidth(storedWidthToShown(part.defaultColWidth, mdw));
    else
        sheet.setDefaultColumnWidth(baseWidthToShown(part.baseColWidth > 0 ? part.baseColWidth : 8.0, mdw));
}

void importSizes(const ss::sheet& src, Sheet& dst, int lastRow, int mdw) {
    const ss::col_width_t noWidth = ss::get_default_column_width();
    for (ss::col_t col = 0; col < kMaxColumns;) {
        ss::col_t first = col, end = col + 1;
        const ss::col_width_t w = src.get_col_width(col, &first, &end);
        ss::col_t hiddenFirst = col, hiddenEnd = col + 1;
        const bool hidden = src.is_col_hidden(col, &hiddenFirst, &hiddenEnd);
        end = std::min({end, hiddenEnd, ss::col_t(kMaxColumns)});
        if (end <= col)
            end = col + 1;
        if (hidden || w != noWidth) {
            const double shown = hidden ? 0.0 : twipsToShownWidth(w, mdw);
            for (ss::col_t c = col; c < end; ++c)
                dst.setColumnWidth(c, shown);
        }
        col = end;
    }

    const ss::row_height_t noHeight = ss::get_default_row_height();
    for (ss::row_t row = 0; row <= lastRow;) {
        ss::row_t first = row, end = row + 1;
        const ss::row_height_t h = src.get_row_height(row, &first, &end);
        ss::row_t hiddenFirst = row, hiddenEnd = row + 1;
        const bool hidden = src.is_row_hidden(row, &hiddenFirst, &hiddenEnd);
        end = std::min({end, hiddenEnd, ss::row_t(lastRow + 1)});
        if (end <= row)
            end = row + 1;
        if (hidden || h != noHeight) {
            const double points = hidden ? 0.0 : h / 20.0; // twips
            for (ss::row_t r = row; r < end; ++r)
                dst.setRowHeight(r, points);
        }
        row = end;
    }
}

} // namespace sheets::detail
