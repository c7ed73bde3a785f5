#pragma once
// The rules of drawing experts: which experts are candidates under the seven
// search conditions, and the random draw of a number of distinct candidates.

#include "data/DataStore.h"

#include <random>
#include <vector>

namespace rules::projects {

// The seven search conditions; an empty text does not filter.
struct DrawConditions {
    QString name; // *name* on the expert's name
    QString expertType; // type_Id, four digits
    QString evalType; // resource_type_Id, four digits
    QString industry; // resource_industry_Id, four digits
    QString province; // province_id, two digits
    QString nature; // Is_temp
    int minStars = 0; // 0 any, 1..4: at least two..five stars ("0" lets blanks pass)
};

// Whether a star rating passes the star condition.
bool starsPass(const QString& stars, int minStars);

// Register rows of the enabled experts that meet the conditions, in register order.
std::vector<qsizetype> buildCandidates(const data::DataStore& store, const DrawConditions& c);

// A uniform row number in [0, n): the floor of n times a uniform number in [0, 1).
qsizetype drawRow(qsizetype n, std::mt19937_64& rng);

// The random draw: `wanted` distinct candidates in the order drawn, or all
// candidates in register order when `wanted` is not below their number.
std::vector<qsizetype> drawRandom(const std::vector<qsizetype>& candidates, qsizetype wanted, std::mt19937_64& rng);

} // namespace rules::projects
