#pragma once
// Creating a new database when ProSys.mdb is missing: the first
// administrator's department, name, user name and password (typed twice).

#include "shell/Prompter.h"

#include <QDialog>
#include <QLineEdit>

namespace shell {

class FrmNewDatabase : public QDialog {
    Q_OBJECT
public:
    FrmNewDatabase(Prompter& prompter, QString databasePath, QString key, QWidget* parent = nullptr);

    // Checks the entries and writes the database; true when it was created.
    bool create();

private:
    Prompter& m_prompter;
    QString m_path;
    QString m_key;
    QLineEdit* m_department;
    QLineEdit* m_staff;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QLineEdit* m_password2;
};

} // namespace shell
