#pragma once
// The login screen: checks a user name and password against the accounts and
// records the login state.

#include "rules/LoginRules.h"
#include "shell/Session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace shell {

class FrmLogin : public QWidget {
    Q_OBJECT
public:
    explicit FrmLogin(Session& session, QWidget* parent = nullptr);

    // Reads the accounts again (the screen's activation).
    void activate();
    // The login check; true when the user is logged in.
    bool login();

Q_SIGNALS:
    void loggedIn();
    void cancelled();

protected:
    bool event(QEvent* e) override;

private:
    Session& m_session;
    QLineEdit* m_user;
    QLineEdit* m_password;
    bool m_accountsRead = false;
    rules::login::Gate m_gate;
};

} // namespace shell
