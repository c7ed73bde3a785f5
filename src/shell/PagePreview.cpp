/*
 * Shows print-preview pages in a scrolling column and prints them. PageView places pages at a
 * fixed pitch of page height plus gap, converts paper points to screen pixels at the current zoom,
 * and paints only the pages inside the exposed area. Each page is rendered through the
 * PreviewPages callback into an image kept in a small cache, which every zoom change empties.
 * PagePreviewDialog puts a toolbar of zoom and page actions over the view, keeps a page-number box
 * in step with scrolling, and hands a prepared printer to its print callback.
 */
#include "shell/PagePreview.h"

#include <QAction>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace shell {

namespace {
constexpr int kGap = 12; // pixels around and between pages
// The cache limit: each page is inserted with the default cost of 1, so at most 8 rendered pages
// are kept.
constexpr int kCachedPages = 8;
// 96 screen pixels per 72 points, so a 595-point-wide page is 793 px wide at zoom 1.
constexpr double kPixelsPerPoint = 96.0 / 72.0;
constexpr double kMinZoom = 0.1;
constexpr double kMaxZoom = 5.0;
// Zoom in multiplies by 1.25 and zoom out divides by it. setZoom keeps the result within 0.1 to 5.
constexpr double kZoomStep = 1.25;
} // namespace

PageView::PageView(const QSizeF& paperPoints, PreviewPages pages, QWidget* parent)
    : QAbstractScrollArea(parent), m_paper(paperPoints), m_pages(std::move(pages)), m_cache(kCachedPages) {
    setObjectName(QStringLiteral("previewPages"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    verticalScrollBar()->setSingleStep(40);
    updateScrollBars();
}

// Rounded and kept at least 1 px, so even the smallest zoom never gives a zero-size image.
QSize PageView::pageSizePixels() const {
    return QSize(std::max(1, int(std::lround(m_paper.width() * kPixelsPerPoint * m_zoom))),
                 std::max(1, int(std::lround(m_paper.height() * kPixelsPerPoint * m_zoom))));
}

// Page n's top edge sits at kGap + n * pitch() in content coordinates, the layout used by every
// method below.
int PageView::pitch() const { return pageSizePixels().height() + kGap; }

// Centres the page when more than two gaps of room are free. Otherwise it keeps a 12 px margin and
// follows the horizontal scroll bar. With a 1000 px viewport and a 793 px page, 207 px is free, so
// the page starts at 103.
int PageView::leftOf(int pageWidth) const {
    const int free = viewport()->width() - pageWidth;
    return free > 2 * kGap ? free / 2 : kGap - horizontalScrollBar()->value();
}

// Cached images are at the old size, so the cache is cleared. The current page is kept in view
// across the change. Calling setZoom directly turns fit-width off.
void PageView::setZoom(double zoom) {
    m_fitWidth = false;
    const int page = currentPage();
    m_zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    m_cache.clear();
    updateScrollBars();
    showPage(page);
    viewport()->update();
}

// setZoom clears the fit-width flag, so the flag is set again afterwards. With an 817 px viewport
// and a 595-point page, (817 - 24) / 793.3 gives a zoom of about 1.0.
void PageView::fitWidth() {
    const int page = currentPage();
    setZoom((viewport()->width() - 2 * kGap) / std::max(1.0, m_paper.width() * kPixelsPerPoint));
    m_fitWidth = true;
    showPage(page);
}

int PageView::currentPage() const {
    if (m_pages.count == 0)
        return 0;
    // Takes the page whose slot contains the point half a pitch below the top. With pitch 1134 and
    // scroll value 1200, (1200 + 567) / 1134 gives page 1.
    return std::clamp((verticalScrollBar()->value() + pitch() / 2) / pitch(), 0, m_pages.count - 1);
}

void PageView::showPage(int page) {
    // The scroll bar also clamps to its own range, so pages near the end may not reach the top of
    // the view.
    verticalScrollBar()->setValue(std::clamp(page, 0, std::max(0, m_pages.count - 1)) * pitch());
}

void PageView::updateScrollBars() {
    const QSize page = pageSizePixels();
    // Computed in 64 bits and clamped to INT_MAX to fit the scroll bar's int range for long
    // documents.
    const qint64 total = qint64(m_pages.count) * pitch() + kGap;
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, int(std::clamp<qint64>(total - viewport()->height(), 0, INT_MAX)));
    v->setPageStep(viewport()->height());
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, page.width() + 2 * kGap - viewport()->width()));
    h->setPageStep(viewport()->width());
}

void PageView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // In fit-width mode every resize refits the zoom. fitWidth updates the scroll bars through
    // setZoom.
    if (m_fitWidth && m_pages.count > 0) {
        fitWidth();
        return;
    }
    updateScrollBars();
}

// The offsets are ignored: the whole viewport repaints because paintEvent takes positions from the
// scroll values. The signal fires on horizontal scrolling too.
void PageView::scrollContentsBy(int, int) {
    viewport()->update();
    Q_EMIT currentPageChanged(currentPage());
}

const QImage& PageView::pageImage(int page) {
    if (const QImage* cached = m_cache.object(page))
        return *cached;
    const QSize size = pageSizePixels();
    const qreal ratio = devicePixelRatioF();
    // The image is sized for the device pixel ratio so pages stay sharp on high-DPI screens, while
    // the paint callback still receives the page's logical rectangle.
    auto* image = new QImage(size * ratio, QImage::Format_RGB32);
    image->setDevicePixelRatio(ratio);
    image->fill(Qt::white);
    {
        // The painter is closed at the end of this block, before the cache takes ownership of the
        // image.
        QPainter p(image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        m_pages.paint(p, page, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    m_cache.insert(page, image);
    // The returned reference points into the cache and lasts only until a later insert evicts it,
    // so paintEvent draws each image before asking for the next one.
    return *m_cache.object(page);
}

void PageView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    if (!m_pages.isValid())
        return;
    const QSize size = pageSizePixels();
    const int top = verticalScrollBar()->value();
    const QRect visible = event->rect();
    // The first and last rows touched by the exposed area. With top 1200, an exposed span of 0 to
    // 700 and pitch 1134, both come out as page 1.
    const int first = std::max(0, (top + visible.top() - kGap) / pitch());
    const int last = std::min(m_pages.count - 1, (top + visible.bottom()) / pitch());
    const int left = leftOf(size.width());
    for (int page = first; page <= last; ++page) {
        const QRect box(QPoint(left, kGap + page * pitch() - top), size);
        if (!box.intersects(visible))
            continue;
        // A shadow offset 3 px right and down, drawn first so the page image covers all but its
        // edge.
        p.fillRect(box.translated(3, 3), palette().color(QPalette::Shadow));
        p.drawImage(box.topLeft(), pageImage(page));
    }
}

PagePreviewDialog::PagePreviewDialog(const QPageLayout& layout, PreviewPages pages,
                                     std::function<void(QPrinter*)> print, QWidget* parent)
    : QDialog(parent), m_layout(layout), m_print(std::move(print)) {
    setObjectName(QStringLiteral("printPreview"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    // The count is read before the pages are moved into the view.
    const int count = pages.count;
    // fullRect includes the margins, so the view shows the whole sheet of paper.
    m_view = new PageView(layout.fullRect(QPageLayout::Point).size(), std::move(pages), this);

    auto* bar = new QToolBar(this);
    auto add = [this, bar](const char* name, const QString& text, QIcon icon, auto slot) {
        QAction* a = bar->addAction(icon, text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    const QStyle* s = style();
    add("previewPrint", QStringLiteral("打印"), QIcon::fromTheme(QStringLiteral("document-print")),
        [this] { this->print(); });
    bar->addSeparator();
    add("previewFitWidth", QStringLiteral("适合宽度"), QIcon::fromTheme(QStringLiteral("zoom-fit-width")),
        [this] { m_view->fitWidth(); });
    add("previewZoomIn", QStringLiteral("放大"), QIcon::fromTheme(QStringLiteral("zoom-in")),
        [this] { m_view->setZoom(m_view->zoom() * kZoomStep); });
    add("previewZoomOut", QStringLiteral("缩小"), QIcon::fromTheme(QStringLiteral("zoom-out")),
        [this] { m_view->setZoom(m_view->zoom() / kZoomStep); });
    bar->addSeparator();
    add("previewFirstPage", QStringLiteral("第一页"), s->standardIcon(QStyle::SP_MediaSkipBackward),
        [this] { m_view->showPage(0); });
    add("previewPreviousPage", QStringLiteral("上一页"), s->standardIcon(QStyle::SP_MediaSeekBackward),
        [this] { m_view->showPage(m_view->currentPage() - 1); });
    m_pageBox = new QSpinBox(bar);
    m_pageBox->setObjectName(QStringLiteral("previewPageNumber"));
    // The range is 1 to count, or 0 to 0 when there are no pages. The suffix shows the total.
    m_pageBox->setRange(count > 0 ? 1 : 0, std::max(0, count));
    m_pageBox->setSuffix(QStringLiteral(" / %1").arg(count));
    // With keyboard tracking off, a typed number takes effect only on Enter or when focus leaves
    // the box.
    m_pageBox->setKeyboardTracking(false);
    bar->addWidget(m_pageBox);
    add("previewNextPage", QStringLiteral("下一页"), s->standardIcon(QStyle::SP_MediaSeekForward),
        [this] { m_view->showPage(m_view->currentPage() + 1); });
    add("previewLastPage", QStringLiteral("最后一页"), s->standardIcon(QStyle::SP_MediaSkipForward),
        [this] { m_view->showPage(m_view->pageCount() - 1); });
    connect(m_pageBox, &QSpinBox::valueChanged, this, [this](int value) { m_view->showPage(value - 1); });
    connect(m_view, &PageView::currentPageChanged, this, [this](int page) {
        // Blocking the box's signals stops valueChanged from calling showPage and snapping the
        // view to the top of that page while the user scrolls within it.
        const QSignalBlocker block(m_pageBox);
        m_pageBox->setValue(page + 1);
    });

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(bar);
    box->addWidget(m_view, 1);
}

void PagePreviewDialog::print() {
    QPrinter printer(QPrinter::HighResolution);
    // With no printers installed, output goes to PDF so the dialog can still produce a file.
    if (QPrinterInfo::availablePrinters().isEmpty())
        printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setPageLayout(m_layout);
    QPrintDialog dialog(&printer, this);
    // The print callback runs only when the dialog is accepted.
    if (dialog.exec() == QDialog::Accepted)
        m_print(&printer);
}

} // namespace shell
