#pragma once
// A list cell: text that does not fit is cut with "…" where it is drawn (the
// label's text stays whole), and then the full text is the tooltip.

#include <QLabel>

namespace lists {

class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

    // Sets the text and the tooltip that goes with it.
    void setCellText(const QString& text);
    // True when the text is wider than the room it has.
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refreshToolTip();
};

} // namespace lists
