#pragma once

// Internal to the sheets library: loading workbooks with orcus and turning
// orcus cells into the text a user sees. Not for use outside src/sheets.

#include "rules/Outcome.h"
#include "sheets/XlsxPackage.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace orcus::spreadsheet {
class document;
} // namespace orcus::spreadsheet

namespace sheets::detail {

enum class FileKind { Unknown, Xlsx, Ods, Xls };

// Reads a whole file into memory; an error for a missing, unreadable or
// oversized file, and for a zip package (xlsx, ods) whose parts would unpack
// to more than kMaxUnpackedBytes (XlsxPackage.h): checked on the archive's
// directory, before anything is unpacked.
rules::Result<QByteArray> readWholeFile(const QString& path);

// For each item of an xlsx file's shared string table, whether it is empty;
// none for other files or a damaged package. orcus 0.17 gives an empty item
// (<si><t/></si>) the text of the item before it, so the readers ask here and
// take the empty text instead.
std::vector<bool> emptySharedStrings(const QByteArray& bytes, FileKind kind);

// An xlsx string with Excel's escapes decoded: "_xHHHH_" (four hex digits)
// is the character U+HHHH, how Excel writes characters XML cannot hold, and
// "_x005F_" an underscore, so that "_x005F_x0001_" is the text "_x0001_".
QString decodeEscapes(const QString& text);

// The cells of an xlsx file's first sheet stored as inline strings, which
// orcus 0.17 reads as empty, their escapes decoded; none for other files or
// a damaged package.
std::vector<InlineString> firstSheetInlineStrings(const QByteArray& bytes, FileKind kind);

// The items of the shared string table as orcus hands them over: one by one,
// in order, before any sheet (anything it hands over after them, such as the
// strings of an ods, is no item).
class SharedStringItems {
public:
    explicit SharedStringItems(std::vector<bool> empty) : m_empty(std::move(empty)) {}
    // Whether the item handed over now is empty.
    bool currentIsEmpty() const { return m_next < m_empty.size() && m_empty[m_next]; }
    void advance() { ++m_next; }

private:
    std::vector<bool> m_empty;
    size_t m_next = 0;
};

// What kind of spreadsheet the bytes hold, judged by their content alone.
FileKind detectKind(const QByteArray& bytes);

// "文件“x.xlsx”已损坏…" style message naming the file.
QString damagedFileError(const QString& path);

// "文件“x.xlsx”太大，内存不足……": the reader ran out of memory.
QString tooLargeError(const QString& path);

// Loads an xlsx or ods file held in `bytes` into an orcus document. Every orcus
// exception becomes an error result.
rules::Result<std::shared_ptr<orcus::spreadsheet::document>> loadDocument(const QByteArray& bytes, FileKind kind,
                                                                          const QString& path);

// Calls `onCell(row, col, text)` for every non-empty cell of a sheet of an xlsx
// document, row by row, with each value as the user sees it: numbers without a
// useless ".0", dates as yyyy-MM-dd, formula cells by their saved result;
// booleans count as empty. Stops early when `onCell` returns false.
void forEachCellText(const orcus::spreadsheet::document& doc, int sheetIndex,
                     const std::function<bool(int row, int col, const QString& text)>& onCell);

// A number as the user sees it: "12" for whole numbers, else up to 15 significant digits.
QString numberText(double value);

// Whether an Excel number format (built-in id and/or code) shows dates or times.
bool isDateTimeFormat(size_t formatId, const QString& code);

// An Excel serial date as "yyyy-MM-dd", "yyyy-MM-dd hh:mm:ss" or "hh:mm:ss".
QString serialDateText(double serial);

} // namespace sheets::detail
