/*
 * Lays out one sheet's printed range on pages and paints those pages with any QPainter, onto an
 * image or a printer. The constructor and setPage run layout(), which settles the range to print,
 * indexes the merges by cell, adds up column and row offsets in points, picks a scale (fixed or
 * fit to pages) and cuts the range into row and column bands whose pairs become the page list.
 * paintPage fits the paper into a target rectangle and paints any repeated title rows and the
 * page's band through paintRegion, then the header and footer. renderPage and print both drive
 * paintPage; print works on a copy so the printer's paper can replace the sheet's own.
 */
#include "sheets/SheetRenderer.h"

#include <QDate>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QSet>
#include <QTextLayout>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace sheets {

namespace {

// Converts margins, which the page setup holds in inches, into points, and font sizes between
// points and the device's dpi.
constexpr double kPointsPerInch = 72.0;
// Space Excel leaves between a cell's edge and its text.
constexpr double kTextPadX = 1.5;
constexpr double kTextPadY = 1.0;
// Excel never shrinks a sheet below 10 % when fitting it to pages.
constexpr double kMinScale = 0.10;
// Rounding slack when deciding whether rows or columns fit on a page.
constexpr double kFitSlack = 0.01;
// The narrowest printable area we lay out on, whatever the margins say.
constexpr double kMinPrintable = 36.0;

// Packs a cell into one key for the merge index, distinct for each cell while col stays below
// kMaxColumns: row 2, col 3 gives 2 * kMaxColumns + 3.
quint64 cellKey(int row, int col) { return quint64(row) * quint64(kMaxColumns) + quint64(col); }

// Fonts that fall back to the serif CJK face; everything else falls back to the sans one.
bool isSerifFamily(const QString& family) {
    // Built once on first use; the comparison below ignores case, so "simsun" matches as well.
    static const QStringList serif = {
        QStringLiteral("宋体"),        QStringLiteral("新宋体"),         QStringLiteral("仿宋"),
        QStringLiteral("仿宋_GB2312"), QStringLiteral("楷体"),           QStringLiteral("楷体_GB2312"),
        QStringLiteral("SimSun"),      QStringLiteral("NSimSun"),        QStringLiteral("FangSong"),
        QStringLiteral("KaiTi"),       QStringLiteral("Times New Roman")};
    return serif.contains(family, Qt::CaseInsensitive);
}

// The cell's font at `sizePoints` painter units, given the device's resolution:
// QPainter turns point sizes into pixels at the device's dpi before the world
// transform, and the painter here works in points.
QFont cellFont(const CellFormat& f, double dpiY) {
    QFont font;
    const QString fallback =
        isSerifFamily(f.fontName) ? QStringLiteral("Noto Serif CJK SC") : QStringLiteral("Noto Sans CJK SC");
    // The sheet's own family comes first; the CJK face is the fallback for characters it cannot
    // show.
    font.setFamilies({f.fontName, fallback});
    // Scaling by 72 / dpi cancels QPainter's own point-to-pixel step: an 11 pt font on a 96 dpi
    // device is set to 8.25 pt, which the painter turns into 11 pixels, that is 11 units of this
    // point-based painter. Sizes below 1 are raised to 1.
    font.setPointSizeF(std::max(1.0, f.fontSize) * kPointsPerInch / dpiY);
    font.setBold(f.bold);
    font.setItalic(f.italic);
    font.setUnderline(f.underline);
    // Turns off hinting, so glyph outlines and advances are not snapped to the device's pixel
    // grid.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

double deviceDpiY(const QPainter& p) {
    const QPaintDevice* d = p.device();
    // Uses 96 dpi when the painter has no device or the device reports no resolution, so cellFont
    // never divides by zero.
    return d && d->logicalDpiY() > 0 ? d->logicalDpiY() : 96.0;
}

// The pen for one border side, plus whether the side is two parallel lines, which a single QPen
// cannot draw.
struct EdgePen {
    QPen pen;
    bool isDouble = false;
};

// Widths are in points: thin 0.75, medium 1.5, thick 2.25. Dashed and dotted styles take flat
// caps, so square caps do not lengthen each dash. A border without a valid colour is black; None
// leaves the default pen, which drawEdge never uses.
EdgePen borderPen(const BorderLine& b) {
    EdgePen e;
    e.pen.setColor(b.color.isValid() ? b.color : QColor(Qt::black));
    e.pen.setCapStyle(Qt::SquareCap);
    switch (b.style) {
    case BorderStyle::Thin:
        e.pen.setWidthF(0.75);
        break;
    case BorderStyle::Medium:
        e.pen.setWidthF(1.5);
        break;
    case BorderStyle::Thick:
        e.pen.setWidthF(2.25);
        break;
    case BorderStyle::Dashed:
        e.pen.setWidthF(0.75);
        e.pen.setStyle(Qt::DashLine);
        e.pen.setCapStyle(Qt::FlatCap);
        break;
    case BorderStyle::Dotted:
        e.pen.setWidthF(0.75);
        e.pen.setStyle(Qt::DotLine);
        e.pen.setCapStyle(Qt::FlatCap);
        break;
    case BorderStyle::Hair:
        e.pen.setWidthF(0.5);
        e.pen.setStyle(Qt::DotLine);
        e.pen.setCapStyle(Qt::FlatCap);
        break;
    case BorderStyle::Double:
        e.pen.setWidthF(0.5);
        e.isDouble = true;
        break;
    case BorderStyle::None:
        break;
    }
    return e;
}

void drawEdge(QPainter& p, const BorderLine& b, const QPointF& a, const QPointF& z) {
    if (b.style == BorderStyle::None)
        return;
    const EdgePen e = borderPen(b);
    p.setPen(e.pen);
    if (!e.isDouble) {
        p.drawLine(a, z);
        return;
    }
    // Two thin lines either side of the edge.
    const bool horizontal = std::abs(a.y() - z.y()) < 1e-9;
    const QPointF off = horizontal ? QPointF(0, 0.75) : QPointF(0.75, 0);
    p.drawLine(a - off, z - off);
    p.drawLine(a + off, z + off);
}

// HAlign::General is treated as left, whatever the value, and a cell without wrapping is held to
// one line.
int alignmentFlags(const CellFormat& f) {
    int flags = 0;
    switch (f.hAlign) {
    case HAlign::General:
    case HAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case HAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case HAlign::Right:
        flags |= Qt::AlignRight;
        break;
    }
    switch (f.vAlign) {
    case VAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case VAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    case VAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    flags |= f.wrapText ? Qt::TextWordWrap : Qt::TextSingleLine;
    return flags;
}

// Lays the text out in lines `width` wide, wrapped as described at
// wrappedTextHeight(); the height of the lines.
double layOutWrapped(QTextLayout& layout, double width, Qt::Alignment alignment) {
    // QTextLayout breaks lines at QChar::LineSeparator, so each '\n' in the cell is turned into
    // one to force a break there.
    QString text = layout.text();
    layout.setText(text.replace(QLatin1Char('\n'), QChar::LineSeparator));
    // Only the horizontal part of the alignment goes into the option; the vertical placement is up
    // to the caller, from the height returned.
    QTextOption option(alignment & Qt::AlignHorizontal_Mask);
    // Breaks at word boundaries and, where one word is longer than the line, inside the word.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width is at least 1, so a zero or negative width still yields lines one after
        // another.
        line.setLineWidth(std::max(1.0, width));
        // Each line sits directly under the one before; the running height is both its position
        // and, at the end, the total.
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

// Excel header/footer codes split into left, centre and right texts.
struct HeaderFooterParts {
    QString left, center, right;
};

// Walks the code once: plain characters go to the current section, and '&' plus a letter switches
// section or inserts a field. On page 0 of 3, "&LPage &P of &N" gives the left text "Page 1 of 3",
// since page counts from 0. A '&' that is the last character is kept as text.
HeaderFooterParts expandHeaderFooter(const QString& code, int page, int pages, const QString& sheetName) {
    HeaderFooterParts parts;
    QString* cur = &parts.center; // text before any &L/&C/&R is centred
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c != u'&' || i + 1 >= code.size()) {
            cur->append(c);
            continue;
        }
        // The letter is compared upper-cased, so "&l" works like "&L".
        const QChar k = code[++i];
        switch (k.toUpper().unicode()) {
        case u'L':
            cur = &parts.left;
            break;
        case u'C':
            cur = &parts.center;
            break;
        case u'R':
            cur = &parts.right;
            break;
        case u'P':
            cur->append(QString::number(page + 1));
            break;
        case u'N':
            cur->append(QString::number(pages));
            break;
        case u'D':
            // Date and time are those at the moment of painting.
            cur->append(QDate::currentDate().toString(QStringLiteral("yyyy/M/d")));
            break;
        case u'T':
            cur->append(QTime::currentTime().toString(QStringLiteral("H:mm")));
            break;
        case u'A':
            cur->append(sheetName);
            break;
        case u'&':
            cur->append(u'&');
            break;
        case u'"': {
            // &"font,style": the font is not used; skip to the closing quote.
            const qsizetype end = code.indexOf(u'"', i + 1);
            // With no closing quote the rest of the code is skipped and the loop ends.
            i = end < 0 ? code.size() : end;
            break;
        }
        case u'K':
            // Skips the six colour digits; if fewer remain, the loop condition ends the walk.
            i += 6; // &Krrggbb colour
            break;
        default:
            // A font size's digits are read and dropped; every other code is dropped with its
            // letter.
            if (k.isDigit()) {
                while (i + 1 < code.size() && code[i + 1].isDigit())
                    ++i; // &12: font size
            }
            // &B &I &U &S &X &Y &E &O &H &F &Z &G: styles, file names, pictures.
            break;
        }
    }
    return parts;
}

} // namespace

// Measures with the same routine that paintWrappedText uses to lay out, so a height measured at
// this width and font matches the lines painted there; alignment has no effect on the height.
double wrappedTextHeight(const QString& text, const QFont& font, double width, QPaintDevice* device) {
    QTextLayout layout(text, font, device);
    return layOutWrapped(layout, width, Qt::AlignLeft);
}

void paintWrappedText(QPainter& painter, const QRectF& box, Qt::Alignment alignment, const QString& text) {
    QTextLayout layout(text, painter.font(), painter.device());
    const double height = layOutWrapped(layout, box.width(), alignment);
    double top = box.top();
    // Vertical alignment shifts the first line down; text taller than the box gets a negative
    // shift when centred or bottom-aligned, and the clip below trims what sticks out.
    if (alignment & Qt::AlignVCenter)
        top += (box.height() - height) / 2;
    else if (alignment & Qt::AlignBottom)
        top += box.height() - height;
    // The clip is narrowed only between save and restore, so it does not stay on the caller's
    // painter.
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
    layout.draw(&painter, QPointF(box.left(), top));
    painter.restore();
}

// Maps the sheet's paper code to a Qt page size; any code not listed here gives A4.
QPageSize SheetRenderer::pageSizeForPaperCode(int paperSize) {
    switch (paperSize) {
    case 1:
        return QPageSize(QPageSize::Letter);
    case 3:
        return QPageSize(QPageSize::Tabloid);
    case 5:
        return QPageSize(QPageSize::Legal);
    case 7:
        return QPageSize(QPageSize::Executive);
    case 8:
        return QPageSize(QPageSize::A3);
    case 11:
        return QPageSize(QPageSize::A5);
    case 12:
        return QPageSize(QPageSize::JisB4);
    case 13:
        return QPageSize(QPageSize::JisB5);
    case 70:
        return QPageSize(QPageSize::A6);
    default:
        return QPageSize(QPageSize::A4);
    }
}

// Lays out at once, so pageCount() and pageInfo() hold for the sheet's own paper right after
// construction.
SheetRenderer::SheetRenderer(const Sheet& sheet)
    : m_sheet(sheet), m_pageSize(pageSizeForPaperCode(sheet.pageSetup().paperSize)),
      m_orientation(sheet.pageSetup().orientation == Orientation::Landscape ? QPageLayout::Landscape
                                                                            : QPageLayout::Portrait) {
    layout();
}

void SheetRenderer::setPage(const QPageSize& pageSize, QPageLayout::Orientation orientation) {
    // An invalid size falls back to A4; the layout is redone because page breaks and fit-to-page
    // scaling depend on the paper.
    m_pageSize = pageSize.isValid() ? pageSize : QPageSize(QPageSize::A4);
    m_orientation = orientation;
    layout();
}

PageInfo SheetRenderer::pageInfo(int page) const {
    // A page out of range gives a default PageInfo instead of reading past m_pages.
    return page >= 0 && page < pageCount() ? m_pages[size_t(page)] : PageInfo{};
}

double SheetRenderer::colWidthPts(int col) const {
    // Excel: a width of w characters is w * 7 + 5 pixels at 96 dpi (w * 12 below one character).
    const double w = m_sheet.columnWidth(col);
    // Width 8.43 gives 8.43 * 7 + 5 = 64.01, rounded to 64 pixels, times 0.75 = 48 points; width
    // 0.5 gives 6 pixels, 4.5 points; zero or less gives a column of no width.
    const double pixels = w <= 0 ? 0.0 : (w < 1.0 ? w * 12.0 : w * 7.0 + 5.0);
    return std::round(pixels) * 0.75;
}

// Row heights come from the sheet already in points.
double SheetRenderer::rowHeightPts(int row) const { return m_sheet.rowHeight(row); }

// Greedy: each band starts at the next column and takes the following column while the band's
// first to that column fit in `available` (plus slack). With 48-point columns and 100 points
// available, bands hold two columns (96), since three need 144. A column wider than the page is a
// band of its own.
std::vector<SheetRenderer::Band> SheetRenderer::splitColumns(double available) const {
    std::vector<Band> bands;
    int c = m_area.firstCol;
    while (c <= m_area.lastCol) {
        Band b{c, c};
        while (b.last + 1 <= m_area.lastCol && colX(b.last + 2) - colX(b.first) <= available + kFitSlack)
            ++b.last;
        bands.push_back(b);
        c = b.last + 1;
    }
    return bands;
}

std::vector<SheetRenderer::Band> SheetRenderer::splitRows(double available) const {
    // The last title offset is the height of all title rows together.
    const double titles = m_titles ? m_titleTop.back() : 0.0;
    std::vector<Band> bands;
    int r = m_area.firstRow;
    while (r <= m_area.lastRow) {
        // Title rows are repeated once the page starts below them, when they leave room.
        double room = available;
        // With 30 points of titles and 500 available, a page starting below the titles gets 470
        // for its own rows; titles as tall as the page or taller are not repeated, the same test
        // layout() uses for repeatsTitleRows.
        if (m_titles && r > m_titles->last && titles < available)
            room -= titles;
        Band b{r, r};
        while (b.last + 1 <= m_area.lastRow && rowY(b.last + 2) - rowY(b.first) <= room + kFitSlack)
            ++b.last;
        bands.push_back(b);
        r = b.last + 1;
    }
    return bands;
}

// Rebuilds every piece of layout state from the sheet and the current paper, so it can run again
// after setPage.
void SheetRenderer::layout() {
    m_pages.clear();
    m_mergeIndex.clear();
    m_colLeft.clear();
    m_rowTop.clear();
    m_titleTop.clear();
    m_scale = 1.0;

    QSizeF paper = m_pageSize.size(QPageSize::Point);
    // Point sizes are portrait; landscape swaps width and height.
    if (m_orientation == QPageLayout::Landscape)
        paper.transpose();
    m_paper = paper;

    const PageSetup& ps = m_sheet.pageSetup();
    const std::optional<CellRange> used = m_sheet.usedRange();
    if (ps.printArea && ps.printArea->isValid()) {
        m_area = *ps.printArea;
        // Whole-column or whole-row areas stop at the last used cell.
        if (m_area.lastRow == kMaxRows - 1)
            m_area.lastRow = std::max(m_area.firstRow, used ? used->lastRow : 0);
        if (m_area.lastCol == kMaxColumns - 1)
            m_area.lastCol = std::max(m_area.firstCol, used ? used->lastCol : 0);
    } else if (used) {
        m_area = *used;
    } else {
        // An empty range leaves m_pages empty, so pageCount() is 0 and print() reports nothing to
        // print.
        m_area = CellRange{0, 0, -1, -1};
        return; // nothing to print
    }
    m_titles = ps.printTitleRows && ps.printTitleRows->isValid() ? ps.printTitleRows : std::nullopt;

    // Merges touching what is printed, indexed by cell.
    int maxRow = m_area.lastRow;
    int maxCol = m_area.lastCol;
    CellRange printed = m_area;
    if (m_titles) {
        printed.firstRow = std::min(printed.firstRow, m_titles->first);
        printed.lastRow = std::max(printed.lastRow, m_titles->last);
    }
    const QList<CellRange>& merges = m_sheet.merges();
    for (int i = 0; i < merges.size(); ++i) {
        const CellRange& m = merges[i];
        if (!m.intersects(printed))
            continue;
        maxRow = std::max(maxRow, m.lastRow);
        maxCol = std::max(maxCol, m.lastCol);
        // Only cells inside the printed rows and columns go into the index, while maxRow and
        // maxCol grow to the merge's far end so mergeRect can find its right and bottom edges.
        for (int r = std::max(m.firstRow, printed.firstRow); r <= std::min(m.lastRow, printed.lastRow); ++r)
            for (int c = std::max(m.firstCol, printed.firstCol); c <= std::min(m.lastCol, printed.lastCol); ++c)
                m_mergeIndex.insert(cellKey(r, c), i);
    }

    // Positions relative to the area's first row and column; merges may reach
    // beyond the area on either side, so offsets are kept for those rows too.
    m_colLeft.assign(size_t(maxCol - m_area.firstCol + 2), 0.0);
    for (int c = m_area.firstCol; c <= maxCol; ++c)
        m_colLeft[size_t(c - m_area.firstCol + 1)] = m_colLeft[size_t(c - m_area.firstCol)] + colWidthPts(c);
    m_rowTop.assign(size_t(maxRow - m_area.firstRow + 2), 0.0);
    for (int r = m_area.firstRow; r <= maxRow; ++r)
        m_rowTop[size_t(r - m_area.firstRow + 1)] = m_rowTop[size_t(r - m_area.firstRow)] + rowHeightPts(r);
    if (m_titles) {
        // Title offsets are measured from the first title row, apart from m_rowTop, since title
        // rows may lie outside the range.
        m_titleTop.assign(size_t(m_titles->last - m_titles->first + 2), 0.0);
        for (int r = m_titles->first; r <= m_titles->last; ++r)
            m_titleTop[size_t(r - m_titles->first + 1)] = m_titleTop[size_t(r - m_titles->first)] + rowHeightPts(r);
    }

    const PageMargins& mg = ps.margins;
    // Margins in inches times 72 give points; the printable area is never narrower or shorter than
    // kMinPrintable.
    const double width = std::max(kMinPrintable, paper.width() - (mg.left + mg.right) * kPointsPerInch);
    const double height = std::max(kMinPrintable, paper.height() - (mg.top + mg.bottom) * kPointsPerInch);

    std::vector<Band> cols, rows;
    // The printable size is divided by the scale: at 0.5 twice as many sheet points fit on a page.
    auto paginate = [&](double scale) {
        cols = splitColumns(width / scale);
        rows = splitRows(height / scale);
    };

    // A limit of 0 means no limit in that direction. With one page wide, 540 points printable and
    // 1080 points of columns, the first guess is 0.5; the scale is never above 1 nor below
    // kMinScale.
    if (ps.fitToPage) {
        const double totalW = colX(m_area.lastCol + 1) - colX(m_area.firstCol);
        const double totalH = rowY(m_area.lastRow + 1) - rowY(m_area.firstRow);
        double scale = 1.0;
        if (ps.fitToWidth > 0 && totalW > 0)
            scale = std::min(scale, ps.fitToWidth * width / totalW);
        if (ps.fitToHeight > 0 && totalH > 0)
            scale = std::min(scale, ps.fitToHeight * height / totalH);
        scale = std::max(scale, kMinScale);
        paginate(scale);
        // Breaks fall between whole rows and columns (and title rows repeat), so
        // the first guess may still need more pages; shrink until it fits.
        while (scale > kMinScale
               && ((ps.fitToWidth > 0 && int(cols.size()) > ps.fitToWidth)
                   || (ps.fitToHeight > 0 && int(rows.size()) > ps.fitToHeight))) {
            // Shrinks by 2 % per step; the loop ends once the page counts fit or the scale reaches
            // kMinScale.
            scale = std::max(kMinScale, scale * 0.98);
            paginate(scale);
        }
        m_scale = scale;
    } else {
        // A fixed percentage, held to 10..400: 150 gives 1.5.
        m_scale = std::clamp(ps.scale, 10, 400) / 100.0;
        paginate(m_scale);
    }

    // Column bands are outside, so pages run down all row bands of the first columns before moving
    // right. repeatsTitleRows uses the same test as splitRows, so a page repeats titles exactly
    // when room was kept for them.
    for (const Band& cb : cols)
        for (const Band& rb : rows)
            m_pages.push_back(PageInfo{rb.first, rb.last, cb.first, cb.last,
                                       m_titles && rb.first > m_titles->last && m_titleTop.back() < height / m_scale});
}

// Paints the rows and columns given with their top-left corner at `origin`, in three passes so
// fills lie under text and borders over both.
void SheetRenderer::paintRegion(QPainter& p, int firstRow, int lastRow, int firstCol, int lastCol,
                                const QPointF& origin, const QRectF& clip) const {
    const QList<CellRange>& merges = m_sheet.merges();
    // A region of exactly the title rows that reaches outside the printed range takes its
    // positions from m_titleTop; title rows inside the range use the normal offsets.
    const bool titleRegion = m_titles && firstRow == m_titles->first && lastRow == m_titles->last
                             && (firstRow < m_area.firstRow || lastRow > m_area.lastRow);
    // Row positions: title rows outside the print area have their own offsets.
    auto rowPos = [&](int r) {
        if (titleRegion) {
            // Clamping keeps the index inside the offset table; a cell past either end gets the
            // nearest stored edge.
            const int i = std::clamp(r - m_titles->first, 0, int(m_titleTop.size()) - 1);
            return origin.y() + m_titleTop[size_t(i)];
        }
        const int i = std::clamp(r - m_area.firstRow, 0, int(m_rowTop.size()) - 1);
        // Offsets are shifted by the region's first row so that row lands at origin.
        return origin.y() + m_rowTop[size_t(i)] - rowY(firstRow);
    };
    auto colPos = [&](int c) {
        const int i = std::clamp(c - m_area.firstCol, 0, int(m_colLeft.size()) - 1);
        return origin.x() + m_colLeft[size_t(i)] - colX(firstCol);
    };
    auto cellRect = [&](int r, int c) {
        return QRectF(QPointF(colPos(c), rowPos(r)), QPointF(colPos(c + 1), rowPos(r + 1)));
    };
    auto mergeOf = [&](int r, int c) {
        // -1 means the cell belongs to no merge.
        const auto it = m_mergeIndex.constFind(cellKey(r, c));
        return it == m_mergeIndex.constEnd() ? -1 : it.value();
    };
    auto mergeRect = [&](const CellRange& m) {
        return QRectF(QPointF(colPos(m.firstCol), rowPos(m.firstRow)),
                      QPointF(colPos(m.lastCol + 1), rowPos(m.lastRow + 1)));
    };

    p.save();
    p.setClipRect(clip, Qt::IntersectClip);
    const double dpiY = deviceDpiY(p);

    // Fills
    QSet<int> seen;
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstCol; c <= lastCol; ++c) {
            const int mi = mergeOf(r, c);
            if (mi >= 0 && seen.contains(mi))
                continue;
            if (mi >= 0)
                seen.insert(mi);
            const CellRange* m = mi >= 0 ? &merges[mi] : nullptr;
            const CellFormat& f = m ? m_sheet.format(m->firstRow, m->firstCol) : m_sheet.format(r, c);
            if (f.fillColor.isValid())
                p.fillRect(m ? mergeRect(*m) : cellRect(r, c), f.fillColor);
        }
    }

    // Text. Fonts are made once per format.
    QHash<int, QFont> fonts;
    // Fonts are cached by format id for this call only.
    auto fontFor = [&](int row, int col) -> const QFont& {
        const int id = m_sheet.formatId(row, col);
        auto it = fonts.find(id);
        if (it == fonts.end())
            it = fonts.insert(id, cellFont(m_sheet.formatById(id), dpiY));
        return *it;
    };
    seen.clear();
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstCol; c <= lastCol; ++c) {
            const int mi = mergeOf(r, c);
            if (mi >= 0 && seen.contains(mi))
                continue;
            if (mi >= 0)
                seen.insert(mi);
            const CellRange* m = mi >= 0 ? &merges[mi] : nullptr;
            const int vr = m ? m->firstRow : r;
            const int vc = m ? m->firstCol : c;
            // A merge shows the value and format of its top-left cell.
            const QString text = m_sheet.value(vr, vc);
            if (text.isEmpty())
                continue;
            const CellFormat& f = m_sheet.format(vr, vc);
            const QFont& font = fontFor(vr, vc);
            QRectF box = m ? mergeRect(*m) : cellRect(r, c);
            const int flags = alignmentFlags(f);
            // Text may run into a neighbour only inside this region, outside any merge and empty,
            // so overflow stops at the page's edge.
            auto free = [&](int cc) {
                return cc >= firstCol && cc <= lastCol && mergeOf(r, cc) < 0 && m_sheet.value(r, cc).isEmpty();
            };
            p.setFont(font);
            p.setPen(f.fontColor.isValid() ? f.fontColor : QColor(Qt::black));
            // Merged and wrapped text stays in its box, less the padding.
            if (m || f.wrapText) {
                const QRectF inner = box.adjusted(kTextPadX, kTextPadY, -kTextPadX, -kTextPadY);
                if (f.wrapText)
                    paintWrappedText(p, inner, Qt::Alignment(flags), text);
                else
                    p.drawText(inner, flags, text); // drawText() clips to the box it is given.
                continue;
            }
            // One line of text stays where its alignment puts it in its own
            // cell and runs on into empty neighbours, as in spreadsheet
            // programs: it is cut only at a neighbour that holds a value (so
            // on the side away from the alignment; centred text both ways).
            const double width = QFontMetricsF(font, p.device()).horizontalAdvance(text);
            double textLeft = box.left() + kTextPadX;
            if (f.hAlign == HAlign::Right)
                textLeft = box.right() - kTextPadX - width;
            else if (f.hAlign == HAlign::Center)
                textLeft = box.center().x() - width / 2;
            const double textRight = textLeft + width;
            QRectF room = box;
            for (int right = c; textRight > room.right() - kTextPadX && free(right + 1);)
                room.setRight(colPos(++right + 1));
            for (int left = c; textLeft < room.left() + kTextPadX && free(left - 1);)
                room.setLeft(colPos(--left));
            p.save();
            p.setClipRect(room, Qt::IntersectClip);
            // The rectangle is exactly the text's width and TextDontClip keeps drawText from
            // cutting it; the clip to `room` does the cutting.
            p.drawText(QRectF(textLeft, box.top() + kTextPadY, width, box.height() - 2 * kTextPadY),
                       (flags & Qt::AlignVertical_Mask) | Qt::AlignLeft | Qt::TextDontClip, text);
            p.restore();
        }
    }

    // Borders: each cell's own sides; inside a merge only the sides on its outline.
    for (int r = firstRow; r <= lastRow; ++r) {
        for (int c = firstCol; c <= lastCol; ++c) {
            const CellFormat& f = m_sheet.format(r, c);
            if (f.left.style == BorderStyle::None && f.right.style == BorderStyle::None
                && f.top.style == BorderStyle::None && f.bottom.style == BorderStyle::None)
                continue;
            const int mi = mergeOf(r, c);
            const CellRange* m = mi >= 0 ? &merges[mi] : nullptr;
            const QRectF rc = cellRect(r, c);
            if (!m || r == m->firstRow)
                drawEdge(p, f.top, rc.topLeft(), rc.topRight());
            if (!m || r == m->lastRow)
                drawEdge(p, f.bottom, rc.bottomLeft(), rc.bottomRight());
            if (!m || c == m->firstCol)
                drawEdge(p, f.left, rc.topLeft(), rc.bottomLeft());
            if (!m || c == m->lastCol)
                drawEdge(p, f.right, rc.topRight(), rc.bottomRight());
        }
    }
    p.restore();
}

// The text lies between the left and right margins. A header starts at the header margin, a footer
// ends the footer margin above the paper's bottom, each box as tall as the top or bottom margin
// but at least 12 points. The three parts go into the same box with different horizontal
// alignment, in the default cell font.
void SheetRenderer::paintHeaderFooter(QPainter& p, const QString& text, int page, bool header) const {
    if (text.isEmpty())
        return;
    const HeaderFooterParts parts = expandHeaderFooter(text, page, pageCount(), m_sheet.name());
    const PageMargins& mg = m_sheet.pageSetup().margins;
    const double left = mg.left * kPointsPerInch;
    const double right = m_paper.width() - mg.right * kPointsPerInch;
    // At least 1 point wide, so the box is never empty or inverted when margins overlap.
    const double band = std::max(1.0, right - left);
    QRectF box;
    int vflag;
    if (header) {
        box = QRectF(left, mg.header * kPointsPerInch, band, std::max(12.0, mg.top * kPointsPerInch));
        vflag = Qt::AlignTop;
    } else {
        const double bottom = m_paper.height() - mg.footer * kPointsPerInch;
        const double h = std::max(12.0, mg.bottom * kPointsPerInch);
        box = QRectF(left, bottom - h, band, h);
        vflag = Qt::AlignBottom;
    }
    p.save();
    p.setFont(cellFont(CellFormat{}, deviceDpiY(p)));
    p.setPen(Qt::black);
    p.drawText(box, vflag | Qt::AlignLeft, parts.left);
    p.drawText(box, vflag | Qt::AlignHCenter, parts.center);
    p.drawText(box, vflag | Qt::AlignRight, parts.right);
    p.restore();
}

void SheetRenderer::paintPage(QPainter& p, int page, const QRectF& target) const {
    if (page < 0 || page >= pageCount() || target.isEmpty() || m_paper.isEmpty())
        return;
    const PageInfo& pi = m_pages[size_t(page)];
    const PageSetup& ps = m_sheet.pageSetup();

    p.save();
    // The paper keeps its proportions, scaled by the smaller ratio and centred in the target: a
    // 600 by 800 paper in a 1200 by 2000 target gets a factor of 2 and sits 200 below the top.
    const double f = std::min(target.width() / m_paper.width(), target.height() / m_paper.height());
    p.translate(target.center() - QPointF(m_paper.width() * f / 2, m_paper.height() * f / 2));
    p.scale(f, f);
    // Nothing is painted outside the paper, even where the target is larger than it.
    p.setClipRect(QRectF(QPointF(0, 0), m_paper));

    // Page contents, in sheet points scaled by m_scale.
    const double titlesH = pi.repeatsTitleRows ? m_titleTop.back() : 0.0;
    const double bandW = colX(pi.lastCol + 1) - colX(pi.firstCol);
    const double bandH = rowY(pi.lastRow + 1) - rowY(pi.firstRow);
    const PageMargins& mg = ps.margins;
    double x = mg.left * kPointsPerInch;
    double y = mg.top * kPointsPerInch;
    const double width = m_paper.width() - (mg.left + mg.right) * kPointsPerInch;
    const double height = m_paper.height() - (mg.top + mg.bottom) * kPointsPerInch;
    // Centring uses the scaled band size and never moves content left of or above the margins when
    // it is larger than the printable area.
    if (ps.centerHorizontally)
        x += std::max(0.0, (width - bandW * m_scale) / 2);
    if (ps.centerVertically)
        y += std::max(0.0, (height - (titlesH + bandH) * m_scale) / 2);

    p.save();
    p.translate(x, y);
    p.scale(m_scale, m_scale);
    // Title rows use this page's columns and a clip of their own height.
    if (pi.repeatsTitleRows)
        paintRegion(p, m_titles->first, m_titles->last, pi.firstCol, pi.lastCol, QPointF(0, 0),
                    QRectF(0, 0, bandW, titlesH));
    paintRegion(p, pi.firstRow, pi.lastRow, pi.firstCol, pi.lastCol, QPointF(0, titlesH),
                QRectF(0, titlesH, bandW, bandH));
    p.restore();

    // Headers and footers are painted in paper points, outside the sheet scaling.
    paintHeaderFooter(p, ps.header, page, true);
    paintHeaderFooter(p, ps.footer, page, false);
    p.restore();
}

// Only dpi in (0, 1200] is accepted; !(dpi > 0) also rejects NaN. Each side is points times dpi /
// 72, rounded up: 600 points at 150 dpi gives 1250 pixels.
QImage SheetRenderer::renderPage(int page, double dpi) const {
    if (page < 0 || page >= pageCount() || !(dpi > 0) || dpi > 1200)
        return {};
    const QSize size(int(std::ceil(m_paper.width() * dpi / kPointsPerInch)),
                     int(std::ceil(m_paper.height() * dpi / kPointsPerInch)));
    QImage image(size, QImage::Format_RGB32);
    // A null image, as when the memory cannot be had, gives an empty result instead of a painter
    // on nothing.
    if (image.isNull())
        return {};
    image.fill(Qt::white);
    // The image's resolution is set from dpi (150 dpi gives 5906 dots per metre), so deviceDpiY
    // reads it back and fonts come out at their cell size.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPage(p, page, QRectF(QPointF(0, 0), QSizeF(size)));
    p.end();
    return image;
}

// Returns a user-facing error when there is no printer, nothing to print, painting cannot start, a
// new page fails or the job does not finish.
rules::Outcome SheetRenderer::print(QPrinter* printer) const {
    if (!printer)
        return rules::Outcome::failed(QStringLiteral("没有可用的打印机。"));
    // Full-page mode makes the painter start at the paper's corner, so the sheet's own margins are
    // the only ones applied.
    printer->setFullPage(true);
    // A copy is laid out, so the printer's paper never changes this renderer's pages.
    SheetRenderer renderer(*this);
    if (!printer->setPageLayout(QPageLayout(m_pageSize, m_orientation, QMarginsF(0, 0, 0, 0)))) {
        // The printer does not take this paper: lay out on what it has.
        const QPageLayout current = printer->pageLayout();
        renderer.setPage(current.pageSize(), current.orientation());
    }
    if (renderer.pageCount() == 0)
        return rules::Outcome::failed(QStringLiteral("工作表“%1”没有可打印的内容。").arg(m_sheet.name()));
    QPainter p;
    if (!p.begin(printer))
        return rules::Outcome::failed(QStringLiteral("无法开始打印，请检查打印机是否可用。"));
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The target is the whole paper in device pixels; paintPage fits the sheet's paper into it.
    const QRectF target(QPointF(0, 0), printer->paperRect(QPrinter::DevicePixel).size());
    for (int i = 0; i < renderer.pageCount(); ++i) {
        // newPage() comes between pages only; on failure the painter is ended before returning.
        if (i > 0 && !printer->newPage()) {
            p.end();
            return rules::Outcome::failed(QStringLiteral("打印第 %1 页时出错。").arg(i + 1));
        }
        renderer.paintPage(p, i, target);
    }
    if (!p.end())
        return rules::Outcome::failed(QStringLiteral("打印未能完成。"));
    return rules::Outcome::done();
}

} // namespace sheets
