#pragma once
// Small rules about values that every writing screen shares.

#include "data/CachedTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace data {

// Bytes a character takes in the Chinese code page: 1 for ASCII, 2 otherwise.
int charBytes(QChar c);
int byteLength(const QString& text);

// Shortens text to `limit` bytes without splitting a character; the empty
// text becomes " ". Blanks are kept.
QString ClipText(const QString& text, int limit);

// Text shortened to `limit` bytes without splitting a character; unchanged
// when it fits or when `limit` is 0 (no limit). Applied to every value written.
QString fitToLimit(const QString& text, int limit);

// Text, or " " when it is empty after trimming (how optional values are stored).
QString orBlank(const QString& text);

// Text without the characters no workbook can hold, which would make a later
// export of it fail: control characters below U+0020 other than tab, line
// feed and carriage return, unpaired surrogates (what is left of invalid
// UTF-8 or of a character cut in half) and the non-characters U+FFFE and
// U+FFFF. Applied to every value written, whether typed or imported.
QString storableText(const QString& text);

// Text as a field of `kind` (see FieldDef::text) keeps it. Exact: storableText(). Lines: besides,
// without the characters that change how text looks without being seen
// themselves, which can make one name look like another on screen and in
// reports: the other control characters (DEL, U+0080..U+009F, U+0085 among
// them), the bidirectional controls (U+202E right-to-left override and its
// kin) and the invisible format characters (zero-width space and joiners,
// U+FEFF, soft hyphen, tags). Line: besides, tabs and line breaks (U+2028 and
// U+2029 too) become a blank.
QString keptText(const QString& text, TextKind kind);

// Identifier for a new row: the last cached identifier plus one, `width`
// digits with leading zeros (wider once past the width), "1" padded for an
// empty table.
QString NextId(const CachedTable& table, int width);

// A 0-based list position as a zero-padded code ("01", "0001").
QString PositionCode(qsizetype position, int width);
// The numeric value of a stored code, or -1 when it is blank or not a number.
qsizetype codeNumber(const QString& code);
// Name of the row at the code's position (minus `offset`), or the empty text
// when the code names no row.
QString nameAtCode(const CachedTable& table, const QString& code, int offset = 0);

// Area-to-province cascade: the province row positions of area 1..6, in
// the order the lists show them (none for any other area). The thirty
// provinces first delivered stand grouped by area at positions 1-30; 海南,
// added later, is row 31 of 中南 (area 4): a province's code is its row
// position, so no stored code changed meaning.
const QList<int>& provinceRows(int area);
// Names for the province list of an area, the catch-all row first when withAll.
QStringList FillProvinces(const CachedTable& provinces, int area, bool withAll);
// The province's two-digit code for the k-th (from 1) province of the area.
QString ProvinceCode(int area, int k);
// Area position (1..6) that a province position belongs to, 0 when none.
int areaOfProvince(int province);

// Date patterns.
QString storedDate(const QDate& date = QDate::currentDate()); // YYYY-MM-DD
QString storedTime(const QDateTime& time = QDateTime::currentDateTime()); // YYYY-MM-DD hh:mm:ss
QString shownDate(const QDate& date = QDate::currentDate()); // yyyy/mm/dd
QString loginDateText(); // "登录日期: " + shown date

// Star ratings, best first.
const QStringList& starRatings();

} // namespace data
