#include "rules/ReportWorkbooks.h"

#include "data/FileCopy.h"

#include "sheets/CellRef.h"
#include "sheets/XlsxReader.h"
#include "sheets/XlsxWriter.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace rules::reports {

namespace {
const QString kReportFont = QStringLiteral("宋体");
constexpr int kTableFirstRow = 14; // row 15: the first prepared expert row
constexpr int kPreparedRows = 10;
constexpr int kTableFirstCol = 1; // B to T: the width of the expert table
constexpr int kTableLastCol = 19;
constexpr int kNoteFirstCol = 8; // I: the note of the chain lines stands under the right half

sheets::CellFormat reportFormat() {
    sheets::CellFormat f;
    f.fontName = kReportFont;
    return f;
}
} // namespace

QString reportFailureText(ReportFailure failure, const QString& subject, const QString& reason) {
    QString text;
    switch (failure) {
    case ReportFailure::Template:
        text = QStringLiteral("报表模板文件 %1 不存在或无法读取。").arg(subject);
        break;
    case ReportFailure::Folder:
        text = QStringLiteral("导出文件夹 %1 无法写入。").arg(subject);
        break;
    case ReportFailure::Writer:
        text = QStringLiteral("报表文件 %1 无法写入。").arg(subject);
        break;
    case ReportFailure::Printer:
        text = QStringLiteral("无法打印预览。");
        break;
    }
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n") + reason;
    return text;
}

Outcome reportFailure(ReportFailure failure, const QString& subject, const QString& reason) {
    return Outcome::failed(reportFailureText(failure, subject, reason));
}

void setWideReportPage(sheets::PageSetup& page) {
    page.orientation = sheets::Orientation::Landscape;
    page.paperSize = 9;
    page.margins.left = 0.393700787401575;
    page.margins.right = 0.393700787401575;
    page.fitToPage = true; // one page wide, as many down as it takes
    page.fitToWidth = 1;
    page.fitToHeight = 0;
    page.footer = QStringLiteral("&C第 &P 页，共 &N 页");
}

sheets::Workbook buildLogWorkbook(const LogTable& log) {
    sheets::Workbook book;
    sheets::Sheet& sheet = book.addSheet(QStringLiteral("专家详细日志"));
    const int n = int(log.count);
    // The saved workbook prints as the preview shows it: landscape A4 with 1 cm side margins.
    sheet.pageSetup().orientation = sheets::Orientation::Landscape;
    sheet.pageSetup().paperSize = 9;
    sheet.pageSetup().margins.left = 0.393700787401575;
    sheet.pageSetup().margins.right = 0.393700787401575;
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

// Laid out as the sheets wrap it: a line breaks before any CJK character, or between
// words of other characters; a word longer than a line starts on a new one
// and is broken where it reaches the edge. A CJK character is about one em
// wide, any other about half an em; estimated on the generous side, since
// the printout cannot grow a row by itself.
int wrappedLines(const QString& text, double widthPixels, double fontSize) {
    const double line = (widthPixels - 5.0) * 0.95; // less the cell's padding
    const double em = fontSize * 96.0 / 72.0;
    const auto wide = [](QChar c) { return c.unicode() >= 0x2E80; };
    int lines = 0;
    for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
        int count = 1;
        double used = 0;
        for (qsizetype i = 0, n = paragraph.size(); i < n;) {
            // The next piece that stays together: a CJK character, a space, or a word.
            qsizetype j = i + 1;
            double piece = wide(paragraph[i]) ? em : em * 0.55;
            if (!wide(paragraph[i]) && !paragraph[i].isSpace())
                for (; j < n && !wide(paragraph[j]) && !paragraph[j].isSpace(); ++j)
                    piece += em * 0.55;
            if (used + piece <= line) {
                used += piece;
            } else if (piece <= line) {
                ++count;
                used = paragraph[i].isSpace() ? 0 : piece;
            } else {
                const int spanned = int(std::ceil(piece / line));
                count += spanned - (used > 0 ? 0 : 1);
                used = piece - (spanned - 1) * line;
            }
            i = j;
        }
        lines += count;
    }
    return lines;
}

double wrappedRowHeight(int lines, double fontSize) {
    // Line spacing of the CJK faces the sheets are printed with, rounded up
    // as the text layout rounds it, and the cell's padding.
    return qMax(15.0, lines * fontSize * 1.5 + 3.0);
}

namespace {

// The width of a cell (its merge, if any) in pixels: a column of w
// characters is w * 7 + 5 pixels at 96 dpi.
double cellWidthPixels(const sheets::Sheet& sheet, int row, int col) {
    const std::optional<sheets::CellRange> merge = sheet.mergeAt(row, col);
    const int first = merge ? merge->firstCol : col;
    const int last = merge ? merge->lastCol : col;
    double pixels = 0;
    for (int c = first; c <= last; ++c)
        pixels += sheet.columnWidth(c) * 7 + 5;
    return pixels;
}

// A value wider than its cell would be cut at the filled cells beside it
// (a list row is full, a value has its label beside it): the cell wraps it
// instead, and the row grows to hold the lines, as a spreadsheet program
// shows it. A merge over several rows has room enough of its own.
void wrapWhenTooWide(sheets::Sheet& sheet, int row, int col) {
    const QString text = sheet.value(row, col);
    const std::optional<sheets::CellRange> merge = sheet.mergeAt(row, col);
    if (text.isEmpty() || (merge && merge->lastRow > merge->firstRow))
        return;
    const sheets::CellFormat& format = sheet.format(row, col);
    const int lines = wrappedLines(text, cellWidthPixels(sheet, row, col), format.fontSize);
    if (lines <= 1)
        return;
    sheets::CellFormat wrapped = format;
    wrapped.wrapText = true;
    if (merge)
        sheet.setFormat(*merge, wrapped);
    else
        sheet.setFormat(row, col, wrapped);
    const double height = wrappedRowHeight(lines, format.fontSize);
    if (height > sheet.rowHeight(row))
        sheet.setRowHeight(row, height);
}

// The chain lines in two rows of their own from `at` (the row below the last
// expert), as little higher than the sheet as they can be: the project's
// line at the left with the note at the right, then the head's line across
// the table's width (B to T). The template's gap and the signatures below
// move down with the rest of the sheet, as they do when the table grows. A
// line too long for its cells wraps, so no hash digit is cut at the paper's
// edge.
void putChainLines(sheets::Sheet& sheet, int at, const ChainLines& chain) {
    sheet.insertRows(at, kChainRows);
    sheets::CellFormat line = reportFormat();
    line.fontSize = 10;
    line.hAlign = sheets::HAlign::Left;
    line.vAlign = sheets::VAlign::Center;
    line.numberFormat = QStringLiteral("@");
    sheets::CellFormat note = line;
    note.fontSize = 9;
    note.fontColor = QColor(0x59, 0x59, 0x59);
    note.hAlign = sheets::HAlign::Right;
    const struct {
        sheets::CellRange cells;
        const QString& text;
        const sheets::CellFormat& format;
    } parts[] = {{{at, kTableFirstCol, at, kNoteFirstCol - 1}, chain.project, line},
                 {{at, kNoteFirstCol, at, kTableLastCol}, chain.note, note},
                 {{at + 1, kTableFirstCol, at + 1, kTableLastCol}, chain.head, line}};
    for (const auto& part : parts) {
        sheet.addMerge(part.cells);
        sheet.setFormat(part.cells, part.format);
        sheet.setValue(part.cells.firstRow, part.cells.firstCol, part.text);
        sheet.setRowHeight(part.cells.firstRow, wrappedRowHeight(1, line.fontSize) - 2);
    }
    for (const auto& part : parts)
        wrapWhenTooWide(sheet, part.cells.firstRow, part.cells.firstCol);
}

} // namespace

Result<sheets::Workbook> buildProjectWorkbook(const QString& templatePath, const ProjectReportInput& input) {
    Result<sheets::Workbook> opened = sheets::openXlsx(templatePath);
    if (!opened.ok())
        return opened;
    sheets::Workbook book = std::move(opened).value();
    sheets::Sheet* sheet = book.sheetAt(0);
    if (!sheet)
        return Outcome::failed(QStringLiteral("模板文件中没有工作表。"));

    const int count = int(input.experts.size());
    if (count < kPreparedRows) {
        sheet->deleteRows(kTableFirstRow, kPreparedRows - count);
    } else if (count > kPreparedRows) {
        sheet->copyRow(kTableFirstRow);
        for (int i = 0; i < count - kPreparedRows; ++i)
            sheet->insertCopiedRow(kTableFirstRow);
    }

    auto put = [sheet](const char* ref, const QString& text) {
        const sheets::CellAddress cell = sheets::cellRef(QString::fromLatin1(ref));
        sheet->setValue(cell, text);
        wrapWhenTooWide(*sheet, cell.row, cell.col);
    };
    const QStringList& v = input.values;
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
        const QStringList& expert = input.experts.at(size_t(k));
        sheet->setValue(row, 1, QString::number(k + 1));
        for (int c = 0; c < 8; ++c)
            sheet->setValue(row, cols[c], expert.value(c + 1));
        for (int c = 0; c < 8; ++c)
            wrapWhenTooWide(*sheet, row, cols[c]);
    }
    if (!input.chain.empty())
        putChainLines(*sheet, kTableFirstRow + count, input.chain);
    return book;
}

Result<sheets::Workbook> projectWorkbook(const data::AppPaths& paths, const ProjectReportInput& input) {
    const QString templatePath = paths.file(data::AppPaths::projectTemplateName());
    Result<sheets::Workbook> built = buildProjectWorkbook(templatePath, input);
    if (!built.ok())
        return reportFailure(ReportFailure::Template, QFileInfo(templatePath).fileName(), built.outcome().text());
    return built;
}

Outcome saveReport(const sheets::Workbook& workbook, const QString& path) {
    const QFileInfo target(path);
    const QFileInfo folder(target.absolutePath());
    if (!folder.isDir() || !folder.isWritable())
        return reportFailure(ReportFailure::Folder, QDir::toNativeSeparators(folder.absoluteFilePath()),
                             folder.isDir() ? QStringLiteral("没有写入权限。") : QStringLiteral("文件夹不存在。"));
    // What an export stopped half way left in this folder goes first.
    data::removeStaleLeftovers(folder.absoluteFilePath());
    const Outcome saved = sheets::saveXlsx(workbook, path);
    if (!saved.ok())
        return reportFailure(ReportFailure::Writer, target.fileName(), saved.text());
    return Outcome::done(path + QStringLiteral("文件生成成功。"));
}

} // namespace rules::reports
