/*
 * A widget that shows one chart and exports it as an image. The constructor builds the chart view
 * and two actions, copy and save, reached both from buttons under the chart and from a right-click
 * menu. setChart swaps the shown chart and deletes the old one. image renders the current chart
 * off screen, and copyImage and saveImage both go through it. saveImage asks for a path and
 * reports the outcome through the prompter.
 */
#include "stats/screens/ChartBox.h"

#include "shell/ReportView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace stats {

namespace {
// The exported image is never smaller than this in either dimension, even when the view is.
constexpr QSize kSmallestImage{640, 400};
} // namespace

ChartBox::ChartBox(shell::Prompter& prompter, QString fileName, QWidget* parent)
    : QWidget(parent), m_prompter(prompter), m_fileName(std::move(fileName)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    // The view starts with an empty chart, so chart() and image() have one to work on before the
    // first setChart.
    m_view = new QChartView(new QChart(), this);
    m_view->setObjectName(QStringLiteral("chartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    m_view->setMinimumSize(320, 160);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    layout->addWidget(m_view, 1);

    auto* copy = new QAction(QStringLiteral("复制图片"), this);
    copy->setObjectName(QStringLiteral("actCopy"));
    auto* save = new QAction(QStringLiteral("保存为PNG图片..."), this);
    save->setObjectName(QStringLiteral("actSave"));
    connect(copy, &QAction::triggered, this, &ChartBox::copyImage);
    connect(save, &QAction::triggered, this, &ChartBox::saveImage);
    // The same two actions serve this menu. The menu lives on the stack, and exec blocks until the
    // user picks an entry or dismisses it.
    connect(m_view, &QWidget::customContextMenuRequested, this, [this, copy, save](const QPoint& at) {
        QMenu menu(this);
        menu.addAction(copy);
        menu.addAction(save);
        menu.exec(m_view->mapToGlobal(at));
    });

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* cmdCopy = new QToolButton(this);
    cmdCopy->setObjectName(QStringLiteral("cmdCopyChart"));
    cmdCopy->setText(QStringLiteral("复制图片"));
    auto* cmdSave = new QToolButton(this);
    cmdSave->setObjectName(QStringLiteral("cmdSaveChart"));
    cmdSave->setText(QStringLiteral("保存图片"));
    connect(cmdCopy, &QToolButton::clicked, this, &ChartBox::copyImage);
    connect(cmdSave, &QToolButton::clicked, this, &ChartBox::saveImage);
    buttons->addWidget(cmdCopy);
    buttons->addWidget(cmdSave);
    layout->addLayout(buttons);
}

// QChartView::setChart releases ownership of the previous chart without deleting it, so it is
// deleted here after the swap.
void ChartBox::setChart(QChart* chart) {
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    delete old;
}

QImage ChartBox::image() const {
    // The chart is laid out afresh at the shown size, or larger while the view
    // is small or was never laid out (on a tab not yet shown), drawn, and put
    // back: the image never comes out cramped or empty.
    const QSize size = m_view->size().expandedTo(kSmallestImage);
    QChart* chart = m_view->chart();
    const QRectF shown = chart->geometry();
    // The layout is activated at once so the render below sees the new geometry rather than the
    // old one.
    const auto layOut = [chart](const QRectF& geometry) {
        chart->setGeometry(geometry);
        if (QGraphicsLayout* layout = chart->layout())
            layout->activate();
    };
    layOut(QRectF(shown.topLeft(), QSizeF(size)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the chart's own rectangle of the scene is drawn, scaled onto the whole image.
    m_view->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)), chart->mapRectToScene(chart->rect()));
    painter.end();
    // Puts the on-screen geometry back so the shown chart is unchanged after the export.
    layOut(shown);
    return image;
}

void ChartBox::copyImage() { QApplication::clipboard()->setImage(image()); }

void ChartBox::saveImage() {
    const QString path =
        shell::askSavePath(m_prompter, QStringLiteral("保存图片"), QStringLiteral("PNG 图片 (*.png)"),
                           shell::suggestedFileName({QFileInfo(m_fileName).completeBaseName()}, QStringLiteral(".png")),
                           QStringLiteral(".png"));
    // An empty path means the save dialog was cancelled.
    if (path.isEmpty())
        return;
    // Messages show the path with the platform's own separators.
    const QString shown = QDir::toNativeSeparators(path);
    if (!image().save(path, "PNG")) {
        m_prompter.critical(
            QStringLiteral("图片文件 %1 无法写入。\r\n请检查文件夹是否存在、是否有写入权限和磁盘空间。").arg(shown));
        return;
    }
    m_prompter.information(shown + QStringLiteral("文件生成成功。"));
}

} // namespace stats
