#pragma once
// The drawn-expert list of a project screen: one row of nine texts per drawn
// expert (Id, name, sex, province, category, field of work, nature,
// telephone, mobile).

#include "data/DataStore.h"

#include <QStringList>
#include <vector>

namespace shell {

using DrawnList = std::vector<QStringList>;

// The drawn-expert row of an expert, from his 31 expert_msg values; codes that
// name no lookup row give an empty name.
QStringList drawnRow(const data::DataStore& store, const QStringList& expertValues);

} // namespace shell
