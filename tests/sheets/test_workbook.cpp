/*
 * Exercises the in-memory Sheet and Workbook model through Qt Test: cell values and formats, the
 * used range, merges, the row clipboard, inserting and deleting rows, and sheet lookup. Most cases
 * build a sheet, apply one operation and then check every structure that holds row numbers:
 * values, row heights, merges, print area and print title rows. Row operations must shift all of
 * these together. reportTemplate gives several cases a realistic layout. range() turns A1-style
 * references into zero-based CellRange values, and sorted() lets merge lists be compared whatever
 * order merges() returns.
 */
#include "SheetTestSupport.h"

#include "sheets/Workbook.h"

#include <QtTest>

using namespace sheets;

namespace {

// Builds the format used for table cells: borders set through setBorders(Thin), the "@" number
// format and optional bold. Tests compare cell formats against a fresh call, so they rely on
// CellFormat comparing by value.
CellFormat bordered(bool bold = false) {
    CellFormat f;
    f.setBorders(BorderStyle::Thin);
    f.bold = bold;
    f.numberFormat = QStringLiteral("@");
    return f;
}

// A report template like the application's: title, header, one data row that is
// copied for every record, a total row and a two-row signature block.
//   row 0  title        merged A1:D1
//   row 1  header
//   row 2  data row     height 20, C3:D3 merged
//   row 3  total        A4:B4 merged
//   row 4-5 signature   A5:D6 merged
Sheet reportTemplate() {
    Sheet s(QStringLiteral("抽取记录"));
    s.setValue(0, 0, QStringLiteral("专家抽取记录表"));
    s.addMerge(CellRange{0, 0, 0, 3});
    const QStringList header = {QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("单位"), QString()};
    for (int c = 0; c < 4; ++c) {
        s.setValue(1, c, header[c]);
        s.setFormat(1, c, bordered(true));
    }
    s.setValue(2, 0, QStringLiteral("1"));
    s.setValue(2, 1, QStringLiteral("张三"));
    s.setValue(2, 2, QStringLiteral("某某研究院"));
    for (int c = 0; c < 4; ++c)
        s.setFormat(2, c, bordered());
    s.setRowHeight(2, 20);
    s.addMerge(CellRange{2, 2, 2, 3});
    s.setValue(3, 0, QStringLiteral("合计"));
    s.addMerge(CellRange{3, 0, 3, 1});
    s.setValue(4, 0, QStringLiteral("签字："));
    s.addMerge(CellRange{4, 0, 5, 3});
    // The print area covers A1:D6 and rows 0-1 are the print title rows; the insert and delete
    // tests check how both shift.
    s.pageSetup().printArea = CellRange{0, 0, 5, 3};
    s.pageSetup().printTitleRows = RowSpan{0, 1};
    return s;
}

// Orders ranges by their top-left corner so merge lists compare equal whatever order the sheet
// stores them in. Merges never overlap, because overlaps are refused, so two of them cannot share
// a top-left corner.
QList<CellRange> sorted(QList<CellRange> list) {
    std::sort(list.begin(), list.end(), [](const CellRange& a, const CellRange& b) {
        return std::tie(a.firstRow, a.firstCol) < std::tie(b.firstRow, b.firstCol);
    });
    return list;
}

// Parses an A1-style reference into zero-based {firstRow, firstCol, lastRow, lastCol}; "B8:C9"
// gives {7, 1, 8, 2}. An unparsable reference yields a default CellRange instead of failing.
CellRange range(const char* ref) { return parseRangeRef(QString::fromLatin1(ref)).value_or(CellRange{}); }

} // namespace

// Each private slot is one test. A slot ending in _data fills the table of rows for the slot of
// the same name, which then runs once per row.
class TestWorkbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An empty sheet reports zero rows and columns, has no used range and gives the default format
    // for any cell, even one that was never touched.
    void emptyCellsAndOutOfRangeAccess() {
        Sheet s;
        QCOMPARE(s.rowCount(), 0);
        QCOMPARE(s.columnCount(), 0);
        QVERIFY(!s.usedRange());
        QCOMPARE(s.format(5, 5), CellFormat{});
        // Coordinates outside any sheet are ignored, never stored.
        s.setValue(-1, 0, QStringLiteral("x"));
        // kMaxColumns and kMaxRows are used here as the first index past the sheet, so these
        // writes fall just outside it and must be dropped.
        s.setValue(0, kMaxColumns, QStringLiteral("x"));
        s.setValue(kMaxRows, 0, QStringLiteral("x"));
        s.setFormat(-3, -3, bordered());
        s.setRowHeight(-1, 30);
        s.setColumnWidth(kMaxColumns, 30);
        QCOMPARE(s.rowCount(), 0);
        QVERIFY(s.value(-1, 0).isEmpty());
        QVERIFY(!s.addMerge(CellRange{0, 0, 0, 0})); // a single cell is no merge
        // A range whose first row and column lie after its last ones is refused, not swapped into
        // order.
        QVERIFY(!s.addMerge(CellRange{2, 2, 1, 1}));
    }

    void usedRangeCoversValuesFormatsAndMerges() {
        Sheet s;
        s.setValue(3, 2, QStringLiteral("x"));
        s.setFormat(1, 5, bordered());
        s.addMerge(range("B8:C9"));
        s.setRowHeight(20, 40); // a height alone is not content
        // The bounding box takes its top row 1 and right column 5 from the format at (1,5). It
        // takes its bottom row 8 and left column 1 from the merge B8:C9. The value at (3,2) lies
        // inside.
        QCOMPARE(*s.usedRange(), (CellRange{1, 1, 8, 5}));
        // rowCount still reaches 21 because the custom height on row 20 extends the row count,
        // even though usedRange leaves it out.
        QCOMPARE(s.rowCount(), 21);
        QCOMPARE(s.columnCount(), 6);
    }

    // HSV red and RGB red are built differently but are equal colours, so the two cells must end
    // up with one shared format entry.
    void equalFormatsAreSharedAndColoursCompareByValue() {
        Sheet s;
        CellFormat red;
        red.fontColor = QColor::fromHsv(0, 255, 255);
        s.setFormat(0, 0, red);
        CellFormat red2;
        red2.fontColor = QColor(255, 0, 0);
        s.setFormat(0, 1, red2);
        QCOMPARE(s.formatId(0, 0), s.formatId(0, 1));
        // Setting two cells added only one stored format besides whatever was already there, so
        // the second setFormat reused the first entry.
        QCOMPARE(s.formatCount(), 2);
        QCOMPARE(s.format(0, 1).fontColor, QColor(255, 0, 0));
    }

    void overlappingMergesAreRefused() {
        Sheet s;
        QVERIFY(s.addMerge(range("B2:D4")));
        // D4:E5 shares D4 with B2:D4, and A1:B2 shares B2, so both are refused. E2:F4 only touches
        // column D from the right and is accepted.
        QVERIFY(!s.addMerge(range("D4:E5")));
        QVERIFY(!s.addMerge(range("A1:B2")));
        QVERIFY(s.addMerge(range("E2:F4")));
        QCOMPARE(*s.mergeAt(3, 2), range("B2:D4"));
        QVERIFY(!s.mergeAt(0, 0));
        QVERIFY(s.removeMerge(range("B2:D4")));
        QVERIFY(!s.mergeAt(3, 2));
    }

    void insertCopiedRowKeepsFormatsAndMovesRowsBelow() {
        Sheet s = reportTemplate();
        QVERIFY(!s.hasCopiedRow());
        // Inserting before anything has been copied fails and changes nothing.
        QVERIFY(!s.insertCopiedRow(3));

        s.copyRow(2);
        // The clipboard is a snapshot: later edits of the source row do not leak in.
        s.setValue(2, 1, QStringLiteral("李四"));
        QVERIFY(s.insertCopiedRow(3));

        QCOMPARE(s.value(3, 1), QStringLiteral("张三"));
        QCOMPARE(s.value(3, 2), QStringLiteral("某某研究院"));
        QCOMPARE(s.format(3, 0), bordered());
        QCOMPARE(s.format(3, 3), bordered());
        // The inserted copy carries the source row's custom height of 20 as well as its values and
        // formats.
        QCOMPARE(s.rowHeight(3), 20.0);
        // The rows that were below moved down by one.
        QCOMPARE(s.value(4, 0), QStringLiteral("合计"));
        QCOMPARE(s.value(5, 0), QStringLiteral("签字："));
        // The total row, now at row 4, keeps the default height, so the copied height does not
        // spill onto the row below.
        QVERIFY(!s.hasCustomRowHeight(4));
        // Merges at or below the insertion move down one row: the total row's A4:B4 becomes A5:B5
        // and the signature block A5:D6 becomes A6:D7. The copy brings its own C4:D4, while A1:D1
        // and C3:D3 above stay where they are.
        QCOMPARE(sorted(s.merges()),
                 sorted({range("A1:D1"), range("C3:D3"), range("C4:D4"), range("A5:B5"), range("A6:D7")}));
        // The insertion lies inside A1:D6, so the area grows to A1:D7. The title rows 0-1 lie
        // above it and keep their place.
        QCOMPARE(*s.pageSetup().printArea, range("A1:D7"));
        QCOMPARE(*s.pageSetup().printTitleRows, (RowSpan{0, 1}));

        // Inserting the copy again, at the end of the data, keeps extending the area.
        QVERIFY(s.insertCopiedRow(4));
        QCOMPARE(s.value(4, 1), QStringLiteral("张三"));
        QCOMPARE(s.value(5, 0), QStringLiteral("合计"));
        QCOMPARE(*s.pageSetup().printArea, range("A1:D8"));
    }

    // Every row starts from merge B3:C5 (rows 2-4), print area A1:D10 (rows 0-9) and title rows
    // 2-3. The columns give the row to insert at, how many rows to insert and the expected ranges
    // afterwards.
    void insertRows_data() {
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("merge"); // B3:C5 before
        QTest::addColumn<QString>("printArea"); // A1:D10 before
        QTest::addColumn<QString>("titles"); // rows 2-3 before, "first-last" 0-based

        // Inserting 2 rows at row 0 shifts everything by 2: the merge to B5:C7, the area rows 0-9
        // to 2-11 (A3:D12), and the title rows 2-3 to 4-5.
        QTest::newRow("above everything") << 0 << 2 << "B5:C7"
                                          << "A3:D12"
                                          << "4-5";
        // Inserting at a range's first row moves that range whole: the merge becomes B4:C6 and the
        // titles become 3-4. The area starts above row 2, so it only grows to A1:D11.
        QTest::newRow("at the merge's first row") << 2 << 1 << "B4:C6"
                                                  << "A1:D11"
                                                  << "3-4";
        // Inserting strictly inside a range stretches it. Two rows at row 3 make the merge rows
        // 2-6 and the title span rows 2-5.
        QTest::newRow("inside the merge") << 3 << 2 << "B3:C7"
                                          << "A1:D12"
                                          << "2-5";
        // Row 5 is one past the merge's last row 4, so the merge stays put. Row 5 is still inside
        // the area, which grows by one.
        QTest::newRow("just below the merge") << 5 << 1 << "B3:C5"
                                              << "A1:D11"
                                              << "2-3";
        // Row 10 is one past the area's last row 9. Inserting right after a range's end does not
        // extend it, so nothing changes except the empty rows.
        QTest::newRow("just below the print area") << 10 << 3 << "B3:C5"
                                                   << "A1:D10"
                                                   << "2-3";
        // A count of zero must leave every range and row exactly as it was.
        QTest::newRow("zero rows") << 3 << 0 << "B3:C5"
                                   << "A1:D10"
                                   << "2-3";
    }

    void insertRows() {
        QFETCH(int, at);
        QFETCH(int, count);
        QFETCH(QString, merge);
        QFETCH(QString, printArea);
        QFETCH(QString, titles);

        Sheet s;
        // Each of rows 0-9 gets its own index as text and a distinct height of 10+r, so a moved
        // row can be recognised by both.
        for (int r = 0; r < 10; ++r) {
            s.setValue(r, 0, QString::number(r));
            s.setRowHeight(r, 10 + r);
        }
        s.addMerge(range("B3:C5"));
        s.pageSetup().printArea = range("A1:D10");
        s.pageSetup().printTitleRows = RowSpan{2, 3};

        s.insertRows(at, count);

        QCOMPARE(s.merges(), QList<CellRange>{*parseRangeRef(merge)});
        QCOMPARE(*s.pageSetup().printArea, *parseRangeRef(printArea));
        const QStringList t = titles.split(u'-');
        QCOMPARE(*s.pageSetup().printTitleRows, (RowSpan{t[0].toInt(), t[1].toInt()}));
        for (int r = 0; r < 10; ++r) {
            // A source row at or after the insertion point is expected count rows further down;
            // rows above stay.
            const int now = r >= at ? r + count : r;
            QCOMPARE(s.value(now, 0), QString::number(r));
            QCOMPARE(s.rowHeight(now), 10.0 + r);
        }
        // The newly inserted rows are blank and have no custom height.
        for (int r = at; r < at + count; ++r) {
            QVERIFY(s.value(r, 0).isEmpty());
            QVERIFY(!s.hasCustomRowHeight(r));
        }
    }

    // Every row starts from print area A1:D10 and a merge given per row, and deletes count rows
    // starting at row at. An empty expected value means the merge or the area must be gone.
    void deleteRows_data() {
        QTest::addColumn<QString>("merge");
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("mergeAfter"); // empty: the merge is gone
        QTest::addColumn<QString>("areaAfter"); // A1:D10 before; empty: gone

        // Deleting rows 2-4 removes all of B3:C5. The area loses 3 of its 10 rows and becomes
        // A1:D7.
        QTest::newRow("merge wholly deleted") << "B3:C5" << 2 << 3 << ""
                                              << "A1:D7";
        // B8:C9 covers rows 7-8, which lie below the deleted rows 2-4, so it moves up 3 to B5:C6.
        QTest::newRow("merge below moves up") << "B8:C9" << 2 << 3 << "B5:C6"
                                              << "A1:D7";
        QTest::newRow("merge above stays") << "B1:C2" << 4 << 2 << "B1:C2"
                                           << "A1:D8";
        // B3:C6 covers rows 2-5. Deleting rows 3-4 leaves rows 2 and 5, which close up into rows
        // 2-3, giving B3:C4.
        QTest::newRow("merge loses its middle") << "B3:C6" << 3 << 2 << "B3:C4"
                                                << "A1:D8";
        // Deleting rows 1-3 takes the merge's rows 2-3. Its remaining rows 4-5 move up 3 to rows
        // 1-2, giving B2:C3.
        QTest::newRow("merge loses its top") << "B3:C6" << 1 << 3 << "B2:C3"
                                             << "A1:D7";
        // The block from row 5 with count 10 runs past the end of the data. The merge keeps rows
        // 2-4 and the area keeps rows 0-4.
        QTest::newRow("merge loses its bottom") << "B3:C6" << 5 << 10 << "B3:C5"
                                                << "A1:D5";
        // A3:A5 loses two of its three rows, leaving a single cell. A single cell is no merge, so
        // it is dropped.
        QTest::newRow("column merge shrinks to one cell") << "A3:A5" << 3 << 2 << ""
                                                          << "A1:D8";
        // F20:G21 covers rows 19-20 and moves up 10. All of the area's rows 0-9 are deleted, so
        // the print area is cleared.
        QTest::newRow("print area wholly deleted") << "F20:G21" << 0 << 10 << "F10:G11"
                                                   << "";
    }

    void deleteRows() {
        QFETCH(QString, merge);
        QFETCH(int, at);
        QFETCH(int, count);
        QFETCH(QString, mergeAfter);
        QFETCH(QString, areaAfter);

        Sheet s;
        // Twelve rows of values, so some rows lie below the area and have to move up.
        for (int r = 0; r < 12; ++r)
            s.setValue(r, 0, QString::number(r));
        s.addMerge(*parseRangeRef(merge));
        s.pageSetup().printArea = range("A1:D10");

        s.deleteRows(at, count);

        if (mergeAfter.isEmpty())
            QVERIFY(s.merges().isEmpty());
        else
            QCOMPARE(s.merges(), QList<CellRange>{*parseRangeRef(mergeAfter)});
        if (areaAfter.isEmpty())
            QVERIFY(!s.pageSetup().printArea);
        else
            QCOMPARE(*s.pageSetup().printArea, *parseRangeRef(areaAfter));
        for (int r = 0; r < 12; ++r) {
            if (r >= at && r < at + count)
                continue;
            // Rows after the deleted block are expected count rows higher; rows before it stay.
            QCOMPARE(s.value(r >= at + count ? r - count : r, 0), QString::number(r));
        }
    }

    void deleteTitleRows() {
        Sheet s = reportTemplate();
        // Deleting row 1 shrinks the title span 0-1 to 0-0. Deleting row 0 then removes the span
        // entirely, and the old data row becomes row 0.
        s.deleteRows(1, 1);
        QCOMPARE(*s.pageSetup().printTitleRows, (RowSpan{0, 0}));
        s.deleteRows(0, 1);
        QVERIFY(!s.pageSetup().printTitleRows);
        QCOMPARE(s.value(0, 1), QStringLiteral("张三"));
    }

    void copyRowFormat() {
        Sheet s = reportTemplate();
        s.setValue(10, 0, QStringLiteral("保留的值"));
        s.setFormat(10, 6, bordered(true)); // wider than the source row
        // Copies row 2's formats, height and merges onto row 10 but keeps row 10's own values.
        s.copyRowFormat(2, 10);

        QCOMPARE(s.value(10, 0), QStringLiteral("保留的值"));
        for (int c = 0; c < 4; ++c)
            QCOMPARE(s.format(10, c), bordered());
        // The target row's formats are replaced across its whole width. Column 6 lies beyond the
        // source row, so it is reset to the default instead of being kept.
        QCOMPARE(s.format(10, 6), CellFormat{});
        QCOMPARE(s.rowHeight(10), 20.0);
        // The source row's C3:D3 merge is repeated on the target row, so both C11 and D11 report
        // C11:D11.
        QVERIFY(s.mergeAt(10, 2));
        QCOMPARE(*s.mergeAt(10, 3), range("C11:D11"));
        // The source is untouched.
        QCOMPARE(s.value(2, 1), QStringLiteral("张三"));
    }

    void workbookSheets() {
        Workbook wb;
        // An empty workbook returns null for sheet 0 instead of failing.
        QVERIFY(!wb.sheetAt(0));
        Sheet& first = wb.addSheet(QStringLiteral("名单"));
        first.setValue(0, 0, QStringLiteral("x"));
        wb.addSheet(QStringLiteral("Sheet2"));
        // References to earlier sheets survive adding more.
        QCOMPARE(first.value(0, 0), QStringLiteral("x"));
        // Looking up a sheet by name ignores letter case.
        QCOMPARE(wb.indexOf(QStringLiteral("sheet2")), 1);
        QCOMPARE(wb.sheetByName(QStringLiteral("名单")), &first);
        QVERIFY(!wb.sheetByName(QStringLiteral("无")));
        // Removing an index that does not exist returns false.
        QVERIFY(!wb.removeSheet(5));
        QVERIFY(wb.removeSheet(0));
        QCOMPARE(wb.sheetCount(), 1);
        // After sheet 0 is removed, the remaining sheet moves down to index 0.
        QCOMPARE(wb.sheetAt(0)->name(), QStringLiteral("Sheet2"));
    }
};

// Runs every slot of TestWorkbook with the given arguments and returns QTest's exit code, which is
// zero when all slots pass.
int sheettest::runWorkbookTests(int argc, char** argv) {
    TestWorkbook t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_workbook.moc"
