#pragma once
// Small pieces the expert screens share: their button row and the access rule
// for changing the register.

#include "shell/Session.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace experts {

// A button with its control name and caption.
QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption);
// A row of buttons centred under a form.
QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons);

// Administrators may change and delete experts; project managers may add them.
bool mayChangeExperts(const shell::Session& session);
bool mayAddExperts(const shell::Session& session);
inline QString noRightText() { return QStringLiteral("您没有此操作的权限！"); }

} // namespace experts
