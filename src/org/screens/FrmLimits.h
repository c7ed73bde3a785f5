#pragma once
// User accounts: grants an account with a role to a staff member and revokes
// accounts; lists the accounts of the role chosen in comSelLimits.

#include "lists/PagedList.h"
#include "shell/Screen.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace org {

class FrmLimits : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmLimits(shell::Session& session, QWidget* parent = nullptr);

protected:
    void load() override;
    void activate() override;

private:
    void departmentChosen();
    void renderAccounts();
    void grant();
    void revoke(qsizetype row);
    void emptyTexts();

    QComboBox* m_comSelLimits;
    lists::PagedList* m_list;
    QGroupBox* m_fraAdd;
    QComboBox* m_comPart;
    QComboBox* m_comMan;
    QLineEdit* m_txtUser;
    QLineEdit* m_txtPwd;
    QLineEdit* m_txtPwdCheck;
    QPushButton* m_cmdAdd;
};

} // namespace org
