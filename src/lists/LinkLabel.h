#pragma once
// A label that acts as a link: it reports a click and shows the hand pointer.

#include <QLabel>

namespace lists {

class LinkLabel : public QLabel {
    Q_OBJECT
public:
    explicit LinkLabel(const QString& text = {}, QWidget* parent = nullptr);
    void setTextColor(const QColor& color);
    QColor textColor() const;

Q_SIGNALS:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// Sets the text colour of any label through its palette.
void setLabelColor(QLabel* label, const QColor& color);
QColor labelColor(const QLabel* label);

} // namespace lists
