#pragma once
// Backup and replacement of ProSys.mdb as a whole file. Nothing here shows a
// window.

#include "draws/rules/AnchorLog.h"
#include "data/FileCopy.h"
#include "data/RegisterCopy.h"

#include <QDateTime>
#include <QString>
#include <utility>
#include <vector>

namespace transfer {

// The file failure, the same-file test and the durable copy live with the
// database layer, which takes its own backup before a migration.
using data::durableCopy;
using data::FileError;
using data::sameFile;

// Throws FileError naming the reason when `path` is not a database of this
// system: it must open with `key`, be of a version this program knows (an
// older one is fine: it is brought up to date on the way in) and hold the
// fifteen tables with their fields.
void checkDatabaseFile(const QString& path, const QString& key);

// What a sound database file holds.
struct DatabaseContents {
    int version = 0;
    std::vector<std::pair<QString, qsizetype>> rows; // each table's name and rows, in schema order
};
// Checks the file as checkDatabaseFile does and tells what it holds. Throws
// FileError as checkDatabaseFile does.
DatabaseContents inspectDatabaseFile(const QString& path, const QString& key);
// What the register on the server at `url` holds, read in one snapshot.
// Throws FileError when the database there is not of this system (an empty
// one among them), DbError when the server fails.
DatabaseContents inspectServer(const QString& url);

// A sealed draw record as the chain holds it: its Id and its hash.
using SealedRecord = rules::draws::ChainHead;
// The sealed draw records of the database file at `path`, in Id order, read
// without changing the file after the checks of checkDatabaseFile: none for
// a file older than version 3, which has no records yet (a file of version 3
// or later without their table fails the check). Throws FileError.
std::vector<SealedRecord> sealedRecordsOfFile(const QString& path, const QString& key);
// The same of the database in use: the file at `path`, or the register on
// the server at `url` when that is not empty. Read apart from any cache,
// without bringing the database up to date and without the integrity check,
// so the records of a file damaged elsewhere are still read. Throws DbError
// when they cannot be read.
std::vector<SealedRecord> sealedRecordsInUse(const QString& path, const QString& key, const QString& url,
                                             const data::ServerAccount& account = {});

// Copies the database at `database` to `target` as a consistent file: the
// database is opened and closed first, so that a piece of work interrupted
// earlier is rolled back, and no connection is open while it is copied.
// Throws FileError (also when `target` is the database itself).
void backupDatabase(const QString& database, const QString& key, const QString& target);

struct Replacement {
    bool changed = false; // false when `chosen` is the database itself
    QString keptAs; // where the replaced database was kept
};

// Replaces the database at `database` by a copy of `chosen` after checking
// it. The copy is made beside the database and flushed, and brought to the
// newest version there when it is older (`chosen` itself, unchanged, is the
// copy of the old version; no other backup is taken), the current file is
// kept beside it as ProSys_更新前备份_<time>.mdb, and the copy is renamed over
// the database in one step: there is always a whole database under its name.
// Throws FileError; the database is then unchanged.
Replacement replaceDatabase(const QString& database, const QString& key, const QString& chosen,
                            const QDateTime& now = QDateTime::currentDateTime());

// ---- The register on a PostgreSQL server -----------------------------------
// The same operations when the store is on a server (`url`, a connection
// string or service). They throw FileError for a file that cannot be used or
// written, and DbError when the server fails; the server is then unchanged.

// Writes the register on the server, read in one snapshot, as an encrypted
// file with `key` at `target`: written beside it under a temporary name,
// compared row by row, checked as a replacement is, and renamed over it.
void backupServer(const QString& url, const QString& key, const QString& target,
                  const data::ServerAccount& account = {});

// Replaces the register on the server by the file `chosen` after checking it:
// an older file is brought to the newest version on a temporary copy (the
// file itself is never changed); the register the server held is kept first
// as ProSys_更新前备份_<time>.mdb in `keepIn`; then every table's rows are
// replaced in one transaction on the server, committed only when they read
// back as the file holds them. A failure removes that copy again.
Replacement replaceServer(const QString& url, const QString& key, const QString& chosen, const QString& keepIn,
                          const QDateTime& now = QDateTime::currentDateTime());

// Copies the register at `from` to `to`, each a database file or a server
// (`fromServer`, `toServer`); `to` must be empty: a file that does not exist
// yet, or a server database without tables. A failure leaves no file behind
// and the server unchanged. The digests of the copy are returned.
std::vector<data::TableDigest> transferRegister(const QString& from, bool fromServer, const QString& to, bool toServer,
                                                const QString& key);

} // namespace transfer
