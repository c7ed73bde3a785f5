// The register between the file and a PostgreSQL server, against the
// throwaway test cluster: table digests, the copy in both directions, the
// backup of a server's register as a file, its replacement by a file, and the
// transfer screen doing both on a server store. A refused or failed operation
// leaves the server's register as it was.
#include "../data/VersionFixture.h"
#include "LargeSheet.h"
#include "PgCluster.h"
#include "TestApp.h"
#include "data/Integrity.h"
#include "data/Migrations.h"
#include "data/RegisterCopy.h"
#include "rules/DbMessages.h"
#include "sample/SampleData.h"
#include "transfer/rules/DatabaseFile.h"
#include "transfer/rules/TransferImport.h"
#include "transfer/screens/TransferScreens.h"

#include "shell/Navigation.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace transfer;
using Icon = shell::Prompter::Icon;
using Kind = ScriptedPrompter::Kind;
using Digests = std::vector<data::TableDigest>;

namespace {

// The one key every file database in these tests is opened with; server databases are opened by
// URL alone and take no key.
const QString kKey = data::databaseKey();

// A register with every kind of row: accounts, experts, projects, their
// draws (sealed records among them), links and log rows.
sample::Options smallSample(quint32 seed) {
    // Only the counts, seed and password are set, the rest keep their defaults; different seeds
    // give different registers, which is why replacementLoadsTheFile can require the chosen file's
    // digests to differ from the server's.
    sample::Options o;
    o.experts = 40;
    o.projects = 8;
    o.seed = seed;
    o.password = TestApp::kPassword;
    return o;
}

// The Database is a local, so the file is released when the digests return and the test may copy,
// read or open it again right after.
Digests fileDigests(const QString& path) {
    data::Database db(path, kKey);
    return data::digestOf(db);
}

// Opens its own connection per call, so the digests reflect what earlier, already closed
// connections committed.
Digests serverDigests(const QString& url) {
    data::Database db = data::Database::server(url);
    return data::digestOf(db);
}

// Every row of every table the database has, in read order.
QStringList rowsOf(data::Database& db) {
    // Walks the base tables and then the added ones, skipping those the database lacks, so a
    // version 1 file still yields its rows; each row becomes the table name and its fields joined
    // by '|'.
    QStringList out;
    std::vector<const data::TableDef*> list = data::tables::all();
    list.insert(list.end(), data::tables::added().begin(), data::tables::added().end());
    for (const data::TableDef* t : list) {
        if (!data::hasTable(db, *t))
            continue;
        const data::CachedTable rows = data::readTable(db, *t);
        for (qsizetype r = 0; r < rows.count(); ++r)
            out << t->name + QLatin1Char('|') + rows.row(r).join(QLatin1Char('|'));
    }
    return out;
}

// One line per table (name, row count, first twelve characters of the digest), used only to make
// failure messages readable.
QString describe(const Digests& digests) {
    QStringList lines;
    for (const data::TableDigest& d : digests)
        lines << QStringLiteral("%1 %2 %3").arg(d.table).arg(d.rows).arg(d.sha256.left(12));
    return lines.join(QLatin1Char('\n'));
}

// Each argument is evaluated once into a local, so a call such as serverDigests(url) runs a single
// time; on a mismatch both lists are printed. The do/while(false) lets the macro stand as one
// statement.
#define COMPARE_DIGESTS(actual, expected)                                                                              \
    do {                                                                                                               \
        const Digests actual_ = (actual);                                                                              \
        const Digests expected_ = (expected);                                                                          \
        QVERIFY2(actual_ == expected_,                                                                                 \
                 qPrintable(describe(actual_) + QStringLiteral("\n--- wanted ---\n") + describe(expected_)));          \
    } while (false)

// The tables the server's database holds, with the digests of the register
// when it has one.
QStringList serverState(const QString& url) {
    // Lists the tables of the current schema sorted by name, so comparing two results catches a
    // table created or left behind as well as changed rows.
    data::Database db = data::Database::server(url);
    data::Statement st = db.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                                                   "table_schema = current_schema() ORDER BY 1"));
    QStringList out;
    while (st.step())
        out << st.text(0);
    // login_pwd stands for a register being present; a database holding only schema_version or
    // draw_record yields just the table names.
    if (data::hasTable(db, data::tables::loginPwd))
        out << describe(data::digestOf(db));
    return out;
}

// Runs `sql` on the server's database.
void onServer(const QString& url, const QString& sql) { data::Database::server(url).exec(sql); }

// Makes every insert into `table` on the server fail, as a constraint the
// server enforces would.
void failServerInserts(const QString& url, const QString& table) {
    // The function raises with the text 'refused by the test', which
    // failedReplacementChangesNothing looks for in the error; creating it a second time on the
    // same database would fail, so this runs at most once per fresh database.
    onServer(url, QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                 "$$ BEGIN RAISE EXCEPTION 'refused by the test'; END $$"));
    // A BEFORE INSERT row trigger, so the very first row written to the table aborts the
    // statement.
    onServer(url, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"%1\" FOR EACH ROW EXECUTE FUNCTION refuse()")
                      .arg(table));
}

// The files in `folder`, hidden ones included.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name); }

} // namespace

// ---- The copy and its digests ---------------------------------------------

class TestRegisterCopy : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fileToServerToFile_data();
    void fileToServerToFile();
    void digestsTellValuesApart_data();
    void digestsTellValuesApart();
    void digestsAgreeAcrossEnginesOnTies();
    void refusesATargetWithTables_data();
    void refusesATargetWithTables();
    void failedCopyLeavesServerEmpty();
};

void TestRegisterCopy::fileToServerToFile_data() {
    QTest::addColumn<QString>("version"); // of the source file; empty: the newest
    // The number of table digests the source file yields.
    QTest::addColumn<int>("tables");
    QTest::newRow("newest") << QString() << 17;
    // Two tables fewer than the newest, the version table among the missing, as the last check of
    // fileToServerToFile confirms.
    QTest::newRow("version 1, no version table") << QStringLiteral("1") << 15;
}

// Writes a sample file, copies it to a fresh server database, then copies that back to a new file;
// every step is compared with the source's digests, and the final file also row by row and by
// stored version.
void TestRegisterCopy::fileToServerToFile() {
    QFETCH(QString, version);
    QFETCH(int, tables);
    QUORVA_NEED_SERVER(cluster);
    QTemporaryDir dir;
    const QString source = dir.filePath("ProSys.mdb");
    sample::writeSample(source, smallSample(3));
    if (!version.isEmpty())
        version_fixture::setFileVersion(source, QString());
    const Digests original = fileDigests(source);
    QCOMPARE(int(original.size()), tables);

    // A fresh, empty database for each test, since copyRegister refuses any target that already
    // holds a table.
    const QString url = cluster->freshDatabase();
    {
        data::Database from(source, kKey);
        data::Database to = data::Database::server(url);
        // copyRegister returns the digests of what it wrote; they are checked here and again by a
        // separate read after the connections close.
        const Digests copied = data::copyRegister(from, to);
        COMPARE_DIGESTS(copied, original);
    }
    COMPARE_DIGESTS(serverDigests(url), original);

    const QString back = dir.filePath("back.mdb");
    {
        data::Database from = data::Database::server(url);
        data::Database to(back, kKey, true);
        data::copyRegister(from, to);
    }
    COMPARE_DIGESTS(fileDigests(back), original);
    data::Database a(source, kKey);
    data::Database b(back, kKey);
    // Compares the text of every row in read order, beside the digests.
    QCOMPARE(rowsOf(b), rowsOf(a));
    // The version travels with the rows: an older file stays older.
    QCOMPARE(data::storedVersion(b), data::storedVersion(a));
    // The copy has the version table exactly when the source was the newest version.
    QCOMPARE(data::hasTable(b, data::tables::schemaVersion), version.isEmpty());
}

void TestRegisterCopy::digestsTellValuesApart_data() {
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("second");
    // The same text when the values are run together.
    QTest::newRow("boundary moved") << QStringList{"0", "1华东"} << QStringList{"01", "华东"};
    // An empty value and a single space must hash differently.
    QTest::newRow("empty and space") << QStringList{"01", ""} << QStringList{"01", " "};
    QTest::newRow("one character") << QStringList{"01", "华东"} << QStringList{"01", "华南"};
}

// Puts one row into resource_area, digests the whole database, repeats with the second row and
// requires that only resource_area's digest changes while every row count stays equal.
void TestRegisterCopy::digestsTellValuesApart() {
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    TestApp app;
    app.builder()->finish();
    Digests digests[2];
    for (int i = 0; i < 2; ++i) {
        // Reopened each time; the DELETE drops the builder's rows so resource_area holds only the
        // bound one.
        data::Database db(app.paths.database(), kKey);
        db.exec(QStringLiteral("DELETE FROM resource_area"));
        db.prepare(QStringLiteral("INSERT INTO resource_area VALUES (?, ?)")).bindAll(i ? second : first).run();
        digests[i] = data::digestOf(db);
    }
    QCOMPARE(digests[0].size(), digests[1].size());
    for (size_t t = 0; t < digests[0].size(); ++t) {
        QCOMPARE(digests[0][t].rows, digests[1][t].rows);
        // Hashes are equal exactly for the tables other than resource_area.
        QCOMPARE(digests[0][t].sha256 == digests[1][t].sha256, digests[0][t].table != "resource_area");
    }
}

void TestRegisterCopy::digestsAgreeAcrossEnginesOnTies() {
    // Rows equal in the read order's fields (one project and expert linked
    // twice) come in one order on both engines, inserted in either order.
    QUORVA_NEED_SERVER(cluster);
    TestApp app;
    app.builder()->finish();
    const QString url = cluster->freshDatabase();
    // The digests compared at the end cover every table, so the file and server builders must
    // leave the same rows before the links are added.
    sample::Builder::onServer(url)->finish();
    // All three rows share their first three fields; the last two rows differ only in the letter
    // case of the fifth field.
    const QStringList rows[] = {{"0001", "000001", "正选", "b", "Zeta"},
                                {"0001", "000001", "正选", "a", "alpha"},
                                {"0001", "000001", "正选", "a", "Alpha"}};
    data::Database file(app.paths.database(), kKey);
    data::Database server = data::Database::server(url);
    // The file gets rows 0, 1, 2 and the server rows 2, 1, 0, so the two insertion orders are
    // reversed.
    for (int i = 0; i < 3; ++i) {
        file.prepare(QStringLiteral("INSERT INTO link_pro_appraise VALUES (?, ?, ?, ?, ?)")).bindAll(rows[i]).run();
        server.prepare(QStringLiteral("INSERT INTO link_pro_appraise VALUES (?, ?, ?, ?, ?)"))
            .bindAll(rows[2 - i])
            .run();
    }
    COMPARE_DIGESTS(data::digestOf(server), data::digestOf(file));
}

void TestRegisterCopy::refusesATargetWithTables_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("named");
    // Each row gives what the server is prepared with and the table name the error must mention.
    QTest::newRow("a register") << "register"
                                << "login_pwd";
    QTest::newRow("only the version table") << "version"
                                            << "schema_version";
    QTest::newRow("one added table") << "added"
                                     << "draw_record";
}

// Builds a small file register, fills the server with a register, only schema_version or only
// draw_record, and requires the copy to throw a DbError naming that table and saying the target is
// unchanged, with the server's tables and digests as before.
void TestRegisterCopy::refusesATargetWithTables() {
    QFETCH(QString, target);
    QFETCH(QString, named);
    QUORVA_NEED_SERVER(cluster);
    TestApp app;
    {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        b->addExpert(QStringLiteral("专家甲"));
        b->finish();
    }
    const QString url = cluster->freshDatabase();
    if (target == "register") {
        auto b = sample::Builder::onServer(url);
        b->addExpert(QStringLiteral("服务器上的专家"));
        b->finish();
    } else {
        // createSql makes only that one empty table, so the refusal must come from any table being
        // present, not just from a register.
        onServer(url, (target == "version" ? data::tables::schemaVersion : data::tables::drawRecord).createSql());
    }
    const QStringList before = serverState(url);
    data::Database from(app.paths.database(), kKey);
    data::Database to = data::Database::server(url);
    try {
        data::copyRegister(from, to);
        QFAIL("a target holding tables was written");
    } catch (const data::DbError& e) {
        QVERIFY2(rules::describe(e).contains(named), qPrintable(rules::describe(e)));
        QVERIFY2(rules::describe(e).contains(QStringLiteral("目标数据库没有改变")), qPrintable(rules::describe(e)));
    }
    QCOMPARE(serverState(url), before);
}

void TestRegisterCopy::failedCopyLeavesServerEmpty() {
    // A type of the name of the last table makes the server refuse to create
    // it after every other table was written: all of them go again.
    QUORVA_NEED_SERVER(cluster);
    TestApp app;
    {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        b->finish();
    }
    const QString url = cluster->freshDatabase();
    // PostgreSQL gives each table a row type of the same name, so an existing type named
    // project_bidder makes CREATE TABLE project_bidder fail.
    onServer(url, QStringLiteral("CREATE TYPE project_bidder AS (x int)"));
    data::Database from(app.paths.database(), kKey);
    data::Database to = data::Database::server(url);
    QVERIFY_THROWS_EXCEPTION(data::DbError, data::copyRegister(from, to));
    // An empty list means every table the copy had already created is gone; the type is not
    // listed, since information_schema.tables holds only tables.
    QCOMPARE(serverState(url), QStringList());
}

// ---- Backup and replacement on the server ---------------------------------

class TestServerBackup : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupIsASoundCopy();
    void replacementLoadsTheFile_data();
    void replacementLoadsTheFile();
    void failedReplacementChangesNothing_data();
    void failedReplacementChangesNothing();
};

// Fills a fresh server database with a sample, puts an unrelated file where the backup goes, backs
// up over it and checks the result is a sound file with the server's digests and the only file in
// the folder.
void TestServerBackup::backupIsASoundCopy() {
    QUORVA_NEED_SERVER(cluster);
    const QString url = cluster->freshDatabase();
    sample::writeSample(QString(), smallSample(5), url);
    QTemporaryDir dir;
    const QString target = dir.filePath("备份.mdb");
    // An older backup of that name is replaced whole.
    {
        TestApp other;
        other.builder()->finish();
        // The file already at the target must be replaced entirely, not merged with.
        QVERIFY(QFile::copy(other.paths.database(), target));
    }
    backupServer(url, kKey, target);
    checkDatabaseFile(target, kKey);
    COMPARE_DIGESTS(fileDigests(target), serverDigests(url));
    QCOMPARE(filesIn(dir.path()), QStringList{"备份.mdb"});
}

void TestServerBackup::replacementLoadsTheFile_data() {
    QTest::addColumn<QString>("version"); // of the chosen file; empty: the newest
    QTest::newRow("newest") << QString();
    QTest::newRow("version 1") << QStringLiteral("1");
}

// The server holds one sample and the chosen file another, possibly an older version; after the
// replacement the server must hold the file's rows brought to the newest version, and its old
// register must be kept as a file.
void TestServerBackup::replacementLoadsTheFile() {
    QFETCH(QString, version);
    QUORVA_NEED_SERVER(cluster);
    const QString url = cluster->freshDatabase();
    sample::writeSample(QString(), smallSample(7), url);
    const Digests held = serverDigests(url);
    QTemporaryDir dir;
    const QString chosen = dir.filePath("chosen.mdb");
    sample::writeSample(chosen, smallSample(8));
    if (!version.isEmpty())
        version_fixture::setFileVersion(chosen, QString());
    // Raw bytes, so any write to the chosen file, even one leaving the digests unchanged, is
    // caught.
    const QByteArray chosenBytes = version_fixture::fileBytes(chosen);
    // What the file holds once brought to the newest version.
    const QString upgraded = dir.filePath("upgraded.mdb");
    QVERIFY(QFile::copy(chosen, upgraded));
    // Migrates a copy so the expected digests come from the same migrations the replacement
    // applies, while the chosen file stays untouched.
    data::migrateDatabase(upgraded, kKey, data::migrations(), data::MigrationBackup::None);
    const Digests wanted = fileDigests(upgraded);
    QVERIFY(wanted != held);

    QTemporaryDir keep;
    // A fixed time is passed so the name of the kept file can be known beforehand.
    const Replacement done = replaceServer(url, kKey, chosen, keep.path(), QDateTime(QDate(2026, 3, 4), QTime(5, 6)));
    QVERIFY(done.changed);
    COMPARE_DIGESTS(serverDigests(url), wanted);
    {
        data::Database server = data::Database::server(url);
        QCOMPARE(data::storedVersion(server), data::newestVersion());
    }
    // The chosen file is not touched; the register the server held is kept.
    QCOMPARE(version_fixture::fileBytes(chosen), chosenBytes);
    // The kept file's name is built from the given time as date and time digits.
    QCOMPARE(done.keptAs, keep.filePath(QStringLiteral("ProSys_更新前备份_20260304_050600.mdb")));
    COMPARE_DIGESTS(fileDigests(done.keptAs), held);
    // Nothing else is left in the keep folder, such as a partial or temporary file.
    QCOMPARE(filesIn(keep.path()), QStringList{QFileInfo(done.keptAs).fileName()});
}

void TestServerBackup::failedReplacementChangesNothing_data() {
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("told");
    QTest::newRow("file lacks a table of the fifteen") << "no project_msg"
                                                       << "project_msg";
    QTest::newRow("file lacks a table a later version added") << "no draw_record"
                                                              << "draw_record";
    QTest::newRow("server refuses a write") << "server refuses"
                                            << "refused by the test";
}

// Breaks the chosen file or the server in one of three ways and requires the replacement to throw
// with the expected text, leave the server's digests as they were and keep no file.
void TestServerBackup::failedReplacementChangesNothing() {
    QFETCH(QString, fault);
    QFETCH(QString, told);
    QUORVA_NEED_SERVER(cluster);
    const QString url = cluster->freshDatabase();
    sample::writeSample(QString(), smallSample(9), url);
    QTemporaryDir dir;
    const QString chosen = dir.filePath("chosen.mdb");
    sample::writeSample(chosen, smallSample(10));
    // mid(3) strips "no ", so "no project_msg" drops project_msg from the chosen file.
    if (fault.startsWith("no "))
        data::Database(chosen, kKey).exec(QStringLiteral("DROP TABLE \"%1\"").arg(fault.mid(3)));
    else
        failServerInserts(url, QStringLiteral("expert_msg"));
    const Digests held = serverDigests(url);

    QTemporaryDir keep;
    QString said;
    try {
        // Called with no time argument, unlike replacementLoadsTheFile.
        replaceServer(url, kKey, chosen, keep.path());
        QFAIL("the replacement went through");
    } catch (const FileError& e) {
        said = e.message();
    } catch (const data::DbError& e) {
        // The trigger's text is matched in the combined description and detail.
        said = rules::describe(e) + QLatin1Char(' ') + rules::describeDetail(e);
    }
    QVERIFY2(said.contains(told), qPrintable(said));
    COMPARE_DIGESTS(serverDigests(url), held);
    // A failed replacement leaves nothing in the keep folder.
    QCOMPARE(filesIn(keep.path()), QStringList());
}

// ---- The transfer screen on a server store --------------------------------

class TestServerDataInOut : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void backupThenReplace();
    void refusedFileChangesNothing();
    void uploadKeepsTheRegister_data();
    void uploadKeepsTheRegister();

private:
    shell::Screen* openScreen(TestApp& app);
};

shell::Screen* TestServerDataInOut::openScreen(TestApp& app) {
    // The application must be started and the transfer screens registered before the screen can be
    // opened by name.
    app.start();
    registerTransferScreens(app.host());
    return app.host().open(QStringLiteral("frmDataInOut"), shell::NavState::DataInOut);
}

// A server store with a register: the application folder has no ProSys.mdb.
QString serverRegister(PgCluster* cluster, TestApp& app) {
    // Setting serverUrl before the builder runs makes the application's store the server, not a
    // file in its folder.
    app.serverUrl = cluster->freshDatabase();
    auto b = sample::Builder::onServer(app.serverUrl);
    TestApp::addStandardUsers(*b);
    const QString e = b->addExpert(QStringLiteral("服务器专家一"));
    b->addExpert(QStringLiteral("服务器专家二"));
    // Only the first expert is linked to the project.
    b->addLink(b->addProject(QStringLiteral("服务器项目")), e);
    b->finish();
    return app.serverUrl;
}

// Backs the server's register up through the screen, changes the register, then replaces it with
// the backup and checks the server matches the backup and the changed register is kept in the
// application folder.
void TestServerDataInOut::backupThenReplace() {
    QUORVA_NEED_SERVER(cluster);
    TestApp app;
    const QString url = serverRegister(cluster, app);
    shell::Screen* s = openScreen(app);
    QVERIFY(app.store().onServer());
    QTemporaryDir home;

    // Answers the save dialog with a name without extension; the backup is expected with .mdb
    // added.
    app.prompter.text(home.filePath("备份1"));
    clickNamed(s, "cmdDBBak");
    const QString backup = home.filePath("备份1.mdb");
    QCOMPARE(app.prompter.unexpected, 0);
    QCOMPARE(app.prompter.shown.at(0).kind, Kind::SaveFile);
    QCOMPARE(app.prompter.lastIcon(), Icon::Information);
    QCOMPARE(app.prompter.lastText(),
             QStringLiteral("专家数据库备份成功！\n已备份到：") + QDir::toNativeSeparators(backup));
    const Digests backedUp = serverDigests(url);
    COMPARE_DIGESTS(fileDigests(backup), backedUp);

    // The register on the server changes after the backup.
    {
        // Empties expert_msg through the application's store and commits, so the server's digests
        // differ from the backup.
        data::Work w(app.store());
        w.removeAll(data::tables::expertMsg);
        w.commit();
    }
    const Digests changed = serverDigests(url);
    QVERIFY(changed != backedUp);

    app.prompter.clear();
    // The text answers the file dialog; the yes answers the overwrite question, the second prompt
    // shown.
    app.prompter.text(backup).yes();
    clickNamed(s, "cmdDBUpd");
    QCOMPARE(app.prompter.unexpected, 0);
    QCOMPARE(
        app.prompter.shown.at(1).text,
        QStringLiteral("用所选的专家数据库更新现在的专家库时，现在的专家库中的全部信息将被覆盖。\n是否立即更新？"));
    QVERIFY2(app.prompter.lastText().startsWith(QStringLiteral("更新专家库处理完成！\n原来的专家库已保存为：")),
             qPrintable(app.prompter.lastText()));
    // The replacement on a server leaves the application running.
    QVERIFY(!app.programEnded);
    COMPARE_DIGESTS(serverDigests(url), backedUp);
    // The register the server held is kept in the application folder.
    const QStringList kept = QDir(app.folder()).entryList({"ProSys_更新前备份_*.mdb"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(app.prompter.lastText().contains(kept.first()));
    COMPARE_DIGESTS(fileDigests(app.paths.file(kept.first())), changed);
}

// Chooses a file lacking project_msg and requires the screen to refuse it with a critical message
// naming the table, leaving the server and the application folder unchanged.
void TestServerDataInOut::refusedFileChangesNothing() {
    QUORVA_NEED_SERVER(cluster);
    TestApp app;
    const QString url = serverRegister(cluster, app);
    QTemporaryDir home;
    const QString chosen = home.filePath("chosen.mdb");
    {
        TestApp other;
        other.builder()->finish();
        QVERIFY(QFile::copy(other.paths.database(), chosen));
    }
    data::Database(chosen, kKey).exec(QStringLiteral("DROP TABLE project_msg"));
    const Digests held = serverDigests(url);
    shell::Screen* s = openScreen(app);
    app.prompter.text(chosen);
    clickNamed(s, "cmdDBUpd");
    QCOMPARE(app.prompter.unexpected, 0);
    // The file dialog and the error only, so the file is refused before the overwrite question.
    QCOMPARE(app.prompter.shown.size(), 2); // no question was asked
    QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
    QVERIFY2(app.prompter.lastText().contains("project_msg"), qPrintable(app.prompter.lastText()));
    QVERIFY(app.prompter.lastText().contains(QStringLiteral("现在的专家库没有改变。")));
    COMPARE_DIGESTS(serverDigests(url), held);
    // No kept copy is written when the file is refused.
    QCOMPARE(filesIn(app.folder()), QStringList());
}

void TestServerDataInOut::uploadKeepsTheRegister_data() {
    QTest::addColumn<QString>("sheet"); // "experts", or "projects": a project list
    QTest::addColumn<bool>("folder"); // the application folder is there to keep the copy in
    QTest::addColumn<QString>("message"); // the last message: its start
    // The successful upload row; the other two rows expect a critical message.
    QTest::newRow("uploaded") << "experts" << true << QStringLiteral("上传初始专家数据处理完成！\n原来的专家库已保存为：");
    QTest::newRow("no folder for the copy")
        << "experts" << false << QStringLiteral("上传初始专家数据操作失败.\n上传前无法保存现在的专家库：");
    // A project list's headings fail the template check on row 1, column A.
    QTest::newRow("a project list") << "projects" << true
                                    << QStringLiteral("专家数据导入表第 1 行的标题与模板不符：第 A 列应为“姓名”，"
                                                      "实际为“项目名称”。请使用下载的专家数据导入表。");
}

// An upload on a server keeps the register as it was as a file in the
// application folder first, as a replacement does, and names it; without
// that copy nothing is uploaded, and a sheet of another kind is refused
// before the server is asked anything.
void TestServerDataInOut::uploadKeepsTheRegister() {
    QFETCH(QString, sheet);
    QFETCH(bool, folder);
    QFETCH(QString, message);
    QUORVA_NEED_SERVER(cluster);
    TestApp app;
    const QString url = serverRegister(cluster, app);
    shell::Screen* s = openScreen(app);
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("导入表.xlsx"));
    // Writes three data rows under either the expert import headings or project headings.
    QVERIFY(transfer_fixtures::writeLargeSheet(
        path, 3,
        sheet == QLatin1String("experts")
            ? rules::transfer::importHeadings()
            : QStringList{QStringLiteral("项目名称"), QStringLiteral("标段"), QStringLiteral("业主"), QStringLiteral("日期")}));
    if (!folder)
        QVERIFY(QDir(app.folder()).removeRecursively());
    const Digests before = serverDigests(url);

    app.prompter.text(path);
    if (sheet == QLatin1String("experts"))
        app.prompter.yes(); // to the question what the upload does
    clickNamed(s, "cmdUpExp");
    QCOMPARE(app.prompter.unexpected, 0);
    QVERIFY2(app.prompter.lastText().startsWith(message), qPrintable(app.prompter.lastText()));
    const QStringList kept = QDir(app.folder()).entryList({QStringLiteral("ProSys_导入前备份_*.mdb")}, QDir::Files);
    // Both failures must be critical, leave the server's digests unchanged and keep no file.
    if (!message.startsWith(QStringLiteral("上传初始专家数据处理完成！"))) {
        QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
        COMPARE_DIGESTS(serverDigests(url), before);
        QCOMPARE(kept, QStringList());
        return;
    }
    QCOMPARE(kept.size(), 1);
    // The message ends with the kept file's full path in native separators.
    QCOMPARE(app.prompter.lastText(), message + QDir::toNativeSeparators(app.paths.file(kept.first())));
    COMPARE_DIGESTS(fileDigests(app.paths.file(kept.first())), before);
    data::Database server = data::Database::server(url);
    // Four experts, the sheet's three and the one linked to a project.
    QCOMPARE(data::readTable(server, data::tables::expertMsg).count(), 4); // the sheet's three and 服务器专家一
}

// Runs the three test classes in turn, each object destroyed before the next is made, and ORs
// their results so any failure makes the exit status nonzero.
int main(int argc, char** argv) {
    QApplication a(argc, argv);
    int status = 0;
    {
        TestRegisterCopy t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestServerBackup t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestServerDataInOut t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "test_server_transfer.moc"
