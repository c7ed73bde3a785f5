#include "SheetTestSupport.h"

#include "sheets/SheetRenderer.h"

#include <QPainter>
#include <QPrinter>
#include <QtTest>

using namespace sheets;

namespace {

// `rows` rows of default height (15 pt) in three narrow columns.
Sheet tallSheet(int rows) {
    Sheet s(QStringLiteral("名单"));
    for (int r = 0; r < rows; ++r) {
        s.setValue(r, 0, QString::number(r + 1));
        s.setValue(r, 1, QStringLiteral("专家%1").arg(r + 1));
        s.setValue(r, 2, QStringLiteral("单位"));
    }
    return s;
}

// Thirty columns 10 characters wide (75 px = 56.25 pt each), ten rows.
Sheet wideSheet() {
    Sheet s(QStringLiteral("宽表"));
    for (int c = 0; c < 30; ++c) {
        s.setColumnWidth(c, 10);
        for (int r = 0; r < 10; ++r)
            s.setValue(r, c, QStringLiteral("%1-%2").arg(r).arg(c));
    }
    return s;
}

bool isWhite(QRgb p) { return qRed(p) > 245 && qGreen(p) > 245 && qBlue(p) > 245; }

int darkPixels(const QImage& img, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                ++n;
    return n;
}

int pdfPageCount(const QByteArray& pdf) {
    static const QRegularExpression re(QStringLiteral("/Type\\s*/Page[^s]"));
    return int(QString::fromLatin1(pdf).count(re));
}

} // namespace

class TestRenderer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void pageCount_data() {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("titleRows"); // 0: none
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("pages");
        QTest::addColumn<int>("secondPageFirstRow");

        // A4 portrait with Excel's margins leaves 733.9 pt: 48 rows of 15 pt.
        QTest::newRow("100 rows, 2 title rows") << 100 << 2 << false << 3 << 48;
        QTest::newRow("140 rows") << 140 << 0 << false << 3 << 48;
        // Five repeated title rows leave room for 43 more rows from page two on.
        QTest::newRow("140 rows, 5 title rows") << 140 << 5 << false << 4 << 48;
        // Landscape leaves 487.3 pt: 32 rows.
        QTest::newRow("140 rows landscape") << 140 << 0 << true << 5 << 32;
        QTest::newRow("exactly one page") << 48 << 0 << false << 1 << -1;
    }

    void pageCount() {
        QFETCH(int, rows);
        QFETCH(int, titleRows);
        QFETCH(bool, landscape);
        QFETCH(int, pages);
        QFETCH(int, secondPageFirstRow);

        Sheet s = tallSheet(rows);
        if (titleRows > 0)
            s.pageSetup().printTitleRows = RowSpan{0, titleRows - 1};
        if (landscape)
            s.pageSetup().orientation = Orientation::Landscape;
        SheetRenderer r(s);
        QCOMPARE(r.pageCount(), pages);
        QCOMPARE(r.pageInfo(0).firstRow, 0);
        QVERIFY(!r.pageInfo(0).repeatsTitleRows);
        if (pages > 1) {
            QCOMPARE(r.pageInfo(1).firstRow, secondPageFirstRow);
            QCOMPARE(r.pageInfo(1).repeatsTitleRows, titleRows > 0);
        }
        // Every row is printed exactly once, in order.
        int next = 0;
        for (int p = 0; p < r.pageCount(); ++p) {
            QCOMPARE(r.pageInfo(p).firstRow, next);
            next = r.pageInfo(p).lastRow + 1;
        }
        QCOMPARE(next, rows);
    }

    void titleRowsOutsideThePrintAreaRepeatOnEveryPage() {
        Sheet s = tallSheet(100);
        s.pageSetup().printArea = CellRange{10, 0, 99, 2};
        s.pageSetup().printTitleRows = RowSpan{0, 1};
        SheetRenderer r(s);
        QCOMPARE(r.pageCount(), 2); // 46 + 44 rows under two title rows
        QVERIFY(r.pageInfo(0).repeatsTitleRows);
        QCOMPARE(r.pageInfo(0).lastRow, 55);
        QVERIFY(r.pageInfo(1).repeatsTitleRows);
    }

    void wideSheetGoesAcrossThenFitsToWidth() {
        Sheet s = wideSheet();
        SheetRenderer across(s);
        // 494.5 pt across holds 8 columns of 56.25 pt: 30 columns take 4 pages.
        QCOMPARE(across.pageCount(), 4);
        QCOMPARE(across.pageInfo(0).lastCol, 7);
        QCOMPARE(across.pageInfo(1).firstCol, 8);
        QCOMPARE(across.pageInfo(3).lastCol, 29);
        QCOMPARE(across.scale(), 1.0);

        s.pageSetup().fitToPage = true;
        s.pageSetup().fitToWidth = 1;
        s.pageSetup().fitToHeight = 0;
        SheetRenderer fitted(s);
        QCOMPARE(fitted.pageCount(), 1);
        QCOMPARE(fitted.pageInfo(0).lastCol, 29);
        QVERIFY(fitted.scale() < 494.5 / 1687.5 + 0.001);
        QVERIFY(fitted.scale() > 0.25);
    }

    void pagesRunDownThenAcross() {
        Sheet s = wideSheet();
        for (int r = 10; r < 60; ++r)
            s.setValue(r, 0, QStringLiteral("x"));
        SheetRenderer r(s);
        QCOMPARE(r.pageCount(), 8); // 2 pages down x 4 across
        QCOMPARE(r.pageInfo(1).firstCol, 0);
        QCOMPARE(r.pageInfo(1).firstRow, 48);
        QCOMPARE(r.pageInfo(2).firstCol, 8);
        QCOMPARE(r.pageInfo(2).firstRow, 0);
    }

    void printAreaLimitsWhatIsPrinted() {
        Sheet s = wideSheet();
        s.pageSetup().printArea = CellRange{1, 1, 4, 2};
        SheetRenderer r(s);
        QCOMPARE(r.pageCount(), 1);
        const PageInfo p = r.pageInfo(0);
        QCOMPARE(p.firstRow, 1);
        QCOMPARE(p.lastRow, 4);
        QCOMPARE(p.firstCol, 1);
        QCOMPARE(p.lastCol, 2);
    }

    void emptySheetHasNothingToPrint() {
        Sheet s;
        SheetRenderer r(s);
        QCOMPARE(r.pageCount(), 0);
        QVERIFY(r.renderPage(0).isNull());
        QPrinter printer;
        QVERIFY(!r.print(&printer).ok());
        QVERIFY(!r.print(nullptr).ok());
        QImage img(10, 10, QImage::Format_RGB32);
        QPainter p(&img);
        r.paintPage(p, 3, QRectF(0, 0, 10, 10)); // out of range: nothing happens
    }

    void paintsFillsTextAndBordersWhereTheCellsAre() {
        Sheet s(QStringLiteral("样张"));
        CellFormat red;
        red.fillColor = QColor(255, 0, 0);
        s.setFormat(0, 0, red);
        CellFormat big;
        big.fontSize = 28;
        big.fontName = QStringLiteral("宋体");
        s.setValue(2, 1, QStringLiteral("专家"));
        s.setFormat(2, 1, big);
        s.setRowHeight(2, 40);

        SheetRenderer r(s);
        const QImage img = r.renderPage(0, 96);
        QCOMPARE(img.size(), QSize(794, 1123)); // A4 at 96 dpi
        // A1 starts at the margins: 0.7 in = 67.2 px across, 0.75 in = 72 px down;
        // it is 64 px wide and 20 px high.
        QCOMPARE(QColor(img.pixel(99, 82)), QColor(255, 0, 0));
        QVERIFY(isWhite(img.pixel(60, 82))); // left of the margin
        QVERIFY(isWhite(img.pixel(140, 82))); // B1
        // The big text sits in B3: x 131..195, y 112..165 px.
        QVERIFY(darkPixels(img, QRect(131, 112, 64 + 40, 53)) > 100);
        QCOMPARE(darkPixels(img, QRect(0, 200, img.width(), 900)), 0);
    }

    // Text wider than its cell B1 runs on into empty neighbours and is cut only
    // at a neighbour that holds a value, on the side away from its alignment.
    void longTextOverflowsIntoEmptyNeighbours_data() {
        QTest::addColumn<int>("align"); // HAlign
        QTest::addColumn<bool>("leftFilled");
        QTest::addColumn<bool>("rightFilled");
        QTest::addColumn<bool>("inLeft"); // text seen in A1
        QTest::addColumn<bool>("inRight"); // text seen in C1
        const int left = int(HAlign::Left), right = int(HAlign::Right), centre = int(HAlign::Center);
        QTest::newRow("left, neighbours empty") << left << false << false << false << true;
        QTest::newRow("left, right neighbour filled") << left << false << true << false << false;
        QTest::newRow("left, left neighbour filled") << left << true << false << false << true;
        QTest::newRow("right, neighbours empty") << right << false << false << true << false;
        QTest::newRow("right, left neighbour filled") << right << true << false << false << false;
        QTest::newRow("centred, neighbours empty") << centre << false << false << true << true;
        QTest::newRow("centred, left neighbour filled") << centre << true << false << false << true;
        QTest::newRow("centred, both filled") << centre << true << true << false << false;
    }

    void longTextOverflowsIntoEmptyNeighbours() {
        QFETCH(int, align);
        QFETCH(bool, leftFilled);
        QFETCH(bool, rightFilled);
        QFETCH(bool, inLeft);
        QFETCH(bool, inRight);
        Sheet s;
        CellFormat f;
        f.hAlign = HAlign(align);
        s.setValue(0, 1, QString(24, QLatin1Char('W')));
        s.setFormat(0, 1, f);
        // Columns A to D are printed whatever row 1 holds.
        s.setValue(4, 0, QStringLiteral("."));
        s.setValue(4, 3, QStringLiteral("."));
        // A neighbour's own value is a short one at its far side, away from B.
        CellFormat atLeft, atRight;
        atLeft.hAlign = HAlign::Left;
        atRight.hAlign = HAlign::Right;
        if (leftFilled) {
            s.setValue(0, 0, QStringLiteral("."));
            s.setFormat(0, 0, atLeft);
        }
        if (rightFilled) {
            s.setValue(0, 2, QStringLiteral("."));
            s.setFormat(0, 2, atRight);
        }
        const QImage img = SheetRenderer(s).renderPage(0, 96);
        // Columns are 64 px wide from x = 67: A 67..131, B 131..195, C 195..259;
        // row 1 is y 72..92. Look at the half of each neighbour next to B.
        const int a = darkPixels(img, QRect(100, 73, 30, 18));
        const int b = darkPixels(img, QRect(133, 73, 60, 18));
        const int c = darkPixels(img, QRect(196, 73, 30, 18));
        QVERIFY(b > 20);
        QCOMPARE(a > 0, inLeft);
        QCOMPARE(c > 0, inRight);
    }

    // Wrapped text stays in its cell: a word wider than the cell is broken
    // where it reaches the edge and goes on on the next line.
    void wrappedTextBreaksAWordWiderThanItsCell() {
        Sheet s;
        CellFormat f;
        f.wrapText = true;
        f.vAlign = VAlign::Top;
        s.setValue(0, 1, QString(8, QLatin1Char('W')));
        s.setFormat(0, 1, f);
        s.setRowHeight(0, 60);
        s.setValue(4, 0, QStringLiteral("."));
        s.setValue(4, 3, QStringLiteral("."));
        const QImage img = SheetRenderer(s).renderPage(0, 96);
        // B1 is x 131..195, y 72..152 (see above); its first line ends near y 95.
        QVERIFY(darkPixels(img, QRect(133, 73, 60, 18)) > 20);
        QVERIFY(darkPixels(img, QRect(133, 97, 60, 18)) > 20);
        QCOMPARE(darkPixels(img, QRect(197, 73, 60, 78)), 0);
    }

    void mergedCellsAreOneBox() {
        Sheet s;
        CellFormat boxed;
        boxed.setBorders(BorderStyle::Thin);
        boxed.hAlign = HAlign::Center;
        s.setFormat(CellRange{0, 0, 1, 2}, boxed);
        s.setValue(0, 0, QStringLiteral("合并"));
        s.addMerge(CellRange{0, 0, 1, 2});
        SheetRenderer r(s);
        const QImage img = r.renderPage(0, 96);
        // The outline is drawn: left edge at x = 67 px.
        QVERIFY(darkPixels(img, QRect(66, 75, 3, 30)) > 20);
        // No line between A and B (x = 131 px), nor between rows 1 and 2 (y = 92 px),
        // away from the text in the middle.
        QCOMPARE(darkPixels(img, QRect(130, 95, 3, 14)), 0);
        QCOMPARE(darkPixels(img, QRect(70, 91, 40, 3)), 0);
        // The text is centred across the three columns (x 67..259 px).
        QVERIFY(darkPixels(img, QRect(140, 74, 50, 36)) > 20);
        QCOMPARE(darkPixels(img, QRect(70, 74, 50, 16)), 0);
    }

    void repeatedTitleRowsArePaintedOnLaterPages() {
        Sheet s = tallSheet(100);
        CellFormat fill;
        fill.fillColor = QColor(0, 0, 255);
        for (int c = 0; c < 3; ++c)
            s.setFormat(0, c, fill);
        s.pageSetup().printTitleRows = RowSpan{0, 0};
        SheetRenderer r(s);
        QCOMPARE(r.pageCount(), 3);
        const QImage second = r.renderPage(1, 96);
        QCOMPARE(QColor(second.pixel(99, 82)), QColor(0, 0, 255));
        const QImage third = r.renderPage(2, 96);
        QCOMPARE(QColor(third.pixel(99, 82)), QColor(0, 0, 255));
    }

    void headerAndFooterArePainted() {
        Sheet s = tallSheet(3);
        s.pageSetup().header = QStringLiteral("&C&\"宋体,加粗\"&16专家名单");
        s.pageSetup().footer = QStringLiteral("&R第 &P 页，共 &N 页");
        SheetRenderer r(s);
        const QImage img = r.renderPage(0, 96);
        // Header band: 0.3 in (29 px) from the top, centred.
        QVERIFY(darkPixels(img, QRect(300, 28, 200, 30)) > 20);
        // Footer band: bottom right, above 0.3 in from the bottom edge.
        QVERIFY(darkPixels(img, QRect(600, 1060, 127, 35)) > 20);
        QCOMPARE(darkPixels(img, QRect(67, 1060, 300, 35)), 0);
    }

    void printsEveryPageToPdf() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("名单.pdf"));
        Sheet s = tallSheet(100);
        s.pageSetup().printTitleRows = RowSpan{0, 1};
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        const auto printed = SheetRenderer(s).print(&printer);
        QVERIFY2(printed.ok(), qPrintable(printed.text()));
        const QByteArray pdf = sheettest::readFile(file);
        QVERIFY(pdf.startsWith("%PDF"));
        QCOMPARE(pdfPageCount(pdf), 3);
    }

    void landscapePaperFromPageSetup() {
        Sheet s = tallSheet(5);
        s.pageSetup().orientation = Orientation::Landscape;
        s.pageSetup().paperSize = 8; // A3
        SheetRenderer r(s);
        QCOMPARE(r.pageSizePoints().toSize(), QSize(1191, 842));
        r.setPage(QPageSize(QPageSize::A4), QPageLayout::Portrait);
        QCOMPARE(r.pageSizePoints().toSize(), QSize(595, 842));
    }
};

int sheettest::runRendererTests(int argc, char** argv) {
    TestRenderer t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_renderer.moc"
