#include "transfer/DatabaseFile.h"

#include "data/Database.h"
#include "data/Migrations.h"
#include "data/NewDatabase.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace transfer {

namespace {

using data::renameOver;
using data::temporaryBeside;
using data::writeCopy;

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

// SQLite keeps an interrupted piece of work in "<file>-journal" and rolls it
// back when the file is next opened; opening and closing the database
// settles it, so the file alone is consistent.
QString journalOf(const QString& database) { return database + QStringLiteral("-journal"); }

void settle(const QString& database, const QString& key) { data::Database db(database, key); }

} // namespace

void checkDatabaseFile(const QString& path, const QString& key) {
    try {
        data::Database db(path, key);
        data::knownVersion(db);
        QString problem;
        if (!data::hasSchema(db, &problem))
            throw FileError(QStringLiteral("文件“%1”不是本系统的专家数据库（%2）。").arg(nameOf(path), problem));
    } catch (const data::DbError& e) {
        throw FileError(e.message());
    }
}

void backupDatabase(const QString& database, const QString& key, const QString& target) {
    if (sameFile(database, target))
        throw FileError(QStringLiteral("不能把专家数据库备份到它自己，请换一个文件名。"));
    try {
        settle(database, key);
    } catch (const data::DbError& e) {
        throw FileError(e.message());
    }
    durableCopy(database, target);
    // A journal left beside an older file of that name belongs to the old file.
    QFile::remove(journalOf(target));
}

Replacement replaceDatabase(const QString& database, const QString& key, const QString& chosen, const QDateTime& now) {
    if (sameFile(database, chosen))
        return {};
    checkDatabaseFile(chosen, key);

    const QFileInfo info(database);
    const QString folder = info.absolutePath();

    // The new file, whole and on disk beside the database, checked again.
    const QString incoming = temporaryBeside(database);
    auto dropIncoming = qScopeGuard([&] { QFile::remove(incoming); });
    writeCopy(chosen, incoming);
    checkDatabaseFile(incoming, key);
    // An older file is brought to the newest version here, before it takes
    // the database's name: the running program has already migrated the
    // database of this run and does not look at its version again.
    try {
        data::migrateDatabase(incoming, key, data::migrations(), data::MigrationBackup::None);
    } catch (const data::DbError& e) {
        throw FileError(e.message());
    }

    // Keep the current file. A current file that cannot be opened any more is
    // kept as it is, with its journal when it has one.
    try {
        settle(database, key);
    } catch (const data::DbError&) {
    }
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString keptAs = folder + QStringLiteral("/ProSys_更新前备份_%1.mdb").arg(stamp);
    for (int i = 2; QFileInfo::exists(keptAs); ++i)
        keptAs = folder + QStringLiteral("/ProSys_更新前备份_%1_%2.mdb").arg(stamp).arg(i);
    durableCopy(database, keptAs);
    if (QFileInfo::exists(journalOf(database))) {
        durableCopy(journalOf(database), journalOf(keptAs));
        // The journal must not meet the new file.
        if (!QFile::remove(journalOf(database)))
            throw FileError(QStringLiteral("无法删除文件“%1”。").arg(journalOf(database)));
    }

    renameOver(incoming, database);
    dropIncoming.dismiss();
    return {true, keptAs};
}

} // namespace transfer
