// The database as a whole file: damaged and foreign files are refused by the
// check before a replacement and leave everything byte-identical; a backup
// taken while another program writes is a sound copy.
#include "TestApp.h"
#include "data/Integrity.h"
#include "transfer/rules/DatabaseFile.h"
#include "transfer/rules/TransferFiles.h"

#include <QProcess>
#include <QScopeGuard>
#include <cerrno>
#include <cstring>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>
#include <thread>

using namespace transfer;

namespace {

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A register of some pages: 300 experts with long résumés.
void fillRegister(TestApp& app) {
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    for (int i = 0; i < 300; ++i)
        b->addExpert(QStringLiteral("专家%1").arg(i), {{"Resume", QString(100, QChar(u'历'))}});
    b->finish();
}

qsizetype expertCount(const QString& path) {
    data::Database db(path, data::databaseKey());
    data::Statement st = db.prepare(QStringLiteral("SELECT count(*) FROM expert_msg"));
    st.step();
    return st.text(0).toLongLong();
}

} // namespace

class TestDatabaseFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void badFilesAreRefusedUntouched_data();
    void badFilesAreRefusedUntouched();
    void soundFileReplaces();
    void backupWhileAnotherProgramWrites();
    void backupNeverReplacesAGoodCopyWithABadOne();
    void fullDiskIsToldAsIs();
    void backupOntoAFullDisk();
    void readOnlyDiskIsToldAtOnce();
};

void TestDatabaseFile::badFilesAreRefusedUntouched_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("said");
    QTest::newRow("empty file") << "empty"
                                << "";
    QTest::newRow("truncated") << "truncated"
                               << "";
    QTest::newRow("damaged page") << "damaged"
                                  << "已损坏";
    QTest::newRow("plain SQLite") << "plain"
                                  << "";
    QTest::newRow("wrong key") << "wrongkey"
                               << "";
    QTest::newRow("missing table") << "notable"
                                   << "缺少数据表 login_pwd";
    QTest::newRow("a folder") << "folder"
                              << "";
}

void TestDatabaseFile::badFilesAreRefusedUntouched() {
    QFETCH(QString, kind);
    QFETCH(QString, said);
    TestApp app;
    fillRegister(app);
    const QString database = app.paths.database();
    const QString chosen = app.folder() + QStringLiteral("/chosen.mdb");
    QVERIFY(QFile::copy(database, chosen));
    const QByteArray good = bytesOf(database);

    spoilDatabase(chosen, kind);
    const QByteArray chosenBefore = bytesOf(chosen);

    try {
        replaceDatabase(database, data::databaseKey(), chosen);
        QFAIL("the replacement was accepted");
    } catch (const FileError& e) {
        QVERIFY2(e.message().contains(said), qPrintable(e.message()));
        QVERIFY(!e.message().isEmpty());
    }
    QCOMPARE(bytesOf(database), good);
    QCOMPARE(bytesOf(chosen), chosenBefore);
    // Nothing was left beside the database: no copy, no kept file.
    QStringList names = QDir(app.folder()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(QStringLiteral("chosen.mdb"));
    QCOMPARE(names, QStringList{QStringLiteral("ProSys.mdb")});
}

void TestDatabaseFile::soundFileReplaces() {
    TestApp app;
    fillRegister(app);
    const QString database = app.paths.database();
    const QString chosen = app.folder() + QStringLiteral("/chosen.mdb");
    QVERIFY(QFile::copy(database, chosen));
    {
        data::Database db(chosen, data::databaseKey());
        db.exec(QStringLiteral("DELETE FROM expert_msg WHERE Id > '000100'"));
        QVERIFY(data::integrityProblem(db).isEmpty());
    }
    const Replacement r = replaceDatabase(database, data::databaseKey(), chosen);
    QVERIFY(r.changed);
    QCOMPARE(expertCount(database), 100);
    QCOMPARE(expertCount(r.keptAs), 300);
}

// Another program adds experts as fast as it can while backups are taken:
// every backup is a sound database holding a whole number of its commits.
void TestDatabaseFile::backupWhileAnotherProgramWrites() {
    TestApp app;
    fillRegister(app);
    const QString database = app.paths.database();
    std::atomic<bool> stop{false};
    std::atomic<int> commits{0};
    std::atomic<int> waits{0};
    std::thread writer([&] {
        data::Database db(database, data::databaseKey());
        for (int i = 0; !stop; ++i) {
            // A commit that waited too long for the copy's read lock is
            // rolled back and made again: the writer is another program.
            try {
                db.begin();
                for (int k = 0; k < 20; ++k)
                    db.prepare(QStringLiteral("INSERT INTO expert_msg (Id, Name) VALUES (?, ?)"))
                        .bind(1, QStringLiteral("9%1").arg(i * 20 + k, 5, 10, QLatin1Char('0')))
                        .bind(2, QString(300, QChar(u'写')))
                        .run();
                db.commit();
                ++commits;
            } catch (const data::DbError&) {
                db.rollback();
                ++waits;
            }
        }
    });
    // The writer ends whatever a check below says, so a failing check is
    // reported instead of ending the program.
    auto joinWriter = qScopeGuard([&] {
        stop = true;
        writer.join();
    });
    for (int n = 0; n < 6; ++n) {
        const QString target = app.folder() + QStringLiteral("/backup%1.mdb").arg(n);
        try {
            backupDatabase(database, data::databaseKey(), target);
            data::Database copy(target, data::databaseKey());
            QCOMPARE(data::integrityProblem(copy), QString());
            QCOMPARE((expertCount(target) - 300) % 20, 0);
        } catch (const std::exception& e) {
            QFAIL(e.what());
        }
    }
    joinWriter.dismiss();
    stop = true;
    writer.join();
    QVERIFY(commits > 0);
}

// A failed backup leaves an earlier backup of that name as it was.
void TestDatabaseFile::backupNeverReplacesAGoodCopyWithABadOne() {
    TestApp app;
    fillRegister(app);
    const QString database = app.paths.database();
    const QString target = app.folder() + QStringLiteral("/backup.mdb");
    backupDatabase(database, data::databaseKey(), target);
    const QByteArray earlier = bytesOf(target);
    damageMiddlePage(database);
    QVERIFY_THROWS_EXCEPTION(FileError, backupDatabase(database, data::databaseKey(), target));
    QCOMPARE(bytesOf(target), earlier);
}

// A write the disk refuses names the system's reason, not "Unknown error".
void TestDatabaseFile::fullDiskIsToldAsIs() {
    TestApp app;
    fillRegister(app);
    try {
        data::writeCopy(app.paths.database(), QStringLiteral("/dev/full"));
        QFAIL("a write to a full device succeeded");
    } catch (const FileError& e) {
        QVERIFY(e.noRoom());
        QVERIFY2(e.message().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(e.message()));
    }
}

// A backup onto a disk with no room: only that is said, and nothing is left
// behind on the disk.
void TestDatabaseFile::backupOntoAFullDisk() {
    TestApp app;
    fillRegister(app);
    const QString tiny = app.folder() + QStringLiteral("/tiny");
    QVERIFY(QDir().mkdir(tiny));
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=64k"), QStringLiteral("tmpfs"), tiny})
        != 0)
        QSKIP("a small disk cannot be mounted here");
    auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {tiny}); });
    data::DataStore store(app.paths);
    const rules::Outcome o = backupTo(store, tiny + QStringLiteral("/backup.mdb"));
    QVERIFY(o.failed());
    QVERIFY2(o.text().startsWith(QStringLiteral("Error: ")), qPrintable(o.text()));
    QVERIFY2(o.text().contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(o.text()));
    QVERIFY2(!o.text().contains(QStringLiteral("请先关闭")), qPrintable(o.text()));
    QCOMPARE(QDir(tiny).entryList(QDir::Files | QDir::Hidden), QStringList());
}

// A database on a read-only disk: the store says at once that nothing can be
// saved, and why; on a writable one it has nothing to say.
void TestDatabaseFile::readOnlyDiskIsToldAtOnce() {
    TestApp app;
    fillRegister(app);
    QCOMPARE(data::DataStore(app.paths).writeProblem(), QString());
    const QString disk = app.folder() + QStringLiteral("/disk");
    QVERIFY(QDir().mkdir(disk));
    if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"), QStringLiteral("-o"),
                                                    QStringLiteral("size=4m"), QStringLiteral("tmpfs"), disk})
        != 0)
        QSKIP("a disk cannot be mounted here");
    auto unmount = qScopeGuard([&] { QProcess::execute(QStringLiteral("umount"), {disk}); });
    QVERIFY(QFile::copy(app.paths.database(), disk + QStringLiteral("/ProSys.mdb")));
    QCOMPARE(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), disk}), 0);
    data::DataStore store{data::AppPaths(disk)};
    store.LoadAll(); // reading works
    QCOMPARE(store.expertMsg.count(), 300);
    const QString problem = store.writeProblem();
    QVERIFY2(problem.contains(QStringLiteral("不能写入")), qPrintable(problem));
    QVERIFY2(problem.contains(QStringLiteral("ProSys.mdb")), qPrintable(problem));
}

QTEST_MAIN(TestDatabaseFile)
#include "test_databasefile.moc"
