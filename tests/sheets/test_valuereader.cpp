/*
 * Tests reading the first sheet of a workbook as plain text rows, through readFirstSheetValues,
 * its streaming form readFirstSheetRows and, in some cases, the workbook model opened with
 * openXlsx. Input files come from saveXlsx, from libxlsxwriter, from hand-built zip packages with
 * chosen shared strings, rows and extra entries, and from converting with soffice when it is
 * installed. Each slot writes its files into the class's temporary directory and compares the rows
 * read back, the error text or the time taken.
 */
#include "SheetTestSupport.h"

#include "sheets/SheetRenderer.h"
#include "sheets/ValueReader.h"
#include "sheets/XlsxPackage.h"
#include "sheets/XlsxReader.h"
#include "sheets/XlsxWriter.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <xlsxwriter.h>

using namespace sheets;

// QList<ZipEntry> is a QTest column type in tooLargeUnpacked_data, which needs the entry type
// known to the meta-type system.
Q_DECLARE_METATYPE(sheettest::ZipEntry)

namespace {

// An xlsx holding the kinds of values other programs write: numbers, dates,
// booleans and formulas with saved results, in row 1 (0-based) from column A.
bool writeTypedValues(const QString& path) {
    // The C API takes the path as bytes in the local file-name encoding.
    lxw_workbook* wb = workbook_new(QFile::encodeName(path).constData());
    lxw_worksheet* ws = workbook_add_worksheet(wb, "数据");
    lxw_format* date = workbook_add_format(wb);
    format_set_num_format(date, "yyyy-mm-dd");
    lxw_format* dateTime = workbook_add_format(wb);
    format_set_num_format(dateTime, "yyyy-mm-dd hh:mm:ss");
    lxw_format* chineseDate = workbook_add_format(wb);
    format_set_num_format(chineseDate, "[$-804]yyyy\"年\"m\"月\"d\"日\"");
    lxw_format* money = workbook_add_format(wb);
    format_set_num_format(money, "#,##0.00");
    // Each value goes into the next column of row 1, so the column index matches the index of its
    // expected text in kTypedTexts.
    int c = 0;
    worksheet_write_string(ws, 0, 0, "标题", nullptr);
    worksheet_write_number(ws, 1, c++, 12, nullptr);
    worksheet_write_number(ws, 1, c++, 12.5, nullptr);
    // The stored double is not exactly 0.3; kTypedTexts expects the reader to show it as 0.3.
    worksheet_write_number(ws, 1, c++, 0.1 + 0.2, nullptr);
    worksheet_write_number(ws, 1, c++, -3, nullptr);
    worksheet_write_number(ws, 1, c++, 13800138000.0, nullptr);
    worksheet_write_number(ws, 1, c++, 1e20, nullptr);
    // The date formats turn these serial numbers into the date texts in kTypedTexts, while the
    // number format on 1234.5 is not applied: it reads as 1234.5.
    worksheet_write_number(ws, 1, c++, 45292, date);
    worksheet_write_number(ws, 1, c++, 45292.5, dateTime);
    worksheet_write_number(ws, 1, c++, 45292, chineseDate);
    worksheet_write_number(ws, 1, c++, 1234.5, money);
    // A boolean reads as an empty string (index 10 of kTypedTexts), while the formula after it
    // reads as its saved result 2.
    worksheet_write_boolean(ws, 1, c++, 1, nullptr);
    worksheet_write_formula_num(ws, 1, c++, "=1+1", nullptr, 2);
    worksheet_write_string(ws, 1, c++, "末尾", nullptr);
    // The file is written only when the workbook is closed, so success is judged from the close.
    return workbook_close(wb) == LXW_NO_ERROR;
}

// A sheet of one cell, A1 = shared string 0.
const QByteArray kOneCell = R"(<row r="1"><c r="A1" t="s"><v>0</v></c></row>)";

// The expected text of each cell of row 1 in writeTypedValues, index for index;
// odsAndXlsFromLibreOffice changes indexes 10 and 11 and skips 8 for converted files.
const QStringList kTypedTexts = {QStringLiteral("12"),
                                 QStringLiteral("12.5"),
                                 QStringLiteral("0.3"),
                                 QStringLiteral("-3"),
                                 QStringLiteral("13800138000"),
                                 QStringLiteral("1e+20"),
                                 QStringLiteral("2024-01-01"),
                                 QStringLiteral("2024-01-01 12:00:00"),
                                 QStringLiteral("2024-01-01"),
                                 QStringLiteral("1234.5"),
                                 QString(),
                                 QStringLiteral("2"),
                                 QStringLiteral("末尾")};

// A one-sheet workbook with every cell filled, so the last cell of a 10000 × 24 roster reads
// 专家9999-23.
Workbook rosterWorkbook(int rows, int cols) {
    Workbook wb;
    Sheet& s = wb.addSheet(QStringLiteral("专家库"));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            s.setValue(r, c, QStringLiteral("专家%1-%2").arg(r).arg(c));
    return wb;
}

// Converts a file with LibreOffice; an empty string when that did not work.
QString convertWithSoffice(const QString& soffice, const QString& source, const QString& format,
                           const QString& outDir) {
    QProcess p;
    // The user installation is a profile directory under outDir, so the conversion uses its own
    // profile inside the temporary directory.
    p.start(soffice, {QStringLiteral("--headless"), QStringLiteral("--norestore"),
                      QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profile"),
                      QStringLiteral("--convert-to"), format, QStringLiteral("--outdir"), outDir, source});
    // Waits at most 90 s, then kills the process and gives it 5 s to end; the empty result makes
    // the caller skip the test.
    if (!p.waitForFinished(90000)) {
        p.kill();
        p.waitForFinished(5000);
        return {};
    }
    if (p.exitCode() != 0)
        return {};
    // The converted file keeps the source's base name with the format's part before the colon as
    // its extension: "xls:MS Excel 97" from typed.xlsx gives typed.xls.
    const QString out = outDir + u'/' + QFileInfo(source).completeBaseName() + u'.' + format.section(u':', 0, 0);
    return QFileInfo::exists(out) ? out : QString();
}

} // namespace

class TestValueReader : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
    // Every slot writes into m_dir, so nothing can run without it.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // The saved workbook has two sheets and only the first is read. An empty row reads as an empty
    // list, and a row whose first value is in column C gets two empty strings before it.
    void readsWhatTheSaverWrote() {
        Workbook wb;
        Sheet& s = wb.addSheet(QStringLiteral("导入"));
        s.setValue(0, 0, QStringLiteral("姓名"));
        s.setValue(0, 1, QStringLiteral("身份证号"));
        s.setValue(1, 0, QStringLiteral("张三"));
        s.setValue(1, 1, QStringLiteral("110101199001011234"));
        s.setValue(3, 2, QStringLiteral("跳过一行")); // row 2 empty, leading empties kept
        wb.addSheet(QStringLiteral("第二张")).setValue(0, 0, QStringLiteral("不读"));
        const QString file = m_dir.filePath(QStringLiteral("导入.xlsx"));
        QVERIFY(saveXlsx(wb, file).ok());

        const auto rows = readFirstSheetValues(file);
        QVERIFY2(rows.ok(), qPrintable(rows.outcome().text()));
        const QList<QStringList> expected = {{QStringLiteral("姓名"), QStringLiteral("身份证号")},
                                             {QStringLiteral("张三"), QStringLiteral("110101199001011234")},
                                             {},
                                             {QString(), QString(), QStringLiteral("跳过一行")}};
        QCOMPARE(rows.value(), expected);
    }

    void numbersDatesAndFormulasReadAsShown() {
        const QString file = m_dir.filePath(QStringLiteral("typed.xlsx"));
        QVERIFY(writeTypedValues(file));
        const auto rows = readFirstSheetValues(file);
        QVERIFY2(rows.ok(), qPrintable(rows.outcome().text()));
        QCOMPARE(rows.value().size(), 2);
        QCOMPARE(rows.value().at(1), kTypedTexts);
    }

    // Saves 3000 rows of four cells; the progress callback must be called several times with
    // growing counts ending at the row count.
    void progressAndStreaming() {
        const QString file = m_dir.filePath(QStringLiteral("progress.xlsx"));
        QVERIFY(saveXlsx(rosterWorkbook(3000, 4), file).ok());

        QList<int> reported;
        const auto all = readFirstSheetValues(file, [&](int n) { reported.append(n); });
        QVERIFY(all.ok());
        QCOMPARE(all.value().size(), 3000);
        QVERIFY(reported.size() > 5); // several updates while parsing, not one at the end
        QVERIFY(std::is_sorted(reported.begin(), reported.end()));
        QCOMPARE(reported.constLast(), 3000);

        // The streaming form stops when asked to.
        QList<int> seen;
        // The callback returns false to stop: on row 9 seen holds ten rows, so reading stops there
        // and the value, the number of rows delivered, is 10.
        const auto streamed = readFirstSheetRows(file, [&](int row, const QStringList& cells) {
            seen.append(row);
            return cells.size() == 4 && seen.size() < 10;
        });
        QVERIFY(streamed.ok());
        QCOMPARE(streamed.value(), 10);
        QCOMPARE(seen, (QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    }

    // An empty shared string (Excel writes <si><t/></si> for a cell whose text
    // was deleted) reads as empty, not as the string before it.
    void emptySharedStrings_data() {
        QTest::addColumn<QByteArray>("empty");
        QTest::newRow("<t/>") << QByteArray("<si><t/></si>");
        QTest::newRow("<t></t>") << QByteArray("<si><t></t></si>");
        QTest::newRow("preserved space") << QByteArray(R"(<si><t xml:space="preserve"></t></si>)");
        QTest::newRow("<si/>") << QByteArray("<si/>");
        QTest::newRow("empty rich run") << QByteArray("<si><r><t/></r></si>");
        QTest::newRow("phonetic run only") << QByteArray("<si><t/><rPh sb=\"0\" eb=\"1\"><t>x</t></rPh></si>");
    }

    void emptySharedStrings() {
        QFETCH(QByteArray, empty);
        // Strings: 0 "甲", 1 empty, 2 "乙", 3 empty.
        const QByteArray strings = "<si><t>甲</t></si>" + empty + "<si><t>乙</t></si>" + empty;
        // D1 and C2 point at empty strings at the end of their rows, so the expected values leave
        // them out: three cells in row 1 and two in row 2.
        const QByteArray rows = R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                                R"(<c r="C1" t="s"><v>2</v></c><c r="D1" t="s"><v>3</v></c></row>)"
                                R"(<row r="2"><c r="A2" t="s"><v>3</v></c><c r="B2" t="s"><v>2</v></c>)"
                                R"(<c r="C2" t="s"><v>1</v></c></row>)";
        const QString file = m_dir.filePath(QStringLiteral("empty-strings.xlsx"));
        QVERIFY(sheettest::writeFile(file, sheettest::valuePackage(strings, rows)));

        const auto values = readFirstSheetValues(file);
        QVERIFY2(values.ok(), qPrintable(values.outcome().text()));
        const QList<QStringList> expected{{QStringLiteral("甲"), QString(), QStringLiteral("乙")},
                                          {QString(), QStringLiteral("乙")}};
        QCOMPARE(values.value(), expected);

        // The workbook model reads them the same way (trailing empty cells included).

        const auto book = openXlsx(file);
        QVERIFY2(book.ok(), qPrintable(book.outcome().text()));
        const Sheet& sheet = *book.value().sheetAt(0);
        QList<QStringList> seen;
        // Reads a fixed 2 × 4 grid, so the trailing empty cells show up here as empty strings.
        for (int r = 0; r < 2; ++r) {
            seen.append(QStringList());
            for (int c = 0; c < 4; ++c)
                seen.last().append(sheet.value(r, c));
        }
        QCOMPARE(seen, (QList<QStringList>{{QStringLiteral("甲"), QString(), QStringLiteral("乙"), QString()},
                                           {QString(), QStringLiteral("乙"), QString(), QString()}}));
    }

    // Text other programs write: cells holding their string inline
    // (t="inlineStr", rich text and phonetic runs among them), and Excel's
    // _xHHHH_ escapes in shared and inline strings, "_x005F_" escaping the
    // underscore of a literal "_x0001_".
    void inlineAndEscapedStrings_data() {
        QTest::addColumn<QByteArray>("strings"); // the shared string items
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QList<QStringList>>("values");
        const QString nameA = QStringLiteral("张三"), nameB = QStringLiteral("李四");
        // Row 2 is missing and reads as an empty list; B1 has no cell and reads as empty; the
        // preserved spaces around 某所 are kept.
        QTest::newRow("inline strings")
            << QByteArray() << QByteArray(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>张三</t></is></c>)"
                                          R"(<c r="C1" t="inlineStr"><is><t xml:space="preserve"> 某所 </t></is></c></row>)"
                                          R"(<row r="3"><c r="B3" t="inlineStr"><is><t>李四</t></is></c></row>)")
            << QList<QStringList>{{nameA, QString(), QStringLiteral(" 某所 ")}, {}, {QString(), nameB}};
        // The text of the runs is joined, and the phonetic reading inside rPh is left out.
        QTest::newRow("inline rich text without its reading")
            << QByteArray()
            << QByteArray(R"(<row r="1"><c r="A1" t="inlineStr"><is><r><t>张</t></r><r><rPr><b/></rPr><t>三</t></r>)"
                          R"(<rPh sb="0" eb="1"><t>zhang</t></rPh></is></c></row>)")
            << QList<QStringList>{{nameA}};
        // A row without r is the next row, and a cell without r takes the column after the cell
        // before it.
        QTest::newRow("rows and cells without references")
            << QByteArray("<si><t>甲</t></si>")
            << QByteArray(R"(<row><c t="s"><v>0</v></c><c t="inlineStr"><is><t>张三</t></is></c></row>)"
                          R"(<row><c t="inlineStr"><is><t>李四</t></is></c></row>)")
            << QList<QStringList>{{QStringLiteral("甲"), nameA}, {nameB}};
        // The XML entity is decoded, and the plain number cell reads as its text.
        QTest::newRow("inline beside shared and numbers")
            << QByteArray("<si><t>甲</t></si>")
            << QByteArray(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="inlineStr"><is><t>1&amp;2</t></is></c>)"
                          R"(<c r="C1"><v>12</v></c></row>)")
            << QList<QStringList>{{QStringLiteral("甲"), QStringLiteral("1&2"), QStringLiteral("12")}};
        // _x000D_ becomes a carriage return, the hex digits may be of either case (_x4e2D_), and
        // _x005F_ stands for an underscore, so the third string reads as the literal _x0001_.
        QTest::newRow("escapes in shared strings")
            << QByteArray("<si><t>甲_x000D_乙</t></si><si><t>_x0001_丙_x4e2D_</t></si><si><t>_x005F_x0001_</t></si>")
            << QByteArray(R"(<row r="1"><c r="A1" t="s"><v>0</v></c><c r="B1" t="s"><v>1</v></c>)"
                          R"(<c r="C1" t="s"><v>2</v></c></row>)")
            << QList<QStringList>{{QStringLiteral("甲\r乙"), QStringLiteral("\x01丙中"), QStringLiteral("_x0001_")}};
        QTest::newRow("escapes in inline strings")
            << QByteArray()
            << QByteArray(R"(<row r="1"><c r="A1" t="inlineStr"><is><t>张_x000A_三</t></is></c>)"
                          R"(<c r="B1" t="inlineStr"><is><t>_x005F_x0001_</t></is></c></row>)")
            << QList<QStringList>{{QStringLiteral("张\n三"), QStringLiteral("_x0001_")}};
        // Only an x and exactly four hex digits between two underscores make an escape; a short,
        // non-hex, unclosed or capital-X form stays as written.
        QTest::newRow("what is no escape stays")
            << QByteArray("<si><t>_x12_ _xZZZZ_ _x0041 x0041_ _X0041_</t></si>") << kOneCell
            << QList<QStringList>{{QStringLiteral("_x12_ _xZZZZ_ _x0041 x0041_ _X0041_")}};
    }

    void inlineAndEscapedStrings() {
        QFETCH(QByteArray, strings);
        QFETCH(QByteArray, rows);
        QFETCH(QList<QStringList>, values);
        const QString file = m_dir.filePath(QStringLiteral("inline.xlsx"));
        QVERIFY(sheettest::writeFile(file, sheettest::valuePackage(strings, rows)));
        const auto read = readFirstSheetValues(file);
        QVERIFY2(read.ok(), qPrintable(read.outcome().text()));
        QCOMPARE(read.value(), values);
    }

    // Workbooks whose parts would unpack to more than the limit are refused
    // from the archive's directory, before anything is unpacked: whether an
    // entry only claims the size or really holds it.
    void tooLargeUnpacked_data() {
        using sheettest::ZipEntry;
        QTest::addColumn<QList<ZipEntry>>("extra"); // entries besides the workbook's own
        QTest::addColumn<bool>("refused");
        const QByteArray strings = "<si><t>甲</t></si>";
        // own is the unpacked size of the package without extra entries, so an extra entry
        // claiming room bytes brings the total to exactly kMaxUnpackedBytes.
        const qint64 own = detail::unpackedSize(sheettest::valuePackage(strings, kOneCell));
        const qint64 room = detail::kMaxUnpackedBytes - own;
        const QString media = QStringLiteral("xl/media/image%1.bin");
        // Stored data "x" with a stated size of room: the directories claim exactly the limit,
        // which is still accepted.
        QTest::newRow("exactly the limit") << QList<ZipEntry>{{media.arg(1), "x", -1, room}} << false;
        QTest::newRow("a byte more, claimed") << QList<ZipEntry>{{media.arg(1), "x", -1, room + 1}} << true;
        // Two entries that really hold room / 2 + 1 zero bytes each together exceed room: by 2
        // when room is even, by 1 when it is odd.
        QTest::newRow("held by two entries")
            << QList<ZipEntry>{{media.arg(1), {}, room / 2 + 1}, {media.arg(2), {}, room / 2 + 1}} << true;
        // A sheet part claiming the largest size a 32-bit field can hold is refused like any other
        // entry.
        QTest::newRow("the sheet itself, claimed")
            << QList<ZipEntry>{{QStringLiteral("xl/worksheets/sheet9.xml"), "<x/>", -1, 0xFFFFFFFF}} << true;
    }

    void tooLargeUnpacked() {
        QFETCH(QList<sheettest::ZipEntry>, extra);
        QFETCH(bool, refused);
        const QString file = m_dir.filePath(QStringLiteral("大表.xlsx"));
        const QByteArray zip = sheettest::valuePackage("<si><t>甲</t></si>", kOneCell, extra);
        // Deflated zeros take a few bytes a kilobyte, so an archive standing for hundreds of
        // megabytes stays under 8 MB.
        QVERIFY(zip.size() < 8 * 1024 * 1024);
        QVERIFY(sheettest::writeFile(file, zip));

        QElapsedTimer clock;
        clock.start();
        const auto values = readFirstSheetValues(file);
        const auto book = openXlsx(file);
        // Both reads finish within 2 s, which holds only if refusal comes from the directory sizes
        // and not from unpacking.
        QVERIFY(clock.elapsed() < 2000);
        if (!refused) {
            QVERIFY2(values.ok(), qPrintable(values.outcome().text()));
            QCOMPARE(values.value(), (QList<QStringList>{{QStringLiteral("甲")}}));
            QVERIFY2(book.ok(), qPrintable(book.outcome().text()));
            return;
        }
        // Both readers must give the same message, naming the file and the limit.
        const QString message =
            QStringLiteral("文件“大表.xlsx”太大：解压后的内容超过 512 MB，无法读取。请把数据分成几个较小的文件。");
        QVERIFY(!values.ok());
        QCOMPARE(values.outcome().text(), message);
        QVERIFY(!book.ok());
        QCOMPARE(book.outcome().text(), message);
    }

    void errors_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content"); // null: no file

        // A null content writes no file; the empty but non-null content of the next case writes a
        // file of zero bytes.
        QTest::newRow("missing") << "missing.xlsx" << QByteArray();
        QTest::newRow("empty") << "empty.xls" << QByteArray("");
        QTest::newRow("plain text") << "list.csv" << QByteArray("姓名,单位\n张三,某所\n");
        QTest::newRow("damaged xlsx") << "broken.xlsx" << QByteArray("PK\x03\x04garbage", 11);
        QTest::newRow("damaged xls") << "broken.xls"
                                     << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + QByteArray(600, '\x7f');
        // A valid zip holding none of the workbook's parts.
        QTest::newRow("zip of something else")
            << "other.ods" << sheettest::makeZip({{QStringLiteral("mimetype"), QByteArray("text/plain")}});
    }

    void errors() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString file = m_dir.filePath(name);
        if (!content.isNull())
            QVERIFY(sheettest::writeFile(file, content));
        const auto rows = readFirstSheetValues(file);
        QVERIFY(!rows.ok());
        // Whatever the failure, its message must name the file.
        QVERIFY2(rows.outcome().text().contains(name), qPrintable(rows.outcome().text()));
    }

    void odsAndXlsFromLibreOffice_data() {
        QTest::addColumn<QString>("format");
        QTest::newRow("ods") << "ods";
        QTest::newRow("xls") << "xls:MS Excel 97";
    }

    void odsAndXlsFromLibreOffice() {
        QFETCH(QString, format);
        // The test runs only where soffice is on the PATH.
        const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty())
            QSKIP("LibreOffice (soffice) is not installed");
        QTemporaryDir dir;
        const QString source = dir.filePath(QStringLiteral("typed.xlsx"));
        QVERIFY(writeTypedValues(source));
        const QString converted = convertWithSoffice(soffice, source, format, dir.path());
        if (converted.isEmpty())
            QSKIP("LibreOffice could not convert the file here");

        const auto rows = readFirstSheetValues(converted);
        QVERIFY2(rows.ok(), qPrintable(rows.outcome().text()));
        QCOMPARE(rows.value().size(), 2);
        QCOMPARE(rows.value().at(0), QStringList{QStringLiteral("标题")});
        QStringList expected = kTypedTexts;
        // Index 10 is the boolean; the ods file keeps it as a formula whose result reads as 1.
        if (format == u"ods")
            expected[10] = QStringLiteral("1"); // LibreOffice keeps booleans as =TRUE() formulas
        if (format.startsWith(u"xls")) {
            // FreeXL gives formula results and booleans no value; LibreOffice saves
            // the Chinese date format as a plain number format there.
            expected[10].clear();
            expected[11].clear();
        }
        const QStringList got = rows.value().at(1);
        // QList::value gives an empty string past the end, so a shorter row read back still
        // matches cleared expectations.
        for (int i = 0; i < expected.size(); ++i) {
            // Index 8 is the date with the Chinese format, not checked for xls.
            if (format.startsWith(u"xls") && i == 8)
                continue;
            QCOMPARE(got.value(i), expected[i]);
        }
    }

    // 10,000 rows x 24 columns: saved, paginated, partly painted and read back.
    // Prints the times; the bounds only catch something gone badly wrong.
    void largeSheet() {
        // 240,000 cells: saving, page layout, painting and reading are each timed with the same
        // timer, restarted between stages.
        const Workbook wb = rosterWorkbook(10000, 24);
        const QString file = m_dir.filePath(QStringLiteral("large.xlsx"));
        QElapsedTimer t;
        t.start();
        QVERIFY(saveXlsx(wb, file).ok());
        const qint64 saveMs = t.restart();

        SheetRenderer renderer(*wb.sheetAt(0));
        const int pages = renderer.pageCount();
        const qint64 layoutMs = t.restart();
        int rowsLaidOut = 0;
        // Only pages starting at column 0 are counted, so each row is counted once however many
        // pages across the sheet takes.
        for (int i = 0; i < pages; ++i)
            if (renderer.pageInfo(i).firstCol == 0)
                rowsLaidOut += renderer.pageInfo(i).lastRow - renderer.pageInfo(i).firstRow + 1;
        QCOMPARE(rowsLaidOut, 10000);
        // Painting is measured on a sample of full pages; a preview paints on demand.
        const int painted = std::min(pages, 20);
        // The size of an A4 page at 96 dpi.
        QImage page(794, 1123, QImage::Format_RGB32);
        t.restart();
        for (int i = 0; i < painted; ++i) {
            page.fill(Qt::white);
            QPainter p(&page);
            renderer.paintPage(p, i, QRectF(page.rect()));
        }
        // max(1, painted) keeps the division defined when there are no pages.
        const double paintMsPerPage = double(t.restart()) / std::max(1, painted);

        int progressCalls = 0;
        const auto rows = readFirstSheetValues(file, [&](int) { ++progressCalls; });
        const qint64 readMs = t.restart();
        QVERIFY(rows.ok());
        QCOMPARE(rows.value().size(), 10000);
        QCOMPARE(rows.value().constLast().constLast(), QStringLiteral("专家9999-23"));
        // Integer division gives 39: at least that many progress calls for 10000 rows.
        QVERIFY(progressCalls >= 10000 / 256);

        qInfo("10000 x 24: save %lld ms, layout of %d pages %lld ms, paint %.1f ms a page, read %lld ms", saveMs, pages,
              layoutMs, paintMsPerPage, readMs);
        QVERIFY(readMs < 5000);
        QVERIFY(saveMs < 10000);
    }
};

// Called from main() with the other test classes; its non-zero result counts as a failure there.
int sheettest::runValueReaderTests(int argc, char** argv) {
    TestValueReader t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_valuereader.moc"
