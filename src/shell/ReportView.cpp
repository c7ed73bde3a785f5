#include "shell/ReportView.h"

#include "rules/ReportExport.h"
#include "sheets/SheetRenderer.h"

#include <QFile>
#include <QPrinter>
#include <memory>

namespace shell {

bool RunWorkbookReport(Session& session, ReportMode mode, const QString& outputPath, sheets::Workbook book,
                       const QString& caption) {
    auto workbook = std::make_shared<sheets::Workbook>(std::move(book));
    if (mode == ReportMode::Export)
        return session.prompter.show(rules::reports::saveReport(*workbook, outputPath));
    const sheets::Sheet* sheet = workbook->sheetAt(0);
    const sheets::PageSetup& setup = sheet->pageSetup();
    // The renderer paints whole pages, margins included, so the printer gets none.
    const QPageLayout layout(sheets::SheetRenderer::pageSizeForPaperCode(setup.paperSize),
                             setup.orientation == sheets::Orientation::Landscape ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait,
                             QMarginsF());
    auto failure = std::make_shared<QString>();
    // The preview paints the pages it shows from one layout of the sheet; the
    // renderer keeps the workbook it reads alive with it.
    auto renderer = std::shared_ptr<const sheets::SheetRenderer>(
        new sheets::SheetRenderer(*workbook->sheetAt(0)), [workbook](const sheets::SheetRenderer* r) { delete r; });
    PreviewPages pages{renderer->pageCount(), [renderer](QPainter& p, int page, const QRectF& target) {
                           renderer->paintPage(p, page, target);
                       }};
    const bool shown = session.prompter.printPreview(
        caption, layout,
        [workbook, failure](QPrinter* printer) {
            const sheets::SheetRenderer renderer(*workbook->sheetAt(0));
            const rules::Outcome printed = renderer.print(printer);
            if (!printed.ok())
                *failure = printed.text();
        },
        pages);
    if (!shown || !failure->isEmpty())
        return session.prompter.show(
            rules::reports::reportFailure(rules::reports::ReportFailure::Printer, QString(),
                                          shown ? *failure : QStringLiteral("没有可用的打印机。")));
    return true;
}

QString askExportPath(Session& session) {
    const auto typed =
        session.prompter.input(QStringLiteral("请输入Excel文件名（例如：aa.xlsx）："), kExportCaption, QString());
    if (!typed)
        return QString();
    const rules::Result<rules::reports::ExportName> target =
        rules::reports::exportTarget(session.store.paths(), *typed);
    if (!session.prompter.show(target.outcome()))
        return QString();
    const rules::reports::ExportName& n = target.value();
    if (QFile::exists(n.path)
        && !session.prompter.ask(n.name + QStringLiteral("文件已经存在，是否覆盖？"), kExportCaption))
        return QString();
    return n.path;
}

rules::reports::LogTable logTable(const lists::WorkingList& log) {
    return {log.count(), [log](qsizetype row, int col) { return log.cell(row, col); }};
}

std::vector<QStringList> reportExperts(const rules::DrawnList& drawn) {
    std::vector<QStringList> rows;
    rows.reserve(drawn.size());
    for (const rules::DrawnExpert& e : drawn)
        rows.push_back(e.cells());
    return rows;
}

bool RunProjectReport(Session& session, ReportMode mode, const QString& outputPath,
                      const rules::reports::ProjectReportInput& input) {
    rules::Result<sheets::Workbook> built = rules::reports::projectWorkbook(session.store.paths(), input);
    if (!session.prompter.show(built.outcome()))
        return false;
    return RunWorkbookReport(session, mode, outputPath, std::move(built.value()),
                             QStringLiteral("打印预览 - ") + input.values.value(0));
}

bool RunLogReport(Session& session, ReportMode mode, const QString& outputPath, const lists::WorkingList& log) {
    return RunWorkbookReport(session, mode, outputPath, rules::reports::buildLogWorkbook(logTable(log)),
                             QStringLiteral("打印预览 - 专家详细日志表"));
}

} // namespace shell
