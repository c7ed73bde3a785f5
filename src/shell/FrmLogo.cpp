/*
 * Paints the fixed-height banner: a horizontal gradient across the whole width, three translucent
 * white rings near the right edge, and two lines of white text at the left, a large bold title
 * above a smaller subtitle. Everything is drawn from width() and height() on each paint, so the
 * banner follows the window's width.
 */
#include "shell/FrmLogo.h"

#include <QLinearGradient>
#include <QPainter>

namespace shell {

FrmLogo::FrmLogo(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmLogo"));
    // The height is fixed at 84 pixels so that both text boxes below fit: the title spans y 6 to
    // 50 and the subtitle y 46 to 74.
    setFixedHeight(84);
}

void FrmLogo::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(0, 0, 129));
    g.setColorAt(1, QColor(70, 110, 190));
    p.fillRect(rect(), g);
    // A few light arcs as decoration.
    p.setPen(QPen(QColor(255, 255, 255, 40), 14));
    // Each ring is 30 px further right and 26 px wider in radius than the one before. For i = 2
    // the centre is at width() - 60 with radius 112, so the rings run past the banner's edges and
    // are clipped.
    for (int i = 0; i < 3; ++i)
        p.drawEllipse(QPointF(width() - 120 + i * 30, height() / 2.0), 60.0 + i * 26, 60.0 + i * 26);
    QFont big = font();
    big.setPointSizeF(22);
    big.setBold(true);
    p.setFont(big);
    p.setPen(Qt::white);
    p.drawText(QRect(24, 6, width() - 48, 44), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Quorva"));
    QFont small = font();
    small.setPointSizeF(12);
    p.setFont(small);
    p.drawText(QRect(26, 46, width() - 52, 28), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("评标专家库管理系统 — 专家登记、随机抽取、评价与归档"));
}

} // namespace shell
