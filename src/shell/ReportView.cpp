/*
 * Runs the spreadsheet reports. Each report builds a workbook, and RunWorkbookReport then either
 * saves it through rules::reports or previews its first sheet page by page and prints through a
 * fresh renderer. askSavePath turns a save-dialog answer into a checked path with the right
 * suffix, asking before it replaces a file the dialog did not ask about. suggestedFileName offers
 * a dated name.
 */
#include "shell/ReportView.h"

#include "rules/ReportExport.h"
#include "sheets/SheetRenderer.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QPrinter>
#include <memory>

namespace shell {

bool RunWorkbookReport(Session& session, ReportMode mode, const QString& outputPath, sheets::Workbook book,
                       const QString& caption) {
    // Shared, so the renderer's deleter and the print lambda both keep the workbook alive.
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
    // Written by the print lambda and read after the preview closes; empty means no print failed
    // or none was tried.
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
            // Each print builds its own renderer from the first sheet rather than using the
            // preview's.
            const sheets::SheetRenderer renderer(*workbook->sheetAt(0));
            const rules::Outcome printed = renderer.print(printer);
            if (!printed.ok())
                *failure = printed.text();
        },
        pages);
    // A preview that was not shown reports the fixed no-printer text; a shown one reports a print
    // failure's text. Either way the outcome's ok() is returned.
    if (!shown || !failure->isEmpty())
        return session.prompter.show(
            rules::reports::reportFailure(rules::reports::ReportFailure::Printer, QString(),
                                          shown ? *failure : QStringLiteral("没有可用的打印机。")));
    return true;
}

QString suggestedFileName(const QStringList& parts, const QString& suffix) {
    // Each run of characters Windows forbids in file names, or of whitespace, becomes one "_".
    static const QRegularExpression unfit(QStringLiteral("[\\\\/:*?\"<>|\\s]+"));
    QStringList named;
    for (const QString& p : parts) {
        const QString part = QString(p).replace(unfit, QStringLiteral("_")).trimmed();
        // Parts that end up empty or a lone "_" are dropped: {"a b", " ", "c/d"} gives "a_b_c_d_",
        // then the date and the suffix.
        if (!part.isEmpty() && part != QStringLiteral("_"))
            named << part;
    }
    named << QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    return named.join(QLatin1Char('_')) + suffix;
}

QString askSavePath(Prompter& prompter, const QString& caption, const QString& filter, const QString& suggested,
                    const QString& suffix, const std::function<rules::Outcome(const QString&)>& check) {
    const QString folder = prompter.saveFolder();
    const QString chosen = prompter.saveFile(caption, folder, filter, suggested).trimmed();
    if (chosen.isEmpty())
        return QString();
    // The dialog answers with a whole path; a bare name is one in the folder it started in.
    const bool whole = QDir::isAbsolutePath(chosen);
    QString path = QDir::cleanPath(QDir(folder).absoluteFilePath(chosen));
    // Case-insensitive, so "a.XLSX" keeps its name while "a" becomes "a.xlsx" in the start folder.
    const bool named = path.endsWith(suffix, Qt::CaseInsensitive);
    if (!named)
        path += suffix;
    // The check sees the final path, suffix included, before any replace question.
    if (check && !prompter.show(check(path)))
        return QString();
    // The dialog's own replace question covered only the path it returned; when the suffix was
    // added, or a bare name was resolved here, the question is asked again.
    if ((!named || !whole) && QFileInfo::exists(path)
        && !prompter.ask(QStringLiteral("文件“%1”已经存在。\n要替换它吗？").arg(QDir::toNativeSeparators(path)), caption))
        return QString();
    // Only a path that is actually returned sets the next start folder.
    prompter.rememberSaveFolder(path);
    return path;
}

QString askExportPath(Session& session, const QString& suggested) {
    return askSavePath(session.prompter, kExportCaption, QStringLiteral("Excel 工作簿 (*.xlsx)"),
                       suggested.isEmpty() ? suggestedFileName({QStringLiteral("报表")}) : suggested,
                       QStringLiteral(".xlsx"), rules::reports::checkExportFile);
}

rules::reports::LogTable logTable(const lists::WorkingList& log) {
    // The lambda captures `log` by value, so the table does not read through the caller's
    // reference.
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
    // The build's message, if any, is shown; a failed build ends the report with false.
    if (!session.prompter.show(built.outcome()))
        return false;
    // The caption ends with the first input value, or with nothing when there is none.
    return RunWorkbookReport(session, mode, outputPath, std::move(built.value()),
                             QStringLiteral("打印预览 - ") + input.values.value(0));
}

bool RunLogReport(Session& session, ReportMode mode, const QString& outputPath, const lists::WorkingList& log) {
    return RunWorkbookReport(session, mode, outputPath, rules::reports::buildLogWorkbook(logTable(log)),
                             QStringLiteral("打印预览 - 专家详细日志表"));
}

} // namespace shell
