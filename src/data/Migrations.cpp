#include "data/Migrations.h"

#include "data/Dialect.h"
#include "data/FileCopy.h"
#include "data/Integrity.h"
#include "data/Schema.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace data {

namespace {
// A table as one migration creates it: its own columns, written out here,
// never read from today's definitions (Schema.h), which later versions
// change. A file migrated from an old version meets each step as that step
// was when it was written; the steps after it add what came later.
QString frozenTable(const char* name, std::initializer_list<const char*> columns, const char* key = nullptr) {
    QStringList cols;
    for (const char* c : columns)
        cols << QStringLiteral("\"%1\" TEXT").arg(QLatin1String(c));
    if (key)
        cols << QStringLiteral("PRIMARY KEY (\"%1\")").arg(QLatin1String(key));
    // A file that lost only its version record may hold the table already.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (%2)")
        .arg(QLatin1String(name), cols.join(QStringLiteral(", ")));
}
// Adds the columns a version gave a table, at its end, each as text; a
// column the table holds already (a file that lost only its version record)
// is left as it is.
void addColumns(Database& db, const char* table, std::initializer_list<const char*> columns) {
    const QStringList held = dialect::columnsOf(db, QLatin1String(table));
    for (const char* c : columns)
        if (!held.contains(QLatin1String(c)))
            db.exec(QStringLiteral("ALTER TABLE \"%1\" ADD COLUMN \"%2\" TEXT").arg(QLatin1String(table), QLatin1String(c)));
}
} // namespace

const std::vector<Migration>& migrations() {
    static const std::vector<Migration> list{
        {2, QStringLiteral("记录数据库版本"), [](Database& db) { db.exec(frozenTable("schema_version", {"Version"})); }},
        {3, QStringLiteral("抽取记录与投标单位"),
         [](Database& db) {
             db.exec(frozenTable("draw_record",
                                 {"Id", "pro_Id", "Draft", "Time", "Operator", "Kind", "Conditions", "Avoidance",
                                  "Wanted", "Alternates", "Pool", "Pool_hash", "Seed", "Result", "Ticks", "Stopped",
                                  "Chosen", "Outcome", "Earlier", "Note", "Prev_hash", "Hash"},
                                 "Id"));
             db.exec(frozenTable("project_bidder", {"pro_Id", "Bidders"}, "pro_Id"));
         }},
        {4, QStringLiteral("抽取承诺与监督人"),
         [](Database& db) {
             addColumns(db, "draw_record", {"Format", "Own_seed", "Seed_hash", "Witness", "Witness_name"});
         }},
        // The file only: the server keeps its logins and guards its records itself.
        {5, QStringLiteral("登录失败记录与只能追加的抽取记录"),
         [](Database& db) {
             if (db.onServer())
                 return;
             db.exec(frozenTable("login_try", {"User_name", "Failures", "Wait_until"}, "User_name"));
             guardRecords(db);
         }},
        // The province list lacked 海南: it becomes row 31, of 中南, so every
        // stored code keeps its meaning. A list that already has a row 31 is
        // left as it is.
        {6, QStringLiteral("增加省份海南"),
         [](Database& db) {
             Statement held = db.prepare(QStringLiteral("SELECT count(*) FROM \"resource_province\" WHERE \"Id\" = ?"));
             held.bind(1, QStringLiteral("31"));
             if (held.step() && held.text(0).toInt() > 0)
                 return;
             db.prepare(QStringLiteral("INSERT INTO \"resource_province\" (\"Id\", \"Name\") VALUES (?, ?)"))
                 .bindAll({QStringLiteral("31"), QStringLiteral("海南")})
                 .run();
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
        throw DbError(DbError::Reason::VersionUnreadable, {}, found.join(QLatin1Char(',')));
    return version;
}

void writeVersion(Database& db, int version) {
    db.exec(QStringLiteral("DELETE FROM \"%1\"").arg(tables::schemaVersion.name));
    db.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (?)").arg(tables::schemaVersion.name))
        .bind(1, QString::number(version))
        .run();
}

int knownVersion(Database& db, const std::vector<Migration>& list) {
    const int version = storedVersion(db);
    if (version > newestVersion(list))
        throw DbError(DbError::Reason::VersionNewer, {QString::number(version)});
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
// inside the caller's transaction. A failure throws DbError `failure` with the
// facts `about`, then the step (its version and description, empty when the
// version was being recorded), the failure that stopped it as its cause.
void applyPending(Database& db, int from, const std::vector<Migration>& list, DbError::Reason failure,
                  const QStringList& about) {
    const int newest = newestVersion(list);
    QStringList step{QString::number(newest), QString()};
    try {
        for (const Migration& m : list) {
            if (m.to <= from)
                continue;
            step = QStringList{QString::number(m.to), m.description};
            m.apply(db);
        }
        step = QStringList{QString::number(newest), QString()};
        writeVersion(db, newest);
    } catch (const DbError& e) {
        DbError stopped(failure, about + step, e.detail(), e.kind());
        stopped.setCause(e);
        throw stopped;
    } catch (const std::exception& e) {
        throw DbError(failure, about + step, QString::fromUtf8(e.what()));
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
            throw DbError(DbError::Reason::BackupFailed, {fileName}, e.message());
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
    applyPending(db, result.from, list, DbError::Reason::FileMigrationFailed, {fileName});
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
    applyPending(db, result.from, list, DbError::Reason::ServerMigrationFailed, {});
    tx.commit();
    result.to = newest;
    return result;
}

} // namespace data
