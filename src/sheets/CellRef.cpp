/*
 * Converts between A1-style text and the 0-based CellAddress and CellRange types. Columns use
 * letters in a base 26 that has no zero digit, and rows are read and written 1-based. Readers skip
 * an optional '$' before the letters and before the digits, trim blanks and take letters in either
 * case. They refuse anything past kMaxRows or kMaxColumns, so every address or range they return
 * passes isValid(). The naming functions return empty text for invalid input.
 */
#include "sheets/CellRef.h"

#include <algorithm>

namespace sheets {

QString columnName(int col) {
    if (col < 0 || col >= kMaxColumns)
        return {};
    QString name;
    // n is 1-based and each step takes (n - 1) % 26, so no digit is zero: col 27 gives n 28, which
    // yields 'B' and then n 1, which yields 'A', so "AB".
    int n = col + 1;
    while (n > 0) {
        const int rem = (n - 1) % 26;
        name.prepend(QChar(u'A' + rem));
        n = (n - 1) / 26;
    }
    return name;
}

int columnIndex(QStringView letters) {
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int n = 0;
    for (QChar ch : letters) {
        const char16_t c = ch.toUpper().unicode();
        if (c < u'A' || c > u'Z')
            return -1;
        n = n * 26 + (c - u'A' + 1);
    }
    return n - 1 < kMaxColumns ? n - 1 : -1;
}

std::optional<CellAddress> parseCellRef(QStringView ref) {
    ref = ref.trimmed();
    qsizetype i = 0;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    const qsizetype lettersStart = i;
    // Only ASCII letters belong to the column part; a non-ASCII letter ends the run and is then
    // refused below as a non-digit.
    while (i < ref.size() && ref[i].isLetter() && ref[i].unicode() < 128)
        ++i;
    const int col = columnIndex(ref.mid(lettersStart, i - lettersStart));
    if (col < 0)
        return std::nullopt;
    if (i < ref.size() && ref[i] == u'$')
        ++i;
    const QStringView digits = ref.mid(i);
    // Seven digits at most, so toInt cannot overflow before the row check; "0" passes here and is
    // refused as row 0 below.
    if (digits.isEmpty() || digits.size() > 7)
        return std::nullopt;
    for (QChar ch : digits)
        if (ch < u'0' || ch > u'9')
            return std::nullopt;
    const int rowNumber = digits.toInt();
    if (rowNumber < 1 || rowNumber > kMaxRows)
        return std::nullopt;
    return CellAddress{rowNumber - 1, col};
}

// The fallback is the default CellAddress {-1, -1}, which isValid() rejects.
CellAddress cellRef(QStringView ref) { return parseCellRef(ref).value_or(CellAddress{}); }

QString cellRefName(int row, int col) {
    const CellAddress a{row, col};
    if (!a.isValid())
        return {};
    return columnName(col) + QString::number(row + 1);
}

std::optional<CellRange> parseRangeRef(QStringView ref) {
    ref = ref.trimmed();
    const qsizetype colon = ref.indexOf(u':');
    const auto first = parseCellRef(colon < 0 ? ref : ref.left(colon));
    if (!first)
        return std::nullopt;
    if (colon < 0)
        return CellRange{first->row, first->col, first->row, first->col};
    const auto last = parseCellRef(ref.mid(colon + 1));
    if (!last)
        return std::nullopt;
    // Accept the corners in any order, as the files do.
    return CellRange{std::min(first->row, last->row), std::min(first->col, last->col), std::max(first->row, last->row),
                     std::max(first->col, last->col)};
}

QString rangeRefName(const CellRange& range) {
    if (!range.isValid())
        return {};
    const QString first = cellRefName(range.firstRow, range.firstCol);
    if (range.rowCount() == 1 && range.columnCount() == 1)
        return first;
    return first + u':' + cellRefName(range.lastRow, range.lastCol);
}

} // namespace sheets
