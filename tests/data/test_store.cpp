// The data store against real encrypted files: opening, loading, writing in
// one piece of work, a new database, and the account hashes.
#include "TestApp.h"
#include "data/Migrations.h"
#include "data/NewDatabase.h"
#include "data/Passwords.h"
#include "data/ValueHelpers.h"
#include "rules/DbMessages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <type_traits>

using namespace data;

// Only the store changes its caches: no rule or screen can read a table into
// one by hand, take one for writing, or assign one.
template <class Store>
concept LoadsByHand = requires(Store& s) { s.reload(QStringList()); };
// Satisfied only if a cache can be fetched by its table definition through something other than
// cacheOf; the checks below require that no such member exists.
template <class Store>
concept WritesACache = requires(Store& s) { s.cache(tables::expertMsg); };
// These checks run at compile time: adding a public reload(QStringList) or cache(TableDef) to
// DataStore makes this file stop compiling.
static_assert(!LoadsByHand<DataStore>);
static_assert(!WritesACache<DataStore>);
// The doubled parentheses make decltype give an lvalue reference to the expertMsg member, so this
// asks whether a CachedTable can be assigned into it from outside; it must not be.
static_assert(!std::is_assignable_v<decltype((std::declval<DataStore&>().expertMsg)), CachedTable>);
// cacheOf must return a const reference, neither a copy nor a writable reference.
static_assert(std::is_same_v<decltype(std::declval<DataStore&>().cacheOf(tables::expertMsg)), const CachedTable&>);

// Each private slot is one Qt Test case; a slot ending in _data supplies the rows on which the
// slot of the same name without the suffix runs once per row.
class TestStore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyTablesLoadWithCountZero();
    void missingValueIsEmptyBlankStaysBlank();
    void repeatedValuesReadBackExactly();
    void idListsAreKeptAsValues_data();
    void idListsAreKeptAsValues();
    void numericOrderPastWidth();
    void linkRowsAdjacentPerProject();
    void uncommittedWorkLeavesNothing();
    void failedWorkLeavesFileAndCacheUnchanged();
    void updateAndRemoveByCriteria();
    void unknownFieldIsRefused();
    void unknownFieldReadsFailLoudly_data();
    void unknownFieldReadsFailLoudly();
    void commitsBringCachesInLine_data();
    void commitsBringCachesInLine();
    void commitOfATableWithoutCacheStands();
    void fileHeldByAnotherProgramIsBusyNotWrongKey();
    void openFailures_data();
    void openFailures();
    void newDatabaseHasSchemaLookupsAndAdmin();
    void newDatabaseRefusesExistingFile();
    void schemaCheckFindsMissingTable();
    void passwordsAreHashed();
    void reopenIsFast();
    void newIdentifiersComeFromTheFile_data();
    void newIdentifiersComeFromTheFile();
    void twoProgramsSavingInTurnGetDistinctIdentifiers();
    void controlCharactersAreNeverStored_data();
    void controlCharactersAreNeverStored();
};

// A database built with no rows still carries its lookup tables, each Id being its row number
// padded to the table's width.
void TestStore::emptyTablesLoadWithCountZero() {
    TestApp app;
    app.builder()->finish();
    DataStore store(app.paths);
    store.LoadAll();
    QCOMPARE(store.expertMsg.count(), 0);
    QCOMPARE(store.loginPwd.count(), 0);
    // On an empty table NextId starts at 1, padded with zeros to the width asked: 6 gives 000001
    // and 4 gives 0001.
    QCOMPARE(NextId(store.expertMsg, 6), QStringLiteral("000001"));
    QCOMPARE(NextId(store.projectMsg, 4), QStringLiteral("0001"));
    // The 32 province rows run from index 0 to 31, and the last one is checked by name.
    QCOMPARE(store.resourceProvince.count(), 32);
    QCOMPARE(store.resourceProvince.value(31, QStringLiteral("Name")), QStringLiteral("海南"));
    QCOMPARE(store.resourceArea.count(), 7);
    // Row r's Id is r written in two digits, so row 0 is 00 and row 31 is 31: lookup rows come
    // back in Id order.
    for (qsizetype r = 0; r < store.resourceProvince.count(); ++r)
        QCOMPARE(store.resourceProvince.value(r, QStringLiteral("Id")), PositionCode(r, 2));
    // Another lookup table uses width 4, so its row 2 is 0002.
    QCOMPARE(store.resourceType.value(2, QStringLiteral("Id")), QStringLiteral("0002"));
}

// The builder's department is stored with a single blank in Manage; a second row inserted by plain
// SQL leaves Manage NULL.
void TestStore::missingValueIsEmptyBlankStaysBlank() {
    TestApp app;
    auto b = app.builder();
    b->addDepartment(QStringLiteral("办公室"));
    b->finish();
    {
        // A separate connection writes past the store; its scope ends before the store reads the
        // file.
        Database db(app.paths.database(), databaseKey());
        db.exec(QStringLiteral("INSERT INTO org_department (Id, Name) VALUES ('0002', '财务部')"));
    }
    DataStore store(app.paths);
    // catchUp reads only the tables named, here one.
    store.catchUp({tables::orgDepartment.name});
    QCOMPARE(store.orgDepartment.count(), 2);
    // A blank cell must keep its one space and not be trimmed to empty, while the NULL cell reads
    // as empty text.
    QCOMPARE(store.orgDepartment.value(0, QStringLiteral("Manage")), QStringLiteral(" "));
    QCOMPARE(store.orgDepartment.value(1, QStringLiteral("Manage")), QString());
    // A row past the end (there are two) gives empty text rather than failing.
    QCOMPARE(store.orgDepartment.at(5, 0), QString());
}

// The loader shares a short value with one met before in its column: near
// matches, a NULL or blank under a value, long repeats, values at the length
// limit of sharing and many distinct values competing for the same slots
// must all still read as stored.
void TestStore::repeatedValuesReadBackExactly() {
    // The tested column is Manage, and each list entry becomes one department row, so entry i is
    // row i.
    TestApp app;
    app.builder()->finish();
    // Used twice in a row, so a repeat longer than 16 bytes is read back.
    const QString longText = QStringLiteral("一个很长的部门负责人说明文字，超过十六个字节");
    // Near matches sit side by side ("启用" and the same with a trailing blank, "a" and "A"), and
    // the NULL and the empty string each sit between two equal values.
    QList<QVariant> manage = {QStringLiteral("启用"),
                              QStringLiteral("启用"),
                              QStringLiteral("启用 "),
                              QStringLiteral("停用"),
                              QVariant(),
                              QStringLiteral("停用"),
                              QString(""),
                              longText,
                              longText,
                              QStringLiteral("a"),
                              QStringLiteral("A"),
                              QStringLiteral("A")};
    // 24 and 25 ASCII x's alternate, then two different eight-character texts of 24 UTF-8 bytes
    // each, probing values on either side of a length limit.
    manage << QString(24, QLatin1Char('x')) << QString(25, QLatin1Char('x')) << QString(24, QLatin1Char('x'))
           << QString(25, QLatin1Char('x')) << QStringLiteral("八个汉字正好廿四") << QStringLiteral("八个汉字正好廿五");
    // 150 distinct codes in a scrambled order, each several times: far more
    // values than slots, so slots are taken over and met again.
    for (int i = 0; i < 600; ++i)
        manage << QStringLiteral("C%1").arg((i * 37) % 150, 3, 10, QLatin1Char('0'));
    {
        // Because 37 and 150 share no factor, (i * 37) % 150 visits every code once per 150 steps
        // (C000, C037, C074, C111, C148, C035, ...), so the 600 rows hold each of the 150 codes
        // exactly four times.
        Database db(app.paths.database(), databaseKey());
        // All 618 inserts go in one transaction, after the builder's department rows are removed.
        db.exec(QStringLiteral("BEGIN"));
        db.exec(QStringLiteral("DELETE FROM org_department"));
        for (int i = 0; i < manage.size(); ++i) {
            // A null QVariant becomes the bare keyword NULL so the cell is truly NULL; every other
            // value is written as a single-quoted literal.
            const QString value =
                manage.at(i).isNull() ? QStringLiteral("NULL") : QStringLiteral("'%1'").arg(manage.at(i).toString());
            // Ids are the 1-based row number in four digits, so entry 0 gets 0001 and entry 617
            // gets 0618.
            db.exec(QStringLiteral("INSERT INTO org_department (Id, Name, Manage) VALUES ('%1', '部门', %2)")
                        .arg(PositionCode(i + 1, 4), value));
        }
        db.exec(QStringLiteral("COMMIT"));
    }
    DataStore store(app.paths);
    store.catchUp({tables::orgDepartment.name});
    QCOMPARE(store.orgDepartment.count(), manage.size());
    for (int i = 0; i < manage.size(); ++i) {
        // Rows come back in Id order, which here is insertion order.
        QCOMPARE(store.orgDepartment.value(i, QStringLiteral("Id")), PositionCode(i + 1, 4));
        // toString of a null QVariant is a null QString, so the NULL entry compares with what is
        // read.
        QCOMPARE(store.orgDepartment.value(i, QStringLiteral("Manage")), manage.at(i).toString());
    }
    // QCOMPARE treats a null and an empty QString as equal, so row 4 (the NULL) is checked to be
    // null outright, keeping it apart from the empty string in row 6.
    QVERIFY(store.orgDepartment.value(4, QStringLiteral("Manage")).isNull());
}

void TestStore::idListsAreKeptAsValues_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("asValues");
    QTest::addColumn<QList<qint32>>("values");
    // An accepted text is six-digit Ids joined by commas and nothing else; an empty or
    // single-blank cell counts as an empty list.
    QTest::newRow("several") << QStringLiteral("000001,000002,123456") << true << QList<qint32>{1, 2, 123456};
    QTest::newRow("one") << QStringLiteral("999999") << true << QList<qint32>{999999};
    QTest::newRow("empty") << QString() << true << QList<qint32>{};
    QTest::newRow("blank") << QStringLiteral(" ") << true << QList<qint32>{};
    // Each row from here breaks one rule: a blank after a comma, a trailing or leading comma, a
    // five- or seven-digit Id, a semicolon, a letter (also in a later Id) or full-width digits;
    // such a text is kept only as text.
    QTest::newRow("blank after comma") << QStringLiteral("000001, 000002") << false << QList<qint32>{};
    QTest::newRow("trailing comma") << QStringLiteral("000001,000002,") << false << QList<qint32>{};
    QTest::newRow("leading comma") << QStringLiteral(",000001") << false << QList<qint32>{};
    QTest::newRow("short and long Id") << QStringLiteral("00001,0000002") << false << QList<qint32>{};
    QTest::newRow("other separator") << QStringLiteral("000001;000002") << false << QList<qint32>{};
    QTest::newRow("letter") << QStringLiteral("00000A") << false << QList<qint32>{};
    QTest::newRow("letter in a later Id") << QStringLiteral("000001,000002,00000A") << false << QList<qint32>{};
    QTest::newRow("full-width digits") << QStringLiteral("０００００１") << false << QList<qint32>{};
    QTest::newRow("seven digits") << QStringLiteral("0000001") << false << QList<qint32>{};
}

// A draw's pool is also kept as the values of its Ids, whether the table is
// made from its texts or read from a file; a text written otherwise is left
// to its text, and the rows around it keep their own.
void TestStore::idListsAreKeptAsValues() {
    QFETCH(QString, text);
    QFETCH(bool, asValues);
    QFETCH(QList<qint32>, values);
    const TableDef& def = tables::drawRecord;
    // Index of the Pool column within the draw record's fields, used both to build cells and to
    // read them.
    const int colPool = def.fieldIndex(QStringLiteral("Pool"));
    // Three rows: the text under test sits between two valid lists, so a bad middle cell can be
    // seen not to spill into its neighbours.
    const QStringList pools = {QStringLiteral("000007,000008"), text, QStringLiteral("000009")};
    // Cells are flat and row-major; every cell outside Pool is the 1-based row number in six
    // digits, so row 0's cells read 000001.
    std::vector<QString> cells;
    for (qsizetype r = 0; r < pools.size(); ++r)
        for (int c = 0; c < int(def.fields.size()); ++c)
            cells.push_back(c == colPool ? pools[r] : PositionCode(r + 1, 6));
    // A table made straight from cells, with def.fields.size() cells per row, must give back the
    // pool text unchanged whatever its form.
    const CachedTable made(def, cells);
    QCOMPARE(made.at(1, colPool), text);

    TestApp app;
    app.builder()->finish();
    DataStore store(app.paths);
    {
        // The same rows reach the file through a Work after the table is emptied; row r is the n
        // cells from r*n to (r+1)*n, where n is the field count.
        Work work(store);
        work.removeAll(def);
        for (qsizetype r = 0; r < pools.size(); ++r)
            work.insert(def, QStringList(cells.begin() + r * qsizetype(def.fields.size()),
                                         cells.begin() + (r + 1) * qsizetype(def.fields.size())));
        work.commit();
    }
    // Reading the table anew fills the store's cache from the file, the second path under test.
    store.catchUp({tables::drawRecord.name});

    // The table made from texts and the one read from the file must answer alike.
    for (const CachedTable* table : {&made, static_cast<const CachedTable*>(&store.drawRecord)}) {
        auto read = [&](qsizetype row, int col, QList<qint32>& out) {
            std::span<const qint32> span;
            // idValues reports whether the cell is held as Id values and fills the span; an
            // accepted empty or blank cell gives true with an empty span.
            const bool ok = table->idValues(row, col, span);
            // The span only views memory, so its values are copied into a list before the next
            // read.
            out = QList<qint32>(span.begin(), span.end());
            return ok;
        };
        QList<qint32> got;
        QCOMPARE(read(1, colPool, got), asValues);
        if (asValues)
            QCOMPARE(got, values);
        // The neighbouring rows keep their own values whatever the middle row holds: 000007,000008
        // reads as 7 and 8.
        QVERIFY(read(0, colPool, got));
        QCOMPARE(got, (QList<qint32>{7, 8}));
        QVERIFY(read(2, colPool, got));
        QCOMPARE(got, QList<qint32>{9});
        // Other columns, and rows out of range, only by their text.
        QVERIFY(!read(0, def.fieldIndex(QStringLiteral("Result")), got));
        // Row 3 is past the last of three rows, so there is nothing to read.
        QVERIFY(!read(3, colPool, got));
    }
}

// Ids sort by number, not by text: as text 10000 would come before 9999, as numbers the order is
// 0002, 9999, 10000.
void TestStore::numericOrderPastWidth() {
    TestApp app;
    auto b = app.builder();
    for (const char* id : {"10000", "9999", "0002"})
        b->addProject(QStringLiteral("p%1").arg(id), {{QStringLiteral("Id"), QString::fromLatin1(id)}});
    b->finish();
    DataStore store(app.paths);
    store.catchUp({tables::projectMsg.name});
    QCOMPARE(store.projectMsg.value(0, QStringLiteral("Id")), QStringLiteral("0002"));
    QCOMPARE(store.projectMsg.value(2, QStringLiteral("Id")), QStringLiteral("10000"));
    // The width is only a minimum: after 10000 the next Id is 10001, not cut to four digits.
    QCOMPARE(NextId(store.projectMsg, 4), QStringLiteral("10001"));
}

// Links are added in mixed order and must read back grouped by project, then ordered by expert
// within each project.
void TestStore::linkRowsAdjacentPerProject() {
    TestApp app;
    auto b = app.builder();
    b->addLink(QStringLiteral("0002"), QStringLiteral("000005"));
    b->addLink(QStringLiteral("0001"), QStringLiteral("000009"));
    b->addLink(QStringLiteral("0002"), QStringLiteral("000001"));
    b->addLink(QStringLiteral("0001"), QStringLiteral("000003"));
    b->finish();
    DataStore store(app.paths);
    store.catchUp({tables::linkProAppraise.name});
    QStringList order;
    for (qsizetype r = 0; r < store.linkProAppraise.count(); ++r)
        order << store.linkProAppraise.value(r, QStringLiteral("pro_Id")) + QLatin1Char('/')
                     + store.linkProAppraise.value(r, QStringLiteral("User_Id"));
    QCOMPARE(order, (QStringList{"0001/000003", "0001/000009", "0002/000001", "0002/000005"}));
}

// The Work ends without commit, so neither the file nor the cache may gain the row.
void TestStore::uncommittedWorkLeavesNothing() {
    TestApp app;
    app.builder()->finish();
    DataStore store(app.paths);
    {
        Work work(store);
        work.insert(tables::orgDepartment,
                    {QStringLiteral("0001"), QStringLiteral("甲"), QStringLiteral(" "), QStringLiteral(" ")});
    }
    // stored() reads what the file holds, checked apart from the cache on the next line.
    QCOMPARE(store.stored(tables::orgDepartment).count(), 0);
    QCOMPARE(store.orgDepartment.count(), 0);
}

void TestStore::failedWorkLeavesFileAndCacheUnchanged() {
    TestApp app;
    auto b = app.builder();
    b->addDepartment(QStringLiteral("甲"));
    b->finish();
    DataStore store(app.paths);
    store.catchUp({tables::orgDepartment.name});
    // A copy of the cache taken before the failing work, to compare against afterwards.
    const CachedTable before = store.orgDepartment;
    bool failed = false;
    try {
        Work work(store);
        work.insert(tables::orgDepartment,
                    {QStringLiteral("0002"), QStringLiteral("乙"), QStringLiteral(" "), QStringLiteral(" ")});
        // The same identifier again: the primary key refuses it.
        work.insert(tables::orgDepartment,
                    {QStringLiteral("0002"), QStringLiteral("丙"), QStringLiteral(" "), QStringLiteral(" ")});
        // The try covers both the inserts and the commit, so the test does not depend on which
        // step throws.
        work.commit();
    } catch (const DbError&) {
        failed = true;
    }
    QVERIFY(failed);
    // The failed work leaves the cache at its earlier size.
    QCOMPARE(store.orgDepartment.count(), before.count());
    // Reading the file again still finds one row, so the first, valid insert of 0002 was undone
    // with the rest.
    store.catchUp({tables::orgDepartment.name});
    QCOMPARE(store.orgDepartment.count(), 1);
}

void TestStore::updateAndRemoveByCriteria() {
    TestApp app;
    auto b = app.builder();
    b->addDepartment(QStringLiteral("甲"));
    b->addDepartment(QStringLiteral("乙"));
    b->finish();
    DataStore store(app.paths);
    // One Work holds the update, the two counts and the removal until the commit below.
    Work work(store);
    // A value that looks like SQL stays a value.
    const QString sneaky = QStringLiteral("0001' OR '1'='1");
    // Used as a value, this text matches no Id and changes 0 rows; pasted into SQL it would have
    // matched both.
    QCOMPARE(work.update(tables::orgDepartment, {{QStringLiteral("Id"), sneaky}},
                         {{QStringLiteral("Name"), QStringLiteral("x")}}),
             0);
    // The return value is the number of rows changed, and a name shaped like SQL is stored as
    // written.
    QCOMPARE(work.update(tables::orgDepartment, {{QStringLiteral("Id"), QStringLiteral("0002")}},
                         {{QStringLiteral("Name"), QStringLiteral("乙'; DROP TABLE org_user; --")}}),
             1);
    QCOMPARE(work.remove(tables::orgDepartment, {{QStringLiteral("Id"), QStringLiteral("0001")}}), 1);
    work.commit();
    // Loading after the commit shows only 0002 left, carrying the literal name.
    store.LoadAll();
    QCOMPARE(store.orgDepartment.count(), 1);
    QCOMPARE(store.orgDepartment.value(0, QStringLiteral("Name")), QStringLiteral("乙'; DROP TABLE org_user; --"));
}

// A criterion whose field is no column is refused with DbError, so a field name is never put into
// SQL as given.
void TestStore::unknownFieldIsRefused() {
    TestApp app;
    app.builder()->finish();
    DataStore store(app.paths);
    Work work(store);
    QVERIFY_THROWS_EXCEPTION(DbError,
                             work.update(tables::orgDepartment, {{QStringLiteral("Id = Id OR 1"), QStringLiteral("x")}},
                                         {{QStringLiteral("Name"), QStringLiteral("y")}}));
}

void TestStore::unknownFieldReadsFailLoudly_data() {
    QTest::addColumn<QString>("read");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("fails");
    // Six ways of reading by name, each with four spellings; only the exact one passes, so names
    // are case-sensitive.
    for (const char* read : {"value", "column", "find", "lookup key", "lookup field", "table column"}) {
        QTest::addRow("%s, known", read) << read << "Name" << false;
        QTest::addRow("%s, misspelt", read) << read << "Nmae" << true;
        QTest::addRow("%s, other case", read) << read << "name" << true;
        QTest::addRow("%s, empty", read) << read << "" << true;
    }
}

// A misspelt field name is a fault of the program: every read by name throws
// instead of giving empty text that looks like a blank value.
void TestStore::unknownFieldReadsFailLoudly() {
    QFETCH(QString, read);
    QFETCH(QString, field);
    QFETCH(bool, fails);
    // A one-row table made from cells, with no file involved.
    const CachedTable t(tables::orgDepartment, {"0001", "办公室", " ", " "});
    // Each read path returns text, numeric results turned into numbers as text, so a successful
    // read is never empty.
    auto run = [&] {
        if (read == "value")
            return t.value(0, field);
        if (read == "column")
            return QString::number(t.column(field));
        if (read == "find")
            return QString::number(t.find(field, QStringLiteral("办公室")));
        if (read == "lookup key")
            return t.lookup(field, QStringLiteral("办公室"), QStringLiteral("Id"));
        if (read == "lookup field")
            return t.lookup(QStringLiteral("Id"), QStringLiteral("0001"), field);
        // The last path asks the table definition itself rather than a cached table.
        return QString::number(tables::orgDepartment.column(field));
    };
    if (fails) {
        // The macro checks only the exception type; the second call catches it to check the
        // message names table and field, such as org_department.Nmae.
        QVERIFY_THROWS_EXCEPTION(UnknownField, run());
        try {
            run();
        } catch (const UnknownField& e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(QStringLiteral("org_department.") + field));
        }
    } else {
        // With the real name the reads give 办公室, a column index, row 0, 0001 and 办公室, none of them
        // empty.
        QVERIFY(!run().isEmpty());
    }
    // A table without a definition has no columns to ask for.
    QCOMPARE(CachedTable().value(0, field), QString());
}

void TestStore::commitsBringCachesInLine_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("ids"); // the cache's Ids afterwards, in read order
    QTest::addColumn<bool>("announced");
    // The table starts with 0001 and 0003; rows after the last are appended in order.
    QTest::newRow("rows after the last") << "append" << QStringList{"0001", "0003", "0004", "0005"} << true;
    QTest::newRow("a row before the last") << "insert before" << QStringList{"0001", "0002", "0003"} << true;
    // 3 has the same number as 0003 and is expected right after it.
    QTest::newRow("a row of the same number") << "same number" << QStringList{"0001", "0003", "3"} << true;
    QTest::newRow("an update") << "update" << QStringList{"0001", "0003"} << true;
    QTest::newRow("a removal") << "remove" << QStringList{"0003"} << true;
    // Removing an Id that is absent changes nothing, and no change is announced.
    QTest::newRow("a removal of nothing") << "remove nothing" << QStringList{"0001", "0003"} << false;
    // Another store commits 0009 before this one commits 0004; the cache must then hold both, in
    // Id order.
    QTest::newRow("another program's rows first") << "others first" << QStringList{"0001", "0003", "0004", "0009"}
                                                  << true;
}

// After a commit the cache of every table the piece of work wrote shows what
// the file holds, in read order, whether the rows were appended or the table
// read anew; the notifier names the tables once they are in line.
void TestStore::commitsBringCachesInLine() {
    QFETCH(QString, change);
    QFETCH(QStringList, ids);
    QFETCH(bool, announced);
    TestApp app;
    auto b = app.builder();
    b->finish();
    {
        // A separate store replaces the builder's departments with 0001 and 0003, its scope ending
        // before the tested store loads.
        DataStore setUp(app.paths);
        Work work(setUp);
        work.removeAll(tables::orgDepartment);
        for (const char* id : {"0001", "0003"})
            work.insert(tables::orgDepartment, {QString::fromLatin1(id), QStringLiteral("部门"), " ", " "});
        work.commit();
    }
    DataStore store(app.paths);
    store.LoadAll();
    // The spy is attached after LoadAll, so only the commit's announcement is counted.
    QSignalSpy spy(&store.notifier(), &ChangeNotifier::changed);
    auto row = [](const char* id) { return QStringList{QString::fromLatin1(id), QStringLiteral("新部门"), " ", " "}; };
    // The other store writes to the file while the tested store's cache has not seen 0009.
    if (change == "others first") {
        DataStore other(app.paths);
        Work work(other);
        work.insert(tables::orgDepartment, row("0009"));
        work.commit();
    }
    {
        Work work(store);
        if (change == "append" || change == "others first") {
            work.insert(tables::orgDepartment, row("0004"));
            if (change == "append")
                work.insert(tables::orgDepartment, row("0005"));
        } else if (change == "insert before") {
            work.insert(tables::orgDepartment, row("0002"));
        } else if (change == "same number") {
            work.insert(tables::orgDepartment, row("3"));
        } else if (change == "update") {
            work.update(tables::orgDepartment, {{QStringLiteral("Id"), QStringLiteral("0003")}},
                        {{QStringLiteral("Name"), QStringLiteral("改名")}});
        } else if (change == "remove") {
            work.remove(tables::orgDepartment, {{QStringLiteral("Id"), QStringLiteral("0001")}});
        } else {
            work.remove(tables::orgDepartment, {{QStringLiteral("Id"), QStringLiteral("0099")}});
        }
        work.commit();
    }
    // What the file holds after the commit, compared row by row with the cache.
    const CachedTable file = store.stored(tables::orgDepartment);
    QStringList cached;
    for (qsizetype r = 0; r < store.orgDepartment.count(); ++r) {
        cached << store.orgDepartment.value(r, QStringLiteral("Id"));
        QCOMPARE(store.orgDepartment.row(r), file.row(r));
    }
    QCOMPARE(cached, ids);
    QCOMPARE(store.orgDepartment.count(), file.count());
    // A commit that changed rows announces once; one that changed none stays silent.
    QCOMPARE(spy.count(), announced ? 1 : 0);
    if (announced) {
        // The signal's first argument lists the tables changed, the second says the change came
        // from this store.
        QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{tables::orgDepartment.name});
        QCOMPARE(spy.at(0).at(1).value<ChangeNotifier::Source>(), ChangeNotifier::Source::Own);
    }
}

// The version record has no cache: a piece of work that writes it commits
// and is announced like any other, with nothing to bring in line.
void TestStore::commitOfATableWithoutCacheStands() {
    TestApp app;
    app.builder()->finish();
    DataStore store(app.paths);
    store.LoadAll();
    QSignalSpy spy(&store.notifier(), &ChangeNotifier::changed);
    const QString version = QString::number(newestVersion());
    {
        Work work(store);
        // Empty criteria match every row, and the version table is expected to hold exactly one.
        QCOMPARE(work.update(tables::schemaVersion, {}, {{QStringLiteral("Version"), version}}), qsizetype(1));
        work.commit();
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toStringList(), QStringList{tables::schemaVersion.name});
    // The store's own commit must not show up among changes made by others.
    QVERIFY(store.changesOfOthers().isEmpty());
}

// Another program holds the file for its commit past every wait: the open
// says the file is busy, never that the key is wrong.
void TestStore::fileHeldByAnotherProgramIsBusyNotWrongKey() {
    // The holder starts an exclusive transaction and writes, keeping the file locked until it
    // rolls back.
    TestApp app;
    app.builder()->finish();
    Database holder(app.paths.database(), databaseKey());
    holder.exec(QStringLiteral("BEGIN EXCLUSIVE"));
    holder.exec(QStringLiteral("UPDATE org_department SET \"Memo\" = 'x'"));
    try {
        // Opening while the lock is held must fail as a busy file, never as a wrong key.
        Database other(app.paths.database(), databaseKey());
        QFAIL("the file opened while another program held it");
    } catch (const DbError& e) {
        QCOMPARE(e.reason(), DbError::Reason::FileBusy);
        QCOMPARE(e.kind(), DbError::Kind::Busy);
    }
    // Once the rollback releases the lock, a new open must succeed without throwing.
    holder.exec(QStringLiteral("ROLLBACK"));
    Database again(app.paths.database(), databaseKey());
}

// Four ways an open fails, each with a piece of text the user's message must contain.
void TestStore::openFailures_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("messagePart");
    QTest::newRow("missing file") << "missing"
                                  << "不存在";
    QTest::newRow("wrong key") << "wrongkey"
                               << "密码不正确";
    QTest::newRow("not a database") << "text"
                                    << "不是本系统的数据库";
    QTest::newRow("empty file") << "empty"
                                << "不完整";
}

void TestStore::openFailures() {
    QFETCH(QString, kind);
    QFETCH(QString, messagePart);
    TestApp app;
    QString key = databaseKey();
    // A real database opened with a different key.
    if (kind == QLatin1String("wrongkey")) {
        app.builder()->finish();
        key = QStringLiteral("000000");
    } else if (kind == QLatin1String("text") || kind == QLatin1String("empty")) {
        QFile f(app.paths.database());
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == QLatin1String("text"))
            f.write(QByteArray("this is not a database, just some text that is long enough").repeated(40));
    }
    // The store opens the file only when it reads, so catchUp is where the failure must surface.
    DataStore store(app.paths, key);
    try {
        store.catchUp({tables::loginPwd.name});
        QFAIL("opening should fail");
    } catch (const DbError& e) {
        // The message comes from rules::describe, the text shown to the user.
        QVERIFY2(rules::describe(e).contains(messagePart), qPrintable(rules::describe(e)));
    }
}

// A new database made from a department, a staff member, a login and a password.
void TestStore::newDatabaseHasSchemaLookupsAndAdmin() {
    TestApp app;
    createDatabase(
        app.paths.database(), databaseKey(),
        {QStringLiteral("综合办公室"), QStringLiteral("王五"), QStringLiteral("wang"), QStringLiteral("pass word")});
    Database db(app.paths.database(), databaseKey());
    QVERIFY(hasSchema(db));
    DataStore store(app.paths);
    store.LoadAll();
    QCOMPARE(store.loginPwd.count(), 1);
    // The one account shares its Id with the one staff member, with limits 0.
    QCOMPARE(store.loginPwd.value(0, QStringLiteral("Id")), store.orgUser.value(0, QStringLiteral("Id")));
    QCOMPARE(store.loginPwd.value(0, QStringLiteral("Limits")), QStringLiteral("0"));
    QCOMPARE(store.orgUser.value(0, QStringLiteral("Name")), QStringLiteral("王五"));
    QCOMPARE(store.orgUser.value(0, QStringLiteral("depart_id")), store.orgDepartment.value(0, QStringLiteral("Id")));
    const QString stored = store.loginPwd.value(0, QStringLiteral("Password"));
    // The clear password never appears in the stored hash, which still verifies.
    QVERIFY(!stored.contains(QStringLiteral("pass")));
    QVERIFY(verifyPassword(QStringLiteral("pass word"), stored));
    // Every lookup table has at least two rows, and each row's Id number equals its row index.
    for (const TableDef* t : tables::all()) {
        if (!t->lookup)
            continue;
        const CachedTable& c = store.cacheOf(*t);
        QVERIFY2(c.count() >= 2, qPrintable(t->name));
        for (qsizetype r = 0; r < c.count(); ++r)
            QCOMPARE(codeNumber(c.value(r, QStringLiteral("Id"))), r);
    }
    QCOMPARE(store.resourceProvince.count(), 32);
    QCOMPARE(store.resourceProvince.value(31, QStringLiteral("Name")), QStringLiteral("海南"));
    QCOMPARE(store.resourceArea.count(), 7);
}

// The file's bytes are read first, so the refused create can be shown to leave it unchanged byte
// for byte.
void TestStore::newDatabaseRefusesExistingFile() {
    TestApp app;
    app.builder()->finish();
    const QByteArray before = [&] {
        QFile f(app.paths.database());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    QVERIFY_THROWS_EXCEPTION(
        DbError, createDatabase(app.paths.database(), databaseKey(),
                                {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")}));
    QFile f(app.paths.database());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

// Dropping one table makes the schema check fail and name that table in its problem text.
void TestStore::schemaCheckFindsMissingTable() {
    TestApp app;
    app.builder()->finish();
    Database db(app.paths.database(), databaseKey());
    db.exec(QStringLiteral("DROP TABLE link_expert_seldel"));
    QString problem;
    QVERIFY(!hasSchema(db, &problem));
    QVERIFY(problem.contains(QStringLiteral("link_expert_seldel")));
}

void TestStore::passwordsAreHashed() {
    const QString h = hashPassword(QStringLiteral("秘密 123"));
    // The hash is an argon2id string.
    QVERIFY(h.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(verifyPassword(QStringLiteral("秘密 123"), h));
    QVERIFY(!verifyPassword(QStringLiteral("秘密 12"), h));
    // A stored clear text is not accepted as a hash, even when it equals the password.
    QVERIFY(!verifyPassword(QStringLiteral("秘密 123"), QStringLiteral("秘密 123"))); // a clear text never verifies
    QVERIFY(!verifyPassword(QStringLiteral("x"), QString()));
    // Long passwords are hashed whole: a shortened one does not verify.
    const QString longPwd(40, QLatin1Char('k'));
    // 40 k's hashed, then only their first 20 tried.
    QVERIFY(!verifyPassword(longPwd.left(20), hashPassword(longPwd)));
}

// Only the first catchUp pays for deriving the key; the next ten must take under 200 ms together,
// 20 ms each on average.
void TestStore::reopenIsFast() {
    TestApp app;
    app.builder()->finish();
    DataStore store(app.paths);
    store.catchUp({tables::loginPwd.name}); // derives the key once
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 10; ++i)
        store.catchUp({tables::loginPwd.name});
    qInfo("10 opens after the first: %lld ms", qint64(t.elapsed()));
    QVERIFY(t.elapsed() < 200);
}

void TestStore::newIdentifiersComeFromTheFile_data() {
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QString>("next");
    // The next Id is the highest number among the Ids plus one, with six digits at least.
    QTest::newRow("empty table") << QStringList{} << "000001";
    QTest::newRow("after 000041") << QStringList{"000007", "000041", "000012"} << "000042";
    // Past six digits the number grows wider: 1000000 is followed by 1000001.
    QTest::newRow("past the width") << QStringList{"999999", "1000000"} << "1000001";
    // Texts that are not numbers are ignored, and blanks around a number are dropped: " 000009 "
    // gives 000010.
    QTest::newRow("stray texts do not count") << QStringList{"000005", "abc", "9x", " "} << "000006";
    QTest::newRow("blanks around a number") << QStringList{" 000009 "} << "000010";
}

void TestStore::newIdentifiersComeFromTheFile() {
    QFETCH(QStringList, ids);
    QFETCH(QString, next);
    TestApp app;
    app.builder()->finish();
    DataStore store(app.paths);
    Work work(store);
    // The rows are only inserted in an uncommitted Work, yet nextId sees them, so it reads the
    // file within the work.
    for (const QString& id : ids)
        work.insert(tables::expertMsg, {id, QStringLiteral("甲")});
    QCOMPARE(work.nextId(tables::expertMsg), next);
    // idAfterHighest(…, 3) gives the highest plus 3, which is next plus 2: after 41 it gives 44.
    // Comparing as numbers ignores width.
    QCOMPARE(work.idAfterHighest(tables::expertMsg, 3).toLongLong(), next.toLongLong() + 2);
}

// Two programs on one file, each with the caches it loaded at its start:
// saving in turn, each takes the next identifier the file has, not the one
// its own cache suggests.
void TestStore::twoProgramsSavingInTurnGetDistinctIdentifiers() {
    TestApp app;
    app.builder()->finish();
    // Both stores load before either writes, so neither cache knows the other's projects.
    DataStore first(app.paths), second(app.paths);
    first.LoadAll();
    second.LoadAll();
    QStringList saved;
    for (int i = 0; i < 6; ++i) {
        // Even turns use the first store and odd turns the second.
        DataStore& program = i % 2 ? second : first;
        Work work(program);
        const QString id = work.nextId(tables::projectMsg);
        work.insert(tables::projectMsg, {id, QStringLiteral("项目%1").arg(i)});
        work.commit();
        saved << id;
    }
    // Each Id comes from the file at the time of the work: six turns give 0001 to 0006 with no
    // repeat.
    QCOMPARE(saved, (QStringList{"0001", "0002", "0003", "0004", "0005", "0006"}));
    first.catchUp({tables::projectMsg.name});
    QCOMPARE(first.projectMsg.count(), 6);
}

void TestStore::controlCharactersAreNeverStored_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::newRow("plain") << QStringLiteral("张三") << QStringLiteral("张三");
    QTest::newRow("C0 controls dropped") << QStringLiteral("张\x01三\x1f") << QStringLiteral("张三");
    QTest::newRow("only controls") << QStringLiteral("\x02\x03") << QString();
    QTest::newRow("right-to-left override and zero-width space dropped")
        << QStringLiteral("张\u202E三\u200B") << QStringLiteral("张三");
    QTest::newRow("DEL and next line dropped") << QStringLiteral("张\x7F三\u0085") << QStringLiteral("张三");
    // A tab becomes one blank and \r\n two, so a\tb\r\nc is stored as "a b  c".
    QTest::newRow("a name is one line: tab and line breaks become blanks")
        << QStringLiteral("a\tb\r\nc") << QStringLiteral("a b  c");
    // The same character 10,000 times is cut to 25, so 50 bytes here hold 25 of these characters.
    QTest::newRow("10,000 characters fitted to the name's 50 bytes")
        << QString(10000, QChar(0x5F20)) << QString(25, QChar(0x5F20));
}

// Whatever writes (a screen, an import), the file never holds a character
// that no workbook can hold, so every later export works, nor one that hides
// itself or turns a name around, nor more than the field's limit.
void TestStore::controlCharactersAreNeverStored() {
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestApp app;
    app.builder()->finish();
    DataStore store(app.paths);
    {
        Work work(store);
        // Three write paths, insert, inserter().add and update, each must clean the text the same
        // way.
        work.insert(tables::expertMsg, {QStringLiteral("000001"), typed});
        work.inserter(tables::expertMsg).add({QStringLiteral("000002"), typed});
        // Row 000003 is inserted with a plain name, then updated to the typed text.
        work.insert(tables::expertMsg, {QStringLiteral("000003"), QStringLiteral("x")});
        work.update(tables::expertMsg, {{QStringLiteral("Id"), QStringLiteral("000003")}},
                    {{QStringLiteral("Name"), typed}});
        work.commit();
    }
    store.catchUp({tables::expertMsg.name});
    for (qsizetype r = 0; r < 3; ++r)
        QCOMPARE(store.expertMsg.value(r, QStringLiteral("Name")), stored);
}

// Generates main() to run every slot of TestStore; the .moc include supplies the Q_OBJECT code for
// a class declared in a .cpp file.
QTEST_MAIN(TestStore)
#include "test_store.moc"
