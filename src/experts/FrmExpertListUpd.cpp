/*
 * Provides the screen that edits an expert chosen in the list. Each activation reads the chosen Id
 * from the shared context and fills the form from the cached row. Save checks the user's right and
 * the name, then writes every field except Id in one unit of work. After committing it reloads the
 * expert cache and returns to the expert list.
 */
#include "experts/FrmExpertListUpd.h"

#include "experts/ExpertForm.h"
#include "experts/ExpertScreenParts.h"
#include "shell/ScreenHost.h"

#include <QScrollArea>

namespace experts {

using data::tables::expertMsg;

FrmExpertListUpd::FrmExpertListUpd(shell::Session& s, std::shared_ptr<ExpertsContext> context)
    : Screen(s, QStringLiteral("frmExpertListUpd")), m_context(std::move(context)) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    m_form = new ExpertForm(store(), scroll);
    scroll->setWidget(m_form);
    body()->addWidget(scroll, 1);

    auto* save = makeButton(this, QStringLiteral("cmd_Save"), QStringLiteral("保 存"));
    auto* clear = makeButton(this, QStringLiteral("cmd_Clear"), QStringLiteral("清 空"));
    auto* back = makeButton(this, QStringLiteral("cmd_Back"), QStringLiteral("返 回"));
    body()->addLayout(buttonRow({save, clear, back}));
    connect(save, &QPushButton::clicked, this, [this] { Save(); });
    connect(clear, &QPushButton::clicked, this, [this] { Clear(); });
    connect(back, &QPushButton::clicked, this, [this] { Back(); });
}

void FrmExpertListUpd::load() {
    setTitle(QStringLiteral("专家详细信息"));
    m_form->fillLists();
    // Passes false, the same flag the new-expert screen uses for a non-temporary expert.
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
    m_form->showExpert(row);
    m_form->focusName();
}

void FrmExpertListUpd::Clear() { m_form->clear(false); }

void FrmExpertListUpd::Save() {
    if (!mayChangeExperts(session)) {
        prompter().critical(noRightText());
        return;
    }
    if (m_form->name().isEmpty()) {
        prompter().information(QStringLiteral("请输入专家姓名！"));
        m_form->focusName();
        return;
    }
    const QStringList values = m_form->collect();
    data::Criteria set;
    // Starts at 1 so the Id is never overwritten; the collected values must follow expert_msg's
    // field order.
    for (size_t i = 1; i < expertMsg.fields.size(); ++i)
        set.push_back({expertMsg.fields[i].name, values.at(qsizetype(i))});

    bool found = true;
    const bool saved = guard([&] {
        {
            data::Work work(store());
            // An empty Id, or an update that touches no row, counts as not found.
            found = !m_id.isEmpty() && work.update(expertMsg, {{QStringLiteral("Id"), m_id}}, set) > 0;
            // Returns without commit, and found stays false for the message below.
            if (!found)
                return;
            work.commit();
        }
        prompter().information(QStringLiteral("修改成功。"));
        store().LoadExpertMsg();
    });
    if (!found) {
        prompter().critical(QStringLiteral("没有匹配的记录！"));
        return;
    }
    if (saved)
        Back();
}

void FrmExpertListUpd::Back() {
    if (session.host)
        session.host->open(QStringLiteral("frmExpertList"), shell::NavState::ExpertList);
}

} // namespace experts
