#pragma once
// The versions of ProSys.mdb and the migrations between them. The version is
// the one row of schema_version; a file without that table is version 1, the
// fifteen tables alone. A file is brought to the newest version the first time
// the program opens it in a run: every pending migration in one transaction,
// after a backup copy of the file taken while no connection is open.

#include "data/Database.h"

#include <QString>
#include <functional>
#include <vector>

namespace data {

struct Migration {
    int to = 0; // the version the file has afterwards
    QString description; // named in the message when it fails
    // Changes the tables inside the migration's transaction; throws DbError.
    std::function<void(Database&)> apply;
};

// Every migration, in order of `to`. The last one's `to` is the newest version;
// a later change of the tables adds one at the end.
const std::vector<Migration>& migrations();
// The version a file has after every migration of `list` (1 for none).
int newestVersion(const std::vector<Migration>& list = migrations());

// The version recorded in an open database: 1 without schema_version. Throws
// DbError when the record cannot be read as a version.
int storedVersion(Database& db);
// Records `version` in schema_version, which must exist.
void writeVersion(Database& db, int version);

// The stored version; throws DbError (VersionNewer) when it is newer than
// `list` knows.
int knownVersion(Database& db, const std::vector<Migration>& list = migrations());

enum class MigrationBackup {
    Beside, // copy the file to <file>.v<version>.bak before migrating it
    None, // the caller keeps the old version itself
};

struct MigrationResult {
    int from = 0; // the version the file had
    int to = 0; // the version it has now
    QString backup; // the copy of the old version; empty when none was taken
    bool migrated() const { return to != from; }
};

// The backup of `path` at `version` before its migration: beside the file, as
// ProSys.mdb.v1.bak, or ProSys.mdb.v1.2.bak, ... when that name is taken.
QString backupPathFor(const QString& path, int version);

// Brings the file at `path` to newestVersion(list). A file already there is
// only read. A newer file is refused (VersionNewer) and left as
// it is. Otherwise the backup is taken, then every migration whose `to` is
// above the file's version runs in one transaction, and the new version is
// recorded. A failure rolls the transaction back, removes the backup it took
// and throws DbError: the file is then as it was.
MigrationResult migrateDatabase(const QString& path, const QString& key,
                                const std::vector<Migration>& list = migrations(),
                                MigrationBackup backup = MigrationBackup::Beside);

// Brings the database on the server at `url` to newestVersion(list), in one
// transaction under a lock, so two programs starting at once migrate it once.
// A newer database is refused. There is no backup copy on the server: the
// transaction leaves it as it was when a step fails.
MigrationResult migrateServer(const QString& url, const std::vector<Migration>& list = migrations());

} // namespace data
