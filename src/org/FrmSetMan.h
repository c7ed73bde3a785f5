#pragma once
// Staff: the staff of the department chosen in comPart, and one editing
// frame that adds a staff member or, after "[修改]", changes the chosen one.
// Deleting a staff member deletes his login account with him.

#include "lists/PagedList.h"
#include "shell/Screen.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace org {

class FrmSetMan : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmSetMan(shell::Session& session, QWidget* parent = nullptr);

    bool modifying() const { return m_modifying; }

protected:
    void load() override;
    void activate() override;

private:
    void fillDepartmentChoices();
    void renderStaff();
    void chooseForModify(qsizetype row);
    void deleteRow(qsizetype row);
    void addOrModify();
    void backToAdding();
    void emptyTexts();

    lists::PagedList* m_list;
    QComboBox* m_comPart;
    QGroupBox* m_fraAdd;
    QLineEdit* m_txtName;
    QComboBox* m_comSex;
    QLineEdit* m_txtAge;
    QComboBox* m_comSelPart;
    QComboBox* m_comZhiCheng;
    QLineEdit* m_txtTel;
    QLineEdit* m_txtMobile;
    QLineEdit* m_txtMail;
    QLineEdit* m_txtAddr;
    QPushButton* m_cmdAddUpd;

    bool m_modifying = false;
    QString m_chosenId;
    QStringList m_shownDepartments; // Id and Name of each department the choices offer
};

} // namespace org
