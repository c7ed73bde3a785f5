/*
 * The navigation panel beside the screens: a column of headings and entries built from navEntries,
 * two tool buttons and a status bar naming the operator. Clicking an entry's label or its icon
 * calls entryClicked. That highlights the entry, sets the session's navLevel to 1, and either
 * emits headingChosen for a heading or opens the entry's screen with its state through the
 * session's host. paintEntries recolours every label from the highlighted index and the session's
 * role. The password and exit buttons only emit signals for the owner to handle.
 */
#include "shell/FrmLeft.h"

#include "lists/LinkLabel.h"
#include "shell/Navigation.h"
#include "shell/ScreenHost.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace shell {

namespace {
const QColor kHighlight{0, 0, 129};
const QColor kGrey{185, 185, 185};

// Adds nothing to LinkLabel; it only gives the panel's clickable labels a local name.
class ClickLabel : public lists::LinkLabel {
public:
    using LinkLabel::LinkLabel;
};
} // namespace

FrmLeft::FrmLeft(Session& session, QWidget* parent) : QWidget(parent), m_session(session) {
    setObjectName(QStringLiteral("frmLeft"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* list = new QWidget(this);
    list->setObjectName(QStringLiteral("Picture3"));
    auto* entries = new QVBoxLayout(list);
    entries->setContentsMargins(10, 12, 14, 8);
    entries->setSpacing(2);
    // Labels are stored at position e.index, so each entry's index must lie below
    // navEntries().size(); entry() reads them back with at().
    m_entries.resize(navEntries().size());
    for (const NavEntry& e : navEntries()) {
        auto* row = new QHBoxLayout();
        // Headings (heading below zero) sit flush left with 8 pixels above them; entries are
        // indented 18 pixels under their heading.
        row->setContentsMargins(e.heading < 0 ? 0 : 18, e.heading < 0 ? 8 : 0, 0, 0);
        auto* icon = new ClickLabel(QString(), list);
        icon->setObjectName(QStringLiteral("Image1(%1)").arg(e.index));
        const QIcon qi = style()->standardIcon(e.heading < 0 ? QStyle::SP_DirOpenIcon : QStyle::SP_FileIcon);
        icon->setPixmap(qi.pixmap(16, 16));
        auto* label = new ClickLabel(e.text, list);
        label->setObjectName(QStringLiteral("lab1_0(%1)").arg(e.index));
        label->setAutoFillBackground(true);
        label->setContentsMargins(4, 2, 4, 2);
        if (e.heading < 0) {
            QFont f = label->font();
            f.setBold(true);
            label->setFont(f);
        }
        row->addWidget(icon);
        row->addWidget(label, 1);
        entries->addLayout(row);
        m_entries[size_t(e.index)] = label;
        const int index = e.index;
        // The label and its icon both lead to the same handler, which receives the index captured
        // by value.
        connect(label, &lists::LinkLabel::clicked, this, [this, index] { entryClicked(index); });
        connect(icon, &lists::LinkLabel::clicked, this, [this, index] { entryClicked(index); });
    }
    entries->addStretch(1);

    auto* tools = new QHBoxLayout();
    auto* pwd = new QToolButton(list);
    pwd->setObjectName(QStringLiteral("Picture1"));
    pwd->setText(QStringLiteral("修改密码"));
    pwd->setIcon(style()->standardIcon(QStyle::SP_DialogResetButton));
    pwd->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    auto* exit = new QToolButton(list);
    exit->setObjectName(QStringLiteral("Picture2"));
    exit->setText(QStringLiteral("退出系统"));
    exit->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    exit->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    tools->addWidget(pwd);
    tools->addWidget(exit);
    entries->addLayout(tools);
    connect(pwd, &QToolButton::clicked, this, &FrmLeft::changePasswordRequested);
    connect(exit, &QToolButton::clicked, this, &FrmLeft::exitRequested);
    outer->addWidget(list, 1);

    m_status = new QStatusBar(this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setSizeGripEnabled(false);
    m_operator = new QLabel(m_status);
    m_operator->setObjectName(QStringLiteral("StatusBar1_panel1"));
    m_status->addWidget(m_operator, 1);
    outer->addWidget(m_status);
}

void FrmLeft::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    // picLine: the vertical rule along the panel's right edge.
    QPainter p(this);
    p.setPen(QPen(QColor(0, 0, 129), 2));
    // The rule is drawn 2 pixels in from the right edge and stops at the status bar's top. With a
    // width of 200, a height of 600 and a status bar 22 high, it runs at x = 198 from y = 0 to
    // 578.
    p.drawLine(width() - 2, 0, width() - 2, height() - m_status->height());
}

void FrmLeft::load() {
    m_operator->setText(QStringLiteral("操作员: ") + m_session.operatorName() + QStringLiteral(" (")
                        + m_session.roleName() + QStringLiteral(")"));
    // After loading, the first entry (index 0) is highlighted.
    paintEntries(0);
}

// The highlight colours are set first and the grey text afterwards, so an entry the role may not
// open stays grey even when highlighted: grey text on dark blue.
void FrmLeft::paintEntries(int highlighted) {
    for (const NavEntry& e : navEntries()) {
        QLabel* label = m_entries[size_t(e.index)];
        QPalette p = label->palette();
        const bool on = e.index == highlighted;
        p.setColor(QPalette::Window, on ? kHighlight : QColor(Qt::white));
        p.setColor(QPalette::WindowText, on ? QColor(Qt::white) : QColor(Qt::black));
        if (!roleMayOpen(e, m_session.role))
            p.setColor(QPalette::WindowText, kGrey);
        label->setPalette(p);
    }
}

void FrmLeft::entryClicked(int index) {
    const NavEntry* e = navEntry(index);
    if (!e)
        return;
    paintEntries(index);
    // navLevel is set before the role check, so a click on a greyed entry still changes it and
    // moves the highlight.
    m_session.navLevel = 1;
    // Headings are not checked against the role; clicking one only emits headingChosen, and no
    // screen opens.
    if (e->heading < 0) {
        Q_EMIT headingChosen(index);
        return;
    }
    if (!roleMayOpen(*e, m_session.role))
        return; // greyed: nothing opens and nothing is said
    // When the host returns no screen, enteredFromNavigation is not called.
    if (Screen* screen = m_session.host->open(e->screen, e->state))
        screen->enteredFromNavigation();
}

} // namespace shell
