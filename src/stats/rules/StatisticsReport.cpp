/*
 * Turns computed statistics into tables of text-and-value cells, then lays those tables out as
 * workbook sheets. Each public table builder returns a Table whose cells keep the text shown and,
 * for a figure, its exact value. The screen and the workbook writers here use the same tables.
 * writeSection builds one sheet per section: a merged title in row 0, the period in row 1, and
 * tables from kHeadingRow down. When charts are asked for, each table with rows gets a native
 * chart to its right. buildStatisticsWorkbook writes all four sections with charts, and
 * buildSectionWorkbook writes one section without them.
 */
#include "stats/rules/StatisticsReport.h"

#include "rules/ReportWorkbooks.h"

#include <QRegularExpression>

#include <algorithm>

namespace rules::stats {

namespace {

// Font for every report cell, applied through reportFormat.
const QString kReportFont = QStringLiteral("宋体");
// Row 2 stays free between the period line and this row, for a table title or the fairness
// summary.
constexpr int kHeadingRow = 3; // the heading row of a sheet's first table
// besideTable uses this to push the next table below a chart that is taller than its own table.
constexpr int kChartRows = 17; // rows a chart of the default height covers
// Empty columns left between a table's last column and its chart.
constexpr int kChartGapColumns = 1;

// Text cells carry no value, so they sort and save as text; the builders below keep the exact
// value beside the rounded text.
TableCell text(const QString& t) { return {t, std::nullopt}; }
TableCell count(qint64 n) { return {QString::number(n), double(n)}; }
TableCell decimal(double v) { return {QString::number(v, 'f', 2), v}; }
// A share is kept as a fraction: share(0.125) shows "12.5%" but keeps 0.125.
TableCell share(double v) { return {QString::number(v * 100, 'f', 1) + u'%', v}; }
// chance(0.00003) shows "<0.0001" but keeps 0.00003 as its value; 0.01234 shows "0.0123".
TableCell chance(double p) { return {p < 0.0001 ? QStringLiteral("<0.0001") : QString::number(p, 'f', 4), p}; }

// A figure saves as a number when its text is one ("12", "4.50", "12.5%",
// "<0.0001"); a figure shown with words ("4.5（良好）") saves as its text.
bool savesAsNumber(const TableCell& cell) {
    // Optional leading "<", digits, an optional decimal part and an optional trailing "%"; a
    // negative figure, or one with words, fails and is written as text.
    static const QRegularExpression number(QStringLiteral("^<?[0-9]+(\\.[0-9]+)?%?$"));
    // A cell without a value never saves as a number, whatever its text says.
    return cell.value && number.match(cell.text).hasMatch();
}

// How a saved figure shows in the workbook, from the text the table shows.
QString numberFormatOf(const TableCell& cell) {
    // The value of "12.5%" is 0.125, which "0.0%" shows again as 12.5%.
    if (cell.text.endsWith(u'%'))
        return QStringLiteral("0.0%");
    // "<0.0001" saves its true, smaller value, shown to four places.
    if (cell.text.startsWith(u'<'))
        return QStringLiteral("0.0000");
    // Otherwise the format has as many decimal places as the text: "4.50" has its dot at 1 in four
    // characters, giving "0.00"; "12" has no dot and gives "0".
    const qsizetype dot = cell.text.indexOf(u'.');
    if (dot < 0)
        return QStringLiteral("0");
    return QStringLiteral("0.") + QString(cell.text.size() - dot - 1, u'0');
}

// Width of a text in Excel character units: a Chinese character takes two.
double textWidth(const QString& t) {
    double w = 0;
    // Code points from U+2E80 up, which covers the CJK blocks, count as two: "中选次数" measures 8 and
    // "Id 12" measures 5.
    for (QChar c : t)
        w += c.unicode() >= 0x2E80 ? 2 : 1;
    return w;
}

// Base format for every report cell: the report font, vertically centred. Callers copy it and add
// to it.
sheets::CellFormat reportFormat() {
    sheets::CellFormat f;
    f.fontName = kReportFont;
    f.vAlign = sheets::VAlign::Center;
    return f;
}

// Writes the sheet's title and range in rows 0 and 1, across `columns` columns.
void writeTitle(sheets::Sheet& sheet, const QString& title, const Range& range, int columns) {
    sheets::CellFormat f = reportFormat();
    f.fontSize = 14;
    f.bold = true;
    f.hAlign = sheets::HAlign::Center;
    // The title merges across the table's columns, but never fewer than two, so even a one-column
    // table gets a merged title.
    const sheets::CellRange across{0, 0, 0, std::max(columns, 2) - 1};
    sheet.setValue(0, 0, title);
    sheet.setFormat(across, f);
    sheet.addMerge(across);
    sheet.setRowHeight(0, 30);
    sheets::CellFormat line = reportFormat();
    line.hAlign = sheets::HAlign::Left;
    // The period line is not merged and sits in column 0 only.
    sheet.setValue(1, 0, QStringLiteral("统计期间：") + rangeText(range));
    sheet.setFormat(1, 0, line);
}

// Writes `table` with its heading row at `headingRow` (its title, when it has
// one, in the row above) and widens the columns to its texts. Returns the
// row after its last row.
int writeTable(sheets::Sheet& sheet, int headingRow, const Table& table) {
    sheets::CellFormat caption = reportFormat();
    caption.bold = true;
    // A table title goes one row above the heading, so a titled table needs headingRow of at least
    // 1. The sheets here put that title in row 2, or in the gap row left after the previous table.
    if (!table.title.isEmpty()) {
        sheet.setValue(headingRow - 1, 0, table.title);
        sheet.setFormat(headingRow - 1, 0, caption);
    }
    sheets::CellFormat head = reportFormat();
    head.bold = true;
    head.hAlign = sheets::HAlign::Center;
    head.wrapText = true;
    head.fillColor = QColor(220, 220, 220);
    head.setBorders(sheets::BorderStyle::Thin);
    sheets::CellFormat body = reportFormat();
    body.setBorders(sheets::BorderStyle::Thin);
    body.numberFormat = QStringLiteral("@"); // Ids and months stay texts
    // One width per heading; cells beyond the headings are written but widen no column.
    std::vector<double> widths;
    for (int c = 0; c < table.headings.size(); ++c) {
        sheet.setValue(headingRow, c, table.headings.at(c));
        sheet.setFormat(headingRow, c, head);
        widths.push_back(textWidth(table.headings.at(c)));
    }
    int row = headingRow + 1;
    for (const TableRow& r : table.rows) {
        for (int c = 0; c < int(r.cells.size()); ++c) {
            const TableCell& cell = r.cells[size_t(c)];
            sheets::CellFormat f = body;
            // A marked row is red in every cell.
            if (r.marked)
                f.fontColor = QColor(255, 0, 0);
            // Any cell with a value is right-aligned, even when it saves as text, such as a grade
            // shown with words.
            if (cell.value)
                f.hAlign = sheets::HAlign::Right;
            if (savesAsNumber(cell)) {
                f.numberFormat = numberFormatOf(cell);
                sheet.setNumber(row, c, *cell.value, cell.text);
            } else {
                sheet.setValue(row, c, cell.text);
            }
            sheet.setFormat(row, c, f);
            if (size_t(c) < widths.size())
                widths[size_t(c)] = std::max(widths[size_t(c)], textWidth(cell.text));
        }
        ++row;
    }
    // Each column gets its widest text plus 2, within 8 to 40, and is never narrowed below what an
    // earlier table on the same sheet set. For example, a heading "中选次数" (width 8) over narrower
    // cells gives 10.
    for (int c = 0; c < int(widths.size()); ++c)
        sheet.setColumnWidth(c, std::clamp(std::max(widths[size_t(c)] + 2, sheet.columnWidth(c)), 8.0, 40.0));
    // The result is the first row below the table; with no rows it is headingRow + 1.
    return row;
}

// A chart beside a table written with its heading row at `headingRow`: one
// series per value column, the labels from `labelColumn`.
void chartBeside(sheets::Sheet& sheet, int headingRow, const Table& table, int labelColumn,
                 const std::vector<int>& valueColumns, sheets::Chart chart) {
    // Data rows run from just below the heading to the table's last row: a heading at row 3 with
    // 12 rows gives rows 4 to 15.
    const int first = headingRow + 1;
    const int last = headingRow + int(table.rows.size());
    // Each value column becomes one series, named by its heading, with the label column supplying
    // the categories over the same rows.
    for (int c : valueColumns)
        chart.series.push_back({table.headings.value(c), sheets::CellRange{first, labelColumn, last, labelColumn},
                                sheets::CellRange{first, c, last, c}});
    // The chart is anchored at the table's title row (or at row 0 when the heading is row 0), one
    // gap column past the table: six headings put it in column 7.
    chart.anchor = {std::max(headingRow - 1, 0), int(table.headings.size()) + kChartGapColumns};
    sheet.addChart(std::move(chart));
}

// Sets only the chart's titles and value format; chartBeside adds the series and the anchor.
// valueFormat stays empty unless given; the share charts pass "0%".
sheets::Chart chart(const QString& title, const QString& categoryTitle, const QString& valueTitle,
                    const QString& valueFormat = {}) {
    sheets::Chart c;
    c.valueFormat = valueFormat;
    c.title = title;
    c.categoryTitle = categoryTitle;
    c.valueTitle = valueTitle;
    return c;
}

// With `charts` each table with rows gets its chart beside it (the saved
// workbook); without, the tables follow each other closely (the print).
void writeSection(sheets::Workbook& book, const Statistics& s, Section section, bool charts) {
    // The sheet takes the section's name, the same as the screen's tab caption.
    sheets::Sheet& sheet = book.addSheet(sectionName(section));
    reports::setWideReportPage(sheet.pageSetup());
    // Puts the chart beside the table and gives the row after both, with a
    // gap before whatever comes next.
    const auto besideTable = [&](int headingRow, int afterTable, const Table& t, int labelColumn,
                                 const std::vector<int>& valueColumns, sheets::Chart c) {
        // With no charts, or a table without rows (nothing to plot), only a two-row gap follows
        // the table.
        if (!charts || t.rows.empty())
            return afterTable + 2;
        chartBeside(sheet, headingRow, t, labelColumn, valueColumns, std::move(c));
        // A chart covers kChartRows rows from the table's title row, so the next table starts
        // below whichever ends later. For example, a heading at 5 and a table ending at row 10
        // give max(10, 4 + 17) + 2 = 23.
        return std::max(afterTable, headingRow - 1 + kChartRows) + 2;
    };
    const QString title = QStringLiteral("统计分析 - ") + sectionName(section);
    switch (section) {
    case Section::Months: {
        const Table t = monthTable(s.months);
        writeTitle(sheet, title, s.range, int(t.headings.size()));
        const int after = writeTable(sheet, kHeadingRow, t);
        // The heading row repeats at the top of each printed page; the fairness sheet sets no such
        // row because it holds several tables.
        sheet.pageSetup().printTitleRows = sheets::RowSpan{kHeadingRow, kHeadingRow};
        // The returned row is not needed because nothing follows on this sheet; columns 1 to 5 are
        // all the month table's figure columns.
        besideTable(kHeadingRow, after, t, 0, {1, 2, 3, 4, 5},
                    chart(QStringLiteral("每月项目与抽取"), QStringLiteral("月份"), QStringLiteral("数量")));
        break;
    }
    case Section::Experts: {
        const Table t = expertTable(s.experts);
        writeTitle(sheet, title, s.range, int(t.headings.size()));
        // The expert sheet gets no chart in either workbook.
        writeTable(sheet, kHeadingRow, t);
        sheet.pageSetup().printTitleRows = sheets::RowSpan{kHeadingRow, kHeadingRow};
        break;
    }
    case Section::Fairness: {
        const Table histogram = histogramTable(s.fairness.histogram);
        // Seven columns, the width of a share table, the widest table on this sheet.
        writeTitle(sheet, title, s.range, 7);
        // The summary takes row 2, so the first table's heading moves to row 5, with its title in
        // row 4.
        sheet.setValue(2, 0, fairnessSummary(s.fairness));
        sheet.setFormat(2, 0, reportFormat());
        int row = kHeadingRow + 2;
        row = besideTable(
            row, writeTable(sheet, row, histogram), histogram, 0, {1, 2},
            chart(QStringLiteral("专家中选次数分布"), QStringLiteral("中选次数"), QStringLiteral("专家人数")));
        Table flagged = fairnessTable(s.fairness.flagged);
        flagged.title = QStringLiteral("超出偶然范围（千分之一）的专家");
        // An empty flagged list still writes its title and headings, with one row saying that no
        // expert is beyond chance.
        if (flagged.rows.empty())
            flagged.rows.push_back({{text(QStringLiteral("没有超出偶然范围的专家"))}, false});
        // The flagged table never gets a chart; only a two-row gap follows it.
        row = writeTable(sheet, row, flagged) + 2;
        const std::pair<QString, const std::vector<ShareRow>*> shares[] = {
            {QStringLiteral("专家类别"), &s.fairness.byCategory},
            {QStringLiteral("参评专业"), &s.fairness.bySpecialty},
            {QStringLiteral("省份"), &s.fairness.byProvince}};
        // The share tables follow one another. Each chart draws register share against seat share,
        // and the row returned by besideTable chains them down the sheet.
        for (const auto& [kind, rows] : shares) {
            const Table t = shareTable(kind, *rows);
            row = besideTable(row, writeTable(sheet, row, t), t, 0, {kShareRegisterColumn, kShareSeatColumn},
                              chart(kind + QStringLiteral("：在库比例与中选比例"), kind, QStringLiteral("比例"),
                                    QStringLiteral("0%")));
        }
        break;
    }
    case Section::Operators: {
        const Table t = operatorTable(s.operators);
        writeTitle(sheet, title, s.range, int(t.headings.size()));
        const int after = writeTable(sheet, kHeadingRow, t);
        sheet.pageSetup().printTitleRows = sheets::RowSpan{kHeadingRow, kHeadingRow};
        // Labels come from column 1, the user name, not column 0, the account.
        besideTable(kHeadingRow, after, t, 1, {kOperatorDrawsColumn, kOperatorRedrawsColumn},
                    chart(QStringLiteral("各账号抽取与重新抽取"), QStringLiteral("账号"), QStringLiteral("次数")));
        break;
    }
    }
}

} // namespace

// A value outside the four listed sections yields an empty name.
QString sectionName(Section section) {
    switch (section) {
    case Section::Months:
        return QStringLiteral("按月");
    case Section::Experts:
        return QStringLiteral("按专家");
    case Section::Fairness:
        return QStringLiteral("公平性");
    case Section::Operators:
        return QStringLiteral("操作员");
    }
    return {};
}

// Both ends print as yyyy-MM-dd, joined by " 至 ".
QString rangeText(const Range& range) {
    return range.from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 至 ")
           + range.to.toString(QStringLiteral("yyyy-MM-dd"));
}

QString fairnessSummary(const Fairness& f) {
    return QStringLiteral("随机抽取 %1 次，中选 %2 人次；超出偶然范围（千分之一）的专家 %3 人")
        .arg(f.randomDraws)
        .arg(f.seats)
        .arg(f.flagged.size());
}

// Month texts are kept as given, not parsed as dates; the five figures are all counts.
Table monthTable(const std::vector<MonthRow>& months) {
    Table t{{},
            {QStringLiteral("月份"), QStringLiteral("新建项目"), QStringLiteral("完成项目"), QStringLiteral("抽取次数"),
             QStringLiteral("入选人次"), QStringLiteral("删除人次")},
            {}};
    for (const MonthRow& m : months)
        t.rows.push_back(
            {{text(m.month), count(m.created), count(m.completed), count(m.draws), count(m.seats), count(m.removals)},
             false});
    return t;
}

Table expertTable(const std::vector<ExpertRow>& experts) {
    Table t{{},
            {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("被抽中次数"), QStringLiteral("入选次数"),
             QStringLiteral("被删除次数"), QStringLiteral("删除原因"), QStringLiteral("评价次数"),
             QStringLiteral("平均评价"), QStringLiteral("最近抽中")},
            {}};
    for (const ExpertRow& e : experts) {
        // An expert never graded gets an empty cell without a value, which is left-aligned, saves
        // as text and sorts after graded experts on the screen. A graded expert shows
        // averageGradeText and keeps averageGrade as the value.
        const TableCell grade = e.graded > 0 ? TableCell{e.averageGradeText, e.averageGrade} : text(QString());
        t.rows.push_back({{text(e.id), text(e.name), count(e.drawn), count(e.seated), count(e.removed),
                           text(e.removalReasons), count(e.graded), grade, text(e.lastDrawn)},
                          false});
    }
    return t;
}

// The title is set here because the fairness sheet writes it above the histogram.
Table histogramTable(const std::vector<HistogramBin>& bins) {
    Table t{QStringLiteral("专家中选次数分布"),
            {QStringLiteral("中选次数"), QStringLiteral("专家人数"), QStringLiteral("期望人数")},
            {}};
    for (const HistogramBin& b : bins)
        t.rows.push_back({{count(b.seats), count(b.experts), decimal(b.expected)}, false});
    return t;
}

Table fairnessTable(const std::vector<FairnessRow>& experts) {
    Table t{{},
            {QStringLiteral("编号"), QStringLiteral("姓名"), QStringLiteral("中选次数"), QStringLiteral("期望次数"),
             QStringLiteral("候选次数"), QStringLiteral("偶然概率")},
            {}};
    // Each row carries the expert's own flag, so in a mixed list only flagged experts show in red.
    for (const FairnessRow& e : experts)
        t.rows.push_back(
            {{text(e.id), text(e.name), count(e.draws), decimal(e.expected), count(e.pools), chance(e.pValue)},
             e.flagged});
    return t;
}

// The title is "按" followed by kind, and kind also heads the first column.
Table shareTable(const QString& kind, const std::vector<ShareRow>& shares) {
    Table t{QStringLiteral("按") + kind,
            {kind, QStringLiteral("在库专家"), QStringLiteral("在库比例"), QStringLiteral("中选人次"),
             QStringLiteral("中选比例"), QStringLiteral("期望人次"), QStringLiteral("偶然概率")},
            {}};
    for (const ShareRow& r : shares)
        t.rows.push_back({{text(r.name), count(r.experts), share(r.registerShare), count(r.seats), share(r.seatShare),
                           decimal(r.expectedSeats), chance(r.pValue)},
                          r.flagged});
    return t;
}

Table operatorTable(const std::vector<OperatorRow>& operators) {
    Table t{{},
            {QStringLiteral("账号"), QStringLiteral("用户名"), QStringLiteral("新建项目"), QStringLiteral("抽取次数"),
             QStringLiteral("放弃次数"), QStringLiteral("重新抽取"), QStringLiteral("重抽比例")},
            {}};
    for (const OperatorRow& o : operators)
        t.rows.push_back({{text(o.account), text(o.name), count(o.projects), count(o.draws), count(o.discarded),
                           count(o.redraws), share(o.redrawShare)},
                          o.standsOut});
    return t;
}

sheets::Workbook buildStatisticsWorkbook(const Statistics& statistics) {
    sheets::Workbook book;
    // Sheets follow Section order, so each sheet's index matches the screen's tab index.
    for (Section s : {Section::Months, Section::Experts, Section::Fairness, Section::Operators})
        writeSection(book, statistics, s, true);
    return book;
}

sheets::Workbook buildSectionWorkbook(const Statistics& statistics, Section section) {
    sheets::Workbook book;
    // A single sheet with tables packed two rows apart and no chart space.
    writeSection(book, statistics, section, false);
    return book;
}

} // namespace rules::stats
