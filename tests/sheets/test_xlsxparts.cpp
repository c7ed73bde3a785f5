// The pieces of the xlsx reader that orcus does not cover, fed XML and zip
// packages directly: page setup of a sheet part, print names of the workbook
// part, the style flags and the package's part lookup.

#include "SheetTestSupport.h"

#include "sheets/XlsxPackage.h"
#include "sheets/XlsxXmlParts.h"

#include <QtTest>

using namespace sheets;
using namespace sheets::detail;
using sheettest::makeZip;

// Registers PageSetup with Qt's meta-type system so it can serve as a QTest data column and be
// read back with QFETCH; QCOMPARE on it then relies on PageSetup's equality operator.
Q_DECLARE_METATYPE(sheets::PageSetup)

namespace {

// Wraps the given elements in a worksheet root in the transitional main namespace, so each data
// row spells out only the elements under test.
QByteArray sheetPart(const QByteArray& inside) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
           "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           + inside + "</worksheet>";
}

// Namespace attribute for relationship parts, spliced into the Relationships roots built in
// packageFindsParts.
const QByteArray kRelsNs = "xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\"";
// Prefix of relationship type URIs; the test appends the last segment, and relationshipTarget
// later matches on a suffix such as /styles.
const QByteArray kRelType = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

} // namespace

// QTest runs the private slots in order, and each slot ending in _data supplies rows to the slot
// of the same name without that suffix.
class TestXlsxParts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every expectation starts from a default PageSetup, so each row also checks that fields the
    // XML leaves out, or states out of range, keep their defaults.
    void pageSetupFromSheetPart_data() {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<PageSetup>("expected");

        // Applies the given change to a default PageSetup, so a row names only the fields that
        // differ from the defaults.
        auto page = [](auto change) {
            PageSetup p;
            change(p);
            return p;
        };
        QTest::newRow("nothing stated: Excel's defaults")
            << sheetPart("<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>") << PageSetup{};
        QTest::newRow("landscape A3 at 75%")
            << sheetPart("<pageSetup paperSize=\"8\" orientation=\"landscape\" scale=\"75\"/>")
            << page([](PageSetup& p) {
                   p.orientation = Orientation::Landscape;
                   p.paperSize = 8;
                   p.scale = 75;
               });
        // paperSize 0 and scale 5 are both refused, and portrait matches the default, so the whole
        // result equals PageSetup{}.
        QTest::newRow("scale and paper out of range stay as they were")
            << sheetPart("<pageSetup paperSize=\"0\" orientation=\"portrait\" scale=\"5\"/>") << PageSetup{};
        // 401 is just over the accepted bound of 400, so the scale keeps its default.
        QTest::newRow("scale above 400") << sheetPart("<pageSetup scale=\"401\"/>") << PageSetup{};
        // A fitToHeight of 0 is stored as given, while fitToWidth is not stated and keeps its
        // default.
        QTest::newRow("fit to one page wide, any number down")
            << sheetPart("<sheetPr><pageSetUpPr fitToPage=\"1\"/></sheetPr><pageSetup fitToHeight=\"0\"/>")
            << page([](PageSetup& p) {
                   p.fitToPage = true;
                   p.fitToHeight = 0;
               });
        // The flag accepts the word true as well as 1, and a fitToHeight of -3 is refused, so that
        // field keeps its default.
        QTest::newRow("fit flag as a word, unreadable counts as one page")
            << sheetPart("<sheetPr><pageSetUpPr fitToPage=\"true\"/></sheetPr>"
                         "<pageSetup fitToWidth=\"2\" fitToHeight=\"-3\"/>")
            << page([](PageSetup& p) {
                   p.fitToPage = true;
                   p.fitToWidth = 2;
               });
        // The counts are stored even while fitToPage stays false.
        QTest::newRow("fit values kept without the fit flag")
            << sheetPart("<pageSetup fitToWidth=\"3\" fitToHeight=\"4\"/>") << page([](PageSetup& p) {
                   p.fitToWidth = 3;
                   p.fitToHeight = 4;
               });
        // Left at -1 is negative, top at 200 is too large and bottom is not a number, so those
        // three keep their defaults; a header of 0 is accepted, so zero is within range.
        QTest::newRow("margins: negative, huge and unreadable ignored") << sheetPart(
            "<pageMargins left=\"-1\" right=\"0.25\" top=\"200\" bottom=\"abc\" header=\"0\" footer=\"0.1\"/>")
                                                                        << page([](PageSetup& p) {
                                                                               p.margins.right = 0.25;
                                                                               p.margins.header = 0;
                                                                               p.margins.footer = 0.1;
                                                                           });
        // The value on counts as true, just as 1 does.
        QTest::newRow("centred both ways")
            << sheetPart("<printOptions horizontalCentered=\"on\" verticalCentered=\"1\"/>") << page([](PageSetup& p) {
                   p.centerHorizontally = true;
                   p.centerVertically = true;
               });
        // Entities decode to plain ampersand codes; only the odd header and footer are read, so
        // evenHeader leaves no trace in the result.
        QTest::newRow("header and footer codes unescaped")
            << sheetPart("<headerFooter><oddHeader>&amp;L左&amp;R&amp;D</oddHeader>"
                         "<oddFooter>&amp;C第 &amp;P 页，共 &amp;N 页</oddFooter>"
                         "<evenHeader>&amp;C偶数页</evenHeader></headerFooter>")
            << page([](PageSetup& p) {
                   p.header = QStringLiteral("&L左&R&D");
                   p.footer = QStringLiteral("&C第 &P 页，共 &N 页");
               });
        // A prefixed root in the strict namespace is read the same way as the transitional root
        // that sheetPart writes.
        QTest::newRow("prefixed strict namespace")
            << QByteArray("<x:worksheet xmlns:x=\"http://purl.oclc.org/ooxml/spreadsheetml/main\">"
                          "<x:sheetPr><x:pageSetUpPr fitToPage=\"1\"/></x:sheetPr>"
                          "<x:pageMargins left=\"0.4\" right=\"0.4\" top=\"0.5\" bottom=\"0.5\" header=\"0.2\" "
                          "footer=\"0.2\"/><x:pageSetup paperSize=\"11\" orientation=\"landscape\"/></x:worksheet>")
            << page([](PageSetup& p) {
                   p.fitToPage = true;
                   p.margins = PageMargins{0.4, 0.4, 0.5, 0.5, 0.2, 0.2};
                   p.paperSize = 11;
                   p.orientation = Orientation::Landscape;
               });
        // Bytes that are not XML give a default PageSetup instead of an error.
        QTest::newRow("not XML") << QByteArray("PK\x03\x04 binary") << PageSetup{};
    }

    // readSheetXml parses the whole part, but only its page member is compared here.
    void pageSetupFromSheetPart() {
        QFETCH(QByteArray, xml);
        QFETCH(PageSetup, expected);
        QCOMPARE(readSheetXml(xml).page, expected);
    }

    // Covers the other results of readSheetXml: the used range, the sheet format defaults and the
    // merged cells.
    void sheetPartLayout() {
        const SheetXml part =
            readSheetXml(sheetPart("<dimension ref=\"A1:F40\"/>"
                                   "<sheetFormatPr baseColWidth=\"10\" defaultRowHeight=\"13.5\"/>"
                                   "<sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></c></row></sheetData>"
                                   "<mergeCells count=\"3\"><mergeCell ref=\"A1:F1\"/><mergeCell ref=\"bad\"/>"
                                   "<mergeCell ref=\"$B$3:$C$4\"/></mergeCells>"));
        // Ranges are zero-based as first row, first column, last row, last column: A1:F40 becomes
        // 0, 0, 39, 5.
        QCOMPARE(part.dimension, std::optional(CellRange{0, 0, 39, 5}));
        QCOMPARE(part.defaultRowHeight, 13.5);
        QCOMPARE(part.baseColWidth, 10.0);
        QCOMPARE(part.defaultColWidth, -1.0); // not stated
        // The ref bad is dropped and the dollar marks in $B$3:$C$4 are ignored, giving rows 2 to 3
        // and columns 1 to 2; the count of 3 does not set the list size.
        QCOMPARE(part.merges, (QList<CellRange>{{0, 0, 0, 5}, {2, 1, 3, 2}}));
    }

    // The workbook built in printNames has 名单 at index 0 and a,b!c's at index 1; each row names
    // the sheet whose page applyPrintNames fills.
    void printNames_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QByteArray>("definedNames");
        QTest::addColumn<QString>("printArea"); // empty: none
        QTest::addColumn<int>("firstTitleRow"); // -1: none
        QTest::addColumn<int>("lastTitleRow");

        // Builds one definedName; a null local leaves out localSheetId.
        auto name = [](const char* which, const char* local, const QByteArray& text) {
            const QByteArray sheet = local ? QByteArray(" localSheetId=\"") + local + "\"" : QByteArray();
            return QByteArray("<definedName name=\"") + which + "\"" + sheet + ">" + text + "</definedName>";
        };
        const QString list = QStringLiteral("名单");
        const QString quoted = QStringLiteral("a,b!c's");
        // The area is compared through rangeRefName, which gives it without the sheet name or
        // dollar marks.
        QTest::newRow("cell range") << list << name("_xlnm.Print_Area", "0", "名单!$A$1:$D$20") << "A1:D20" << -1 << -1;
        // The sheet name is quoted with its apostrophe doubled; the comma and ! inside the quotes
        // must neither split the list nor end the name.
        QTest::newRow("quoted sheet name with comma, bang and quote")
            << quoted << name("_xlnm.Print_Area", "1", "'a,b!c''s'!$B$2:$C$3") << "B2:C3" << -1 << -1;
        // Whole rows span every column, up to XFD.
        QTest::newRow("whole rows") << list << name("_xlnm.Print_Area", "0", "名单!$3:$5") << "A3:XFD5" << -1 << -1;
        // The column ends are put in order, and whole columns run from row 1 to 1048576.
        QTest::newRow("whole columns, reversed")
            << list << name("_xlnm.Print_Area", "0", "名单!$C:$A") << "A1:C1048576" << -1 << -1;
        // #REF! entries are skipped and the first readable area is used; later areas are dropped.
        QTest::newRow("first usable of several areas")
            << list << name("_xlnm.Print_Area", "0", "名单!#REF!,名单!$E$5:$F$6,名单!$A$1:$B$2") << "E5:F6" << -1 << -1;
        QTest::newRow("nothing usable") << list << name("_xlnm.Print_Area", "0", "#REF!") << "" << -1 << -1;
        // Rows 4 to 2 are put in order and made zero-based as 1 to 3; the title columns have no
        // place in the result.
        QTest::newRow("titles: columns and rows, rows kept")
            << list << name("_xlnm.Print_Titles", "0", "名单!$A:$B,名单!$4:$2") << "" << 1 << 3;
        QTest::newRow("titles: columns only")
            << list << name("_xlnm.Print_Titles", "0", "名单!$A:$A") << "" << -1 << -1;
        // Both names match despite their case, a lone cell B2 becomes a one-cell area, and row 1
        // gives title rows 0 to 0.
        QTest::newRow("names ignore case")
            << list << name("_XLNM.PRINT_AREA", "0", "名单!$B$2") + name("_xlnm.print_titles", "0", "名单!$1:$1")
            << "B2" << 0 << 0;
        // The name belongs to sheet index 1, so 名单 at index 0 gets nothing.
        QTest::newRow("other sheet's name")
            << list << name("_xlnm.Print_Area", "1", "'a,b!c''s'!$A$1:$B$2") << "" << -1 << -1;
        // A name without localSheetId is not applied, even though its text points at 名单.
        QTest::newRow("workbook-wide name")
            << list << name("_xlnm.Print_Area", nullptr, "名单!$A$1:$B$2") << "" << -1 << -1;
        // localSheetId 2 matches neither of the two sheets.
        QTest::newRow("sheet index out of range")
            << list << name("_xlnm.Print_Area", "2", "名单!$A$1:$B$2") << "" << -1 << -1;
        // Only the _xlnm print names are read.
        QTest::newRow("another name") << list << name("区域", "0", "名单!$A$1:$B$2") << "" << -1 << -1;
    }

    void printNames() {
        QFETCH(QString, sheet);
        QFETCH(QByteArray, definedNames);
        QFETCH(QString, printArea);
        QFETCH(int, firstTitleRow);
        QFETCH(int, lastTitleRow);
        // The order of the sheets fixes the index that localSheetId refers to; the row's
        // definedNames are inserted as given.
        const QByteArray xml = "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                               "<sheets><sheet name=\"名单\" sheetId=\"1\" r:id=\"rId1\"/>"
                               "<sheet name=\"a,b!c's\" sheetId=\"2\" r:id=\"rId2\"/></sheets>"
                               "<definedNames>"
                               + definedNames + "</definedNames></workbook>";
        const WorkbookXml workbook = readWorkbookXml(xml);
        // Checks that both sheets are read in order, with their r:id, before the names are
        // applied.
        QCOMPARE(workbook.sheets.size(), 2);
        QCOMPARE(workbook.sheets[1].relId, QStringLiteral("rId2"));
        PageSetup page;
        applyPrintNames(workbook, sheet, page);
        // An absent area maps to an empty string, which matches rows that expect none.
        QCOMPARE(page.printArea ? rangeRefName(*page.printArea) : QString(), printArea);
        // A first title row of -1 stands for no title rows.
        const std::optional<RowSpan> titles =
            firstTitleRow < 0 ? std::nullopt : std::optional(RowSpan{firstTitleRow, lastTitleRow});
        QCOMPARE(page.printTitleRows, titles);
    }

    // Wrap text counts only in the cell formats, not in the cell styles; a bare
    // <u/> is a single underline.
    void styleFlags() {
        // Font 1 is a bare u and font 2 has val none; the fourth cell format points at font 9,
        // which the fonts list lacks.
        const StyleExtras extras = readStyleExtras(
            "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
            "<fonts count=\"3\"><font><sz val=\"11\"/></font><font><u/></font><font><u val=\"none\"/></font></fonts>"
            "<cellStyleXfs count=\"1\"><xf fontId=\"1\"><alignment wrapText=\"1\"/></xf></cellStyleXfs>"
            "<cellXfs count=\"4\"><xf fontId=\"0\"/><xf fontId=\"1\"><alignment wrapText=\"true\"/></xf>"
            "<xf fontId=\"2\"><alignment horizontal=\"center\"/></xf><xf fontId=\"9\"/></cellXfs>"
            "</styleSheet>");
        // There is one entry per cellXfs xf, and only xf 1 wraps; the wrapText in cellStyleXfs
        // adds nothing.
        QCOMPARE(extras.wrap, (std::vector<bool>{false, true, false, false}));
        QVERIFY(!extras.underlined(0));
        QVERIFY(extras.underlined(1));
        QVERIFY(!extras.underlined(2));
        QVERIFY(!extras.underlined(3)); // a font the part does not have
        // Index 4 is past the end of the four wrap flags and reads as false rather than failing.
        QVERIFY(!extras.wraps(4));
    }

    // Each row gives a base folder, a relationship target and the part name resolveTarget should
    // produce.
    void targetsResolve_data() {
        QTest::addColumn<QString>("baseDir");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("part");
        QTest::newRow("relative") << "xl/"
                                  << "worksheets/sheet1.xml"
                                  << "xl/worksheets/sheet1.xml";
        // A leading slash starts the target at the package root, ignoring baseDir, and the slash
        // itself is dropped.
        QTest::newRow("from the root") << "xl/"
                                       << "/xl/styles.xml"
                                       << "xl/styles.xml";
        // Each .. removes the last folder of the base.
        QTest::newRow("up a folder") << "xl/worksheets/"
                                     << "../drawings/d1.xml"
                                     << "xl/drawings/d1.xml";
        QTest::newRow("dot segments") << "xl/"
                                      << "./a/./b.xml"
                                      << "xl/a/b.xml";
        // .. segments beyond the root are dropped rather than failing.
        QTest::newRow("up past the root") << ""
                                          << "../../x.xml"
                                          << "x.xml";
    }

    void targetsResolve() {
        QFETCH(QString, baseDir);
        QFETCH(QString, target);
        QFETCH(QString, part);
        QCOMPARE(resolveTarget(baseDir, target), part);
    }

    // emptyStringItems gives one flag per si item, true when the item holds no text; the items
    // column spells these flags as t and e, in order.
    void emptyItemsOfStringTable_data() {
        QTest::addColumn<QByteArray>("xml"); // a shared string table part
        QTest::addColumn<QString>("items"); // each item: t with text, e empty
        // <t/> and <t></t> both count as empty.
        QTest::newRow("plain") << QByteArray("<sst><si><t>a</t></si><si><t/></si><si><t></t></si></sst>") << "tee";
        // A single space counts as text, and items are found without an sst root.
        QTest::newRow("blanks are text") << QByteArray(R"(<si><t xml:space="preserve"> </t></si>)") << "t";
        // An item with several runs is text if any run holds text.
        QTest::newRow("rich runs") << QByteArray("<si><r><rPr><b/></rPr><t/></r><r><t>b</t></r></si>"
                                                 "<si><r><rPr><b/></rPr><t/></r></si>")
                                   << "te";
        // Text inside the rPh phonetic run does not count, so the item is empty.
        QTest::newRow("phonetic runs aside")
            << QByteArray(R"(<si><t/><rPh sb="0" eb="1"><t>x</t></rPh><phoneticPr fontId="1"/></si>)") << "e";
        QTest::newRow("an entity") << QByteArray("<si><t>&amp;</t></si>") << "t";
        // Empty CDATA is empty, while CDATA holding x is text.
        QTest::newRow("CDATA") << QByteArray("<si><t><![CDATA[x]]></t></si><si><t><![CDATA[]]></t></si>") << "te";
        // Prefixed names still match, even under an unusual namespace URI.
        QTest::newRow("prefixed") << QByteArray(R"(<x:sst xmlns:x="s"><x:si><x:t/></x:si><x:si><x:t>a</x:t></x:si>)"
                                                "</x:sst>")
                                  << "et";
        // A > inside a quoted attribute value, with double or single quotes, does not end the tag
        // early.
        QTest::newRow("'>' in attribute values")
            << QByteArray(R"(<si><t a="x>y">b</t></si><si><t a='>'/></si>)") << "te";
        // The declaration and the comment holding an si are skipped; <si/> and <si></si> are empty
        // items.
        QTest::newRow("declaration and comment")
            << QByteArray(R"(<?xml version="1.0"?><!-- <si><t>no</t></si> --><sst><si/><si></si></sst>)") << "ee";
        // An empty part gives no items.
        QTest::newRow("no table") << QByteArray() << "";
    }

    void emptyItemsOfStringTable() {
        QFETCH(QByteArray, xml);
        QFETCH(QString, items);
        QString seen;
        // Spells the returned flags as t and e so a row's expectation fits in one string.
        for (bool empty : emptyStringItems(xml))
            seen += empty ? u'e' : u't';
        QCOMPARE(seen, items);
    }

    // Parts named by absolute targets in another letter case, as some writers do.
    void packageFindsParts() {
        // The root relationship points at the workbook with an absolute target in a different case
        // from the zip entry xl/workbook.xml.
        const QByteArray rootRels = "<Relationships " + kRelsNs + "><Relationship Id=\"rId1\" Type=\"" + kRelType
                                    + "officeDocument\" Target=\"/XL/Workbook.xml\"/></Relationships>";
        // A relative worksheet target in a different case, an absolute styles target and an
        // external hyperlink.
        const QByteArray wbRels = "<Relationships " + kRelsNs + "><Relationship Id=\"rId1\" Type=\"" + kRelType
                                  + "worksheet\" Target=\"Worksheets/Sheet1.xml\"/><Relationship Id=\"rId2\" Type=\""
                                  + kRelType + "styles\" Target=\"/xl/styles.xml\"/><Relationship Id=\"rId3\" Type=\""
                                  + kRelType
                                  + "hyperlink\" Target=\"http://example.com/\" TargetMode=\"External\"/>"
                                    "</Relationships>";
        const QByteArray bytes = makeZip({{QStringLiteral("_rels/.rels"), rootRels},
                                          {QStringLiteral("xl/workbook.xml"), QByteArray("<workbook/>")},
                                          {QStringLiteral("xl/_rels/workbook.xml.rels"), wbRels},
                                          {QStringLiteral("xl/worksheets/sheet1.xml"), QByteArray("<worksheet/>")},
                                          {QStringLiteral("xl/styles.xml"), QByteArray("<styleSheet/>")}});
        const XlsxPackage package(bytes);
        const QString wbPart = package.workbookPart();
        // workbookPart keeps the target's spelling without the leading slash, not the zip entry's
        // spelling.
        QCOMPARE(wbPart, QStringLiteral("XL/Workbook.xml"));
        // part finds the entry despite the difference in letter case.
        QCOMPARE(package.part(wbPart), QByteArray("<workbook/>"));
        const Relationships rels = package.relationshipsOf(wbPart);
        QCOMPARE(rels.size(), 2); // the external link is left out
        // The relative target resolves against the folder as spelled in wbPart, which gives
        // XL/Worksheets.
        QCOMPARE(rels.value(QStringLiteral("rId1")).target, QStringLiteral("XL/Worksheets/Sheet1.xml"));
        QCOMPARE(package.part(rels.value(QStringLiteral("rId1")).target), QByteArray("<worksheet/>"));
        // relationshipTarget picks the relationship whose type ends with /styles.
        QCOMPARE(package.part(relationshipTarget(rels, u"/styles")), QByteArray("<styleSheet/>"));
        // A missing part gives a null QByteArray, not merely an empty one.
        QVERIFY(package.part(QStringLiteral("xl/missing.xml")).isNull());

        // Without package relationships the workbook is where Excel puts it.
        const QByteArray bare = makeZip({{QStringLiteral("xl/workbook.xml"), QByteArray("<workbook/>")}});
        // Without _rels/.rels, workbookPart falls back to xl/workbook.xml.
        QCOMPARE(XlsxPackage(bare).workbookPart(), QStringLiteral("xl/workbook.xml"));
    }

    // The package constructor must throw on a truncated archive; an exception of any type passes.
    void damagedArchiveThrows() {
        const QByteArray bytes = makeZip({{QStringLiteral("xl/workbook.xml"), QByteArray("<workbook/>")}});
        bool threw = false;
        try {
            // Dropping the last ten bytes cuts into the end of the archive, where the zip's
            // central directory record sits.
            const XlsxPackage package(bytes.left(bytes.size() - 10));
        } catch (...) {
            threw = true;
        }
        QVERIFY(threw);
    }
};

// Runs every slot of TestXlsxParts with the given arguments and returns QTest::qExec's result,
// which is nonzero when any test fails.
int sheettest::runXlsxPartsTests(int argc, char** argv) {
    TestXlsxParts t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_xlsxparts.moc"
