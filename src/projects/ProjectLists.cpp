/*
 * Builds lists::WorkingList row readers for the drawing screen's candidates and for the project
 * lists. Each reader captures its own copies of the tables it reads and shares the chosen row
 * numbers through a shared pointer. It then produces one cell at a time from a row index into
 * those numbers and a column, giving empty text for an unknown column.
 */
#include "projects/ProjectLists.h"

#include "data/ValueHelpers.h"
#include "rules/ProjectQuery.h"

namespace projects {

using data::CachedTable;

lists::WorkingList candidateList(const data::DataStore& store, const CachedTable& experts,
                                 std::shared_ptr<const std::vector<qsizetype>> rows) {
    const CachedTable e = experts;
    const CachedTable types = store.expertType;
    const CachedTable evals = store.resourceType;
    const CachedTable industries = store.resourceIndustry;
    const CachedTable provinces = store.resourceProvince;
    const qsizetype count = qsizetype(rows->size());
    // Columns 0 to 8 are Id and name, then category, evaluation category, specialty and province
    // as names from their codes, then nature, mobile and stars; `row` must lie within `rows`.
    return lists::WorkingList(count, [=](qsizetype row, int col) -> QString {
        const qsizetype r = (*rows)[size_t(row)];
        switch (col) {
        case 0:
            return e.value(r, QStringLiteral("Id"));
        case 1:
            return e.value(r, QStringLiteral("Name"));
        case 2:
            return data::nameAtCode(types, e.value(r, QStringLiteral("type_Id")), 1);
        case 3:
            return data::nameAtCode(evals, e.value(r, QStringLiteral("resource_type_Id")));
        case 4:
            return data::nameAtCode(industries, e.value(r, QStringLiteral("resource_industry_Id")));
        case 5:
            return data::nameAtCode(provinces, e.value(r, QStringLiteral("province_id")));
        case 6:
            return e.value(r, QStringLiteral("Is_temp"));
        case 7:
            return e.value(r, QStringLiteral("Mobile"));
        case 8:
            return e.value(r, QStringLiteral("star_number"));
        default:
            return QString();
        }
    });
}

lists::WorkingList projectRows(const data::DataStore& store, std::vector<qsizetype> rows, bool newStatus) {
    const CachedTable p = store.projectMsg;
    auto shared = std::make_shared<const std::vector<qsizetype>>(std::move(rows));
    // Staff and department names are gathered once, when the reader is made, not when a cell is
    // read.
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
    const int columns = newStatus ? 9 : 8;
    // Columns 4 and 6 show names for the stored Ids. With newStatus false, column 8 (NewStatus)
    // falls outside `columns` and returns empty text.
    return lists::WorkingList(qsizetype(shared->size()), [p, shared, names, columns](qsizetype row, int col) {
        if (col < 0 || col >= columns)
            return QString();
        const QString& value = p.value((*shared)[size_t(row)], fields.at(col));
        if (col == 4)
            return names->staff.value(value);
        if (col == 6)
            return names->departments.value(value);
        return value;
    });
}

} // namespace projects
