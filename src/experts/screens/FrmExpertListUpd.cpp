#include "experts/screens/FrmExpertListUpd.h"

#include "experts/screens/ExpertForm.h"
#include "experts/rules/ExpertRules.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QScrollArea>

namespace experts {

FrmExpertListUpd::FrmExpertListUpd(shell::Session& s, std::shared_ptr<ExpertsContext> context)
    : Screen(s, QStringLiteral("frmExpertListUpd")), m_context(std::move(context)) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_form = new ExpertForm(store(), scroll);
    scroll->setWidget(m_form);
    body()->addWidget(scroll, 1);

    auto* save = shell::namedButton(QStringLiteral("cmd_Save"), QStringLiteral("保 存"), this);
    auto* clear = shell::namedButton(QStringLiteral("cmd_Clear"), QStringLiteral("清 空"), this);
    auto* back = shell::namedButton(QStringLiteral("cmd_Back"), QStringLiteral("返 回"), this);
    body()->addLayout(shell::buttonRow({save, clear, back}));
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(back, &QPushButton::clicked, this, [this] { Back(); });
}

void FrmExpertListUpd::load() {
    setTitle(QStringLiteral("专家详细信息"));
    m_form->fillLists();
    m_form->clear(false);
}

void FrmExpertListUpd::activate() {
    // Every visit shows the stored record again; unsaved edits are dropped.
    // The save goes to the chosen expert even when the cache no longer holds
    // it (the form then keeps what it showed, and the save finds no record).
    m_id = m_context->toModify;
    const qsizetype row = store().expertMsg.find(QStringLiteral("Id"), m_id);
    if (row < 0)
        return;
    m_loaded = store().expertMsg.row(row);
    m_form->showExpert(row);
    m_form->focusName();
}

void FrmExpertListUpd::Clear() { m_form->clear(false); }

void FrmExpertListUpd::Save() {
    const rules::Outcome outcome =
        rules::experts::modifyExpert(store(), session.actor(), m_id, m_form->entry(), m_loaded);
    show(outcome);
    if (outcome.message() == rules::kChangedByOthers) {
        // Shows what the other user saved.
        activate();
        return;
    }
    m_form->focusInput(outcome.input());
    if (outcome.ok())
        Back();
}

void FrmExpertListUpd::Back() {
    if (session.host)
        session.host->open(QStringLiteral("frmExpertList"), shell::NavState::ExpertList);
}

} // namespace experts
