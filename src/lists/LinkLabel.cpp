/*
 * A QLabel showing the hand cursor that emits clicked on a left-button release over itself; the
 * free helpers set and read a label's WindowText palette colour.
 */
#include "lists/LinkLabel.h"

#include <QMouseEvent>

namespace lists {

void setLabelColor(QLabel* label, const QColor& color) {
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
}

QColor labelColor(const QLabel* label) { return label->palette().color(QPalette::WindowText); }

LinkLabel::LinkLabel(const QString& text, QWidget* parent) : QLabel(text, parent) { setCursor(Qt::PointingHandCursor); }

void LinkLabel::setTextColor(const QColor& color) { setLabelColor(this, color); }

QColor LinkLabel::textColor() const { return labelColor(this); }

void LinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // A press dragged off the label and released outside does not count as a click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

} // namespace lists
