// Versions of ProSys.mdb: an old file is migrated at its first open in a run,
// inside one transaction, after a backup copy; a newer file is refused and
// left byte for byte as it was; a failing migration changes nothing.
#include "TestApp.h"
#include "VersionFixture.h"
#include "data/Integrity.h"
#include "data/Migrations.h"
#include "data/NewDatabase.h"
#include "data/ValueHelpers.h"
#include "rules/DbMessages.h"

#include <QDir>
#include <QElapsedTimer>

using namespace data;
using namespace version_fixture;

namespace {

// Every row of the fifteen tables, read straight from the file in read order.
QStringList rowsOf(const QString& path) {
    Database db(path, databaseKey());
    QStringList out;
    for (const TableDef* t : tables::all()) {
        Statement st = db.prepare(t->selectSql());
        while (st.step()) {
            QStringList row{t->name};
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.text(c);
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

int versionOf(const QString& path) {
    Database db(path, databaseKey());
    return storedVersion(db);
}

QStringList filesIn(const TestApp& app) { return QDir(app.folder()).entryList(QDir::Files | QDir::Hidden); }

// A version-1 file with rows in every table.
void writeVersionOne(const TestApp& app) {
    sample::Options o;
    o.experts = 60;
    o.projects = 6;
    sample::writeSample(app.paths.database(), o);
    // Files of that version had no anchor log beside them.
    QFile::remove(app.paths.database() + QStringLiteral(".anchors"));
    setFileVersion(app.paths.database(), {});
}

// The tables a file holds beside the register.
const std::vector<const TableDef*>& fileOnly() {
    static const std::vector<const TableDef*> list{&tables::loginTry};
    return list;
}

// The names of the file's triggers on the draw records, sorted.
QStringList recordTriggers(Database& db) {
    Statement st = db.prepare(QStringLiteral(
        "SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'draw_record' ORDER BY name"));
    QStringList out;
    while (st.step())
        out << st.text(0);
    return out;
}

// A migration that has changed the file before it fails.
Migration failingAfterChanges(int to) {
    return {to, QStringLiteral("测试用的失败步骤"), [](Database& db) {
                db.exec(QStringLiteral("CREATE TABLE later_table (\"Id\" TEXT)"));
                db.exec(QStringLiteral("DELETE FROM expert_msg"));
                db.exec(QStringLiteral("UPDATE org_user SET \"Name\" = 'x'"));
                throw DbError(DbError::Reason::ReadWriteFailed, {}, QStringLiteral("injected"));
            }};
}

} // namespace

class TestMigrations : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void versionOneMigratesKeepingEveryRow();
    void migratedTablesMatchTheSchema_data();
    void migratedTablesMatchTheSchema();
    void newFilesAreAtNewestVersion();
    void openingTwiceMigratesOnce();
    void pendingStepsRunInOrder();
    void refusedFilesStayByteIdentical_data();
    void refusedFilesStayByteIdentical();
    void failedMigrationChangesNothing_data();
    void failedMigrationChangesNothing();
    void sealedRecordsAreAppendOnly_data();
    void sealedRecordsAreAppendOnly();
    void provincesGainHainan_data();
    void provincesGainHainan();
};

void TestMigrations::migratedTablesMatchTheSchema_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("table");
    for (const char* from : {"", "2", "3", "4"})
        for (const auto* list : {&tables::all(), &tables::added(), &fileOnly()})
            for (const TableDef* t : *list)
                QTest::addRow("from %s: %s", *from ? from : "1", qPrintable(t->name)) << from << t->name;
}

// Each migration writes out the tables it creates as they were at its
// version; the steps together must give exactly the tables of today's
// schema, column by column and with the same key. A field added to the
// schema without a migration that adds it fails here.
void TestMigrations::migratedTablesMatchTheSchema() {
    QFETCH(QString, from);
    QFETCH(QString, table);
    TestApp app;
    app.builder()->finish();
    setFileVersion(app.paths.database(), from);
    DataStore store(app.paths);
    store.LoadAll();
    QCOMPARE(versionOf(app.paths.database()), newestVersion());
    Database db(app.paths.database(), databaseKey());
    Statement st = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    QStringList columns, key;
    while (st.step()) { // cid, name, type, notnull, default, position in the key
        columns << st.text(1);
        QCOMPARE(st.text(2), QStringLiteral("TEXT"));
        if (st.text(5) != QStringLiteral("0"))
            key << st.text(1);
    }
    const TableDef* def = nullptr;
    for (const auto* list : {&tables::all(), &tables::added(), &fileOnly()})
        for (const TableDef* t : *list)
            if (t->name == table)
                def = t;
    QVERIFY(def);
    QCOMPARE(columns, def->fieldNames());
    QCOMPARE(key, def->keyFields);
}

void TestMigrations::versionOneMigratesKeepingEveryRow() {
    TestApp app;
    writeVersionOne(app);
    const QStringList rows = rowsOf(app.paths.database());
    const QByteArray oldBytes = fileBytes(app.paths.database());
    {
        Database db(app.paths.database(), databaseKey());
        QCOMPARE(storedVersion(db), 1);
        QVERIFY(!tableNames(db).contains(QStringLiteral("schema_version")));
    }

    DataStore store(app.paths);
    store.LoadAll();
    QVERIFY(store.expertMsg.count() > 0);
    QCOMPARE(versionOf(app.paths.database()), newestVersion());
    // Every row kept; the one to 6 adds 海南 after the thirty provinces.
    QCOMPARE(rowsOf(app.paths.database()), withHainan(rows));
    Database db(app.paths.database(), databaseKey());
    QVERIFY(hasSchema(db));
    // The migration to 2 adds the version table, the one to 3 the draw
    // records and the bidders, empty, the one to 5 the failed logins, empty,
    // and the records' triggers; nothing else.
    QCOMPARE(rowCount(db, tables::loginTry), 0);
    QCOMPARE(recordTriggers(db).size(), 2);
    QStringList expected{tables::loginTry.name};
    for (const TableDef* t : tables::all())
        expected << t->name;
    for (const TableDef* t : tables::added()) {
        expected << t->name;
        QCOMPARE(rowCount(db, *t), 0);
        QCOMPARE(store.cacheOf(*t).count(), 0);
    }
    expected << QStringLiteral("schema_version");
    expected.sort();
    QCOMPARE(tableNames(db), expected);

    // The old file was kept, whole, beside the database, and opens as version 1.
    const QString backup = app.paths.database() + QStringLiteral(".v1.bak");
    QCOMPARE(filesIn(app), (QStringList{"ProSys.mdb", "ProSys.mdb.v1.bak"}));
    QCOMPARE(fileBytes(backup), oldBytes);
    QCOMPARE(versionOf(backup), 1);
    QCOMPARE(rowsOf(backup), rows);
}

void TestMigrations::newFilesAreAtNewestVersion() {
    TestApp app;
    createDatabase(app.paths.database(), databaseKey(),
                   {QStringLiteral("办公室"), QStringLiteral("王五"), QStringLiteral("wang"), QStringLiteral("pw")});
    {
        Database db(app.paths.database(), databaseKey());
        QCOMPARE(storedVersion(db), newestVersion());
        Statement st = db.prepare(QStringLiteral("PRAGMA table_info(schema_version)"));
        QStringList columns;
        while (st.step())
            columns << st.text(1) + QLatin1Char(' ') + st.text(2);
        QCOMPARE(columns, QStringList{"Version TEXT"});
    }
    // A file at the newest version is only read: no backup, not a byte changed.
    const QByteArray before = fileBytes(app.paths.database());
    DataStore store(app.paths);
    store.LoadAll();
    QCOMPARE(store.loginPwd.count(), 1);
    QCOMPARE(fileBytes(app.paths.database()), before);
    QCOMPARE(filesIn(app), QStringList{"ProSys.mdb"});
    const MigrationResult r = migrateDatabase(app.paths.database(), databaseKey());
    QVERIFY(!r.migrated());
    QVERIFY(r.backup.isEmpty());
    QCOMPARE(fileBytes(app.paths.database()), before);
}

void TestMigrations::openingTwiceMigratesOnce() {
    TestApp app;
    writeVersionOne(app);
    DataStore store(app.paths);
    store.catchUp({data::tables::loginPwd.name});
    store.LoadAll();
    {
        Work work(store);
        work.removeAll(tables::linkExpertSeldel);
        work.commit();
    }
    QCOMPARE(filesIn(app), (QStringList{"ProSys.mdb", "ProSys.mdb.v1.bak"}));

    // Later opens of the same run do not read the version again: a file made
    // old behind the program's back stays old for the rest of the run...
    Database(app.paths.database(), databaseKey()).exec(QStringLiteral("DROP TABLE schema_version"));
    store.LoadAll();
    QCOMPARE(versionOf(app.paths.database()), 1);
    // ...and the next run migrates it, keeping the first backup.
    DataStore nextRun(app.paths);
    nextRun.catchUp({data::tables::loginPwd.name});
    QCOMPARE(versionOf(app.paths.database()), newestVersion());
    QCOMPARE(filesIn(app), (QStringList{"ProSys.mdb", "ProSys.mdb.v1.2.bak", "ProSys.mdb.v1.bak"}));
    QCOMPARE(nextRun.linkExpertSeldel.count(), 0);

    // The opens of a piece of work cost what a bare open costs.
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 20; ++i)
        Database bare(app.paths.database(), databaseKey());
    const qint64 bareMs = t.restart();
    for (int i = 0; i < 20; ++i)
        Work work(nextRun);
    const qint64 workMs = t.elapsed();
    qInfo("20 bare opens: %lld ms, 20 pieces of work: %lld ms", bareMs, workMs);
    QVERIFY2(workMs <= 3 * bareMs + 100, qPrintable(QStringLiteral("%1 ms against %2 ms").arg(workMs).arg(bareMs)));
}

void TestMigrations::pendingStepsRunInOrder() {
    TestApp app;
    app.builder()->finish();
    setFileVersion(app.paths.database(), QStringLiteral("2"));
    QStringList ran;
    const auto step = [&ran](int to) {
        return Migration{to, QStringLiteral("步骤%1").arg(to), [&ran, to](Database& db) {
                             ran << QString::number(to);
                             db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS step%1 (\"Id\" TEXT)").arg(to));
                         }};
    };
    const std::vector<Migration> list{migrations().front(), step(3), step(4)};
    const MigrationResult r = migrateDatabase(app.paths.database(), databaseKey(), list);
    QCOMPARE(ran, (QStringList{"3", "4"}));
    QCOMPARE(r.from, 2);
    QCOMPARE(r.to, 4);
    QCOMPARE(r.backup, app.paths.database() + QStringLiteral(".v2.bak"));
    QCOMPARE(versionOf(app.paths.database()), 4);
    QCOMPARE(versionOf(r.backup), 2);
    // Once there, nothing runs again.
    QVERIFY(!migrateDatabase(app.paths.database(), databaseKey(), list).migrated());
    QCOMPARE(ran.size(), 2);
    // Without a backup (a replacement keeps the chosen file itself).
    setFileVersion(app.paths.database(), QStringLiteral("3"));
    QCOMPARE(migrateDatabase(app.paths.database(), databaseKey(), list, MigrationBackup::None).backup, QString());
    QCOMPARE(ran, (QStringList{"3", "4", "4"}));
    QCOMPARE(filesIn(app), (QStringList{"ProSys.mdb", "ProSys.mdb.v2.bak"}));
}

void TestMigrations::refusedFilesStayByteIdentical_data() {
    QTest::addColumn<QString>("version"); // "none" = the version table without a row
    QTest::addColumn<QString>("message");
    const QString next = QString::number(newestVersion() + 1);
    QTest::newRow("next version") << next << rules::newerVersionMessage(newestVersion() + 1);
    QTest::newRow("far newer") << "99" << QStringLiteral("数据库文件的版本（99）比本程序新，请升级程序后再打开。");
    QTest::newRow("not a number") << "二" << QStringLiteral("数据库文件的版本记录无法识别。");
    QTest::newRow("no row") << "none" << QStringLiteral("数据库文件的版本记录无法识别。");
}

void TestMigrations::refusedFilesStayByteIdentical() {
    QFETCH(QString, version);
    QFETCH(QString, message);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("专家甲"));
    b->finish();
    if (version == QLatin1String("none")) {
        Database db(app.paths.database(), databaseKey());
        db.exec(QStringLiteral("DELETE FROM schema_version"));
    } else {
        setFileVersion(app.paths.database(), version);
    }
    const QByteArray before = fileBytes(app.paths.database());

    DataStore store(app.paths);
    for (int attempt = 0; attempt < 2; ++attempt) { // refused at every open, not only the first
        try {
            store.catchUp({data::tables::loginPwd.name});
            QFAIL("the file should be refused");
        } catch (const DbError& e) {
            QCOMPARE(rules::describe(e), message);
        }
    }
    QVERIFY_THROWS_EXCEPTION(DbError, Work{store});
    QCOMPARE(store.loginPwd.count(), 0);
    QCOMPARE(fileBytes(app.paths.database()), before);
    QCOMPARE(filesIn(app), QStringList{"ProSys.mdb"});
}

void TestMigrations::failedMigrationChangesNothing_data() {
    QTest::addColumn<int>("failingStep"); // index in the list
    QTest::addColumn<QString>("stepNamed");
    QTest::addColumn<bool>("plainException");
    QTest::newRow("first step") << 0 << "版本 2（测试用的失败步骤）" << false;
    QTest::newRow("after a step that succeeded") << 1 << "版本 3（测试用的失败步骤）" << false;
    QTest::newRow("not a database error") << 1 << "版本 3（测试用的失败步骤）" << true;
}

void TestMigrations::failedMigrationChangesNothing() {
    QFETCH(int, failingStep);
    QFETCH(QString, stepNamed);
    QFETCH(bool, plainException);
    TestApp app;
    writeVersionOne(app);
    const QStringList rows = rowsOf(app.paths.database());
    const QByteArray before = fileBytes(app.paths.database());

    std::vector<Migration> list{migrations().front(), failingAfterChanges(3)};
    if (failingStep == 0)
        list = {failingAfterChanges(2)};
    if (plainException)
        list.back().apply = [](Database& db) {
            db.exec(QStringLiteral("DELETE FROM org_department"));
            throw std::runtime_error("out of memory");
        };
    try {
        migrateDatabase(app.paths.database(), databaseKey(), list);
        QFAIL("the migration should fail");
    } catch (const DbError& e) {
        QCOMPARE(rules::describe(e),
                 QStringLiteral("数据库文件“ProSys.mdb”升级到%1时失败，文件没有改变。").arg(stepNamed));
        QVERIFY2(!e.detail().isEmpty(), "the detail names the engine's reason");
    }
    QCOMPARE(fileBytes(app.paths.database()), before);
    QCOMPARE(versionOf(app.paths.database()), 1);
    QCOMPARE(rowsOf(app.paths.database()), rows);
    // The backup of the failed attempt is not left behind, nor a journal.
    QCOMPARE(filesIn(app), QStringList{"ProSys.mdb"});

    // The real migrations still run on the untouched file.
    DataStore store(app.paths);
    store.LoadAll();
    QCOMPARE(versionOf(app.paths.database()), newestVersion());
    QCOMPARE(rowsOf(app.paths.database()), withHainan(rows));
}

void TestMigrations::sealedRecordsAreAppendOnly_data() {
    QTest::addColumn<QString>("from"); // the file's version before this run; empty: a new file
    QTest::newRow("new file") << "";
    QTest::newRow("from version 4") << "4";
    QTest::newRow("from version 3") << "3";
}

// A file of the newest version, new or migrated, takes new draw records and
// refuses every change and deletion of one, in one clear message, leaving
// the records as they were; the trigger comes off only by dropping it.
void TestMigrations::sealedRecordsAreAppendOnly() {
    QFETCH(QString, from);
    TestApp app;
    app.builder()->finish();
    if (!from.isEmpty())
        setFileVersion(app.paths.database(), from);
    DataStore store(app.paths);
    store.LoadAll();
    {
        Database db(app.paths.database(), databaseKey());
        QCOMPARE(recordTriggers(db), (QStringList{"draw_record_no_delete", "draw_record_no_update"}));
    }
    QStringList first{QStringLiteral("000001")}, second{QStringLiteral("000002")};
    for (qsizetype i = 1; i < qsizetype(tables::drawRecord.fields.size()); ++i) {
        first << QStringLiteral("a%1").arg(i);
        second << QStringLiteral("b%1").arg(i);
    }
    {
        Work work(store);
        work.insert(tables::drawRecord, first);
        work.insert(tables::drawRecord, second);
        work.commit();
    }
    const auto records = [&app] {
        Database db(app.paths.database(), databaseKey());
        const CachedTable t = readTable(db, tables::drawRecord);
        QList<QStringList> rows;
        for (qsizetype r = 0; r < t.count(); ++r)
            rows << t.row(r);
        return rows;
    };
    QCOMPARE(records(), (QList<QStringList>{first, second}));
    const auto refused = [&](const std::function<void(Work&)>& change) {
        try {
            Work work(store);
            change(work);
            work.commit();
            QFAIL("the change of a sealed record should be refused");
        } catch (const DbError& e) {
            QCOMPARE(e.reason(), DbError::Reason::RecordsAppendOnly);
            QCOMPARE(rules::describe(e), QStringLiteral("抽取记录只能追加，不能修改或删除。"));
        }
    };
    const Criteria firstOne{{QStringLiteral("Id"), QStringLiteral("000001")}};
    refused([&](Work& w) { w.update(tables::drawRecord, firstOne, {{QStringLiteral("Hash"), QStringLiteral("x")}}); });
    refused([&](Work& w) { w.remove(tables::drawRecord, firstOne); });
    refused([&](Work& w) { w.removeAll(tables::drawRecord); });
    QCOMPARE(records(), (QList<QStringList>{first, second}));
    // The next record is appended as ever.
    QStringList third = second;
    third[0] = QStringLiteral("000003");
    {
        Work work(store);
        work.insert(tables::drawRecord, third);
        work.commit();
    }
    QCOMPARE(records(), (QList<QStringList>{first, second, third}));
    QCOMPARE(store.drawRecord.count(), 3);
}

// Files of every older version gain 海南 as row 31, in 中南, while every
// stored province code keeps its meaning: the thirty provinces keep their
// rows and the experts their codes.
void TestMigrations::provincesGainHainan_data() {
    QTest::addColumn<QString>("version");
    QTest::newRow("version 1") << "";
    QTest::newRow("version 5") << "5";
}

void TestMigrations::provincesGainHainan() {
    QFETCH(QString, version);
    TestApp app;
    sample::Options o;
    o.experts = 40;
    sample::writeSample(app.paths.database(), o);
    setFileVersion(app.paths.database(), version);
    auto column = [](const CachedTable& t, const char* field) {
        QStringList out;
        for (qsizetype r = 0; r < t.count(); ++r)
            out << t.value(r, QString::fromLatin1(field));
        return out;
    };
    QStringList provincesBefore, codesBefore;
    {
        Database db(app.paths.database(), databaseKey());
        const CachedTable provinces = readTable(db, tables::resourceProvince);
        QCOMPARE(provinces.count(), 31);
        provincesBefore = column(provinces, "Name");
        codesBefore = column(readHeldTable(db, tables::expertMsg), "province_id");
    }
    DataStore store(app.paths);
    store.LoadAll();
    QCOMPARE(versionOf(app.paths.database()), newestVersion());
    QCOMPARE(column(store.resourceProvince, "Name"), provincesBefore + QStringList{QStringLiteral("海南")});
    QCOMPARE(store.resourceProvince.value(31, QStringLiteral("Id")), QStringLiteral("31"));
    QCOMPARE(column(store.expertMsg, "province_id"), codesBefore);
    // The cascade lists 海南 last among the provinces of 中南.
    QCOMPARE(FillProvinces(store.resourceProvince, 4, false),
             (QStringList{"河南", "湖北", "湖南", "广东", "广西", "海南"}));
    QCOMPARE(ProvinceCode(4, 6), QStringLiteral("31"));
    QCOMPARE(areaOfProvince(31), 4);
    QCOMPARE(ProvinceCode(6, 5), QStringLiteral("30"));
}

QTEST_MAIN(TestMigrations)
#include "test_migrations.moc"
