#pragma once
// The log of draws and removals (link_expert_seldel, 专家详细日志): each
// expert drawn for a project or taken off one gets a row. Every rule that
// logs writes its rows here.

#include "data/DataStore.h"
#include "rules/Outcome.h"

#include <QStringList>
#include <functional>

namespace rules::experts {

// What the user is told when the log cannot be written.
inline const QString kLogError = QStringLiteral("系统错误。\n可能由于专家详细日志表中记录太多，请及时清理没用的记录。");

// Adds one log row per expert to a piece of work: identifiers numbered on
// from the highest the file holds (read inside the piece of work, which
// holds the write lock), all stamped with the current time.
void addLogRows(data::Work& work, const QStringList& expertIds, const QString& event);

// Writes the log rows and whatever `more` adds in one piece of work: done,
// or failed with kLogError when it cannot be written (nothing is then
// written at all).
Outcome writeLog(data::DataStore& store, const QStringList& expertIds, const QString& event,
                 const std::function<void(data::Work&)>& more = {});

} // namespace rules::experts
