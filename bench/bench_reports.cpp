// Report costs: export of a 10,000-row log, the project report with 30
// experts, and painting the preview of the 10,000-row log.
#include "rules/ReportWorkbooks.h"
#include "sheets/SheetRenderer.h"
#include "sheets/XlsxWriter.h"
#include "shell/PagePreview.h"
#include "shell/ReportView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QTemporaryDir dir;
    std::vector<QStringList> rows;
    // Builds 10,000 rows of ten columns; the minute is r % 60 padded to two digits, e.g. r = 125
    // gives "09:05:00".
    for (int r = 0; r < 10000; ++r)
        rows.push_back(
            {QString::number(r), QStringLiteral("专家%1").arg(r), QStringLiteral("男"), QStringLiteral("北京"),
             QStringLiteral("结构设计"), QStringLiteral("高级工程师"), QStringLiteral("启用"), QStringLiteral("正式"),
             QStringLiteral("2026-01-05 09:%1:00").arg(r % 60, 2, 10, QLatin1Char('0')), QStringLiteral("被抽取")});
    const lists::WorkingList log = lists::WorkingList::of(rows);

    QElapsedTimer t;
    t.start();
    // The build time is read without restarting the timer, so the printed export time is build
    // plus save.
    const sheets::Workbook book = rules::reports::buildLogWorkbook(shell::logTable(log));
    const qint64 build = t.elapsed();
    const auto saved = sheets::saveXlsx(book, dir.filePath(QStringLiteral("log.xlsx")));
    std::printf("log export, 10,000 rows: %lld ms (build %lld ms)%s\n", qint64(t.elapsed()), build,
                saved.ok() ? "" : " FAILED");

    rules::reports::ProjectReportInput in;
    in.values = QStringList(11, QStringLiteral("项目"));
    for (int k = 0; k < 30; ++k)
        in.experts.push_back({QString::number(k), QStringLiteral("专家"), QStringLiteral("男"), QStringLiteral("北京"),
                              QStringLiteral("技术专家"), QStringLiteral("给排水"), QStringLiteral("正式"),
                              QStringLiteral("010-1"), QStringLiteral("139")});
    // QUORVA_TEMPLATE_DIR overrides the template folder; otherwise the bin folder beside the
    // executable's parent is used.
    const QString tpl =
        qEnvironmentVariable("QUORVA_TEMPLATE_DIR", QCoreApplication::applicationDirPath() + QStringLiteral("/../bin"))
        + QStringLiteral("/ProExpert_Plate.xlsx");
    t.restart();
    auto project = rules::reports::buildProjectWorkbook(tpl, in);
    // The save only runs if the template workbook was built, so a missing template also prints
    // FAILED.
    const bool projectSaved =
        project.ok() && sheets::saveXlsx(project.value(), dir.filePath(QStringLiteral("p.xlsx"))).ok();
    std::printf("project report, 30 experts: %lld ms%s\n", qint64(t.elapsed()), projectSaved ? "" : " FAILED");

    // A separate workbook is built outside the timers, so the layout and print figures exclude
    // workbook building.
    const sheets::Workbook printable = rules::reports::buildLogWorkbook(shell::logTable(log));
    t.restart();
    // Constructing the renderer is what the layout figure measures.
    const sheets::SheetRenderer renderer(*printable.sheetAt(0));
    const qint64 layout = t.elapsed();
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("preview.pdf")));
    t.restart();
    // Prints every page to a PDF file; this is the all-pages baseline printed at the end.
    const auto printed = renderer.print(&printer);
    const qint64 allPages = t.elapsed();
    std::printf("preview of the 10,000-row log: %d pages, layout %lld ms%s\n", renderer.pageCount(), layout,
                printed.ok() ? "" : " FAILED");

    // The preview of the same log, opened until its first page is on the screen.
    t.restart();
    // A second renderer is built after the restart, so the first-page figure includes its own
    // layout.
    const sheets::SheetRenderer shown(*printable.sheetAt(0));
    qint64 firstPage = -1;
    const QPageLayout pageLayout(sheets::SheetRenderer::pageSizeForPaperCode(9), QPageLayout::Landscape, QMarginsF());
    // The paint callback records the elapsed time only on the first paint of any page; later
    // paints leave it unchanged.
    shell::PreviewPages pages{shown.pageCount(), [&](QPainter& p, int page, const QRectF& target) {
                                  shown.paintPage(p, page, target);
                                  if (firstPage < 0)
                                      firstPage = t.elapsed();
                              }};
    shell::PagePreviewDialog dialog(pageLayout, pages, [&shown](QPrinter* p) { shown.print(p); });
    dialog.resize(1000, 700);
    dialog.show();
    // Pumps events until the first page is painted or 60 seconds pass; on timeout firstPage stays
    // -1 and -1 is printed.
    while (firstPage < 0 && t.elapsed() < 60000)
        QCoreApplication::processEvents();
    // Beside it, the baseline: every page painted, as a preview that paints
    // all pages before it opens would take.
    std::printf("preview_first_page_ms: %lld ms\n", firstPage);
    std::printf("preview_all_pages_ms: %lld ms\n", allPages);
    return 0;
}
