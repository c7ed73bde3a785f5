/*
 * Holds one table's texts as a flat row-major vector behind a shared, immutable snapshot, with an
 * IdList of parsed six-digit Ids beside each idList field. idValues hands out a row's Ids as a
 * span into that IdList's blocks, while at, find and lookup read the texts. appended copies every
 * cell into a new snapshot and leaves the old one untouched.
 */
#include "data/CachedTable.h"

#include "data/SixDigits.h"

#include <algorithm>
#include <limits>

namespace data {

namespace {
const QString& emptyText() {
    static const QString empty;
    return empty;
}
} // namespace

CachedTable::CachedTable(const TableDef& def) : m_def(&def), m_d(std::make_shared<Data>()) {}

CachedTable::CachedTable(const TableDef& def, std::vector<QString> cells, std::vector<IdList> lists)
    : m_def(&def) {
    auto d = std::make_shared<Data>();
    const auto width = qsizetype(def.fields.size());
    // The row count comes from the cells: 50 cells of a 5-field table give 10 rows; a table
    // without fields has none.
    d->rows = width ? qsizetype(cells.size()) / width : 0;
    d->cells = std::move(cells);
    for (int c = 0; c < int(width); ++c) {
        if (!def.fields[size_t(c)].idList)
            continue;
        // A supplied list is used only if it is for this column and covers exactly these rows;
        // otherwise the column is parsed from its cells.
        auto given = std::find_if(lists.begin(), lists.end(),
                                  [&](const IdList& l) { return l.column() == c && l.rows() == d->rows; });
        if (given == lists.end()) {
            IdList read(c);
            for (qsizetype r = 0; r < d->rows; ++r)
                read.add(QStringView(d->cells[size_t(r * width + c)]));
            d->idLists.push_back(std::move(read));
        } else {
            d->idLists.push_back(std::move(*given));
        }
    }
    m_d = std::move(d);
}

template <class Char>
void IdList::add(const Char* text, qsizetype size, bool blank) {
    Run& run = m_runs.emplace_back();
    // Each Id takes seven characters, counting the comma after every Id but the last, so size+1
    // must be a multiple of seven: "123456,234567" has 13, giving n = 2. Blank text gives n = 0
    // and a mismatch, which is stored as an empty run.
    const qsizetype n = (size + 1) / 7;
    if (n * 7 != size + 1 || n > std::numeric_limits<qint32>::max()) {
        if (blank)
            run.size = 0;
        return;
    }
    if (m_blocks.empty() || m_blocks.back().room - m_blocks.back().size < size_t(n)) {
        constexpr size_t kFirst = 4096, kLargest = size_t(1) << 22;
        // The new block holds at least this run, and otherwise as many values as all rows so far,
        // between 4,096 and 4,194,304. After 10,000 values, the next block has room for 10,000.
        const size_t room = std::max(size_t(n), std::clamp(m_total, kFirst, kLargest));
        m_blocks.push_back(Block{std::make_unique_for_overwrite<qint32[]>(room), 0, room});
    }
    Block& block = m_blocks.back();
    qint32* const v = block.values.get() + block.size;
    for (qsizetype i = 0; i < n; ++i, text += 7) {
        const int six = sixDigitsAt(text);
        // A bad group or a missing comma leaves the run at size -1. Values already copied are not
        // counted, and the next row overwrites them.
        if (six < 0 || (i + 1 < n && text[6] != Char(u',')))
            return;
        v[i] = six;
    }
    run = Run{quint32(m_blocks.size() - 1), quint32(block.size), qint32(n)};
    block.size += size_t(n);
    m_total += size_t(n);
}

void IdList::add(QByteArrayView utf8) { add(utf8.data(), utf8.size(), utf8.trimmed().isEmpty()); }

void IdList::add(QStringView text) { add(text.data(), text.size(), text.trimmed().isEmpty()); }

bool IdList::at(qsizetype row, std::span<const qint32>& values) const {
    if (row < 0 || row >= rows() || m_runs[size_t(row)].size < 0)
        return false;
    const Run run = m_runs[size_t(row)];
    values = std::span<const qint32>(m_blocks[run.block].values.get() + run.begin, size_t(run.size));
    return true;
}

bool CachedTable::idValues(qsizetype row, int col, std::span<const qint32>& values) const {
    if (!m_d)
        return false;
    for (const IdList& list : m_d->idLists)
        if (list.column() == col)
            return list.at(row, values);
    return false;
}

const QString& CachedTable::at(qsizetype row, int col) const {
    if (!m_d || row < 0 || row >= m_d->rows || col < 0 || col >= columnCount())
        return emptyText();
    return m_d->cells[size_t(row * columnCount() + col)];
}

QStringList CachedTable::row(qsizetype r) const {
    QStringList out;
    for (int c = 0; c < columnCount(); ++c)
        out << at(r, c);
    return out;
}

qsizetype CachedTable::find(const QString& field, const QString& value) const {
    const int col = column(field);
    if (col < 0)
        return -1;
    for (qsizetype r = 0; r < count(); ++r)
        if (at(r, col) == value)
            return r;
    return -1;
}

QString CachedTable::lookup(const QString& keyField, const QString& key, const QString& field) const {
    const qsizetype r = find(keyField, key);
    return r < 0 ? QString() : value(r, field);
}

CachedTable CachedTable::appended(const std::vector<QStringList>& rows) const {
    std::vector<QString> cells;
    cells.reserve(size_t((count() + qsizetype(rows.size())) * columnCount()));
    if (m_d)
        cells.insert(cells.end(), m_d->cells.begin(), m_d->cells.end());
    for (const QStringList& row : rows)
        for (int c = 0; c < columnCount(); ++c)
            cells.push_back(c < row.size() ? row.at(c) : QString());
    // The new snapshot gets no IdLists, so its idList columns are parsed again from all of its
    // cells.
    return CachedTable(*m_def, std::move(cells));
}

} // namespace data
