// The login check without the screen: refusals, the equal cost of unknown and
// known user names, the growing wait after repeated failures of one name
// (the clock and the password check are injected, nothing sleeps or
// hashes), the count kept in the database file across a restart and in
// memory where the file cannot be written, and the time a real check of a
// known and an unknown name takes.
#include "TestApp.h"
#include "data/LoginTries.h"
#include "data/Passwords.h"
#include "rules/LoginRules.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <algorithm>
#include <cstdio>

using rules::login::Gate;

namespace {
// Accounts of the standard fixture, with plain "hashes": the injected check
// compares the password with the stored text.
data::CachedTable accounts() {
    return data::CachedTable(data::tables::loginPwd,
                             {QStringLiteral("0001"), QStringLiteral("admin"), QStringLiteral("pw-admin"),
                              QStringLiteral("0"), QStringLiteral("0002"), QStringLiteral("pm"),
                              QStringLiteral("pw-pm"), QStringLiteral("1"), QStringLiteral("0003"),
                              QStringLiteral("odd"), QStringLiteral("pw-odd"), QStringLiteral("x")});
}

struct Rig {
    qint64 now = 1'700'000'000'000;
    int checks = 0;
    Gate gate{[this] { return now; },
              [this](const QString& password, const QString& hash) {
                  ++checks;
                  return password == hash;
              }};
    rules::Result<rules::login::LoggedIn> login(const QString& user, const QString& password) {
        return gate.login(accounts(), user, password);
    }
};

// A register with the standard accounts (password TestApp::kPassword), and a
// run of the program on it: a store and a gate counting in its file, with
// the injected clock. restart() is the next run on the same file.
struct FileRig {
    TestApp app;
    qint64 now = 1'700'000'000'000;
    std::unique_ptr<data::DataStore> store;
    std::unique_ptr<Gate> gate;

    FileRig() {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        b->finish();
        restart();
    }
    void restart() { startOn(app.paths); }
    void startOn(const data::AppPaths& paths) {
        gate.reset();
        store = std::make_unique<data::DataStore>(paths);
        store->readForLogin();
        gate = std::make_unique<Gate>([this] { return now; });
        gate->keepTriesIn(store.get());
    }
    rules::Result<rules::login::LoggedIn> login(const QString& user, const QString& password) {
        return gate->login(store->loginPwd, user, password);
    }
    // Fails `times` times with `user`, each try after the wait before it.
    void fail(const QString& user, int times) {
        for (int i = 0; i < times; ++i) {
            now += gate->waitMs(user);
            QVERIFY(!login(user, QStringLiteral("guess")).ok());
        }
    }
};

const QString kWaitPrefix = QStringLiteral("登录失败次数过多，请在");
} // namespace

class TestLoginRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void unknownNamesCostWhatKnownOnesCost_data();
    void unknownNamesCostWhatKnownOnesCost();
    void waitGrowsAfterFiveFailures_data();
    void waitGrowsAfterFiveFailures();
    void successEndsTheWait();
    void clockPutBackDoesNotLockOut();
    void realHashes();
    void failuresOutlastARestart_data();
    void failuresOutlastARestart();
    void successClearsTheFile();
    void unwritableFileCountsInMemory_data();
    void unwritableFileCountsInMemory();
    void knownAndUnknownNamesTakeTheSameTime();
};

void TestLoginRules::outcomes_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("account");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("input");
    QTest::newRow("administrator") << "admin"
                                   << "pw-admin"
                                   << "0001" << 0 << ""
                                   << "";
    QTest::newRow("project manager") << "pm"
                                     << "pw-pm"
                                     << "0002" << 1 << ""
                                     << "";
    QTest::newRow("unknown role opens what all may") << "odd"
                                                     << "pw-odd"
                                                     << "0003" << -1 << ""
                                                     << "";
    QTest::newRow("no user name") << ""
                                  << "pw"
                                  << "" << 0 << "请输入用户名！"
                                  << "user";
    QTest::newRow("no password") << "admin"
                                 << ""
                                 << "" << 0 << "请输入密码！"
                                 << "password";
    QTest::newRow("wrong password") << "admin"
                                    << "pw-pm"
                                    << "" << 0 << "用户名或密码不正确，请重新输入！"
                                    << "user";
    QTest::newRow("unknown user") << "nobody"
                                  << "pw-admin"
                                  << "" << 0 << "用户名或密码不正确，请重新输入！"
                                  << "user";
}

void TestLoginRules::outcomes() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, account);
    QFETCH(int, role);
    QFETCH(QString, message);
    QFETCH(QString, input);
    Rig rig;
    const auto r = rig.login(user, password);
    QCOMPARE(r.ok(), message.isEmpty());
    if (r.ok()) {
        QCOMPARE(r.value().account, account);
        QCOMPARE(r.value().role, role);
        return;
    }
    QCOMPARE(r.outcome().message(), message);
    QCOMPARE(r.outcome().input(), input);
}

void TestLoginRules::unknownNamesCostWhatKnownOnesCost_data() {
    QTest::addColumn<QString>("user");
    QTest::newRow("known name, wrong password") << "admin";
    QTest::newRow("unknown name") << "nobody";
    QTest::newRow("unknown name, Chinese") << "管理员";
}

// Every failed try checks exactly one hash, so its time does not tell
// whether the name exists.
void TestLoginRules::unknownNamesCostWhatKnownOnesCost() {
    QFETCH(QString, user);
    Rig rig;
    QVERIFY(!rig.login(user, QStringLiteral("guess")).ok());
    QCOMPARE(rig.checks, 1);
}

void TestLoginRules::waitGrowsAfterFiveFailures_data() {
    QTest::addColumn<QString>("user");
    QTest::newRow("known name") << "admin";
    QTest::newRow("unknown name") << "nobody";
}

// The wait follows the failures of the name tried, known or not; other
// names are not held by it.
void TestLoginRules::waitGrowsAfterFiveFailures() {
    QFETCH(QString, user);
    Rig rig;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!rig.login(user, QStringLiteral("guess")).ok());
        QCOMPARE(rig.gate.waitMs(user), 0);
    }
    const qint64 expected[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (qint64 wait : expected) {
        QVERIFY(!rig.login(user, QStringLiteral("guess")).ok());
        QCOMPARE(rig.gate.waitMs(user), wait);
        QCOMPARE(rig.gate.waitMs(QStringLiteral("pm")), 0);
        // A try during the wait is refused without checking any password,
        // even with the right one, and does not lengthen the wait.
        const int checks = rig.checks;
        rig.now += wait - 1;
        const auto early = rig.login(user, QStringLiteral("pw-admin"));
        QVERIFY(!early.ok());
        QCOMPARE(early.outcome().message(), QStringLiteral("登录失败次数过多，请在1秒后再试。"));
        QCOMPARE(early.outcome().input(), QStringLiteral("password"));
        QCOMPARE(rig.checks, checks);
        rig.now += 1;
        QCOMPARE(rig.gate.waitMs(user), 0);
    }
    QCOMPARE(rig.gate.failuresInARow(user), 4 + int(std::size(expected)));
    QVERIFY(rig.login(QStringLiteral("pm"), QStringLiteral("pw-pm")).ok());
}

void TestLoginRules::successEndsTheWait() {
    Rig rig;
    for (int i = 0; i < 6; ++i) {
        rig.now += rig.gate.waitMs(QStringLiteral("admin"));
        QVERIFY(!rig.login(QStringLiteral("admin"), QStringLiteral("guess")).ok());
    }
    QCOMPARE(rig.gate.waitMs(QStringLiteral("admin")), 2000);
    const auto waiting = rig.login(QStringLiteral("admin"), QStringLiteral("pw-admin"));
    QCOMPARE(waiting.outcome().message(), QStringLiteral("登录失败次数过多，请在2秒后再试。"));
    rig.now += 2000;
    QVERIFY(rig.login(QStringLiteral("admin"), QStringLiteral("pw-admin")).ok());
    QCOMPARE(rig.gate.failuresInARow(QStringLiteral("admin")), 0);
    QVERIFY(!rig.login(QStringLiteral("admin"), QStringLiteral("guess")).ok());
    QCOMPARE(rig.gate.waitMs(QStringLiteral("admin")), 0);
}

// The wait is kept as a wall-clock time: a clock put back after it was set
// must not hold the name for longer than the longest wait.
void TestLoginRules::clockPutBackDoesNotLockOut() {
    Rig rig;
    for (int i = 0; i < 5; ++i)
        QVERIFY(!rig.login(QStringLiteral("admin"), QStringLiteral("guess")).ok());
    QCOMPARE(rig.gate.waitMs(QStringLiteral("admin")), 1000);
    rig.now -= 24 * 3600 * 1000LL;
    QCOMPARE(rig.gate.waitMs(QStringLiteral("admin")), 0);
    QVERIFY(rig.login(QStringLiteral("admin"), QStringLiteral("pw-admin")).ok());
}

// The real hash check, with an account written by the fixture.
void TestLoginRules::realHashes() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    data::DataStore store(app.paths);
    store.catchUp({data::tables::loginPwd.name});
    Gate gate;
    QVERIFY(gate.login(store.loginPwd, QStringLiteral("leader"), TestApp::kPassword).ok());
    QVERIFY(!gate.login(store.loginPwd, QStringLiteral("leader"), QStringLiteral("wrong")).ok());
    QVERIFY(!gate.login(store.loginPwd, QStringLiteral("stranger"), TestApp::kPassword).ok());
}

void TestLoginRules::failuresOutlastARestart_data() {
    QTest::addColumn<QString>("user");
    QTest::newRow("known name") << "pm";
    QTest::newRow("unknown name") << "stranger";
    QTest::newRow("unknown name, long") << QString(300, QChar(u'名'));
}

// The count and the wait are in the file: a new run (a new store and a new
// gate on the same file) goes on from them, for a known and an unknown name
// alike, and still lets another name in.
void TestLoginRules::failuresOutlastARestart() {
    QFETCH(QString, user);
    FileRig rig;
    rig.fail(user, 6);
    QCOMPARE(rig.gate->waitMs(user), 2000);

    rig.restart();
    QCOMPARE(rig.gate->failuresInARow(user), 6);
    QCOMPARE(rig.gate->waitMs(user), 2000);
    const auto waiting = rig.login(user, TestApp::kPassword);
    QCOMPARE(waiting.outcome().message(), QStringLiteral("登录失败次数过多，请在2秒后再试。"));
    QVERIFY(rig.login(QStringLiteral("leader"), TestApp::kPassword).ok());
    // The wait grows on from the file's count.
    rig.fail(user, 1);
    rig.restart();
    QCOMPARE(rig.gate->failuresInARow(user), 7);
    QCOMPARE(rig.gate->waitMs(user), 4000);
    QCOMPARE(data::readLoginTry(*rig.store, user).failures, 7);
}

// A login that succeeds removes its name's row: the next run starts that
// name from nothing, and a single wrong password then makes nobody wait.
void TestLoginRules::successClearsTheFile() {
    FileRig rig;
    rig.fail(QStringLiteral("admin"), 5);
    rig.fail(QStringLiteral("stranger"), 2);
    rig.restart();
    rig.now += rig.gate->waitMs(QStringLiteral("admin"));
    QVERIFY(rig.login(QStringLiteral("admin"), TestApp::kPassword).ok());
    QCOMPARE(data::readLoginTry(*rig.store, QStringLiteral("admin")).failures, 0);
    rig.restart();
    QCOMPARE(rig.gate->failuresInARow(QStringLiteral("admin")), 0);
    QCOMPARE(rig.gate->failuresInARow(QStringLiteral("stranger")), 2);
    rig.fail(QStringLiteral("admin"), 1);
    QCOMPARE(rig.gate->waitMs(QStringLiteral("admin")), 0);
    QCOMPARE(rig.gate->failuresInARow(QStringLiteral("admin")), 1);
}

void TestLoginRules::unwritableFileCountsInMemory_data() {
    QTest::addColumn<QString>("how");
    QTest::newRow("writes refused") << "refused";
    QTest::newRow("read-only disk") << "disk";
}

// A file the program cannot write: the right password still logs in at
// once, and the run counts failures in memory, with the same waits.
void TestLoginRules::unwritableFileCountsInMemory() {
    QFETCH(QString, how);
    FileRig rig;
    std::function<void()> unmount;
    auto cleanup = qScopeGuard([&] {
        rig.gate.reset();
        rig.store.reset();
        if (unmount)
            unmount();
    });
    if (how == QLatin1String("refused")) {
        failWritesTo(rig.app.paths, data::tables::loginTry.name);
        rig.restart();
    } else {
        const QString disk = rig.app.folder() + QStringLiteral("/disk");
        QVERIFY(QDir().mkdir(disk));
        if (QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-t"), QStringLiteral("tmpfs"),
                                                        QStringLiteral("-o"), QStringLiteral("size=4m"),
                                                        QStringLiteral("tmpfs"), disk})
            != 0)
            QSKIP("a disk cannot be mounted here");
        unmount = [disk] { QProcess::execute(QStringLiteral("umount"), {disk}); };
        QVERIFY(QFile::copy(rig.app.paths.database(), disk + QStringLiteral("/ProSys.mdb")));
        QCOMPARE(QProcess::execute(QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("remount,ro"), disk}),
                 0);
        rig.startOn(data::AppPaths(disk));
        QVERIFY(!rig.store->writeProblem().isEmpty());
    }
    QVERIFY_THROWS_EXCEPTION(data::DbError, data::countFailedLogin(*rig.store, QStringLiteral("pm"), [](int) {
        return qint64(0);
    }));
    QVERIFY(rig.login(QStringLiteral("pm"), TestApp::kPassword).ok());
    rig.fail(QStringLiteral("pm"), 5);
    QCOMPARE(rig.gate->failuresInARow(QStringLiteral("pm")), 5);
    QCOMPARE(rig.gate->waitMs(QStringLiteral("pm")), 1000);
    QVERIFY(rig.login(QStringLiteral("pm"), TestApp::kPassword).outcome().message().startsWith(kWaitPrefix));
    rig.now += 1000;
    QVERIFY(rig.login(QStringLiteral("pm"), TestApp::kPassword).ok());
    QCOMPARE(rig.gate->failuresInARow(QStringLiteral("pm")), 0);
    QCOMPARE(data::readLoginTry(*rig.store, QStringLiteral("pm")).failures, 0);
}

// With the real Argon2id check and the count in the file, a wrong password
// for a known name takes as long as any password for an unknown one: the
// medians of interleaved tries agree within the noise of a busy machine.
void TestLoginRules::knownAndUnknownNamesTakeTheSameTime() {
    FileRig rig;
    {
        // An account hashed at the cost the program gives every account.
        data::Work work(*rig.store);
        work.insert(data::tables::loginPwd,
                    {QStringLiteral("0009"), QStringLiteral("timed"), data::hashPassword(QStringLiteral("pw-timed")),
                     QStringLiteral("1")});
        work.commit();
    }
    // Each look at the clock is an hour after the one before: no try waits.
    Gate gate([&rig] { return rig.now += 3'600'000; });
    gate.keepTriesIn(rig.store.get());
    int loggedIn = 0;
    const auto timed = [&](const QString& user) {
        QElapsedTimer t;
        t.start();
        loggedIn += gate.login(rig.store->loginPwd, user, QStringLiteral("guess")).ok() ? 1 : 0;
        return t.nsecsElapsed();
    };
    const QString known = QStringLiteral("timed");
    const QString unknown = QStringLiteral("no-such-user");
    timed(known);
    timed(unknown);
    // Interleaved in pairs, each pair in turn known first or unknown first;
    // the two tries of a pair run back to back and meet the same load of
    // the machine, so the median of the pairs' ratios is what is compared.
    // At least 9 pairs, more while the time allows.
    std::vector<double> ratios;
    std::vector<qint64> knownNs, unknownNs;
    QElapsedTimer spent;
    spent.start();
    for (int i = 0; i < 25 && (i < 9 || spent.elapsed() < 9'000); ++i) {
        const bool knownFirst = i % 2 == 0;
        const qint64 a = timed(knownFirst ? known : unknown);
        const qint64 b = timed(knownFirst ? unknown : known);
        knownNs.push_back(knownFirst ? a : b);
        unknownNs.push_back(knownFirst ? b : a);
        ratios.push_back(double(knownNs.back()) / double(unknownNs.back()));
    }
    QCOMPARE(loggedIn, 0);
    const auto median = [](auto v) {
        std::sort(v.begin(), v.end());
        const size_t n = v.size();
        return n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2;
    };
    const double ratio = median(ratios);
    std::printf("login-known-vs-unknown: %.3f ratio\n", ratio);
    std::fflush(stdout);
    QVERIFY2(ratio >= 0.67 && ratio <= 1.5,
             qPrintable(QStringLiteral("known %1 ms, unknown %2 ms (medians of %3 pairs)")
                            .arg(median(knownNs) / 1e6)
                            .arg(median(unknownNs) / 1e6)
                            .arg(ratios.size())));
}

QTEST_MAIN(TestLoginRules)
#include "test_login_rules.moc"
