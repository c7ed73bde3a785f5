#include "experts/ExpertQuery.h"

#include "data/Like.h"
#include "data/ValueHelpers.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <optional>

namespace experts {

using data::CachedTable;

namespace {

int col(const CachedTable& t, const char* field) { return t.column(QString::fromLatin1(field)); }

// One compiled condition on one column.
struct Condition {
    int column = -1;
    std::optional<data::LikePattern> like;
    QStringList anyOf;   // the value must equal one of these (empty list: none may pass)

    bool holds(const CachedTable& t, qsizetype row) const {
        const QString& v = t.at(row, column);
        if (like)
            return like->matches(v);
        for (const QString& a : anyOf)
            if (v == a)
                return true;
        return false;
    }
};

Condition likeCondition(const CachedTable& t, const QString& name) {
    Condition c;
    c.column = col(t, "Name");
    c.like.emplace(QStringLiteral("*") + name + QStringLiteral("*"));
    return c;
}

Condition equalCondition(const CachedTable& t, const QString& field, const QString& value) {
    Condition c;
    c.column = t.column(field);
    c.anyOf << value;
    return c;
}

RowNumbers rowsMeeting(const CachedTable& t, const std::vector<Condition>& conditions, bool none) {
    RowNumbers rows;
    if (none)
        return rows;
    const qsizetype n = t.count();
    rows.reserve(size_t(conditions.empty() ? n : n / 4));
    for (qsizetype r = 0; r < n; ++r) {
        bool keep = true;
        for (const Condition& c : conditions)
            if (!c.holds(t, r)) {
                keep = false;
                break;
            }
        if (keep)
            rows.push_back(r);
    }
    return rows;
}

} // namespace

RowNumbers filterExperts(const CachedTable& experts, const QString& name, const QString& status) {
    std::vector<Condition> conditions;
    // Equality first: it is cheaper than the wildcard match and often decides.
    if (status != allItem())
        conditions.push_back(equalCondition(experts, QStringLiteral("Status"), status));
    if (!name.isEmpty())
        conditions.push_back(likeCondition(experts, name));
    return rowsMeeting(experts, conditions, false);
}

QString criterionField(int criterion) {
    static const std::array<const char*, CriterionCount> fields{
        "Name",         "Status", "Is_temp", "star_number",      "Sex",                 "degree_type_id",
        "area_id",      "province_id", "type_Id", "resource_type_Id", "resource_industry_Id", "zhicheng_id"};
    return criterion >= 0 && criterion < CriterionCount ? QString::fromLatin1(fields[size_t(criterion)]) : QString();
}

RowNumbers searchExperts(const CachedTable& experts, const QStringList& criteria) {
    std::vector<Condition> conditions;
    bool none = false;
    for (int k = 0; k < CriterionCount; ++k) {
        const QString value = criteria.value(k);
        if (k == CStar) {
            // Level L accepts the 5 - L best ratings; level 0 accepts anything,
            // a blank rating included; any other text accepts nothing.
            bool ok = false;
            const int level = value.toInt(&ok);
            if (!ok || level < 0 || level > 4 || value.size() != 1) {
                none = true;
            } else if (level > 0) {
                Condition c;
                c.column = col(experts, "star_number");
                c.anyOf = data::starRatings().mid(0, 5 - level);
                conditions.push_back(std::move(c));
            }
            continue;
        }
        if (value.isEmpty())
            continue;
        if (k == CName)
            conditions.push_back(likeCondition(experts, value));
        else
            conditions.push_back(equalCondition(experts, criterionField(k), value));
    }
    // The wildcard match is the dearest test; let the equalities decide first.
    std::stable_partition(conditions.begin(), conditions.end(), [](const Condition& c) { return !c.like; });
    return rowsMeeting(experts, conditions, none);
}

lists::WorkingList expertWorkingList(const data::DataStore& store, RowNumbers rows) {
    struct Source {
        CachedTable experts, provinces, titles;
        RowNumbers rows;
        std::array<int, 9> columns;
    };
    auto s = std::make_shared<Source>();
    s->experts = store.expertMsg;
    s->provinces = store.resourceProvince;
    s->titles = store.resourceZhicheng;
    s->rows = std::move(rows);
    const char* fields[] = {"Id", "Name", "Sex", "province_id", "cong_shi_zhuanye",
                            "zhicheng_id", "Status", "Is_temp", "star_number"};
    for (size_t c = 0; c < s->columns.size(); ++c)
        s->columns[c] = col(s->experts, fields[c]);
    const qsizetype count = qsizetype(s->rows.size());
    return lists::WorkingList(count, [s](qsizetype row, int c) -> QString {
        if (c < 0 || c >= int(s->columns.size()))
            return QString();
        const QString& v = s->experts.at(s->rows[size_t(row)], s->columns[size_t(c)]);
        if (c == 3)
            return data::nameAtCode(s->provinces, v);
        if (c == 5)
            return data::nameAtCode(s->titles, v);
        return v;
    });
}

RowNumbers participationLinks(const CachedTable& links, const QString& expertId) {
    RowNumbers rows;
    if (expertId.isEmpty())
        return rows;
    const int user = col(links, "User_Id");
    for (qsizetype r = 0; r < links.count(); ++r)
        if (links.at(r, user) == expertId)
            rows.push_back(r);
    return rows;
}

lists::WorkingList participationList(const data::DataStore& store, const QString& expertId) {
    struct Source {
        CachedTable projects, staff, departments;
        RowNumbers rows;   // project rows, one per link
    };
    auto s = std::make_shared<Source>();
    s->projects = store.projectMsg;
    s->staff = store.orgUser;
    s->departments = store.orgDepartment;
    QHash<QString, qsizetype> projectRow;
    const int idCol = col(s->projects, "Id");
    for (qsizetype r = 0; r < s->projects.count(); ++r)
        projectRow.insert(s->projects.at(r, idCol), r);
    const int proCol = col(store.linkProAppraise, "pro_Id");
    for (qsizetype link : participationLinks(store.linkProAppraise, expertId)) {
        const auto it = projectRow.constFind(store.linkProAppraise.at(link, proCol));
        if (it != projectRow.constEnd())
            s->rows.push_back(*it);
    }
    const qsizetype count = qsizetype(s->rows.size());
    return lists::WorkingList(count, [s](qsizetype row, int c) -> QString {
        const qsizetype p = s->rows[size_t(row)];
        auto field = [&](const char* name) { return s->projects.value(p, QString::fromLatin1(name)); };
        switch (c) {
        case 0: return field("Id");
        case 1: return field("Project_name");
        case 2: return field("biaoduan_name");
        case 3: return field("create_time");
        case 4: return s->staff.lookup(QStringLiteral("Id"), field("creator"), QStringLiteral("Name"));
        case 5: return field("Manager");
        case 6: return s->departments.lookup(QStringLiteral("Id"), field("department_id"), QStringLiteral("Name"));
        case 7: return field("Status");
        default: return QString();
        }
    });
}

} // namespace experts
