/*
 * Provides the screen for adding an expert in three modes, picked from the navigation state the
 * opener set. A plain new expert can be entered repeatedly. A temporary expert drawn for a new or
 * a modified project is stored with a "被抽取" log row. It is then added to the drawn list of that
 * navigation state, and the screen goes back to the project screen.
 */
#include "experts/FrmNewExpert.h"

#include "data/LogRows.h"

#include "data/ValueHelpers.h"
#include "experts/ExpertForm.h"
#include "experts/ExpertScreenParts.h"
#include "shell/ScreenHost.h"

#include <QScrollArea>

namespace experts {

using data::tables::expertMsg;

FrmNewExpert::FrmNewExpert(shell::Session& s) : Screen(s, QStringLiteral("frmNewExpert")) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_form = new ExpertForm(store(), scroll);
    scroll->setWidget(m_form);
    body()->addWidget(scroll, 1);

    m_save = makeButton(this, QStringLiteral("cmd_Save"), QStringLiteral("保 存"));
    m_clear = makeButton(this, QStringLiteral("cmd_Clear"), QStringLiteral("清 空"));
    m_back = makeButton(this, QStringLiteral("cmd_Back"), QStringLiteral("返 回"));
    body()->addLayout(buttonRow({m_save, m_clear, m_back}));
    connect(m_save, &QPushButton::clicked, this, [this] { Save(); });
    connect(m_clear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(m_back, &QPushButton::clicked, this, [this] { Back(); });
}

// Only the two temporary-expert states are recognised; any other state means a plain new expert.
FrmNewExpert::Mode FrmNewExpert::modeOf(shell::NavState navState) {
    if (navState == shell::NavState::NewProTemporaryExpert)
        return Mode::TemporaryForNew;
    if (navState == shell::NavState::ProListModifyTemporaryExpert)
        return Mode::TemporaryForUpdate;
    return Mode::New;
}

void FrmNewExpert::load() {
    // Set here and again on each activation, since the same screen serves different openers.
    m_mode = modeOf(session.navState);
    m_form->fillLists();
}

void FrmNewExpert::activate() {
    // The opener's navigation state says whom the screen serves this time.
    m_mode = modeOf(session.navState);
    setTitle(temporary() ? QStringLiteral("新建临时专家") : QStringLiteral("新建专家"));
    // Back leads only to the project screens, so it is shown only in the temporary modes.
    m_back->setVisible(temporary());
    Clear();
    m_form->focusName();
}

void FrmNewExpert::Clear() { m_form->clear(temporary()); }

void FrmNewExpert::Save() {
    if (!mayAddExperts(session)) {
        prompter().critical(noRightText());
        return;
    }
    if (m_form->name().isEmpty()) {
        prompter().information(QStringLiteral("请输入专家姓名！"));
        m_form->focusName();
        return;
    }
    QStringList values = m_form->collect();
    // A temporary expert is always stored as "临时", whatever nature the form shows.
    if (temporary())
        values[expertMsg.fieldIndex(QStringLiteral("Is_temp"))] = temporaryNature();

    const bool saved = guard([&] {
        // The next Id (width 6) is computed inside the guarded step, right before the insert.
        values[0] = data::NextId(store().expertMsg, 6);
        QStringList log;
        {
            // A temporary expert and its "被抽取" log row are stored together or not at all.
            data::Work work(store());
            work.insert(expertMsg, values);
            if (temporary()) {
                // Given one Id, newLogRows yields one row; front() takes it.
                log = data::newLogRows(store().linkExpertSeldel, {values[0]}, QStringLiteral("被抽取")).front();
                work.insert(data::tables::linkExpertSeldel, log);
            }
            work.commit();
        }
        if (temporary()) {
            // The cache gets the log row and the session gets the drawn expert only after the
            // commit.
            store().appendLog(log);
            session
                .drawnFor(m_mode == Mode::TemporaryForUpdate ? shell::NavState::ProListModifyTemporaryExpert
                                                             : shell::NavState::NewProTemporaryExpert)
                .push_back(rules::DrawnExpert::of(store(), values));
        }
        prompter().information(QStringLiteral("增加成功。"));
        store().LoadExpertMsg();
    });
    // A plain new expert keeps the screen open for the next entry.
    if (saved && temporary())
        Back();
}

void FrmNewExpert::Back() {
    if (!session.host)
        return;
    if (m_mode == Mode::TemporaryForNew)
        session.host->open(QStringLiteral("frmNewPro"), shell::NavState::NewPro);
    else if (m_mode == Mode::TemporaryForUpdate)
        session.host->open(QStringLiteral("frmProListUpd"), shell::NavState::ProListModify);
}

} // namespace experts
