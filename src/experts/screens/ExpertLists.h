#pragma once
// The rows of the expert screens' lists, read on demand from a cache snapshot
// through the row numbers a filter gave.

#include "data/DataStore.h"
#include "lists/WorkingList.h"
#include "experts/rules/ExpertQuery.h"

namespace experts {

using rules::experts::RowNumbers;

// The rows of the expert list and the search: Id, Name, Sex, province name,
// field of work, title name, Status, Is_temp, star_number.
lists::WorkingList expertWorkingList(const data::DataStore& store, const data::CachedTable& experts, RowNumbers rows);

// The participation rows: project Id, name, section, creation time, creator's
// name, manager, department name, status. Links to projects not in the cache
// give no row.
lists::WorkingList participationList(const data::DataStore& store, const QString& expertId);

} // namespace experts
