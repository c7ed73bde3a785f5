/*
 * Runs the password dialog: the user name box is filled from the logged-in account's loginPwd row,
 * and the password boxes stay empty. save hands all three texts to changeOwnAccount. A success
 * closes the dialog; a refusal keeps it open with focus on the box the refusal names.
 */
#include "org/screens/FrmChangePwd.h"

#include "org/screens/Outcomes.h"
#include "org/rules/OrgAccountRules.h"
#include "shell/Controls.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace org {

namespace {
const QString kId = QStringLiteral("Id");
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
    m_txtUser = shell::namedEdit(QStringLiteral("txtUser"), this);
    m_txtPwd = shell::namedEdit(QStringLiteral("txtPwd"), this, true);
    m_txtPwdCheck = shell::namedEdit(QStringLiteral("txtPwdCheck"), this, true);
    for (QLineEdit* e : {m_txtUser, m_txtPwd, m_txtPwdCheck})
        e->setMinimumWidth(220);
    shell::addPair(grid, 0, 0, shell::namedLabel(QStringLiteral("labUser"), QStringLiteral("用户名"), this), m_txtUser);
    shell::addPair(grid, 1, 0, shell::namedLabel(QStringLiteral("labPwd"), QStringLiteral("密码"), this), m_txtPwd);
    shell::addPair(grid, 2, 0, shell::namedLabel(QStringLiteral("labPwdCheck"), QStringLiteral("确认密码"), this),
                   m_txtPwdCheck);
    outer->addLayout(grid);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    m_cmdOK = shell::namedButton(QStringLiteral("cmdOK"), QStringLiteral("确定"), this);
    m_cmdCancel = shell::namedButton(QStringLiteral("cmdCancel"), QStringLiteral("取消"), this);
    buttons->addWidget(m_cmdOK);
    buttons->addWidget(m_cmdCancel);
    outer->addLayout(buttons);

    // Only the user name is offered; the password boxes start empty.
    m_txtUser->setText(session.store.loginPwd.lookup(kId, session.account, QStringLiteral("User_name")));
    m_txtPwd->setFocus();

    connect(m_cmdOK, &QPushButton::clicked, this, &FrmChangePwd::save);
    // Return in the confirmation box saves just as 确定 does.
    connect(m_txtPwdCheck, &QLineEdit::returnPressed, this, &FrmChangePwd::save);
    // Cancel rejects without calling the rules, so nothing is written.
    connect(m_cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void FrmChangePwd::run(shell::Session& session, QWidget* parent) {
    // The dialog lives on the stack, and exec blocks until it is accepted or rejected.
    FrmChangePwd dialog(session, parent);
    dialog.exec();
}

void FrmChangePwd::save() {
    const rules::Outcome outcome = rules::org::changeOwnAccount(
        m_session.store, m_session.actor(), {m_txtUser->text(), m_txtPwd->text(), m_txtPwdCheck->text()});
    // show reports whether the outcome was a success; accountControls maps the refusal's input
    // name, such as password or confirmation, to the box that gets focus.
    if (m_session.prompter.show(outcome))
        accept();
    else
        focusRefused(this, outcome, accountControls());
}

} // namespace org
