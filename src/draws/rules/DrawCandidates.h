#pragma once
// Which experts are candidates under the seven search conditions (the draw
// itself is in DrawRules.h).

#include "data/DataStore.h"

#include <vector>

namespace rules::draws {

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

} // namespace rules::draws
