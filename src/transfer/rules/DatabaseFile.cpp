#include "transfer/rules/DatabaseFile.h"

#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/Dialect.h"
#include "data/Integrity.h"
#include "data/Migrations.h"
#include "data/NewDatabase.h"
#include "rules/DbMessages.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <optional>

namespace transfer {

namespace {

using data::renameOver;
using data::temporaryBeside;
using data::writeCopy;

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

// SQLite keeps an interrupted piece of work in "<file>-journal" and rolls it
// back when the file is next opened.
QString journalOf(const QString& database) { return database + QStringLiteral("-journal"); }

// Why the database (the file at `path`, or the server's when it is empty)
// is not one of this system: `problem` for %1.
QString notOurs(const QString& path, const QString& problem) {
    return path.isEmpty() ? QStringLiteral("服务器上的数据库不是本系统的专家数据库（%1）。").arg(problem)
                          : QStringLiteral("文件“%1”不是本系统的专家数据库（%2）。").arg(nameOf(path), problem);
}

// What the open database holds, after checking every table of its version:
// the file at `path`, or the server's when it is empty. Missing tables are
// told in the contents; other faults (fields, damage) are thrown.
DatabaseContents inspectOpened(data::Database& db, const QString& path) {
    DatabaseContents contents;
    contents.version = data::knownVersion(db);
    contents.missing = data::missingTables(db, contents.version);
    QString problem;
    if (contents.missing.isEmpty() && !data::hasSchema(db, &problem, contents.version))
        throw FileError(notOurs(path, problem));
    // The engine's words stay out of the message.
    const QString damage = data::damageText(db);
    if (!damage.isEmpty())
        throw FileError(QStringLiteral("文件“%1”已损坏（%2），不能使用。").arg(nameOf(path), damage));
    for (const data::TableDef* table : data::tablesOfVersion(contents.version, db.dialect()))
        if (!contents.missing.contains(table->name))
            contents.rows.emplace_back(table->name, data::rowCount(db, *table));
    if (!contents.missing.isEmpty())
        contents.refusal =
            notOurs(path, QStringLiteral("缺少数据表 %1").arg(contents.missing.join(QStringLiteral("、"))));
    return contents;
}

// The checks of checkDatabaseFile on the open file at `path`; its version.
int checkOpened(data::Database& db, const QString& path) {
    const DatabaseContents contents = inspectOpened(db, path);
    if (!contents.refusal.isEmpty())
        throw FileError(contents.refusal);
    return contents.version;
}

void refuseJournalName(const QString& target) {
    const QString refusal = journalNameRefusal(target);
    if (!refusal.isEmpty())
        throw FileError(refusal);
}

// A free name in `folder` for the database a replacement replaces.
QString keptPath(const QString& folder, const QDateTime& now) {
    return keptCopyPath(folder, QStringLiteral("更新前备份"), now);
}

// Writes the register of `from` as a new encrypted file at `target`, never
// seen half written: into a temporary file beside it, compared row by row,
// checked as a replacement is, and renamed over it. A failure leaves no file.
std::vector<data::TableDigest> writeRegisterFile(data::Database& from, const QString& key, const QString& target) {
    refuseJournalName(target);
    data::removeStaleLeftovers(QFileInfo(target).absolutePath());
    const QString incoming = temporaryBeside(target);
    auto dropIncoming = qScopeGuard([&] { QFile::remove(incoming); });
    std::vector<data::TableDigest> digests;
    {
        data::Database file(incoming, key, true);
        digests = data::copyRegister(from, file);
    }
    checkDatabaseFile(incoming, key);
    renameOver(incoming, target);
    dropIncoming.dismiss();
    // A journal left beside an older file of that name belongs to the old file.
    QFile::remove(journalOf(target));
    return digests;
}

} // namespace

QString journalNameRefusal(const QString& target) {
    if (!data::journalName(target))
        return {};
    return QStringLiteral("“%1”是数据库日志文件的名字（以 -journal、-wal 或 -shm 结尾），"
                          "不能用作备份文件名，请换一个文件名。")
        .arg(nameOf(target));
}

void checkDatabaseFile(const QString& path, const QString& key) {
    try {
        data::Database db(path, key);
        checkOpened(db, path);
    } catch (const data::DbError& e) {
        throw FileError(rules::describe(e));
    }
}

namespace {
// Copies the chosen file to `incoming`, checks the copy and brings it to
// the newest version; the chosen file itself stays as it was.
void copyUpToDate(const QString& chosen, const QString& incoming, const QString& key) {
    writeCopy(chosen, incoming);
    checkDatabaseFile(incoming, key);
    try {
        data::migrateDatabase(incoming, key, data::migrations(), data::MigrationBackup::None);
    } catch (const data::DbError& e) {
        throw FileError(rules::describe(e));
    }
}

} // namespace

DatabaseContents inspectDatabaseFile(const QString& path, const QString& key) {
    try {
        data::Database db(path, key);
        return inspectOpened(db, path);
    } catch (const data::DbError& e) {
        throw FileError(rules::describe(e));
    }
}

DatabaseContents inspectServer(const QString& url) {
    data::Database db = data::Database::server(url);
    // One snapshot, so the counts belong together.
    db.exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
    DatabaseContents contents = inspectOpened(db, QString());
    db.exec(QStringLiteral("ROLLBACK"));
    return contents;
}

namespace {
// The records of an open database of `version`: only those sealed (with a
// hash), by their Id and hash, which every version since 3 holds. An older
// file has none, unless it lost only its version record and still holds
// them: its migration keeps them.
std::vector<SealedRecord> sealedRecordsOf(data::Database& db, int version) {
    const data::TableDef& table = data::tables::drawRecord;
    std::vector<SealedRecord> out;
    if (!data::hasTable(db, table))
        return out;
    const QStringList columns = data::dialect::columnsOf(db, table.name);
    if (version < 3 && !(columns.contains(QStringLiteral("Id")) && columns.contains(QStringLiteral("Hash"))))
        return out;
    for (const QStringList& row : data::readFields(db, table, {QStringLiteral("Id"), QStringLiteral("Hash")}))
        if (!row.at(1).trimmed().isEmpty())
            out.push_back({row.at(0).trimmed(), row.at(1).trimmed()});
    return out;
}
} // namespace

std::vector<SealedRecord> sealedRecordsOfFile(const QString& path, const QString& key) {
    try {
        data::Database db(path, key);
        return sealedRecordsOf(db, checkOpened(db, path));
    } catch (const data::DbError& e) {
        throw FileError(rules::describe(e));
    }
}

std::vector<SealedRecord> sealedRecordsInUse(const QString& path, const QString& key, const QString& url,
                                             const data::ServerAccount& account) {
    data::Database db = url.isEmpty() ? data::Database(path, key) : data::Database::server(url, account);
    return sealedRecordsOf(db, data::knownVersion(db));
}

namespace {
// Why the engine failed on the database at `path` (`e`): what the file
// check finds wrong with the file, in its words; nothing when it finds the
// file sound, or when the file was only busy.
std::optional<FileError> faultOf(const data::DbError& e, const QString& path, const QString& key) {
    if (e.kind() == data::DbError::Kind::Busy)
        return std::nullopt;
    try {
        checkDatabaseFile(path, key);
    } catch (const FileError& found) {
        return found;
    }
    return std::nullopt;
}
} // namespace

void backupDatabase(const QString& database, const QString& key, const QString& target) {
    if (sameFile(database, target))
        throw FileError(QStringLiteral("不能把专家数据库备份到它自己，请换一个文件名。"));
    refuseJournalName(target);
    data::removeStaleLeftovers(QFileInfo(target).absolutePath());
    // The engine's online backup reads one committed state while other
    // programs go on working (their commits wait for it); opening the
    // database first settles a piece of work interrupted earlier.
    const QString incoming = temporaryBeside(target);
    auto dropIncoming = qScopeGuard([&] {
        QFile::remove(incoming);
        QFile::remove(journalOf(incoming));
    });
    try {
        data::backupFileDatabase(database, key, incoming);
    } catch (const data::DbError& e) {
        throw faultOf(e, database, key).value_or(FileError(rules::describe(e)));
    }
    // Only a copy that passes the same check as a replacement is kept.
    checkDatabaseFile(incoming, key);
    renameOver(incoming, target);
    dropIncoming.dismiss();
    // A journal left beside an older file of that name belongs to the old file.
    QFile::remove(journalOf(target));
}

void backupServer(const QString& url, const QString& key, const QString& target, const data::ServerAccount& account) {
    data::Database server = data::Database::server(url, account);
    writeRegisterFile(server, key, target);
}

namespace {
// The replacement of a current file the engine cannot open any more (a wrong
// key, cut short, damaged): no program can work on it, so it is kept as it
// is, with its journal when it has one, and the copy renamed over it.
void replaceByRename(const QString& database, const QString& incoming, const QString& keptAs) {
    durableCopy(database, keptAs);
    auto dropKept = qScopeGuard([&] {
        QFile::remove(keptAs);
        QFile::remove(journalOf(keptAs));
    });
    // A journal belongs to the current file and must not meet the new one.
    // It is moved aside (not deleted) just before the new file takes the
    // name, and moved back if that fails.
    const QString journal = journalOf(database);
    const QString journalAside = temporaryBeside(journal);
    const bool hadJournal = QFileInfo::exists(journal);
    if (hadJournal) {
        durableCopy(journal, journalOf(keptAs));
        renameOver(journal, journalAside);
    }
    try {
        renameOver(incoming, database);
    } catch (const FileError&) {
        if (hadJournal)
            renameOver(journalAside, journal);
        throw;
    }
    dropKept.dismiss();
    if (hadJournal)
        QFile::remove(journalAside);
}

} // namespace

Replacement replaceDatabase(const QString& database, const QString& key, const QString& chosen, const QDateTime& now) {
    if (sameFile(database, chosen))
        return {};
    checkDatabaseFile(chosen, key);

    const QString folder = QFileInfo(database).absolutePath();
    data::removeStaleLeftovers(folder);

    // The new content, whole and on disk beside the database, checked again.
    const QString incoming = temporaryBeside(database);
    auto dropIncoming = qScopeGuard([&] {
        QFile::remove(incoming);
        QFile::remove(journalOf(incoming));
    });
    // An older file is brought to the newest version here, before it becomes
    // the database: the running program has already migrated the database
    // of this run and does not look at its version again.
    copyUpToDate(chosen, incoming, key);

    const QString keptAs = keptPath(folder, now);
    try {
        data::replaceFileDatabase(database, key, incoming, keptAs);
    } catch (const data::DbError& e) {
        // Only a current file that the check finds unusable is replaced as a
        // file; any other failure leaves the database as it was.
        if (!faultOf(e, database, key))
            throw FileError(rules::describe(e));
        replaceByRename(database, incoming, keptAs);
    }
    return {true, keptAs};
}

Replacement replaceServer(const QString& url, const QString& key, const QString& chosen, const QString& keepIn,
                          const QDateTime& now) {
    checkDatabaseFile(chosen, key);
    // The chosen file is read from a copy, brought to the newest version
    // there when it is older; the file itself stays as it was.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        throw FileError(QStringLiteral("无法在临时文件夹中复制所选的专家数据库。"));
    const QString incoming = scratch.filePath(data::AppPaths::databaseName());
    copyUpToDate(chosen, incoming, key);

    const QString keptAs = keptPath(keepIn, now);
    backupServer(url, key, keptAs);
    auto dropKept = qScopeGuard([&] { QFile::remove(keptAs); });
    data::Database file(incoming, key);
    data::Database server = data::Database::server(url);
    data::replaceRegister(file, server);
    dropKept.dismiss();
    return {true, keptAs};
}

std::vector<data::TableDigest> transferRegister(const QString& from, bool fromServer, const QString& to, bool toServer,
                                                const QString& key) {
    if (!fromServer)
        checkDatabaseFile(from, key);
    if (!fromServer && !toServer && sameFile(from, to))
        throw FileError(QStringLiteral("不能把专家数据库转移到它自己。"));
    if (!toServer && QFileInfo::exists(to))
        throw FileError(QStringLiteral("文件“%1”已经存在：专家数据库只能转移到新的文件中。").arg(nameOf(to)));
    data::Database source = fromServer ? data::Database::server(from) : data::Database(from, key);
    if (!toServer)
        return writeRegisterFile(source, key, to);
    data::Database target = data::Database::server(to);
    return data::copyRegister(source, target);
}

QString keptCopyPath(const QString& folder, const QString& occasion, const QDateTime& now) {
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString path = folder + QStringLiteral("/ProSys_%1_%2.mdb").arg(occasion, stamp);
    for (int i = 2; QFileInfo::exists(path); ++i)
        path = folder + QStringLiteral("/ProSys_%1_%2_%3.mdb").arg(occasion, stamp).arg(i);
    return path;
}

} // namespace transfer
