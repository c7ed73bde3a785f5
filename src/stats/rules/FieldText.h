#pragma once
// How the statistics read the texts of the tables: the day a time starts
// with, a code of digits, and Ids in the order of the register.

#include <QString>
#include <QStringView>

#include <limits>

namespace rules::stats {

// The day of a text that names none.
inline constexpr int kNoDay = std::numeric_limits<int>::min();

// The Julian day of the date "yyyy-MM-dd" a text starts with (after blanks);
// kNoDay when it starts with none.
int dayOf(QStringView text);
// "yyyy-MM-dd" of a Julian day, or "yyyy-MM" without the day.
QString dayText(int day, bool withDay = true);
// The numeric value of a code of up to nine digits (after blanks), -1 for
// anything else.
qint64 codeOf(QStringView text);
// Identifiers in the order the register reads them: by number, and texts
// that are no number after all numbers, in text order.
bool idBefore(const QString& a, const QString& b);

} // namespace rules::stats
