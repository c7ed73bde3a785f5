#include "data/CachedTable.h"

#include "data/SixDigits.h"

#include <limits>

namespace data {

namespace {
const QString& emptyText() {
    static const QString empty;
    return empty;
}
} // namespace

CachedTable::CachedTable(const TableDef& def) : m_def(&def), m_d(std::make_shared<Data>()) {}

CachedTable::CachedTable(const TableDef& def, std::vector<QString> cells) : m_def(&def) {
    auto d = std::make_shared<Data>();
    const auto width = qsizetype(def.fields.size());
    d->rows = width ? qsizetype(cells.size()) / width : 0;
    d->cells = std::move(cells);
    for (int c = 0; c < int(width); ++c)
        if (def.fields[size_t(c)].idList)
            d->idColumns.push_back(readIds(*d, int(width), c));
    m_d = std::move(d);
}

CachedTable::IdColumn CachedTable::readIds(const Data& d, int width, int col) {
    IdColumn out;
    out.col = col;
    out.runs.resize(size_t(d.rows));
    auto text = [&](qsizetype r) -> const QString& { return d.cells[size_t(r * width + col)]; };
    size_t room = 0;
    for (qsizetype r = 0; r < d.rows; ++r)
        room += size_t(text(r).size() + 1) / 7;
    if (room > std::numeric_limits<quint32>::max())
        return out; // every row read from its text
    out.values.resize(room);
    qint32* const first = out.values.data();
    qint32* v = first;
    for (qsizetype r = 0; r < d.rows; ++r) {
        const QString& t = text(r);
        IdColumn::Run& run = out.runs[size_t(r)];
        run.begin = quint32(v - first);
        const qsizetype n = (t.size() + 1) / 7;
        if (n * 7 != t.size() + 1) {
            if (QStringView(t).trimmed().isEmpty())
                run.size = 0;
            continue;
        }
        const QChar* p = t.constData();
        qsizetype i = 0;
        for (; i < n; ++i, p += 7) {
            const int six = sixDigitsAt(p);
            if (six < 0 || (i + 1 < n && p[6] != u','))
                break;
            v[i] = six;
        }
        if (i == n) {
            run.size = qint32(n);
            v += n;
        }
    }
    out.values.resize(size_t(v - first));
    out.values.shrink_to_fit();
    return out;
}

bool CachedTable::idValues(qsizetype row, int col, std::span<const qint32>& values) const {
    if (!m_d || row < 0 || row >= m_d->rows)
        return false;
    for (const IdColumn& ids : m_d->idColumns) {
        if (ids.col != col || ids.runs.empty())
            continue;
        const IdColumn::Run run = ids.runs[size_t(row)];
        if (run.size < 0)
            return false;
        values = std::span<const qint32>(ids.values.data() + run.begin, size_t(run.size));
        return true;
    }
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

CachedTable CachedTable::appended(const QStringList& row) const {
    std::vector<QString> cells = m_d ? m_d->cells : std::vector<QString>{};
    for (int c = 0; c < columnCount(); ++c)
        cells.push_back(c < row.size() ? row.at(c) : QString());
    return CachedTable(*m_def, std::move(cells));
}

} // namespace data
