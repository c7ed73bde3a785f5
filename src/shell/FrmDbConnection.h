#pragma once
// The connection dialog of the login window: the program's data in the file
// of the application folder or on a PostgreSQL server, named by a libpq
// connection string or service. The choice is stored in the user's settings
// and used at once; the environment variable QUORVA_DB_URL, when set, wins
// and is only shown.

#include "data/DataStore.h"
#include "shell/Prompter.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace shell {

class FrmDbConnection : public QDialog {
    Q_OBJECT
public:
    FrmDbConnection(data::DataStore& store, Prompter& prompter, QWidget* parent = nullptr);

    // Connects to the server of the typed connection string and says whether
    // that worked.
    void testConnection();
    // Checks the choice (a server must answer), offers to create a file that
    // is not there yet, then stores the choice and moves the data store to
    // it; true when done.
    bool apply();

private:
    void showChoice();
    // Whether the server of `url` answers (one that asks for a password
    // does: each user logs in with his own); says why not when it does not.
    bool answers(const QString& url);
    // The typed connection string, or the empty text with the refusal told.
    QString checkedUrl();

    data::DataStore& m_store;
    Prompter& m_prompter;
    QRadioButton* m_file;
    QRadioButton* m_server;
    QLineEdit* m_url;
    QLabel* m_environment;
    QPushButton* m_test;
    bool m_fromEnvironment;
};

} // namespace shell
