// Login, main window, navigation panel, screen switching and the exit routine.
#include "TestApp.h"
#include "data/LoginTries.h"
#include "data/Passwords.h"
#include "data/Rekey.h"
#include "rules/DbMessages.h"
#include "shell/AppLook.h"
#include "shell/Controls.h"
#include "shell/ExitApplication.h"
#include "shell/FrmDisMsg.h"
#include "shell/FrmLeft.h"
#include "shell/FrmLogin.h"
#include "shell/Translations.h"

#include "shell/FrmNewDatabase.h"
#include "shell/MDIFrm.h"
#include "shell/Navigation.h"
#include "shell/PlaceholderScreen.h"
#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>

#include <QMenuBar>
#include <QSignalSpy>
#include <QStatusBar>

using namespace shell;

namespace {
// A screen that counts its load and activation and may hold unsaved work.
class ProbeScreen : public Screen {
public:
    // The name given here is the object name the host registers and opens the probe under, so it
    // must match the name used in registerScreen.
    ProbeScreen(Session& s, const QString& name) : Screen(s, name) {}
    // Counters raised by the host's calls, so a test can check how many times a screen was loaded,
    // activated or asked to save.
    int loads = 0, activations = 0, saves = 0;
    // Set by the test after the screen is opened, to script what the exit routine finds: whether
    // work is unsaved and whether saving it succeeds.
    bool pending = false, saveOk = true;
    bool hasPendingWork() const override { return pending; }
    // Counts every call, even one that fails; returning false (saveOk unset) is what keeps the
    // exit routine from ending the program.
    bool savePendingWork() override {
        ++saves;
        return saveOk;
    }

protected:
    void load() override { ++loads; }
    void activate() override { ++activations; }
};

// The main window's load, to the end of its reading thread.
bool loadMain(MDIFrm& main) {
    // load() returns while the reading thread is still working; qWaitFor keeps the event loop
    // running and polls loading() until it turns false, or gives up after 30 seconds and returns
    // false so the caller's QVERIFY fails instead of hanging.
    main.load();
    return QTest::qWaitFor([&] { return !main.loading(); }, 30000);
}

// One letter per label, "g" for the grey text colour (185, 185, 185) and "n" for anything else, so
// a run of entries becomes a short string that a test can compare as a whole.
QString grey(QLabel* l) { return l->palette().color(QPalette::WindowText) == QColor(185, 185, 185) ? "g" : "n"; }
} // namespace

// Each slot is a Qt Test function; a slot ending in _data supplies the rows that the slot of the
// same name runs once each.
class TestShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void login_data();
    void login();
    void loginEnterOnlyInPassword();
    void loginRemindsOfTheDefaultKey_data();
    void loginRemindsOfTheDefaultKey();
    void loginFocusFollowsTheClick();
    void loginWaitOutlastsARestart();
    void navigationGreysByRole_data();
    void navigationGreysByRole();
    void greyEntryOpensNothing();
    void entryOpensScreenOnceAndActivatesEveryTime();
    void headingShowsGroupDescription();
    void operatorStatusText_data();
    void operatorStatusText();
    void navigationPaths();
    void exitRoutine_data();
    void exitRoutine();
    void mainWindowLoadsCachesAndSurvivesMissingDatabase();
    void newDatabaseDialog_data();
    void newDatabaseDialog();
    void standardDialogsSpeakChinese();
    void damagedDatabaseIsNotWrittenTo_data();
    void damagedDatabaseIsNotWrittenTo();
    void damagedAccountsCloseTheLogin();
    void badFilesAtStart_data();
    void badFilesAtStart();
    void dropDownsFitTheWindowAndDisabledLooksDisabled();
    void previewOpensOverTheWindow_data();
    void previewOpensOverTheWindow();
};

void TestShell::login_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Besides the empty account for a refusal, message holds the exact prompt text that the
    // refusal must show.
    QTest::addColumn<QString>("account"); // empty: refused
    QTest::addColumn<QString>("message");
    QTest::newRow("manager") << "pm"
                             << "secret"
                             << "0002"
                             << "";
    // Blanks around both the typed name and the typed password are dropped before comparing, so
    // this row logs in as leader.
    QTest::newRow("blanks around") << "  leader "
                                   << " secret  "
                                   << "0003"
                                   << "";
    // Names are compared with their case, so "PM" finds no account.
    QTest::newRow("case of name") << "PM"
                                  << "secret"
                                  << ""
                                  << "用户名或密码不正确，请重新输入！";
    QTest::newRow("wrong password") << "pm"
                                    << "Secret"
                                    << ""
                                    << "用户名或密码不正确，请重新输入！";
    // The stored password "tail " keeps its trailing blank, and the typed "tail" does not match
    // it: only the typed side is trimmed.
    QTest::newRow("stored with trailing blank") << "blank"
                                                << "tail"
                                                << ""
                                                << "用户名或密码不正确，请重新输入！";
    QTest::newRow("empty user") << "  "
                                << "secret"
                                << ""
                                << "请输入用户名！";
    // A password of blanks only counts as empty and is reported as missing, not as wrong.
    QTest::newRow("empty password") << "pm"
                                    << "   "
                                    << ""
                                    << "请输入密码！";
    // Two accounts share the name "twin"; the password decides which one logs in.
    QTest::newRow("same name, second account") << "twin"
                                               << "two"
                                               << "0006"
                                               << "";
}

void TestShell::login() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, account);
    QFETCH(QString, message);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    // Extra accounts for the trailing-blank and shared-name rows, added on top of the standard
    // users before the file is finished.
    b->addUser(QStringLiteral("空格"), QStringLiteral("blank"), QStringLiteral("tail "), QStringLiteral("1"));
    b->addUser(QStringLiteral("甲"), QStringLiteral("twin"), QStringLiteral("one"), QStringLiteral("1"));
    b->addUser(QStringLiteral("乙"), QStringLiteral("twin"), QStringLiteral("two"), QStringLiteral("2"));
    b->finish();
    // Started with no account, since the login window is what sets one.
    app.start(QString());
    FrmLogin login(app.session());
    QSignalSpy spy(&login, &FrmLogin::loggedIn);
    login.activate();
    typeInto(&login, "Text1", user);
    typeInto(&login, "Text2", password);
    clickNamed(&login, "cmdOK");
    // loggedIn is emitted exactly once for a good login and never for a refusal.
    QCOMPARE(spy.count(), account.isEmpty() ? 0 : 1);
    if (!account.isEmpty()) {
        QCOMPARE(app.session().account, account);
        QVERIFY(app.prompter.shown.isEmpty());
        return;
    }
    QCOMPARE(app.prompter.lastText(), message);
    QCOMPARE(app.prompter.last().caption, QStringLiteral("登录"));
    const bool refusal = message.startsWith(QStringLiteral("用户名或密码"));
    // A wrong name or password is a Critical message; a missing entry is only Information.
    QCOMPARE(app.prompter.lastIcon(), refusal ? Prompter::Icon::Critical : Prompter::Icon::Information);
    // After a refusal the user-name box holds its trimmed text, all selected so that typing
    // replaces it, and the password box keeps exactly what was typed.
    if (refusal) {
        auto* text1 = child<QLineEdit>(&login, "Text1");
        QCOMPARE(text1->selectedText(), user.trimmed());
        QCOMPARE(child<QLineEdit>(&login, "Text2")->text(), password);
    }
}

// A click into the password box that also activates the window leaves the
// focus there; a plain activation puts it in the user-name box.
void TestShell::loginFocusFollowsTheClick() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    app.start(QString());
    FrmLogin login(app.session());
    login.show();
    // Waits until the window is really active, since focus only moves inside an active window.
    QVERIFY(QTest::qWaitForWindowActive(&login));
    login.activate();
    QVERIFY(child<QLineEdit>(&login, "Text1")->hasFocus());
    QTest::mouseClick(child<QLineEdit>(&login, "Text2"), Qt::LeftButton);
    QVERIFY(child<QLineEdit>(&login, "Text2")->hasFocus());
    // Sends the activation event by hand, as a click that also activates the window would, to show
    // that it does not pull focus back to the user-name box.
    QEvent activation(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&login, &activation);
    QVERIFY(child<QLineEdit>(&login, "Text2")->hasFocus());
}

// Six wrong passwords for one name, then the program starts again: the
// login window of the new run still makes that name wait (the count is in
// the file), shown as a message, while another name logs in.
void TestShell::loginWaitOutlastsARestart() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    // Each try builds its own Session and FrmLogin over the given store, so nothing kept in a
    // window carries over between tries; only the store's file does.
    const auto tryLogin = [&app](data::DataStore& store, const QString& user, const QString& password) {
        Session session(store, app.prompter);
        FrmLogin login(session);
        login.activate();
        typeInto(&login, "Text1", user);
        typeInto(&login, "Text2", password);
        QSignalSpy spy(&login, &FrmLogin::loggedIn);
        clickNamed(&login, "cmdOK");
        return spy.count() == 1;
    };
    const QString wrong = QStringLiteral("用户名或密码不正确，请重新输入！");
    {
        // The block scope ends this store before nextRun opens the same paths, which stands for
        // the program stopping and starting again.
        data::DataStore firstRun(app.paths);
        for (int i = 0; i < 5; ++i) {
            QVERIFY(!tryLogin(firstRun, QStringLiteral("pm"), QStringLiteral("guess")));
            QCOMPARE(app.prompter.lastText(), wrong);
        }
        // The failures are counted per name in the store, which is what lets the count outlive the
        // first run.
        QCOMPARE(data::readLoginTry(firstRun, QStringLiteral("pm")).failures, 5);
        // The sixth failure after the first wait: the next wait is two
        // seconds, time enough for the restart below.
        QTest::qWait(1100);
        QVERIFY(!tryLogin(firstRun, QStringLiteral("pm"), QStringLiteral("guess")));
        QCOMPARE(app.prompter.lastText(), wrong);
    }
    // A new store over the same files: the program's second run.
    data::DataStore nextRun(app.paths);
    // Even the right password is refused, because the wait the sixth failure started has not yet
    // run out.
    QVERIFY(!tryLogin(nextRun, QStringLiteral("pm"), TestApp::kPassword));
    QVERIFY2(app.prompter.lastText().startsWith(QStringLiteral("登录失败次数过多，请在")),
             qPrintable(app.prompter.lastText()));
    QCOMPARE(app.prompter.lastIcon(), Prompter::Icon::Information);
    // The wait applies to one name only: leader, with no failures, logs straight in.
    QVERIFY(tryLogin(nextRun, QStringLiteral("leader"), TestApp::kPassword));
}

void TestShell::loginEnterOnlyInPassword() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    app.start(QString());
    FrmLogin login(app.session());
    QSignalSpy spy(&login, &FrmLogin::loggedIn);
    login.activate();
    typeInto(&login, "Text1", "leader");
    typeInto(&login, "Text2", "secret");
    // Return in the user-name box does not submit the form.
    QTest::keyClick(child<QLineEdit>(&login, "Text1"), Qt::Key_Return);
    QCOMPARE(spy.count(), 0);
    QTest::keyClick(child<QLineEdit>(&login, "Text2"), Qt::Key_Return);
    QCOMPARE(spy.count(), 1);
    // leader's account carries role 2.
    QCOMPARE(app.session().role, 2);
}

void TestShell::loginRemindsOfTheDefaultKey_data() {
    QTest::addColumn<QString>("key"); // the file's key, as QUORVA_DB_KEY gives it
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("reminded");
    // The key the program uses when none is set; only an administrator logging into a file under
    // exactly this key is reminded.
    const QString published = data::defaultDatabaseKey();
    QTest::newRow("administrator, the published key") << published << "admin" << true;
    QTest::newRow("administrator, a key of its own") << "eigener-Schluessel" << "admin" << false;
    QTest::newRow("project manager, the published key") << published << "pm" << false;
    QTest::newRow("company leader, the published key") << published << "leader" << false;
}

// After an administrator's login to a file still under the published key,
// one information message names the command that changes it; the login
// goes on either way.
void TestShell::loginRemindsOfTheDefaultKey() {
    QFETCH(QString, key);
    QFETCH(QString, user);
    QFETCH(bool, reminded);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    // For a row whose key differs from the one the builder wrote with, the file is rekeyed to the
    // row's key, and the file named by keptAs in the result is removed.
    if (key != data::databaseKey())
        QFile::remove(data::rekeyDatabaseFile(app.paths.database(), data::databaseKey(), key).keptAs);
    // The store opens with the row's key, as a workstation whose QUORVA_DB_KEY holds it would.
    data::DataStore store(app.paths, key);
    Session session(store, app.prompter);
    FrmLogin login(session);
    QSignalSpy spy(&login, &FrmLogin::loggedIn);
    login.activate();
    typeInto(&login, "Text1", user);
    typeInto(&login, "Text2", TestApp::kPassword);
    clickNamed(&login, "cmdOK");
    QCOMPARE(spy.count(), 1);
    if (!reminded) {
        QVERIFY(app.prompter.shown.isEmpty());
        return;
    }
    // Exactly one message, and the login itself went on (the spy above counted one).
    QCOMPARE(app.prompter.shown.size(), 1);
    QCOMPARE(app.prompter.lastIcon(), Prompter::Icon::Information);
    QCOMPARE(app.prompter.last().caption, QStringLiteral("登录"));
    QCOMPARE(app.prompter.lastText(),
             QStringLiteral("专家库文件仍在使用公开的默认密钥，请尽快用 quorva-admin rekey 更换密钥，"
                            "并把新密钥设置到各工作站的 QUORVA_DB_KEY。"));
}

void TestShell::navigationGreysByRole_data() {
    QTest::addColumn<int>("role");
    // Each pattern has 21 letters, one per entry, in index order.
    QTest::addColumn<QString>("pattern"); // by lab1_0 index 0..20: g grey, n normal
    QTest::newRow("administrator") << 0 << "nnnnnnnnnnnngnngnnnnn";
    QTest::newRow("manager") << 1 << "ngngggnnnnnnnnnnnngng";
    QTest::newRow("leader") << 2 << "ngngggnngnnngnngnngnn";
    // An unknown role greys everything leader's pattern greys and also the last entry, index 20,
    // the only letter that differs.
    QTest::newRow("unknown role") << 7 << "ngngggnngnnngnngnngng";
}

void TestShell::navigationGreysByRole() {
    QFETCH(int, role);
    QFETCH(QString, pattern);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    app.start();
    // The role is set after start and before load, so the panel greys its entries by this role.
    app.session().role = role;
    FrmLeft left(app.session());
    left.load();
    QString got;
    // Builds the pattern from entries 0 through 20 in order.
    for (int i = 0; i < 21; ++i)
        got += grey(left.entry(i));
    QCOMPARE(got, pattern);
}

void TestShell::greyEntryOpensNothing() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    app.start(QStringLiteral("0003")); // leader
    FrmLeft left(app.session());
    left.load();
    // Entry 3 is grey for leader, so the click must change nothing.
    left.entryClicked(3); // 部门设置
    // No screen was loaded and no message explained the refusal.
    QVERIFY(app.host().loaded().isEmpty());
    QVERIFY(app.prompter.shown.isEmpty());
    // It keeps the highlight background and the grey text.
    QCOMPARE(left.entry(3)->palette().color(QPalette::Window), QColor(0, 0, 129));
    QCOMPARE(grey(left.entry(3)), QStringLiteral("g"));
}

void TestShell::entryOpensScreenOnceAndActivatesEveryTime() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    app.start();
    ProbeScreen* probe = nullptr;
    // The factory replaces the real screen under frmExpertList and keeps a pointer to the probe it
    // builds, so the test can read the probe's counters.
    app.host().registerScreen(QStringLiteral("frmExpertList"), [&](Session& s) {
        probe = new ProbeScreen(s, QStringLiteral("frmExpertList"));
        return probe;
    });
    FrmLeft left(app.session());
    left.load();
    // Open, switch to another entry, come back: the host keeps the screen it built, so load runs
    // once while activate runs on each visit.
    left.entryClicked(7); // 专家列表
    left.entryClicked(3); // 部门设置 (a placeholder here)
    left.entryClicked(7);
    QVERIFY(probe);
    QCOMPARE(probe->loads, 1);
    QCOMPARE(probe->activations, 2);
    QCOMPARE(app.host().current(), probe);
    // Opening through the panel also records where the user is in the session.
    QCOMPARE(app.session().navState, shell::NavState::ExpertList);
    QCOMPARE(labelText(probe, "labPath"), QStringLiteral("专家列表"));
    // The status panel shows the login date as yyyy/MM/dd, taken from today's date.
    QCOMPARE(labelText(probe, "StatusBar1_panel1"),
             QStringLiteral("登录日期: ") + QDate::currentDate().toString("yyyy/MM/dd"));
}

void TestShell::headingShowsGroupDescription() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    app.start();
    // The panel is registered by hand so the host opens the real FrmDisMsg.
    app.host().registerScreen(QStringLiteral("frmDisMsg"), [](Session& s) { return new FrmDisMsg(s); });
    auto* panel = qobject_cast<FrmDisMsg*>(app.host().open(QStringLiteral("frmDisMsg")));
    QCOMPARE(labelText(panel, "labTitle"), QStringLiteral("系统配置"));
    QCOMPARE(labelText(panel, "labT_Sub(1)"), QStringLiteral("● 数据的导入与导出"));
    // showGroup rewrites the heading and the item lines for another group.
    panel->showGroup(10);
    QCOMPARE(labelText(panel, "labTitle"), QStringLiteral("项目管理"));
    QCOMPARE(labelText(panel, "labT_Sub(0)"), QStringLiteral("● 项目列表"));
    QCOMPARE(labelText(panel, "labT_Text(2)"), QStringLiteral("帮助用户快速地检索到所感兴趣的项目信息"));
    // A group with fewer items clears the lines it does not use, so a later label reads empty
    // instead of keeping the previous group's text.
    panel->showGroup(16);
    QCOMPARE(labelText(panel, "labT_Sub(1)"), QString());
    panel->showGroup(19);
    QCOMPARE(labelText(panel, "labTitle"), QStringLiteral("统计分析"));
    QCOMPARE(labelText(panel, "labT_Sub(0)"), QStringLiteral("● 统计分析"));
    QVERIFY(labelText(panel, "labT_Text(0)").contains(QStringLiteral("公平")));
    QCOMPARE(labelText(panel, "labT_Sub(1)"), QString());
}

void TestShell::operatorStatusText_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("text");
    QTest::newRow("leader") << "0003"
                            << "操作员: 领导丙 (公司领导)";
    // Account 0009 has no staff row, so the name part is empty and two blanks remain before the
    // role in brackets.
    QTest::newRow("no staff row") << "0009"
                                  << "操作员:  (项目经理)";
}

void TestShell::operatorStatusText() {
    QFETCH(QString, account);
    QFETCH(QString, text);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    // Unlike addUser, this adds an account under a given number (0009) without a staff row.
    b->addAccount(QStringLiteral("0009"), QStringLiteral("ghost"), QStringLiteral("x"), QStringLiteral("1"));
    b->finish();
    app.start(account);
    FrmLeft left(app.session());
    left.load();
    // The status text is built when the panel loads, from the session's account and role.
    QCOMPARE(labelText(&left, "StatusBar1_panel1"), text);
}

void TestShell::navigationPaths() {
    // navPath joins the steps leading to a state with " -> "; a state reached straight from the
    // panel has a single step.
    QCOMPARE(navPath(navStateOf(21)), QStringLiteral("专家列表 -> 查看 -> 参与项目"));
    QCOMPARE(navPath(navStateOf(13)), QStringLiteral("抽取专家"));
    QCOMPARE(navPath(navStateOf(25)), QStringLiteral("项目列表 -> 修改 -> 抽取专家详细"));
    QCOMPARE(navPath(navStateOf(27)), QStringLiteral("统计分析"));
    // A number past the table maps to a state with no path, giving an empty string rather than a
    // failure.
    QCOMPARE(navPath(navStateOf(28)), QString()); // the first number past the table
}

void TestShell::exitRoutine_data() {
    QTest::addColumn<bool>("pending");
    // answer is the reply queued for the save question; it is used only when work is pending.
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("saveOk");
    QTest::addColumn<int>("saves");
    QTest::addColumn<bool>("ended");
    QTest::newRow("nothing pending") << false << false << true << 0 << true;
    QTest::newRow("pending, yes") << true << true << true << 1 << true;
    QTest::newRow("pending, no") << true << false << true << 0 << true;
    // A failed save stops the exit: the program goes on.
    QTest::newRow("pending, save fails") << true << true << false << 1 << false;
}

void TestShell::exitRoutine() {
    QFETCH(bool, pending);
    QFETCH(bool, answer);
    QFETCH(bool, saveOk);
    QFETCH(int, saves);
    QFETCH(bool, ended);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    app.start(QStringLiteral("0002"));
    ProbeScreen* probe = nullptr;
    app.host().registerScreen(QStringLiteral("frmNewPro"), [&](Session& s) {
        probe = new ProbeScreen(s, QStringLiteral("frmNewPro"));
        return probe;
    });
    // Opened with its navigation state, as the panel would.
    app.host().open(QStringLiteral("frmNewPro"), shell::NavState::NewPro);
    probe->pending = pending;
    probe->saveOk = saveOk;
    // Replies are queued before the exit routine runs, and the prompter hands them out as
    // questions are asked.
    if (pending)
        answer ? app.prompter.yes() : app.prompter.no();
    // The saves counted so far, so only saves made by the exit routine are compared.
    const int savesBefore = probe->saves;
    // ExitApplication reports whether the program ended, and the session's end hook must agree
    // with it.
    QCOMPARE(ExitApplication(app.session()), ended);
    QCOMPARE(app.programEnded, ended);
    if (pending)
        QCOMPARE(app.prompter.shown.first().text, QStringLiteral("您有未完成的新项目,是否需要保存"));
    else
        QVERIFY(app.prompter.shown.isEmpty());
    // The probe is read only when the program goes on, since an ended run leaves the host with no
    // loaded screens (checked below).
    if (!ended)
        QCOMPARE(probe->saves - savesBefore, saves);
    QCOMPARE(app.prompter.unexpected, 0);
    // The host drops its screens exactly when the program ends.
    QCOMPARE(app.host().loaded().isEmpty(), ended);
}

void TestShell::mainWindowLoadsCachesAndSurvivesMissingDatabase() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("专家一"));
    b->addProject(QStringLiteral("项目一"));
    b->finish();
    {
        // A project's bidders and a draw record the program must know from the start.
        data::Database db(app.paths.database(), data::databaseKey());
        // Rows written straight to the file after the builder finished, so they can only reach the
        // caches by reading the file.
        db.exec(QStringLiteral("INSERT INTO project_bidder VALUES ('0001', '甲公司')"));
        db.exec(QStringLiteral("INSERT INTO draw_record (\"Id\", \"pro_Id\") VALUES ('000001', '0001')"));
    }
    // The store is opened only after the inserts above, so its caches start empty.
    data::DataStore store(app.paths);
    Session session(store, app.prompter);
    session.account = QStringLiteral("0001");
    session.role = 0;
    {
        MDIFrm main(session);
        QSignalSpy loaded(&main, &MDIFrm::loaded);
        main.load();
        // The window is there at once, says it is reading and takes no
        // input; the caches are not touched until the read is over.
        QVERIFY(main.loading());
        QVERIFY(!main.centralWidget()->isEnabled());
        QVERIFY(!main.menuBar()->isEnabled());
        QVERIFY(!main.statusBar()->isHidden());
        QCOMPARE(main.findChild<QLabel*>(QStringLiteral("labLoading"))->text(),
                 QStringLiteral("正在读取专家库，请稍候…"));
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        QCOMPARE(store.expertMsg.count(), 0);
        // loaded is emitted when the read is over; everything after this checks the state the
        // window settles in.
        QVERIFY(loaded.wait(30000));
        QVERIFY(!main.loading());
        QVERIFY(main.centralWidget()->isEnabled());
        QVERIFY(main.menuBar()->isEnabled());
        QVERIFY(main.statusBar()->isHidden());
        QVERIFY(!QApplication::overrideCursor());
        // All the caches are filled together: experts, bidders, draw records and the provinces the
        // file holds.
        QCOMPARE(store.expertMsg.count(), 1);
        QCOMPARE(store.projectBidder.count(), 1);
        QCOMPARE(store.drawRecord.count(), 1);
        QCOMPARE(store.resourceProvince.count(), 32);
        // After loading, the window shows the group description screen.
        QCOMPARE(main.host().current()->objectName(), QStringLiteral("frmDisMsg"));
        QVERIFY(app.prompter.shown.isEmpty());
        // Screens are closed while the window still exists.
        main.host().closeAll();
    }
    // The second window meets a file that is gone and must report it as a Critical message.
    QVERIFY(QFile::remove(app.paths.database()));
    data::DataStore missing(app.paths);
    Session s2(missing, app.prompter);
    s2.role = 0;
    MDIFrm main(s2);
    QVERIFY(loadMain(main)); // says what is wrong instead of crashing
    QCOMPARE(app.prompter.lastIcon(), Prompter::Icon::Critical);
    QVERIFY(app.prompter.lastText().contains(QStringLiteral("不存在")));
    main.host().closeAll();
}

void TestShell::damagedDatabaseIsNotWrittenTo_data() {
    QTest::addColumn<int>("role");
    // Only for the administrator: whether the answer to the restore question is yes.
    QTest::addColumn<bool>("restore");
    QTest::newRow("administrator restores") << 0 << true;
    QTest::newRow("administrator ends") << 0 << false;
    QTest::newRow("project manager") << 1 << false;
}

// The register cannot be read: the user is told the file is damaged, nothing
// more is written to it, and the administrator is offered the restore.
void TestShell::damagedDatabaseIsNotWrittenTo() {
    QFETCH(int, role);
    QFETCH(bool, restore);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    // Three hundred experts with long resumes make the file span enough pages that damaging a
    // middle page hits register data.
    for (int i = 0; i < 300; ++i)
        b->addExpert(QStringLiteral("专家%1").arg(i), {{"Resume", QString(100, QChar(u'历'))}});
    b->finish();
    damageMiddlePage(app.paths.database());
    // The damaged bytes are kept so that any later write to the file shows up in the comparison at
    // the end.
    const QByteArray damaged = [&] {
        QFile f(app.paths.database());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    data::DataStore store(app.paths);
    Session session(store, app.prompter);
    bool ended = false;
    // The end hook records the end instead of quitting the test process.
    session.endProgram = [&] { ended = true; };
    session.role = role;
    MDIFrm main(session);
    // A placeholder stands in for the data import and export screen so that the restore path has
    // something to open.
    main.host().registerScreen(QStringLiteral("frmDataInOut"),
                               [](Session& s) { return new PlaceholderScreen(s, QStringLiteral("frmDataInOut")); });
    // Only the administrator is asked; a project manager gets the Critical message with no
    // question.
    if (role == 0)
        restore ? app.prompter.yes() : app.prompter.no();
    QVERIFY(loadMain(main));
    QVERIFY(app.prompter.lastText().startsWith(data::DataStore::kDamagedText));
    QCOMPARE(app.prompter.lastIcon(), role == 0 ? Prompter::Icon::Question : Prompter::Icon::Critical);
    // The program ends unless the administrator chose the restore.
    QCOMPARE(ended, !restore);
    if (restore)
        QCOMPARE(main.host().current()->objectName(), QStringLiteral("frmDataInOut"));
    QVERIFY(store.damaged());
    // Opening a piece of work on the damaged store must throw, and the error must describe itself
    // with the damage text.
    try {
        data::Work work(store);
        QFAIL("a piece of work was opened on the damaged file");
    } catch (const data::DbError& e) {
        QCOMPARE(rules::describe(e), data::DataStore::kDamagedText);
    }
    QFile f(app.paths.database());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The file is byte for byte what it was after the damage.
    QCOMPARE(f.readAll(), damaged);
    main.host().closeAll();
}

void TestShell::badFilesAtStart_data() {
    QTest::addColumn<QString>("kind");
    // kind selects how spoilDatabase ruins the file; said is the start of the one message
    // expected.
    QTest::addColumn<QString>("said"); // how the first message begins
    QTest::newRow("empty file") << "empty"
                                << "数据库文件“ProSys.mdb”不完整";
    QTest::newRow("truncated") << "truncated"
                               << "数据库文件“ProSys.mdb”不完整";
    QTest::newRow("damaged page") << "damaged"
                                  << "专家数据库文件已损坏";
    QTest::newRow("plain SQLite") << "plain"
                                  << "数据库文件“ProSys.mdb”无法打开";
    QTest::newRow("wrong key") << "wrongkey"
                               << "数据库文件“ProSys.mdb”无法打开";
    QTest::newRow("missing table") << "notable"
                                   << "数据库中缺少数据表“login_pwd”";
    // A folder in the file's place: the path exists but cannot be opened as a file.
    QTest::newRow("a folder") << "folder"
                              << "无法打开数据库文件“ProSys.mdb”";
}

// A damaged or foreign file in the database's place at start: the login
// (and for a readable one the main window) says what is wrong in one clear
// message, nothing crashes, and the file is left exactly as it was.
void TestShell::badFilesAtStart() {
    QFETCH(QString, kind);
    QFETCH(QString, said);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    for (int i = 0; i < 300; ++i)
        b->addExpert(QStringLiteral("专家%1").arg(i), {{"Resume", QString(100, QChar(u'历'))}});
    b->finish();
    const QString path = app.paths.database();
    spoilDatabase(path, kind);
    // A path that cannot be read as a file yields a fixed marker, so a folder still compares equal
    // before and after.
    auto bytes = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(not a file)");
    };
    const QByteArray before = bytes();

    data::DataStore store(app.paths);
    Session session(store, app.prompter);
    // A no-op end hook keeps the test running if the program is told to end.
    session.endProgram = [] {};
    FrmLogin login(session);
    login.show();
    login.activate();
    // The login showed nothing, so the accounts were readable; the main window then has to meet
    // the damage in the rest of the file.
    if (app.prompter.shown.isEmpty()) {
        // The accounts read: the main window meets the damage.
        session.account = QStringLiteral("0002");
        session.role = ProjectManager;
        MDIFrm main(session);
        QVERIFY(loadMain(main));
        main.host().closeAll();
    }
    // Exactly one message over the login and the main window together.
    QCOMPARE(app.prompter.shown.size(), 1);
    QCOMPARE(app.prompter.lastIcon(), Prompter::Icon::Critical);
    QVERIFY2(app.prompter.lastText().startsWith(said), qPrintable(app.prompter.lastText()));
    QCOMPARE(bytes(), before);
}

// Accounts that cannot be read: one message, and the login closes.
void TestShell::damagedAccountsCloseTheLogin() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->finish();
    // Damage the page the accounts table starts on.
    qint64 page = 0, pageSize = 0;
    {
        data::Database db(app.paths.database(), data::databaseKey());
        // rootpage is the number of the first page of the accounts table.
        data::Statement st = db.prepare(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'login_pwd'"));
        QVERIFY(st.step());
        page = st.text(0).toLongLong();
        data::Statement size = db.prepare(QStringLiteral("PRAGMA page_size"));
        QVERIFY(size.step());
        pageSize = size.text(0).toLongLong();
    }
    {
        QFile f(app.paths.database());
        QVERIFY(f.open(QIODevice::ReadWrite));
        // SQLite numbers pages from 1, so page N starts at (N - 1) * pageSize; with page 3 and
        // 4096-byte pages that is 8192, plus 200 lands inside the page past its header, at 8392.
        QVERIFY(f.seek((page - 1) * pageSize + 200));
        f.write(QByteArray(64, '\x5a'));
    }
    data::DataStore store(app.paths);
    Session session(store, app.prompter);
    FrmLogin login(session);
    QSignalSpy cancelled(&login, &FrmLogin::cancelled);
    login.show();
    login.activate();
    // The login closes itself by emitting cancelled once, right when it is activated.
    QCOMPARE(cancelled.count(), 1);
    QVERIFY(app.prompter.lastText().startsWith(data::DataStore::kDamagedText));
}

// A pick-list with a very long item in a narrow window: its drop-down stays
// inside the window, cuts the item with "…" and shows the whole text as a
// tooltip; a disabled input is drawn grey on grey.
void TestShell::dropDownsFitTheWindowAndDisabledLooksDisabled() {
    // The program's look is applied first, so the palettes checked below are the program's.
    shell::applyAppLook(*qApp);
    QWidget window;
    window.resize(420, 300);
    auto* combo = shell::namedChoice(QStringLiteral("comPart"), &window);
    // A name of 61 characters, far wider than the 200-pixel combo and the 420-pixel window.
    const QString longName = QString(60, QChar(u'部')) + QStringLiteral("门");
    shell::fillChoice(combo, {QStringLiteral("办公室"), longName});
    combo->setGeometry(10, 10, 200, 28);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    combo->showPopup();
    QWidget* popup = combo->view()->window();
    // The popup is shown through the event loop, so its visibility is polled.
    QTRY_VERIFY(popup->isVisible());
    QVERIFY2(popup->width() <= window.width(), qPrintable(QString::number(popup->width())));
    // The popup is compared in screen coordinates against the window's left and right edges.
    const int left = window.mapToGlobal(QPoint(0, 0)).x();
    QVERIFY(popup->x() >= left && popup->x() + popup->width() <= left + window.width());
    QCOMPARE(combo->view()->textElideMode(), Qt::ElideRight);
    // The full text is kept as the item's tooltip, while the view cuts it off on the right.
    QCOMPARE(combo->itemData(1, Qt::ToolTipRole).toString(), longName);
    combo->hidePopup();

    auto* edit = shell::namedEdit(QStringLiteral("txtDis(0)"), &window);
    const QPalette p = edit->palette();
    // Disabled text and background both differ from the active colours, so a disabled input looks
    // different from an enabled one.
    QVERIFY(p.color(QPalette::Disabled, QPalette::Text) != p.color(QPalette::Active, QPalette::Text));
    QVERIFY(p.color(QPalette::Disabled, QPalette::Base) != p.color(QPalette::Active, QPalette::Base));
}

void TestShell::previewOpensOverTheWindow_data() {
    QTest::addColumn<QRect>("window");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("preview");
    const QRect screen(0, 0, 1920, 1040);
    // A window that fits on the screen gives a preview of exactly its own size and position.
    QTest::newRow("window in the middle") << QRect(200, 100, 1280, 820) << screen << QRect(200, 100, 1280, 820);
    // A window larger than the screen is cut down to the available area.
    QTest::newRow("window larger than the screen") << QRect(0, 0, 2500, 1400) << screen << screen;
    // The window is shifted to fit: its right edge 1200 + 1280 = 2480 passes 1920, so x = 1920 -
    // 1280 = 640; its bottom 600 + 820 = 1420 passes 1040, so y = 1040 - 820 = 220.
    QTest::newRow("window partly off the screen")
        << QRect(1200, 600, 1280, 820) << screen << QRect(640, 220, 1280, 820);
    // The available area starts at x = 1920 and the window fits inside it, so nothing moves.
    QTest::newRow("second screen") << QRect(2000, 50, 800, 600) << QRect(1920, 0, 1280, 1000)
                                   << QRect(2000, 50, 800, 600);
}

// The print preview is no larger than the program's window and opens over it.
void TestShell::previewOpensOverTheWindow() {
    QFETCH(QRect, window);
    QFETCH(QRect, available);
    QFETCH(QRect, preview);
    // previewGeometry is a pure function of the two rectangles; no window is shown.
    QCOMPARE(previewGeometry(window, available), preview);
}

void TestShell::newDatabaseDialog_data() {
    QTest::addColumn<QString>("staff");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("again");
    // For a refused row, message is the exact prompt that must be shown.
    QTest::addColumn<QString>("message"); // empty: created and logs in
    QTest::newRow("complete") << "王五"
                              << "wang"
                              << "pw 1 long"
                              << "pw 1 long"
                              << "";
    // "pw 1" is four characters, under the minimum the message names; "pw 1 long" in the complete
    // row is nine, blanks included.
    QTest::newRow("password too short") << "王五"
                                        << "wang"
                                        << "pw 1"
                                        << "pw 1"
                                        << "密码太短：至少要有 8 个字符，请输入更长的密码。";
    // This row and the next three use "pw", which is also too short, so a missing or mismatched
    // entry must be reported before the length.
    QTest::newRow("no staff name") << "  "
                                   << "wang"
                                   << "pw"
                                   << "pw"
                                   << "请输入员工姓名！";
    QTest::newRow("no user name") << "王五"
                                  << ""
                                  << "pw"
                                  << "pw"
                                  << "请输入用户名！";
    QTest::newRow("no password") << "王五"
                                 << "wang"
                                 << " "
                                 << " "
                                 << "请输入密码！";
    QTest::newRow("typed differently") << "王五"
                                       << "wang"
                                       << "pw1"
                                       << "pw2"
                                       << "两次输入的密码不一致，请重新输入！";
}

void TestShell::newDatabaseDialog() {
    QFETCH(QString, staff);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, again);
    QFETCH(QString, message);
    // A fresh empty folder, so the dialog creates the file instead of finding one there.
    QTemporaryDir dir;
    const data::AppPaths paths(dir.path());
    ScriptedPrompter prompter;
    // The dialog gets the prompter, the path to create and the key to create it under.
    FrmNewDatabase dialog(prompter, paths.database(), data::databaseKey());
    typeInto(&dialog, "txtStaffName", staff);
    typeInto(&dialog, "txtUserName", user);
    typeInto(&dialog, "txtPassword", password);
    typeInto(&dialog, "txtPassword2", again);
    clickNamed(&dialog, "cmdOK");
    // The file exists only after a successful dialog; a refused entry writes nothing.
    QCOMPARE(QFile::exists(paths.database()), message.isEmpty());
    if (!message.isEmpty()) {
        QCOMPARE(prompter.lastText(), message);
        return;
    }
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // The first administrator logs in with what was typed; nothing else can.
    data::DataStore store(paths);
    Session session(store, prompter);
    FrmLogin login(session);
    QSignalSpy spy(&login, &FrmLogin::loggedIn);
    login.activate();
    typeInto(&login, "Text1", user);
    typeInto(&login, "Text2", password);
    clickNamed(&login, "cmdOK");
    QCOMPARE(spy.count(), 1);
    QCOMPARE(session.role, 0);
    // The new file holds exactly the one account the dialog created.
    QCOMPARE(store.loginPwd.count(), 1);
}

// Qt's own dialogs carry Chinese texts once the translations are loaded.
void TestShell::standardDialogsSpeakChinese() {
    // Returns true only when the translations were loaded into the application.
    QVERIFY(shell::installQtTranslations(*QCoreApplication::instance()));
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quorva"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    // The Yes button's text may carry an "(&Y)" shortcut suffix, which is removed before
    // comparing.
    QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QStringLiteral("(&Y)")), QStringLiteral("是"));
    QCOMPARE(box.button(QMessageBox::Cancel)->text(), QStringLiteral("取消"));
    QFileDialog dialog(nullptr, QStringLiteral("打开"), QDir::tempPath());
    // Qt's own dialog, not the platform's, so its buttons and labels exist as child widgets to
    // inspect.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    auto* buttons = dialog.findChild<QDialogButtonBox*>();
    QVERIFY(buttons);
    QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    auto* label = dialog.findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    QVERIFY(label);
    // The file name label must no longer carry the English text.
    QVERIFY2(!label->text().contains(QStringLiteral("File name")), qPrintable(label->text()));
}

// Creates the application the widget tests need and runs every slot; the moc include supplies the
// meta-object code for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestShell)
#include "test_shell.moc"
