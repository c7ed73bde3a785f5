// The account screen and the password dialog, driven through their widgets
// against a real database file.
#include "OrgTestSupport.h"
#include "data/Passwords.h"
#include "data/ValueHelpers.h"
#include "org/screens/FrmChangePwd.h"
#include "shell/FrmLogin.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

using namespace data;

namespace {

// Object name of the account screen, opened with NavState::Limits.
const QString kLimits = QStringLiteral("frmLimits");

// Department 0001 with admin (0001), pm (0002) and leader (0003); 财务部 with
// 会计丁 (0004, no account); 空部门 without staff.
void organisation(sample::Builder& b) {
    TestApp::addStandardUsers(b);
    b.addDepartment(QStringLiteral("财务部"));
    // Age and Mobile reappear on the account screen as 41 and 139 once this staff member has an
    // account.
    b.addStaff(QStringLiteral("会计丁"), QStringLiteral("0002"),
               {{QStringLiteral("Age"), QStringLiteral("41")}, {QStringLiteral("Mobile"), QStringLiteral("139")}});
    b.addDepartment(QStringLiteral("空部门"));
}

// Does nothing when no combo of that name exists; setCurrentIndex emits the change signals a
// user's choice would.
void choose(QObject* root, const QString& combo, int index) {
    if (auto* c = child<QComboBox>(root, combo))
        c->setCurrentIndex(index);
}

// Joins label arrays 2 to 8 of slot i with '|', the cells under the captions from 姓名 to 联系电话.
QString shownRow(QObject* screen, int i) {
    QStringList cells;
    for (int a = 2; a <= 8; ++a)
        cells << labelText(screen, QStringLiteral("lab%1(%2)").arg(a).arg(i));
    return cells.join(QLatin1Char('|'));
}

// A missing line edit reads as empty.
QString lineText(QObject* root, const QString& name) {
    auto* e = child<QLineEdit>(root, name);
    return e ? e->text() : QString();
}

// Whether the user logs in. An administrator is also reminded that the
// test's file is still under the published key (the login window's own
// tests look at that message).
bool logsIn(TestApp& app, const QString& user, const QString& password) {
    // Uses the same session as the application, so a successful login here changes session().role,
    // which the check below reads.
    shell::FrmLogin login(app.session());
    typeInto(&login, QStringLiteral("Text1"), user);
    typeInto(&login, QStringLiteral("Text2"), password);
    // Role 0 counts as logged in only if the last message shown holds the reminder named in the
    // comment above.
    return login.login()
           && (app.session().role != 0 || app.prompter.lastText().contains(QStringLiteral("quorva-admin rekey")));
}

} // namespace

class TestAccounts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void limitsScreenCaptionsAndList();
    void grantRefusals_data();
    void grantRefusals();
    void grantStoresHashOfWholePassword();
    void enterInConfirmationGrants();
    void revokeAsksAndRemoves();
    void accountWithoutStaffIsListedAndRevocable();
    void activationRefillsChoices();

    void passwordDialogNeverShowsPassword();
    void passwordDialogRefusals_data();
    void passwordDialogRefusals();
    void passwordDialogSaves_data();
    void passwordDialogSaves();
    void passwordDialogVanishedAccount();
    void passwordDialogOpensThroughHost();
};

// ---- frmLimits --------------------------------------------------------------

void TestAccounts::limitsScreenCaptionsAndList() {
    // A fresh database and screen per test, so one test's accounts never reach another.
    auto app = startApp(organisation);
    shell::Screen* s = openScreen(*app, kLimits, shell::NavState::Limits);
    QCOMPARE(labelText(s, QStringLiteral("labTitle")), QStringLiteral("用户权限设置"));
    QCOMPARE(labelText(s, QStringLiteral("labPath")), QStringLiteral("用户权限设置"));
    QCOMPARE(labelText(s, QStringLiteral("labSelLimits")), QStringLiteral("选择权限："));
    QCOMPARE(
        child<QLabel>(s, QStringLiteral("Label1"))->property("headerText").toString(),
        QStringLiteral(
            "  序号      姓名           用户名       性别     年龄       所属部门           职称            联系电话          操作"));
    // Each pair is a label's object name and its caption.
    for (const auto& [name, text] :
         {std::pair{"labSelPart", "选择部门"}, std::pair{"labSelMan", "选择员工"}, std::pair{"labUser", "用户名"},
          std::pair{"labPwd", "密码"}, std::pair{"labPwdCheck", "确认密码"}})
        QCOMPARE(labelText(s, QString::fromLatin1(name)), QString::fromUtf8(text));
    QCOMPARE(child<QGroupBox>(s, QStringLiteral("fraAdd"))->title(), QStringLiteral("增加"));
    QCOMPARE(child<QPushButton>(s, QStringLiteral("cmdAdd"))->text(), QStringLiteral("增加"));
    // The role index matches the Limits value stored: 0 管理员, 1 the manager role, 2 公司领导.
    auto* roles = child<QComboBox>(s, QStringLiteral("comSelLimits"));
    QCOMPARE(roles->count(), 3);
    QCOMPARE(roles->currentText(), QStringLiteral("管理员"));
    QCOMPARE(roles->itemText(2), QStringLiteral("公司领导"));
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comPart"))->currentText(), QStringLiteral("办公室"));
    // Department 0 (办公室) holds the three standard staff members.
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comMan"))->count(), 3);
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtPwd"))->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtPwdCheck"))->echoMode(), QLineEdit::Password);

    // Only the accounts of the chosen role, with the single operation "[删除]".
    const QString title1 = app->store().resourceZhicheng.value(1, QStringLiteral("Name"));
    QCOMPARE(labelText(s, QStringLiteral("labPage")), QStringLiteral("1/1"));
    // Age and phone show a single blank here, unlike the empty cells of an unused slot.
    QCOMPARE(shownRow(s, 0), QStringLiteral("管理员甲|admin|男| |办公室|%1| ").arg(title1));
    QCOMPARE(labelText(s, QStringLiteral("labOP_1(0)")), QStringLiteral("[删除]"));
    // Only operation link 1 is visible; link 2 stays hidden.
    QVERIFY(!child<QLabel>(s, QStringLiteral("labOP_2(0)"))->isVisible());
    // An empty slot 1 shows that only one administrator account is listed.
    QCOMPARE(labelText(s, QStringLiteral("lab2(1)")), QString());
    choose(s, QStringLiteral("comSelLimits"), 1);
    QCOMPARE(shownRow(s, 0).section(QLatin1Char('|'), 0, 1), QStringLiteral("经理乙|pm"));
    QCOMPARE(labelText(s, QStringLiteral("lab2(1)")), QString());
}

// A staff of -1 means no staff member is chosen and comMan must be empty; an empty focus means the
// focus widget is not checked.
void TestAccounts::grantRefusals_data() {
    QTest::addColumn<int>("role");
    QTest::addColumn<int>("department");
    QTest::addColumn<int>("staff");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isCritical");
    QTest::addColumn<QString>("focus"); // empty: not checked

    const QString taken = QStringLiteral("经理乙已经有权限了，请先删除其权限再增加。");
    // Department 2 (空部门) has no staff, so the grant stops before any typed text is read.
    QTest::newRow("department without staff") << 0 << 2 << -1 << "x"
                                              << "p1234567"
                                              << "p1234567"
                                              << "请选择员工！" << false << "comMan";
    QTest::newRow("no user name") << 0 << 1 << 0 << ""
                                  << "p1234567"
                                  << "p1234567"
                                  << "请输入用户名！" << false << "txtUser";
    QTest::newRow("user name of blanks") << 0 << 1 << 0 << "   "
                                         << "p1234567"
                                         << "p1234567"
                                         << "请输入用户名！" << false << "txtUser";
    QTest::newRow("no password") << 0 << 1 << 0 << "kj"
                                 << ""
                                 << "p1234567"
                                 << "请输入密码！" << false << "txtPwd";
    // A confirmation of one blank counts as none, so blanks are trimmed before the check.
    QTest::newRow("no confirmation") << 0 << 1 << 0 << "kj"
                                     << "p1234567"
                                     << " "
                                     << "请输入确认密码！" << false << "txtPwdCheck";
    // These passwords are also too short, yet the mismatch is reported, so mismatch is checked
    // before length.
    QTest::newRow("confirmation differs") << 0 << 1 << 0 << "kj"
                                          << "p1"
                                          << "p2"
                                          << "密码与确认密码不一致！" << false << "txtPwdCheck";
    // 51 Han characters count as 102 bytes, over the 100 the field allows.
    QTest::newRow("user name longer than its field")
        << 0 << 1 << 0 << QString(51, QChar(0x540D)) << "p1234567"
        << "p1234567"
        << "用户名不能超过100个字节（一个汉字算两个字节），请输入较短的用户名。" << false << "txtUser";
    // Three characters are fewer than the eight required.
    QTest::newRow("password too short") << 0 << 1 << 0 << "kj"
                                        << "123"
                                        << "123"
                                        << "密码太短：至少要有 8 个字符，请输入更长的密码。" << false << "txtPwd";
    // A name already taken is the one refusal shown with the critical icon.
    QTest::newRow("user name in use") << 1 << 1 << 0 << "admin"
                                      << "p1234567"
                                      << "p1234567"
                                      << "此用户名已被使用，请输入新的用户名。" << true << "txtUser";
    // 经理乙 (department 0, staff 1) already has an account, which is refused whatever role is
    // chosen.
    QTest::newRow("second account, as administrator") << 0 << 0 << 1 << "pm2"
                                                      << "p1234567"
                                                      << "p1234567" << taken << false << "";
    QTest::newRow("second account, as manager") << 1 << 0 << 1 << "pm2"
                                                << "p1234567"
                                                << "p1234567" << taken << false << "";
    QTest::newRow("second account, as leader") << 2 << 0 << 1 << "pm2"
                                               << "p1234567"
                                               << "p1234567" << taken << false << "";
}

// Each row sets the role, department and staff, types the three boxes and presses cmdAdd.
void TestAccounts::grantRefusals() {
    QFETCH(int, role);
    QFETCH(int, department);
    QFETCH(int, staff);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, check);
    QFETCH(QString, message);
    QFETCH(bool, isCritical);
    QFETCH(QString, focus);
    auto app = startApp(organisation);
    shell::Screen* s = openScreen(*app, kLimits, shell::NavState::Limits);
    // A snapshot read with its own store, so the comparison below reflects the file and not the
    // screen's cache.
    const CachedTable before = readTable(*app, tables::loginPwd);
    choose(s, QStringLiteral("comSelLimits"), role);
    choose(s, QStringLiteral("comPart"), department);
    if (staff >= 0)
        choose(s, QStringLiteral("comMan"), staff);
    // comMan has entries exactly when a staff member can be chosen.
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comMan"))->count() > 0, staff >= 0);
    typeInto(s, QStringLiteral("txtUser"), user);
    typeInto(s, QStringLiteral("txtPwd"), password);
    typeInto(s, QStringLiteral("txtPwdCheck"), check);
    clickNamed(s, QStringLiteral("cmdAdd"));
    QCOMPARE(lastShown(app->prompter), expectShown(message, isCritical ? critical() : info()));
    QCOMPARE(app->prompter.last().caption, QStringLiteral("Quorva"));
    if (!focus.isEmpty())
        QCOMPARE(s->focusWidget(), child<QWidget>(s, focus));
    // A refused name is selected so that typing replaces it; a blank name is skipped.
    if (focus == QStringLiteral("txtUser") && !user.trimmed().isEmpty())
        QCOMPARE(child<QLineEdit>(s, focus)->selectedText(), user);
    // On a mismatch the confirmation text is selected.
    if (message.startsWith(QStringLiteral("密码与")))
        QCOMPARE(child<QLineEdit>(s, focus)->selectedText(), check);
    // Same row count and the same rows: no refusal writes to the table.
    const CachedTable after = readTable(*app, tables::loginPwd);
    QCOMPARE(after.count(), before.count());
    for (qsizetype r = 0; r < after.count(); ++r)
        QCOMPARE(after.row(r), before.row(r));
}

void TestAccounts::grantStoresHashOfWholePassword() {
    auto app = startApp(organisation);
    shell::Screen* s = openScreen(*app, kLimits, shell::NavState::Limits);
    // Role 2 and department 1, whose only staff member is 会计丁.
    choose(s, QStringLiteral("comSelLimits"), 2);
    choose(s, QStringLiteral("comPart"), 1);
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comMan"))->currentText(), QStringLiteral("会计丁"));
    // Longer than the old 20-byte field, with blanks around it.
    const QString phrase = QStringLiteral("财务部的一句很长很长的口令 with words 2024");
    // The name is stored trimmed; the password with leading blanks and the confirmation with a
    // trailing blank still match, so both are trimmed before comparing.
    typeInto(s, QStringLiteral("txtUser"), QStringLiteral(" kuaiji "));
    typeInto(s, QStringLiteral("txtPwd"), QStringLiteral("  ") + phrase);
    typeInto(s, QStringLiteral("txtPwdCheck"), phrase + QStringLiteral(" "));
    clickNamed(s, QStringLiteral("cmdAdd"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("会计丁的权限已成功被设置为：公司领导"), info()));

    const CachedTable accounts = readTable(*app, tables::loginPwd);
    // 会计丁's account is stored under Id 0004.
    const qsizetype r = accounts.find(QStringLiteral("Id"), QStringLiteral("0004"));
    QVERIFY(r >= 0);
    QCOMPARE(accounts.value(r, QStringLiteral("User_name")), QStringLiteral("kuaiji"));
    QCOMPARE(accounts.value(r, QStringLiteral("Limits")), QStringLiteral("2"));
    const QString hash = accounts.value(r, QStringLiteral("Password"));
    QVERIFY(hash.startsWith(QStringLiteral("$argon2id$")));
    // Only a hash is stored: it does not hold the phrase, it verifies against the whole phrase,
    // and its first 20 characters alone do not verify.
    QVERIFY(!hash.contains(phrase));
    QVERIFY(verifyPassword(phrase, hash));
    QVERIFY(!verifyPassword(phrase.left(20), hash));

    // The boxes are empty again; the list of 公司领导 shows the new account.
    for (const char* box : {"txtUser", "txtPwd", "txtPwdCheck"})
        QCOMPARE(lineText(s, QString::fromLatin1(box)), QString());
    QCOMPARE(labelText(s, QStringLiteral("labPage")), QStringLiteral("1/1"));
    // Slot 1 because leader's account holds slot 0 of the 公司领导 list.
    QCOMPARE(shownRow(s, 1), QStringLiteral("会计丁|kuaiji|男|41|财务部|%1|139")
                                 .arg(app->store().resourceZhicheng.value(1, QStringLiteral("Name"))));
    // Other roles' lists do not show it.
    choose(s, QStringLiteral("comSelLimits"), 0);
    QCOMPARE(labelText(s, QStringLiteral("lab3(0)")), QStringLiteral("admin"));
    QCOMPARE(labelText(s, QStringLiteral("lab3(1)")), QString());

    // The phrase logs in, and the session takes role 2 from the stored Limits.
    QVERIFY(logsIn(*app, QStringLiteral("kuaiji"), phrase));
    QCOMPARE(app->session().role, 2);
}

// Return in the confirmation box grants as cmdAdd does, with exactly one message.
void TestAccounts::enterInConfirmationGrants() {
    auto app = startApp(organisation);
    shell::Screen* s = openScreen(*app, kLimits, shell::NavState::Limits);
    choose(s, QStringLiteral("comPart"), 1);
    typeInto(s, QStringLiteral("txtUser"), QStringLiteral("kj"));
    typeInto(s, QStringLiteral("txtPwd"), QStringLiteral("pw123456"));
    typeInto(s, QStringLiteral("txtPwdCheck"), QStringLiteral("pw123456"));
    QTest::keyClick(child<QWidget>(s, QStringLiteral("txtPwdCheck")), Qt::Key_Return);
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("会计丁的权限已成功被设置为：管理员"), info()));
    QCOMPARE(app->prompter.shown.size(), 1);
    // Three standard accounts plus the new one.
    QCOMPARE(readTable(*app, tables::loginPwd).count(), 4);
}

// prompter.no() scripts the answer to the next question; the question defaults to No and answering
// No leaves all three accounts.
void TestAccounts::revokeAsksAndRemoves() {
    auto app = startApp(organisation);
    shell::Screen* s = openScreen(*app, kLimits, shell::NavState::Limits);
    choose(s, QStringLiteral("comSelLimits"), 1);
    app->prompter.no();
    clickNamed(s, QStringLiteral("labOP_1(0)"));
    QCOMPARE(app->prompter.last().text,
             QStringLiteral("您确定删除经理乙的用户账户“pm”吗？\n删除后此用户名不能再登录。"));
    QVERIFY(app->prompter.last().defaultNo);
    QCOMPARE(app->prompter.last().icon, ScriptedPrompter::Icon::Question);
    QCOMPARE(readTable(*app, tables::loginPwd).count(), 3);

    // After Yes only admin and leader remain, and the manager list is empty, so the counter reads
    // "0/0".
    app->prompter.yes();
    clickNamed(s, QStringLiteral("labOP_1(0)"));
    QCOMPARE(columnOf(readTable(*app, tables::loginPwd), QStringLiteral("User_name")),
             (QStringList{QStringLiteral("admin"), QStringLiteral("leader")}));
    QCOMPARE(labelText(s, QStringLiteral("labPage")), QStringLiteral("0/0"));
    // The removed name fails to log in with the standard password.
    QVERIFY(!logsIn(*app, QStringLiteral("pm"), TestApp::kPassword));
    QCOMPARE(app->prompter.lastText(), QStringLiteral("用户名或密码不正确，请重新输入！"));
    // The staff member stays.
    QCOMPARE(readTable(*app, tables::orgUser).count(), 4);

    // The logged-in administrator may revoke his own account.
    choose(s, QStringLiteral("comSelLimits"), 0);
    app->prompter.yes();
    clickNamed(s, QStringLiteral("labOP_1(0)"));
    QCOMPARE(columnOf(readTable(*app, tables::loginPwd), QStringLiteral("User_name")),
             QStringList{QStringLiteral("leader")});
}

// Account 0009 has no staff record but role 1, so it is listed in slot 1 with empty staff cells
// and can still be revoked.
void TestAccounts::accountWithoutStaffIsListedAndRevocable() {
    auto app = startApp([](sample::Builder& b) {
        organisation(b);
        b.addAccount(QStringLiteral("0009"), QStringLiteral("ghost"), TestApp::kPassword, QStringLiteral("1"));
    });
    shell::Screen* s = openScreen(*app, kLimits, shell::NavState::Limits);
    choose(s, QStringLiteral("comSelLimits"), 1);
    QCOMPARE(labelText(s, QStringLiteral("labPage")), QStringLiteral("1/1"));
    QCOMPARE(shownRow(s, 1), QStringLiteral("|ghost|||||"));
    app->prompter.yes();
    clickNamed(s, QStringLiteral("labOP_1(1)"));
    QCOMPARE(readTable(*app, tables::loginPwd).find(QStringLiteral("User_name"), QStringLiteral("ghost")), -1);
}

// Fields are filled on the account screen before another screen is opened, to see what reopening
// keeps.
void TestAccounts::activationRefillsChoices() {
    auto app = startApp(organisation);
    shell::Screen* s = openScreen(*app, kLimits, shell::NavState::Limits);
    choose(s, QStringLiteral("comPart"), 1);
    typeInto(s, QStringLiteral("txtUser"), QStringLiteral("kj"));
    choose(s, QStringLiteral("comMan"), 0);
    typeInto(s, QStringLiteral("txtPwd"), QStringLiteral("pw123456"));
    choose(s, QStringLiteral("comSelLimits"), 2);

    // A staff member joins 空部门 on the staff screen.
    shell::Screen* man = openScreen(*app, QStringLiteral("frmSetMan"), shell::NavState::SetMan);
    child<QLineEdit>(man, QStringLiteral("txtName"))->setText(QStringLiteral("新人戊"));
    choose(man, QStringLiteral("comSex"), 1);
    child<QLineEdit>(man, QStringLiteral("txtAge"))->setText(QStringLiteral("25"));
    choose(man, QStringLiteral("comSelPart"), 2);
    choose(man, QStringLiteral("comZhiCheng"), 0);
    clickNamed(man, QStringLiteral("cmdAddUpd"));
    QCOMPARE(app->prompter.lastText(), QStringLiteral("增加成功。"));

    // Reopening returns the same screen object s: department and staff go back to the first
    // entries and the password box empties, while the chosen role and its list stay.
    openScreen(*app, kLimits, shell::NavState::Limits);
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comPart"))->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comMan"))->currentText(), QStringLiteral("管理员甲"));
    QCOMPARE(lineText(s, QStringLiteral("txtPwd")), QString());
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comSelLimits"))->currentIndex(), 2);
    QCOMPARE(labelText(s, QStringLiteral("lab3(0)")), QStringLiteral("leader"));
    // The department list now yields the staff member added on the other screen.
    choose(s, QStringLiteral("comPart"), 2);
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comMan"))->currentText(), QStringLiteral("新人戊"));

    // Choosing a staff member empties what was typed.
    choose(s, QStringLiteral("comPart"), 0);
    choose(s, QStringLiteral("comMan"), 0);
    typeInto(s, QStringLiteral("txtUser"), QStringLiteral("x"));
    // A different staff member clears the name typed for the one before.
    choose(s, QStringLiteral("comMan"), 1);
    QCOMPARE(lineText(s, QStringLiteral("txtUser")), QString());
}

// ---- frmChangePwd -----------------------------------------------------------

void TestAccounts::passwordDialogNeverShowsPassword() {
    // The dialog opens on the logged-in account's name with both password boxes empty.
    auto app = startApp(organisation);
    org::FrmChangePwd dialog(app->session());
    QCOMPARE(dialog.objectName(), QStringLiteral("frmChangePwd"));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("修改密码"));
    for (const auto& [name, text] :
         {std::pair{"labUser", "用户名"}, std::pair{"labPwd", "密码"}, std::pair{"labPwdCheck", "确认密码"}})
        QCOMPARE(labelText(&dialog, QString::fromLatin1(name)), QString::fromUtf8(text));
    QCOMPARE(child<QPushButton>(&dialog, QStringLiteral("cmdOK"))->text(), QStringLiteral("确定"));
    QCOMPARE(child<QPushButton>(&dialog, QStringLiteral("cmdCancel"))->text(), QStringLiteral("取消"));
    QCOMPARE(lineText(&dialog, QStringLiteral("txtUser")), QStringLiteral("admin"));
    QCOMPARE(lineText(&dialog, QStringLiteral("txtPwd")), QString());
    QCOMPARE(lineText(&dialog, QStringLiteral("txtPwdCheck")), QString());
    QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("txtPwd"))->echoMode(), QLineEdit::Password);
    QCOMPARE(child<QLineEdit>(&dialog, QStringLiteral("txtPwdCheck"))->echoMode(), QLineEdit::Password);
    // No box holds the stored hash of the logged-in account.
    const QString stored = app->store().loginPwd.value(0, QStringLiteral("Password"));
    for (QLineEdit* e : dialog.findChildren<QLineEdit*>())
        QVERIFY(!e->text().contains(stored));

    // Cancel rejects the dialog without showing any message.
    clickNamed(&dialog, QStringLiteral("cmdCancel"));
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(app->prompter.shown.isEmpty());
}

// The same refusals as on the account screen, plus the password being the user name.
void TestAccounts::passwordDialogRefusals_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("isCritical");
    QTest::addColumn<QString>("focus");
    QTest::newRow("no user name") << " "
                                  << "p1234567"
                                  << "p1234567"
                                  << "请输入用户名！" << false << "txtUser";
    QTest::newRow("no password") << "admin"
                                 << ""
                                 << "p1234567"
                                 << "请输入密码！" << false << "txtPwd";
    QTest::newRow("no confirmation") << "admin"
                                     << "p1234567"
                                     << ""
                                     << "请输入确认密码！" << false << "txtPwdCheck";
    QTest::newRow("confirmation differs") << "admin"
                                          << "p1234567"
                                          << "q"
                                          << "密码与确认密码不一致！" << false << "txtPwdCheck";
    // Name and password differ only in letter case and are still refused, so the comparison
    // ignores case.
    QTest::newRow("password is the user name") << "lingdao01"
                                               << "LingDao01"
                                               << "LingDao01"
                                               << "密码不能与用户名相同，请换一个密码。" << false << "txtPwd";
    // Another account's name is refused with the critical icon.
    QTest::newRow("another account's name") << "pm"
                                            << "p1234567"
                                            << "p1234567"
                                            << "此用户名已被使用，请输入新的用户名。" << true << "txtUser";
    // 101 ASCII characters are 101 bytes, one over the limit.
    QTest::newRow("user name longer than its field")
        << QString(101, QLatin1Char('u')) << "p1234567"
        << "p1234567"
        << "用户名不能超过100个字节（一个汉字算两个字节），请输入较短的用户名。" << false << "txtUser";
}

// The logged-in account is 0001; each refusal must leave the dialog open and the table unchanged.
void TestAccounts::passwordDialogRefusals() {
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, check);
    QFETCH(QString, message);
    QFETCH(bool, isCritical);
    QFETCH(QString, focus);
    auto app = startApp(organisation);
    const CachedTable before = readTable(*app, tables::loginPwd);
    org::FrmChangePwd dialog(app->session());
    typeInto(&dialog, QStringLiteral("txtUser"), user);
    typeInto(&dialog, QStringLiteral("txtPwd"), password);
    typeInto(&dialog, QStringLiteral("txtPwdCheck"), check);
    clickNamed(&dialog, QStringLiteral("cmdOK"));
    QCOMPARE(lastShown(app->prompter), expectShown(message, isCritical ? critical() : info()));
    QCOMPARE(app->prompter.last().caption, QStringLiteral("Quorva"));
    QCOMPARE(dialog.focusWidget(), child<QWidget>(&dialog, focus));
    QCOMPARE(dialog.result(), int(QDialog::Rejected)); // still open
    const CachedTable after = readTable(*app, tables::loginPwd);
    for (qsizetype r = 0; r < after.count(); ++r)
        QCOMPARE(after.row(r), before.row(r));
}

// "limits" is the role the account already has; a save must not change it.
void TestAccounts::passwordDialogSaves_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("limits");
    QTest::newRow("keep the own name, new password") << "0001"
                                                     << "admin"
                                                     << "新的口令-2024"
                                                     << "0";
    QTest::newRow("new name and password") << "0002"
                                           << "jingli"
                                           << "a much longer pass phrase than before"
                                           << "1";
    QTest::newRow("name of blanks around") << "0003"
                                           << "  lingdao  "
                                           << "pw123456"
                                           << "2";
}

void TestAccounts::passwordDialogSaves() {
    QFETCH(QString, account);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QString, limits);
    // Logs in as the account under test, so the dialog edits that account.
    auto app = startApp(organisation, true, account);
    const QString oldUser = app->store().loginPwd.lookup(QStringLiteral("Id"), account, QStringLiteral("User_name"));
    org::FrmChangePwd dialog(app->session());
    QCOMPARE(lineText(&dialog, QStringLiteral("txtUser")), oldUser);
    typeInto(&dialog, QStringLiteral("txtUser"), user);
    typeInto(&dialog, QStringLiteral("txtPwd"), password);
    typeInto(&dialog, QStringLiteral("txtPwdCheck"), password);
    clickNamed(&dialog, QStringLiteral("cmdOK"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("修改成功。"), info()));
    QCOMPARE(dialog.result(), int(QDialog::Accepted));

    const CachedTable accounts = readTable(*app, tables::loginPwd);
    QCOMPARE(accounts.count(), 3);
    const qsizetype r = accounts.find(QStringLiteral("Id"), account);
    // The name is stored trimmed, the role kept, and the new password verifies against the stored
    // hash.
    QCOMPARE(accounts.value(r, QStringLiteral("User_name")), user.trimmed());
    QCOMPARE(accounts.value(r, QStringLiteral("Limits")), limits);
    QVERIFY(verifyPassword(password, accounts.value(r, QStringLiteral("Password"))));
    // The store's cached row holds the same hash as the file, so the dialog updates the cache too.
    QCOMPARE(app->store().loginPwd.lookup(QStringLiteral("Id"), account, QStringLiteral("Password")),
             accounts.value(r, QStringLiteral("Password")));
    QVERIFY(logsIn(*app, user.trimmed(), password));
    // The old name with the old password no longer logs in; for 0001 the name is kept and only the
    // password changed.
    QVERIFY(!logsIn(*app, oldUser, TestApp::kPassword));
    QCOMPARE(app->prompter.lastText(), QStringLiteral("用户名或密码不正确，请重新输入！"));
}

// Deletes the logged-in account behind the dialog's back through a separate database connection,
// closed at the end of the block.
void TestAccounts::passwordDialogVanishedAccount() {
    auto app = startApp(organisation);
    org::FrmChangePwd dialog(app->session());
    {
        Database db(app->paths.database(), databaseKey());
        db.exec(QStringLiteral("DELETE FROM login_pwd WHERE Id = '0001'"));
    }
    typeInto(&dialog, QStringLiteral("txtPwd"), QStringLiteral("pw123456"));
    typeInto(&dialog, QStringLiteral("txtPwdCheck"), QStringLiteral("pw123456"));
    clickNamed(&dialog, QStringLiteral("cmdOK"));
    // The save finds no row, reports it with the critical icon, and adds none back: two accounts
    // remain.
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("没有匹配的记录！"), critical()));
    QCOMPARE(readTable(*app, tables::loginPwd).count(), 2);
}

void TestAccounts::passwordDialogOpensThroughHost() {
    auto app = startApp(organisation);
    bool seen = false;
    // runDialog blocks in the dialog's event loop, so this zero timer runs inside that loop and
    // finds the dialog as the active modal widget.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        seen = dialog->objectName() == QStringLiteral("frmChangePwd") && dialog->isModal();
        typeInto(dialog, QStringLiteral("txtPwd"), QStringLiteral("neu12345"));
        typeInto(dialog, QStringLiteral("txtPwdCheck"), QStringLiteral("neu12345"));
        // Enter in the confirmation box saves and closes the dialog.
        QTest::keyClick(child<QWidget>(dialog, QStringLiteral("txtPwdCheck")), Qt::Key_Return);
        // If Return did not close the dialog, rejecting it ends the loop so the test goes on and
        // fails on the checks below.
        if (dialog->isVisible())
            dialog->reject();
    });
    app->host().runDialog(QStringLiteral("frmChangePwd"), app->host().stack());
    QVERIFY(seen);
    QCOMPARE(app->prompter.lastText(), QStringLiteral("修改成功。"));
    // The new password logs in, so the dialog saved for the logged-in admin.
    QVERIFY(logsIn(*app, QStringLiteral("admin"), QStringLiteral("neu12345")));
}

QTEST_MAIN(TestAccounts)
#include "test_accounts.moc"
