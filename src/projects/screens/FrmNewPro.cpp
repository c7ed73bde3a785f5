#include "projects/screens/FrmNewPro.h"

#include "projects/rules/ProjectRules.h"

namespace projects {

FrmNewPro::FrmNewPro(shell::Session& s, QWidget* parent)
    : ProjectEditor(s, QStringLiteral("frmNewPro"), Kind::NewProject, parent) {
    QLineEdit* name = m_fields.txtDis[0];
    connect(name, &QLineEdit::textChanged, this, [this] { nameEdited(); });
    connect(name, &QLineEdit::editingFinished, this, [this] { nameEdited(); });
    connect(m_cmdClear, &QPushButton::clicked, this, [this] { clearForm(); });
    // "保存" has no action of its own; it only takes part in the disabling during a report.
}

void FrmNewPro::load() {
    ProjectEditor::load();
    session.newProjectPending = false;
}

void FrmNewPro::activate() {
    renderDrawn();
    m_fields.txtDis[0]->setFocus();
}

void FrmNewPro::nameEdited() {
    if (!m_fields.text(0).isEmpty())
        session.newProjectPending = true;
}

void FrmNewPro::clearForm() {
    for (int n : {0, 1, 2, 4, 9})
        m_fields.setText(n, QString());
    setBidders({});
    fillPickLists();
}

bool FrmNewPro::storeProject(bool announce) {
    const rules::Result<QString> saved = rules::projects::saveNewProject(store(), entry(), drawn());
    // The exit routine's save tells nothing when it succeeds.
    if (announce || !saved.ok())
        show(saved.outcome());
    focusOnRefusal(saved.outcome());
    if (!saved.ok())
        return false;
    session.newProjectPending = false;
    // Draws from now on belong to the next project.
    session.targetNew.draft = rules::draws::newDraft();
    return true;
}

void FrmNewPro::save() { storeProject(true); }

bool FrmNewPro::hasPendingWork() const { return session.newProjectPending && !m_fields.text(0).isEmpty(); }

bool FrmNewPro::savePendingWork() { return storeProject(false); }

void FrmNewPro::enteredFromNavigation() {
    if (m_fields.text(0).isEmpty() || session.newProjectPending)
        return;
    for (int n : {0, 1, 2, 4, 9})
        m_fields.setText(n, QString());
    setBidders({});
    fillDepartments();
    drawn().clear();
    renderDrawn();
}

} // namespace projects
