#pragma once
// Staff: the staff of the department chosen in comPart, and one editing
// frame that adds a staff member or, after "[修改]", changes the chosen one.
// Deleting a staff member deletes his login account with him.

#include "org/screens/ListEditScreen.h"

namespace org {

class FrmSetMan : public ListEditScreen {
    Q_OBJECT
public:
    explicit FrmSetMan(shell::Session& session, QWidget* parent = nullptr);

protected:
    void activate() override;
    void fillChoices() override;
    lists::WorkingList shownRows() const override;

private:
    void fillDepartmentChoices();

    QComboBox* m_comPart;
    QStringList m_shownDepartments; // Id and Name of each department the choices offer
};

} // namespace org
