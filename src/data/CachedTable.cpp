#include "data/CachedTable.h"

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
    m_d = std::move(d);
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
