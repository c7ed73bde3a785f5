// The statistics workbook built from figures known by hand, without a
// database or widgets: a sheet per section, figures saved as numbers where
// they are numbers, marked rows in red, and charts only over tables with rows
// (an empty range still saves).

#include "stats/rules/StatisticsReport.h"
#include "sheets/XlsxReader.h"
#include "sheets/XlsxWriter.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace rules::stats;

namespace {

// Every section gets rows here: two months, a graded and an ungraded expert, one flagged fairness
// row, a four-bucket histogram, two categories whose 9 and 5 seats add up to the 14 seats, and two
// operators of which only "busy" stands out. The tests below read cells by row and column, so
// adding rows here moves their expected positions.
Statistics handMade() {
    Statistics s;
    s.range = {QDate(2025, 12, 1), QDate(2026, 1, 31)};
    // The month name fills column 0 and the five counts fill columns 1 to 5. So the 9 is the
    // number read at row 4, column 4, and the two months occupy sheet rows 4 and 5.
    s.months = {{QStringLiteral("2025-12"), 2, 1, 3, 9, 1}, {QStringLiteral("2026-01"), 1, 0, 2, 5, 0}};
    const ExpertRow graded{.id = QStringLiteral("000001"),
                           .name = QStringLiteral("张三"),
                           .drawn = 3,
                           .seated = 2,
                           .removed = 1,
                           .removalReasons = QStringLiteral("专家谢绝参加 1"),
                           .graded = 2,
                           .averageGrade = 4.5,
                           .averageGradeText = QStringLiteral("4.5（良好）"),
                           .lastDrawn = QStringLiteral("2026-01-03")};
    // `plain` keeps the default grade fields, so its empty grade text is what the expert sheet
    // shows at row 5, column 7.
    const ExpertRow plain{.id = QStringLiteral("000002"),
                          .name = QStringLiteral("李四"),
                          .drawn = 1,
                          .seated = 1,
                          .lastDrawn = QStringLiteral("2025-12-20")};
    s.experts = {graded, plain};
    FairnessRow lucky;
    lucky.id = QStringLiteral("000001");
    lucky.name = QStringLiteral("张三");
    lucky.draws = 3;
    lucky.expected = 0.25;
    lucky.pools = 5;
    // 0.00002 is below 0.0001, so the table shows "<0.0001" while the cell still stores the exact
    // number.
    lucky.pValue = 0.00002;
    lucky.flagged = true;
    s.fairness.randomDraws = 5;
    s.fairness.seats = 14;
    s.fairness.experts = {lucky};
    s.fairness.flagged = {lucky};
    s.fairness.histogram = {{0, 10, 9.5}, {1, 3, 3.2}, {2, 0, 0.3}, {3, 1, 0.0}};
    // Both categories go into the same share kind, with seatShare as seats over the 14 seats, for
    // example 9 / 14 ≈ 0.643. Only this one kind has rows, so the fairness sheet has exactly one
    // share chart.
    for (const auto& [name, seats] :
         {std::pair{QStringLiteral("技术专家"), 9}, std::pair{QStringLiteral("经济专家"), 5}})
        s.fairness.byCategory.push_back({.name = name,
                                         .experts = 8,
                                         .registerShare = 0.5,
                                         .seats = seats,
                                         .seatShare = seats / 14.0,
                                         .expectedSeats = 7});
    // `pm` leaves redraws at zero and standsOut false, so its row keeps no font colour. `busy`
    // sets standsOut and is expected in red.
    const OperatorRow pm{
        .account = QStringLiteral("0002"), .name = QStringLiteral("pm"), .projects = 3, .draws = 5, .discarded = 1};
    const OperatorRow busy{.account = QStringLiteral("0004"),
                           .name = QStringLiteral("busy"),
                           .draws = 8,
                           .discarded = 4,
                           .redraws = 6,
                           .redrawShare = 0.75,
                           .pValue = 0.0001,
                           .standsOut = true};
    s.operators = {pm, busy};
    return s;
}

// Pipes one member of the saved xlsx (a zip archive) through `unzip -p`, waiting at most 20
// seconds. A missing member, or a missing unzip, gives an empty string, which the last test uses
// to tell whether a chart exists.
QString part(const QString& file, const QString& name) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, name});
    unzip.waitForFinished(20000);
    return QString::fromUtf8(unzip.readAllStandardOutput());
}

} // namespace

class TestStatisticsWorkbook : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sectionsHoldTheFigures();
    void tableTexts_data();
    void tableTexts();
    void emptyStatisticsSaveWithoutCharts();
};

void TestStatisticsWorkbook::sectionsHoldTheFigures() {
    const sheets::Workbook book = buildStatisticsWorkbook(handMade());
    // The four sheets come in this order: months, experts, fairness, operators; the code below
    // reads them by index.
    QCOMPARE(book.sheetCount(), 4);
    const sheets::Sheet& months = *book.sheetAt(0);
    QCOMPARE(months.name(), QStringLiteral("按月"));
    // Row 1 holds the period line made from the range, and data rows begin at row 4.
    QCOMPARE(months.value(1, 0), QStringLiteral("统计期间：2025-12-01 至 2026-01-31"));
    QCOMPARE(months.value(4, 0), QStringLiteral("2025-12"));
    QCOMPARE(months.number(4, 4), std::optional<double>(9));
    QCOMPARE(months.number(4, 0), std::nullopt); // months stay texts
    QCOMPARE(months.charts().size(), size_t(1));
    const sheets::Chart& monthChart = months.charts().front();
    QCOMPARE(monthChart.series.size(), size_t(5));
    QCOMPARE(monthChart.series[3].name, QStringLiteral("入选人次"));
    // Rows 4 to 5 of column 4 give one value per month. The categories take the month names from
    // column 0 over the same rows.
    QCOMPARE(monthChart.series[3].values, (sheets::CellRange{4, 4, 5, 4}));
    QCOMPARE(monthChart.series[3].categories, (sheets::CellRange{4, 0, 5, 0}));
    // Column 7 leaves one empty column after the month columns 0 to 5.
    QCOMPARE(monthChart.anchor.col, 7); // beside the six columns

    // A grade shown with its word stays that text; the share is a number.
    const sheets::Sheet& experts = *book.sheetAt(1);
    // The graded expert is the first data row, row 4; the ungraded one is row 5.
    QCOMPARE(experts.value(4, 7), QStringLiteral("4.5（良好）"));
    QCOMPARE(experts.number(4, 7), std::nullopt);
    QCOMPARE(experts.value(5, 7), QString());
    QVERIFY(experts.charts().empty());

    const sheets::Sheet& fairness = *book.sheetAt(2);
    // The summary sentence on row 2 is built from randomDraws, seats and the size of the flagged
    // list.
    QCOMPARE(fairness.value(2, 0), QStringLiteral("随机抽取 5 次，中选 14 人次；超出偶然范围（千分之一）的专家 1 人"));
    // The histogram, then (no chart) the flagged experts, then one share table
    // with a chart for each kind that has rows.
    QCOMPARE(fairness.charts().size(), size_t(2));
    // The second chart is the share chart; its values show as whole percentages.
    QCOMPARE(fairness.charts()[1].valueFormat, QStringLiteral("0%"));
    bool flaggedRed = false;
    // The id 000001 appears in more than one fairness table. flaggedRed keeps only the result of
    // the last match, so the last such row must be red, while every match must show "<0.0001" over
    // the stored 0.00002.
    for (int r = 0; r < fairness.rowCount(); ++r)
        if (fairness.value(r, 0) == QStringLiteral("000001")) {
            flaggedRed = fairness.format(r, 0).fontColor == QColor(255, 0, 0);
            QCOMPARE(fairness.value(r, 5), QStringLiteral("<0.0001"));
            QCOMPARE(fairness.number(r, 5), std::optional<double>(0.00002));
        }
    QVERIFY(flaggedRed);

    const sheets::Sheet& operators = *book.sheetAt(3);
    QCOMPARE(operators.value(5, 0), QStringLiteral("0004"));
    QCOMPARE(operators.format(5, 0).fontColor, QColor(255, 0, 0));
    // No colour was set on pm's row, which leaves an invalid QColor.
    QVERIFY(!operators.format(4, 0).fontColor.isValid());
    // 0.75 is shown as "75.0%" with one decimal, and the cell keeps 0.75 with the format "0.0%",
    // so a spreadsheet displays the same text.
    QCOMPARE(operators.value(5, 6), QStringLiteral("75.0%"));
    QCOMPARE(operators.number(5, 6), std::optional<double>(0.75));
    QCOMPARE(operators.format(5, 6).numberFormat, QStringLiteral("0.0%"));

    // One section alone for the preview: its tables without charts, one
    // close after the other.
    const sheets::Workbook one = buildSectionWorkbook(handMade(), Section::Fairness);
    QCOMPARE(one.sheetCount(), 1);
    QCOMPARE(one.sheetAt(0)->name(), QStringLiteral("公平性"));
    QVERIFY(one.sheetAt(0)->charts().empty());
    // The preview has fewer rows, yet row 5 holds the same text in both workbooks, so the first
    // table starts at the same place.
    QVERIFY(one.sheetAt(0)->rowCount() < fairness.rowCount());
    QCOMPARE(one.sheetAt(0)->value(5, 0), fairness.value(5, 0)); // the histogram's heading row
}

// The last two rows bracket the cut-off: 0.00009 shows "<0.0001", while exactly 0.0001 prints with
// four decimals. Shares always print with one decimal, from 0.0% to 100.0%.
void TestStatisticsWorkbook::tableTexts_data() {
    QTest::addColumn<double>("share");
    QTest::addColumn<double>("chance");
    QTest::addColumn<QString>("shareText");
    QTest::addColumn<QString>("chanceText");
    QTest::newRow("ordinary") << 0.125 << 0.5 << "12.5%"
                              << "0.5000";
    QTest::newRow("tiny chance") << 0.0 << 0.00009 << "0.0%"
                                 << "<0.0001";
    QTest::newRow("at the limit") << 1.0 << 0.0001 << "100.0%"
                                  << "0.0001";
}

// shareTable takes the kind's name as its first heading. It writes the register share at
// kShareRegisterColumn as percentage text plus the raw number, and the p-value at column 6 as text
// only.
void TestStatisticsWorkbook::tableTexts() {
    QFETCH(double, share);
    QFETCH(double, chance);
    QFETCH(QString, shareText);
    QFETCH(QString, chanceText);
    ShareRow r;
    r.name = QStringLiteral("北京");
    r.registerShare = share;
    r.pValue = chance;
    const Table t = shareTable(QStringLiteral("省份"), {r});
    QCOMPARE(t.headings.first(), QStringLiteral("省份"));
    QCOMPARE(t.rows.at(0).cells.at(kShareRegisterColumn).text, shareText);
    QCOMPARE(t.rows.at(0).cells.at(kShareRegisterColumn).value, std::optional<double>(share));
    QCOMPARE(t.rows.at(0).cells.at(6).text, chanceText);
}

// A range with nothing in it: no chart over an empty table, and the workbook
// saves and reads back.
void TestStatisticsWorkbook::emptyStatisticsSaveWithoutCharts() {
    // Apart from the range, every list stays empty and every count stays zero, so no section has
    // rows for a chart.
    Statistics empty;
    empty.range = {QDate(2026, 3, 1), QDate(2026, 3, 31)};
    const sheets::Workbook book = buildStatisticsWorkbook(empty);
    for (int i = 0; i < book.sheetCount(); ++i)
        QVERIFY(book.sheetAt(i)->charts().empty());
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("空.xlsx"));
    // Saving and reopening proves the chartless workbook writes and reads back; sheet 2, row 2
    // then reports zeros in every count.
    const auto saved = sheets::saveXlsx(book, file);
    QVERIFY(saved.ok());
    const auto opened = sheets::openXlsx(file);
    QVERIFY(opened.ok());
    QCOMPARE(opened.value().sheetAt(2)->value(2, 0),
             QStringLiteral("随机抽取 0 次，中选 0 人次；超出偶然范围（千分之一）的专家 0 人"));

    // With figures the same workbook carries its charts: the months' chart
    // draws from the month column and the seats column.
    const QString full = dir.filePath(QStringLiteral("全.xlsx"));
    QVERIFY(sheets::saveXlsx(buildStatisticsWorkbook(handMade()), full).ok());
    // chart1 is the months chart. The zero-based rows 4 to 5 become $5:$6 in A1 notation, column 0
    // becomes A, and column 4 becomes E.
    const QString chart = part(full, QStringLiteral("xl/charts/chart1.xml"));
    QVERIFY(chart.contains(QStringLiteral("<c:f>'按月'!$A$5:$A$6</c:f>")));
    QVERIFY(chart.contains(QStringLiteral("<c:f>'按月'!$E$5:$E$6</c:f>")));
    // The months, the histogram, the one kind of share with rows, the operators.
    QVERIFY(!part(full, QStringLiteral("xl/charts/chart4.xml")).isEmpty());
    // part returns an empty string for a missing member, so an empty chart5 means only four charts
    // were written.
    QVERIFY(part(full, QStringLiteral("xl/charts/chart5.xml")).isEmpty());
}

// QTEST_MAIN supplies main and runs each private slot in turn.
QTEST_MAIN(TestStatisticsWorkbook)
#include "test_statistics_workbook.moc"
