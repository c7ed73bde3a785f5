/*
 * Turns cached tables into list sources that are read on demand. Each function copies the tables
 * it needs into a Source held by a shared pointer. The cell callback captures that pointer, so the
 * WorkingList keeps reading the same snapshot however long it lives. A cell is computed only when
 * it is asked for, from a row number into the snapshot.
 */
#include "experts/screens/ExpertLists.h"

#include "data/ValueHelpers.h"

#include <QHash>
#include <array>
#include <memory>

namespace experts {

using data::CachedTable;

namespace {
// Column index of a field in the table.
int col(const CachedTable& t, const char* field) { return t.column(QString::fromLatin1(field)); }
} // namespace

lists::WorkingList expertWorkingList(const data::DataStore& store, const CachedTable& experts, RowNumbers rows) {
    struct Source {
        CachedTable experts, provinces, titles;
        RowNumbers rows;
        std::array<int, 9> columns;
    };
    auto s = std::make_shared<Source>();
    s->experts = experts;
    s->provinces = store.resourceProvince;
    s->titles = store.resourceZhicheng;
    s->rows = std::move(rows);
    // The order of these fields sets list columns 0 to 8.
    const char* fields[] = {"Id",          "Name",   "Sex",     "province_id", "cong_shi_zhuanye",
                            "zhicheng_id", "Status", "Is_temp", "star_number"};
    for (size_t c = 0; c < s->columns.size(); ++c)
        s->columns[c] = col(s->experts, fields[c]);
    const qsizetype count = qsizetype(s->rows.size());
    // Column 3 holds a province code and column 5 a title code, and both are shown as names. Any
    // column outside 0 to 8 gives an empty cell.
    return lists::WorkingList(count, [s](qsizetype row, int c) -> QString {
        if (c < 0 || c >= int(s->columns.size()))
            return QString();
        // row indexes the filtered row numbers; the value at that place is the register row.
        const QString& v = s->experts.at(s->rows[size_t(row)], s->columns[size_t(c)]);
        if (c == 3)
            return data::nameAtCode(s->provinces, v);
        if (c == 5)
            return data::nameAtCode(s->titles, v);
        return v;
    });
}

lists::WorkingList participationList(const data::DataStore& store, const QString& expertId) {
    struct Source {
        CachedTable projects, staff, departments;
        RowNumbers rows; // project rows, one per link
    };
    auto s = std::make_shared<Source>();
    s->projects = store.projectMsg;
    s->staff = store.orgUser;
    s->departments = store.orgDepartment;
    // Maps project Id to row. When an Id repeats, the later row wins.
    QHash<QString, qsizetype> projectRow;
    const int idCol = col(s->projects, "Id");
    for (qsizetype r = 0; r < s->projects.count(); ++r)
        projectRow.insert(s->projects.at(r, idCol), r);
    const int proCol = col(store.linkProAppraise, "pro_Id");
    // Gives one row per link, so a project linked twice is listed twice.
    for (qsizetype link : rules::experts::participationLinks(store.linkProAppraise, expertId)) {
        const auto it = projectRow.constFind(store.linkProAppraise.at(link, proCol));
        if (it != projectRow.constEnd())
            s->rows.push_back(*it);
    }
    const qsizetype count = qsizetype(s->rows.size());
    return lists::WorkingList(count, [s](qsizetype row, int c) -> QString {
        const qsizetype p = s->rows[size_t(row)];
        auto field = [&](const char* name) { return s->projects.value(p, QString::fromLatin1(name)); };
        switch (c) {
        case 0:
            return field("Id");
        case 1:
            return field("Project_name");
        case 2:
            return field("biaoduan_name");
        case 3:
            return field("create_time");
        case 4:
            // The creator and the department are stored as Ids and are shown through their Name
            // fields.
            return s->staff.lookup(QStringLiteral("Id"), field("creator"), QStringLiteral("Name"));
        case 5:
            return field("Manager");
        case 6:
            return s->departments.lookup(QStringLiteral("Id"), field("department_id"), QStringLiteral("Name"));
        case 7:
            return field("Status");
        default:
            return QString();
        }
    });
}

} // namespace experts
