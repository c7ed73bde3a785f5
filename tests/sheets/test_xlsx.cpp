/*
 * Tests saving and opening XLSX files. Most cases build a Workbook, pass it through roundTrip
 * (saveXlsx, then openXlsx on a file in m_dir) and compare what comes back field by field. Other
 * cases give openXlsx damaged or foreign bytes, or give saveXlsx workbooks that break a rule. They
 * check that each failure carries a message and leaves no file behind in the target folder. The
 * chart tests open the saved archive with XlsxPackage and search single XML parts for the
 * references and cached numbers that were written.
 */
#include "SheetTestSupport.h"

#include "sheets/XlsxPackage.h"
#include "sheets/XlsxReader.h"
#include "sheets/XlsxWriter.h"

#include <QtTest>

using namespace sheets;
using sheettest::excelStylePackage;
using sheettest::makeZip;
using sheettest::readFile;
using sheettest::writeFile;

// Registers the two types with Qt's meta-type system so they can be columns of a data table and be
// read with QFETCH.
Q_DECLARE_METATYPE(sheets::CellFormat)
Q_DECLARE_METATYPE(sheets::PageSetup)

namespace {

CellRange range(const char* ref) { return parseRangeRef(QString::fromLatin1(ref)).value_or(CellRange{}); }

// Sorts ranges by their top-left corner so that merge lists read back from a file compare equal
// whatever order they come in.
QList<CellRange> sorted(QList<CellRange> list) {
    std::sort(list.begin(), list.end(), [](const CellRange& a, const CellRange& b) {
        return std::tie(a.firstRow, a.firstCol) < std::tie(b.firstRow, b.firstCol);
    });
    return list;
}

// Column widths survive a save only to Excel's pixel grid: w chars = w*7+5 pixels.
int widthPixels(double w) { return int(std::lround(w * 7 + 5)); }

// Gives a format whose only change from the default is setBorders with this style and colour, for
// the border rows of formatsRoundTrip.
CellFormat withBorders(BorderStyle style, const QColor& color = {}) {
    CellFormat f;
    f.setBorders(style, color);
    return f;
}

} // namespace

class TestXlsx : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

    // Every file these tests make lives in m_dir, which QTemporaryDir removes when the test object
    // is destroyed.
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Saves and reopens a workbook; fails the test on any error.
    std::optional<Workbook> roundTrip(const Workbook& wb, const QString& name = QStringLiteral("t.xlsx")) {
        // The error from either step is printed, so a failing test shows why; callers only see an
        // empty optional and fail on QVERIFY(back).
        const auto saved = saveXlsx(wb, path(name));
        if (!saved.ok()) {
            qWarning() << saved.text();
            return std::nullopt;
        }
        auto opened = openXlsx(path(name));
        if (!opened.ok()) {
            qWarning() << opened.outcome().text();
            return std::nullopt;
        }
        return std::move(opened).value();
    }

private Q_SLOTS:
    // Every other slot writes into m_dir, and QTest runs initTestCase first, so a directory that
    // could not be created stops the run here.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void valuesAndSheetNamesRoundTrip() {
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("专家名单"));
        // The texts cover leading zeros and a trailing zero that must stay text, XML special
        // characters, a line break, a character outside the Basic Multilingual Plane, spaces at
        // both ends and a 1000-character string.
        const QStringList texts = {QStringLiteral("中文姓名"),       QStringLiteral("007"),
                                   QStringLiteral("1.50"),           QStringLiteral("<&>\"'"),
                                   QStringLiteral("第一行\n第二行"), QStringLiteral("表情😀"),
                                   QStringLiteral("  前后空格  "),   QString(1000, QChar(u'长'))};
        for (int i = 0; i < texts.size(); ++i)
            s.setValue(i, i % 3, texts[i]);
        // The far cell at row 200, column 30 must come back in place and makes rowCount 201.
        s.setValue(200, 30, QStringLiteral("远处"));
        wb.addSheet(QStringLiteral("Sheet2")).setValue(0, 0, QStringLiteral("第二张"));
        // The longest name and header Excel takes, counted in characters, not bytes.
        Sheet& longest = wb.addSheet(QString(31, QChar(u'名')));
        longest.pageSetup().header = QString(255, QChar(u'页'));

        const auto back = roundTrip(wb);
        QVERIFY(back);
        // Three sheets come back, in the order they were added.
        QCOMPARE(back->sheetCount(), 3);
        QCOMPARE(back->sheetAt(2)->name(), QString(31, QChar(u'名')));
        QCOMPARE(back->sheetAt(2)->pageSetup().header, QString(255, QChar(u'页')));
        QCOMPARE(back->sheetAt(0)->name(), QStringLiteral("专家名单"));
        QCOMPARE(back->sheetAt(1)->name(), QStringLiteral("Sheet2"));
        const Sheet& r = *back->sheetAt(0);
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(r.value(i, i % 3), texts[i]);
        QCOMPARE(r.value(200, 30), QStringLiteral("远处"));
        QCOMPARE(r.rowCount(), 201);
        QCOMPARE(back->sheetAt(1)->value(0, 0), QStringLiteral("第二张"));
    }

    void formatsRoundTrip_data() {
        QTest::addColumn<CellFormat>("format");
        // Each row starts from a default CellFormat and applies one change, so every property is
        // tested on its own.
        auto row = [](const char* name, auto change) {
            CellFormat f;
            change(f);
            QTest::newRow(name) << f;
        };
        row("bold", [](CellFormat& f) { f.bold = true; });
        row("italic", [](CellFormat& f) { f.italic = true; });
        row("underline", [](CellFormat& f) { f.underline = true; });
        row("font and size", [](CellFormat& f) {
            f.fontName = QStringLiteral("宋体");
            f.fontSize = 14.5;
        });
        row("font colour", [](CellFormat& f) { f.fontColor = QColor(0xC0, 0x10, 0x20); });
        row("left", [](CellFormat& f) { f.hAlign = HAlign::Left; });
        row("center", [](CellFormat& f) { f.hAlign = HAlign::Center; });
        row("right", [](CellFormat& f) { f.hAlign = HAlign::Right; });
        row("top", [](CellFormat& f) { f.vAlign = VAlign::Top; });
        row("vcenter", [](CellFormat& f) { f.vAlign = VAlign::Center; });
        row("wrap", [](CellFormat& f) { f.wrapText = true; });
        row("fill", [](CellFormat& f) { f.fillColor = QColor(0xFF, 0xF2, 0xCC); });
        row("text number format", [](CellFormat& f) { f.numberFormat = QStringLiteral("@"); });
        row("decimal number format", [](CellFormat& f) { f.numberFormat = QStringLiteral("0.00"); });
        // One row for each border style, set on the format with the default colour.
        for (auto [name, style] : {std::pair{"thin", BorderStyle::Thin},
                                   {"medium", BorderStyle::Medium},
                                   {"thick", BorderStyle::Thick},
                                   {"dashed", BorderStyle::Dashed},
                                   {"dotted", BorderStyle::Dotted},
                                   {"double", BorderStyle::Double},
                                   {"hair", BorderStyle::Hair}})
            QTest::newRow(name) << withBorders(style);
        QTest::newRow("border colour") << withBorders(BorderStyle::Thin, QColor(0, 0x33, 0x99));
        // Only the bottom line is set, which checks that the sides are stored separately.
        row("one side only", [](CellFormat& f) { f.bottom = BorderLine{BorderStyle::Medium, {}}; });
        // Sets many properties in one format to check that none of them overrides another when
        // written or read.
        row("everything", [](CellFormat& f) {
            f.fontName = QStringLiteral("黑体");
            f.fontSize = 16;
            f.bold = true;
            f.hAlign = HAlign::Center;
            f.vAlign = VAlign::Center;
            f.wrapText = true;
            f.fillColor = QColor(Qt::yellow);
            f.setBorders(BorderStyle::Thin);
            f.numberFormat = QStringLiteral("@");
        });
    }

    void formatsRoundTrip() {
        QFETCH(CellFormat, format);
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("格式"));
        s.setValue(1, 1, QStringLiteral("内容"));
        s.setFormat(1, 1, format);
        s.setFormat(3, 2, format); // an empty cell keeps its format too
        const auto back = roundTrip(wb);
        QVERIFY(back);
        const Sheet& r = *back->sheetAt(0);
        QCOMPARE(r.format(1, 1), format);
        QCOMPARE(r.format(3, 2), format);
        // The formatted cell's neighbour stays at the default, so a format must not spread along
        // its row or column.
        QCOMPARE(r.format(1, 2), CellFormat{});
        QCOMPARE(r.value(1, 1), QStringLiteral("内容"));
    }

    void sizesRoundTrip() {
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("S"));
        s.setValue(0, 0, QStringLiteral("x"));
        s.setColumnWidth(0, 20.5);
        s.setColumnWidth(1, 3);
        s.setColumnWidth(2, 50);
        s.setColumnWidth(5, 12);
        s.setRowHeight(0, 30);
        s.setRowHeight(2, 12.75);
        s.setRowHeight(4, 0); // hidden

        const auto back = roundTrip(wb);
        QVERIFY(back);
        const Sheet& r = *back->sheetAt(0);
        for (int c : {0, 1, 2, 5}) {
            QVERIFY(r.hasCustomColumnWidth(c));
            // Widths are compared in pixels because the file keeps them only to whole pixels. For
            // example, 20.5 characters gives 20.5*7+5 = 148.5, which lround rounds to 149.
            QCOMPARE(widthPixels(r.columnWidth(c)), widthPixels(s.columnWidth(c)));
        }
        QVERIFY(!r.hasCustomColumnWidth(3));
        // Rows and columns that were never set come back as not custom, with width 8.43 and height
        // 15.
        QCOMPARE(r.columnWidth(3), 8.43);
        QCOMPARE(r.rowHeight(0), 30.0);
        QCOMPARE(r.rowHeight(2), 12.75);
        QCOMPARE(r.rowHeight(4), 0.0);
        QVERIFY(!r.hasCustomRowHeight(1));
        QCOMPARE(r.rowHeight(1), 15.0);
    }

    void defaultSizesRoundTrip() {
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("S"));
        s.setDefaultRowHeight(18);
        s.setDefaultColumnWidth(10);
        for (int c = 0; c < 4; ++c)
            s.setValue(0, c, QStringLiteral("x"));
        const auto back = roundTrip(wb);
        QVERIFY(back);
        const Sheet& r = *back->sheetAt(0);
        // Row 3 has no height of its own, so it shows the saved sheet default of 18.
        QCOMPARE(r.rowHeight(3), 18.0);
        for (int c = 0; c < 4; ++c)
            QCOMPARE(widthPixels(r.columnWidth(c)), widthPixels(10));
    }

    void mergesRoundTrip() {
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("S"));
        s.setValue(0, 0, QStringLiteral("标题"));
        // Z100:AA100 crosses from a one-letter to a two-letter column name, and B3:B6 is a single
        // column.
        const QList<CellRange> merges = {range("A1:F1"), range("B3:B6"), range("D10:G12"), range("Z100:AA100")};
        for (const CellRange& m : merges)
            QVERIFY(s.addMerge(m));
        // A merged cell keeps a border format on every one of its cells.
        CellFormat boxed;
        boxed.setBorders(BorderStyle::Thin);
        // setFormat with a range sets the format on each cell of D10:G12.
        s.setFormat(range("D10:G12"), boxed);

        const auto back = roundTrip(wb);
        QVERIFY(back);
        const Sheet& r = *back->sheetAt(0);
        QCOMPARE(sorted(r.merges()), sorted(merges));
        QCOMPARE(r.value(0, 0), QStringLiteral("标题"));
        // (11,6) is G12, the merge's bottom-right cell, not the top-left one that holds the merge.
        QCOMPARE(r.format(11, 6), boxed);
    }

    void pageSetupRoundTrip_data() {
        QTest::addColumn<PageSetup>("page");
        QTest::newRow("defaults") << PageSetup{};

        PageSetup full;
        full.orientation = Orientation::Landscape;
        full.paperSize = 8;
        full.margins = PageMargins{0.5, 0.4, 1.0, 0.8, 0.2, 0.25};
        full.fitToPage = true;
        // fitToHeight 0 together with fitToWidth 1; pageSetupRoundTrip compares these two only
        // when fitToPage is on.
        full.fitToWidth = 1;
        full.fitToHeight = 0;
        full.centerHorizontally = true;
        full.centerVertically = true;
        full.printArea = range("A1:F30");
        full.printTitleRows = RowSpan{2, 3};
        full.header = QStringLiteral("&C专家抽取记录表");
        full.footer = QStringLiteral("&L打印人：张三&C第 &P 页，共 &N 页&R&D");
        QTest::newRow("everything set") << full;

        PageSetup scaled;
        scaled.scale = 80;
        scaled.margins.header = 0.5; // without a header text
        // A title span of one row, 0-0, has its first row equal to its last.
        scaled.printTitleRows = RowSpan{0, 0};
        QTest::newRow("scaled, one title row") << scaled;

        PageSetup wholeColumns;
        // A print area running from row 0 to kMaxRows - 1 in columns B-D.
        wholeColumns.printArea = CellRange{0, 1, kMaxRows - 1, 3};
        QTest::newRow("whole-column print area") << wholeColumns;
    }

    void pageSetupRoundTrip() {
        QFETCH(PageSetup, page);
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("打印"));
        s.setValue(0, 0, QStringLiteral("x"));
        s.pageSetup() = page;
        // Another sheet's print area must not be taken for this one's.
        Sheet& other = wb.addSheet(QStringLiteral("其他"));
        other.setValue(0, 0, QStringLiteral("y"));
        other.pageSetup().printArea = range("C3:D4");
        const auto back = roundTrip(wb);
        QVERIFY(back);
        const PageSetup& r = back->sheetAt(0)->pageSetup();
        QCOMPARE(r.orientation, page.orientation);
        QCOMPARE(r.paperSize, page.paperSize);
        QCOMPARE(r.margins, page.margins);
        QCOMPARE(r.scale, page.scale);
        QCOMPARE(r.fitToPage, page.fitToPage);
        // The fit sizes are only compared when fitToPage is set, so the other rows make no claim
        // about them.
        if (page.fitToPage) {
            QCOMPARE(r.fitToWidth, page.fitToWidth);
            QCOMPARE(r.fitToHeight, page.fitToHeight);
        }
        QCOMPARE(r.centerHorizontally, page.centerHorizontally);
        QCOMPARE(r.centerVertically, page.centerVertically);
        QCOMPARE(r.printArea, page.printArea);
        QCOMPARE(r.printTitleRows, page.printTitleRows);
        QCOMPARE(r.header, page.header);
        QCOMPARE(r.footer, page.footer);
        // The second sheet's area comes back on the second sheet, so print areas stay attached to
        // their own sheets.
        QCOMPARE(back->sheetAt(1)->pageSetup().printArea, std::optional(range("C3:D4")));
    }

    void rowOperationsSurviveSaving() {
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("记录"));
        s.setValue(0, 0, QStringLiteral("标题"));
        s.addMerge(range("A1:C1"));
        CellFormat data;
        data.setBorders(BorderStyle::Thin);
        data.numberFormat = QStringLiteral("@");
        for (int c = 0; c < 3; ++c)
            s.setFormat(1, c, data);
        s.setRowHeight(1, 22);
        s.setValue(2, 0, QStringLiteral("合计"));
        s.addMerge(range("A3:B3"));
        s.pageSetup().printArea = range("A1:C3");
        // Row 1 (bordered, height 22) is copied once and inserted three times, each time just
        // before the total row. The total row moves from row 2 to row 5, and the area A1:C3 grows
        // to A1:C6.
        s.copyRow(1);
        for (int i = 0; i < 3; ++i) {
            QVERIFY(s.insertCopiedRow(2 + i));
            s.setValue(2 + i, 0, QString::number(i + 1));
        }

        const auto back = roundTrip(wb);
        QVERIFY(back);
        const Sheet& r = *back->sheetAt(0);
        QCOMPARE(r.value(4, 0), QStringLiteral("3"));
        QCOMPARE(r.format(4, 2), data);
        QCOMPARE(r.rowHeight(4), 22.0);
        QCOMPARE(r.value(5, 0), QStringLiteral("合计"));
        // Only the title and total merges exist, because the copied data row had no merge to
        // repeat.
        QCOMPARE(sorted(r.merges()), sorted({range("A1:C1"), range("A6:B6")}));
        QCOMPARE(r.pageSetup().printArea, std::optional(range("A1:C6")));
    }

    void readsExcelStylePackage() {
        const QString file = path(QStringLiteral("excel-style.xlsx"));
        // The file is written from prepared bytes in the test support, not by saveXlsx, so reading
        // is tested apart from the writer.
        QVERIFY(writeFile(file, excelStylePackage()));
        const auto opened = openXlsx(file);
        QVERIFY2(opened.ok(), qPrintable(opened.outcome().text()));
        const Workbook& wb = opened.value();
        QCOMPARE(wb.sheetCount(), 2);

        const Sheet& cover = *wb.sheetAt(0);
        QCOMPARE(cover.name(), QStringLiteral("封面"));
        QCOMPARE(cover.value(1, 1), QStringLiteral("标题"));
        QCOMPARE(cover.pageSetup().printArea, std::optional(range("B2:D4")));
        QVERIFY(!cover.pageSetup().printTitleRows);

        const Sheet& s = *wb.sheetAt(1);
        QCOMPARE(s.name(), QStringLiteral("专家 名单's"));
        QCOMPARE(s.value(0, 0), QStringLiteral("标题"));
        QCOMPARE(s.value(1, 1), QStringLiteral("富文本"));
        QCOMPARE(s.value(1, 2), QStringLiteral("1.25"));
        const CellFormat& title = s.format(0, 0);
        QVERIFY(title.bold);
        QCOMPARE(title.fontName, QStringLiteral("黑体"));
        QCOMPARE(title.fontSize, 16.0);
        QCOMPARE(title.numberFormat, QStringLiteral("@")); // built-in format 49
        QCOMPARE(title.hAlign, HAlign::Center);
        QCOMPARE(title.vAlign, VAlign::Center);
        QVERIFY(title.wrapText);
        QCOMPARE(title.top.style, BorderStyle::Thin);
        QCOMPARE(s.format(0, 2), title); // formatted empty cell inside the merge
        QCOMPARE(s.format(1, 2).numberFormat, QStringLiteral("0.0"));
        QVERIFY(!s.format(1, 2).wrapText);
        QCOMPARE(s.format(5, 2).bottom.style, BorderStyle::Thin); // empty bordered cell
        QCOMPARE(s.format(5, 2).fontName, QStringLiteral("宋体"));
        QCOMPARE(s.merges(), QList<CellRange>{range("A1:C1")});
        // The default font is 11-point 宋体: 8-pixel digits, so "5.625" is 45 pixels.
        QCOMPARE(widthPixels(s.columnWidth(0)), 45);
        QCOMPARE(widthPixels(s.columnWidth(2)), 101);
        QCOMPARE(widthPixels(s.defaultColumnWidth()), 72);
        QCOMPARE(s.rowHeight(0), 30.0);
        QCOMPARE(s.defaultRowHeight(), 14.25);

        const PageSetup& p = s.pageSetup();
        QCOMPARE(p.orientation, Orientation::Landscape);
        QCOMPARE(p.paperSize, 9);
        QVERIFY(p.fitToPage);
        QCOMPARE(p.fitToWidth, 1);
        QCOMPARE(p.fitToHeight, 0);
        QVERIFY(p.centerHorizontally);
        QCOMPARE(p.margins, (PageMargins{0.5, 0.5, 0.6, 0.6, 0.25, 0.25}));
        // The print area read back runs from row 0 to the last row kMaxRows - 1 in columns A-C.
        QCOMPARE(p.printArea, std::optional(CellRange{0, 0, kMaxRows - 1, 2}));
        QCOMPARE(p.printTitleRows, std::optional(RowSpan{1, 2}));
        QCOMPARE(p.header, QStringLiteral("&C&\"宋体,加粗\"&14专家名单"));
        QCOMPARE(p.footer, QStringLiteral("&C第 &P 页"));
    }

    void openErrors_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: do not create the file

        // A real file saved by saveXlsx. It has 200 rows, so cutting it in half or damaging bytes
        // a third of the way in falls inside its content.
        const QByteArray valid = [this] {
            Workbook wb;
            Sheet& s = wb.addSheet(QStringLiteral("S"));
            for (int r = 0; r < 200; ++r)
                s.setValue(r, 0, QStringLiteral("第%1行").arg(r));
            const QString p = path(QStringLiteral("valid-source.xlsx"));
            return saveXlsx(wb, p).ok() ? readFile(p) : QByteArray();
        }();
        // If the save failed, valid is empty and the data function fails here instead of producing
        // meaningless rows.
        QVERIFY(!valid.isEmpty());

        QByteArray flipped = valid;
        // Inverts 64 bytes starting a third of the way into the file, damaging it without changing
        // its size.
        for (qsizetype i = flipped.size() / 3; i < flipped.size() / 3 + 64; ++i)
            flipped[i] = char(~flipped[i]);

        QTest::newRow("missing") << "missing.xlsx" << QByteArray();
        QTest::newRow("empty") << "empty.xlsx" << QByteArray("");
        QTest::newRow("text") << "text.xlsx" << QByteArray("这不是表格");
        QTest::newRow("truncated") << "truncated.xlsx" << valid.left(valid.size() / 2);
        // Only the first 30 bytes of the valid file.
        QTest::newRow("zip header only") << "header.xlsx" << valid.left(30);
        QTest::newRow("corrupted inside") << "flipped.xlsx" << flipped;
        QTest::newRow("zip without workbook")
            << "other.xlsx" << makeZip({{QStringLiteral("readme.txt"), QByteArray("hello")}});
        // An eight-byte signature followed by 504 zero bytes, 512 in all, under an .xlsx name; it
        // must be refused like the other rows.
        QTest::newRow("xls") << "old.xlsx" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(504, '\0');
    }

    void openErrors() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString file = path(name);
        // A null QByteArray, as in the missing row, means the file is not created. QByteArray("")
        // in the empty row is not null and creates a zero-byte file.
        if (!content.isNull())
            QVERIFY(writeFile(file, content));
        const auto opened = openXlsx(file);
        QVERIFY(!opened.ok());
        QVERIFY(!opened.outcome().text().isEmpty());
        // The error text must contain the file name, so a message shown to the user points at the
        // file that failed.
        QVERIFY2(opened.outcome().text().contains(name), qPrintable(opened.outcome().text()));
    }

    void openDirectoryFails() {
        // A path that exists but is a directory must fail with a message, not open as an empty
        // workbook.
        const auto opened = openXlsx(m_dir.path());
        QVERIFY(!opened.ok());
        QVERIFY(!opened.outcome().text().isEmpty());
    }

    void saveErrors_data() {
        QTest::addColumn<QStringList>("sheetNames");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("header");
        QTest::addColumn<int>("cellLength");

        const QStringList one = {QStringLiteral("名单")};
        // Each row breaks one rule. The other rows use a single valid sheet, an empty header and a
        // one-character cell.
        QTest::newRow("no sheets") << QStringList() << "a.xlsx"
                                   << "" << 1;
        QTest::newRow("empty name") << QStringList{""} << "a.xlsx"
                                    << "" << 1;
        // 32 characters, one more than the 31-character name that round-trips in
        // valuesAndSheetNamesRoundTrip.
        QTest::newRow("name too long") << QStringList{QString(32, QChar(u'名'))} << "a.xlsx"
                                       << "" << 1;
        QTest::newRow("name with slash") << QStringList{"a/b"} << "a.xlsx"
                                         << "" << 1;
        QTest::newRow("name with quote at start") << QStringList{"'名单"} << "a.xlsx"
                                                  << "" << 1;
        // Names that differ only in letter case count as duplicates.
        QTest::newRow("duplicate names") << QStringList{"Sheet", "SHEET"} << "a.xlsx"
                                         << "" << 1;
        QTest::newRow("missing folder") << one << "no-such-folder/a.xlsx"
                                        << "" << 1;
        // "." resolves to the temporary directory itself, so the target is a folder.
        QTest::newRow("target is a folder") << one << "."
                                            << "" << 1;
        // A 300-character header, against the 255 characters that round-trip.
        QTest::newRow("header too long") << one << "a.xlsx" << QString(300, QChar(u'页')) << 1;
        QTest::newRow("cell too long") << one << "a.xlsx"
                                       << "" << 40000;
    }

    void saveErrors() {
        QFETCH(QStringList, sheetNames);
        QFETCH(QString, target);
        QFETCH(QString, header);
        QFETCH(int, cellLength);

        // A fresh directory for each row, so files left by one row cannot affect another row's
        // check.
        QTemporaryDir dir;
        Workbook wb;
        for (const QString& n : sheetNames) {
            Sheet& s = wb.addSheet(n);
            s.setValue(0, 0, QString(cellLength, QChar(u'字')));
            s.pageSetup().header = header;
        }
        // In the "no sheets" row the loop adds nothing, and the save is given an empty workbook.
        const auto saved = saveXlsx(wb, dir.filePath(target));
        QVERIFY(!saved.ok());
        QVERIFY(!saved.text().isEmpty());
        // Nothing half-written is left behind.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void failedSaveKeepsTheOldFile() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("报表.xlsx"));
        Workbook good;
        good.addSheet(QStringLiteral("旧")).setValue(0, 0, QStringLiteral("旧内容"));
        QVERIFY(saveXlsx(good, file).ok());
        // The good file's bytes, kept to compare after the failed save.
        const QByteArray before = readFile(file);

        Workbook bad;
        Sheet& s = bad.addSheet(QStringLiteral("新"));
        s.setValue(0, 0, QString(40000, QChar(u'x')));
        // The 40000-character cell makes this save fail, as it does in saveErrors.
        QVERIFY(!saveXlsx(bad, file).ok());
        QCOMPARE(readFile(file), before);
        // Hidden files are listed too, so no temporary file may remain next to the original after
        // the failure.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"报表.xlsx"});

        // A good save replaces the file and leaves only it.
        Workbook next;
        next.addSheet(QStringLiteral("新")).setValue(0, 0, QStringLiteral("新内容"));
        QVERIFY(saveXlsx(next, file).ok());
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"报表.xlsx"});
        QCOMPARE(openXlsx(file).value().sheetAt(0)->value(0, 0), QStringLiteral("新内容"));
    }

    // A sheet with a table of counts and two charts over it: the numbers are
    // saved as numbers, each chart as a part naming its sheet's ranges.
    static Workbook chartWorkbook() {
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("按月 统计"));
        s.setValue(0, 0, QStringLiteral("月份"));
        s.setValue(0, 1, QStringLiteral("抽取次数"));
        s.setValue(0, 2, QStringLiteral("入选人次"));
        const char* months[] = {"2026-01", "2026-02", "2026-03"};
        for (int r = 0; r < 3; ++r) {
            s.setValue(r + 1, 0, QString::fromLatin1(months[r]));
            // setNumber stores both a number and the text the sheet shows. Column B holds 2, 3 and
            // 4, shown as themselves, and column C holds 0.25, 0.5 and 0.75, shown as 25%, 50% and
            // 75%.
            s.setNumber(r + 1, 1, r + 2, QString::number(r + 2));
            s.setNumber(r + 1, 2, 0.25 * (r + 1), QStringLiteral("%1%").arg(25 * (r + 1)));
        }
        Chart bars;
        bars.title = QStringLiteral("每月抽取");
        bars.categoryTitle = QStringLiteral("月份");
        bars.valueTitle = QStringLiteral("次数");
        // Anchored at row 0, column 4 (E1), beside the three-column table.
        bars.anchor = {0, 4};
        // Each series is {name, categories, values}; both series share the labels in A2:A4.
        bars.series = {{QStringLiteral("抽取次数"), range("A2:A4"), range("B2:B4")},
                       {QStringLiteral("入选人次"), range("A2:A4"), range("C2:C4")}};
        s.addChart(bars);
        // The line chart starts as a copy of the bar chart, keeping its axis titles, and then
        // replaces the type, title, anchor and series.
        Chart line = bars;
        line.type = ChartType::Line;
        line.title = QStringLiteral("入选比例");
        line.anchor = {20, 4};
        // An empty CellRange for the categories leaves this series without labels, so A2:A4 must
        // not appear in the second chart's part.
        line.series = {{QStringLiteral("入选人次"), CellRange{}, range("C2:C4")}};
        line.valueFormat = QStringLiteral("0%");
        s.addChart(line);
        return wb;
    }

    void chartsNameTheirRanges() {
        const QString file = path(QStringLiteral("charts.xlsx"));
        const auto saved = saveXlsx(chartWorkbook(), file);
        // saved.text() is read only when the save failed.
        QVERIFY2(saved.ok(), qPrintable(saved.ok() ? QString() : saved.text()));
        const QByteArray bytes = readFile(file);
        // Opens the saved bytes as a package so single parts can be read by their path.
        const detail::XlsxPackage package(bytes);

        const QString first = QString::fromUtf8(package.part(QStringLiteral("xl/charts/chart1.xml")));
        QVERIFY(first.contains(QStringLiteral("<c:barChart>")));
        QVERIFY(first.contains(QStringLiteral("<c:f>'按月 统计'!$A$2:$A$4</c:f>")));
        QVERIFY(first.contains(QStringLiteral("<c:f>'按月 统计'!$B$2:$B$4</c:f>")));
        QVERIFY(first.contains(QStringLiteral("<c:f>'按月 统计'!$C$2:$C$4</c:f>")));
        for (const char* text : {"每月抽取", "抽取次数", "入选人次", "月份", "次数"})
            QVERIFY2(first.contains(QString::fromUtf8(text)), text);
        // The cached figures are the numbers, not the texts the sheet shows.
        QVERIFY(first.contains(QStringLiteral("<c:v>0.75</c:v>")));

        const QString second = QString::fromUtf8(package.part(QStringLiteral("xl/charts/chart2.xml")));
        QVERIFY(second.contains(QStringLiteral("<c:lineChart>")));
        QVERIFY(second.contains(QStringLiteral("<c:f>'按月 统计'!$C$2:$C$4</c:f>")));
        QVERIFY(!second.contains(QStringLiteral("$A$2:$A$4")));
        // Only the line chart sets valueFormat, so only its part carries the "0%" code.
        QVERIFY(second.contains(QStringLiteral("<c:numFmt formatCode=\"0%\"")));
        QVERIFY(!first.contains(QStringLiteral("<c:numFmt formatCode=\"0%\"")));
        // Two charts give exactly two parts; a third part is absent and reads as empty.
        QVERIFY(package.part(QStringLiteral("xl/charts/chart3.xml")).isEmpty());

        // Both charts hang on the sheet's drawing.
        const QString drawing = QString::fromUtf8(package.part(QStringLiteral("xl/drawings/drawing1.xml")));
        QCOMPARE(drawing.count(QStringLiteral("<c:chart ")), 2);

        // Numbers are numbers in the file; reading it back gives the values.
        const QString sheetXml = QString::fromUtf8(package.part(QStringLiteral("xl/worksheets/sheet1.xml")));
        // B4 holds 4 as a plain value element with no type attribute, not as shared or inline
        // text.
        QVERIFY(sheetXml.contains(QStringLiteral("<c r=\"B4\"><v>4</v></c>")));
        const auto opened = openXlsx(file);
        QVERIFY(opened.ok());
        // Read back, a number cell gives its numeric value as text: C3 gives 0.5 although the
        // sheet showed 50%.
        QCOMPARE(opened.value().sheetAt(0)->value(3, 1), QStringLiteral("4"));
        QCOMPARE(opened.value().sheetAt(0)->value(2, 2), QStringLiteral("0.5"));
        QCOMPARE(opened.value().sheetAt(0)->value(2, 0), QStringLiteral("2026-02"));
    }

    void numberCellsShowTheirText() {
        Sheet s;
        s.setNumber(0, 0, 0.125, QStringLiteral("12.5%"));
        QCOMPARE(s.value(0, 0), QStringLiteral("12.5%"));
        QCOMPARE(s.number(0, 0), std::optional<double>(0.125));
        // An empty display text falls back to the number written plainly, here "3".
        s.setNumber(0, 1, 3, QString());
        QCOMPARE(s.value(0, 1), QStringLiteral("3"));
        // Text over a number makes the cell a text again.
        s.setValue(0, 0, QStringLiteral("无"));
        QCOMPARE(s.number(0, 0), std::nullopt);
        // A cell that was never set has no number.
        QCOMPARE(s.number(5, 5), std::nullopt);
    }

    void chartErrors_data() {
        QTest::addColumn<QString>("values");
        QTest::addColumn<QString>("categories");
        QTest::addColumn<int>("anchorRow");
        QTest::addColumn<bool>("noSeries");
        // With noSeries set, the chart has no series and the two ranges in the row are not used.
        QTest::newRow("no series") << "B2:B4"
                                   << "A2:A4" << 0 << true;
        // B2:C4 is two columns wide, so it is not one row or column.
        QTest::newRow("values not one row or column") << "B2:C4"
                                                      << "A2:A4" << 0 << false;
        // Three values against two labels.
        QTest::newRow("labels of another length") << "B2:B4"
                                                  << "A2:A3" << 0 << false;
        // An empty reference parses to the default CellRange, and the save must be refused because
        // of it.
        QTest::newRow("invalid values") << ""
                                        << "A2:A4" << 0 << false;
        // A negative anchor row.
        QTest::newRow("invalid anchor") << "B2:B4"
                                        << "A2:A4" << -1 << false;
    }

    void chartErrors() {
        QFETCH(QString, values);
        QFETCH(QString, categories);
        QFETCH(int, anchorRow);
        QFETCH(bool, noSeries);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("图表.xlsx"));
        // Starts from the valid chart workbook, so only the added chart can make the save fail.
        Workbook wb = chartWorkbook();
        Chart bad;
        bad.title = QStringLiteral("坏图表");
        bad.anchor = {anchorRow, 4};
        if (!noSeries)
            bad.series = {{QStringLiteral("系列"), range(categories.toLatin1().constData()),
                           range(values.toLatin1().constData())}};
        wb.sheetAt(0)->addChart(bad);
        const auto saved = saveXlsx(wb, file);
        QVERIFY(!saved.ok());
        // The message names the failing chart by its title, so the user can tell which chart is at
        // fault.
        QVERIFY2(saved.text().contains(QStringLiteral("坏图表")), qPrintable(saved.text()));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

// Runs every slot of TestXlsx with the given arguments and returns QTest's exit code.
int sheettest::runXlsxTests(int argc, char** argv) {
    TestXlsx t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_xlsx.moc"
