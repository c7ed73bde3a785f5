// The engine contract: the same pieces of work give the same results on the
// encrypted file and on a PostgreSQL server (a throwaway cluster the test
// starts itself): insert, update and delete by criteria, identifiers in
// numeric order past "9999", Unicode text, empty texts, and a failed piece of
// work leaving everything as it was.
#include "PgCluster.h"
#include "TestApp.h"
#include "data/DataStore.h"
#include "data/Dialect.h"
#include "data/Migrations.h"
#include "rules/DbMessages.h"

#include <QElapsedTimer>

using namespace data;

namespace {

// A store on an empty register of the chosen engine, with the schema, the
// lookup rows and one department.
struct Engine {
    QTemporaryDir dir;
    QString url;
    std::unique_ptr<DataStore> store;

    explicit Engine(const QString& kind) {
        std::unique_ptr<sample::Builder> b;
        if (kind == QLatin1String("server")) {
            PgCluster* cluster = PgCluster::instance(nullptr);
            url = cluster->freshDatabase();
            b = sample::Builder::onServer(url);
        } else {
            b = std::make_unique<sample::Builder>(dir.filePath(QStringLiteral("ProSys.mdb")));
        }
        b->addDepartment(QStringLiteral("综合部"));
        b->finish();
        store = std::make_unique<DataStore>(AppPaths(dir.path()), databaseKey(), url);
        store->LoadAll();
    }
    // The table as a fresh store of the same engine reads it.
    CachedTable reread(const TableDef& t) const {
        DataStore fresh(AppPaths(dir.path()), databaseKey(), url);
        return fresh.stored(t);
    }
};

QStringList column(const CachedTable& t, const QString& field) {
    QStringList out;
    for (qsizetype r = 0; r < t.count(); ++r)
        out << t.value(r, field);
    return out;
}

void addEngines() { QTest::addColumn<QString>("engine"); }

} // namespace

class TestEngines : public QObject {
    Q_OBJECT
private:
    void runContract();

private Q_SLOTS:
    void initTestCase();
    void contract_data();
    void contract();
    void failedWorkLeavesEverything_data();
    void failedWorkLeavesEverything();
    void migrationOnServer();
    void changeReachesOtherStore();
};

void TestEngines::initTestCase() { QUORVA_NEED_SERVER(cluster); }

void TestEngines::contract_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("step");
    for (const char* engine : {"file", "server"})
        for (const char* step : {"insert and read back", "update by criteria", "delete by criteria",
                                 "identifiers past 9999", "unicode and empty texts", "numbering under a lock"})
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(engine), QLatin1String(step))))
                << QString::fromLatin1(engine) << QString::fromLatin1(step);
}

void TestEngines::contract() {
    try {
        runContract();
    } catch (const DbError& e) {
        QFAIL(e.what());
    }
}

void TestEngines::runContract() {
    QFETCH(QString, engine);
    QFETCH(QString, step);
    Engine e(engine);
    const TableDef& dept = tables::orgDepartment;
    auto insert = [&](const QStringList& row) {
        Work w(*e.store);
        w.insert(dept, row);
        w.commit();
    };
    if (step == QLatin1String("insert and read back")) {
        insert({QStringLiteral("0002"), QStringLiteral("工程部"), QStringLiteral("电话"), QStringLiteral(" ")});
        const CachedTable t = e.reread(dept);
        QCOMPARE(t.count(), 2);
        QCOMPARE(t.row(1), (QStringList{"0002", "工程部", "电话", " "}));
    } else if (step == QLatin1String("update by criteria")) {
        insert({QStringLiteral("0002"), QStringLiteral("工程部"), QStringLiteral("a"), QStringLiteral("b")});
        insert({QStringLiteral("0003"), QStringLiteral("工程部"), QStringLiteral("a"), QStringLiteral("c")});
        Work w(*e.store);
        QCOMPARE(w.update(dept, {{"Name", "工程部"}, {"Memo", "c"}}, {{"Manage", "变了"}}), 1);
        QCOMPARE(w.update(dept, {{"Name", "没有"}}, {{"Manage", "x"}}), 0);
        w.commit();
        QCOMPARE(column(e.reread(dept), QStringLiteral("Manage")), (QStringList{" ", "a", "变了"}));
    } else if (step == QLatin1String("delete by criteria")) {
        insert({QStringLiteral("0002"), QStringLiteral("甲"), QStringLiteral("a"), QStringLiteral("b")});
        insert({QStringLiteral("0003"), QStringLiteral("乙"), QStringLiteral("a"), QStringLiteral("b")});
        Work w(*e.store);
        QCOMPARE(w.remove(dept, {{"Manage", "a"}, {"Name", "乙"}}), 1);
        w.commit();
        QCOMPARE(column(e.reread(dept), QStringLiteral("Id")), (QStringList{"0001", "0002"}));
    } else if (step == QLatin1String("identifiers past 9999")) {
        for (const char* id : {"10000", "9999", "0010", "abc", "9", "010"})
            insert({QString::fromLatin1(id), QStringLiteral("x"), QStringLiteral(" "), QStringLiteral(" ")});
        // Numeric order; a text without a number counts as 0; equal numbers by their text.
        QCOMPARE(column(e.reread(dept), QStringLiteral("Id")),
                 (QStringList{"abc", "0001", "9", "0010", "010", "9999", "10000"}));
        Work w(*e.store);
        QCOMPARE(w.highestId(dept), 10000);
        QCOMPARE(w.nextId(dept), QStringLiteral("10001"));
    } else if (step == QLatin1String("unicode and empty texts")) {
        const QString wide = QStringLiteral("𠮷野家 — ＡＢＣ（北京）\t'\"?;--");
        insert({QStringLiteral("0002"), wide, QString(), QStringLiteral(" ")});
        const CachedTable t = e.reread(dept);
        QCOMPARE(t.value(1, QStringLiteral("Name")), wide);
        QCOMPARE(t.value(1, QStringLiteral("Manage")), QString()); // empty stays empty
        Work w(*e.store);
        QCOMPARE(w.update(dept, {{"Manage", ""}}, {{"Memo", "空"}}), 1); // and is found as empty
        w.commit();
    } else if (step == QLatin1String("numbering under a lock")) {
        // Two pieces of work numbering one table: the second waits for the
        // first (file: its write lock; server: the table's lock), so both get
        // distinct identifiers.
        auto add = [&] {
            Work w(*e.store);
            w.insert(dept, {w.nextId(dept), QStringLiteral("新"), QStringLiteral(" "), QStringLiteral(" ")});
            w.commit();
        };
        add();
        add();
        QCOMPARE(column(e.reread(dept), QStringLiteral("Id")), (QStringList{"0001", "0002", "0003"}));
    }
}

void TestEngines::failedWorkLeavesEverything_data() {
    addEngines();
    QTest::newRow("file") << "file";
    QTest::newRow("server") << "server";
}

void TestEngines::failedWorkLeavesEverything() {
    QFETCH(QString, engine);
    Engine e(engine);
    const CachedTable before = e.reread(tables::orgDepartment);
    try {
        Work w(*e.store);
        w.insert(tables::orgDepartment, {QStringLiteral("0002"), QStringLiteral("甲")});
        w.update(tables::orgDepartment, {{"Id", "0001"}}, {{"Name", "改"}});
        w.insert(tables::orgDepartment, {QStringLiteral("0002"), QStringLiteral("重复")}); // the key is taken
        w.commit();
        QFAIL("a duplicate key must fail");
    } catch (const DbError&) {
    }
    const CachedTable after = e.reread(tables::orgDepartment);
    QCOMPARE(after.count(), before.count());
    QCOMPARE(after.row(0), before.row(0));
    // The store still works afterwards.
    Work w(*e.store);
    w.insert(tables::orgDepartment, {w.nextId(tables::orgDepartment), QStringLiteral("乙")});
    w.commit();
    QCOMPARE(e.reread(tables::orgDepartment).count(), before.count() + 1);
}

void TestEngines::migrationOnServer() {
    // A server database of version 2 is brought to the newest version once;
    // a newer one is refused unchanged.
    QUORVA_NEED_SERVER(cluster);
    const QString url = cluster->freshDatabase();
    auto b = sample::Builder::onServer(url);
    b->addExpert(QStringLiteral("专家甲"));
    b->finish();
    {
        Database db = Database::server(url);
        for (const TableDef* t : tables::added())
            db.exec(QStringLiteral("DROP TABLE \"%1\"").arg(t->name));
        writeVersion(db, 2);
    }
    const MigrationResult r = migrateServer(url);
    QCOMPARE(r.from, 2);
    QCOMPARE(r.to, newestVersion());
    QVERIFY(!migrateServer(url).migrated());
    Database db = Database::server(url);
    for (const TableDef* t : tables::added())
        QVERIFY(dialect::tableExists(db, t->name));
    writeVersion(db, newestVersion() + 1);
    try {
        migrateServer(url);
        QFAIL("a newer database must be refused");
    } catch (const DbError& e) {
        QCOMPARE(rules::describe(e), rules::newerVersionMessage(newestVersion() + 1));
    }
}

void TestEngines::changeReachesOtherStore() {
    // Program B listens; program A saves a department and an expert. B hears
    // of it within a second, ignores its own saves, and reloads only the
    // tables A wrote.
    QUORVA_NEED_SERVER(cluster);
    Engine a(QStringLiteral("server"));
    DataStore b(AppPaths(a.dir.path()), databaseKey(), a.url);
    b.LoadAll();
    b.startListening();
    QVERIFY(b.listenSocket() >= 0);
    {
        Work own(b); // B's own save is not news to B
        own.insert(tables::resourceArea, {QStringLiteral("99"), QStringLiteral("本程序")});
        own.commit();
    }
    QElapsedTimer clock;
    clock.start();
    {
        Work w(*a.store);
        w.insert(tables::orgDepartment, {w.nextId(tables::orgDepartment), QStringLiteral("新部门")});
        w.insert(tables::expertMsg, {w.nextId(tables::expertMsg), QStringLiteral("新专家")});
        w.commit();
    }
    QStringList changed;
    while (changed.isEmpty() && clock.elapsed() < 1000) {
        QTest::qWait(10);
        changed = b.changesOfOthers();
    }
    const qint64 ms = clock.elapsed();
    qInfo("a change reached the other store in %lld ms", ms);
    QCOMPARE(changed, (QStringList{"org_department", "expert_msg"}));
    b.catchUp(changed);
    QCOMPARE(b.orgDepartment.count(), 2);
    QCOMPARE(b.expertMsg.value(0, QStringLiteral("Name")), QStringLiteral("新专家"));
    QVERIFY(b.changesOfOthers().isEmpty());

    // The listening connection dropped (a server restart): the next look
    // listens again and, as announcements may have been lost, names every table.
    cluster->killConnections(a.url);
    QStringList afterLoss;
    for (int i = 0; i < 100 && afterLoss.isEmpty(); ++i) {
        QTest::qWait(10);
        afterLoss = b.changesOfOthers();
    }
    QVERIFY(afterLoss.contains(QStringLiteral("expert_msg")));
    QVERIFY(b.listenSocket() >= 0);
}

QTEST_MAIN(TestEngines)
#include "test_engines.moc"
