#include "data/ValueHelpers.h"

#include <algorithm>

namespace data {

int charBytes(QChar c) { return c.unicode() < 0x80 ? 1 : 2; }

int byteLength(const QString& text) {
    int n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        n += charBytes(text.at(i));
        if (text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
    }
    return n;
}

namespace {
QString clipBytes(const QString& text, int limit) {
    int total = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        // A surrogate pair is one character of two bytes.
        const qsizetype units =
            text.at(end).isHighSurrogate() && end + 1 < text.size() && text.at(end + 1).isLowSurrogate() ? 2 : 1;
        const int bytes = charBytes(text.at(end));
        if (total + bytes > limit)
            break;
        total += bytes;
        end += units;
    }
    return text.left(end);
}
} // namespace

QString ClipText(const QString& text, int limit) {
    if (text.isEmpty())
        return QStringLiteral(" ");
    return clipBytes(text, limit);
}

QString fitToLimit(const QString& text, int limit) {
    if (limit <= 0 || text.size() * 2 <= limit)
        return text;
    return clipBytes(text, limit);
}

QString orBlank(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

namespace {
// Whether the character at `i` is one storableText() drops.
bool unstorableAt(const QString& text, qsizetype i) {
    const char16_t c = text.at(i).unicode();
    if (c < 0x20)
        return c != u'\t' && c != u'\n' && c != u'\r';
    if (c == 0xFFFE || c == 0xFFFF)
        return true;
    if (QChar::isHighSurrogate(c))
        return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
    if (QChar::isLowSurrogate(c))
        return i == 0 || !text.at(i - 1).isHighSurrogate();
    return false;
}
} // namespace

QString storableText(const QString& text) {
    qsizetype i = 0;
    while (i < text.size() && !unstorableAt(text, i))
        ++i;
    if (i == text.size())
        return text; // the usual case: nothing to drop, nothing copied
    QString out = text.left(i);
    for (; i < text.size(); ++i)
        if (!unstorableAt(text, i))
            out.append(text.at(i));
    return out;
}

namespace {
// What keptText() does with a character: keep it, drop it, or make it a blank.
enum class Keep { Keep, Drop, Blank };

Keep keepOf(char32_t c, TextKind kind) {
    const bool lineBreak = c == u'\t' || c == u'\n' || c == u'\r' || c == 0x2028 || c == 0x2029;
    if (lineBreak)
        return kind == TextKind::Line ? Keep::Blank : Keep::Keep;
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
        return Keep::Drop;
    if (c < 0xA0)
        return Keep::Keep;
    // Every format character (category Cf): the bidirectional controls
    // U+061C, U+200E/F, U+202A..U+202E and U+2066..U+2069, the zero-width
    // characters U+200B..U+200D and U+2060..U+2064, U+FEFF, the soft hyphen,
    // the tags U+E0000.. among them.
    return QChar::category(c) == QChar::Other_Format ? Keep::Drop : Keep::Keep;
}
} // namespace

QString keptText(const QString& text, TextKind kind) {
    const QString storable = storableText(text);
    if (kind == TextKind::Exact)
        return storable;
    // The usual case: nothing to change, nothing copied. A character beyond
    // the BMP (a surrogate pair) is looked at whole below.
    const auto changes = [kind](QChar c) { return c.isSurrogate() || keepOf(c.unicode(), kind) != Keep::Keep; };
    if (std::none_of(storable.cbegin(), storable.cend(), changes))
        return storable;
    QString out;
    out.reserve(storable.size());
    for (const uint c : storable.toUcs4()) {
        switch (keepOf(c, kind)) {
        case Keep::Keep:
            out.append(QChar::fromUcs4(c));
            break;
        case Keep::Blank:
            out.append(QLatin1Char(' '));
            break;
        case Keep::Drop:
            break;
        }
    }
    return out;
}

QString NextId(const CachedTable& table, int width) {
    if (table.count() == 0)
        return QStringLiteral("1").rightJustified(width, QLatin1Char('0'));
    // The cache keeps numeric order, so the last row holds the highest number;
    // a stray non-number there must not reset the numbering, so scan back.
    qint64 highest = 0;
    for (qsizetype r = table.count() - 1; r >= 0; --r) {
        bool ok = false;
        const qint64 v = table.at(r, 0).trimmed().toLongLong(&ok);
        if (ok) {
            highest = v;
            break;
        }
    }
    return QString::number(highest + 1).rightJustified(width, QLatin1Char('0'));
}

QString PositionCode(qsizetype position, int width) {
    return QString::number(position).rightJustified(width, QLatin1Char('0'));
}

qsizetype codeNumber(const QString& code) {
    bool ok = false;
    const qsizetype v = code.trimmed().toLongLong(&ok);
    return ok && v >= 0 ? v : -1;
}

QString nameAtCode(const CachedTable& table, const QString& code, int offset) {
    // Code 0 is a list left empty: it names no row (row 0 is the catch-all).
    const qsizetype n = codeNumber(code);
    if (n <= 0)
        return QString();
    return table.value(n - offset, QStringLiteral("Name"));
}

const QList<int>& provinceRows(int area) {
    static const QList<int> areas[6] = {{1, 2, 3, 4, 5},
                                        {6, 7, 8, 9, 10, 11, 12},
                                        {13, 14, 15},
                                        {16, 17, 18, 19, 20, 31},
                                        {21, 22, 23, 24, 25},
                                        {26, 27, 28, 29, 30}};
    static const QList<int> none;
    return area < 1 || area > 6 ? none : areas[area - 1];
}

QStringList FillProvinces(const CachedTable& provinces, int area, bool withAll) {
    QStringList names;
    if (withAll)
        names << provinces.value(0, QStringLiteral("Name"));
    for (const int p : provinceRows(area))
        if (p < provinces.count())
            names << provinces.value(p, QStringLiteral("Name"));
    return names;
}

QString ProvinceCode(int area, int k) {
    const QList<int>& rows = provinceRows(area);
    if (k < 1 || k > rows.size())
        return QStringLiteral("00");
    return PositionCode(rows.at(k - 1), 2);
}

int areaOfProvince(int province) {
    for (int a = 1; a <= 6; ++a)
        if (provinceRows(a).contains(province))
            return a;
    return 0;
}

QString storedDate(const QDate& date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }
QString storedTime(const QDateTime& time) { return time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
QString shownDate(const QDate& date) { return date.toString(QStringLiteral("yyyy/MM/dd")); }
QString loginDateText() { return QStringLiteral("登录日期: ") + shownDate(); }

const QStringList& starRatings() {
    static const QStringList stars{QStringLiteral("★★★★★"), QStringLiteral("★★★★☆"), QStringLiteral("★★★☆☆"),
                                   QStringLiteral("★★☆☆☆"), QStringLiteral("★☆☆☆☆")};
    return stars;
}

} // namespace data
