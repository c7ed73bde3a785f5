#pragma once
// The file operations of the transfer screen as rules: the import template
// download, the database backup and the database replacement. Each returns
// an outcome with the text to show, so a file failure reaches the screen the
// way a database failure does. No dialog: the screen asks its questions
// between the steps.

#include "data/DataStore.h"
#include "rules/Outcome.h"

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
// Replaces the database by a copy of `chosen`; done with the text that says
// where the replaced database was kept, failed when a file could not be
// written (the database is then unchanged). On a server the register's rows
// are replaced in one transaction, the old register kept as a file in the
// application folder. Done, the store reads every table anew and announces
// it, so every screen shows the new database.
rules::Outcome replaceWith(data::DataStore& store, const QString& chosen);

} // namespace transfer
