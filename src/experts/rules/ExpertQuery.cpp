/*
 * Filters the cached register by the advanced-search criteria and finds single rows by Id.
 * ExpertIndex turns a snapshot's eleven non-name criterion columns into per-column numbers and
 * packs all names into one string. searchExperts maps each criterion text to the set of numbers it
 * accepts and gives up at once when a set is empty; otherwise it scans the rows, checking the sets
 * and then the name through NameMatch. filterExperts only fills a criteria list for searchExperts,
 * and findExpertRow binary-searches numeric Ids, falling back to a linear find.
 */
#include "experts/rules/ExpertQuery.h"

#include "data/Like.h"
#include "data/ValueHelpers.h"

#include <QHash>
#include <algorithm>
#include <array>
#include <optional>

namespace rules::experts {

using data::CachedTable;

namespace {

// The name rule of data::NameFilter over the register's index. A part
// without wildcards is a plain "contains"; otherwise a name holding the part
// as it stands matches, and else its longest run of literal characters must
// occur in the name (consecutive literals match consecutive characters),
// which rules out most names before the full wildcard match runs.
class NameMatch {
public:
    // Splits the part at wildcards to keep its longest literal run; a "[" counts as a wildcard
    // only when a "]" follows, and the bracket is skipped whole. "ab*c[xy]d" gives runs "ab", "c"
    // and "d", literal "ab" (ties keep the earlier run) and pattern "*ab*c[xy]d*"; "abc" gives
    // literal "abc" and no pattern.
    explicit NameMatch(const QString& part) : m_typed(part) {
        QString run;
        bool wild = false;
        for (qsizetype i = 0; i < part.size(); ++i) {
            const QChar c = part.at(i);
            const qsizetype close = c == u'[' ? part.indexOf(u']', i + 1) : -1;
            if (c == u'*' || c == u'?' || c == u'#' || close >= 0) {
                wild = true;
                if (run.size() > m_literal.size())
                    m_literal = run;
                run.clear();
                if (close >= 0)
                    i = close;
                continue;
            }
            run += c;
        }
        if (run.size() > m_literal.size())
            m_literal = run;
        if (wild)
            m_like.emplace(QStringLiteral("*") + part + QStringLiteral("*"));
    }

    bool matches(QStringView name) const {
        // The typed text as it stands finds names with "#", "[" or "]".
        if (m_like && name.contains(m_typed))
            return true;
        // Cheap prefilter: with no pattern this is the whole test; with one, a name lacking the
        // literal run cannot match.
        if (!m_literal.isEmpty() && !name.contains(m_literal))
            return false;
        // The wildcard match reads the name where it lies.
        return !m_like || m_like->matches(QString::fromRawData(name.data(), name.size()));
    }

private:
    QString m_typed;
    QString m_literal;
    std::optional<data::LikePattern> m_like;
};

} // namespace

QString criterionField(int criterion) {
    static const std::array<const char*, CriterionCount> fields{
        "Name",        "Status",  "Is_temp",          "star_number",          "Sex",        "degree_type_id", "area_id",
        "province_id", "type_Id", "resource_type_Id", "resource_industry_Id", "zhicheng_id"};
    // The array follows the Criterion enum; a number outside it gives an empty field name.
    return criterion >= 0 && criterion < CriterionCount ? QString::fromLatin1(fields[size_t(criterion)]) : QString();
}

// m_ids is row-major with kSlots entries per row, slot k-1 holding criterion k. Each column
// numbers its texts in order of first appearance, so the column texts "A", "B", "A" become 0, 1,
// 0.
ExpertIndex::ExpertIndex(const CachedTable& experts) : m_experts(experts), m_numbers(kSlots) {
    const qsizetype rows = experts.count();
    std::array<int, kSlots> columns;
    for (int k = 1; k < CriterionCount; ++k)
        columns[size_t(k - 1)] = experts.column(criterionField(k));
    m_ids.resize(size_t(rows * kSlots));
    quint32* out = m_ids.data();
    const int nameCol = experts.column(QStringLiteral("Name"));
    // There is one more start than there are rows, so name(r) spans from start r to start r+1.
    m_nameStart.reserve(size_t(rows + 1));
    m_names.reserve(rows * 3);
    for (qsizetype r = 0; r < rows; ++r) {
        for (int slot = 0; slot < kSlots; ++slot) {
            QHash<QString, quint32>& numbers = m_numbers[size_t(slot)];
            const QString& text = experts.at(r, columns[size_t(slot)]);
            auto it = numbers.constFind(text);
            if (it == numbers.constEnd())
                it = numbers.insert(text, quint32(numbers.size()));
            *out++ = *it;
        }
        m_nameStart.push_back(m_names.size());
        m_names += experts.at(r, nameCol);
    }
    m_nameStart.push_back(m_names.size());
}

bool ExpertIndex::covers(const CachedTable& experts) const {
    // The index holds its snapshot, so no other snapshot can have its cells.
    return experts.count() == m_experts.count() && (m_experts.count() == 0 || &experts.at(0, 0) == &m_experts.at(0, 0));
}

qint64 ExpertIndex::idOf(int criterion, const QString& text) const {
    // Criterion 0, the name, has no numbers, and neither has any number out of range.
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
        const QString value = criteria.value(k);
        IdCondition c{k, {}};
        if (k == CStar) {
            // Level L accepts the 5 - L best ratings; level 0 accepts anything,
            // a blank rating included; any other text accepts nothing.
            bool ok = false;
            const int level = value.toInt(&ok);
            // Only a single digit "0" to "4" is a level, so "04" or " 2" returns no rows. Level 2
            // takes the first three of starRatings(), skipping those no row holds.
            if (!ok || level < 0 || level > 4 || value.size() != 1)
                return rows;
            if (level == 0)
                continue;
            for (const QString& star : data::starRatings().mid(0, 5 - level))
                if (const qint64 id = index.idOf(k, star); id >= 0)
                    c.anyOf << quint32(id);
        } else {
            if (value.isEmpty())
                continue;
            if (const qint64 id = index.idOf(k, value); id >= 0)
                c.anyOf << quint32(id);
        }
        // A text no row holds, such as noRecord(), ends the search with no rows before any row is
        // read.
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
    // Rows come out in ascending order, and each stops at its first unmet condition; the name test
    // runs last because it costs the most.
    for (qsizetype r = 0; r < n; ++r) {
        bool keep = true;
        for (const IdCondition& c : conditions)
            if (!c.anyOf.contains(index.id(r, c.criterion))) {
                keep = false;
                break;
            }
        if (keep && like)
            keep = like->matches(index.name(r));
        if (keep)
            rows.push_back(r);
    }
    return rows;
}

RowNumbers filterExperts(const ExpertIndex& index, const QString& name, const QString& status) {
    QStringList criteria;
    for (int k = 0; k < CriterionCount; ++k)
        criteria << QString();
    criteria[CName] = name;
    criteria[CStatus] = status == allItem() ? QString() : status;
    // "0" sets no star condition, and "全部" as status is dropped to empty, so only the name and
    // status can filter.
    criteria[CStar] = QStringLiteral("0");
    return searchExperts(index, criteria);
}

RowNumbers participationLinks(const CachedTable& links, const QString& expertId) {
    RowNumbers rows;
    if (expertId.isEmpty())
        return rows;
    const int user = links.column(QStringLiteral("User_Id"));
    // Exact, untrimmed comparison over every link row.
    for (qsizetype r = 0; r < links.count(); ++r)
        if (links.at(r, user) == expertId)
            rows.push_back(r);
    return rows;
}

qsizetype findExpertRow(const data::CachedTable& experts, const QString& id) {
    bool ok = false;
    const qint64 wanted = id.trimmed().toLongLong(&ok);
    const int col = experts.column(QStringLiteral("Id"));
    // Assumes the cache is ordered by numeric Id; a non-numeric cell met on the way leaves the
    // loop with lo <= hi, so the linear find below runs.
    if (ok) {
        qsizetype lo = 0, hi = experts.count() - 1;
        while (lo <= hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            bool midOk = false;
            const qint64 v = experts.at(mid, col).trimmed().toLongLong(&midOk);
            if (!midOk)
                break; // a stray identifier: fall back to reading every row
            if (v == wanted)
                return experts.at(mid, col) == id ? mid : experts.find(QStringLiteral("Id"), id);
            if (v < wanted)
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        // The search narrowed to nothing, so -1 is returned without a linear scan.
        if (lo > hi)
            return -1;
    }
    return experts.find(QStringLiteral("Id"), id);
}

} // namespace rules::experts
