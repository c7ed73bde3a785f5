#pragma once
// The rows of the project screens' lists, read on demand from cache
// snapshots: the project list's and search's projects.

#include "data/DataStore.h"
#include "lists/WorkingList.h"

#include <memory>
#include <vector>

namespace projects {

// The project rows as the lists show them: Id, name, section, creation date,
// creator name, manager, department name, status, and with `newStatus` the
// new-status column.
lists::WorkingList projectRows(const data::DataStore& store, std::vector<qsizetype> rows, bool newStatus);

} // namespace projects
