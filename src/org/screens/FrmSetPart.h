#pragma once
// Departments: the list of the organisation's departments with one editing
// frame that adds a department or, after "[修改]", changes the chosen one.

#include "org/screens/ListEditScreen.h"

namespace org {

class FrmSetPart : public ListEditScreen {
    Q_OBJECT
public:
    explicit FrmSetPart(shell::Session& session, QWidget* parent = nullptr);
};

} // namespace org
