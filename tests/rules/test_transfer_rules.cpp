// The transfer rules without any screen: reading an import sheet, replacing
// the register, and the template download, backup and replacement of the
// database file, each with its accepted case, every refusal with its exact
// message, and failures that leave the file and the caches as they were.
#include "LargeSheet.h"
#include "RuleTestSupport.h"
#include "TestApp.h"
#include "rules/TransferRules.h"
#include "transfer/TransferFiles.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

using rules::Outcome;
using namespace rules::transfer;

namespace {

// Turns a UTF-8 literal into a QString; every expected message holding non-ASCII text goes through
// here so it compares exactly with the rules' own text.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }
// Joins the fixture folder and a name without checking that the file exists, so the "no such file"
// row gets a path to a missing file.
QString fixture(const QString& name) { return QStringLiteral(TRANSFER_FIXTURES "/") + name; }

// The creator and date stamped onto every record read; readRegister checks column 29 of the first
// record against the creator.
const ImportStamp kStamp{S("管理员甲"), QStringLiteral("2024-05-06")};
// The closing line that every failed upload message ends with, after a newline.
const QString kKept = S("原有的专家数据没有改变。");

// SHA-256 of the file's bytes, or an empty QByteArray when the file cannot be opened; replacement
// reads an empty hash of the database as "the database was removed".
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Compares an outcome's text with `expected`, in which %1 stands for
// `shown`; "first|last" gives only the words the text starts and ends with,
// where the middle is the system's own reason.
void compareText(const Outcome& o, const QString& expected, const QString& shown = QString()) {
    // A "|" splits the expectation into a required start and a required end. For example, "Error:
    // |  请先关闭专家数据库。" needs the text to start with "Error: " and to end with everything after the
    // first "|". Such expectations never go through arg().
    if (expected.contains(QLatin1Char('|'))) {
        QVERIFY2(o.text().startsWith(expected.section(QLatin1Char('|'), 0, 0))
                     && o.text().endsWith(expected.section(QLatin1Char('|'), 1)),
                 qPrintable(o.text()));
    } else {
        // Otherwise the match is exact, with %1 filled by `shown`; the download and backup rows
        // fill it with shownPath of the target.
        QCOMPARE(o.text(), expected.contains(QStringLiteral("%1")) ? expected.arg(shown) : expected);
    }
}

// A register of two experts, one drawn for a project, with a log row.
struct Fixture {
    // Builds the database file in its folder and gives the paths that every rule below is called
    // with.
    TestApp app;
    // The folder that download and backup targets are written into; after a failure its listing
    // must be empty, hidden files included.
    QTemporaryDir home;
    // Created only after finish(), so LoadAll fills its caches from the finished file;
    // uploadRegister compares these caches before and after.
    std::unique_ptr<data::DataStore> store;

    Fixture() {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        const QString e1 = b->addExpert(S("旧专家一"));
        b->addExpert(S("旧专家二"));
        // The project link and the log row give the other tables their rows; after an upload,
        // uploadRegister still expects one row in each of linkProAppraise and linkExpertSeldel.
        b->addLink(b->addProject(S("旧项目")), e1);
        b->addLog(e1, QStringLiteral("2024-01-02 03:04:05"), S("被抽取"));
        b->finish();
        store = std::make_unique<data::DataStore>(app.paths);
        store->LoadAll();
    }
};

} // namespace

// Each test slot runs once per row that its _data slot adds.
class TestTransferRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readRegister_data();
    void readRegister();
    void uploadRegister_data();
    void uploadRegister();
    void downloadTemplate_data();
    void downloadTemplate();
    void backup_data();
    void backup();
    void replacement_data();
    void replacement();
};

void TestTransferRules::readRegister_data() {
    QTest::addColumn<QString>("sheet"); // a fixture, or "large" for a sheet of 1000 rows
    QTest::addColumn<bool>("stop"); // the progress asks to stop
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // a failure's reason line: exact, or (…) a part of it
    QTest::addColumn<int>("records");
    // The same three-expert sheet in two formats must give the same record count through one
    // reader.
    QTest::newRow("three experts") << "three.xlsx" << false << "done" << QString() << 3;
    QTest::newRow("the same from ods") << "three.ods" << false << "done" << QString() << 3;
    QTest::newRow("a sheet of 1000") << "large" << false << "done" << QString() << 1000;
    // With stop set, the callback returns false on its first call, so the read is refused with no
    // records; the test also requires at least one call, so the stop came from the progress and
    // not from elsewhere.
    QTest::newRow("stopped while reading")
        << "large" << true << "refused" << S("上传初始专家数据已取消。原有的专家数据没有改变。") << 0;
    QTest::newRow("no expert in it") << "empty.xlsx" << false << "forbidden" << S("专家数据导入表为空。") << 0;
    QTest::newRow("a bad code")
        << "badcode.xlsx" << false << "failed"
        << S("专家数据导入表第 3 行 K 列（职称）的内容“高级工程师”不是以两位数字代码开头的，请从该列的下拉列表中选择。")
        << 0;
    // A message in parentheses names only a part that must appear inside the failure text, here
    // the file's name; the rest is the system's reason.
    QTest::newRow("not a workbook") << "make_fixtures.sh" << false << "failed"
                                    << "(make_fixtures.sh)" << 0;
    QTest::newRow("no such file") << "gone.xlsx" << false << "failed"
                                  << "(gone.xlsx)" << 0;
}

void TestTransferRules::readRegister() {
    QFETCH(QString, sheet);
    QFETCH(bool, stop);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(int, records);
    QTemporaryDir dir;
    QString path = fixture(sheet);
    // "large" is not a fixture: a 1000-row sheet is written into a temporary folder, using the
    // import headings so that the reader accepts it.
    if (sheet == QLatin1String("large")) {
        path = dir.filePath(QStringLiteral("large.xlsx"));
        QVERIFY(transfer_fixtures::writeLargeSheet(path, 1000, importHeadings()));
    }
    // Counts progress calls; returning true lets the read go on.
    int calls = 0;
    const rules::Result<Records> read = rules::transfer::readRegister(path, kStamp, [&](qsizetype, qsizetype) {
        ++calls;
        return !stop;
    });
    QCOMPARE(kindOf(read.outcome()), kind);
    if (stop)
        QVERIFY(calls > 0);
    // On success the record count must match, the first record's column 0 must be the first
    // identifier, and column 29 must carry the stamp's creator.
    if (read.ok()) {
        QCOMPARE(qsizetype(read.value().size()), qsizetype(records));
        QCOMPARE(read.value().front().value(0), QStringLiteral("000001"));
        QCOMPARE(read.value().front().value(29), kStamp.creator);
    } else if (kind != QLatin1String("failed")) {
        QCOMPARE(read.outcome().text(), message);
    } else if (message.startsWith(QLatin1Char('('))) {
        const QString text = read.outcome().text();
        QVERIFY2(text.startsWith(S("上传初始专家数据操作失败.\n")) && text.endsWith(QLatin1Char('\n') + kKept)
                     && text.contains(message.mid(1, message.size() - 2)),
                 qPrintable(text));
    } else {
        // Any other failure is exact: the heading, the reason and kKept, each on its own line.
        QCOMPARE(read.outcome().text(), S("上传初始专家数据操作失败.\n") + message + QLatin1Char('\n') + kKept);
    }
}

void TestTransferRules::uploadRegister_data() {
    // "" changes nothing; "stop", "fail" and "fail third" pick a cancellation or a write fault.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted") << ""
                              << "done" << QString();
    QTest::newRow("stopped while writing") << "stop"
                                           << "refused" << S("上传初始专家数据已取消。原有的专家数据没有改变。");
    // The expected text puts the database's own reason between the general database line and
    // kKept.
    QTest::newRow("the old register cannot be removed")
        << "fail"
        << "failed" << S("上传初始专家数据操作失败.\n数据库读写失败。\nwrite refused\n原有的专家数据没有改变。");
    // Only the insert of identifier 000003 aborts, so two rows are written first; the test's
    // unchanged-file check then requires those two rows to be gone as well.
    QTest::newRow("the third new expert cannot be written")
        << "fail third"
        << "failed" << S("上传初始专家数据操作失败.\n数据库读写失败。\ndisk I/O error\n原有的专家数据没有改变。");
}

void TestTransferRules::uploadRegister() {
    QFETCH(QString, change);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    // The sheet is read before any fault is set up; reading is not expected to touch the database.
    const rules::Result<Records> read = rules::transfer::readRegister(fixture(QStringLiteral("three.xlsx")), kStamp);
    QVERIFY(read.ok());
    if (change == QLatin1String("fail")) {
        failWritesTo(f.app.paths, QStringLiteral("expert_msg"));
    } else if (change == QLatin1String("fail third")) {
        // Opens the file directly with its key, outside the store, to add the trigger.
        data::Database db(f.app.paths.database(), data::databaseKey());
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON expert_msg WHEN NEW.Id = '000003' "
                               "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    }
    // Snapshots of the file and of the running store's caches; a failed or cancelled upload must
    // leave both equal to these.
    const QStringList fileBefore = fileRows(f.app.paths);
    const QStringList cachesBefore = cachedRows(*f.store);

    // For "stop" the callback returns false only once done reaches total. With 3 records it
    // returns true while done is below 3, so the cancel comes after the last row and must still
    // undo every row.
    const Outcome o = rules::transfer::uploadRegister(*f.store, read.value(), [&](qsizetype done, qsizetype total) {
        return change != QLatin1String("stop") || done < total;
    });
    QCOMPARE(kindOf(o), kind);
    QCOMPARE(o.text(), message);
    if (!o.ok()) {
        QCOMPARE(fileRows(f.app.paths), fileBefore);
        QCOMPARE(cachedRows(*f.store), cachesBefore);
        return;
    }
    // A second store loaded from the file shows what was really written: three experts, with the
    // first row equal to the first record read.
    data::DataStore fresh(f.app.paths);
    fresh.LoadAll();
    QCOMPARE(fresh.expertMsg.count(), 3);
    QCOMPARE(fresh.expertMsg.row(0), read.value().front());
    // Only the register changed; the screens see no experts until the next start.
    QCOMPARE(fresh.linkProAppraise.count(), 1);
    QCOMPARE(fresh.linkExpertSeldel.count(), 1);
    QCOMPARE(f.store->expertMsg.count(), 0);
}

void TestTransferRules::downloadTemplate_data() {
    QTest::addColumn<bool>("plate"); // the template is in the application folder
    QTest::addColumn<QString>("target"); // a name in the home folder, or "template"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // %1: the target as shown; a failure: its first and last words
    // The target is a name under the home folder; "template" makes it the template's own path.
    QTest::newRow("accepted") << true << "导入表.xlsx"
                              << "done" << S("专家数据导入表下载成功！\n已下载到：%1");
    QTest::newRow("no template") << false << "导入表.xlsx"
                                 << "forbidden" << S("模板文件(专家数据导入表)“ExpertMsg_Plate.xlsx”不存在！");
    QTest::newRow("onto the template itself")
        << true << "template"
        << "forbidden" << S("不能覆盖模板文件“ExpertMsg_Plate.xlsx”，请换一个文件名或文件夹。");
    // The missing folder makes the copy fail; only the message's start and end are fixed.
    QTest::newRow("into a missing folder") << true << "no/such/表.xlsx"
                                           << "failed" << S("Error: |  请先关闭模板文件及导入表。");
}

void TestTransferRules::downloadTemplate() {
    QFETCH(bool, plate);
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    // The template's path in the application folder; with plate set, it is copied there from the
    // folder named by QUORVA_TEMPLATE_DIR.
    const QString tpl = f.app.paths.file(data::AppPaths::importTemplateName());
    if (plate)
        QVERIFY(QFile::copy(qEnvironmentVariable("QUORVA_TEMPLATE_DIR") + QLatin1Char('/')
                                + data::AppPaths::importTemplateName(),
                            tpl));
    // Empty when there is no template; the template must hash the same after every row.
    const QByteArray plateBefore = fileHash(tpl);
    const QString path = target == QLatin1String("template") ? tpl : f.home.filePath(target);

    // Two steps: importTemplate must find the template before downloadTemplate is called, and its
    // refusal is the outcome otherwise.
    const rules::Result<QString> found = transfer::importTemplate(f.app.paths);
    const Outcome o = found.ok() ? transfer::downloadTemplate(f.app.paths, path) : found.outcome();
    QCOMPARE(kindOf(o), kind);
    compareText(o, message, transfer::shownPath(path));
    QCOMPARE(fileHash(tpl), plateBefore);
    // A successful download is a byte-for-byte copy of the template; a failure leaves no file, not
    // even a partial one, in the home folder.
    if (o.ok())
        QCOMPARE(fileHash(path), plateBefore);
    else
        QCOMPARE(QDir(f.home.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestTransferRules::backup_data() {
    QTest::addColumn<QString>("target"); // a name in the home folder, "itself", or "no database"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted") << "备份.mdb"
                              << "done" << S("专家数据库备份成功！\n已备份到：%1");
    QTest::newRow("no database") << "no database"
                                 << "forbidden" << S("专家数据库“ProSys.mdb”不存在！");
    QTest::newRow("onto the database itself")
        << "itself"
        << "forbidden" << S("不能把专家数据库备份到它自己，请换一个文件名或文件夹。");
    QTest::newRow("into a missing folder") << "no/such/备份.mdb"
                                           << "failed" << S("Error: |  请先关闭专家数据库。");
}

void TestTransferRules::backup() {
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    const QString database = f.app.paths.database();
    // Removing the file makes checkBackup forbid the backup, and `before` becomes empty.
    if (target == QLatin1String("no database"))
        QVERIFY(QFile::remove(database));
    const QByteArray before = fileHash(database);
    const QString path = target == QLatin1String("itself") ? database : f.home.filePath(target);

    // checkBackup looks only at the paths; backupTo runs only when it passes.
    const Outcome checked = transfer::checkBackup(f.app.paths);
    const Outcome o = checked.ok() ? transfer::backupTo(*f.store, path) : checked;
    QCOMPARE(kindOf(o), kind);
    compareText(o, message, transfer::shownPath(path));
    // The database is never changed by a backup, whether it succeeds or not.
    QCOMPARE(fileHash(database), before);
    if (o.ok())
        QCOMPARE(fileHash(path), before);
    else
        QCOMPARE(QDir(f.home.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestTransferRules::replacement_data() {
    // "other" and "vanishes" get a real database; "text" gets 4096 bytes of 'x'; "itself" points
    // at the live file.
    QTest::addColumn<QString>("chosen"); // another database, "itself", a text file, one that vanishes, or no database
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // exact, or its first and last words around |
    QTest::newRow("accepted") << "other"
                              << "done" << S("更新专家库处理完成！\n原来的专家库已保存为：|.mdb");
    QTest::newRow("no database") << "no database"
                                 << "forbidden" << S("当前专家数据库“ProSys.mdb”不存在！");
    QTest::newRow("the database itself") << "itself"
                                         << "refused" << S("所选的文件就是现在使用的专家库“ProSys.mdb”，无需更新。");
    QTest::newRow("not a database") << "text"
                                    << "forbidden" << S("所选的文件不能用来更新专家库：\n|\n现在的专家库没有改变。");
    QTest::newRow("gone before the replacement") << "vanishes"
                                                 << "failed" << S("Error: |  请先关闭数据库。\n现在的专家库没有改变。");
}

void TestTransferRules::replacement() {
    QFETCH(QString, chosen);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    const QString database = f.app.paths.database();
    QString path = f.home.filePath(QStringLiteral("chosen.mdb"));
    // Both cases build a one-expert database at chosen.mdb; "vanishes" deletes it later.
    if (chosen == QLatin1String("other") || chosen == QLatin1String("vanishes")) {
        sample::Builder b(path);
        b.addExpert(S("别的专家"));
        b.finish();
    } else if (chosen == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else if (chosen == QLatin1String("itself")) {
        path = database;
    } else {
        // The remaining case, "no database", removes the live file, so checkReplacement forbids
        // and `before` is empty.
        QVERIFY(QFile::remove(database));
    }
    const QByteArray before = fileHash(database);
    const QByteArray chosenBefore = fileHash(path);

    // Three checks run in order, each only when the one before passed: the current database, then
    // the chosen file, then the replacement itself.
    Outcome o = transfer::checkReplacement(f.app.paths);
    if (o.ok())
        o = transfer::checkReplacementFile(*f.store, path);
    // The file is deleted after checkReplacementFile accepted it, so the failure comes from
    // replaceWith itself.
    if (o.ok() && chosen == QLatin1String("vanishes"))
        QVERIFY(QFile::remove(path));
    if (o.ok())
        o = transfer::replaceWith(*f.store, path);
    QCOMPARE(kindOf(o), kind);
    compareText(o, message);
    // After a failure the database's bytes are unchanged, and the application folder holds only
    // ProSys.mdb (nothing if it was removed), so no leftover backup copy remains.
    if (!o.ok()) {
        QCOMPARE(fileHash(database), before);
        QCOMPARE(QDir(f.app.folder()).entryList(QDir::Files | QDir::Hidden),
                 before.isEmpty() ? QStringList() : QStringList{"ProSys.mdb"});
        return;
    }
    // The database is now the chosen file; the old one was kept beside it.
    QCOMPARE(fileHash(database), chosenBefore);
    // Exactly one kept copy must match the pattern; it holds the old database's bytes, and the
    // message names it.
    const QStringList kept = QDir(f.app.folder()).entryList({"ProSys_更新前备份_*.mdb"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(fileHash(f.app.paths.file(kept.first())), before);
    QVERIFY(o.text().contains(kept.first()));
}

QTEST_GUILESS_MAIN(TestTransferRules)
#include "test_transfer_rules.moc"
