/*
 * Reads and writes table texts by hand, digit by digit. It turns the leading yyyy-MM-dd of a text
 * into a Julian day and back, reads digit codes as numbers, and orders Ids by those codes.
 */
#include "stats/rules/FieldText.h"

#include <QDate>

namespace rules::stats {

namespace {
int digitAt(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}
} // namespace

int dayOf(QStringView text) {
    text = text.trimmed();
    // A digit as the eleventh character rejects the text, so a longer number is not read as a
    // date; anything else there, such as a time, is allowed.
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-' || (text.size() > 10 && digitAt(text, 10) >= 0))
        return kNoDay;
    int v[8];
    constexpr qsizetype at[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (int i = 0; i < 8; ++i)
        if ((v[i] = digitAt(text, at[i])) < 0)
            return kNoDay;
    const QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
    // QDate rejects impossible dates, such as month 13 or day 31 of a 30-day month.
    return d.isValid() ? int(d.toJulianDay()) : kNoDay;
}

QString dayText(int day, bool withDay) {
    int y = 0, m = 0, d = 0;
    QDate::fromJulianDay(day).getDate(&y, &m, &d);
    QString out(withDay ? 10 : 7, QLatin1Char('0'));
    // Writes the year as its last four digits, zero-padded.
    for (int i = 3; i >= 0; --i, y /= 10)
        out[i] = QChar(u'0' + y % 10);
    out[4] = u'-';
    out[5] = QChar(u'0' + m / 10);
    out[6] = QChar(u'0' + m % 10);
    if (withDay) {
        out[7] = u'-';
        out[8] = QChar(u'0' + d / 10);
        out[9] = QChar(u'0' + d % 10);
    }
    return out;
}

qint64 codeOf(QStringView text) {
    text = text.trimmed();
    // At most nine digits keeps the value below 10^9; an empty text gives -1.
    if (text.isEmpty() || text.size() > 9)
        return -1;
    qint64 v = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int d = digitAt(text, i);
        if (d < 0)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

bool idBefore(const QString& a, const QString& b) {
    const qint64 x = codeOf(a);
    const qint64 y = codeOf(b);
    // Numeric Ids compare by value, so "9" comes before "10"; equal values such as "007" and "7"
    // fall through to text order.
    if (x >= 0 && y >= 0 && x != y)
        return x < y;
    if ((x >= 0) != (y >= 0))
        return x >= 0;
    return a < b;
}

} // namespace rules::stats
