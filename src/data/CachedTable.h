#pragma once
// In-memory copy of one table: rows of texts in the table's read order and
// field order. A cache is an immutable snapshot shared by value; a reload
// installs a new snapshot, so a list built from the old one stays valid and
// unchanged until its screen rebuilds it.

#include "data/Schema.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

namespace data {

class CachedTable {
public:
    CachedTable() = default;
    explicit CachedTable(const TableDef& def);
    CachedTable(const TableDef& def, std::vector<QString> cells);

    const TableDef* def() const { return m_def; }
    qsizetype count() const { return m_d ? m_d->rows : 0; }
    int columnCount() const { return m_def ? int(m_def->fields.size()) : 0; }
    int column(const QString& field) const { return m_def ? m_def->fieldIndex(field) : -1; }

    // The empty text for a row or column out of range.
    const QString& at(qsizetype row, int col) const;
    const QString& value(qsizetype row, const QString& field) const { return at(row, column(field)); }
    QStringList row(qsizetype row) const;

    // The Ids of a field marked idList, as numbers: true, with `values` the
    // Ids in their order, when the row's text is six-digit Ids joined by
    // commas as the program writes them (or blank: no Id); false for any
    // other text, which only at() gives. A pass over every draw's pool reads
    // four bytes an Id here instead of fourteen, and no digit twice.
    bool idValues(qsizetype row, int col, std::span<const qint32>& values) const;

    // First row whose field equals value, or -1.
    qsizetype find(const QString& field, const QString& value) const;
    // Value of `field` in the first row whose `keyField` equals key; empty when none.
    QString lookup(const QString& keyField, const QString& key, const QString& field) const;

    // A copy of this snapshot with one row appended (the log's append).
    CachedTable appended(const QStringList& row) const;
    // A snapshot that shows no rows (the register after an import).
    CachedTable emptied() const { return CachedTable(*m_def); }

private:
    struct IdColumn {
        int col = -1;
        std::vector<qint32> values;
        // Each row's run of values; size -1 when its text is written otherwise.
        struct Run {
            quint32 begin = 0;
            qint32 size = -1;
        };
        std::vector<Run> runs;
    };
    struct Data {
        std::vector<QString> cells;
        qsizetype rows = 0;
        std::vector<IdColumn> idColumns;
    };
    static IdColumn readIds(const Data& d, int width, int col);
    const TableDef* m_def = nullptr;
    std::shared_ptr<const Data> m_d;
};

} // namespace data
