#include "rules/Statistics.h"

namespace rules::stats {

Range defaultRange(const QDate& today) { return Range{today.addMonths(-12).addDays(1), today}; }

Statistics compute(const data::DataStore& store, const Range& range)
{
    Q_UNUSED(store);
    Statistics out;
    out.range = range;
    return out;
}

} // namespace rules::stats
