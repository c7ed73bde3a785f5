// The statistics screen driven through its widgets against a demo register
// whose projects were drawn by the draw rules: who may open it, the range it
// starts with, the four sections filled with the figures the rules compute,
// the expert list searched and sorted, charts saved as images, the section
// printed and the workbook exported with its own charts.

#include "TestApp.h"
#include "stats/rules/Statistics.h"
#include "stats/rules/StatisticsReport.h"
#include "sample/SampleData.h"
#include "sheets/XlsxReader.h"
#include "shell/FrmLeft.h"
#include "shell/MDIFrm.h"
#include "stats/screens/ChartBox.h"
#include "stats/screens/FrmStatistics.h"
#include "stats/screens/StatsScreens.h"

#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QClipboard>
#include <QChartView>
#include <QDateEdit>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLineSeries>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QtTest>

using stats::ChartBox;
using stats::FrmStatistics;

namespace {

// The text the left navigation must show at kEntryIndex; when the screen opens, its path label
// repeats the same text.
const QString kNavEntry = QStringLiteral("统计分析");
// Position of the statistics entry in the navigation; the test checks its text before clicking, so
// a shifted index fails on the text rather than opening the wrong screen.
constexpr int kEntryIndex = 20;
// The whole of 2026, the year the demo projects are drawn in; compute() uses it by default and the
// tests pass it to the rules too, so screen and rules count over the same days.
const rules::stats::Range kYear{QDate(2026, 1, 1), QDate(2026, 12, 31)};

// A demo register: 60 experts, 8 projects drawn in 2026 by the draw rules.
struct Demo {
    // Owns the paths, store, session, screen host and scripted prompter that every test reads
    // back.
    TestApp app;
    // Stays null until open() succeeds; compute(), table() and chart() all go through it, so
    // open() must come first.
    FrmStatistics* screen = nullptr;

    // The account Id and role come from the loginPwd rows whose User_name matches, so the name
    // must be one of the sample's accounts.
    explicit Demo(const QString& userName = QStringLiteral("admin")) {
        // The sample is written to the database before start(), so the store loads it; the fixed
        // seed gives the same experts and draws on every run.
        sample::Options o;
        o.experts = 60;
        o.projects = 8;
        o.seed = 1;
        o.password = TestApp::kPassword;
        sample::writeSample(app.paths.database(), o);
        app.start(QString());
        const data::CachedTable& accounts = app.store().loginPwd;
        // The session is filled before the screens are registered, so the screens see the chosen
        // user's account and Limits role.
        app.session().account = accounts.lookup(QStringLiteral("User_name"), userName, QStringLiteral("Id"));
        app.session().role = accounts.lookup(QStringLiteral("User_name"), userName, QStringLiteral("Limits")).toInt();
        stats::registerStatsScreens(app.host());
    }
    FrmStatistics* open() {
        // Gives null when the host opens nothing or something that is not FrmStatistics; callers
        // wrap it in QVERIFY.
        screen = qobject_cast<FrmStatistics*>(app.host().open(QStringLiteral("frmStatistics")));
        return screen;
    }
    // Both dates are set before the click, so the computation uses exactly the range given.
    void compute(const rules::stats::Range& range = kYear) {
        child<QDateEdit>(screen, QStringLiteral("dtpFrom"))->setDate(range.from);
        child<QDateEdit>(screen, QStringLiteral("dtpTo"))->setDate(range.to);
        clickNamed(screen, QStringLiteral("cmdCompute"));
    }
    QTableWidget* table(const char* name) { return child<QTableWidget>(screen, QString::fromLatin1(name)); }
    ChartBox* chart(const char* name) { return child<ChartBox>(screen, QString::fromLatin1(name)); }
};

// A row without an item yields an empty string, so the list always has rowCount() entries and can
// be compared position by position.
QStringList column(QTableWidget* t, int col) {
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r)
        out << (t->item(r, col) ? t->item(r, col)->text() : QString());
    return out;
}

// Reads a rules table the same way, cell text row by row, so it can be compared directly with the
// widget column of the same index.
QStringList column(const rules::stats::Table& t, int col) {
    QStringList out;
    for (const rules::stats::TableRow& r : t.rows)
        out << r.cells.at(size_t(col)).text;
    return out;
}

// Shown rows of the expert list: column `array` of the page shown.
QStringList listColumn(QObject* screen, int array) {
    // Only the page on show is read: up to kPageSize label slots, with missing or empty labels
    // skipped, so a short page gives fewer entries. In these tests label array 4 and list cell 3
    // both carry the times drawn.
    auto* list = child<lists::PagedList>(screen, QStringLiteral("lstExperts"));
    QStringList out;
    for (int i = 0; i < lists::PagedList::kPageSize; ++i)
        if (QLabel* l = list->cellLabel(array, i); l && !l->text().isEmpty())
            out << l->text();
    return out;
}

template <class Series>
QList<Series*> seriesOf(ChartBox* box) {
    QList<Series*> out;
    for (QAbstractSeries* s : box->chart()->series())
        if (auto* x = qobject_cast<Series*>(s))
            out << x;
    return out;
}

// Pixels of an image that are not close to white.
qsizetype inked(const QImage& image) {
    qsizetype n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (qGray(image.pixel(x, y)) < 200)
                ++n;
    return n;
}

// The texts a chart shows: titles, legends and every axis label.
QStringList shownTexts(ChartBox* box) {
    QStringList out;
    for (QGraphicsItem* item : box->findChild<QChartView*>()->scene()->items()) {
        if (!item->isVisible())
            continue;
        if (auto* t = qgraphicsitem_cast<QGraphicsTextItem*>(item))
            out << t->toPlainText();
        else if (auto* st = qgraphicsitem_cast<QGraphicsSimpleTextItem*>(item))
            out << st->text();
    }
    return out;
}

// Runs the external unzip with -p and waits up to 20 s. If unzip is missing or fails, the output
// is empty, so the contains checks that follow fail instead of passing.
QByteArray zipPart(const QString& file, const QString& part) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-p"), file, part});
    unzip.waitForFinished(20000);
    return unzip.readAllStandardOutput();
}

// unzip -Z1 prints one entry name per line; empty lines are dropped, so a failed run gives an
// empty list.
QStringList zipEntries(const QString& file) {
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), file});
    unzip.waitForFinished(20000);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

} // namespace

class TestStatisticsScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyAdministratorAndLeaderOpenIt_data();
    void onlyAdministratorAndLeaderOpenIt();
    void startsWithTheLastTwelveMonths();
    void computeFillsEverySection();
    void aLaterComputationReplacesTheFigures();
    void badRangeAndNothingComputed_data();
    void badRangeAndNothingComputed();
    void expertListSearchesAndSorts();
    void chartSavesAsPng_data();
    void chartSavesAsPng();
    void chartCopiesToClipboard();
    void previewPrintsTheSectionShown();
    void exportWritesWorkbookWithCharts();
    void fitsTheMainWindow();
};

// Each row names a sample account and says whether the screen must open for it.
void TestStatisticsScreen::onlyAdministratorAndLeaderOpenIt_data() {
    QTest::addColumn<QString>("user");
    QTest::addColumn<bool>("opens");
    QTest::newRow("管理员") << "admin" << true;
    QTest::newRow("公司领导") << "leader" << true;
    QTest::newRow("项目经理") << "pm" << false;
}

void TestStatisticsScreen::onlyAdministratorAndLeaderOpenIt() {
    QFETCH(QString, user);
    QFETCH(bool, opens);
    Demo d(user);
    // A left navigation built over the same session, so its entries and click handling follow the
    // user's role.
    shell::FrmLeft left(d.app.session());
    left.load();
    QCOMPARE(left.entry(kEntryIndex)->text(), kNavEntry);
    left.entryClicked(kEntryIndex);
    // Read from the host after the click; it is null when the entry is refused.
    auto* screen = qobject_cast<FrmStatistics*>(d.app.host().current());
    QCOMPARE(screen != nullptr, opens);
    if (opens) {
        QCOMPARE(d.app.session().navState, shell::NavState::Statistics);
        QCOMPARE(labelText(screen, QStringLiteral("labPath")), kNavEntry);
    } else {
        // A refused user loads nothing at all, not just a different screen.
        QVERIFY(d.app.host().loaded().isEmpty());
    }
    // Both the refusal and the opening are silent: no prompt appears either way.
    QVERIFY(d.app.prompter.shown.isEmpty());
}

void TestStatisticsScreen::startsWithTheLastTwelveMonths() {
    Demo d;
    QVERIFY(d.open());
    // The default range depends on today, so the expected dates come from the rules' own function
    // rather than fixed values.
    const rules::stats::Range expected = rules::stats::defaultRange(QDate::currentDate());
    QCOMPARE(child<QDateEdit>(d.screen, QStringLiteral("dtpFrom"))->date(), expected.from);
    QCOMPARE(child<QDateEdit>(d.screen, QStringLiteral("dtpTo"))->date(), expected.to);
    // Nothing is counted before the user asks.
    QCOMPARE(d.table("tblMonths")->rowCount(), 0);
    // All four sections exist before anything is computed.
    QCOMPARE(child<QTabWidget>(d.screen, QStringLiteral("tabSections"))->count(), 4);
}

// Every section shows the rules' figures for the range: the tables cell for
// cell, the charts series for series, and the rows that stand out marked.
void TestStatisticsScreen::computeFillsEverySection() {
    Demo d;
    QVERIFY(d.open());
    d.compute();
    QVERIFY(d.app.prompter.shown.isEmpty());
    // The expected figures are computed straight from the store over the same range, apart from
    // the screen.
    const rules::stats::Statistics want = rules::stats::compute(d.app.store(), kYear);

    // 按月: twelve months, figures as computed, five bar sets over them.
    QCOMPARE(d.table("tblMonths")->rowCount(), 12);
    const rules::stats::Table months = rules::stats::monthTable(want.months);
    for (int c = 0; c < months.headings.size(); ++c)
        QCOMPARE(column(d.table("tblMonths"), c), column(months, c));
    // The seat total must be positive; otherwise the chart sum below would match trivially at
    // zero.
    qint64 seats = 0;
    for (const rules::stats::MonthRow& m : want.months)
        seats += m.seats;
    QVERIFY(seats > 0);
    const auto monthBars = seriesOf<QBarSeries>(d.chart("chartMonths"));
    QCOMPARE(monthBars.size(), 1);
    QCOMPARE(monthBars.first()->count(), 5);
    // Bar set 3 carries the seats, so its values summed over the twelve months must equal the
    // rules' total.
    QCOMPARE(monthBars.first()->barSets().at(3)->label(), QStringLiteral("入选人次"));
    double chartSeats = 0;
    for (int i = 0; i < monthBars.first()->barSets().at(3)->count(); ++i)
        chartSeats += monthBars.first()->barSets().at(3)->at(i);
    QCOMPARE(chartSeats, double(seats));

    // 按专家: the paged list over every expert, first page by Id.
    QVERIFY(!want.experts.empty());
    auto* list = child<lists::PagedList>(d.screen, QStringLiteral("lstExperts"));
    // The list holds every expert row the rules return, not just one page.
    QCOMPARE(list->list().count(), qsizetype(want.experts.size()));
    // The first shown row matches the first rules row, in both the Id label and the name label.
    QCOMPARE(listColumn(d.screen, 2).value(0), want.experts.front().id);
    QCOMPARE(listColumn(d.screen, 3).value(0), want.experts.front().name);

    // 公平性: the summary, the histogram with its chance line, the flagged
    // experts and the three share tables with their charts.
    QCOMPARE(labelText(d.screen, QStringLiteral("labFairness")), rules::stats::fairnessSummary(want.fairness));
    // There must be random draws, so the histogram has real values to compare.
    QVERIFY(want.fairness.randomDraws > 0);
    const auto histogram = seriesOf<QBarSeries>(d.chart("chartHistogram"));
    const auto chance = seriesOf<QLineSeries>(d.chart("chartHistogram"));
    QCOMPARE(histogram.size(), 1);
    QCOMPARE(chance.size(), 1);
    // The bar set and the chance line have one point per histogram bucket. Bars compare the expert
    // counts; the line's y values compare the expected counts.
    QCOMPARE(histogram.first()->barSets().first()->count(), qsizetype(want.fairness.histogram.size()));
    QCOMPARE(chance.first()->count(), qsizetype(want.fairness.histogram.size()));
    for (size_t i = 0; i < want.fairness.histogram.size(); ++i) {
        QCOMPARE(histogram.first()->barSets().first()->at(qsizetype(i)), double(want.fairness.histogram[i].experts));
        QCOMPARE(chance.first()->at(qsizetype(i)).y(), want.fairness.histogram[i].expected);
    }
    QCOMPARE(d.table("tblFlagged")->rowCount(), int(want.fairness.flagged.size()));
    // Each share section is found by name as tbl<Name> and chart<Name>, so the three are checked
    // in one loop.
    const std::pair<const char*, const std::vector<rules::stats::ShareRow>*> shares[] = {
        {"Category", &want.fairness.byCategory},
        {"Specialty", &want.fairness.bySpecialty},
        {"Province", &want.fairness.byProvince}};
    for (const auto& [name, rows] : shares) {
        QTableWidget* t = d.table(qPrintable(QStringLiteral("tbl") + QLatin1String(name)));
        QCOMPARE(t->rowCount(), int(rows->size()));
        QVERIFY(!rows->empty());
        const auto bars = seriesOf<QBarSeries>(d.chart(qPrintable(QStringLiteral("chart") + QLatin1String(name))));
        QCOMPARE(bars.size(), 1);
        QCOMPARE(bars.first()->count(), 2); // register share and seat share
        QVERIFY(bars.first()->barSets().first()->count() > 0);
    }

    // 操作员: every account that drew, the ones far above the others marked.
    QVERIFY(!want.operators.empty());
    QTableWidget* ops = d.table("tblOperators");
    QCOMPARE(ops->rowCount(), int(want.operators.size()));
    QCOMPARE(column(ops, 0), column(rules::stats::operatorTable(want.operators), 0));
    for (int r = 0; r < ops->rowCount(); ++r) {
        // An operator who stands out is shown with a pure red foreground in column 0; every other
        // operator must not be.
        const bool marked = ops->item(r, 0)->foreground().color() == QColor(255, 0, 0);
        QCOMPARE(marked, want.operators[size_t(r)].standsOut);
    }
    // The operators chart has one bar per operator.
    QCOMPARE(seriesOf<QBarSeries>(d.chart("chartOperators")).first()->barSets().first()->count(),
             qsizetype(want.operators.size()));
}

// A range with nothing in it empties every section; the months are still listed.
void TestStatisticsScreen::aLaterComputationReplacesTheFigures() {
    Demo d;
    QVERIFY(d.open());
    d.compute();
    QVERIFY(d.table("tblOperators")->rowCount() > 0);
    // Mar–May 2020 lies before every 2026 draw, so the second computation has nothing to count.
    d.compute({QDate(2020, 3, 1), QDate(2020, 5, 31)});
    // Months with no data still get rows, labelled yyyy-MM.
    QCOMPARE(column(d.table("tblMonths"), 0), (QStringList{"2020-03", "2020-04", "2020-05"}));
    // Column 4 holds the seats, all zero here.
    QCOMPARE(column(d.table("tblMonths"), 4), (QStringList{"0", "0", "0"}));
    QCOMPARE(d.table("tblOperators")->rowCount(), 0);
    QCOMPARE(d.table("tblFlagged")->rowCount(), 0);
    QCOMPARE(child<lists::PagedList>(d.screen, QStringLiteral("lstExperts"))->list().count(), 0);
    // statistics() reflects the latest range, not the first.
    QCOMPARE(d.screen->statistics().range.from, QDate(2020, 3, 1));
    QVERIFY(d.app.prompter.shown.isEmpty());
}

// The range is set with its start after its end for every row. Compute reports the bad range,
// while preview and export report that nothing has been computed yet.
void TestStatisticsScreen::badRangeAndNothingComputed_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::newRow("start after end") << "cmdCompute"
                                     << "开始日期不能晚于结束日期";
    QTest::newRow("preview before computing") << "cmdPreview"
                                              << "请先选择统计期间并单击“统计”";
    QTest::newRow("export before computing") << "cmdExcel"
                                             << "请先选择统计期间并单击“统计”";
}

void TestStatisticsScreen::badRangeAndNothingComputed() {
    QFETCH(QString, button);
    QFETCH(QString, message);
    Demo d;
    QVERIFY(d.open());
    child<QDateEdit>(d.screen, QStringLiteral("dtpFrom"))->setDate(QDate(2026, 6, 2));
    child<QDateEdit>(d.screen, QStringLiteral("dtpTo"))->setDate(QDate(2026, 6, 1));
    clickNamed(d.screen, button);
    // Exactly one information prompt is shown.
    QCOMPARE(d.app.prompter.shown.size(), 1);
    QCOMPARE(d.app.prompter.lastIcon(), shell::Prompter::Icon::Information);
    QVERIFY2(d.app.prompter.lastText().contains(message), qPrintable(d.app.prompter.lastText()));
    // Nothing is filled in and no workbook is written in any of the three cases.
    QCOMPARE(d.table("tblMonths")->rowCount(), 0);
    QVERIFY(QDir(d.app.folder()).entryList({QStringLiteral("*.xlsx")}).isEmpty());
}

void TestStatisticsScreen::expertListSearchesAndSorts() {
    Demo d;
    QVERIFY(d.open());
    d.compute();
    const std::vector<rules::stats::ExpertRow>& experts = d.screen->statistics().experts;
    // More than ten experts, so indexes 2, 3 and 5 used below exist.
    QVERIFY(experts.size() > 10);
    auto* list = child<lists::PagedList>(d.screen, QStringLiteral("lstExperts"));

    // Sorted by times drawn, most first: the first row is the most drawn, and
    // the figures fall page after page.
    auto* sort = child<QComboBox>(d.screen, QStringLiteral("cboSort"));
    // Choosing the sort entry and ticking descending re-sorts the list at once; no button is
    // pressed.
    sort->setCurrentIndex(sort->findText(QStringLiteral("被抽中次数")));
    child<QCheckBox>(d.screen, QStringLiteral("chkDescending"))->setChecked(true);
    qint64 most = 0;
    for (const rules::stats::ExpertRow& e : experts)
        most = std::max(most, e.drawn);
    QCOMPARE(listColumn(d.screen, 4).value(0), QString::number(most));
    QList<int> drawn;
    // Reads the whole list, not one page. Non-increasing order is checked as sorted over reverse
    // iterators: for example 5,3,3,1 reversed is 1,3,3,5, which is sorted.
    for (qsizetype r = 0; r < list->list().count(); ++r)
        drawn << list->list().cell(r, 3).toInt();
    QVERIFY(std::is_sorted(drawn.rbegin(), drawn.rend()));
    // Sorting keeps every expert.
    QCOMPARE(drawn.size(), qsizetype(experts.size()));

    // Names sort as text, ascending again when the box is cleared.
    child<QCheckBox>(d.screen, QStringLiteral("chkDescending"))->setChecked(false);
    // With descending cleared and the Id entry chosen, the first shown Id is again the rules'
    // first.
    sort->setCurrentIndex(sort->findText(QStringLiteral("编号")));
    QCOMPARE(listColumn(d.screen, 2).value(0), experts.front().id);

    // Searching by part of a name keeps the experts whose name holds it; by
    // Id, that expert alone; a text nobody has, an empty list.
    const QString name = experts.at(3).name;
    typeInto(d.screen, QStringLiteral("txtSearch"), name);
    clickNamed(d.screen, QStringLiteral("cmdSearch"));
    QVERIFY(list->list().count() >= 1);
    for (qsizetype r = 0; r < list->list().count(); ++r)
        QVERIFY(list->list().cell(r, 2).contains(name));
    // An Id search must narrow the list to that single expert.
    typeInto(d.screen, QStringLiteral("txtSearch"), experts.at(5).id);
    clickNamed(d.screen, QStringLiteral("cmdSearch"));
    QCOMPARE(list->list().count(), 1);
    QCOMPARE(listColumn(d.screen, 3), QStringList{experts.at(5).name});
    // A text no expert has empties the list without any prompt.
    typeInto(d.screen, QStringLiteral("txtSearch"), QStringLiteral("无此专家"));
    clickNamed(d.screen, QStringLiteral("cmdSearch"));
    QCOMPARE(list->list().count(), 0);
    QVERIFY(d.app.prompter.shown.isEmpty());
}

void TestStatisticsScreen::chartSavesAsPng_data() {
    QTest::addColumn<QString>("chart");
    // An empty answer makes the scripted file dialog cancel.
    QTest::addColumn<QString>("answer"); // relative to the application folder; "" cancels
    QTest::addColumn<QString>("written"); // file expected, "" for none
    QTest::newRow("months") << "chartMonths"
                            << "每月.png"
                            << "每月.png";
    // The answer lacks a suffix, so .png must be added.
    QTest::newRow("suffix added") << "chartHistogram"
                                  << "分布"
                                  << "分布.png";
    // The province chart is on a tab that is not on show when it is saved.
    QTest::newRow("chart on a hidden tab") << "chartProvince"
                                           << "省份.png"
                                           << "省份.png";
    QTest::newRow("cancelled") << "chartOperators"
                               << ""
                               << "";
    // The subfolder does not exist, so writing must fail with a message.
    QTest::newRow("missing folder") << "chartMonths"
                                    << "没有/每月.png"
                                    << "";
}

void TestStatisticsScreen::chartSavesAsPng() {
    QFETCH(QString, chart);
    QFETCH(QString, answer);
    QFETCH(QString, written);
    Demo d;
    QVERIFY(d.open());
    // The window is sized and shown before computing, so the charts are saved from a shown window.
    QWidget* window = static_cast<QWidget*>(d.screen)->window();
    window->resize(1100, 760);
    window->show();
    d.compute();
    // The dialog's answer is queued before the click that opens the dialog.
    if (answer.isEmpty())
        d.app.prompter.cancel();
    else
        d.app.prompter.text(d.app.paths.file(answer));
    clickNamed(child<ChartBox>(d.screen, chart), QStringLiteral("cmdSaveChart"));
    // The dialog starts in the application folder.
    QCOMPARE(d.app.prompter.lastFolder, d.app.folder());
    // The dialog offers the chart's name with the date.
    QVERIFY2(d.app.prompter.lastSuggested.endsWith(
                 QDate::currentDate().toString(QStringLiteral("'_'yyyy-MM-dd'.png'"))),
             qPrintable(d.app.prompter.lastSuggested));
    if (answer.isEmpty()) {
        // A cancel writes nothing and shows no message after the dialog.
        QCOMPARE(d.app.prompter.shown.size(), 1); // the file dialog alone
    } else if (written.isEmpty()) {
        QCOMPARE(d.app.prompter.lastIcon(), shell::Prompter::Icon::Critical);
        QVERIFY(d.app.prompter.lastText().contains(QStringLiteral("无法写入")));
    } else {
        const QString file = d.app.paths.file(written);
        // Success is reported with the native-separator path followed by the success text.
        QCOMPARE(d.app.prompter.lastText(), QDir::toNativeSeparators(file) + QStringLiteral("文件生成成功。"));
        QImage image(file, "PNG");
        QVERIFY(!image.isNull());
        QVERIFY2(image.width() >= 640 && image.height() >= 400,
                 qPrintable(QStringLiteral("%1x%2").arg(image.width()).arg(image.height())));
        // The image must be at least 640×400 and have more than 500 dark samples, so an empty or
        // blank render fails.
        QVERIFY2(inked(image) > 500, "the saved chart is blank");
    }
    // The folder holds exactly the expected PNG, or none at all.
    QCOMPARE(QDir(d.app.folder()).entryList({QStringLiteral("*.png")}),
             written.isEmpty() ? QStringList() : QStringList{written});
}

void TestStatisticsScreen::chartCopiesToClipboard() {
    Demo d;
    QVERIFY(d.open());
    d.compute();
    // The clipboard is cleared before each copy, so the image found can only come from the click
    // or action under test.
    QApplication::clipboard()->clear();
    clickNamed(child<ChartBox>(d.screen, QStringLiteral("chartMonths")), QStringLiteral("cmdCopyChart"));
    const QImage copied = QApplication::clipboard()->image();
    QVERIFY(!copied.isNull());
    QVERIFY(inked(copied) > 500);
    // The chart's context menu copies the same way.
    QApplication::clipboard()->clear();
    // The context-menu action is triggered directly rather than through a shown menu.
    child<QAction>(child<ChartBox>(d.screen, QStringLiteral("chartOperators")), QStringLiteral("actCopy"))->trigger();
    QVERIFY(inked(QApplication::clipboard()->image()) > 500);
    QVERIFY(d.app.prompter.shown.isEmpty());
}

// The preview prints the section on the tab shown; the expert list as it is
// searched.
void TestStatisticsScreen::previewPrintsTheSectionShown() {
    Demo d;
    QVERIFY(d.open());
    d.compute();
    auto* tabs = child<QTabWidget>(d.screen, QStringLiteral("tabSections"));
    // Tab 3 is the operators section, as the caption confirms.
    tabs->setCurrentIndex(3);
    clickNamed(d.screen, QStringLiteral("cmdPreview"));
    QCOMPARE(d.app.prompter.last().kind, ScriptedPrompter::Kind::Preview);
    QCOMPARE(d.app.prompter.last().caption, QStringLiteral("打印预览 - 统计分析（操作员）"));
    QVERIFY(d.app.prompter.lastPages.count >= 1);
    // Previews are laid out in landscape.
    QCOMPARE(d.app.prompter.lastLayout.orientation(), QPageLayout::Landscape);

    // Clearing the prompter makes last() refer to the second preview.
    d.app.prompter.clear();
    tabs->setCurrentIndex(1);
    // The list is searched down to one expert first, so the preview prints the searched list.
    typeInto(d.screen, QStringLiteral("txtSearch"), d.screen->statistics().experts.at(2).id);
    clickNamed(d.screen, QStringLiteral("cmdSearch"));
    clickNamed(d.screen, QStringLiteral("cmdPreview"));
    QCOMPARE(d.app.prompter.last().caption, QStringLiteral("打印预览 - 统计分析（按专家）"));
    QImage page(800, 566, QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter p(&page);
    // Page 0 is painted onto a white image; more than 50 dark samples prove the page is not empty.
    d.app.prompter.lastPages.paint(p, 0, QRectF(page.rect()));
    p.end();
    QVERIFY(inked(page) > 50);
}

void TestStatisticsScreen::exportWritesWorkbookWithCharts() {
    Demo d;
    QVERIFY(d.open());
    d.compute();
    const rules::stats::Statistics& s = d.screen->statistics();
    // The answer has no suffix; the file expected is 统计.xlsx in the application folder.
    d.app.prompter.text(QStringLiteral("统计"));
    clickNamed(d.screen, QStringLiteral("cmdExcel"));
    QCOMPARE(d.app.prompter.lastSuggested,
             QDate::currentDate().toString(QStringLiteral("'统计分析_'yyyy-MM-dd'.xlsx'")));
    const QString file = d.app.paths.file(QStringLiteral("统计.xlsx"));
    QCOMPARE(d.app.prompter.lastText(), file + QStringLiteral("文件生成成功。"));

    // One sheet per section, the tables' texts as the screen shows them.
    const auto opened = sheets::openXlsx(file);
    QVERIFY(opened.ok());
    const sheets::Workbook& book = opened.value();
    QCOMPARE(book.sheetCount(), 4);
    const QStringList names{"按月", "按专家", "公平性", "操作员"};
    for (int i = 0; i < 4; ++i)
        QCOMPARE(book.sheetAt(i)->name(), names.at(i));
    const sheets::Sheet& months = *book.sheetAt(0);
    // Row 3 holds the headings and the data starts at row 4 (0-based), so the twelve months fill
    // rows 4–15, which are rows 5–16 in sheet notation.
    QCOMPARE(months.value(3, 0), QStringLiteral("月份"));
    for (int r = 0; r < 12; ++r) {
        QCOMPARE(months.value(4 + r, 0), s.months[size_t(r)].month);
        QCOMPARE(months.value(4 + r, 4), QString::number(s.months[size_t(r)].seats));
    }
    const sheets::Sheet& experts = *book.sheetAt(1);
    QCOMPARE(experts.value(4, 0), s.experts.front().id);
    QCOMPARE(experts.value(4, 1), s.experts.front().name);
    // The expert and operator sheets also start their data at row 4.
    QCOMPARE(book.sheetAt(3)->value(4, 0), s.operators.front().account);

    // Native charts beside the tables, drawing from their ranges.
    const QStringList entries = zipEntries(file);
    QVERIFY2(entries.contains(QStringLiteral("xl/charts/chart1.xml")), qPrintable(entries.join(u' ')));
    const QString monthChart = QString::fromUtf8(zipPart(file, QStringLiteral("xl/charts/chart1.xml")));
    // The month chart takes its categories from A5:A16 and its seats from E5:E16, the cells read
    // above at rows 4–15, columns 0 and 4.
    QVERIFY(monthChart.contains(QStringLiteral("<c:f>'按月'!$A$5:$A$16</c:f>")));
    QVERIFY(monthChart.contains(QStringLiteral("<c:f>'按月'!$E$5:$E$16</c:f>")));
    QVERIFY(monthChart.contains(QStringLiteral("每月项目与抽取")));
    // The months, the histogram, three shares and the operators.
    QVERIFY(entries.contains(QStringLiteral("xl/charts/chart6.xml")));
    const QString sheetXml = QString::fromUtf8(zipPart(file, QStringLiteral("xl/worksheets/sheet1.xml")));
    // The first sheet holds a drawing element, which places its chart beside the table.
    QVERIFY(sheetXml.contains(QStringLiteral("<drawing ")));
}

// Every section fits the room the main window gives its screens at the
// size it opens with, so opening the screen never makes the window larger;
// its charts, however short that leaves them, cut none of their labels.
void TestStatisticsScreen::fitsTheMainWindow() {
    Demo d;
    // A real main frame with its own host; the screens are registered on that host because Demo
    // registered them only on the test host.
    shell::MDIFrm main(d.app.session());
    stats::registerStatsScreens(main.host());
    main.load();
    // Loading is awaited for up to 30 s before the window is shown and measured.
    QVERIFY(QTest::qWaitFor([&] { return !main.loading(); }, 30000));
    main.show();
    // The size after show is the baseline that no section may change.
    const QSize opened = main.size();
    auto* screen = qobject_cast<FrmStatistics*>(main.host().open(QStringLiteral("frmStatistics")));
    QVERIFY(screen);
    child<QDateEdit>(screen, QStringLiteral("dtpFrom"))->setDate(kYear.from);
    child<QDateEdit>(screen, QStringLiteral("dtpTo"))->setDate(kYear.to);
    clickNamed(screen, QStringLiteral("cmdCompute"));
    auto* tabs = child<QTabWidget>(screen, QStringLiteral("tabSections"));
    for (int i = 0; i < tabs->count(); ++i) {
        tabs->setCurrentIndex(i);
        // Events are processed so each tab's layout is applied before the size is compared.
        QCoreApplication::processEvents();
        QVERIFY2(main.size() == opened, qPrintable(QStringLiteral("%1: %2×%3 against %4×%5")
                                                       .arg(tabs->tabText(i))
                                                       .arg(main.width())
                                                       .arg(main.height())
                                                       .arg(opened.width())
                                                       .arg(opened.height())));
        // As the window leaves them nothing is cut short; at the least size
        // a chart takes, its legend and titles may be, but its figures still
        // show at least two labels, none of them cut.
        for (const bool least : {false, true}) {
            for (ChartBox* box : tabs->currentWidget()->findChildren<ChartBox*>()) {
                // Hidden boxes are skipped, since their texts are not laid out.
                if (!box->isVisible())
                    continue;
                auto* view = box->findChild<QChartView*>();
                if (least)
                    view->setFixedSize(view->minimumSize());
                QCoreApplication::processEvents();
                QStringList texts = shownTexts(box);
                const QString where = box->objectName() + (least ? QStringLiteral(" (least): ") : QStringLiteral(" (window): "));
                if (!least) {
                    // More than three texts must show at the window's size, and none may carry an
                    // ellipsis.
                    QVERIFY(texts.size() > 3);
                    for (const QString& text : texts)
                        QVERIFY2(!text.contains(QStringLiteral("...")) && !text.contains(u'…'),
                                 qPrintable(where + text));
                    continue;
                }
                // The figures: the numbers shown, but the categories below.
                for (QAbstractAxis* axis : box->chart()->axes(Qt::Horizontal))
                    if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis))
                        for (const QString& c : categories->categories())
                            texts.removeOne(c);
                // Matches plain integers with an optional percent sign, such as 12 or 40%. A label
                // like 2026-01 does not match.
                static const QRegularExpression figure(QStringLiteral("^[0-9]+%?$"));
                QVERIFY2(texts.filter(figure).size() >= 2, qPrintable(where + texts.join(u' ')));
            }
        }
    }
    // Closing all screens before the frame is destroyed.
    main.host().closeAll();
}

QTEST_MAIN(TestStatisticsScreen)
#include "test_statistics_screen.moc"
