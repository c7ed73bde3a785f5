/*
 * Keeps one worksheet in memory as a vector of rows, each holding a vector of cells, with the
 * workbook as a deque of such sheets. Writes go through cellForWrite(), which grows the vectors so
 * that vector indices equal sheet coordinates; reads go through cellAt(), which never grows them.
 * Cells store only a format id: internFormat() gives each distinct CellFormat an id, and id 0 is
 * the default created by the constructor. Row insertions and deletions shift m_rows (heights
 * travel with their rows) and remap merges, the print area and the print title rows through
 * spanAfterInsert() and spanAfterDelete(); charts are left untouched.
 */
#include "sheets/Workbook.h"

#include <QHashFunctions>

#include <algorithm>
#include <cmath>

namespace sheets {

namespace {

// Excel's own limits for a column width (characters) and a row height (points).
constexpr double kMaxColumnWidth = 255.0;
constexpr double kMaxRowHeight = 409.0;

// Rebuilding from rgba() gives every valid colour the same RGB spec, so two colours with equal
// ARGB values compare equal in CellFormat::operator== however they were created; invalid colours
// stay invalid.
QColor normalized(const QColor& c) { return c.isValid() ? QColor::fromRgba(c.rgba()) : QColor(); }

// rgba() fits in 32 bits, so 2^32 can never be the hash of a real colour; "automatic" never
// collides with one, not even with transparent black (0).
size_t hashColor(const QColor& c) { return c.isValid() ? size_t(c.rgba()) : size_t(0x1'0000'0000ull); }

// Maps an inclusive row span through an insertion of `count` rows before `at`.
// A span that the insertion falls inside grows, as Excel does with merges and
// print areas. Returns false when the span is pushed off the sheet.
bool spanAfterInsert(int& first, int& last, int at, int count) {
    // Example: span 3..5, 2 rows inserted before 4: first stays 3 and last becomes 7, so the span
    // grows to 3..7; inserted before 3 instead, it moves to 5..7.
    if (first >= at)
        first += count;
    if (last >= at)
        last += count;
    if (first >= kMaxRows)
        return false;
    // The first row is still on the sheet, so only the tail is cut at the last sheet row.
    last = std::min(last, kMaxRows - 1);
    return true;
}

// Maps an inclusive row span through the deletion of rows [at, at + count).
// Returns false when every row of the span was deleted.
bool spanAfterDelete(int& first, int& last, int at, int count) {
    const int end = at + count; // first row after the deleted block
    // A boundary that lies inside the deleted block snaps to its edge. Example: deleting rows 4..5
    // (at 4, count 2, end 6) maps 3..7 to 3..5, maps 5..8 to 4..6, and maps 4..5 to 4..3, which is
    // refused.
    const int newFirst = first < at ? first : (first >= end ? first - count : at);
    const int newLast = last < at ? last : (last >= end ? last - count : at - 1);
    if (newLast < newFirst)
        return false;
    first = newFirst;
    last = newLast;
    return true;
}

} // namespace

void CellFormat::setBorders(BorderStyle style, const QColor& color) {
    left = right = top = bottom = BorderLine{style, color};
}

size_t qHash(const CellFormat& f, size_t seed) {
    // Bits 0-3 hold the booleans, bits 4-7 hAlign and bits 8 and up vAlign; each border style fits
    // in 4 bits. Colours are hashed by rgba(), which agrees with operator== for the normalized
    // colours that internFormat() stores.
    const int flags = (int(f.bold) << 0) | (int(f.italic) << 1) | (int(f.underline) << 2) | (int(f.wrapText) << 3)
                      | (int(f.hAlign) << 4) | (int(f.vAlign) << 8);
    const int borders =
        int(f.left.style) | (int(f.right.style) << 4) | (int(f.top.style) << 8) | (int(f.bottom.style) << 12);
    return qHashMulti(seed, f.fontName, f.fontSize, flags, hashColor(f.fontColor), hashColor(f.fillColor), borders,
                      hashColor(f.left.color), hashColor(f.right.color), hashColor(f.top.color),
                      hashColor(f.bottom.color), f.numberFormat);
}

// --- Sheet -------------------------------------------------------------------

Sheet::Sheet(QString name) : m_name(std::move(name)) {
    // Id 0 must be the default: format(), formatId() and formatById() fall back to it, and the
    // setters create no storage for it.
    m_formats.push_back(CellFormat{});
    m_formatIds.insert(CellFormat{}, 0);
}

bool Sheet::rowIsEmpty(const Row& row) const {
    // A row with a custom height counts as used even with no cells.
    if (row.height >= 0)
        return false;
    // A cell set by setNumber() always has text, so checking the text and format alone is enough.
    return std::all_of(row.cells.begin(), row.cells.end(),
                       [](const Cell& c) { return c.value.isEmpty() && c.format == 0; });
}

int Sheet::rowCount() const {
    // Trailing rows can be empty because storage stays allocated after values are cleared, so they
    // are trimmed. Merges may reach beyond the stored rows.
    int count = int(m_rows.size());
    while (count > 0 && rowIsEmpty(m_rows[size_t(count - 1)]))
        --count;
    for (const CellRange& m : m_merges)
        count = std::max(count, m.lastRow + 1);
    return count;
}

int Sheet::columnCount() const {
    int count = 0;
    for (const Row& row : m_rows) {
        // Only columns to the right of the current count can raise it, so the scan runs from the
        // right and stops at that count or at the first used cell.
        for (int c = int(row.cells.size()) - 1; c >= count; --c) {
            const Cell& cell = row.cells[size_t(c)];
            if (!cell.value.isEmpty() || cell.format != 0) {
                count = c + 1;
                break;
            }
        }
    }
    for (const CellRange& m : m_merges)
        count = std::max(count, m.lastCol + 1);
    return count;
}

std::optional<CellRange> Sheet::usedRange() const {
    // Bounds start inverted so that the first used cell sets them all; a lastRow still below 0
    // means nothing was found. Custom row heights do not count here, unlike in rowCount().
    CellRange used{kMaxRows, kMaxColumns, -1, -1};
    for (size_t r = 0; r < m_rows.size(); ++r) {
        const auto& cells = m_rows[r].cells;
        for (size_t c = 0; c < cells.size(); ++c) {
            if (cells[c].value.isEmpty() && cells[c].format == 0)
                continue;
            used.firstRow = std::min(used.firstRow, int(r));
            used.lastRow = std::max(used.lastRow, int(r));
            used.firstCol = std::min(used.firstCol, int(c));
            used.lastCol = std::max(used.lastCol, int(c));
        }
    }
    for (const CellRange& m : m_merges) {
        used.firstRow = std::min(used.firstRow, m.firstRow);
        used.lastRow = std::max(used.lastRow, m.lastRow);
        used.firstCol = std::min(used.firstCol, m.firstCol);
        used.lastCol = std::max(used.lastCol, m.lastCol);
    }
    if (used.lastRow < 0)
        return std::nullopt;
    return used;
}

// Returns nullptr for addresses outside the sheet; otherwise grows both vectors as needed. A
// returned pointer lasts only until storage grows again.
Sheet::Cell* Sheet::cellForWrite(int row, int col) {
    if (!CellAddress{row, col}.isValid())
        return nullptr;
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    auto& cells = m_rows[size_t(row)].cells;
    if (size_t(col) >= cells.size())
        cells.resize(size_t(col) + 1);
    return &cells[size_t(col)];
}

const Sheet::Cell* Sheet::cellAt(int row, int col) const {
    if (row < 0 || col < 0 || size_t(row) >= m_rows.size())
        return nullptr;
    const auto& cells = m_rows[size_t(row)].cells;
    return size_t(col) < cells.size() ? &cells[size_t(col)] : nullptr;
}

QString Sheet::value(int row, int col) const {
    const Cell* cell = cellAt(row, col);
    return cell ? cell->value : QString();
}

void Sheet::setValue(int row, int col, const QString& text) {
    // Clearing a cell that has no storage leaves the sheet's size unchanged.
    if (text.isEmpty() && !cellAt(row, col))
        return;
    if (Cell* cell = cellForWrite(row, col)) {
        cell->value = text;
        // New text makes the cell a text cell again, so number() returns nullopt.
        cell->number.reset();
    }
}

void Sheet::setNumber(int row, int col, double value, const QString& text) {
    if (Cell* cell = cellForWrite(row, col)) {
        // With no text given, up to 15 significant digits are shown: 0.1 + 0.2 reads as "0.3".
        cell->value = text.isEmpty() ? QString::number(value, 'g', 15) : text;
        cell->number = value;
    }
}

std::optional<double> Sheet::number(int row, int col) const {
    const Cell* cell = cellAt(row, col);
    return cell ? cell->number : std::nullopt;
}

const CellFormat& Sheet::format(int row, int col) const {
    const Cell* cell = cellAt(row, col);
    return m_formats[cell ? size_t(cell->format) : 0];
}

int Sheet::internFormat(const CellFormat& format) {
    // Colours are normalized on a copy before lookup, so the same colour given in another spec
    // finds the existing id.
    CellFormat f = format;
    f.fontColor = normalized(f.fontColor);
    f.fillColor = normalized(f.fillColor);
    for (BorderLine* b : {&f.left, &f.right, &f.top, &f.bottom})
        b->color = normalized(b->color);
    const auto it = m_formatIds.constFind(f);
    if (it != m_formatIds.constEnd())
        return it.value();
    // Ids are positions in m_formats and are never reused or removed, so formatCount() only grows.
    const int id = int(m_formats.size());
    m_formats.push_back(f);
    m_formatIds.insert(f, id);
    return id;
}

void Sheet::setFormat(int row, int col, const CellFormat& format) {
    if (!CellAddress{row, col}.isValid())
        return;
    const int id = internFormat(format);
    // Setting the default on a cell that has no storage changes nothing.
    if (id == 0 && !cellAt(row, col))
        return;
    // The address was checked above, so cellForWrite() returns a cell here.
    cellForWrite(row, col)->format = id;
}

void Sheet::setFormat(const CellRange& range, const CellFormat& format) {
    if (!range.isValid())
        return;
    const int id = internFormat(format);
    // Every address of the range is visited; cells without storage are created only for a
    // non-default format.
    for (int r = range.firstRow; r <= range.lastRow; ++r)
        for (int c = range.firstCol; c <= range.lastCol; ++c)
            if (id != 0 || cellAt(r, c))
                cellForWrite(r, c)->format = id;
}

int Sheet::formatId(int row, int col) const {
    const Cell* cell = cellAt(row, col);
    return cell ? cell->format : 0;
}

const CellFormat& Sheet::formatById(int id) const {
    // Any unknown id, negative or too large, falls back to the default format.
    return m_formats[id >= 0 && size_t(id) < m_formats.size() ? size_t(id) : 0];
}

double Sheet::columnWidth(int col) const {
    if (col >= 0 && size_t(col) < m_columnWidths.size() && m_columnWidths[size_t(col)] >= 0)
        return m_columnWidths[size_t(col)];
    return m_defaultColumnWidth;
}

void Sheet::setColumnWidth(int col, double width) {
    if (col < 0 || col >= kMaxColumns)
        return;
    if (size_t(col) >= m_columnWidths.size())
        m_columnWidths.resize(size_t(col) + 1, -1.0);
    // NaN or negative: back to the default width.
    m_columnWidths[size_t(col)] = width >= 0 ? std::min(width, kMaxColumnWidth) : -1.0;
}

bool Sheet::hasCustomColumnWidth(int col) const {
    return col >= 0 && size_t(col) < m_columnWidths.size() && m_columnWidths[size_t(col)] >= 0;
}

void Sheet::setDefaultColumnWidth(double width) {
    if (width >= 0)
        m_defaultColumnWidth = std::min(width, kMaxColumnWidth);
}

double Sheet::rowHeight(int row) const {
    if (row >= 0 && size_t(row) < m_rows.size() && m_rows[size_t(row)].height >= 0)
        return m_rows[size_t(row)].height;
    return m_defaultRowHeight;
}

void Sheet::setRowHeight(int row, double points) {
    if (row < 0 || row >= kMaxRows)
        return;
    // The negated test also catches NaN, so resetting the height of a row that has no storage does
    // not create one.
    if (!(points >= 0) && size_t(row) >= m_rows.size())
        return;
    if (size_t(row) >= m_rows.size())
        m_rows.resize(size_t(row) + 1);
    // Heights above Excel's limit are clamped; NaN and negative values mark the default height.
    m_rows[size_t(row)].height = points >= 0 ? std::min(points, kMaxRowHeight) : -1.0;
}

bool Sheet::hasCustomRowHeight(int row) const {
    return row >= 0 && size_t(row) < m_rows.size() && m_rows[size_t(row)].height >= 0;
}

void Sheet::setDefaultRowHeight(double points) {
    if (points >= 0)
        m_defaultRowHeight = std::min(points, kMaxRowHeight);
}

bool Sheet::addMerge(const CellRange& range) {
    // Refusing overlaps keeps merges disjoint, so mergeAt() returns the only merge that covers a
    // cell.
    if (!range.isValid() || (range.rowCount() == 1 && range.columnCount() == 1))
        return false;
    for (const CellRange& m : m_merges)
        if (m.intersects(range))
            return false;
    m_merges.append(range);
    return true;
}

bool Sheet::removeMerge(const CellRange& range) { return m_merges.removeOne(range); }

std::optional<CellRange> Sheet::mergeAt(int row, int col) const {
    for (const CellRange& m : m_merges)
        if (m.contains(row, col))
            return m;
    return std::nullopt;
}

// --- Row operations ----------------------------------------------------------

void Sheet::copyRow(int src) {
    if (src < 0 || src >= kMaxRows)
        return;
    // A row beyond the stored rows copies as an empty row. Only merges confined to that row are
    // kept, as column spans; a new copy replaces the previous clipboard.
    CopiedRow copied;
    if (size_t(src) < m_rows.size())
        copied.row = m_rows[size_t(src)];
    for (const CellRange& m : m_merges)
        if (m.firstRow == src && m.lastRow == src)
            copied.merges.append({m.firstCol, m.lastCol});
    m_clipboard = std::move(copied);
}

void Sheet::insertRows(int at, int count) {
    if (at < 0 || at >= kMaxRows || count <= 0)
        return;
    // Count is clamped so that at + count never passes the last sheet row.
    count = std::min(count, kMaxRows - at);
    // Rows at or beyond the stored ones need no shifting; only the merges and the page setup move.
    if (size_t(at) < m_rows.size()) {
        m_rows.insert(m_rows.begin() + at, size_t(count), Row{});
        if (m_rows.size() > size_t(kMaxRows))
            m_rows.resize(size_t(kMaxRows)); // rows pushed off the end of the sheet are lost
    }

    QList<CellRange> merges;
    for (CellRange m : std::as_const(m_merges))
        if (spanAfterInsert(m.firstRow, m.lastRow, at, count))
            merges.append(m);
    m_merges = merges;

    PageSetup& ps = m_pageSetup;
    if (ps.printArea && !spanAfterInsert(ps.printArea->firstRow, ps.printArea->lastRow, at, count))
        ps.printArea.reset();
    if (ps.printTitleRows && !spanAfterInsert(ps.printTitleRows->first, ps.printTitleRows->last, at, count))
        ps.printTitleRows.reset();
}

bool Sheet::insertCopiedRow(int at) {
    if (!m_clipboard || at < 0 || at >= kMaxRows)
        return false;
    const CopiedRow copied = *m_clipboard; // the clipboard may be replaced below
    insertRows(at, 1);
    // insertRows() does not grow storage when `at` lies past the stored rows, so the slot is
    // created here.
    if (size_t(at) >= m_rows.size())
        m_rows.resize(size_t(at) + 1);
    m_rows[size_t(at)] = copied.row;
    // addMerge() refuses a span that overlaps a merge which grew over row `at` during the
    // insertion, so such a copied merge is dropped.
    for (const auto& [first, last] : copied.merges)
        addMerge(CellRange{at, first, at, last});
    return true;
}

void Sheet::deleteRows(int at, int count) {
    if (at < 0 || at >= kMaxRows || count <= 0)
        return;
    count = std::min(count, kMaxRows - at);
    if (size_t(at) < m_rows.size()) {
        // The end is clamped to the stored rows; deleted rows that were never stored need no
        // erasing.
        const size_t end = std::min(m_rows.size(), size_t(at) + size_t(count));
        m_rows.erase(m_rows.begin() + at, m_rows.begin() + qsizetype(end));
    }

    QList<CellRange> merges;
    for (CellRange m : std::as_const(m_merges)) {
        // A merge that shrinks to a single cell is no merge any more.
        if (spanAfterDelete(m.firstRow, m.lastRow, at, count) && (m.rowCount() > 1 || m.columnCount() > 1))
            merges.append(m);
    }
    m_merges = merges;

    PageSetup& ps = m_pageSetup;
    if (ps.printArea && !spanAfterDelete(ps.printArea->firstRow, ps.printArea->lastRow, at, count))
        ps.printArea.reset();
    if (ps.printTitleRows && !spanAfterDelete(ps.printTitleRows->first, ps.printTitleRows->last, at, count))
        ps.printTitleRows.reset();
}

void Sheet::copyRowFormat(int src, int dst) {
    if (src == dst || src < 0 || dst < 0 || src >= kMaxRows || dst >= kMaxRows)
        return;
    // Copied by value, because the resize below may reallocate m_rows and invalidate a reference
    // to the source. A missing source row counts as empty.
    const Row source = size_t(src) < m_rows.size() ? m_rows[size_t(src)] : Row{};
    if (size_t(dst) >= m_rows.size()) {
        // An empty source row leaves a destination without storage unchanged.
        if (rowIsEmpty(source))
            return;
        m_rows.resize(size_t(dst) + 1);
    }
    Row& target = m_rows[size_t(dst)];
    if (target.cells.size() < source.cells.size())
        target.cells.resize(source.cells.size());
    // Destination cells past the source's width get the default format; values are never touched.
    for (size_t c = 0; c < target.cells.size(); ++c)
        target.cells[c].format = c < source.cells.size() ? source.cells[c].format : 0;
    target.height = source.height;
    const QList<CellRange> merges = m_merges; // addMerge() appends to m_merges
    for (const CellRange& m : merges)
        if (m.firstRow == src && m.lastRow == src)
            addMerge(CellRange{dst, m.firstCol, dst, m.lastCol});
}

// --- Workbook ----------------------------------------------------------------

Sheet* Workbook::sheetAt(int index) {
    return index >= 0 && size_t(index) < m_sheets.size() ? &m_sheets[size_t(index)] : nullptr;
}

const Sheet* Workbook::sheetAt(int index) const {
    return index >= 0 && size_t(index) < m_sheets.size() ? &m_sheets[size_t(index)] : nullptr;
}

int Workbook::indexOf(const QString& name) const {
    // Returns the first match in sheet order; addSheet() does not reject duplicate names.
    for (size_t i = 0; i < m_sheets.size(); ++i)
        if (m_sheets[i].name().compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

Sheet* Workbook::sheetByName(const QString& name) { return sheetAt(indexOf(name)); }

const Sheet* Workbook::sheetByName(const QString& name) const { return sheetAt(indexOf(name)); }

Sheet& Workbook::addSheet(const QString& name) {
    // Appending to a deque keeps references to the existing sheets valid; erasing from its middle
    // in removeSheet() invalidates them all.
    m_sheets.emplace_back(name);
    return m_sheets.back();
}

bool Workbook::removeSheet(int index) {
    if (index < 0 || size_t(index) >= m_sheets.size())
        return false;
    m_sheets.erase(m_sheets.begin() + index);
    return true;
}

} // namespace sheets
