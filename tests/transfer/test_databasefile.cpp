// The database as a whole file: damaged and foreign files are refused by the
// check before a replacement, told by their cause in Chinese, and leave
// everything byte-identical; a backup taken while another program writes is
// a sound copy; a replacement while another program writes loses nothing it
// was told was saved; copies stopped half way are cleared away.
#include "TestApp.h"
#include "data/Integrity.h"
#include "experts/rules/ExpertRules.h"
#include "transfer/rules/DatabaseFile.h"
#include "transfer/rules/TransferFiles.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <QProcess>
#include <QScopeGuard>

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

// The names of the experts the file holds that start with `prefix`.
QSet<QString> expertNames(const QString& path, const QString& prefix) {
    data::Database db(path, data::databaseKey());
    data::Statement st = db.prepare(QStringLiteral("SELECT Name FROM expert_msg"));
    QSet<QString> names;
    while (st.step())
        if (st.text(0).startsWith(prefix))
            names.insert(st.text(0));
    return names;
}

// A message without the engine's or the system's English: once file names,
// folders and tables' names are taken out, no Latin word is left.
bool chineseOnly(QString message, const QStringList& names) {
    for (const QString& n : names)
        message.remove(n);
    message.remove(QRegularExpression(QStringLiteral("[a-z]+_[a-z_]+"))); // the tables' names
    return !message.contains(QRegularExpression(QStringLiteral("[A-Za-z]{3,}")));
}

// Another program on the database in `folder`: logs in as the project
// manager and adds experts named <prefix><n> until the file "stop" appears
// in the folder, writing the name of each one it was told "增加成功" about
// on its own line.
int otherProgram(const QString& folder, const QString& prefix) {
    data::DataStore store{data::AppPaths(folder)};
    store.LoadAll();
    const rules::Actor manager{QStringLiteral("0002"), rules::Role::ProjectManager};
    QFile out;
    out.open(stdout, QIODevice::WriteOnly);
    for (int i = 0; !QFileInfo::exists(folder + QStringLiteral("/stop")); ++i) {
        rules::experts::ExpertEntry expert;
        expert.text[0] = prefix + QString::number(i);
        const rules::Outcome added = rules::experts::addExpert(store, manager, expert);
        if (added.ok() && added.text().contains(QStringLiteral("增加成功"))) {
            out.write((expert.name() + QLatin1Char('\n')).toUtf8());
            out.flush();
        }
    }
    return 0;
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
    void replaceWhileAnotherProgramWrites_data();
    void replaceWhileAnotherProgramWrites();
    void backupWhileAnotherProgramWrites();
    void leftoversAreCleared_data();
    void leftoversAreCleared();
    void journalNamesAreRefused_data();
    void journalNamesAreRefused();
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
                               << "“chosen.mdb”不完整";
    QTest::newRow("cut at a page") << "cut at a page"
                                   << "“chosen.mdb”已损坏";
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

    if (kind == QLatin1String("cut at a page")) {
        // The header and the first pages read; the tables' later pages are gone.
        QFile file(chosen);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.resize(file.size() / 2 / 1024 * 1024));
    } else {
        spoilDatabase(chosen, kind);
    }
    const QByteArray chosenBefore = bytesOf(chosen);

    try {
        replaceDatabase(database, data::databaseKey(), chosen);
        QFAIL("the replacement was accepted");
    } catch (const FileError& e) {
        QVERIFY2(e.message().contains(said), qPrintable(e.message()));
        QVERIFY(!e.message().isEmpty());
        // Only a wrong key or a foreign file is told as one.
        QVERIFY2(e.message().contains(QStringLiteral("密码不正确")) == (kind == "plain" || kind == "wrongkey"),
                 qPrintable(e.message()));
        QVERIFY2(chineseOnly(e.message(), {QStringLiteral("chosen.mdb"), chosen}), qPrintable(e.message()));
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

void TestDatabaseFile::replaceWhileAnotherProgramWrites_data() {
    QTest::addColumn<bool>("process"); // a second process, or a connection of a thread
    QTest::newRow("a second process") << true;
    QTest::newRow("a second connection") << false;
}

// Another program adds experts while the database is replaced again and
// again: every replacement succeeds, and every expert the other program was
// told was saved is in the database or in a kept copy of it.
void TestDatabaseFile::replaceWhileAnotherProgramWrites() {
    QFETCH(bool, process);
    TestApp app;
    fillRegister(app);
    const QString database = app.paths.database();
    const QString chosen = app.folder() + QStringLiteral("/elsewhere/chosen.mdb");
    QVERIFY(QDir().mkpath(QFileInfo(chosen).absolutePath()));
    QVERIFY(QFile::copy(database, chosen));
    const QString prefix = QStringLiteral("写入者");

    QStringList saved;
    std::atomic<bool> stop{false};
    std::thread writer;
    QProcess other;
    if (process) {
        other.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--other-program"), app.folder(), prefix});
        QVERIFY(other.waitForStarted());
    } else {
        writer = std::thread([&] {
            data::Database db(database, data::databaseKey());
            for (int i = 0; !stop; ++i) {
                try {
                    db.begin();
                    db.prepare(QStringLiteral("INSERT INTO expert_msg (Id, Name) VALUES (?, ?)"))
                        .bind(1, QStringLiteral("8%1").arg(i, 5, 10, QLatin1Char('0')))
                        .bind(2, prefix + QString::number(i))
                        .run();
                    db.commit();
                    saved << prefix + QString::number(i); // read after the join only
                } catch (const data::DbError&) {
                    db.rollback();
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    auto stopWriter = qScopeGuard([&] {
        QFile(app.folder() + QStringLiteral("/stop")).open(QIODevice::WriteOnly);
        stop = true;
        if (writer.joinable())
            writer.join();
        if (process && !other.waitForFinished(30000))
            other.kill();
    });
    QTest::qWait(300);
    for (int n = 0; n < 8; ++n) {
        try {
            const Replacement r =
                replaceDatabase(database, data::databaseKey(), chosen, QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
            QVERIFY(r.changed);
        } catch (const FileError& e) {
            QFAIL(qPrintable(QStringLiteral("replacement %1: %2").arg(n).arg(e.message())));
        }
        QTest::qWait(100);
    }
    stopWriter.dismiss();
    QVERIFY(QFile(app.folder() + QStringLiteral("/stop")).open(QIODevice::WriteOnly));
    stop = true;
    if (writer.joinable())
        writer.join();
    if (process) {
        QVERIFY(other.waitForFinished(30000));
        saved = QString::fromUtf8(other.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QVERIFY(saved.size() > 8);

    QSet<QString> held = expertNames(database, prefix);
    const QStringList kept = QDir(app.folder()).entryList({QStringLiteral("ProSys_更新前备份_*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 8);
    for (const QString& name : kept) {
        const QString path = app.folder() + QLatin1Char('/') + name;
        data::Database copy(path, data::databaseKey());
        QCOMPARE(data::integrityProblem(copy), QString());
        held.unite(expertNames(path, prefix));
    }
    {
        data::Database db(database, data::databaseKey());
        QCOMPARE(data::integrityProblem(db), QString());
    }
    QStringList lost;
    for (const QString& name : saved)
        if (!held.contains(name))
            lost << name;
    QVERIFY2(lost.isEmpty(), qPrintable(lost.join(QLatin1Char(' '))));
    // Nothing of the replacements is left beside the database.
    const QStringList hidden = QDir(app.folder()).entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden);
    QVERIFY2(hidden.isEmpty(), qPrintable(hidden.join(QLatin1Char(' '))));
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
            // A moment between its pieces of work, as a program has: a
            // writer that never pauses keeps every reader out.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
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

void TestDatabaseFile::leftoversAreCleared_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("idleMinutes"); // since it was last written
    QTest::addColumn<bool>("removed");
    QTest::newRow("a backup stopped half way") << ".backup.mdb.0.part" << 30 << true;
    QTest::newRow("a replacement stopped half way") << ".ProSys.mdb.3.part" << 30 << true;
    QTest::newRow("an export stopped half way") << ".专家名单.xlsx.aB3dE9.tmp" << 30 << true;
    QTest::newRow("a copy still being written") << ".backup.mdb.1.part" << 0 << false;
    QTest::newRow("a hidden file of another program") << ".notes.part" << 30 << false;
    QTest::newRow("a visible file") << "backup.mdb.0.part" << 30 << false;
    QTest::newRow("another ending") << ".backup.mdb.0.part.old" << 30 << false;
    QTest::newRow("a temporary file of another program") << ".report.tmp" << 30 << false;
}

// A backup clears from its folder what earlier copies of this program left
// when they were stopped, and only that.
void TestDatabaseFile::leftoversAreCleared() {
    QFETCH(QString, name);
    QFETCH(int, idleMinutes);
    QFETCH(bool, removed);
    TestApp app;
    fillRegister(app);
    const QString folder = app.folder() + QStringLiteral("/backups");
    QVERIFY(QDir().mkdir(folder));
    const QString left = folder + QLatin1Char('/') + name;
    {
        QFile file(left);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
        QVERIFY(file.flush());
        QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * idleMinutes),
                                 QFileDevice::FileModificationTime));
    }
    backupDatabase(app.paths.database(), data::databaseKey(), folder + QStringLiteral("/backup.mdb"));
    QCOMPARE(QFileInfo::exists(left), !removed);
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/backup.mdb")));
}

void TestDatabaseFile::journalNamesAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("the journal") << "ProSys.mdb-journal";
    QTest::newRow("the write-ahead log") << "ProSys.mdb-wal";
    QTest::newRow("the shared memory") << "ProSys.mdb-shm";
    QTest::newRow("another database's journal") << "backup.mdb-journal";
}

// A backup is never written under a journal's name, where the engine would
// take it for an unfinished piece of work of the database.
void TestDatabaseFile::journalNamesAreRefused() {
    QFETCH(QString, name);
    TestApp app;
    fillRegister(app);
    const QByteArray before = bytesOf(app.paths.database());
    data::DataStore store(app.paths);
    const rules::Outcome o = backupTo(store, app.folder() + QLatin1Char('/') + name);
    QVERIFY(o.refused());
    QVERIFY2(o.text().contains(QStringLiteral("日志文件")) && o.text().contains(name), qPrintable(o.text()));
    QCOMPARE(QDir(app.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("ProSys.mdb")});
    QCOMPARE(bytesOf(app.paths.database()), before);
    QCOMPARE(expertCount(app.paths.database()), 300);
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

// A write the disk refuses is told in words, naming the folder without room.
void TestDatabaseFile::fullDiskIsToldAsIs() {
    TestApp app;
    fillRegister(app);
    try {
        data::writeCopy(app.paths.database(), QStringLiteral("/dev/full"));
        QFAIL("a write to a full device succeeded");
    } catch (const FileError& e) {
        QVERIFY(e.noRoom());
        QVERIFY2(e.message().contains(QStringLiteral("磁盘已满：文件夹“/dev”")), qPrintable(e.message()));
        QVERIFY2(chineseOnly(e.message(), {QStringLiteral("/dev")}), qPrintable(e.message()));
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
    QVERIFY2(o.text().startsWith(QStringLiteral("磁盘已满：文件夹“%1”").arg(QDir::toNativeSeparators(tiny))),
             qPrintable(o.text()));
    QVERIFY2(chineseOnly(o.text(), {QDir::toNativeSeparators(tiny)}), qPrintable(o.text()));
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

// The test, or, with --other-program <folder> <prefix>, the other program
// the replacement test runs beside it.
int main(int argc, char* argv[]) {
    if (argc == 4 && qstrcmp(argv[1], "--other-program") == 0) {
        QCoreApplication app(argc, argv);
        return otherProgram(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QApplication app(argc, argv);
    TestDatabaseFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "test_databasefile.moc"
