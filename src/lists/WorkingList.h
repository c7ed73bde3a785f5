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

} // namespace lists
