#pragma once
// Rows of the log of draws and removals (link_expert_seldel).

#include "data/DataStore.h"

#include <QStringList>
#include <vector>

namespace data {

// One new log row per expert: identifiers numbered on from the highest the
// file holds (read inside the piece of work that writes them), one after the
// other, all stamped with the current time.
std::vector<QStringList> newLogRows(Work& work, const QStringList& expertIds, const QString& event);

} // namespace data
