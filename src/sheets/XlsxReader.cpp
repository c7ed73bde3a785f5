#include "sheets/XlsxReader.h"

#include "sheets/FormatConverter.h"
#include "sheets/OrcusImport.h"
#include "sheets/SizeImport.h"
#include "sheets/XlsxPackage.h"
#include "sheets/XlsxXmlParts.h"

#include <QFileInfo>
#include <QHash>

#include <orcus/spreadsheet/document.hpp>
#include <orcus/spreadsheet/sheet.hpp>

#include <algorithm>
#include <optional>

namespace ss = orcus::spreadsheet;

namespace sheets {

namespace {

using namespace detail;

// Empty formatted cells further than this beyond the last value or merge are not
// imported; some files claim formats for whole columns.
constexpr int kFormatSlackRows = 1000;
constexpr int kFormatSlackCols = 64;

// What orcus does not import, from the package's workbook and styles parts.
struct WorkbookParts {
    WorkbookXml workbook;
    QHash<QString, QString> sheetParts; // sheet name -> part name
    StyleExtras styles;
};

// Throws on a damaged archive.
WorkbookParts readWorkbookParts(const XlsxPackage& package) {
    WorkbookParts parts;
    const QString wbPart = package.workbookPart();
    parts.workbook = readWorkbookXml(package.part(wbPart));
    const Relationships wbRels = package.relationshipsOf(wbPart);
    for (const SheetEntry& e : std::as_const(parts.workbook.sheets))
        if (wbRels.contains(e.relId))
            parts.sheetParts.insert(e.name, wbRels.value(e.relId).target);
    parts.styles = readStyleExtras(package.part(relationshipTarget(wbRels, u"/styles")));
    return parts;
}

CellRange unite(const CellRange& a, const CellRange& b) {
    return {std::min(a.firstRow, b.firstRow), std::min(a.firstCol, b.firstCol), std::max(a.lastRow, b.lastRow),
            std::max(a.lastCol, b.lastCol)};
}

// The cells whose formats are imported: the values and merges, widened to the
// sheet's stated dimension within the slack.
std::optional<CellRange> formattedExtent(const ss::sheet& src, const SheetXml& part) {
    std::optional<CellRange> content;
    const ixion::abs_range_t data = src.get_data_range();
    if (data.valid() && data.first.row >= 0 && data.first.column >= 0)
        content = CellRange{0, 0, data.last.row, data.last.column};
    for (const CellRange& m : std::as_const(part.merges))
        content = content ? unite(*content, m) : m;
    std::optional<CellRange> extent = content;
    if (part.dimension) {
        CellRange dim = *part.dimension;
        const int rowLimit = (content ? content->lastRow : 0) + kFormatSlackRows;
        const int colLimit = (content ? content->lastCol : 0) + kFormatSlackCols;
        dim.lastRow = std::min(dim.lastRow, rowLimit);
        dim.lastCol = std::min(dim.lastCol, colLimit);
        if (dim.isValid())
            extent = extent ? unite(*extent, dim) : dim;
    }
    return extent;
}

// Formats: every cell of the extent, so that bordered or filled empty cells keep
// their look. Call after the values are in.
void importFormats(const ss::sheet& src, Sheet& sheet, const CellRange& extent, FormatConverter& formats) {
    for (int r = 0; r <= extent.lastRow; ++r) {
        for (int c = 0; c <= extent.lastCol; ++c) {
            const size_t xf = src.get_cell_format(r, c);
            if (xf == 0 && sheet.value(r, c).isEmpty())
                continue;
            const CellFormat& f = formats.format(xf);
            if (!(f == CellFormat{}))
                sheet.setFormat(r, c, f);
        }
    }
}

void importSheet(const ss::document& doc, int index, const SheetXml& part, const WorkbookXml& workbook, int mdw,
                 FormatConverter& formats, Sheet& sheet) {
    const ss::sheet& src = *doc.get_sheet(ss::sheet_t(index));
    PageSetup page = part.page;
    // Print area and title rows are workbook-level names tied to a sheet.
    applyPrintNames(workbook, sheet.name(), page);
    sheet.pageSetup() = page;
    importDefaultSizes(part, sheet, mdw);

    for (const CellRange& m : std::as_const(part.merges))
        sheet.addMerge(m);

    forEachCellText(doc, index, [&](int row, int col, const QString& text) {
        sheet.setValue(row, col, text);
        return true;
    });

    const std::optional<CellRange> extent = formattedExtent(src, part);
    // Rows beyond the content keep their heights for a while: templates leave
    // blank rows of set height for the application to fill.
    const int lastRow = std::min((extent ? extent->lastRow : 0) + kFormatSlackRows, kMaxRows - 1);
    if (extent)
        importFormats(src, sheet, *extent, formats);
    importSizes(src, sheet, lastRow, mdw);
}

} // namespace

rules::Result<Workbook> openXlsx(const QString& path) {
    using R = rules::Result<Workbook>;
    auto bytes = readWholeFile(path);
    if (!bytes.ok())
        return bytes.outcome();
    const FileKind kind = detectKind(bytes.value());
    if (kind == FileKind::Ods || kind == FileKind::Xls)
        return rules::Outcome::failed(QStringLiteral("文件“%1”不是 xlsx 格式，请在 Excel 中另存为 .xlsx 后再打开。")
                                          .arg(QFileInfo(path).fileName()));
    if (kind != FileKind::Xlsx)
        return rules::Outcome::failed(damagedFileError(path));

    auto loaded = loadDocument(bytes.value(), kind, path);
    if (!loaded.ok())
        return loaded.outcome();
    const ss::document& doc = *loaded.value();

    std::optional<XlsxPackage> package;
    WorkbookParts parts;
    try {
        package.emplace(bytes.value());
        parts = readWorkbookParts(*package);
    } catch (...) {
        return rules::Outcome::failed(damagedFileError(path));
    }

    Workbook book;
    // Column widths depend on the workbook's default font.
    const int mdw = workbookDigitWidth(doc.get_styles());
    FormatConverter formats(doc.get_styles(), std::move(parts.styles));
    for (size_t i = 0; i < doc.get_sheet_count(); ++i) {
        if (!doc.get_sheet(ss::sheet_t(i)))
            continue;
        const std::string_view nameView = doc.get_sheet_name(ss::sheet_t(i));
        Sheet& sheet = book.addSheet(QString::fromUtf8(nameView.data(), qsizetype(nameView.size())));
        SheetXml part;
        if (parts.sheetParts.contains(sheet.name()))
            part = readSheetXml(package->part(parts.sheetParts.value(sheet.name())));
        importSheet(doc, int(i), part, parts.workbook, mdw, formats, sheet);
    }
    if (book.sheetCount() == 0)
        return rules::Outcome::failed(QStringLiteral("文件“%1”中没有工作表。").arg(QFileInfo(path).fileName()));
    return book;
}

} // namespace sheets
