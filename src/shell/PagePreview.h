#pragma once
// The print preview: pages laid out one below the other, each painted only when
// it comes into view and kept for a while, so a long report shows its first
// page at once. Printing still paints every page onto the printer.

#include "shell/Prompter.h"

#include <QAbstractScrollArea>
#include <QCache>
#include <QDialog>
#include <QImage>
#include <QPageLayout>
#include <functional>

class QPainter;
class QPrinter;
class QSpinBox;

namespace shell {

// The pages as a scrolling column, painted on demand.
class PageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    PageView(const QSizeF& paperPoints, PreviewPages pages, QWidget* parent = nullptr);

    int pageCount() const { return m_pages.count; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // The zoom at which a page fills the view's width.
    void fitWidth();
    // The page at the top of the view, 0-based.
    int currentPage() const;
    void showPage(int page);

Q_SIGNALS:
    void currentPageChanged(int page);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize pageSizePixels() const;
    int pitch() const; // page height plus the gap below it
    int leftOf(int pageWidth) const;
    const QImage& pageImage(int page);
    void updateScrollBars();

    QSizeF m_paper; // points
    PreviewPages m_pages;
    double m_zoom = 1.0;
    bool m_fitWidth = true;
    QCache<int, QImage> m_cache;
};

// The preview window: print, zoom in and out, fit width and page navigation
// over a PageView.
class PagePreviewDialog : public QDialog {
    Q_OBJECT
public:
    PagePreviewDialog(const QPageLayout& layout, PreviewPages pages, std::function<void(QPrinter*)> print,
                      QWidget* parent = nullptr);

    PageView* view() const { return m_view; }
    // Paints every page on `printer`, as the print button does after its dialog.
    void printTo(QPrinter* printer) const { m_print(printer); }

private:
    void print();

    QPageLayout m_layout;
    std::function<void(QPrinter*)> m_print;
    PageView* m_view = nullptr;
    QSpinBox* m_pageBox = nullptr;
};

} // namespace shell
