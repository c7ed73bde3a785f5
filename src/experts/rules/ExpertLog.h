#pragma once
// The log of draws and removals (link_expert_seldel, 专家详细日志): each
// expert drawn for a project or taken off one gets a row. Every rule that
// logs writes its rows here.

#include "data/DataStore.h"
#include "rules/Outcome.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace rules::experts {

// What the user is told when the log cannot be written.
inline const QString kLogError = QStringLiteral("系统错误。\n可能由于专家详细日志表中记录太多，请及时清理没用的记录。");

// Adds one log row per expert to a piece of work: identifiers numbered on
// from the highest the file holds (read inside the piece of work, which
// holds the write lock), all stamped with the current time.
void addLogRows(data::Work& work, const QStringList& expertIds, const QString& event);

// Writes the log rows and whatever `more` adds in one piece of work: done,
// or failed when it cannot be written (nothing is then written at all): with
// the cause when it is known (the connection to the server lost, the disk
// full, the file busy or read-only), with kLogError otherwise.
Outcome writeLog(data::DataStore& store, const QStringList& expertIds, const QString& event,
                 const std::function<void(data::Work&)>& more = {});

// An expert of `ids` who can no longer sit on a panel, as the register
// stands inside a piece of work: no longer in it, or not "启用".
struct Unavailable {
    QString id;
    QString name; // as the register holds him, or as the cache last showed him; empty when unknown
    bool gone = false; // no longer in the register (else: not "启用")
    QString status; // his status when he is still there
};
// Read inside `work` under the register's lock (see data::Work::registerRows),
// so an upload replacing the register waits for the work or went before it.
std::vector<Unavailable> unavailableExperts(data::Work& work, const data::DataStore& store, const QStringList& ids);
// "张三（000012，已停用）、000045（已不在专家库中）".
QString unavailableList(const std::vector<Unavailable>& experts);
// The refusal of a piece of work that would take them onto a panel.
QString unavailableText(const std::vector<Unavailable>& experts);

// writeLog() for experts taken onto a panel: inside the same piece of work,
// first checks that every one of `expertIds` is still in the register and
// "启用"; refused, with nothing written, naming those who are not (and
// `refusedOnes`, when given, receives them).
Outcome writeTakenLog(data::DataStore& store, const QStringList& expertIds, const QString& event,
                      const std::function<void(data::Work&)>& more = {},
                      std::vector<Unavailable>* refusedOnes = nullptr);

} // namespace rules::experts
