/*
 * Draws a label's text cut at the right with an ellipsis when it is wider than its contents rect,
 * and sets the full text as tooltip only then. setCellText and resizeEvent refresh the tooltip, as
 * each can change whether the text fits.
 */
#include "lists/ElidedLabel.h"

#include <QPainter>
#include <QStyle>

namespace lists {

void ElidedLabel::setCellText(const QString& text) {
    setText(text);
    refreshToolTip();
}

bool ElidedLabel::isElided() const {
    const QString t = text();
    return !t.isEmpty() && fontMetrics().horizontalAdvance(t) > contentsRect().width();
}

void ElidedLabel::paintEvent(QPaintEvent* event) {
    if (!isElided()) {
        QLabel::paintEvent(event);
        return;
    }
    QFrame::paintEvent(event); // border and background as styled
    QPainter p(this);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    // Horizontal alignment is forced to left so the ellipsis lands at the right edge; the vertical
    // alignment is kept.
    style()->drawItemText(&p, room, int(alignment() & Qt::AlignVertical_Mask) | Qt::AlignLeft, palette(), isEnabled(),
                          shown, foregroundRole());
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    refreshToolTip();
}

void ElidedLabel::refreshToolTip() { setToolTip(isElided() ? text() : QString()); }

} // namespace lists
