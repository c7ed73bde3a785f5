/*
 * Writes and reads the project tables of a data::DataStore. Each of the three writers gathers its
 * rows in one data::Work and touches the cached tables only after commit() has returned, by
 * reloading them or by appending the written log rows. The readers use the cached tables alone:
 * findExpertRow locates an expert by Id, findProjects filters project rows, projectRows shows
 * chosen rows lazily with names from a NameIndex, and projectExperts joins a project's link rows
 * to the expert register.
 */
#include "projects/ProjectData.h"

#include "data/Like.h"
#include "data/LogRows.h"
#include "data/ValueHelpers.h"

#include <memory>

namespace projects {

using data::CachedTable;

namespace {
const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");

// Link row of a drawn expert: project Id, expert Id, "正选", then two fields each holding a single
// space.
QStringList linkRow(const QString& projectId, const QString& expertId) {
    return {projectId, expertId, QStringLiteral("正选"), QStringLiteral(" "), QStringLiteral(" ")};
}

// A filter that is off for an empty text and a *text* match otherwise.
struct Contains {
    // The pattern is built even for an empty text, but then `on` is false and every value passes;
    // for "桥" the pattern is "*桥*", tested by data::LikePattern.
    explicit Contains(const QString& text) : on(!text.isEmpty()), pattern(QLatin1Char('*') + text + QLatin1Char('*')) {}
    bool operator()(const QString& value) const { return !on || pattern.matches(value); }
    bool on;
    data::LikePattern pattern;
};
} // namespace

// Parses the trimmed Id as a number and bisects on the numeric value of each row's Id. A
// non-numeric Id to find, or a non-numeric Id met while bisecting, falls back to the linear find
// on the exact text. For Ids 3, 7, 12 and "7", mid 1 holds 7 and row 1 is returned.
qsizetype findExpertRow(const CachedTable& experts, const QString& id) {
    bool ok = false;
    const qint64 wanted = id.trimmed().toLongLong(&ok);
    const int col = experts.column(kId);
    if (ok) {
        qsizetype lo = 0, hi = experts.count() - 1;
        while (lo <= hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            bool midOk = false;
            const qint64 v = experts.at(mid, col).trimmed().toLongLong(&midOk);
            if (!midOk)
                break; // a stray identifier: fall back to reading every row
            if (v == wanted)
                return experts.at(mid, col) == id ? mid : experts.find(kId, id);
            if (v < wanted)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        // The range emptied without a match, so the number is absent and the linear find is
        // skipped; only a break leaves lo <= hi.
        if (lo > hi)
            return -1;
    }
    return experts.find(kId, id);
}

// The new Id is taken from the cached project table before any write. The caches are reloaded only
// after the Work's scope has ended, and not at all when a write or the commit throws.
QString saveNewProject(data::DataStore& store, const QStringList& values, const rules::DrawnList& drawn) {
    const QString id = data::NextId(store.projectMsg, 4);
    {
        data::Work work(store);
        work.insert(data::tables::projectMsg, QStringList{id} + values);
        if (!drawn.empty()) {
            data::RowInserter links = work.inserter(data::tables::linkProAppraise);
            for (const rules::DrawnExpert& expert : drawn)
                links.add(linkRow(id, expert.id));
        }
        work.commit();
    }
    store.LoadProjectMsg();
    store.LoadLinkProAppraise();
    return id;
}

bool completeProject(data::DataStore& store, const QString& projectId, const rules::DrawnList& drawn) {
    {
        data::Work work(store);
        // Zero rows updated means no project has this Id: the return leaves the scope before
        // commit, so no link row is committed.
        if (work.update(data::tables::projectMsg, {{kId, projectId}},
                        {{QStringLiteral("NewStatus"), QStringLiteral("完成")}})
            == 0)
            return false;
        data::RowInserter links = work.inserter(data::tables::linkProAppraise);
        for (const rules::DrawnExpert& expert : drawn)
            links.add(linkRow(projectId, expert.id));
        work.commit();
    }
    store.LoadProjectMsg();
    store.LoadLinkProAppraise();
    return true;
}

std::vector<QStringList> writeLogRows(data::DataStore& store, const QStringList& expertIds, const QString& event) {
    if (expertIds.isEmpty())
        return {};
    // The rows are built from the cached log before writing; the cache receives them only after
    // the commit, in the same order.
    const std::vector<QStringList> rows = data::newLogRows(store.linkExpertSeldel, expertIds, event);
    {
        data::Work work(store);
        data::RowInserter insert = work.inserter(data::tables::linkExpertSeldel);
        for (const QStringList& row : rows)
            insert.add(row);
        work.commit();
    }
    for (const QStringList& row : rows)
        store.appendLog(row);
    return rows;
}

// Id-to-name hashes of staff and departments; when an Id repeats, QHash::insert keeps the later
// row's name.
NameIndex NameIndex::of(const data::DataStore& store) {
    NameIndex n;
    for (qsizetype r = 0; r < store.orgUser.count(); ++r)
        n.staff.insert(store.orgUser.value(r, kId), store.orgUser.value(r, kName));
    for (qsizetype r = 0; r < store.orgDepartment.count(); ++r)
        n.departments.insert(store.orgDepartment.value(r, kId), store.orgDepartment.value(r, kName));
    return n;
}

// Column indexes are looked up once. Department and status must match exactly, while name, section
// and client must contain their texts. The creator text is matched against the staff name of the
// row's creator Id, and an unknown Id gives an empty name.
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
        // `on` is tested first so the staff lookup is skipped when no creator name is given.
        if (creator.on && !creator(names.staff.value(p.at(r, colCreator))))
            continue;
        rows.push_back(r);
    }
    return rows;
}

// Copies the project table into the reader, and puts the row numbers and a NameIndex built now
// behind shared pointers, so every copy of the lambda shares them.
lists::WorkingList projectRows(const data::DataStore& store, std::vector<qsizetype> rows, bool newStatus) {
    const CachedTable p = store.projectMsg;
    auto shared = std::make_shared<const std::vector<qsizetype>>(std::move(rows));
    auto names = std::make_shared<const NameIndex>(NameIndex::of(store));
    static const QStringList fields{QStringLiteral("Id"),
                                    QStringLiteral("Project_name"),
                                    QStringLiteral("biaoduan_name"),
                                    QStringLiteral("create_time"),
                                    QStringLiteral("creator"),
                                    QStringLiteral("Manager"),
                                    QStringLiteral("department_id"),
                                    QStringLiteral("Status"),
                                    QStringLiteral("NewStatus")};
    // With newStatus false there are eight columns, so column 8 (NewStatus) returns empty text
    // like any column out of range.
    const int columns = newStatus ? 9 : 8;
    return lists::WorkingList(qsizetype(shared->size()), [p, shared, names, columns](qsizetype row, int col) {
        if (col < 0 || col >= columns)
            return QString();
        const QString& value = p.value((*shared)[size_t(row)], fields.at(col));
        // Columns 4 and 6 hold Ids and are shown as staff and department names, empty for an
        // unknown Id.
        if (col == 4)
            return names->staff.value(value);
        if (col == 6)
            return names->departments.value(value);
        return value;
    });
}

// Walks every link row and keeps those of `projectId`, so experts come in link order. A link to an
// expert missing from the register is skipped, a repeated link repeats the expert, and province
// and title codes are shown by name.
std::vector<QStringList> projectExperts(const data::DataStore& store, const QString& projectId) {
    std::vector<QStringList> out;
    const CachedTable& links = store.linkProAppraise;
    const CachedTable& e = store.expertMsg;
    const int colPro = links.column(QStringLiteral("pro_Id"));
    const int colUser = links.column(QStringLiteral("User_Id"));
    for (qsizetype l = 0; l < links.count(); ++l) {
        if (links.at(l, colPro) != projectId)
            continue;
        const qsizetype r = findExpertRow(e, links.at(l, colUser));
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

} // namespace projects
