// The login check without the screen: refusals, the equal cost of unknown and
// known user names, and the growing wait after repeated failures (the clock
// and the password check are injected, nothing sleeps or hashes).
#include "TestApp.h"
#include "rules/LoginRules.h"

#include <QTest>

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
    qint64 now = 1000000;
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
} // namespace

class TestLoginRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void outcomes_data();
    void outcomes();
    void unknownNamesCostWhatKnownOnesCost_data();
    void unknownNamesCostWhatKnownOnesCost();
    void waitGrowsAfterFiveFailures();
    void successEndsTheWait();
    void realHashes();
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
                                    << "" << 0 << "用户名和密码不正确，请重新输入！"
                                    << "user";
    QTest::newRow("unknown user") << "nobody"
                                  << "pw-admin"
                                  << "" << 0 << "用户名和密码不正确，请重新输入！"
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

void TestLoginRules::waitGrowsAfterFiveFailures() {
    Rig rig;
    for (int i = 0; i < 4; ++i) {
        QVERIFY(!rig.login(QStringLiteral("admin"), QStringLiteral("guess")).ok());
        QCOMPARE(rig.gate.waitMs(), 0);
    }
    const qint64 expected[] = {1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
    for (qint64 wait : expected) {
        QVERIFY(!rig.login(QStringLiteral("admin"), QStringLiteral("guess")).ok());
        QCOMPARE(rig.gate.waitMs(), wait);
        // A try during the wait is refused without checking any password,
        // even with the right one, and does not lengthen the wait.
        const int checks = rig.checks;
        rig.now += wait - 1;
        const auto early = rig.login(QStringLiteral("admin"), QStringLiteral("pw-admin"));
        QVERIFY(!early.ok());
        QCOMPARE(early.outcome().message(), QStringLiteral("登录失败次数过多，请在1秒后再试。"));
        QCOMPARE(rig.checks, checks);
        rig.now += 1;
        QCOMPARE(rig.gate.waitMs(), 0);
    }
}

void TestLoginRules::successEndsTheWait() {
    Rig rig;
    for (int i = 0; i < 6; ++i) {
        rig.now += rig.gate.waitMs();
        QVERIFY(!rig.login(QStringLiteral("nobody"), QStringLiteral("guess")).ok());
    }
    QCOMPARE(rig.gate.waitMs(), 2000);
    const auto waiting = rig.login(QStringLiteral("admin"), QStringLiteral("pw-admin"));
    QCOMPARE(waiting.outcome().message(), QStringLiteral("登录失败次数过多，请在2秒后再试。"));
    rig.now += 2000;
    QVERIFY(rig.login(QStringLiteral("admin"), QStringLiteral("pw-admin")).ok());
    QCOMPARE(rig.gate.failuresInARow(), 0);
    QVERIFY(!rig.login(QStringLiteral("admin"), QStringLiteral("guess")).ok());
    QCOMPARE(rig.gate.waitMs(), 0);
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

QTEST_MAIN(TestLoginRules)
#include "test_login_rules.moc"
