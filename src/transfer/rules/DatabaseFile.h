#pragma once
// Backup and replacement of ProSys.mdb as a whole file. Nothing here shows a
// window.

#include "draws/rules/AnchorLog.h"
#include "data/FileCopy.h"
#include "data/RegisterCopy.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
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
// older one is fine: it is brought up to date on the way in), hold every
// table of its version with their fields (the fifteen, and those the
// migrations added up to its version) and pass the engine's integrity check.
void checkDatabaseFile(const QString& path, const QString& key);

// What a database holds, table by table.
struct DatabaseContents {
    int version = 0;
    // Each table of its version the database has, by name with its rows, in
    // schema order: the fifteen, then those later versions added.
    std::vector<std::pair<QString, qsizetype>> rows;
    QStringList missing; // the tables of its version it lacks
    QString refusal; // why it is not whole (the missing tables), empty when it is
};
// Checks the file as checkDatabaseFile does and tells what it holds; a file
// lacking tables of its version is told with them in `missing` and
// `refusal` instead of thrown. Throws FileError as checkDatabaseFile does
// otherwise.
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

// Why `target` cannot take a copy of a database: it is named like a
// database's journal ("-journal", "-wal", "-shm" after a file's name), which
// the engine would take for a piece of work of that database. Empty when it
// can.
QString journalNameRefusal(const QString& target);

// Copies the database at `database` to `target` as a consistent file, through
// the engine's online backup (one committed state, while other programs go on
// working), into a temporary file beside `target` that is checked and renamed
// over it. Copies that an earlier backup stopped half way left in that folder
// are removed first. Throws FileError (also when `target` is the database
// itself or named like a database's journal).
void backupDatabase(const QString& database, const QString& key, const QString& target);

// A free name in `folder` for a copy of the database kept on an occasion
// ("更新前备份", "导入前备份"): ProSys_<occasion>_<yyyyMMdd_HHmmss>.mdb, with
// _2, _3 … added when that exists.
QString keptCopyPath(const QString& folder, const QString& occasion,
                     const QDateTime& now = QDateTime::currentDateTime());

struct Replacement {
    bool changed = false; // false when `chosen` is the database itself
    QString keptAs; // where the replaced database was kept
};

// Replaces the database at `database` by a copy of `chosen` after checking
// it. The copy is made beside the database and brought to the newest version
// there when it is older (`chosen` itself, unchanged, is the copy of the old
// version; no other backup is taken). Then, under the database's own write
// lock, the current content is kept beside it as ProSys_更新前备份_<time>.mdb
// and the copy's content written into the database through the engine, so
// that other programs holding it open wait and then read the new content:
// everything they committed is in the kept file or in the new database. A
// current file the engine cannot open any more is kept as it is (with its
// journal) and the copy renamed over it. Throws FileError; the database is
// then unchanged.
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
