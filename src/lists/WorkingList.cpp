/*
 * Implements cell access and sorting for working lists. A list is a row count plus a function that
 * yields any cell, so owned rows and sorted views read the same way. columnKind picks how a column
 * compares, sortedRows turns that into a permutation of row numbers, and reordered reads the
 * original list through that permutation without copying cells.
 */
#include "lists/WorkingList.h"

#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <algorithm>
#include <limits>
#include <optional>
#include <numeric>

namespace lists {

// The rows move into one shared vector that the cell function holds, so copies of the returned
// list share it. A column past a row's end reads as an empty string through QStringList::value.
WorkingList WorkingList::of(std::vector<QStringList> rows) {
    auto shared = std::make_shared<const std::vector<QStringList>>(std::move(rows));
    const qsizetype n = qsizetype(shared->size());
    return WorkingList(n, [shared](qsizetype row, int col) { return shared->at(size_t(row)).value(col); });
}

QString WorkingList::cell(qsizetype row, int col) const {
    // A default-constructed list (no function) or a row outside 0..count-1 gives an empty string,
    // so the cell function is never called out of range.
    if (!m_cell || row < 0 || row >= m_count)
        return QString();
    return m_cell(row, col);
}

namespace {

// "2024-03-05", "2024/3/5", "2024年3月5日", each optionally with "8:30" or "08:30:15".
const QRegularExpression& datePattern() {
    static const QRegularExpression re(QStringLiteral(
        "^(\\d{4})[-/年.](\\d{1,2})[-/月.](\\d{1,2})日?(?:[ T]+(\\d{1,2}):(\\d{2})(?::(\\d{2}))?)?$"));
    return re;
}

// A date as one number that orders as the date does; nullopt when the text is none.
std::optional<double> dateValue(const QString& text) {
    const QRegularExpressionMatch m = datePattern().match(text);
    if (!m.hasMatch())
        return std::nullopt;
    double v = 0;
    // Parts the text lacks (the seconds, or the whole time) capture empty and count as 0. For
    // example "2024-03-05" gives 20240305000000 and "2024/3/5 8:30" gives 20240305083000.
    for (int part = 1; part <= 6; ++part)
        v = v * 100 + m.captured(part).toInt(); // the year first: 4 digits, then two each
    return v;
}

std::optional<double> numberValue(const QString& text) {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

} // namespace

ColumnKind columnKind(const WorkingList& list, int col) {
    bool numbers = true, dates = true, any = false;
    // The scan stops once neither kind can still hold. Empty cells neither count nor break a kind,
    // and when both kinds hold, Number wins.
    for (qsizetype r = 0; r < list.count() && (numbers || dates); ++r) {
        const QString text = list.cell(r, col).trimmed();
        if (text.isEmpty())
            continue;
        any = true;
        numbers = numbers && numberValue(text).has_value();
        dates = dates && dateValue(text).has_value();
    }
    if (!any)
        return ColumnKind::Text;
    return numbers ? ColumnKind::Number : dates ? ColumnKind::Date : ColumnKind::Text;
}

std::vector<qsizetype> sortedRows(const WorkingList& list, int col, Qt::SortOrder order) {
    std::vector<qsizetype> rows(size_t(list.count()));
    std::iota(rows.begin(), rows.end(), qsizetype(0));
    const bool down = order == Qt::DescendingOrder;
    const auto sortBy = [&](const auto& keys) {
        std::stable_sort(rows.begin(), rows.end(), [&](qsizetype a, qsizetype b) {
            // Descending swaps the arguments instead of negating the result, so with the stable
            // sort, keys that compare equal keep their original order either way.
            return down ? keys[size_t(b)] < keys[size_t(a)] : keys[size_t(a)] < keys[size_t(b)];
        });
    };
    // One key per row of the one column sorted by.
    const ColumnKind kind = columnKind(list, col);
    if (kind == ColumnKind::Text) {
        QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
        // Numeric mode compares runs of digits by value, so "2" comes before "10" in text columns.
        collator.setNumericMode(true);
        std::vector<QCollatorSortKey> keys;
        keys.reserve(rows.size());
        for (qsizetype r = 0; r < list.count(); ++r)
            keys.push_back(collator.sortKey(list.cell(r, col).trimmed()));
        sortBy(keys);
        return rows;
    }
    std::vector<double> keys;
    keys.reserve(rows.size());
    for (qsizetype r = 0; r < list.count(); ++r) {
        const QString text = list.cell(r, col).trimmed();
        const std::optional<double> v = kind == ColumnKind::Number ? numberValue(text) : dateValue(text);
        // A cell that does not parse, an empty one included, gets minus infinity, so it sorts
        // first ascending and last descending.
        keys.push_back(v.value_or(-std::numeric_limits<double>::infinity()));
    }
    sortBy(keys);
    return rows;
}

WorkingList reordered(const WorkingList& list, std::vector<qsizetype> rows) {
    auto order = std::make_shared<const std::vector<qsizetype>>(std::move(rows));
    const qsizetype n = qsizetype(order->size());
    return WorkingList(n, [list, order](qsizetype row, int col) { return list.cell(order->at(size_t(row)), col); });
}

} // namespace lists
