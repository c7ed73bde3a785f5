/*
 * Builds a compact index over one snapshot of the expert register and answers the list and
 * advanced-search filters from it. ExpertIndex gives each text of every criterion field after the
 * name a small number, stores those numbers row by row, and packs all names into one string with
 * start offsets. searchExperts turns the criteria texts into sets of allowed numbers and scans the
 * rows. Each row's numbers are checked first and the name pattern (NameMatch) last. The working
 * lists keep the table copies and row numbers in a shared source that their cell callback reads on
 * demand.
 */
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

// The name rule "*" + part + "*". A part without wildcards is a plain
// "contains"; otherwise its longest run of literal characters must occur in
// the name (consecutive literals match consecutive characters), which rules
// out most names before the full wildcard match runs.
class NameMatch {
public:
    // Splits the part at wildcards and keeps the longest literal run. Example: "ab*cde" gives the
    // runs "ab" and "cde", so the literal is "cde" and the full pattern is "*ab*cde*". A plain
    // "zhang" gives the literal "zhang" and no pattern.
    explicit NameMatch(const QString& part) {
        QString run;
        bool wild = false;
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar c = part.at(i);
            // A '[' counts as a wildcard only when a ']' follows it somewhere; otherwise it is an
            // ordinary literal character.
            const qsizetype close = c == u'[' ? part.indexOf(u']', i + 1) : -1;
            if (c == u'*' || c == u'?' || c == u'#' || close >= 0) {
                wild = true;
                if (run.size() > m_literal.size())
                    m_literal = run;
                run.clear();
                // Skips the whole bracket class; the loop's ++i then resumes just after the ']'.
                if (close >= 0)
                    i = close;
                continue;
            }
            run += c;
        }
        // The run after the last wildcard (or the whole part when there is none) also competes for
        // the literal.
        if (run.size() > m_literal.size())
            m_literal = run;
        // Without a wildcard the literal test alone decides, so no pattern is built.
        if (wild)
            m_like.emplace(QStringLiteral("*") + part + QStringLiteral("*"));
    }

    bool matches(QStringView name) const {
        // An all-wildcard part such as "*" leaves the literal empty and skips this pre-check.
        if (!m_literal.isEmpty() && !name.contains(m_literal))
            return false;
        // The wildcard match reads the name where it lies.
        return !m_like || m_like->matches(QString::fromRawData(name.data(), name.size()));
    }

private:
    // Only a strictly longer run replaces it, so on equal lengths the first run is kept.
    QString m_literal;
    std::optional<data::LikePattern> m_like;
};

} // namespace

QString criterionField(int criterion) {
    // The order must follow the Criterion enum; criterion 3 (CStar) gives "star_number". Numbers
    // outside the enum give an empty text.
    static const std::array<const char*, CriterionCount> fields{
        "Name",        "Status",  "Is_temp",          "star_number",          "Sex",        "degree_type_id", "area_id",
        "province_id", "type_Id", "resource_type_Id", "resource_industry_Id", "zhicheng_id"};
    return criterion >= 0 && criterion < CriterionCount ? QString::fromLatin1(fields[size_t(criterion)]) : QString();
}

// Slot k - 1 holds criterion k. A text's number is its first-seen order in that column. Example:
// Status values "启用", "停用", "启用" become 0, 1, 0.
ExpertIndex::ExpertIndex(const CachedTable& experts) : m_experts(experts), m_numbers(kSlots) {
    const qsizetype rows = experts.count();
    std::array<int, kSlots> columns;
    for (int k = 1; k < CriterionCount; ++k)
        columns[size_t(k - 1)] = experts.column(criterionField(k));
    // Row-major: row r's numbers occupy m_ids[r * kSlots .. r * kSlots + kSlots - 1].
    m_ids.resize(size_t(rows * kSlots));
    quint32* out = m_ids.data();
    const int nameCol = col(experts, "Name");
    m_nameStart.reserve(size_t(rows + 1));
    m_names.reserve(rows * 3);
    for (qsizetype r = 0; r < rows; ++r) {
        for (int slot = 0; slot < kSlots; ++slot) {
            // Numbers are kept per slot, so equal texts in different fields do not share a number.
            QHash<QString, quint32>& numbers = m_numbers[size_t(slot)];
            const QString& text = experts.at(r, columns[size_t(slot)]);
            auto it = numbers.constFind(text);
            if (it == numbers.constEnd())
                it = numbers.insert(text, quint32(numbers.size()));
            *out++ = *it;
        }
        // Row r's name spans [m_nameStart[r], m_nameStart[r + 1]); the closing push after the loop
        // leaves rows + 1 offsets.
        m_nameStart.push_back(m_names.size());
        m_names += experts.at(r, nameCol);
    }
    m_nameStart.push_back(m_names.size());
}

bool ExpertIndex::covers(const CachedTable& experts) const {
    // The index holds its snapshot, so no other snapshot can have its cells.
    return experts.count() == m_experts.count() && (m_experts.count() == 0 || &experts.at(0, 0) == &m_experts.at(0, 0));
}

// Returns -1 for the name criterion, for numbers out of range, and for a text that no row holds.
// The search uses -1 to stop early.
qint64 ExpertIndex::idOf(int criterion, const QString& text) const {
    if (criterion < 1 || criterion >= CriterionCount)
        return -1;
    const auto& numbers = m_numbers[size_t(criterion - 1)];
    const auto it = numbers.constFind(text);
    return it == numbers.constEnd() ? -1 : qint64(*it);
}

RowNumbers searchExperts(const ExpertIndex& index, const QStringList& criteria) {
    struct IdCondition {
        int criterion;
        QList<quint32> anyOf;
    };
    std::vector<IdCondition> conditions;
    RowNumbers rows;
    for (int k = 1; k < CriterionCount; ++k) {
        // QStringList::value gives an empty text past the list's end, so a short list leaves the
        // later criteria unset.
        const QString value = criteria.value(k);
        IdCondition c{k, {}};
        if (k == CStar) {
            // Level L accepts the 5 - L best ratings; level 0 accepts anything,
            // a blank rating included; any other text accepts nothing.
            bool ok = false;
            const int level = value.toInt(&ok);
            // The text must be exactly one digit 0..4; "02", " 2" and an empty star text all end
            // the search with no rows. This is why filterExperts passes "0".
            if (!ok || level < 0 || level > 4 || value.size() != 1)
                return rows;
            if (level == 0)
                continue;
            // Example: level 2 takes the first 3 ratings. Ratings that no expert holds are left
            // out of the set.
            for (const QString& star : data::starRatings().mid(0, 5 - level))
                if (const qint64 id = index.idOf(k, star); id >= 0)
                    c.anyOf << quint32(id);
        } else {
            if (value.isEmpty())
                continue;
            if (const qint64 id = index.idOf(k, value); id >= 0)
                c.anyOf << quint32(id);
        }
        if (c.anyOf.isEmpty())
            return rows; // no expert holds the text
        conditions.push_back(std::move(c));
    }
    // Single values first: they usually decide at once.
    std::stable_sort(conditions.begin(), conditions.end(),
                     [](const IdCondition& a, const IdCondition& b) { return a.anyOf.size() < b.anyOf.size(); });
    const QString name = criteria.value(CName);
    std::optional<NameMatch> like;
    if (!name.isEmpty())
        like.emplace(name);
    const qsizetype n = index.count();
    // Rows are appended in ascending order, so the result follows the snapshot's order.
    for (qsizetype r = 0; r < n; ++r) {
        bool keep = true;
        for (const IdCondition& c : conditions)
            if (!c.anyOf.contains(index.id(r, c.criterion))) {
                keep = false;
                break;
            }
        // The name test runs last because it is the only one that reads strings.
        if (keep && like)
            keep = like->matches(index.name(r));
        if (keep)
            rows.push_back(r);
    }
    return rows;
}

RowNumbers filterExperts(const ExpertIndex& index, const QString& name, const QString& status) {
    // The list is filled to full length so the indexed assignments below are in range.
    QStringList criteria;
    for (int k = 0; k < CriterionCount; ++k)
        criteria << QString();
    criteria[CName] = name;
    // "全部" (allItem) means any status, so it sets no criterion.
    criteria[CStatus] = status == allItem() ? QString() : status;
    criteria[CStar] = QStringLiteral("0");
    return searchExperts(index, criteria);
}

// The cells are read only when the list asks for them. The shared Source keeps the table copies
// and row numbers alive as long as the list does.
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
    const char* fields[] = {"Id",          "Name",   "Sex",     "province_id", "cong_shi_zhuanye",
                            "zhicheng_id", "Status", "Is_temp", "star_number"};
    for (size_t c = 0; c < s->columns.size(); ++c)
        s->columns[c] = col(s->experts, fields[c]);
    const qsizetype count = qsizetype(s->rows.size());
    // Column order follows the fields array. Columns 3 (province) and 5 (title) hold codes and are
    // shown as names; any other column index gives an empty text.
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
    // An empty id returns nothing, so links with a blank User_Id are never matched.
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
        RowNumbers rows; // project rows, one per link
    };
    auto s = std::make_shared<Source>();
    s->projects = store.projectMsg;
    s->staff = store.orgUser;
    s->departments = store.orgDepartment;
    // Maps project Id to its row. If two rows share an Id, QHash::insert keeps the later one.
    QHash<QString, qsizetype> projectRow;
    const int idCol = col(s->projects, "Id");
    for (qsizetype r = 0; r < s->projects.count(); ++r)
        projectRow.insert(s->projects.at(r, idCol), r);
    const int proCol = col(store.linkProAppraise, "pro_Id");
    // Rows follow the link order; a project linked twice appears twice, and a link to a project
    // not in the cache gives no row.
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
        case 0:
            return field("Id");
        case 1:
            return field("Project_name");
        case 2:
            return field("biaoduan_name");
        case 3:
            return field("create_time");
        case 4:
            // The creator's Id is looked up in the staff table to show the name; column 6 does the
            // same for the department.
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
