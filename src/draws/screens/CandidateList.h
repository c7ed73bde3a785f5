#pragma once
// The drawing screen's list of candidates, read on demand from a snapshot of
// the register.

#include "data/DataStore.h"
#include "lists/WorkingList.h"

#include <memory>
#include <vector>

namespace draws {

// The candidate list as the drawing screen shows it: Id, name, category,
// evaluation category, specialty, province, nature, mobile, stars. Reads the
// rows of the register snapshot `experts` on demand.
lists::WorkingList candidateList(const data::DataStore& store, const data::CachedTable& experts,
                                 std::shared_ptr<const std::vector<qsizetype>> rows);

} // namespace draws
