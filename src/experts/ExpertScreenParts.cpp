/*
 * Creates the buttons and centred button row used by the expert screens, and grants rights from
 * the session role alone: only administrators may change experts, while administrators and project
 * managers may add them.
 */
#include "experts/ExpertScreenParts.h"

namespace experts {

QPushButton* makeButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setMinimumWidth(90);
    // Keeps the button from turning into the default button when it takes focus.
    b->setAutoDefault(false);
    return b;
}

QHBoxLayout* buttonRow(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 10, 0, 0);
    row->setSpacing(16);
    // Equal stretches on both sides centre the buttons.
    row->addStretch(1);
    for (QPushButton* b : buttons)
        row->addWidget(b);
    row->addStretch(1);
    return row;
}

bool mayChangeExperts(const shell::Session& session) { return session.role == shell::Administrator; }

bool mayAddExperts(const shell::Session& session) {
    return session.role == shell::Administrator || session.role == shell::ProjectManager;
}

} // namespace experts
