/*
 * Picks experts for a project in two steps. buildCandidates scans the expert register for enabled
 * rows that meet every condition. drawRandom then takes distinct rows from that list with the
 * generator the caller passes. starsPass compares a rating against the ordered star list, and
 * drawRow gives one uniform index.
 */
#include "rules/ProjectDrawing.h"

#include "data/Like.h"
#include "data/ValueHelpers.h"

#include <optional>

namespace rules::projects {

using data::CachedTable;

bool starsPass(const QString& stars, int minStars) {
    // With no star condition, every rating passes, a blank one included.
    if (minStars == 0)
        return true;
    // Values outside 0..4 let no rating pass.
    if (minStars < 0 || minStars > 4)
        return false;
    // "至少 k+1 星": the first 5 - k ratings, best first.
    const QStringList& all = data::starRatings();
    // For example, minStars 2 checks i = 0..2, so a rating equal to any of the three best passes.
    for (int i = 0; i < 5 - minStars; ++i)
        if (all.at(i) == stars)
            return true;
    return false;
}

std::vector<qsizetype> buildCandidates(const data::DataStore& store, const DrawConditions& c) {
    const CachedTable& e = store.expertMsg;
    const int colStatus = e.column(QStringLiteral("Status"));
    const int colName = e.column(QStringLiteral("Name"));
    const int colType = e.column(QStringLiteral("type_Id"));
    const int colEval = e.column(QStringLiteral("resource_type_Id"));
    const int colIndustry = e.column(QStringLiteral("resource_industry_Id"));
    const int colProvince = e.column(QStringLiteral("province_id"));
    const int colNature = e.column(QStringLiteral("Is_temp"));
    const int colStars = e.column(QStringLiteral("star_number"));
    const QString enabled = QStringLiteral("启用");
    std::optional<data::NameFilter> name;
    if (!c.name.isEmpty())
        name.emplace(c.name);

    auto equalOrAny = [](const QString& condition, const QString& value) {
        // An empty condition accepts any value; any other condition needs exactly the same text,
        // with no trimming.
        return condition.isEmpty() || condition == value;
    };
    std::vector<qsizetype> rows;
    for (qsizetype r = 0; r < e.count(); ++r) {
        // Only rows whose Status is exactly the enabled text are candidates; any other status, an
        // empty one included, is skipped.
        if (e.at(r, colStatus) != enabled)
            continue;
        if (!equalOrAny(c.expertType, e.at(r, colType)) || !equalOrAny(c.evalType, e.at(r, colEval))
            || !equalOrAny(c.industry, e.at(r, colIndustry)) || !equalOrAny(c.province, e.at(r, colProvince))
            || !equalOrAny(c.nature, e.at(r, colNature)))
            continue;
        if (!starsPass(e.at(r, colStars), c.minStars))
            continue;
        if (name && !name->matches(e.at(r, colName)))
            continue;
        rows.push_back(r);
    }
    return rows;
}

qsizetype drawRow(qsizetype n, std::mt19937_64& rng) {
    // An exact integer draw: floor(n * r) for a uniform r in [0, 1) without
    // the rounding that could give n itself.
    return std::uniform_int_distribution<qsizetype>(0, n - 1)(rng);
}

std::vector<qsizetype> drawRandom(const std::vector<qsizetype>& candidates, qsizetype wanted, std::mt19937_64& rng) {
    const auto n = qsizetype(candidates.size());
    if (wanted >= n)
        return candidates;
    std::vector<qsizetype> picked;
    // Zero or a negative number wanted gives an empty draw.
    if (wanted <= 0)
        return picked;
    picked.reserve(size_t(wanted));
    // Draw again whenever a row comes up twice, so every ordered choice of
    // distinct rows is equally likely.
    std::vector<bool> taken(size_t(n), false);
    // Since wanted < n, the loop ends, but the expected number of draws grows as wanted nears n.
    // For n = 10 and wanted = 9 it is 10 × (1/10 + … + 1/2), about 19.3.
    while (qsizetype(picked.size()) < wanted) {
        const qsizetype k = drawRow(n, rng);
        // taken is indexed by position in candidates, not by register row.
        if (taken[size_t(k)])
            continue;
        taken[size_t(k)] = true;
        picked.push_back(candidates[size_t(k)]);
    }
    return picked;
}

} // namespace rules::projects
