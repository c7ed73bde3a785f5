#pragma once
// The rows a list screen shows: column 0 is the hidden key, columns 1..n-1 are
// shown. A working list either owns its rows or reads them on demand from a
// cache snapshot (a filter keeps row numbers, not copies).

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace lists {

class WorkingList {
public:
    using CellFn = std::function<QString(qsizetype row, int col)>;

    WorkingList() = default;
    WorkingList(qsizetype count, CellFn cell) : m_count(count), m_cell(std::move(cell)) {}
    static WorkingList of(std::vector<QStringList> rows);

    qsizetype count() const { return m_count; }
    QString cell(qsizetype row, int col) const;
    QString key(qsizetype row) const { return cell(row, 0); }

private:
    qsizetype m_count = 0;
    CellFn m_cell;
};

// How a column's cells compare: as numbers when every filled cell is one
// (numbers such as an expert's "000100" included), as dates (and times) when
// every filled cell is one, else as text in the Chinese collation. Empty
// cells come first.
enum class ColumnKind { Number, Date, Text };
ColumnKind columnKind(const WorkingList& list, int col);

// The rows of `list` in the order of column `col`: row numbers only, the
// cells stay where they are. Rows that compare equal keep their order.
std::vector<qsizetype> sortedRows(const WorkingList& list, int col, Qt::SortOrder order);

// `list` read through `rows` (as sortedRows gives them): row i of the result
// is row rows[i] of `list`.
WorkingList reordered(const WorkingList& list, std::vector<qsizetype> rows);

} // namespace lists
