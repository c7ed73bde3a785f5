/*
 * Collects the first administrator's department, staff name, user name and password (typed twice),
 * checks them, and writes a new database at the given location. offerNewDatabase decides whether
 * the dialog is needed at all. The OK button calls create(), which returns false and leaves the
 * dialog open at the first failed check, so the user can correct the entry and try again; only a
 * successful write accepts the dialog. All messages go through the Prompter, which is held by
 * reference and so must outlive the dialog.
 */
#include "shell/FrmNewDatabase.h"

#include "data/AppPaths.h"
#include "data/NewDatabase.h"
#include "rules/DbMessages.h"
#include "rules/Validation.h"
#include "shell/Controls.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace shell {

namespace {
const QString kNewDbCaption = QStringLiteral("新建数据库");
} // namespace

// Delegates to the location constructor and leaves the location's remaining member
// default-constructed.
FrmNewDatabase::FrmNewDatabase(Prompter& prompter, QString databasePath, QString key, QWidget* parent)
    : FrmNewDatabase(prompter, DatabaseLocation{std::move(databasePath), std::move(key), {}}, parent) {}

FrmNewDatabase::FrmNewDatabase(Prompter& prompter, DatabaseLocation where, QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_where(std::move(where)) {
    setObjectName(QStringLiteral("frmNewDatabase"));
    setWindowTitle(kNewDbCaption);
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(QStringLiteral("将建立一个新的数据库，并设置第一个管理员账户。"), this);
    intro->setWordWrap(true);
    intro->setObjectName(QStringLiteral("labIntro"));
    layout->addWidget(intro);
    auto* form = new QFormLayout();
    auto make = [this, form](const QString& name, const QString& caption, bool secret) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(name);
        if (secret) {
            edit->setEchoMode(QLineEdit::Password);
            // The stylesheet sets the masking character by its Unicode code point instead of the
            // style's default.
            edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
        }
        form->addRow(caption, edit);
        return edit;
    };
    m_department = make(QStringLiteral("txtDepartment"), QStringLiteral("所在部门："), false);
    // The department is pre-filled but still goes through the blank check in create().
    m_department->setText(QStringLiteral("综合办公室"));
    m_staff = make(QStringLiteral("txtStaffName"), QStringLiteral("员工姓名："), false);
    m_user = make(QStringLiteral("txtUserName"), QStringLiteral("用 户 名："), false);
    m_password = make(QStringLiteral("txtPassword"), QStringLiteral("密    码："), true);
    m_password2 = make(QStringLiteral("txtPassword2"), QStringLiteral("确认密码："), true);
    layout->addLayout(form);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cmdCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] {
        if (create())
            accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(380);
}

bool FrmNewDatabase::create() {
    const struct {
        QLineEdit* edit;
        QString message;
    } required[] = {{m_department, QStringLiteral("请输入部门名称！")},
                    {m_staff, QStringLiteral("请输入员工姓名！")},
                    {m_user, QStringLiteral("请输入用户名！")},
                    {m_password, QStringLiteral("请输入密码！")}};
    // Fields are checked in form order. The first blank one gets its message and the focus, and
    // later fields are not checked. Spaces alone count as blank because of the trim. The
    // confirmation field is not in this list, so a blank confirmation fails the match check below
    // instead.
    for (const auto& r : required) {
        if (r.edit->text().trimmed().isEmpty()) {
            m_prompter.information(r.message, kNewDbCaption);
            r.edit->setFocus();
            return false;
        }
    }
    // Both sides are trimmed before comparing, so "abc " and "abc" count as the same password.
    if (m_password->text().trimmed() != m_password2->text().trimmed()) {
        m_prompter.information(QStringLiteral("两次输入的密码不一致，请重新输入！"), kNewDbCaption);
        m_password2->clear();
        m_password2->setFocus();
        return false;
    }
    // The strength rule receives the user name together with the trimmed password, so it can judge
    // the password against the name.
    if (const rules::Outcome strong = rules::checkNewPassword(m_user->text(), m_password->text().trimmed());
        !strong.ok()) {
        m_prompter.information(strong.message(), kNewDbCaption);
        m_password->setFocus();
        m_password->selectAll();
        return false;
    }
    const data::FirstAdministrator admin{m_department->text(), m_staff->text(), m_user->text(), m_password->text()};
    try {
        // The busy pointer lives only for the write, since it is scoped to this try block.
        const BusyPointer busy;
        data::createDatabase(m_where.path, m_where.key, admin);
    } catch (const data::DbError& e) {
        // Shows the summary and the detail on separate lines, then returns false so the dialog
        // stays open for another attempt.
        m_prompter.critical(QStringLiteral("新数据库建立失败：") + rules::describe(e) + QStringLiteral("\n")
                                + rules::describeDetail(e),
                            kNewDbCaption);
        return false;
    }
    m_prompter.information(QStringLiteral("新数据库已建立。请用刚才设置的用户名和密码登录。"), kNewDbCaption);
    return true;
}

// Returns true without asking for a server location or an existing file. Returns false when the
// user declines the question, and otherwise returns the dialog's result.
bool offerNewDatabase(Prompter& prompter, const DatabaseLocation& where, QWidget* parent) {
    // A register on a server is made by the database's owner, with its
    // accounts and rights (quorva-admin setup-server); the login says so.
    if (where.onServer())
        return true;
    // Only the file's existence is tested here. Its contents are left for the login to read.
    if (QFile::exists(where.path))
        return true;
    // The question names the file by data::AppPaths::databaseName().
    if (!prompter.ask(QStringLiteral("数据库文件“%1”不存在。\n是否现在建立一个新的数据库？")
                          .arg(data::AppPaths::databaseName())))
        return false;
    FrmNewDatabase dialog(prompter, where, parent);
    // The result is Accepted only after create() succeeded, since only that path calls accept().
    return dialog.exec() == QDialog::Accepted;
}

} // namespace shell
