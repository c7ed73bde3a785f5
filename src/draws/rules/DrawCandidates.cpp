/*
 * Filters the expert register down to draw candidates: buildCandidates scans every row once and
 * keeps the enabled experts whose columns equal each non-empty condition, whose star rating passes
 * starsPass and whose name matches the name filter. It returns their row indexes in register
 * order.
 */
#include "draws/rules/DrawCandidates.h"

#include "data/Like.h"
#include "data/ValueHelpers.h"

#include <optional>

namespace rules::draws {

using data::CachedTable;

bool starsPass(const QString& stars, int minStars) {
    if (minStars == 0)
        return true;
    // A level outside 0..4 rejects every rating, so the loop below never reads past the fifth
    // entry of the list.
    if (minStars < 0 || minStars > 4)
        return false;
    // "至少 k+1 星": the first 5 - k ratings, best first.
    const QStringList& all = data::starRatings();
    // Example: minStars 2 accepts only the first three ratings of the list, and 4 accepts only the
    // first.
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
    // Status must equal this text exactly; no value is trimmed, here or in the condition checks
    // below.
    const QString enabled = QStringLiteral("启用");
    std::optional<data::NameFilter> name;
    if (!c.name.isEmpty())
        name.emplace(c.name);

    // Only the conditions given are checked, each against its own column.
    struct Equal {
        int col;
        const QString* value;
    };
    std::vector<Equal> equal;
    // Empty conditions are dropped before the scan, so each row is tested only against the
    // conditions given.
    for (const auto& [col, value] :
         {std::pair{colType, &c.expertType}, std::pair{colEval, &c.evalType}, std::pair{colIndustry, &c.industry},
          std::pair{colProvince, &c.province}, std::pair{colNature, &c.nature}})
        if (!value->isEmpty())
            equal.push_back({col, value});
    std::vector<qsizetype> rows;
    for (qsizetype r = 0; r < e.count(); ++r) {
        if (e.at(r, colStatus) != enabled)
            continue;
        bool pass = true;
        for (const Equal& q : equal)
            if (e.at(r, q.col) != *q.value) {
                pass = false;
                break;
            }
        if (!pass || (c.minStars != 0 && !starsPass(e.at(r, colStars), c.minStars)))
            continue;
        // The name filter runs last, after the equality and star checks have passed.
        if (name && !name->matches(e.at(r, colName)))
            continue;
        rows.push_back(r);
    }
    return rows;
}

} // namespace rules::draws
