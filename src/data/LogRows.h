#pragma once
// Rows of the log of draws and removals (link_expert_seldel).

#include "data/CachedTable.h"

#include <QStringList>
#include <vector>

namespace data {

// One new log row per expert: identifiers numbered on from the cached log,
// one after the other, all stamped with the current time.
std::vector<QStringList> newLogRows(const CachedTable& log, const QStringList& expertIds, const QString& event);

} // namespace data
