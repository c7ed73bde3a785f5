/*
 * Builds the expert entry screen: an ExpertForm in a scroll area, a line naming the last saved
 * expert, and save, clear and back buttons. Both load and activate read the session's navigation
 * state through modeOf, so one screen serves a plain new expert and a temporary one for a project.
 * Save passes the form's entry to addExpert or seatTemporaryExpert and shows the outcome. On
 * success it returns to the project screen, or clears the form for the next expert.
 */
#include "experts/screens/FrmNewExpert.h"

#include "experts/screens/ExpertForm.h"
#include "draws/rules/DrawRules.h"
#include "experts/rules/ExpertRules.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QScrollArea>

namespace experts {

using namespace rules::experts;

FrmNewExpert::FrmNewExpert(shell::Session& s) : Screen(s, QStringLiteral("frmNewExpert")) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_form = new ExpertForm(store(), scroll);
    scroll->setWidget(m_form);
    body()->addWidget(scroll, 1);
    m_saved = shell::namedLabel(QStringLiteral("labSaved"), QString(), this);
    body()->addWidget(m_saved);

    m_save = shell::namedButton(QStringLiteral("cmd_Save"), QStringLiteral("保 存"), this);
    m_clear = shell::namedButton(QStringLiteral("cmd_Clear"), QStringLiteral("清 空"), this);
    m_back = shell::namedButton(QStringLiteral("cmd_Back"), QStringLiteral("返 回"), this);
    body()->addLayout(shell::buttonRow({m_save, m_clear, m_back}));
    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
}

// Any state other than the two temporary ones, NavState::NewExpert included, gives Mode::New.
FrmNewExpert::Mode FrmNewExpert::modeOf(shell::NavState navState) {
    if (navState == shell::NavState::NewProTemporaryExpert)
        return Mode::TemporaryForNew;
    if (navState == shell::NavState::ProListModifyTemporaryExpert)
        return Mode::TemporaryForUpdate;
    return Mode::New;
}

void FrmNewExpert::load() {
    // The mode is set before the form's lists are filled, so it reflects the opener's state from
    // the first load on.
    m_mode = modeOf(session.navState);
    m_form->fillLists();
}

void FrmNewExpert::activate() {
    // The opener's navigation state says whom the screen serves this time.
    m_mode = modeOf(session.navState);
    setTitle(temporary() ? QStringLiteral("新建临时专家") : QStringLiteral("新建专家"));
    // Back does nothing in Mode::New, so the button is only shown in the temporary modes.
    m_back->setVisible(temporary());
    Clear();
    m_form->focusName();
}

void FrmNewExpert::Clear() {
    m_form->clear(temporary());
    m_saved->clear();
}

void FrmNewExpert::Save() {
    const ExpertEntry entry = m_form->entry();
    // Picks the project screen whose target and drawn experts the temporary expert joins; in
    // Mode::New the value is computed but not passed on.
    const shell::NavState project = m_mode == Mode::TemporaryForUpdate ? shell::NavState::ProListModifyTemporaryExpert
                                                                        : shell::NavState::NewProTemporaryExpert;
    const rules::Outcome outcome =
        temporary() ? rules::draws::seatTemporaryExpert(store(), session.actor(), session.targetFor(project), entry,
                                                        session.drawnFor(project))
                    : addExpert(store(), session.actor(), entry);
    show(outcome);
    // Focus moves to the input the outcome names, so a failed check can point at its field.
    m_form->focusInput(outcome.input());
    if (!outcome.ok())
        return;
    if (temporary()) {
        Back();
        return;
    }
    // The form starts over for the next expert, so a second 保存 cannot add
    // the same one again; the line above the buttons says who was added.
    Clear();
    // Keeps the second "。"-separated sentence of the outcome message: for a message "A。B。" the
    // label reads "已保存：B。".
    m_saved->setText(QStringLiteral("已保存：") + outcome.message().section(QStringLiteral("。"), 1, 1)
                     + QStringLiteral("。"));
    m_form->focusName();
}

void FrmNewExpert::Back() {
    // Without a host there is no screen to open, so nothing happens.
    if (!session.host)
        return;
    // Mode::New matches neither branch and stays on this screen.
    if (m_mode == Mode::TemporaryForNew)
        session.host->open(QStringLiteral("frmNewPro"), shell::NavState::NewPro);
    else if (m_mode == Mode::TemporaryForUpdate)
        session.host->open(QStringLiteral("frmProListUpd"), shell::NavState::ProListModify);
}

} // namespace experts
