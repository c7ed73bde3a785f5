#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace sheets {

// Largest sheet the workbook files can hold (rows and columns, 0-based limits exclusive).
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;

// A cell position, 0-based. A default-constructed address is invalid.
struct CellAddress {
    int row = -1;
    int col = -1;

    // True when the address lies inside the largest possible sheet.
    bool isValid() const { return row >= 0 && col >= 0 && row < kMaxRows && col < kMaxColumns; }
    bool operator==(const CellAddress&) const = default;
};

// A rectangle of cells, inclusive on all sides, 0-based.
struct CellRange {
    int firstRow = 0;
    int firstCol = 0;
    int lastRow = -1;
    int lastCol = -1;

    // True when the range is non-empty and inside the largest possible sheet.
    bool isValid() const {
        return firstRow >= 0 && firstCol >= 0 && lastRow >= firstRow && lastCol >= firstCol && lastRow < kMaxRows
               && lastCol < kMaxColumns;
    }
    int rowCount() const { return lastRow - firstRow + 1; }
    int columnCount() const { return lastCol - firstCol + 1; }
    // True when the cell lies inside the range.
    bool contains(int row, int col) const {
        return row >= firstRow && row <= lastRow && col >= firstCol && col <= lastCol;
    }
    // True when the two ranges share at least one cell.
    bool intersects(const CellRange& o) const {
        return firstRow <= o.lastRow && o.firstRow <= lastRow && firstCol <= o.lastCol && o.firstCol <= lastCol;
    }
    bool operator==(const CellRange&) const = default;
};

// Column letters for a 0-based column: 0 -> "A", 27 -> "AB". Empty for an invalid column.
QString columnName(int col);

// 0-based column for column letters ("A" -> 0, "ab" -> 27); -1 when not letters or too large.
int columnIndex(QStringView letters);

// Parses an A1-style reference such as "D3" or "$D$3"; nullopt when malformed or out of range.
std::optional<CellAddress> parseCellRef(QStringView ref);

// Shorthand for code: the address of "D3", or an invalid address when malformed.
CellAddress cellRef(QStringView ref);

// A1-style name of a cell ("D3"); empty for an invalid address.
QString cellRefName(int row, int col);

// Parses "A1:D5" (with or without '$'), or a single cell "B2" as a one-cell range.
std::optional<CellRange> parseRangeRef(QStringView ref);

// A1-style name of a range ("A1:D5", or "B2" for one cell); empty for an invalid range.
QString rangeRefName(const CellRange& range);

} // namespace sheets
