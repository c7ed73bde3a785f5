/*
 * Checks the cell and range reference helpers against a table of examples: parsing A1-style text
 * into 0-based row and column, turning indexes back into names, and rejecting malformed or
 * out-of-range input. Each data function feeds rows to its test slot through QTest columns, so a
 * new case only needs another newRow line.
 */
#include "SheetTestSupport.h"

#include "sheets/CellRef.h"

#include <QtTest>

using namespace sheets;

class TestCellRef : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseCellRef_data() {
        QTest::addColumn<QString>("ref");
        // The same -1 in both columns marks a reference that both parseCellRef and cellRef must
        // reject.
        QTest::addColumn<int>("row"); // -1: rejected
        QTest::addColumn<int>("col");

        QTest::newRow("A1") << "A1" << 0 << 0;
        QTest::newRow("D3") << "D3" << 2 << 3;
        // AB is 1×26 + 2 = 28 as a 1-based column, so 27 as a 0-based one; the dollar signs are
        // dropped and row 10 becomes 9.
        QTest::newRow("absolute") << "$AB$10" << 9 << 27;
        QTest::newRow("lower case") << "ab10" << 9 << 27;
        // The largest accepted reference: XFD is 24×676 + 6×26 + 4 = 16384, so column 16383, and
        // row 1048576 is 1048575. The next two cases go one past each of these bounds.
        QTest::newRow("last cell") << "XFD1048576" << 1048575 << 16383;
        QTest::newRow("empty") << "" << -1 << -1;
        QTest::newRow("row zero") << "A0" << -1 << -1;
        QTest::newRow("digits first") << "1A" << -1 << -1;
        QTest::newRow("column past XFD") << "XFE1" << -1 << -1;
        QTest::newRow("row past end") << "A1048577" << -1 << -1;
        QTest::newRow("no row") << "AB" << -1 << -1;
        QTest::newRow("junk after") << "A1x" << -1 << -1;
        QTest::newRow("full-width letters") << "Ａ1" << -1 << -1;
    }

    void parseCellRef() {
        QFETCH(QString, ref);
        QFETCH(int, row);
        QFETCH(int, col);
        const auto parsed = sheets::parseCellRef(ref);
        if (row < 0) {
            QVERIFY(!parsed);
            // A rejected reference must also give an invalid result from cellRef, not a default
            // cell such as A1.
            QVERIFY(!cellRef(ref).isValid());
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(parsed->row, row);
        QCOMPARE(parsed->col, col);
        // cellRef must agree with parseCellRef on every accepted reference.
        QCOMPARE(cellRef(ref), *parsed);
    }

    void columnNames_data() {
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("name");
        QTest::newRow("A") << 0 << "A";
        QTest::newRow("Z") << 25 << "Z";
        QTest::newRow("AA") << 26 << "AA";
        QTest::newRow("AZ") << 51 << "AZ";
        // ZZ is 26×26 + 26 = 702 as a 1-based column, so 701; the next column, AAA, adds a third
        // letter.
        QTest::newRow("ZZ") << 701 << "ZZ";
        QTest::newRow("AAA") << 702 << "AAA";
        QTest::newRow("XFD") << 16383 << "XFD";
    }

    void columnNames() {
        QFETCH(int, col);
        QFETCH(QString, name);
        QCOMPARE(columnName(col), name);
        QCOMPARE(columnIndex(name), col);
        // cellRefName takes a 0-based row, so row 4 is written as 5.
        QCOMPARE(cellRefName(4, col), name + "5");
    }

    void invalidColumnsAndCells() {
        QVERIFY(columnName(-1).isEmpty());
        // kMaxColumns is one past the last valid index, so it has no name.
        QVERIFY(columnName(kMaxColumns).isEmpty());
        QCOMPARE(columnIndex(u"A1"), -1);
        QCOMPARE(columnIndex(u""), -1);
        QVERIFY(cellRefName(-1, 0).isEmpty());
        // The fields run first row, first column, last row, last column, so this range starts
        // below its end; rangeRefName gives no name for it, although parseRangeRef puts reversed
        // corners in order.
        QVERIFY(rangeRefName(CellRange{3, 0, 2, 0}).isEmpty());
    }

    void parseRangeRef_data() {
        QTest::addColumn<QString>("ref");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("range") << "B2:D5" << true << "B2:D5";
        QTest::newRow("absolute") << "$B$2:$D$5" << true << "B2:D5";
        QTest::newRow("corners reversed") << "D5:B2" << true << "B2:D5";
        QTest::newRow("single cell") << "C7" << true << "C7";
        QTest::newRow("missing end") << "A1:" << false << "";
        QTest::newRow("whole columns") << "A:C" << false << "";
        QTest::newRow("garbage") << "hello" << false << "";
    }

    void parseRangeRef() {
        QFETCH(QString, ref);
        QFETCH(bool, valid);
        QFETCH(QString, normalized);
        const auto range = sheets::parseRangeRef(ref);
        QCOMPARE(bool(range), valid);
        if (valid)
            QCOMPARE(rangeRefName(*range), normalized);
    }
};

// Called from main() along with the other test classes; returns the non-zero QTest result when any
// slot fails.
int sheettest::runCellRefTests(int argc, char** argv) {
    TestCellRef t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_cellref.moc"
