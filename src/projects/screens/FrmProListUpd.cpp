#include "projects/screens/FrmProListUpd.h"

#include "projects/rules/ProjectRules.h"
#include "shell/ScreenHost.h"

namespace projects {

FrmProListUpd::FrmProListUpd(shell::Session& s, QWidget* parent)
    : ProjectEditor(s, QStringLiteral("frmProListUpd"), Kind::Modification, parent) {
    connect(m_cmdBack, &QPushButton::clicked, this, [this] { back(); });
}

void FrmProListUpd::load() {
    ProjectEditor::load();
    m_cmdClear->setEnabled(false);
    m_fields.setReadOnly(true);
}

void FrmProListUpd::activate() {
    showProject();
    renderDrawn();
}

void FrmProListUpd::showProject() {
    const data::CachedTable& p = store().projectMsg;
    const qsizetype r = p.find(QStringLiteral("Id"), session.chosenProjectId);
    if (r < 0)
        return;
    m_fields.setText(0, p.value(r, QStringLiteral("Project_name")));
    m_fields.setText(1, p.value(r, QStringLiteral("biaoduan_name")));
    m_fields.setText(2, p.value(r, QStringLiteral("client_name")));
    m_fields.setText(3, p.value(r, QStringLiteral("create_time")));
    m_fields.setText(4, p.value(r, QStringLiteral("finish_time")));
    m_fields.setText(5, p.value(r, QStringLiteral("Status")));
    // A creator or department without a row shows empty rather than what an
    // earlier project left in the box.
    m_fields.setText(
        6, store().orgUser.lookup(QStringLiteral("Id"), p.value(r, QStringLiteral("creator")), QStringLiteral("Name")));
    fillPickLists();
    const QString manager = p.value(r, QStringLiteral("Manager")).trimmed();
    int at = m_fields.comJingLi->findText(manager);
    if (at < 0 && !manager.isEmpty()) {
        // No longer a project manager: still show whom the project names.
        m_fields.comJingLi->addItem(manager);
        at = m_fields.comJingLi->count() - 1;
    }
    m_fields.comJingLi->setCurrentIndex(at);
    m_fields.comPart->setCurrentIndex(m_fields.comPart->findData(p.value(r, QStringLiteral("department_id"))));
    m_fields.setText(9, p.value(r, QStringLiteral("Description")).trimmed());
    // What was typed into the bidders box stays while the same project is
    // shown (the screen comes back to the front after every draw).
    if (m_biddersShownFor != session.chosenProjectId) {
        setBidders(rules::projects::storedBidders(store(), session.chosenProjectId));
        m_biddersShownFor = session.chosenProjectId;
    }
}

QString FrmProListUpd::projectId() const { return session.chosenProjectId; }

void FrmProListUpd::save() {
    const rules::Outcome outcome = rules::projects::completeProject(store(), session.actor(), session.chosenProjectId,
                                                                    m_fields.text(0), drawn(), bidders());
    show(outcome);
    focusOnRefusal(outcome);
    if (outcome.ok())
        back();
}

void FrmProListUpd::back() {
    if (session.host)
        session.host->open(QStringLiteral("frmProList"), shell::NavState::ProList);
}

} // namespace projects
