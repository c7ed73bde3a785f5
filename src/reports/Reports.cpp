/*
 * Builds the project and expert-log workbooks and either shows them in a print preview or saves
 * them as .xlsx files. The project report opens the template, resizes its ten prepared expert rows
 * to the number of drawn experts and fills fixed cells. The log report creates a new workbook.
 * Both hand a shared workbook to deliver, which saves or previews it and tells the user how it
 * went through the session's prompter.
 */
#include "reports/Reports.h"

#include "sheets/CellRef.h"
#include "sheets/SheetRenderer.h"
#include "sheets/XlsxReader.h"
#include "sheets/XlsxWriter.h"

#include <QFile>
#include <QPrinter>
#include <memory>

namespace reports {

namespace {
const QString kReportFont = QStringLiteral("宋体");
constexpr int kTableFirstRow = 14; // row 15: the first prepared expert row
// The template's expert table starts at 0-based row 14 with ten prepared rows. It is shrunk or
// grown from there.
constexpr int kPreparedRows = 10;

sheets::CellFormat reportFormat() {
    sheets::CellFormat f;
    f.fontName = kReportFont;
    return f;
}

// Shows the sheet in the print preview (mode 1) or saves it (mode 2), then
// tells the user how it went.
bool deliver(shell::Session& session, ReportMode mode, const QString& outputPath,
             std::shared_ptr<sheets::Workbook> workbook, const QString& caption) {
    if (mode == ReportMode::Export) {
        const sheets::Result<void> saved = sheets::saveXlsx(*workbook, outputPath);
        if (!saved) {
            session.prompter.critical(reportFailureText(saved.error()));
            return false;
        }
        session.prompter.information(outputPath + QStringLiteral("文件生成成功。"));
        return true;
    }
    const sheets::Sheet* sheet = workbook->sheetAt(0);
    // Paper size and orientation come from the first sheet's page setup, so the preview page
    // matches the sheet.
    const sheets::PageSetup& setup = sheet->pageSetup();
    // The renderer paints whole pages, margins included, so the printer gets none.
    const QPageLayout layout(sheets::SheetRenderer::pageSizeForPaperCode(setup.paperSize),
                             setup.orientation == sheets::Orientation::Landscape ? QPageLayout::Landscape
                                                                                 : QPageLayout::Portrait,
                             QMarginsF());
    // The print callback runs inside the preview call, so any render error is passed out through
    // this shared string and read after printPreview returns.
    auto failure = std::make_shared<QString>();
    const bool shown = session.prompter.printPreview(caption, layout, [workbook, failure](QPrinter* printer) {
        const sheets::SheetRenderer renderer(*workbook->sheetAt(0));
        const sheets::Result<void> printed = renderer.print(printer);
        if (!printed)
            *failure = printed.error();
    });
    // A preview that was not shown is reported as having no printer. A preview that was shown but
    // failed to render reports the renderer's error.
    if (!shown || !failure->isEmpty()) {
        session.prompter.critical(reportFailureText(shown ? *failure : QStringLiteral("没有可用的打印机。")));
        return false;
    }
    return true;
}
} // namespace

QString reportFailureText(const QString& reason) {
    QString text = QStringLiteral("系统错误。\r\n请确认打印机是否正确安装，MS Office中的Excel是否正确安装。");
    // A non-empty reason is added on its own line below the general message.
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    return text;
}

sheets::Workbook buildLogWorkbook(const lists::WorkingList& log, bool forPrinting) {
    sheets::Workbook book;
    sheets::Sheet& sheet = book.addSheet(QStringLiteral("专家详细日志"));
    const int n = int(log.count());
    if (forPrinting) {
        sheet.pageSetup().orientation = sheets::Orientation::Landscape;
        // 0.393700787401575 inch is exactly 1 cm.
        sheet.pageSetup().margins.left = 0.393700787401575;
        sheet.pageSetup().margins.right = 0.393700787401575;
    }
    // Long logs print their headings on every page.
    sheet.pageSetup().printTitleRows = sheets::RowSpan{2, 2};
    const double widths[] = {6, 12, 6, 12, 24, 12, 6, 6, 19.38, 9.63};
    for (int c = 0; c < 10; ++c)
        sheet.setColumnWidth(c, widths[c]);
    sheet.setRowHeight(0, 30.75);

    sheets::CellFormat title = reportFormat();
    title.fontSize = 14;
    title.bold = true;
    sheet.setValue(0, 4, QString(20, QLatin1Char(' ')) + QStringLiteral("专家详细日志表"));
    sheet.setFormat(0, 4, title);

    sheets::CellFormat body = reportFormat();
    body.hAlign = sheets::HAlign::Center;
    body.vAlign = sheets::VAlign::Center;
    sheets::CellFormat time = body;
    // The "@" format marks the cells as text, so operation times are kept as written.
    time.numberFormat = QStringLiteral("@");
    sheets::CellFormat head = body;
    head.bold = true;
    head.bottom.style = sheets::BorderStyle::Thin;
    sheets::CellFormat headTime = head;
    headTime.numberFormat = QStringLiteral("@");

    const QStringList headings{QStringLiteral("序号"),    QStringLiteral("姓名"),     QStringLiteral("性别"),
                               QStringLiteral("省份"),    QStringLiteral("从事专业"), QStringLiteral("职称"),
                               QStringLiteral("状态"),    QStringLiteral("性质"),     QStringLiteral("操作时间"),
                               QStringLiteral("操作内容")};
    for (int c = 0; c < 10; ++c) {
        sheet.setValue(2, c, headings.at(c));
        sheet.setFormat(2, c, c == 8 ? headTime : head);
    }
    // Log row k-1 goes to 0-based sheet row 2+k. For example, the first log row lands on row 3,
    // numbered 1. Log column 0 is not printed; the running number takes its place.
    for (int k = 1; k <= n; ++k) {
        const int row = 2 + k;
        sheet.setValue(row, 0, QString::number(k));
        sheet.setFormat(row, 0, body);
        for (int c = 1; c <= 9; ++c) {
            sheet.setValue(row, c, log.cell(k - 1, c));
            sheet.setFormat(row, c, c == 8 ? time : body);
        }
    }
    return book;
}

sheets::Result<sheets::Workbook> buildProjectWorkbook(const QString& templatePath, const ProjectReportInput& input) {
    sheets::Result<sheets::Workbook> opened = sheets::openXlsx(templatePath);
    if (!opened)
        return opened;
    sheets::Workbook book = std::move(opened).value();
    sheets::Sheet* sheet = book.sheetAt(0);
    if (!sheet)
        return sheets::Result<sheets::Workbook>::failure(QStringLiteral("模板文件中没有工作表。"));

    const int count = int(input.experts.size());
    // With 3 experts, 7 of the 10 prepared rows are deleted. With 13, row 14 is copied and
    // inserted 3 times, so the new rows carry its formatting. Exactly 10 leaves the template's
    // table as it is.
    if (count < kPreparedRows) {
        sheet->deleteRows(kTableFirstRow, kPreparedRows - count);
    } else if (count > kPreparedRows) {
        sheet->copyRow(kTableFirstRow);
        for (int i = 0; i < count - kPreparedRows; ++i)
            sheet->insertCopiedRow(kTableFirstRow);
    }

    auto put = [sheet](const char* ref, const QString& text) {
        sheet->setValue(sheets::cellRef(QString::fromLatin1(ref)), text);
    };
    const QStringList& v = input.values;
    // Only values 0, 1, 2, 3, 5, 7 and 8 are placed. The department and creator are written as the
    // names shown on screen, not as Ids.
    put("D3", v.value(0));
    put("D4", v.value(1));
    put("D5", v.value(7));
    put("D6", v.value(2));
    put("I6", v.value(3));
    put("D7", input.departmentName);
    put("I7", v.value(5));
    put("N7", input.creatorName);
    put("D8", v.value(8));

    // Columns B, C, E, F, H, K, P, Q, S take the number and list columns 1 to 8.
    const int cols[] = {2, 4, 5, 7, 10, 15, 16, 18};
    for (int k = 0; k < count; ++k) {
        const int row = kTableFirstRow + k;
        // Cell 0 of each expert row is skipped; cells 1 to 8 fill cols in order, and a missing
        // cell is written as empty text.
        const QStringList expert = input.experts.at(size_t(k)).cells();
        sheet->setValue(row, 1, QString::number(k + 1));
        for (int c = 0; c < 8; ++c)
            sheet->setValue(row, cols[c], expert.value(c + 1));
    }
    return book;
}

bool RunProjectReport(shell::Session& session, ReportMode mode, const QString& outputPath,
                      const ProjectReportInput& input) {
    // The template is always read from the application folder under its fixed name.
    const QString templatePath = session.store.paths().file(data::AppPaths::projectTemplateName());
    sheets::Result<sheets::Workbook> built = buildProjectWorkbook(templatePath, input);
    if (!built) {
        session.prompter.critical(reportFailureText(built.error()));
        return false;
    }
    // The workbook goes into a shared pointer because deliver's print callback captures it by
    // copy.
    auto book = std::make_shared<sheets::Workbook>(std::move(built).value());
    return deliver(session, mode, outputPath, book, QStringLiteral("打印预览 - ") + input.values.value(0));
}

bool RunLogReport(shell::Session& session, ReportMode mode, const QString& outputPath, const lists::WorkingList& log) {
    // Only the preview gets the landscape layout with narrow margins; an exported log keeps the
    // default page settings.
    auto book = std::make_shared<sheets::Workbook>(buildLogWorkbook(log, mode == ReportMode::Preview));
    return deliver(session, mode, outputPath, book, QStringLiteral("打印预览 - 专家详细日志表"));
}

} // namespace reports
