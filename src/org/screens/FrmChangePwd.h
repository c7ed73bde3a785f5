#pragma once
// The password dialog: the logged-in user changes his own user name and
// password. The stored password is never shown; a new one is stored hashed.

#include "shell/Session.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>

namespace org {

class FrmChangePwd : public QDialog {
    Q_OBJECT
public:
    explicit FrmChangePwd(shell::Session& session, QWidget* parent = nullptr);

    // Shows the dialog modally (the menu entry "修改密码" and Picture1).
    static void run(shell::Session& session, QWidget* parent);

private:
    void save();

    shell::Session& m_session;
    QLineEdit* m_txtUser;
    QLineEdit* m_txtPwd;
    QLineEdit* m_txtPwdCheck;
    QPushButton* m_cmdOK;
    QPushButton* m_cmdCancel;
};

} // namespace org
