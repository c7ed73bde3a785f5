#pragma once
// The login screen: checks a user name and password against the accounts and
// records the login state. It names the database it reads and opens the
// connection dialog that chooses another one.

#include "rules/LoginRules.h"
#include "shell/Session.h"

#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace lists {
class ElidedLabel;
} // namespace lists

namespace shell {

class FrmLogin : public QWidget {
    Q_OBJECT
public:
    explicit FrmLogin(Session& session, QWidget* parent = nullptr);

    // Reads the accounts again (the screen's activation).
    void activate();
    // The login check; true when the user is logged in.
    bool login();
    // The connection dialog; after a new choice the accounts are read from
    // the database chosen.
    void chooseDatabase();

Q_SIGNALS:
    void loggedIn();
    void cancelled();

protected:
    bool event(QEvent* e) override;

private:
    // Reads the accounts of the file; throws DbError. A server is read at
    // the login, as the account that logs in.
    void readAccounts();
    void showDatabase();

    Session& m_session;
    QLineEdit* m_user;
    QLineEdit* m_password;
    lists::ElidedLabel* m_database;
    bool m_accountsRead = false; // once, from the database now in use
    bool m_readFailed = false; // the last reading failed: a login tries again
    bool m_failureTold = false;
    rules::login::Gate m_gate;
};

} // namespace shell
