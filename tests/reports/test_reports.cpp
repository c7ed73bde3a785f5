// The two spreadsheet reports: the written workbooks read back (the project
// sheet with and without the lines naming the draw records), the preview
// rendered, the export-name rules, and failures that leave nothing behind.
#include "TestApp.h"
#include "rules/ReportExport.h"
#include "sheets/CellRef.h"
#include "sheets/SheetRenderer.h"
#include "sheets/XlsxReader.h"
#include "shell/PagePreview.h"
#include "shell/ReportView.h"

#include <QAction>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QPrinter>
#include <QRegularExpression>
#include <QSet>
#include <QSpinBox>
#include <QTest>

#include <cmath>

using namespace rules::reports;
using sheets::cellRef;
using shell::askExportPath;
using shell::ReportMode;
using shell::RunLogReport;
using shell::RunProjectReport;

namespace {
QString templateSource() {
    return qEnvironmentVariable("QUORVA_TEMPLATE_DIR") + QStringLiteral("/ProExpert_Plate.xlsx");
}

// Returns the SHA-256 of the whole file, or an empty array when it cannot be opened. Comparing a
// hash taken before an export with one taken after shows whether the template's bytes changed. A
// file that is missing both times also compares equal.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Builds `rows` ten-column log rows. The first column is the row number padded to six digits (r =
// 0 gives "000001"), and the timestamp's day cycles from 01 to 28. The last column is the deletion
// text when r % 5 is zero (rows 0, 5, 10…) and the extraction text otherwise.
lists::WorkingList logList(int rows) {
    std::vector<QStringList> out;
    for (int r = 0; r < rows; ++r)
        out.push_back({QStringLiteral("%1").arg(r + 1, 6, 10, QLatin1Char('0')), QStringLiteral("专家%1").arg(r + 1),
                       QStringLiteral("男"), QStringLiteral("北京"), QStringLiteral("结构设计"),
                       QStringLiteral("高级工程师"), QStringLiteral("启用"), QStringLiteral("正式"),
                       QStringLiteral("2026-01-%1 09:05:07").arg(r % 28 + 1, 2, 10, QLatin1Char('0')),
                       r % 5 ? QStringLiteral("被抽取") : QStringLiteral("被删除")});
    return lists::WorkingList::of(std::move(out));
}

// Lines as the draws area writes them, with a full hash.
ChainLines chainLines() {
    // The middle line carries 32 bytes written as 64 hex digits after two spaces. It is the
    // longest line, which is why the tests check that it stays on one row without wrapping.
    return {QStringLiteral("本项目最后一条抽取记录：000123"),
            QStringLiteral("抽取记录链末端：000130  ") + QString::fromLatin1(QByteArray(32, '\xab').toHex()),
            QStringLiteral("（可用 quorva-admin verify-draws --anchors 核对）")};
}

// Fills the eleven project values, the department and creator names, and `experts` expert rows.
// Each expert has a six-digit code and a numbered name. Odd k gets 正式 and even k gets 临时, which is
// what projectReport checks in column 15.
ProjectReportInput projectInput(int experts) {
    ProjectReportInput in;
    in.values = {QStringLiteral("城市道路改造工程"),
                 QStringLiteral("第二标段"),
                 QStringLiteral("2026-03-01"),
                 QStringLiteral("2026-04-30"),
                 QStringLiteral("0002"),
                 QStringLiteral("张明"),
                 QStringLiteral("0001"),
                 QStringLiteral("市建设局"),
                 QStringLiteral("道路与排水"),
                 QStringLiteral("进行中"),
                 QStringLiteral("完成")};
    in.departmentName = QStringLiteral("招标代理部");
    in.creatorName = QStringLiteral("经理乙");
    for (int k = 1; k <= experts; ++k)
        in.experts.push_back({QStringLiteral("%1").arg(k, 6, 10, QLatin1Char('0')), QStringLiteral("专家%1").arg(k),
                              QStringLiteral("女"), QStringLiteral("上海"), QStringLiteral("技术专家"),
                              QStringLiteral("给排水"), k % 2 ? QStringLiteral("正式") : QStringLiteral("临时"),
                              QStringLiteral("021-1234%1").arg(k), QStringLiteral("1390000%1").arg(k)});
    return in;
}
} // namespace

// Each slot is one test. A slot ending in _data supplies the rows for the test of the same name,
// which runs once per row.
class TestReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void logExportReadsBack();
    void logPreviewPagesAndTitle();
    void longLogPreviewPaintsPagesInView();
    void projectReport_data();
    void projectReport();
    void projectPreviewRendersNamesAndLeavesTemplate();
    void projectPreviewHoldsChainLines();
    void suggestedNames_data();
    void suggestedNames();
    void saveDialogAsksForTheFile();
    void failuresLeaveNothing_data();
    void failuresLeaveNothing();
};

// A long log's preview paints the pages in view, not the hundred behind them;
// the pages it skipped are painted when reached, and printing still paints
// every page.
void TestReports::longLogPreviewPaintsPagesInView() {
    // Every test finishes the builder before calling start. The project tests copy the template in
    // between, so the file is already in the folder when the application starts.
    TestApp app;
    app.builder()->finish();
    app.start();
    // 3100 rows at 31 lines a page come to about a hundred pages, so more than 90 is required.
    QVERIFY(RunLogReport(app.session(), ReportMode::Preview, QString(), logList(3100)));
    QCOMPARE(app.prompter.last().kind, ScriptedPrompter::Kind::Preview);
    const shell::PreviewPages pages = app.prompter.lastPages;
    const int n = pages.count;
    QVERIFY2(n > 90, qPrintable(QString::number(n)));

    QList<int> painted;
    QSizeF paintedSize;
    // Wraps the real page painter so that each paint records its page index and target size and
    // then forwards to the original. The dialog's paint calls can then be counted without changing
    // what is drawn.
    shell::PreviewPages counted{pages.count, [&](QPainter& p, int page, const QRectF& target) {
                                    painted << page;
                                    paintedSize = target.size();
                                    pages.paint(p, page, target);
                                }};
    shell::PagePreviewDialog dialog(app.prompter.lastLayout, counted, app.prompter.lastPaint);
    dialog.resize(900, 700);
    dialog.show();
    // Painting happens only once the window is exposed and pending events have run. Until then,
    // `painted` would be empty.
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QCoreApplication::processEvents();
    QVERIFY(!painted.isEmpty());
    // Only pages near the top of the view may be painted on opening: at most three calls, none
    // past index 2.
    QVERIFY2(painted.size() <= 3 && *std::max_element(painted.begin(), painted.end()) <= 2,
             qPrintable(QStringLiteral("painted %1 pages").arg(painted.size())));
    // Landscape pages are shown wider than they are high, filling the width.
    QVERIFY2(paintedSize.width() > paintedSize.height() * 1.3,
             qPrintable(QStringLiteral("%1 x %2").arg(paintedSize.width()).arg(paintedSize.height())));
    shell::PageView* view = dialog.view();
    // Fitting the width means a page is drawn at more than 90% of the viewport's width.
    QVERIFY(paintedSize.width() > view->viewport()->width() * 0.9);

    auto* pageBox = dialog.findChild<QSpinBox*>(QStringLiteral("previewPageNumber"));
    QVERIFY(pageBox);
    QCOMPARE(pageBox->value(), 1);
    painted.clear();
    // The view's currentPage is 0-based while the spin box shows 1-based numbers. That is why the
    // last page reads n - 1 in one and n in the other.
    dialog.findChild<QAction*>(QStringLiteral("previewLastPage"))->trigger();
    QCoreApplication::processEvents();
    QCOMPARE(view->currentPage(), n - 1);
    QCOMPARE(pageBox->value(), n);
    QVERIFY(painted.contains(n - 1));
    QVERIFY2(painted.size() <= 3, qPrintable(QStringLiteral("painted %1 pages").arg(painted.size())));
    painted.clear();
    // Setting the spin box to 40 must move the view to 0-based page 39 and paint it.
    pageBox->setValue(40);
    QCoreApplication::processEvents();
    QCOMPARE(view->currentPage(), 39);
    QVERIFY(painted.contains(39));

    // Zooming in repaints what is in view, at the new size.
    const double zoom = view->zoom();
    // Zoom-in must grow the zoom without changing the current page. Fit-width must then bring back
    // exactly the zoom the dialog opened with, so the dialog opens fitted to the width.
    dialog.findChild<QAction*>(QStringLiteral("previewZoomIn"))->trigger();
    QVERIFY(view->zoom() > zoom);
    QCOMPARE(view->currentPage(), 39);
    dialog.findChild<QAction*>(QStringLiteral("previewFitWidth"))->trigger();
    QCOMPARE(view->zoom(), zoom);

    // Printing paints every page on the printer.
    const QString pdf = app.paths.file(QStringLiteral("long.pdf"));
    // Printing goes to a PDF file so the pages it received can be counted afterwards.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    dialog.printTo(&printer);
    QFile file(pdf);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Latin-1 maps each byte to one character, so the regular expression can scan the binary PDF
    // text.
    const QString text = QString::fromLatin1(file.readAll());
    // "/Type /Page" not followed by "s" matches page objects but not the "/Pages" tree node. A
    // count of n shows printTo paints every page, not only those in view.
    QCOMPARE(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))), n);
}

void TestReports::logExportReadsBack() {
    TestApp app;
    app.builder()->finish();
    app.start();
    const QString path = app.paths.file(QStringLiteral("log.xlsx"));
    QVERIFY(RunLogReport(app.session(), ReportMode::Export, path, logList(3)));
    // Success is reported as the output path followed immediately by the success text.
    QCOMPARE(app.prompter.lastText(), path + QStringLiteral("文件生成成功。"));
    QCOMPARE(app.prompter.lastIcon(), shell::Prompter::Icon::Information);
    auto book = sheets::openXlsx(path);
    QVERIFY2(book.ok(), qPrintable(book.outcome().text()));
    const sheets::Sheet* s = book.value().sheetAt(0);
    // The title sits in E1 behind twenty leading spaces, bold at 14 points.
    QCOMPARE(s->value(cellRef(u"E1")), QString(20, QLatin1Char(' ')) + QStringLiteral("专家详细日志表"));
    QVERIFY(s->format(cellRef(u"E1")).bold);
    QCOMPARE(s->format(cellRef(u"E1")).fontSize, 14.0);
    // Row 3 holds the headings; data starts in row 4.
    QCOMPARE(s->value(cellRef(u"A3")), QStringLiteral("序号"));
    QCOMPARE(s->value(cellRef(u"J3")), QStringLiteral("操作内容"));
    QVERIFY(s->format(cellRef(u"C3")).bold);
    QCOMPARE(s->format(cellRef(u"C3")).bottom.style, sheets::BorderStyle::Thin);
    // Column A reads back as "1" rather than the list's padded "000001", while the name lands in
    // column B.
    QCOMPARE(s->value(cellRef(u"A4")), QStringLiteral("1"));
    QCOMPARE(s->value(cellRef(u"B6")), QStringLiteral("专家3"));
    QCOMPARE(s->value(cellRef(u"I4")), QStringLiteral("2026-01-01 09:05:07"));
    // Row 4 is list row r = 0, and 0 % 5 is zero, so it carries the deletion text.
    QCOMPARE(s->value(cellRef(u"J4")), QStringLiteral("被删除"));
    // Three rows end at row 6, so row 7 is empty.
    QCOMPARE(s->value(cellRef(u"A7")), QString());
    // format() takes 0-based indices: rows 2 to 5 are Excel rows 3 to 6 and column 8 is I. The "@"
    // text format keeps the timestamps as strings.
    for (int r = 2; r <= 5; ++r)
        QCOMPARE(s->format(r, 8).numberFormat, QStringLiteral("@"));
    // 0-based (4, 3) is D5, a data cell, which must be centred.
    QCOMPARE(s->format(4, 3).hAlign, sheets::HAlign::Center);
    // Expected column widths in character units, each allowed 0.2 of slack.
    const double widths[] = {6, 12, 6, 12, 24, 12, 6, 6, 19.38, 9.63};
    for (int c = 0; c < 10; ++c)
        QVERIFY2(qAbs(s->columnWidth(c) - widths[c]) < 0.2,
                 qPrintable(QStringLiteral("%1: %2").arg(c).arg(s->columnWidth(c))));
    // 0-based row 0 is the title row.
    QCOMPARE(s->rowHeight(0), 30.75);
}

void TestReports::logPreviewPagesAndTitle() {
    TestApp app;
    app.builder()->finish();
    app.start();
    QVERIFY(RunLogReport(app.session(), ReportMode::Preview, QString(), logList(100)));
    QCOMPARE(app.prompter.last().kind, ScriptedPrompter::Kind::Preview);
    QCOMPARE(app.prompter.lastLayout.orientation(), QPageLayout::Landscape);
    // The preview paints on a printer; a PDF printer shows what it printed.
    const QString pdf = app.paths.file(QStringLiteral("preview.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    // lastPaint is the paint callback the preview was given. Calling it on a PDF printer and
    // getting more than 1000 bytes shows that something was drawn.
    app.prompter.lastPaint(&printer);
    QVERIFY(QFileInfo(pdf).size() > 1000);

    // 100 rows on A4 landscape: 31 lines fit a page, the headings repeat.
    const sheets::Workbook book = buildLogWorkbook(shell::logTable(logList(100)));
    const sheets::SheetRenderer renderer(*book.sheetAt(0));
    QCOMPARE(renderer.pageCount(), 4);
    QCOMPARE(renderer.pageInfo(3).lastRow, 102);
    QVERIFY(renderer.pageInfo(1).repeatsTitleRows);
    // Rendered at 72 dpi.
    const QImage first = renderer.renderPage(0, 72);
    QVERIFY(!first.isNull());
    // Title band (top of the page, centre) and the table carry ink.
    QVERIFY(inkIn(first, QRect(first.width() / 3, 30, first.width() / 3, 40)) > 0.005);
    QVERIFY(inkIn(first, QRect(30, 100, first.width() - 60, first.height() - 200)) > 0.01);
}

void TestReports::projectReport_data() {
    QTest::addColumn<int>("experts");
    QTest::addColumn<bool>("chain"); // with the lines naming the draw records
    // The cases give 17, 19, 26 and 28 for 1, 3, 10 and 12 experts, so without chain lines this
    // equals 16 + experts. Chain lines push it down by kChainRows.
    QTest::addColumn<int>("signatureRow"); // 1-based row of "抽取人（签字）："
    QTest::newRow("3 experts") << 3 << false << 19;
    QTest::newRow("10 experts") << 10 << false << 26;
    QTest::newRow("12 experts") << 12 << false << 28;
    QTest::newRow("1 expert") << 1 << false << 17;
    QTest::newRow("3 experts, chain lines") << 3 << true << 19 + kChainRows;
    QTest::newRow("12 experts, chain lines") << 12 << true << 28 + kChainRows;
    QTest::newRow("1 expert, chain lines") << 1 << true << 17 + kChainRows;
}

void TestReports::projectReport() {
    QFETCH(int, experts);
    QFETCH(bool, chain);
    QFETCH(int, signatureRow);
    TestApp app;
    app.builder()->finish();
    // The template is copied in before start, the same order the application needs at runtime.
    QVERIFY(QFile::copy(templateSource(), app.paths.file(data::AppPaths::projectTemplateName())));
    app.start(QStringLiteral("0002"));
    const QString tpl = app.paths.file(data::AppPaths::projectTemplateName());
    // Hashing before the export lets the comparison after it prove that the export never wrote to
    // the template.
    const QByteArray before = fileHash(tpl);
    const QString path = app.paths.file(QStringLiteral("project.xlsx"));
    ProjectReportInput input = projectInput(experts);
    if (chain)
        input.chain = chainLines();
    QVERIFY(RunProjectReport(app.session(), ReportMode::Export, path, input));
    QCOMPARE(app.prompter.lastText(), path + QStringLiteral("文件生成成功。"));
    QCOMPARE(app.prompter.lastIcon(), shell::Prompter::Icon::Information);
    QCOMPARE(fileHash(tpl), before);
    auto book = sheets::openXlsx(path);
    QVERIFY2(book.ok(), qPrintable(book.outcome().text()));
    const sheets::Sheet* s = book.value().sheetAt(0);
    // Where each input lands: the first two values go to D3 and D4, the eighth to D5, the dates to
    // D6 and I6, the department to D7, the sixth value to I7, the creator to N7, and the ninth
    // value to D8.
    const std::pair<const char16_t*, QString> cells[] = {
        {u"D3", "城市道路改造工程"}, {u"D4", "第二标段"},   {u"D5", "市建设局"}, {u"D6", "2026-03-01"},
        {u"I6", "2026-04-30"},       {u"D7", "招标代理部"}, {u"I7", "张明"},     {u"N7", "经理乙"},
        {u"D8", "道路与排水"}};
    for (const auto& [ref, text] : cells)
        QCOMPARE(s->value(cellRef(ref)), text);
    for (int k = 1; k <= experts; ++k) {
        // k = 1 gives 0-based row 14, the first prepared expert row. Every later row is compared
        // with it.
        const int row = 13 + k; // 0-based row of Excel row 14 + k
        QCOMPARE(s->value(row, 1), QString::number(k));
        QCOMPARE(s->value(row, 2), QStringLiteral("专家%1").arg(k));
        QCOMPARE(s->value(row, 4), QStringLiteral("女"));
        QCOMPARE(s->value(row, 5), QStringLiteral("上海"));
        QCOMPARE(s->value(row, 7), QStringLiteral("技术专家"));
        QCOMPARE(s->value(row, 10), QStringLiteral("给排水"));
        QCOMPARE(s->value(row, 15), k % 2 ? QStringLiteral("正式") : QStringLiteral("临时"));
        QCOMPARE(s->value(row, 16), QStringLiteral("021-1234%1").arg(k));
        QCOMPARE(s->value(row, 18), QStringLiteral("1390000%1").arg(k));
        // Every expert row looks like the first prepared row (borders, merges, height).
        for (int c = 1; c <= 19; ++c)
            QCOMPARE(s->format(row, c), s->format(14, c));
        QCOMPARE(s->rowHeight(row), s->rowHeight(14));
        QVERIFY(s->mergeAt(row, 2).has_value());
    }
    // The table ends with the last expert: the row below is the gap (or the
    // chain lines), then the signatures.
    QCOMPARE(s->value(14 + experts, 2), QString());
    QVERIFY(s->format(14 + experts, 2).left.style == sheets::BorderStyle::None);
    // signatureRow is 1-based, hence the -1 for the 0-based lookup.
    QCOMPARE(s->value(signatureRow - 1, 1), QStringLiteral("抽取人（签字）："));
    // 0-based row 13 is the heading row above the experts.
    QCOMPARE(s->value(13, 2), QStringLiteral("姓名"));
    // The chain lines right below the table: the project's line and the
    // note, then the head's line across the table (B:T); the template's gap
    // and the signatures below them; what is printed reaches the sheet's note.
    if (chain) {
        // Chain rows start right after the last expert: the project line is merged over B:H, the
        // note over I:T, and the head line over B:T. After kChainRows comes the template's
        // 14-point gap.
        const int row = 14 + experts;
        QCOMPARE(s->value(row, 1), input.chain.project);
        QVERIFY((s->mergeAt(row, 1) == sheets::CellRange{row, 1, row, 7}));
        QCOMPARE(s->value(row, 8), input.chain.note);
        QVERIFY((s->mergeAt(row, 8) == sheets::CellRange{row, 8, row, 19}));
        QCOMPARE(s->value(row + 1, 1), input.chain.head);
        QVERIFY((s->mergeAt(row + 1, 1) == sheets::CellRange{row + 1, 1, row + 1, 19}));
        QVERIFY(!s->format(row + 1, 1).wrapText); // the hash fits on its line
        QCOMPARE(s->value(row + kChainRows, 1), QString());
        QCOMPARE(s->rowHeight(row + kChainRows), 14.0); // the template's gap
    }
    QVERIFY(s->pageSetup().printArea);
    // The print area ends at 0-based row signatureRow + 2, which is the row holding the "注：" note.
    // The whole note therefore prints.
    QCOMPARE(s->pageSetup().printArea->lastRow, signatureRow + 2);
    QVERIFY(s->value(signatureRow + 2, 1).startsWith(QStringLiteral("注：")));
}

void TestReports::projectPreviewRendersNamesAndLeavesTemplate() {
    TestApp app;
    app.builder()->finish();
    QVERIFY(QFile::copy(templateSource(), app.paths.file(data::AppPaths::projectTemplateName())));
    app.start(QStringLiteral("0002"));
    // A preview takes no path and must write no file.
    QVERIFY(RunProjectReport(app.session(), ReportMode::Preview, QString(), projectInput(5)));
    QVERIFY(app.prompter.lastPaint);
    QCOMPARE(app.prompter.lastLayout.orientation(), QPageLayout::Landscape);
    auto built = buildProjectWorkbook(app.paths.file(data::AppPaths::projectTemplateName()), projectInput(5));
    QVERIFY(built.ok());
    const sheets::SheetRenderer renderer(*built.value().sheetAt(0));
    // Five experts fit on one page.
    QCOMPARE(renderer.pageCount(), 1);
    const QImage page = renderer.renderPage(0, 96);
    // At 96 dpi, the top eighth of the page holds the title, and the band from one third down to
    // seven twelfths holds the expert names.
    QVERIFY(inkIn(page, QRect(0, 0, page.width(), page.height() / 8)) > 0.002); // title
    QVERIFY(inkIn(page, QRect(0, page.height() / 3, page.width(), page.height() / 4)) > 0.01); // names
    // Only the files the test placed are in the folder, so the preview neither writes a report nor
    // alters the folder.
    QStringList files = QDir(app.folder()).entryList(QDir::Files);
    files.sort();
    QCOMPARE(files, (QStringList{"ProExpert_Plate.xlsx", "ProSys.mdb"}));
}

// The chain lines print on the one page of a short panel, the 64-digit hash
// whole: the line is narrower than its cells, and the page shows every
// column of the table and the signatures.
void TestReports::projectPreviewHoldsChainLines() {
    const QString tpl = templateSource();
    // The test depends on the template file itself and skips when it is not there.
    if (!QFile::exists(tpl))
        QSKIP("the template workbook is built with the application (QUORVA_TEMPLATE_DIR)");
    ProjectReportInput input = projectInput(4);
    // The sheet built without chain lines gives the ink baseline compared at the end.
    auto plain = buildProjectWorkbook(tpl, input);
    input.chain = chainLines();
    auto built = buildProjectWorkbook(tpl, input);
    QVERIFY(built.ok() && plain.ok());
    const sheets::Sheet& sheet = *built.value().sheetAt(0);
    const sheets::SheetRenderer renderer(sheet);
    QCOMPARE(renderer.pageCount(), 1);
    // The single page reaches column T (index 19) and ends at the print area's last row.
    QCOMPARE(renderer.pageInfo(0).lastCol, 19);
    // 14 + 4 is the first row below four experts, which holds the project line; the head line is
    // one row further down.
    const int headRow = 14 + 4 + 1;
    QCOMPARE(sheet.value(headRow, 1), input.chain.head);
    QCOMPARE(renderer.pageInfo(0).lastRow, sheet.pageSetup().printArea->lastRow);

    const sheets::CellFormat& format = sheet.format(headRow, 1);
    QFont font;
    font.setFamilies({format.fontName, QStringLiteral("Noto Serif CJK SC")});
    font.setPointSizeF(format.fontSize);
    QImage device(10, 10, QImage::Format_RGB32);
    // 2835 dots per metre is about 72 dpi, so measured pixels equal points.
    device.setDotsPerMeterX(2835); // 72 dpi: a pixel is a point
    device.setDotsPerMeterY(2835);
    double width = 0;
    for (int c = 1; c <= 19; ++c)
        width += std::round(sheet.columnWidth(c) * 7 + 5) * 0.75;
    // The head line must be at least 6 points narrower than its merged cells, and its line spacing
    // must fit in the row height, so the hash shows whole on one line.
    QVERIFY(QFontMetricsF(font, &device).horizontalAdvance(input.chain.head) < width - 6);
    QVERIFY(QFontMetricsF(font, &device).lineSpacing() <= sheet.rowHeight(headRow));

    // The page carries more ink than the sheet without the lines.
    const QImage page = renderer.renderPage(0, 96);
    const QImage bare = sheets::SheetRenderer(*plain.value().sheetAt(0)).renderPage(0, 96);
    // Both sheets render to the same page size. The chain lines must add ink beyond a 0.001
    // margin.
    QCOMPARE(page.size(), bare.size());
    QVERIFY(inkIn(page, page.rect()) > inkIn(bare, bare.rect()) + 0.001);
}

void TestReports::suggestedNames_data() {
    QTest::addColumn<QStringList>("parts");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("name"); // %1: today
    // Parts are joined by "_" and the date is appended before the suffix. In the path case, "/"
    // becomes "_", ": " becomes a single "_" and "*" becomes "_", while dots are kept. A blank
    // part is dropped rather than leaving "__".
    QTest::newRow("records of a project") << QStringList{"抽取记录", "滨江大桥"} << ".xlsx" << "抽取记录_滨江大桥_%1.xlsx";
    QTest::newRow("statistics") << QStringList{"统计分析"} << ".xlsx" << "统计分析_%1.xlsx";
    QTest::newRow("a chart") << QStringList{"按月统计"} << ".png" << "按月统计_%1.png";
    QTest::newRow("a project name with a path and spaces")
        << QStringList{"抽取记录", "../a/b: c*d"} << ".xlsx" << "抽取记录_.._a_b_c_d_%1.xlsx";
    QTest::newRow("an empty project name") << QStringList{"抽取记录", " "} << ".xlsx" << "抽取记录_%1.xlsx";
}

void TestReports::suggestedNames() {
    QFETCH(QStringList, parts);
    QFETCH(QString, suffix);
    QFETCH(QString, name);
    // Dates are formatted as yyyy-MM-dd to match what suggestedFileName appends.
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(shell::suggestedFileName(parts, suffix), name.arg(today));
}

// The export asks through the save dialog, starting in the folder last saved
// to with a dated name; a name without ".xlsx" gets it, and replacing an
// existing file that way is asked; templates are refused.
void TestReports::saveDialogAsksForTheFile() {
    TestApp app;
    app.builder()->finish();
    app.start();
    QTemporaryDir documents;
    // The scripted dialog reports this folder as the one last saved to.
    app.prompter.startFolder = documents.path();
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

    // Cancelled: nothing.
    app.prompter.cancel();
    QCOMPARE(askExportPath(app.session()), QString());
    QCOMPARE(app.prompter.last().kind, ScriptedPrompter::Kind::SaveFile);
    QCOMPARE(app.prompter.last().caption, QStringLiteral("生成Excel文件"));
    QVERIFY(app.prompter.last().text.contains(QStringLiteral("*.xlsx")));
    QCOMPARE(app.prompter.lastFolder, documents.path());
    QCOMPARE(app.prompter.lastSuggested, QStringLiteral("报表_%1.xlsx").arg(today));

    // A whole path elsewhere, as the dialog gives it; that folder is remembered.
    QTemporaryDir other;
    const QString chosen = other.filePath(QStringLiteral("日志.xlsx"));
    // The dialog answers with a full path in another folder. Once the export to it succeeds, the
    // next dialog opens in that folder.
    app.prompter.text(chosen);
    QCOMPARE(askExportPath(app.session(), QStringLiteral("日志_%1.xlsx").arg(today)), chosen);
    QCOMPARE(app.prompter.lastSuggested, QStringLiteral("日志_%1.xlsx").arg(today));
    QVERIFY(RunLogReport(app.session(), ReportMode::Export, chosen, logList(2)));
    QCOMPARE(app.prompter.lastText(), chosen + QStringLiteral("文件生成成功。"));
    QVERIFY(sheets::openXlsx(chosen).ok());
    app.prompter.cancel();
    askExportPath(app.session());
    QCOMPARE(app.prompter.lastFolder, other.path());

    // The dialog asked about "日志"; "日志.xlsx" exists, so this asks.
    app.prompter.clear();
    // A name given without ".xlsx" gets the extension added. Since the resulting file exists, the
    // replace question is asked; answering No returns an empty path.
    app.prompter.text(other.filePath(QStringLiteral("日志"))).no();
    QCOMPARE(askExportPath(app.session()), QString());
    QCOMPARE(app.prompter.lastText(),
             QStringLiteral("文件“%1”已经存在。\n要替换它吗？").arg(QDir::toNativeSeparators(chosen)));
    // Answering Yes returns the path with the extension added.
    app.prompter.text(other.filePath(QStringLiteral("日志"))).yes();
    QCOMPARE(askExportPath(app.session()), chosen);
    // The dialog itself asked about the whole name: no second question.
    app.prompter.clear();
    // A name that already ends in ".xlsx" was confirmed by the dialog itself, so only the dialog
    // is shown: one entry in `shown`.
    app.prompter.text(chosen);
    QCOMPARE(askExportPath(app.session()), chosen);
    QCOMPARE(app.prompter.shown.size(), 1);

    // A template's name is refused, in the program's folder and elsewhere.
    for (const QString& folder : {app.folder(), other.path()}) {
        app.prompter.clear();
        app.prompter.text(QDir(folder).filePath(QStringLiteral("ProExpert_Plate")));
        QCOMPARE(askExportPath(app.session()), QString());
        QCOMPARE(app.prompter.lastText(), QStringLiteral("新文件名不能和模板文件名相同！"));
        QCOMPARE(app.prompter.lastIcon(), shell::Prompter::Icon::Critical);
    }
}

void TestReports::failuresLeaveNothing_data() {
    QTest::addColumn<QString>("kind");
    // Messages are checked line by line: the first line exactly, and the rest only for containing
    // `reason`.
    QTest::addColumn<QString>("message"); // first line; %1 is the application folder
    QTest::addColumn<QString>("reason"); // found on the second line
    const QString tpl = QStringLiteral("报表模板文件 ProExpert_Plate.xlsx 不存在或无法读取。");
    const QString folder = QStringLiteral("导出文件夹 %1/gone 无法写入。");
    QTest::newRow("template missing") << "missing" << tpl << "找不到文件";
    QTest::newRow("template damaged") << "damaged" << tpl << "已损坏";
    QTest::newRow("folder not writable") << "nofolder" << folder << "文件夹不存在";
    QTest::newRow("log into missing folder") << "lognofolder" << folder << "文件夹不存在";
    QTest::newRow("target is a folder") << "targetdir"
                                        << "报表文件 out.xlsx 无法写入。"
                                        << "是一个文件夹";
}

void TestReports::failuresLeaveNothing() {
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, reason);
    TestApp app;
    app.builder()->finish();
    const QString tpl = app.paths.file(data::AppPaths::projectTemplateName());
    // The damaged case writes 20 copies of a string that begins with the ZIP signature but is not
    // a workbook. The missing case leaves no template. Every other case copies the real one.
    if (kind == QLatin1String("damaged")) {
        QFile f(tpl);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("PK\x03\x04 not really a workbook").repeated(20));
    } else if (kind != QLatin1String("missing")) {
        QVERIFY(QFile::copy(templateSource(), tpl));
    }
    // A folder named out.xlsx occupies the target path.
    if (kind == QLatin1String("targetdir"))
        QVERIFY(QDir(app.folder()).mkdir(QStringLiteral("out.xlsx")));
    app.start(QStringLiteral("0002"));
    // Only files are listed, so the out.xlsx folder from the targetdir case is not counted.
    const QStringList before = QDir(app.folder()).entryList(QDir::Files);
    // Both "nofolder" and "lognofolder" end in "nofolder", so both aim at a subfolder that does
    // not exist.
    const QString target = kind.endsWith(QLatin1String("nofolder")) ? app.paths.file(QStringLiteral("gone/out.xlsx"))
                                                                    : app.paths.file(QStringLiteral("out.xlsx"));
    // Only lognofolder runs the log report. Every other case runs the project report with two
    // experts.
    const bool ok = kind == QLatin1String("lognofolder")
                        ? RunLogReport(app.session(), ReportMode::Export, target, logList(3))
                        : RunProjectReport(app.session(), ReportMode::Export, target, projectInput(2));
    QVERIFY(!ok);
    QCOMPARE(app.prompter.lastIcon(), shell::Prompter::Icon::Critical);
    const QString text = app.prompter.lastText();
    // The message's lines are separated by "\r\n". `%1` in the expected line becomes the
    // application folder with native separators.
    QCOMPARE(text.section(QStringLiteral("\r\n"), 0, 0),
             QString(message).replace(QStringLiteral("%1"), QDir::toNativeSeparators(app.folder())));
    QVERIFY2(text.section(QStringLiteral("\r\n"), 1).contains(reason), qPrintable(text));
    // The folder's file list is unchanged, so a failed export creates no partial file.
    QCOMPARE(QDir(app.folder()).entryList(QDir::Files), before);
}

// Creates the application object that the dialog and printer tests need, then runs every slot of
// TestReports.
QTEST_MAIN(TestReports)
#include "test_reports.moc"
