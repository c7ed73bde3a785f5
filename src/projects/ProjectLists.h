#pragma once
// The rows of the project screens' lists, read on demand from cache
// snapshots: the drawing screen's candidates and the project list's and
// search's projects.

#include "data/DataStore.h"
#include "lists/WorkingList.h"

#include <memory>
#include <vector>

namespace projects {

// The candidate list as the drawing screen shows it: Id, name, category,
// evaluation category, specialty, province, nature, mobile, stars. Reads the
// rows of the register snapshot `experts` on demand.
lists::WorkingList candidateList(const data::DataStore& store, const data::CachedTable& experts,
                                 std::shared_ptr<const std::vector<qsizetype>> rows);

// The project rows as the lists show them: Id, name, section, creation date,
// creator name, manager, department name, status, and with `newStatus` the
// new-status column.
lists::WorkingList projectRows(const data::DataStore& store, std::vector<qsizetype> rows, bool newStatus);

} // namespace projects
