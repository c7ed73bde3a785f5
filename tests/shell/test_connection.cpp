// Choosing the database: the connection dialog of the login window (the file
// or a PostgreSQL server), the stored choice and the environment setting
// that wins over it, the first start on an empty server, and a server out of
// reach. Server cases run against a throwaway cluster; the user's settings
// live in a temporary folder.
#include "PgCluster.h"
#include "TestApp.h"
#include "data/NewDatabase.h"
#include "data/ServerUrl.h"
#include "shell/DatabaseChoice.h"
#include "shell/FrmDbConnection.h"
#include "shell/FrmLogin.h"
#include "shell/FrmNewDatabase.h"

#include <QApplication>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>
#include <functional>

using namespace shell;

namespace {

const QString kUnreachable = QStringLiteral("host=127.0.0.1 port=1 dbname=quorva");
const QString kPasswordRefusal =
    QStringLiteral("连接字符串中不能含有密码，请把密码写在 PostgreSQL 的密码文件（~/.pgpass）中。");
const QString kCannotConnect = QStringLiteral("无法连接数据库服务器，请检查数据库连接设置和网络。");
const QString kUrlKey = QStringLiteral("database/url");

// A file with the standard accounts and "filer", a server database with the
// standard accounts and "srv" (or left empty), and a login window over a
// store that starts on one of them ("file", "server") or on another
// connection string; the window opens unless told.
struct Rig {
    explicit Rig(const QString& start, bool fillServer = true, bool open = true) : paths(dir.path()) {
        auto file = std::make_unique<sample::Builder>(paths.database());
        file->setCheapHashes(true);
        TestApp::addStandardUsers(*file);
        file->addUser(QStringLiteral("本机用户"), QStringLiteral("filer"), TestApp::kPassword, QStringLiteral("1"));
        file->finish();
        url = PgCluster::instance(nullptr)->freshDatabase();
        if (fillServer) {
            auto server = sample::Builder::onServer(url);
            server->setCheapHashes(true);
            TestApp::addStandardUsers(*server);
            server->addUser(QStringLiteral("服务器用户"), QStringLiteral("srv"), TestApp::kPassword,
                            QStringLiteral("1"));
            server->finish();
        }
        const QString startUrl = start == QLatin1String("server") ? url
                                 : start == QLatin1String("file") ? QString()
                                                                  : start;
        store = std::make_unique<data::DataStore>(paths, data::databaseKey(), startUrl);
        session = std::make_unique<Session>(*store, prompter);
        login = std::make_unique<FrmLogin>(*session);
        if (open)
            openLogin();
    }
    void openLogin() {
        login->show();
        login->activate();
    }
    ~Rig() { prompter.verify(__FILE__, __LINE__); }

    // Whether the user logs in with the standard password.
    bool logsIn(const QString& user) {
        QSignalSpy spy(login.get(), &FrmLogin::loggedIn);
        typeInto(login.get(), "Text1", user);
        typeInto(login.get(), "Text2", TestApp::kPassword);
        clickNamed(login.get(), "cmdOK");
        return spy.count() == 1;
    }
    QString databaseLabel() const { return labelText(login.get(), "labDatabase"); }

    QTemporaryDir dir;
    data::AppPaths paths;
    QString url;
    ScriptedPrompter prompter;
    std::unique_ptr<data::DataStore> store;
    std::unique_ptr<Session> session;
    std::unique_ptr<FrmLogin> login;
};

// Runs `act` on the modal dialog named `name` from inside its exec(), once
// it is shown; `seen` tells whether it was.
void whenShown(const QString& name, const std::function<void(QDialog*)>& act, bool* seen) {
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || dialog->objectName() != name)
            return;
        *seen = true;
        act(dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
}

// Fills the new-database dialog with a first administrator "wang".
void createAdministrator(QDialog* dialog) {
    typeInto(dialog, "txtStaffName", QStringLiteral("王五"));
    typeInto(dialog, "txtUserName", QStringLiteral("wang"));
    typeInto(dialog, "txtPassword", TestApp::kPassword);
    typeInto(dialog, "txtPassword2", TestApp::kPassword);
    clickNamed(dialog, "cmdOK");
}

// The connection dialog set to the file, or to the server with `url`.
void choose(QDialog* dialog, const QString& choice, const QString& url) {
    if (choice == QLatin1String("file")) {
        clickNamed(dialog, "optFile");
        return;
    }
    clickNamed(dialog, "optServer");
    typeInto(dialog, "txtUrl", url);
}

QByteArray settingsFileBytes() {
    QFile f(QSettings().fileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestConnection : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void storedChoice();
    void passwordInConfiguredServer_data();
    void passwordInConfiguredServer();
    void connectionDialog_data();
    void connectionDialog();
    void testConnection_data();
    void testConnection();
    void environmentWins_data();
    void environmentWins();
    void emptyServerNamesTheSetUp_data();
    void emptyServerNamesTheSetUp();
    void unreachableServerAtStart();

private:
    QTemporaryDir m_settings;
};

void TestConnection::initTestCase() {
    QUORVA_NEED_SERVER(cluster);
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvaTest"));
    QCoreApplication::setApplicationName(QStringLiteral("test_connection"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_settings.path());
    QVERIFY2(QSettings().fileName().startsWith(m_settings.path()), qPrintable(QSettings().fileName()));
    qputenv("PGSERVICEFILE", m_settings.filePath(QStringLiteral("pg_service.conf")).toLocal8Bit());
}

void TestConnection::init() {
    qunsetenv("QUORVA_DB_URL");
    QSettings().clear();
}

void TestConnection::cleanup() { qunsetenv("QUORVA_DB_URL"); }

// The choice kept in the settings: a connection string, then the file; one
// with a password is never written; the environment wins over it.
void TestConnection::storedChoice() {
    const QString url = QStringLiteral("host=db.example dbname=quorva user=op");
    QVERIFY(configuredServerUrl().isEmpty());
    QVERIFY(storeServerUrl(QStringLiteral("  %1 ").arg(url)));
    QCOMPARE(configuredServerUrl(), url);
    QVERIFY(!storeServerUrl(url + QStringLiteral(" password=secret2")));
    QVERIFY(!storeServerUrl(QStringLiteral("postgresql://op:secret2@db.example/quorva")));
    QCOMPARE(configuredServerUrl(), url);
    QVERIFY(!settingsFileBytes().contains("secret2"));
    qputenv("QUORVA_DB_URL", "service=elsewhere");
    QCOMPARE(configuredServerUrl(), QStringLiteral("service=elsewhere"));
    qputenv("QUORVA_DB_URL", "  ");
    QCOMPARE(configuredServerUrl(), url);
    QVERIFY(storeServerUrl(QString()));
    QVERIFY(!QSettings().contains(kUrlKey));
    QVERIFY(configuredServerUrl().isEmpty());
}

void TestConnection::passwordInConfiguredServer_data() {
    QTest::addColumn<QString>("environment"); // QUORVA_DB_URL; empty: not set
    QTest::addColumn<QString>("stored"); // written into the settings behind the program's back
    QTest::addColumn<QString>("refusal"); // how the message begins; empty: it may be used
    const QString env = QStringLiteral("环境变量 QUORVA_DB_URL 中的连接字符串不能使用");
    const QString kept = QStringLiteral("数据库连接设置中保存的连接字符串不能使用");
    QTest::newRow("the file") << "" << "" << "";
    QTest::newRow("environment without a password") << "host=db.example dbname=quorva user=op" << "" << "";
    QTest::newRow("environment, key and value") << "host=db.example dbname=quorva password=secret2" << "" << env;
    QTest::newRow("environment, URI") << "postgresql://op:secret2@db.example/quorva" << "" << env;
    QTest::newRow("environment, URI parameter") << "postgresql://db.example/quorva?password=secret2" << "" << env;
    QTest::newRow("environment unreadable") << "host='db.example" << "" << env;
    QTest::newRow("stored by hand") << "" << "service=quorva password=secret2" << kept;
    QTest::newRow("environment wins over a stored one")
        << "service=quorva" << "service=quorva password=secret2" << "";
}

// A connection string holding a password is refused before the program
// connects, from the environment as from the settings; the message never
// repeats the string.
void TestConnection::passwordInConfiguredServer() {
    QFETCH(QString, environment);
    QFETCH(QString, stored);
    QFETCH(QString, refusal);
    if (!environment.isEmpty())
        qputenv("QUORVA_DB_URL", environment.toUtf8());
    if (!stored.isEmpty())
        QSettings().setValue(kUrlKey, stored);
    const QString got = configuredServerRefusal();
    QVERIFY2(refusal.isEmpty() ? got.isEmpty() : got.startsWith(refusal), qPrintable(got));
    QVERIFY(!got.contains(QStringLiteral("secret2")));
}

void TestConnection::connectionDialog_data() {
    QTest::addColumn<QString>("start"); // where the store starts
    QTest::addColumn<QString>("choice");
    QTest::addColumn<QString>("url"); // {url}: the server database's connection string
    QTest::addColumn<QString>("refusal"); // how the message begins; empty: accepted
    QTest::newRow("file") << "server"
                          << "file"
                          << ""
                          << "";
    QTest::newRow("working server") << "file"
                                    << "server"
                                    << "{url}"
                                    << "";
    QTest::newRow("blanks around") << "file"
                                   << "server"
                                   << "  {url} "
                                   << "";
    QTest::newRow("service name") << "file"
                                  << "server"
                                  << "service=quorvatest"
                                  << "";
    QTest::newRow("empty") << "file"
                           << "server"
                           << "   "
                           << "请输入连接字符串！";
    QTest::newRow("unparsable") << "file"
                                << "server"
                                << "host=localhost dbname"
                                << "连接字符串无法识别：";
    QTest::newRow("password") << "file"
                              << "server"
                              << "{url} password=secret2" << kPasswordRefusal;
    QTest::newRow("password in a URI") << "file"
                                       << "server"
                                       << "postgresql://quorva:secret2@localhost/quorva" << kPasswordRefusal;
    QTest::newRow("unreachable") << "file"
                                 << "server" << kUnreachable << kCannotConnect + QStringLiteral("\n");
}

// The dialog opened from the login window: an accepted choice is stored,
// used at once (the login reads the accounts of the database chosen) and
// named on the login window; a refused one changes nothing and stores nothing.
void TestConnection::connectionDialog() {
    QFETCH(QString, start);
    QFETCH(QString, choice);
    QFETCH(QString, url);
    QFETCH(QString, refusal);
    Rig rig(start);
    {
        // The service file names the server database by its parts.
        QFile service(m_settings.filePath(QStringLiteral("pg_service.conf")));
        QVERIFY(service.open(QIODevice::WriteOnly | QIODevice::Truncate));
        service.write(("[quorvatest]\n" + rig.url.split(QLatin1Char(' ')).join(QLatin1Char('\n')) + "\n").toUtf8());
    }
    url.replace(QStringLiteral("{url}"), rig.url);
    if (start == QLatin1String("server"))
        QVERIFY(storeServerUrl(rig.url));
    const QString labelBefore = rig.databaseLabel();
    const QByteArray settingsBefore = settingsFileBytes();

    bool seen = false;
    bool accepted = false;
    whenShown(
        QStringLiteral("frmDbConnection"),
        [&](QDialog* dialog) {
            QCOMPARE(dialog->windowTitle(), QStringLiteral("数据库连接"));
            choose(dialog, choice, url);
            clickNamed(dialog, "cmdOK");
            accepted = dialog->result() == QDialog::Accepted;
        },
        &seen);
    clickNamed(rig.login.get(), "cmdConnection");
    QVERIFY(seen);
    QCOMPARE(accepted, refusal.isEmpty());
    QVERIFY(!QApplication::overrideCursor());

    if (!refusal.isEmpty()) {
        QVERIFY2(rig.prompter.lastText().startsWith(refusal), qPrintable(rig.prompter.lastText()));
        QCOMPARE(rig.prompter.shown.size(), 1);
        QCOMPARE(settingsFileBytes(), settingsBefore);
        QVERIFY(!settingsFileBytes().contains("secret2"));
        QVERIFY(!rig.store->onServer());
        QCOMPARE(rig.databaseLabel(), labelBefore);
        QVERIFY(rig.logsIn(QStringLiteral("filer")));
        return;
    }
    QVERIFY(rig.prompter.shown.isEmpty());
    const QString chosen = url.trimmed();
    QCOMPARE(QSettings().value(kUrlKey).toString(), chosen);
    QCOMPARE(QSettings().contains(kUrlKey), choice == QLatin1String("server"));
    QCOMPARE(rig.store->serverUrl(), chosen);
    QCOMPARE(rig.databaseLabel(), QStringLiteral("数据库：") + rig.store->describeDatabase());
    QVERIFY(rig.databaseLabel() != labelBefore);
    if (choice == QLatin1String("server")) {
        QCOMPARE(rig.databaseLabel(), QStringLiteral("数据库：") + data::serverLabel(chosen));
        QVERIFY(!rig.logsIn(QStringLiteral("filer")));
        QCOMPARE(rig.prompter.lastText(), QStringLiteral("用户名或密码不正确，请重新输入！"));
        QVERIFY(rig.logsIn(QStringLiteral("srv")));
    } else {
        QVERIFY(rig.databaseLabel().endsWith(QStringLiteral("ProSys.mdb")));
        QVERIFY(rig.logsIn(QStringLiteral("filer")));
    }
    QCOMPARE(rig.session->role, int(ProjectManager));
}

void TestConnection::testConnection_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("said"); // how the message begins
    QTest::addColumn<int>("icon");
    QTest::newRow("working") << "{url}"
                             << "连接成功。\n数据库服务器 本机（quorva@" << int(Prompter::Icon::Information);
    QTest::newRow("unreachable") << kUnreachable << kCannotConnect + QStringLiteral("\n")
                                 << int(Prompter::Icon::Critical);
    QTest::newRow("password") << "{url} password=secret2" << kPasswordRefusal << int(Prompter::Icon::Information);
    QTest::newRow("empty") << ""
                           << "请输入连接字符串！" << int(Prompter::Icon::Information);
}

// "测试连接" connects and says how that went; it never stores or changes the choice.
void TestConnection::testConnection() {
    QFETCH(QString, url);
    QFETCH(QString, said);
    QFETCH(int, icon);
    Rig rig(QStringLiteral("file"));
    url.replace(QStringLiteral("{url}"), rig.url);
    FrmDbConnection dialog(*rig.store, rig.prompter);
    QVERIFY(!child<QWidget>(&dialog, "cmdTest")->isEnabled());
    QVERIFY(!child<QWidget>(&dialog, "txtUrl")->isEnabled());
    clickNamed(&dialog, "optServer");
    QVERIFY(child<QWidget>(&dialog, "cmdTest")->isEnabled());
    QCOMPARE(child<QLineEdit>(&dialog, "txtUrl")->placeholderText(),
             QStringLiteral("host=服务器 dbname=quorva user=用户名 或 service=quorva"));
    typeInto(&dialog, "txtUrl", url);
    clickNamed(&dialog, "cmdTest");
    QVERIFY2(rig.prompter.lastText().startsWith(said), qPrintable(rig.prompter.lastText()));
    QCOMPARE(int(rig.prompter.lastIcon()), icon);
    QCOMPARE(rig.prompter.last().caption, QStringLiteral("数据库连接"));
    QVERIFY(!rig.prompter.lastText().contains(QStringLiteral("secret2")));
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(QSettings().allKeys().isEmpty());
    QVERIFY(!rig.store->onServer());
}

void TestConnection::environmentWins_data() {
    QTest::addColumn<QString>("url");
    QTest::newRow("connection string") << "{url}";
    QTest::newRow("with a password") << "{url} password=secret2";
}

// QUORVA_DB_URL decides over the stored choice; the dialog shows it read-only
// (never its password), says the environment is in force, and changes nothing.
void TestConnection::environmentWins() {
    QFETCH(QString, url);
    Rig rig(QStringLiteral("file"));
    url.replace(QStringLiteral("{url}"), rig.url);
    const QString stored = QStringLiteral("host=elsewhere dbname=other");
    QVERIFY(storeServerUrl(stored));
    qputenv("QUORVA_DB_URL", url.toUtf8());
    QCOMPARE(configuredServerUrl(), url);

    data::DataStore store(rig.paths, data::databaseKey(), configuredServerUrl());
    FrmDbConnection dialog(store, rig.prompter);
    auto* edit = child<QLineEdit>(&dialog, "txtUrl");
    QVERIFY(edit->isReadOnly());
    QVERIFY(!edit->text().contains(QStringLiteral("secret2")));
    QCOMPARE(edit->text(), url.contains(QStringLiteral("password")) ? data::serverLabel(url) : url);
    QVERIFY(child<QRadioButton>(&dialog, "optServer")->isChecked());
    QVERIFY(!child<QRadioButton>(&dialog, "optServer")->isEnabled());
    QVERIFY(!child<QRadioButton>(&dialog, "optFile")->isEnabled());
    QLabel* note = child<QLabel>(&dialog, "labEnvironment");
    QVERIFY(note->isVisibleTo(&dialog));
    QVERIFY(note->text().contains(QStringLiteral("QUORVA_DB_URL")));

    clickNamed(&dialog, "cmdTest");
    QVERIFY(rig.prompter.lastText().startsWith(QStringLiteral("连接成功。")));
    clickNamed(&dialog, "cmdOK");
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(QSettings().value(kUrlKey).toString(), stored);
    QCOMPARE(store.serverUrl(), url);

    qunsetenv("QUORVA_DB_URL");
    FrmDbConnection without(*rig.store, rig.prompter);
    QVERIFY(!child<QLabel>(&without, "labEnvironment")->isVisibleTo(&without));
    QVERIFY(child<QRadioButton>(&without, "optFile")->isEnabled());
}

void TestConnection::emptyServerNamesTheSetUp_data() {
    QTest::addColumn<QString>("via"); // "start" or the connection "dialog"
    QTest::newRow("at start") << "start";
    QTest::newRow("from the connection dialog") << "dialog";
}

// A server database without the tables: the program offers nothing (the
// register on a server is made by its owner with its accounts and rights),
// and a login names the set-up command; nothing is written to the server.
void TestConnection::emptyServerNamesTheSetUp() {
    QFETCH(QString, via);
    const bool atStart = via == QLatin1String("start");
    QString url;
    {
        QUORVA_NEED_SERVER(cluster);
        url = cluster->freshDatabase();
        // A login role of the cluster, as another register's account is.
        data::Database owner = data::Database::server(url);
        owner.exec(QStringLiteral("DO $$BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'wang') THEN "
                                  "CREATE ROLE wang LOGIN; END IF; END$$"));
        owner.exec(QStringLiteral("ALTER ROLE wang PASSWORD '%1'").arg(TestApp::kPassword));
    }
    Rig rig(atStart ? url : QStringLiteral("file"), false, !atStart);
    if (atStart) {
        QVERIFY(offerNewDatabase(rig.prompter, DatabaseLocation::of(*rig.store)));
        rig.openLogin();
    } else {
        bool seen = false;
        whenShown(
            QStringLiteral("frmDbConnection"),
            [&](QDialog* dialog) {
                choose(dialog, QStringLiteral("server"), url);
                clickNamed(dialog, "cmdOK");
                QCOMPARE(dialog->result(), int(QDialog::Accepted));
            },
            &seen);
        clickNamed(rig.login.get(), "cmdConnection");
        QVERIFY(seen);
    }
    QVERIFY2(rig.prompter.shown.isEmpty(), qPrintable(rig.prompter.lastText()));
    QVERIFY(!rig.logsIn(QStringLiteral("wang")));
    QVERIFY2(rig.prompter.lastText().startsWith(QStringLiteral("数据库服务器上还没有专家数据库。请数据库管理员用 "
                                                               "quorva-admin setup-server 建立它")),
             qPrintable(rig.prompter.lastText()));
    QVERIFY(rig.session->account.isEmpty());
    QVERIFY(data::serverIsEmpty(url));
}

// A server out of reach when the program starts: the login window names the
// server, and a login attempt says it cannot connect, with the engine's
// words, instead of refusing the name; once another database is chosen, the
// login works.
void TestConnection::unreachableServerAtStart() {
    Rig rig(kUnreachable);
    QVERIFY(offerNewDatabase(rig.prompter, DatabaseLocation::of(*rig.store)));
    QVERIFY(rig.prompter.shown.isEmpty());
    QCOMPARE(rig.databaseLabel(), QStringLiteral("数据库：数据库服务器 127.0.0.1:1（quorva）"));

    rig.login->activate(); // an activation does not connect
    QVERIFY(rig.prompter.shown.isEmpty());
    QVERIFY(!rig.logsIn(QStringLiteral("admin")));
    const QStringList lines = rig.prompter.lastText().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), kCannotConnect);
    QVERIFY2(lines.size() > 1 && !lines.at(1).isEmpty(), qPrintable(rig.prompter.lastText()));
    QCOMPARE(rig.prompter.lastIcon(), Prompter::Icon::Critical);
    QCOMPARE(rig.prompter.last().caption, QStringLiteral("登录"));
    QVERIFY(!QApplication::overrideCursor());
    rig.prompter.clear();

    bool seen = false;
    whenShown(
        QStringLiteral("frmDbConnection"),
        [&](QDialog* dialog) {
            QCOMPARE(child<QLineEdit>(dialog, "txtUrl")->text(), kUnreachable);
            choose(dialog, QStringLiteral("server"), rig.url);
            clickNamed(dialog, "cmdOK");
        },
        &seen);
    clickNamed(rig.login.get(), "cmdConnection");
    QVERIFY(seen);
    QVERIFY2(rig.prompter.shown.isEmpty(), qPrintable(rig.prompter.lastText()));
    QVERIFY(rig.logsIn(QStringLiteral("srv")));
}

QTEST_MAIN(TestConnection)
#include "test_connection.moc"
