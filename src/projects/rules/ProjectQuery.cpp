/*
 * Reads project data from the cached tables of a data::DataStore without writing. NameIndex turns
 * staff and department Ids into names, findProjects filters project rows with it, and
 * projectExperts joins one project's link rows to the expert register through
 * experts::findExpertRow.
 */
#include "projects/rules/ProjectQuery.h"

#include "data/Like.h"
#include "data/ValueHelpers.h"

#include <memory>

namespace rules::projects {

using data::CachedTable;

namespace {
const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");

// A filter that is off for an empty text and the name rule otherwise.
struct Contains {
    // The text goes to data::NameFilter as typed, with no wildcards added; an empty text turns the
    // filter off, so every value passes.
    explicit Contains(const QString& text) : on(!text.isEmpty()), pattern(text) {}
    bool operator()(const QString& value) const { return !on || pattern.matches(value); }
    bool on;
    data::NameFilter pattern;
};
} // namespace

// When an Id repeats, QHash::insert keeps the name of the later row.
NameIndex NameIndex::of(const data::DataStore& store) {
    NameIndex n;
    for (qsizetype r = 0; r < store.orgUser.count(); ++r)
        n.staff.insert(store.orgUser.value(r, kId), store.orgUser.value(r, kName));
    for (qsizetype r = 0; r < store.orgDepartment.count(); ++r)
        n.departments.insert(store.orgDepartment.value(r, kId), store.orgDepartment.value(r, kName));
    return n;
}

// Exact tests on department Id and Status come first, then the name filters on name, section and
// client. The creator filter comes last and matches the staff name of the creator Id, where an
// unknown Id gives an empty name. With no criterion set, every row number is returned.
std::vector<qsizetype> findProjects(const data::DataStore& store, const NameIndex& names, const ProjectCriteria& c) {
    const CachedTable& p = store.projectMsg;
    const int colName = p.column(QStringLiteral("Project_name"));
    const int colSection = p.column(QStringLiteral("biaoduan_name"));
    const int colClient = p.column(QStringLiteral("client_name"));
    const int colCreator = p.column(QStringLiteral("creator"));
    const int colDept = p.column(QStringLiteral("department_id"));
    const int colStatus = p.column(QStringLiteral("Status"));
    const Contains name(c.name), section(c.section), client(c.client), creator(c.creatorName);
    std::vector<qsizetype> rows;
    for (qsizetype r = 0; r < p.count(); ++r) {
        if (!c.departmentId.isEmpty() && p.at(r, colDept) != c.departmentId)
            continue;
        if (!c.status.isEmpty() && p.at(r, colStatus) != c.status)
            continue;
        if (!name(p.at(r, colName)) || !section(p.at(r, colSection)) || !client(p.at(r, colClient)))
            continue;
        if (creator.on && !creator(names.staff.value(p.at(r, colCreator))))
            continue;
        rows.push_back(r);
    }
    return rows;
}

// Every link row is scanned, so experts come in link order; a link whose expert is not in the
// register is skipped, and a repeated link repeats the expert.
std::vector<QStringList> projectExperts(const data::DataStore& store, const QString& projectId) {
    std::vector<QStringList> out;
    const CachedTable& links = store.linkProAppraise;
    const CachedTable& e = store.expertMsg;
    const int colPro = links.column(QStringLiteral("pro_Id"));
    const int colUser = links.column(QStringLiteral("User_Id"));
    for (qsizetype l = 0; l < links.count(); ++l) {
        if (links.at(l, colPro) != projectId)
            continue;
        const qsizetype r = experts::findExpertRow(e, links.at(l, colUser));
        if (r < 0)
            continue;
        out.push_back({e.value(r, kId), e.value(r, kName), e.value(r, QStringLiteral("Sex")),
                       data::nameAtCode(store.resourceProvince, e.value(r, QStringLiteral("province_id"))),
                       e.value(r, QStringLiteral("cong_shi_zhuanye")),
                       data::nameAtCode(store.resourceZhicheng, e.value(r, QStringLiteral("zhicheng_id"))),
                       e.value(r, QStringLiteral("Status")), e.value(r, QStringLiteral("Is_temp")),
                       e.value(r, QStringLiteral("star_number"))});
    }
    return out;
}

} // namespace rules::projects
