// The engine contract: the same pieces of work give the same results on the
// encrypted file and on a PostgreSQL server (a throwaway cluster the test
// starts itself): insert, update and delete by criteria, identifiers in
// numeric order past "9999", Unicode text, empty texts, a failed piece of
// work leaving everything as it was, and the highest expert number named
// anywhere (register, links, log, the draw records' Id lists).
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
    void expertNumbersNamedAnywhere_data();
    void expertNumbersNamedAnywhere();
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
        const QString wide = QStringLiteral("𠮷野家 — ＡＢＣ（北京） '\"?;--");
        const QString lines = QStringLiteral("第一行\t甲\r\n第二行");
        insert({QStringLiteral("0002"), wide, QString(), lines});
        const CachedTable t = e.reread(dept);
        QCOMPARE(t.value(1, QStringLiteral("Name")), wide);
        QCOMPARE(t.value(1, QStringLiteral("Memo")), lines);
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

void TestEngines::expertNumbersNamedAnywhere_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QStringList>("named"); // "table.field=value", a row each; draw_record rows by one list field
    QTest::addColumn<qint64>("inRegister");
    QTest::addColumn<qint64>("inHistory");
    QTest::addColumn<QString>("next");
    struct Case {
        const char* name;
        QStringList named;
        qint64 inRegister, inHistory;
        const char* next;
    };
    const Case cases[] = {
        {"nothing named", {}, 0, 0, "000001"},
        {"the register alone", {"expert_msg.Id=000003", "expert_msg.Id=000012"}, 12, 0, "000013"},
        {"links and the log above the register",
         {"expert_msg.Id=000003", "link_pro_appraise.User_Id=000007", "link_expert_seldel.User_Id=000009"},
         3,
         9,
         "000010"},
        {"a pool names the highest",
         {"expert_msg.Id=000001", "draw_record.Pool=000001,000540,000002"},
         1,
         540,
         "000541"},
        {"each list of a record counts",
         {"draw_record.Result=000533,000004", "draw_record.Chosen=000004,000535", "draw_record.Stopped=000538"},
         0,
         538,
         "000539"},
        {"blanks around Ids, empty items",
         {"draw_record.Pool= 000020 ,,000003, ", "link_pro_appraise.User_Id= 000011 "},
         0,
         20,
         "000021"},
        {"stray texts do not count",
         {"draw_record.Pool=abc,000030x,9 9,-000040,000005", "link_expert_seldel.User_Id=000050a",
          "draw_record.Chosen=１２３", "draw_record.Result=00000000000000000000000006,12345678901234567890"},
         0,
         6,
         "000007"},
        {"past the width", {"expert_msg.Id=999999", "draw_record.Pool=000001,1000000"}, 999999, 1000000, "1000001"},
        {"only Id lists count", {"draw_record.Earlier=000900", "draw_record.pro_Id=0800"}, 0, 0, "000001"},
    };
    for (const char* engine : {"file", "server"})
        for (const Case& c : cases)
            QTest::addRow("%s: %s", engine, c.name)
                << QString::fromLatin1(engine) << c.named << c.inRegister << c.inHistory << QString::fromLatin1(c.next);
}

// The highest expert number named anywhere, read by the same piece of work
// that will number a new expert: Ids made of digits only, items of the draw
// records' lists one by one.
void TestEngines::expertNumbersNamedAnywhere() {
    QFETCH(QString, engine);
    QFETCH(QStringList, named);
    QFETCH(qint64, inRegister);
    QFETCH(qint64, inHistory);
    QFETCH(QString, next);
    Engine e(engine);
    {
        Work w(*e.store);
        // The rows name Ids without being sealed records: the owner lets
        // them past the server's guard of the chain.
        if (w.database().onServer())
            w.database().exec(QStringLiteral("ALTER TABLE draw_record DISABLE TRIGGER quorva_draw_record_guard"));
        int n = 0;
        for (const QString& item : named) {
            const QString table = item.section(QLatin1Char('.'), 0, 0);
            const QString field = item.section(QLatin1Char('.'), 1).section(QLatin1Char('='), 0, 0);
            const QString value = item.section(QLatin1Char('='), 1);
            const TableDef& t = table == tables::drawRecord.name ? tables::drawRecord : *tables::byName(table);
            QStringList row(qsizetype(t.fields.size()), QStringLiteral(" "));
            if (t.idWidth > 0)
                row[0] = QString::number(++n).rightJustified(t.idWidth, QLatin1Char('0'));
            if (&t == &tables::linkProAppraise)
                row[0] = QStringLiteral("0001");
            row[t.fieldIndex(field)] = value;
            w.insert(t, row);
        }
        w.commit();
    }
    Work w(*e.store);
    const ExpertNumbers numbers = w.expertNumbers();
    QCOMPARE(numbers.inRegister, inRegister);
    QCOMPARE(numbers.inHistory, inHistory);
    QCOMPARE(w.highestExpertNumber(), std::max(inRegister, inHistory));
    QCOMPARE(w.nextExpertId(), next);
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
