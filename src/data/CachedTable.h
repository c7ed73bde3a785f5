#pragma once
// In-memory copy of one table: rows of texts in the table's read order and
// field order. A cache is an immutable snapshot shared by value; a reload
// installs a new snapshot, so a list built from the old one stays valid and
// unchanged until its screen rebuilds it.

#include "data/Schema.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <span>
#include <vector>

namespace data {

// The values of one column of comma-joined six-digit Ids (a field marked
// idList), row by row, as a table is read: the loader gives each text as it
// reads it, while its bytes are at hand, so the table need not read them
// again. A text written otherwise than the program writes it gets no values.
class IdList {
public:
    explicit IdList(int col = -1) : m_col(col) {}
    int column() const { return m_col; }
    void add(QByteArrayView utf8); // the next row's text as stored
    void add(QStringView text);

    qsizetype rows() const { return qsizetype(m_runs.size()); }
    // The row's values; false when its text is written otherwise.
    bool at(qsizetype row, std::span<const qint32>& values) const;

private:
    template <class Char>
    void add(const Char* text, qsizetype size, bool blank);

    // The values lie in blocks that are never moved once written: each as
    // large as all before it (within bounds), so a table of any size takes
    // few of them and wastes little. A row's run lies in one block.
    struct Block {
        std::unique_ptr<qint32[]> values;
        size_t size = 0;
        size_t room = 0;
    };
    // Each row's run of values; size -1 when its text is written otherwise.
    struct Run {
        quint32 block = 0;
        quint32 begin = 0;
        qint32 size = -1;
    };
    int m_col;
    size_t m_total = 0;
    std::vector<Block> m_blocks;
    std::vector<Run> m_runs;
};

class CachedTable {
public:
    CachedTable() = default;
    explicit CachedTable(const TableDef& def);
    // A column marked idList whose IdList `lists` lacks is read from the cells.
    CachedTable(const TableDef& def, std::vector<QString> cells, std::vector<IdList> lists = {});

    const TableDef* def() const { return m_def; }
    qsizetype count() const { return m_d ? m_d->rows : 0; }
    int columnCount() const { return m_def ? int(m_def->fields.size()) : 0; }
    // The field's column; a name the table lacks throws UnknownField, so a
    // misspelt name fails loudly instead of reading as empty text. A table
    // without a definition (the empty default) has no columns: -1.
    int column(const QString& field) const { return m_def ? m_def->column(field) : -1; }

    // The empty text for a row out of range.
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

    // A copy of this snapshot with rows appended (rows a piece of work
    // inserted after the last one, see DataStore).
    CachedTable appended(const std::vector<QStringList>& rows) const;

private:
    struct Data {
        std::vector<QString> cells;
        qsizetype rows = 0;
        std::vector<IdList> idLists;
    };
    const TableDef* m_def = nullptr;
    std::shared_ptr<const Data> m_d;
};

} // namespace data
