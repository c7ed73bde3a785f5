#pragma once
// The file operations of the transfer screen as rules: the import template
// download, the database backup and the database replacement. Each returns
// an outcome with the text to show, so a file failure reaches the screen the
// way a database failure does. No dialog: the screen asks its questions
// between the steps.

#include "data/DataStore.h"
#include "draws/rules/AnchorLog.h"
#include "rules/Outcome.h"

#include <QDateTime>
#include <optional>

namespace transfer {

// A path as the messages show it: absolute, with the system's separators.
QString shownPath(const QString& path);

// The import template of the application folder: done with its path,
// forbidden when it is missing.
rules::Result<QString> importTemplate(const data::AppPaths& paths);
// Copies the import template to `target` (never over the template itself).
rules::Outcome downloadTemplate(const data::AppPaths& paths, const QString& target);

// Forbidden when there is no database to back up.
rules::Outcome checkBackup(const data::AppPaths& paths);
// The same for the store: a register on a server is always there.
rules::Outcome checkBackup(const data::DataStore& store);
// A consistent copy of the database at `target` (never onto the database
// itself); of the register on the server when the store is there.
rules::Outcome backupTo(const data::DataStore& store, const QString& target);

// Forbidden when there is no database to replace.
rules::Outcome checkReplacement(const data::AppPaths& paths);
rules::Outcome checkReplacement(const data::DataStore& store);
// Whether `chosen` may replace the database: refused when it is the database
// itself, forbidden with the reason when it is no database of this system.
rules::Outcome checkReplacementFile(const data::DataStore& store, const QString& chosen);
// What replacing the database by a chosen file does to the draw records:
// the sealed records of the current chain (Id and hash) that the file does
// not hold with the same hash would no longer be in the database. Their
// evidence stays outside it: the current chain's head is appended to the
// anchor log before anything is replaced.
struct RecordLoss {
    qsizetype missing = 0; // sealed records the chosen file lacks
    QString firstMissing{}; // the lowest and highest Id among them
    QString lastMissing{};
    std::optional<rules::draws::ChainHead> head{}; // of the current chain; none without records
    QString anchorLog{}; // the anchor log the head went to
    QString anchorProblem{}; // why it could not be written there; empty when it was
    QString unread{}; // why the current records could not be read; empty when they were
    QString confirmedBy{}; // who confirmed the loss by name (see confirmLoss)
};

// Before a replacement: counts the sealed records of the current database
// that `chosen` lacks (the file is only read; one older than version 3 has
// none, so it lacks them all) and appends the current chain's head to the
// anchor log. Done with the loss, the message warning when the head could
// not be written or the current records could not be read (the replacement
// may still go on: the replaced database is kept as a file); forbidden, as
// by checkReplacementFile, when the chosen file cannot be used.
rules::Result<RecordLoss> prepareReplacement(const data::DataStore& store, const QString& chosen);
// The loss in words, for the question before a replacement ("所选的专家数据库
// 缺少当前数据库中已封存的 3 条抽取记录（编号 000004 至 000006）。……"); empty
// when nothing is lost.
QString lossText(const RecordLoss& loss);
// The administrator confirms the loss by typing a name he is known by, one
// of `names` (his login name or his account): done when `typed` is one of
// them, the name then recorded in the anchor log as a comment line under the
// head ("# <time> 由 <name> 确认替换，新数据库缺少 N 条已封存的抽取记录"; a log
// that cannot be written is a warning of the replacement); refused with
// nothing written otherwise. Done at once when nothing is lost.
rules::Outcome confirmLoss(RecordLoss& loss, const QString& typed, const QStringList& names,
                           const QDateTime& when = QDateTime::currentDateTime());

// Replaces the database by a copy of `chosen`; done with the text that says
// where the replaced database was kept, failed when a file could not be
// written (the database is then unchanged). On a server the register's rows
// are replaced in one transaction, the old register kept as a file in the
// application folder. Done, the store reads every table anew and announces
// it, so every screen shows the new database. `loss` is what
// prepareReplacement found: refused, and nothing changed, while a loss is
// not confirmed, or when the current chain has grown since (its head moved:
// the count confirmed is no longer the count lost).
rules::Outcome replaceWith(data::DataStore& store, const QString& chosen, const RecordLoss& loss);

} // namespace transfer
