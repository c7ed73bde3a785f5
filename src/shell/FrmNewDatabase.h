#pragma once
// Creating a new database when there is none yet (ProSys.mdb is missing, or
// the server's database holds none of the tables): the first
// administrator's department, name, user name and password (typed twice).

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

// Whether the database at `where` is there to use. When it is not (the file
// is missing, or the server's database holds none of the tables) the user is
// asked whether to create it now and, on yes, the dialog above runs: false
// when the user declined or cancelled. Throws DbError when the server cannot
// be reached.
bool offerNewDatabase(Prompter& prompter, const DatabaseLocation& where, QWidget* parent = nullptr);

} // namespace shell
