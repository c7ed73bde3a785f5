#pragma once

#include "rules/Outcome.h"
#include "sheets/Workbook.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>

#include <vector>

class QFont;
class QPaintDevice;
class QPainter;
class QPrinter;

namespace sheets {

// Text wrapped as a cell with wrapped text shows it, and as spreadsheet
// programs wrap it: at word boundaries, and a word wider than the line where
// it reaches the edge (it never runs out of the cell); line breaks in the
// text are kept. The height the text takes in lines `width` wide, in the
// units of `device` (the screen's when none).
double wrappedTextHeight(const QString& text, const QFont& font, double width, QPaintDevice* device = nullptr);
// Paints text so wrapped in `box` with the painter's font and pen, placed by
// `alignment` and clipped to the box.
void paintWrappedText(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text);

// The part of the sheet that one printed page shows.
struct PageInfo {
    int firstRow = 0;
    int lastRow = -1;
    int firstCol = 0;
    int lastCol = -1;
    bool repeatsTitleRows = false; // the print title rows are drawn above firstRow
};

// Lays a sheet out on printed pages the way Excel does and paints them with
// QPainter. Uses the sheet's margins, print area, print title rows, scale or
// fit-to-pages, centring, header and footer. Pages run down first, then across.
// The sheet must outlive the renderer and must not change while it is used.
class SheetRenderer {
public:
    // Lays the sheet out on its own paper size and orientation.
    explicit SheetRenderer(const Sheet& sheet);

    // Lays the sheet out again on another paper size and orientation.
    void setPage(const QPageSize& pageSize, QPageLayout::Orientation orientation);

    // The paper as laid out, in points, orientation applied.
    QSizeF pageSizePoints() const { return m_paper; }
    // Number of pages; 0 for a sheet with nothing to print.
    int pageCount() const { return int(m_pages.size()); }
    // Rows and columns shown on a page; an empty PageInfo for a page out of range.
    PageInfo pageInfo(int page) const;
    // Factor applied to the sheet's sizes (fit to pages or the page setup's scale).
    double scale() const { return m_scale; }

    // Paints one whole page (paper edge to paper edge) into `target`, scaled to fit
    // and centred. Does nothing for a page out of range.
    void paintPage(QPainter& painter, int page, const QRectF& target) const;
    // The page as an image at `dpi` on a white background; a null image when out of range.
    QImage renderPage(int page, double dpi = 96.0) const;
    // Sets the printer to the sheet's paper and orientation and paints every page.
    rules::Outcome print(QPrinter* printer) const;

    // Excel paper code (9 = A4) to a page size; A4 for codes it does not know.
    static QPageSize pageSizeForPaperCode(int paperSize);

private:
    struct Band {
        int first = 0;
        int last = -1;
    };

    void layout();
    double colWidthPts(int col) const;
    double rowHeightPts(int row) const;
    std::vector<Band> splitColumns(double available) const;
    std::vector<Band> splitRows(double available) const;
    double colX(int col) const { return m_colLeft[size_t(col - m_area.firstCol)]; }
    double rowY(int row) const { return m_rowTop[size_t(row - m_area.firstRow)]; }
    void paintRegion(QPainter& p, int firstRow, int lastRow, int firstCol, int lastCol, const QPointF& origin,
                     const QRectF& clip) const;
    void paintHeaderFooter(QPainter& p, const QString& text, int page, bool header) const;

    const Sheet& m_sheet;
    QPageSize m_pageSize;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QSizeF m_paper; // points
    CellRange m_area{0, 0, -1, -1};
    std::optional<RowSpan> m_titles;
    std::vector<double> m_colLeft; // points from m_area.firstCol, unscaled; one extra entry
    std::vector<double> m_rowTop; // points from m_area.firstRow, unscaled; one extra entry
    std::vector<double> m_titleTop; // points from the first title row; one extra entry
    double m_scale = 1.0;
    std::vector<PageInfo> m_pages;
    QHash<quint64, int> m_mergeIndex; // cell key -> index into the sheet's merges
};

} // namespace sheets
