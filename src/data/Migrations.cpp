#include "data/Migrations.h"

#include "data/Dialect.h"
#include "data/FileCopy.h"
#include "data/Integrity.h"
#include "data/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace data {

const std::vector<Migration>& migrations() {
    static const std::vector<Migration> list{
        {2, QStringLiteral("记录数据库版本"), [](Database& db) { db.exec(tables::schemaVersion.createSql()); }},
        {3, QStringLiteral("抽取记录与投标单位"),
         [](Database& db) {
             // A file that lost only its version record may hold them already.
             for (const TableDef* t : tables::added())
                 db.exec(t->createSql().replace(QStringLiteral("CREATE TABLE"),
                                                QStringLiteral("CREATE TABLE IF NOT EXISTS")));
         }},
    };
    return list;
}

int newestVersion(const std::vector<Migration>& list) { return list.empty() ? 1 : list.back().to; }

int storedVersion(Database& db) {
    if (!hasTable(db, tables::schemaVersion))
        return 1;
    Statement st = db.prepare(QStringLiteral("SELECT \"Version\" FROM \"%1\"").arg(tables::schemaVersion.name));
    QStringList found;
    while (st.step())
        found << st.text(0).trimmed();
    bool ok = false;
    const int version = found.size() == 1 ? found.first().toInt(&ok) : 0;
    if (!ok || version < 2)
        throw DbError(QStringLiteral("数据库文件的版本记录无法识别。"), found.join(QLatin1Char(',')));
    return version;
}

void writeVersion(Database& db, int version) {
    db.exec(QStringLiteral("DELETE FROM \"%1\"").arg(tables::schemaVersion.name));
    db.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (?)").arg(tables::schemaVersion.name))
        .bind(1, QString::number(version))
        .run();
}

QString newerVersionMessage(int version) {
    return QStringLiteral("数据库文件的版本（%1）比本程序新，请升级程序后再打开。").arg(version);
}

int knownVersion(Database& db, const std::vector<Migration>& list) {
    const int version = storedVersion(db);
    if (version > newestVersion(list))
        throw DbError(newerVersionMessage(version));
    return version;
}

QString backupPathFor(const QString& path, int version) {
    QString candidate = path + QStringLiteral(".v%1.bak").arg(version);
    for (int i = 2; QFileInfo::exists(candidate); ++i)
        candidate = path + QStringLiteral(".v%1.%2.bak").arg(version).arg(i);
    return candidate;
}

namespace {
// Runs every migration of `list` above `from` and records the newest version,
// inside the caller's transaction. A failure throws DbError with `failure`
// filled with the step ("版本 N（…）") and the reason as its detail.
void applyPending(Database& db, int from, const std::vector<Migration>& list,
                  const std::function<QString(const QString& step)>& failure) {
    const int newest = newestVersion(list);
    QString step = QStringLiteral("版本 %1").arg(newest);
    try {
        for (const Migration& m : list) {
            if (m.to <= from)
                continue;
            step = QStringLiteral("版本 %1（%2）").arg(m.to).arg(m.description);
            m.apply(db);
        }
        step = QStringLiteral("版本 %1").arg(newest);
        writeVersion(db, newest);
    } catch (const std::exception& e) {
        const auto* dbError = dynamic_cast<const DbError*>(&e);
        const QString detail = dbError ? (dbError->message() + QLatin1Char(' ') + dbError->detail()).trimmed()
                                       : QString::fromUtf8(e.what());
        throw DbError(failure(step), detail, dbError ? dbError->kind() : DbError::Kind::Other);
    }
}
} // namespace

MigrationResult migrateDatabase(const QString& path, const QString& key, const std::vector<Migration>& list,
                                MigrationBackup backup) {
    const int newest = newestVersion(list);
    MigrationResult result;
    {
        Database db(path, key);
        result.from = result.to = knownVersion(db, list);
    }
    if (result.from == newest)
        return result;

    const QString fileName = QFileInfo(path).fileName();
    // The copy is taken with no connection open, so it is the whole committed
    // file (opening it above rolled back any piece of work left unfinished).
    if (backup == MigrationBackup::Beside) {
        result.backup = backupPathFor(path, result.from);
        try {
            durableCopy(path, result.backup);
        } catch (const FileError& e) {
            throw DbError(QStringLiteral("数据库文件“%1”需要升级，但无法先备份它，文件没有改变。").arg(fileName),
                          e.message());
        }
    }
    auto dropBackup = qScopeGuard([&] {
        if (!result.backup.isEmpty())
            QFile::remove(result.backup);
    });

    Database db(path, key);
    Transaction tx(db);
    // Read again under the write lock: another program may have migrated the
    // file since.
    result.from = knownVersion(db, list);
    if (result.from == newest) {
        // The backup taken above is not needed.
        QFile::remove(result.backup);
        result.backup.clear();
        result.to = newest;
        return result;
    }
    applyPending(db, result.from, list, [&](const QString& step) {
        return QStringLiteral("数据库文件“%1”升级到%2时失败，文件没有改变。").arg(fileName, step);
    });
    tx.commit();
    dropBackup.dismiss();
    result.to = newest;
    return result;
}

MigrationResult migrateServer(const QString& url, const std::vector<Migration>& list) {
    const int newest = newestVersion(list);
    MigrationResult result;
    Database db = Database::server(url);
    // An empty database is created whole (createServerDatabase), never
    // migrated into: a migration would leave it with some tables only.
    if (!hasTable(db, tables::loginPwd)) {
        result.from = result.to = newest;
        return result;
    }
    {
        result.from = result.to = knownVersion(db, list);
        if (result.from == newest)
            return result;
    }
    Transaction tx(db);
    dialect::lockForNumbering(db, tables::schemaVersion.name);
    result.from = knownVersion(db, list);
    if (result.from == newest) {
        result.to = newest;
        return result;
    }
    applyPending(db, result.from, list, [](const QString& step) {
        return QStringLiteral("服务器上的专家数据库升级到%1时失败，数据库没有改变。").arg(step);
    });
    tx.commit();
    result.to = newest;
    return result;
}

} // namespace data
