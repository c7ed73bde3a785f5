#pragma once
// Departments: the list of the organisation's departments with one editing
// frame that adds a department or, after "[修改]", changes the chosen one.

#include "lists/PagedList.h"
#include "shell/Screen.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace org {

class FrmSetPart : public shell::Screen {
    Q_OBJECT
public:
    explicit FrmSetPart(shell::Session& session, QWidget* parent = nullptr);

    bool modifying() const { return m_modifying; }
    QString chosenId() const { return m_chosenId; }

protected:
    void load() override;

private:
    void renderDepartments();
    void chooseForModify(qsizetype row);
    void deleteRow(qsizetype row);
    void addOrModify();
    void backToAdding();

    lists::PagedList* m_list;
    QGroupBox* m_fraAdd;
    QLineEdit* m_txtPartName;
    QLineEdit* m_txtManage;
    QLineEdit* m_txtMemo;
    QPushButton* m_cmdAddUpd;

    bool m_modifying = false;
    QString m_chosenId; // the department "[修改]" was clicked on
};

} // namespace org
