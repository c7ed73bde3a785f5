/*
 * Shows up to three entries of one navigation group, each as a bold dark-blue heading over a
 * wrapped sentence. The constructor creates three fixed label pairs. showGroup clears them all,
 * then fills them in navEntries order with the entries whose heading index matches, leaving unused
 * pairs empty. load shows group 0.
 */
#include "shell/FrmDisMsg.h"

#include "lists/LinkLabel.h"
#include "shell/Navigation.h"

#include <QStyle>

namespace shell {

FrmDisMsg::FrmDisMsg(Session& s) : Screen(s, QStringLiteral("frmDisMsg")) {
    for (int i = 0; i < 3; ++i) {
        m_sub[i] = new QLabel(this);
        m_sub[i]->setObjectName(QStringLiteral("labT_Sub(%1)").arg(i));
        QFont f = m_sub[i]->font();
        f.setBold(true);
        // The heading font is 15% larger: a 9-point font becomes 10.35 points.
        f.setPointSizeF(f.pointSizeF() * 1.15);
        m_sub[i]->setFont(f);
        lists::setLabelColor(m_sub[i], QColor(0, 0, 129));
        m_text[i] = new QLabel(this);
        m_text[i]->setObjectName(QStringLiteral("labT_Text(%1)").arg(i));
        m_text[i]->setWordWrap(true);
        m_text[i]->setContentsMargins(22, 4, 0, 14);
        body()->addWidget(m_sub[i]);
        body()->addWidget(m_text[i]);
    }
    body()->addStretch(1);
    auto* pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("pic1"));
    pic->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(48, 48));
    body()->addWidget(pic, 0, Qt::AlignRight | Qt::AlignBottom);
}

void FrmDisMsg::load() { showGroup(0); }

// The description panel is opened without a navigation state of its own, so
// it shows no path.
void FrmDisMsg::activate() { setPath(QString()); }

// An unknown heading index leaves the title and all six labels empty.
void FrmDisMsg::showGroup(int headingIndex) {
    setTitle(QString());
    for (int i = 0; i < 3; ++i) {
        m_sub[i]->clear();
        m_text[i]->clear();
    }
    const NavEntry* heading = navEntry(headingIndex);
    if (!heading)
        return;
    setTitle(heading->text);
    int i = 0;
    for (const NavEntry& e : navEntries()) {
        // i counts the filled slots, so a group with more than three entries shows only its first
        // three.
        if (e.heading != headingIndex || i >= 3)
            continue;
        m_sub[i]->setText(QStringLiteral("● ") + e.text);
        m_text[i]->setText(e.description);
        ++i;
    }
}

} // namespace shell
