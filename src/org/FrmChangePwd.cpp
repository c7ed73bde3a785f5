/*
 * Provides a modal dialog in which the logged-in account changes its own user name and password.
 * The constructor lays out the boxes and buttons and fills the user name from the cached login
 * table by the session's account id. OK, or Enter in the confirmation box, calls save, which runs
 * saveChecked and turns a database error into one critical message. saveChecked validates the
 * input, rejects a name held by another account, updates the account row with the hashed password,
 * commits, and reloads the cached table.
 */
#include "org/FrmChangePwd.h"

#include "data/Passwords.h"
#include "org/AccountRules.h"
#include "org/OrgWidgets.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace org {

namespace {
const QString kId = QStringLiteral("Id");
const QString kUserName = QStringLiteral("User_name");
} // namespace

FrmChangePwd::FrmChangePwd(shell::Session& session, QWidget* parent) : QDialog(parent), m_session(session) {
    setObjectName(QStringLiteral("frmChangePwd"));
    setWindowTitle(QStringLiteral("修改密码"));
    setModal(true);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 20, 24, 16);
    outer->setSpacing(14);
    auto* grid = new QGridLayout();
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    m_txtUser = namedEdit(QStringLiteral("txtUser"), this);
    m_txtPwd = namedEdit(QStringLiteral("txtPwd"), this, true);
    m_txtPwdCheck = namedEdit(QStringLiteral("txtPwdCheck"), this, true);
    for (QLineEdit* e : {m_txtUser, m_txtPwd, m_txtPwdCheck})
        e->setMinimumWidth(220);
    addPair(grid, 0, 0, namedLabel(QStringLiteral("labUser"), QStringLiteral("用户名"), this), m_txtUser);
    addPair(grid, 1, 0, namedLabel(QStringLiteral("labPwd"), QStringLiteral("密码"), this), m_txtPwd);
    addPair(grid, 2, 0, namedLabel(QStringLiteral("labPwdCheck"), QStringLiteral("确认密码"), this), m_txtPwdCheck);
    outer->addLayout(grid);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cmdOK = namedButton(QStringLiteral("cmdOK"), QStringLiteral("确定"), this);
    m_cmdCancel = namedButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"), this);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    outer->addLayout(buttons);

    // Only the user name is offered; the password boxes start empty.
    m_txtUser->setText(session.store.loginPwd.lookup(kId, session.account, kUserName));
    // Focus starts in the password box because the name is already filled.
    m_txtPwd->setFocus();

    connect(m_cmdOK, &QPushButton::clicked, this, &FrmChangePwd::save);
    connect(m_txtPwdCheck, &QLineEdit::returnPressed, this, &FrmChangePwd::save);
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmChangePwd::run(shell::Session& session, QWidget* parent) {
    // The dialog lives on the stack, and exec blocks until save accepts it or cancel rejects it.
    FrmChangePwd dialog(session, parent);
    dialog.exec();
}

void FrmChangePwd::save() {
    try {
        saveChecked();
    } catch (const data::DbError& e) {
        QString text = e.message();
        // The detail, when there is one, goes on its own line under the message.
        if (!e.detail().isEmpty())
            text += QStringLiteral("\n") + e.detail();
        m_session.prompter.critical(text);
    }
}

void FrmChangePwd::saveChecked() {
    shell::Prompter& prompter = m_session.prompter;
    const AccountInput input{m_txtUser, m_txtPwd, m_txtPwdCheck};
    if (!input.check(prompter))
        return;
    const QString user = input.user();
    const data::CachedTable& accounts = m_session.store.loginPwd;
    // The search runs over the cached table and skips the account's own row, so keeping the
    // current name passes. The match is exact on the trimmed name.
    for (qsizetype r = 0; r < accounts.count(); ++r)
        if (accounts.value(r, kUserName) == user && accounts.value(r, kId) != m_session.account) {
            prompter.critical(QStringLiteral("此用户名已被使用，请输入新的用户名。"));
            focusAndSelect(m_txtUser);
            return;
        }

    data::Work work(m_session.store);
    if (work.update(data::tables::loginPwd, {{kId, m_session.account}},
                    {{kUserName, user}, {QStringLiteral("Password"), data::hashPassword(input.password())}})
        == 0) {
        prompter.critical(QStringLiteral("没有匹配的记录！"));
        return;
    }
    work.commit();
    prompter.information(QStringLiteral("修改成功。"));
    // The cache is reloaded only after the commit, so later lookups, including the next duplicate
    // check, see the new name.
    m_session.store.LoadLoginPwd();
    accept();
}

} // namespace org
