/*
 * Shows every stored value of one expert in read-only boxes and opens the list of projects he took
 * part in. On each activation the expert is taken from the context by navigation state, each box
 * is filled through shownValue, and his link rows are kept for the projects button. Back returns
 * to the list or to the search, whichever the view state came from.
 */
#include "experts/screens/FrmExpertListDis.h"

#include "experts/screens/ExpertForm.h"
#include "experts/rules/ExpertQuery.h"
#include "shell/Controls.h"
#include "shell/ScreenHost.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>

namespace experts {

using namespace rules::experts;

FrmExpertListDis::FrmExpertListDis(shell::Session& s, std::shared_ptr<ExpertsContext> context)
    : Screen(s, QStringLiteral("frmExpertListDis")), m_context(std::move(context)) {
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* form = new QWidget(scroll);
    auto* grid = new QGridLayout(form);
    grid->setContentsMargins(0, 0, 0, 0);
    // The boxes only display; nothing typed here is stored.
    buildExpertGrid(form, grid, [this, form](const ExpertField& f) -> QWidget* {
        const QString name = shell::indexedName(QStringLiteral("txtDis"), f.pos);
        QWidget* w = nullptr;
        if (f.input == Input::LongText) {
            auto* p = new QPlainTextEdit(form);
            p->setObjectName(name);
            p->setReadOnly(true);
            p->setFixedHeight(p->fontMetrics().lineSpacing() * 3 + 12);
            w = p;
        } else {
            QLineEdit* e = shell::namedEdit(name, form);
            e->setReadOnly(true);
            w = e;
        }
        m_boxes.push_back(w);
        return w;
    });
    scroll->setWidget(form);
    body()->addWidget(scroll, 1);

    auto* pro = shell::namedButton(QStringLiteral("cmd_Pro"), QStringLiteral("参与项目"), this);
    auto* back = shell::namedButton(QStringLiteral("cmd_Back"), QStringLiteral("返 回"), this);
    body()->addLayout(shell::buttonRow({pro, back}));
    connect(pro, &QPushButton::clicked, this, [this] { ShowProjects(); });
    connect(back, &QPushButton::clicked, this, [this] { Back(); });
}

void FrmExpertListDis::load() { setTitle(QStringLiteral("专家详细信息")); }

void FrmExpertListDis::activate() {
    const QString id = m_context->shownIn(session.navState);
    // An empty Id skips the lookup and gives row -1.
    const qsizetype row = id.isEmpty() ? -1 : store().expertMsg.find(QStringLiteral("Id"), id);
    // An expert no longer in the register leaves the boxes as they were.
    if (row >= 0)
        for (const ExpertField& f : expertFields())
            setInputText(m_boxes.at(size_t(f.pos)), shownValue(f, store(), row));
    // The links are read even when the row was not found, so the projects button follows the
    // current Id.
    m_participation = participationLinks(store().linkProAppraise, id);
}

void FrmExpertListDis::ShowProjects() {
    // With no links, the projects screen is not opened.
    if (m_participation.empty()) {
        prompter().information(QStringLiteral("此专家目前没有参与过任何项目。"));
        return;
    }
    if (session.host)
        session.host->open(QStringLiteral("frmCanYuPro"));
}

void FrmExpertListDis::Back() {
    if (!session.host)
        return;
    // Back does nothing in any state other than these two.
    if (session.navState == shell::NavState::ExpertListView)
        session.host->open(QStringLiteral("frmExpertList"), shell::NavState::ExpertList);
    else if (session.navState == shell::NavState::SearchExpertView)
        session.host->open(QStringLiteral("frmSearchExpert"), shell::NavState::SearchExpert);
}

} // namespace experts
