#pragma once
// Creating a new database file when there is none yet (ProSys.mdb is
// missing): the first administrator's department, name, user name and
// password (typed twice). A register on a server is made by its owner.

#include "shell/DatabaseChoice.h"
#include "shell/Prompter.h"

#include <QDialog>
#include <QLineEdit>

namespace shell {

class FrmNewDatabase : public QDialog {
    Q_OBJECT
public:
    FrmNewDatabase(Prompter& prompter, DatabaseLocation where, QWidget* parent = nullptr);
    // The file at `databasePath`.
    FrmNewDatabase(Prompter& prompter, QString databasePath, QString key, QWidget* parent = nullptr);

    // Checks the entries and writes the database; true when it was created.
    bool create();

private:
    Prompter& m_prompter;
    DatabaseLocation m_where;
    QLineEdit* m_department;
    QLineEdit* m_staff;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_password2;
};

// Whether the database at `where` is there to use. When the file is missing
// the user is asked whether to create it now and, on yes, the dialog above
// runs: false when the user declined or cancelled. A server is taken as it
// is: the login tells what is missing there.
bool offerNewDatabase(Prompter& prompter, const DatabaseLocation& where, QWidget* parent = nullptr);

} // namespace shell
