#include "lists/WorkingList.h"

namespace lists {

WorkingList WorkingList::of(std::vector<QStringList> rows) {
    auto shared = std::make_shared<const std::vector<QStringList>>(std::move(rows));
    const qsizetype n = qsizetype(shared->size());
    return WorkingList(n, [shared](qsizetype row, int col) { return shared->at(size_t(row)).value(col); });
}

QString WorkingList::cell(qsizetype row, int col) const {
    if (!m_cell || row < 0 || row >= m_count)
        return QString();
    return m_cell(row, col);
}

} // namespace lists
