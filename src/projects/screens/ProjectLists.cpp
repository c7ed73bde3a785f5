/*
 * Builds a list whose cells are read from the project table only when the list asks for them. The
 * chosen row indices and a name index are taken as snapshots. The creator and department Ids in
 * those rows are shown as names.
 */
#include "projects/screens/ProjectLists.h"

#include "data/ValueHelpers.h"
#include "projects/rules/ProjectQuery.h"

namespace projects {

using data::CachedTable;

lists::WorkingList projectRows(const data::DataStore& store, std::vector<qsizetype> rows, bool newStatus) {
    const CachedTable p = store.projectMsg;
    // The cell function captures the rows and the name index through shared pointers, so both live
    // as long as that function does, not just for this call.
    auto shared = std::make_shared<const std::vector<qsizetype>>(std::move(rows));
    auto names = std::make_shared<const rules::projects::NameIndex>(rules::projects::NameIndex::of(store));
    static const QStringList fields{QStringLiteral("Id"),
                                    QStringLiteral("Project_name"),
                                    QStringLiteral("biaoduan_name"),
                                    QStringLiteral("create_time"),
                                    QStringLiteral("creator"),
                                    QStringLiteral("Manager"),
                                    QStringLiteral("department_id"),
                                    QStringLiteral("Status"),
                                    QStringLiteral("NewStatus")};
    // Without newStatus only the first eight fields can be read. Column 8 (NewStatus) then returns
    // empty text, like any other out-of-range column.
    const int columns = newStatus ? 9 : 8;
    return lists::WorkingList(qsizetype(shared->size()), [p, shared, names, columns](qsizetype row, int col) {
        if (col < 0 || col >= columns)
            return QString();
        const QString& value = p.value((*shared)[size_t(row)], fields.at(col));
        // Column 4 holds the creator's staff Id and column 6 the department Id; both are looked up
        // in the name index instead of being shown raw.
        if (col == 4)
            return names->staff.value(value);
        if (col == 6)
            return names->departments.value(value);
        return value;
    });
}

} // namespace projects
