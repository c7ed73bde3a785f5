/*
 * Saves a Workbook as an .xlsx file through libxlsxwriter. saveXlsx checks the path and every
 * sheet name, creates a workbook on a temporary file beside the target, and passes each sheet to
 * writeSheet. writeSheet writes merges, cell values with formats, column widths, row heights and
 * page setup, then calls writeCharts. One FormatTable is shared by all sheets, so each distinct
 * CellFormat becomes one lxw_format owned by the workbook. The first error text from any sheet
 * ends the save; only after workbook_close succeeds is the file synced, given permissions and
 * renamed over the target.
 */
#include "sheets/XlsxWriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>

#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace sheets {

namespace {

// Excel's limit on sheet name length, checked in sheetNameProblem before libxlsxwriter sees the
// name.
constexpr int kMaxSheetNameLength = 31;
// Longest header or footer text accepted; writeSheet refuses a longer one with an error instead of
// cutting it.
constexpr int kMaxHeaderFooterLength = 255;
// Excel's standard column width in characters; a sheet default that differs from it by more than
// 0.005 is written out column by column.
constexpr double kExcelDefaultColumnWidth = 8.43;

// Drops the alpha byte of the QRgb so only 0xRRGGBB reaches libxlsxwriter: opaque red 0xFFFF0000
// becomes 0xFF0000.
lxw_color_t rgb(const QColor& c) { return lxw_color_t(c.rgb() & 0xFFFFFF); }

// BorderStyle::None, and any value not listed, falls through to LXW_BORDER_NONE.
uint8_t borderStyle(BorderStyle s) {
    switch (s) {
    case BorderStyle::Thin:
        return LXW_BORDER_THIN;
    case BorderStyle::Medium:
        return LXW_BORDER_MEDIUM;
    case BorderStyle::Thick:
        return LXW_BORDER_THICK;
    case BorderStyle::Dashed:
        return LXW_BORDER_DASHED;
    case BorderStyle::Dotted:
        return LXW_BORDER_DOTTED;
    case BorderStyle::Double:
        return LXW_BORDER_DOUBLE;
    case BorderStyle::Hair:
        return LXW_BORDER_HAIR;
    case BorderStyle::None:
        break;
    }
    return LXW_BORDER_NONE;
}

// Why a sheet name cannot be saved, or an empty string when it can.
QString sheetNameProblem(const QString& name) {
    // A name of nothing but spaces counts as empty.
    if (name.trimmed().isEmpty())
        return QStringLiteral("工作表名称不能为空。");
    // QString::size counts UTF-16 code units, so a character outside the Basic Multilingual Plane
    // uses two of the 31.
    if (name.size() > kMaxSheetNameLength)
        return QStringLiteral("工作表名称“%1”超过 31 个字符。").arg(name);
    // Rejects the name at the first of the seven characters found.
    for (QChar c : name)
        if (QStringView(u"[]:*?/\\").contains(c))
            return QStringLiteral("工作表名称“%1”含有不允许的字符（: \\ / ? * [ ]）。").arg(name);
    if (name.startsWith(u'\'') || name.endsWith(u'\''))
        return QStringLiteral("工作表名称“%1”不能以单引号开头或结尾。").arg(name);
    return {};
}

// One lxw_format per distinct CellFormat across the workbook.
class FormatTable {
public:
    // Formats are created by the workbook and freed with it; the table only keeps pointers, valid
    // while `wb` is.
    explicit FormatTable(lxw_workbook* wb) : m_wb(wb) {}

    // The default CellFormat maps to nullptr, which libxlsxwriter writes with its default format,
    // so plain cells add no format. Because saveXlsx shares one table, equal formats on different
    // sheets reuse one lxw_format.
    lxw_format* get(const CellFormat& f) {
        if (f == CellFormat{})
            return nullptr;
        auto it = m_formats.constFind(f);
        if (it != m_formats.constEnd())
            return it.value();
        // A failed creation is cached as nullptr as well, so later cells with that format are
        // written plain without retrying.
        lxw_format* x = create(f);
        m_formats.insert(f, x);
        return x;
    }

private:
    lxw_format* create(const CellFormat& f) {
        // Each field is compared with a default-constructed CellFormat and set only when it
        // differs; font name and size also skip empty or non-positive values.
        const CellFormat plain;
        lxw_format* x = workbook_add_format(m_wb);
        if (!x)
            return nullptr;
        if (f.fontName != plain.fontName && !f.fontName.isEmpty())
            format_set_font_name(x, f.fontName.toUtf8().constData());
        if (f.fontSize != plain.fontSize && f.fontSize > 0)
            format_set_font_size(x, f.fontSize);
        if (f.bold)
            format_set_bold(x);
        if (f.italic)
            format_set_italic(x);
        if (f.underline)
            format_set_underline(x, LXW_UNDERLINE_SINGLE);
        if (f.fontColor.isValid())
            format_set_font_color(x, rgb(f.fontColor));
        // HAlign::General sets no horizontal alignment, leaving Excel's general alignment.
        switch (f.hAlign) {
        case HAlign::Left:
            format_set_align(x, LXW_ALIGN_LEFT);
            break;
        case HAlign::Center:
            format_set_align(x, LXW_ALIGN_CENTER);
            break;
        case HAlign::Right:
            format_set_align(x, LXW_ALIGN_RIGHT);
            break;
        case HAlign::General:
            break;
        }
        switch (f.vAlign) {
        case VAlign::Top:
            format_set_align(x, LXW_ALIGN_VERTICAL_TOP);
            break;
        case VAlign::Center:
            format_set_align(x, LXW_ALIGN_VERTICAL_CENTER);
            break;
        case VAlign::Bottom:
            break; // Excel's default
        }
        if (f.wrapText)
            format_set_text_wrap(x);
        // A fill colour takes effect only with a pattern, so a solid pattern is set first and the
        // colour becomes the background of that pattern.
        if (f.fillColor.isValid()) {
            format_set_pattern(x, LXW_PATTERN_SOLID);
            format_set_bg_color(x, rgb(f.fillColor));
        }
        // A table of the four sides lets one loop set style and colour; a side whose style is None
        // gets no colour either, even when its colour is valid.
        const struct {
            const BorderLine& line;
            void (*style)(lxw_format*, uint8_t);
            void (*color)(lxw_format*, lxw_color_t);
        } sides[] = {{f.left, format_set_left, format_set_left_color},
                     {f.right, format_set_right, format_set_right_color},
                     {f.top, format_set_top, format_set_top_color},
                     {f.bottom, format_set_bottom, format_set_bottom_color}};
        for (const auto& side : sides) {
            if (side.line.style == BorderStyle::None)
                continue;
            side.style(x, borderStyle(side.line.style));
            if (side.line.color.isValid())
                side.color(x, rgb(side.line.color));
        }
        // The number format is set only when non-empty and different from the default's.
        if (!f.numberFormat.isEmpty() && f.numberFormat != plain.numberFormat)
            format_set_num_format(x, f.numberFormat.toUtf8().constData());
        return x;
    }

    lxw_workbook* m_wb;
    QHash<CellFormat, lxw_format*> m_formats;
};

QString lxwError(lxw_error err) { return QString::fromUtf8(lxw_strerror(err)); }

// "='统计 按月'!$B$4:$B$15": a range of `sheet` as chart formulas name it.
QByteArray chartRange(const QString& sheet, const CellRange& r) {
    QString quoted = sheet;
    quoted.replace(u'\'', QStringLiteral("''"));
    const auto cell = [](int row, int col) { return QStringLiteral("$%1$%2").arg(columnName(col)).arg(row + 1); };
    return (QStringLiteral("='%1'!").arg(quoted) + cell(r.firstRow, r.firstCol) + u':' + cell(r.lastRow, r.lastCol))
        .toUtf8();
}

// A series must name one row or one column of values, and labels of the same length.
bool seriesIsValid(const ChartSeries& s) {
    // A range is a line when valid and one row or one column high; a single cell passes. Values
    // B4:B15 (12 cells) accept categories A4:A15 but refuse A4:A14; invalid categories mean no
    // labels and are accepted.
    const auto line = [](const CellRange& r) { return r.isValid() && (r.rowCount() == 1 || r.columnCount() == 1); };
    if (!line(s.values))
        return false;
    const int n = std::max(s.values.rowCount(), s.values.columnCount());
    return !s.categories.isValid()
           || (line(s.categories) && std::max(s.categories.rowCount(), s.categories.columnCount()) == n);
}

// The font struct wants a non-const char*, so the name lives in a static array whose pointer stays
// valid for the life of the program.
void setChartFont(lxw_chart_font* font) {
    static char name[] = "宋体";
    font->name = name;
}

// Writes the charts of one sheet; returns an error text or an empty string.
QString writeCharts(lxw_workbook* wb, lxw_worksheet* ws, const Sheet& sheet) {
    // The first chart with a problem returns its error; charts after it are not written.
    for (const Chart& c : sheet.charts()) {
        const QString shownTitle = c.title.isEmpty() ? QStringLiteral("图表") : c.title;
        if (c.series.empty() || !c.anchor.isValid() || c.width <= 0 || c.height <= 0)
            return QStringLiteral("工作表“%1”的图表“%2”没有数据或位置无效。").arg(sheet.name(), shownTitle);
        // Line charts stay line charts; every other ChartType is written as a column chart.
        lxw_chart* chart = workbook_add_chart(wb, c.type == ChartType::Line ? LXW_CHART_LINE : LXW_CHART_COLUMN);
        if (!chart)
            return QStringLiteral("工作表“%1”的图表“%2”无法保存（内存不足）。").arg(sheet.name(), shownTitle);
        for (const ChartSeries& s : c.series) {
            if (!seriesIsValid(s))
                return QStringLiteral("工作表“%1”的图表“%2”的数据区域无效。").arg(sheet.name(), shownTitle);
            const QByteArray categories =
                s.categories.isValid() ? chartRange(sheet.name(), s.categories) : QByteArray();
            const QByteArray values = chartRange(sheet.name(), s.values);
            lxw_chart_series* series =
                chart_add_series(chart, categories.isEmpty() ? nullptr : categories.constData(), values.constData());
            if (!series)
                return QStringLiteral("工作表“%1”的图表“%2”的数据区域无效。").arg(sheet.name(), shownTitle);
            if (!s.name.isEmpty())
                chart_series_set_name(series, s.name.toUtf8().constData());
        }
        // One base font serves axis names, category labels and the legend; the title uses a copy
        // of it at size 12.
        lxw_chart_font font{};
        setChartFont(&font);
        if (!c.title.isEmpty()) {
            chart_title_set_name(chart, c.title.toUtf8().constData());
            lxw_chart_font titleFont = font;
            titleFont.size = 12;
            chart_title_set_name_font(chart, &titleFont);
        }
        if (!c.categoryTitle.isEmpty()) {
            chart_axis_set_name(chart->x_axis, c.categoryTitle.toUtf8().constData());
            chart_axis_set_name_font(chart->x_axis, &font);
        }
        if (!c.valueTitle.isEmpty()) {
            chart_axis_set_name(chart->y_axis, c.valueTitle.toUtf8().constData());
            chart_axis_set_name_font(chart->y_axis, &font);
        }
        if (!c.valueFormat.isEmpty())
            chart_axis_set_num_format(chart->y_axis, c.valueFormat.toUtf8().constData());
        chart_axis_set_num_font(chart->x_axis, &font);
        chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
        chart_legend_set_font(chart, &font);
        lxw_chart_options options{};
        // Scales are relative to libxlsxwriter's default chart size of 480 × 288 pixels: a width
        // of 720 gives x_scale 1.5.
        options.x_scale = c.width / 480.0;
        options.y_scale = c.height / 288.0;
        const lxw_error err =
            worksheet_insert_chart_opt(ws, lxw_row_t(c.anchor.row), lxw_col_t(c.anchor.col), chart, &options);
        if (err != LXW_NO_ERROR)
            return QStringLiteral("工作表“%1”的图表“%2”无法保存（%3）。").arg(sheet.name(), shownTitle, lxwError(err));
    }
    return {};
}

// Writes one sheet; returns an error text or an empty string.
QString writeSheet(lxw_workbook* wb, lxw_worksheet* ws, const Sheet& sheet, FormatTable& formats) {
    // Merges first with no text and no format; the cells written below then give
    // every cell of the merge its own value and format.
    for (const CellRange& m : sheet.merges()) {
        // An empty string with no format, so the merge adds nothing that the per-cell writes below
        // would have to override.
        const lxw_error err = worksheet_merge_range(ws, lxw_row_t(m.firstRow), lxw_col_t(m.firstCol),
                                                    lxw_row_t(m.lastRow), lxw_col_t(m.lastCol), "", nullptr);
        if (err != LXW_NO_ERROR)
            return QStringLiteral("工作表“%1”的合并单元格 %2 无法保存（%3）。")
                .arg(sheet.name(), rangeRefName(m), lxwError(err));
    }

    const int rows = sheet.rowCount();
    const int cols = sheet.columnCount();
    // byId caches the lxw_format for each of the sheet's format ids; `known` tells an id not yet
    // looked up from one that gave nullptr. Id 0 and ids out of range use the default format.
    std::vector<lxw_format*> byId(size_t(sheet.formatCount()), nullptr);
    std::vector<bool> known(byId.size(), false);
    auto formatFor = [&](int id) -> lxw_format* {
        if (id <= 0 || size_t(id) >= byId.size())
            return nullptr;
        if (!known[size_t(id)]) {
            byId[size_t(id)] = formats.get(sheet.formatById(id));
            known[size_t(id)] = true;
        }
        return byId[size_t(id)];
    };

    // Every cell of the rowCount × columnCount grid: a number is written as a number, other
    // non-empty text as a string, an empty cell as a blank only when it has a format, and
    // otherwise nothing at all.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < cols; ++c) {
            const QString value = sheet.value(r, c);
            lxw_format* fmt = formatFor(sheet.formatId(r, c));
            lxw_error err = LXW_NO_ERROR;
            if (const std::optional<double> number = sheet.number(r, c))
                err = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), *number, fmt);
            else if (!value.isEmpty())
                err = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), value.toUtf8().constData(), fmt);
            else if (fmt)
                err = worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), fmt);
            // Over-long text gets its own message naming the cell; any other library error is
            // reported with libxlsxwriter's text.
            if (err == LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED)
                return QStringLiteral("工作表“%1”的单元格 %2 文字太长（最多 32767 个字符）。")
                    .arg(sheet.name(), cellRefName(r, c));
            if (err != LXW_NO_ERROR)
                return QStringLiteral("工作表“%1”的单元格 %2 无法保存（%3）。")
                    .arg(sheet.name(), cellRefName(r, c), lxwError(err));
        }
    }

    // Column widths, in runs of equal width. Excel files have no way to change the
    // default width itself, so a non-standard default is written out column by column.
    const bool customDefault = std::abs(sheet.defaultColumnWidth() - kExcelDefaultColumnWidth) > 0.005;
    // With a custom default every used column needs a width, so the run starts at cols - 1; the
    // search downward from the last column then extends it to the highest column with its own
    // width. Default 10, 5 columns and a custom width at column 20 give lastWidthCol 20.
    int lastWidthCol = customDefault ? cols - 1 : -1;
    for (int c = kMaxColumns - 1; c > lastWidthCol; --c)
        if (sheet.hasCustomColumnWidth(c)) {
            lastWidthCol = c;
            break;
        }
    // Consecutive columns with the same write flag and width form one run: columns 0–2 custom at
    // 12 and column 3 uncustomised give one call for 0–2 and none for 3.
    for (int c = 0; c <= lastWidthCol;) {
        const bool write = customDefault || sheet.hasCustomColumnWidth(c);
        const double width = sheet.columnWidth(c);
        int end = c;
        while (end + 1 <= lastWidthCol && (customDefault || sheet.hasCustomColumnWidth(end + 1)) == write
               && sheet.columnWidth(end + 1) == width)
            ++end;
        if (write) {
            // A width of 0 marks a hidden column; the first field of lxw_row_col_options is the
            // hidden flag.
            lxw_row_col_options hidden{1, 0, 0};
            worksheet_set_column_opt(ws, lxw_col_t(c), lxw_col_t(end), width, nullptr, width == 0 ? &hidden : nullptr);
        }
        c = end + 1;
    }

    // 15 points is Excel's standard row height, so only another default is written; LXW_FALSE
    // keeps unused rows visible.
    if (std::abs(sheet.defaultRowHeight() - 15.0) > 0.001)
        worksheet_set_default_row(ws, sheet.defaultRowHeight(), LXW_FALSE);
    // Only rows below rowCount are examined for a custom height.
    for (int r = 0; r < rows; ++r) {
        if (!sheet.hasCustomRowHeight(r))
            continue;
        const double h = sheet.rowHeight(r);
        lxw_row_col_options hidden{1, 0, 0};
        // A hidden row is written with the default height and the hidden flag, so it has a usable
        // height when shown again.
        worksheet_set_row_opt(ws, lxw_row_t(r), h == 0 ? sheet.defaultRowHeight() : h, nullptr,
                              h == 0 ? &hidden : nullptr);
    }

    const PageSetup& page = sheet.pageSetup();
    if (page.orientation == Orientation::Landscape)
        worksheet_set_landscape(ws);
    else
        worksheet_set_portrait(ws);
    // Paper codes 1–255 fit the uint8_t the call takes; any other value leaves the paper
    // unchanged.
    if (page.paperSize > 0 && page.paperSize < 256)
        worksheet_set_paper(ws, uint8_t(page.paperSize));
    const PageMargins& m = page.margins;
    worksheet_set_margins(ws, m.left, m.right, m.top, m.bottom);
    const PageMargins plainMargins;
    // A header or footer is skipped only when its text is empty and its margin is the default; a
    // changed margin alone writes empty text so the margin is kept.
    for (auto [text, margin, isHeader] :
         {std::tuple{page.header, m.header, true}, std::tuple{page.footer, m.footer, false}}) {
        const double plainMargin = isHeader ? plainMargins.header : plainMargins.footer;
        if (text.isEmpty() && margin == plainMargin)
            continue;
        if (text.size() > kMaxHeaderFooterLength)
            return QStringLiteral("工作表“%1”的%2太长（最多 255 个字符）。")
                .arg(sheet.name(), isHeader ? QStringLiteral("页眉") : QStringLiteral("页脚"));
        lxw_header_footer_options opts{};
        opts.margin = margin;
        const QByteArray utf8 = text.toUtf8();
        const lxw_error err = isHeader ? worksheet_set_header_opt(ws, utf8.constData(), &opts)
                                       : worksheet_set_footer_opt(ws, utf8.constData(), &opts);
        if (err != LXW_NO_ERROR)
            return QStringLiteral("工作表“%1”的%2无法保存（%3）。")
                .arg(sheet.name(), isHeader ? QStringLiteral("页眉") : QStringLiteral("页脚"), lxwError(err));
    }
    // Fit to pages wins over scale; page counts are clamped to 0–32767 to fit the uint16_t. A
    // scale is written only between 10 and 400 and when it is not 100.
    if (page.fitToPage)
        worksheet_fit_to_pages(ws, uint16_t(std::clamp(page.fitToWidth, 0, 32767)),
                               uint16_t(std::clamp(page.fitToHeight, 0, 32767)));
    else if (page.scale != 100 && page.scale >= 10 && page.scale <= 400)
        worksheet_set_print_scale(ws, uint16_t(page.scale));
    if (page.centerHorizontally)
        worksheet_center_horizontally(ws);
    if (page.centerVertically)
        worksheet_center_vertically(ws);
    if (page.printArea && page.printArea->isValid()) {
        const CellRange& a = *page.printArea;
        worksheet_print_area(ws, lxw_row_t(a.firstRow), lxw_col_t(a.firstCol), lxw_row_t(a.lastRow),
                             lxw_col_t(a.lastCol));
    }
    if (page.printTitleRows && page.printTitleRows->isValid())
        worksheet_repeat_rows(ws, lxw_row_t(page.printTitleRows->first), lxw_row_t(page.printTitleRows->last));
    // Charts come last, after the cells their ranges refer to have been written.
    return writeCharts(wb, ws, sheet);
}

} // namespace

rules::Outcome saveXlsx(const Workbook& workbook, const QString& path) {
    const QFileInfo target(path);
    // A path with no file name part is shown whole in messages.
    const QString shownName = target.fileName().isEmpty() ? path : target.fileName();
    if (path.isEmpty() || target.fileName().isEmpty())
        return rules::Outcome::failed(QStringLiteral("没有指定保存的文件名。"));
    if (target.isDir())
        return rules::Outcome::failed(QStringLiteral("“%1”是一个文件夹，无法保存为文件。").arg(shownName));
    const QDir dir = target.absoluteDir();
    if (!dir.exists())
        return rules::Outcome::failed(
            QStringLiteral("保存位置“%1”不存在。").arg(QDir::toNativeSeparators(dir.absolutePath())));
    if (workbook.sheetCount() == 0)
        return rules::Outcome::failed(QStringLiteral("工作簿中没有工作表，无法保存。"));

    QSet<QString> names;
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        const QString name = workbook.sheetAt(i)->name();
        const QString problem = sheetNameProblem(name);
        if (!problem.isEmpty())
            return rules::Outcome::failed(problem);
        // Names are compared case-folded, so "Sheet1" and "sheet1" count as duplicates.
        if (names.contains(name.toCaseFolded()))
            return rules::Outcome::failed(QStringLiteral("工作表名称“%1”重复。").arg(name));
        names.insert(name.toCaseFolded());
    }

    // Reserve a unique temporary name beside the target; it is removed unless the
    // finished file is renamed over the target.
    QTemporaryFile temp(dir.filePath(QStringLiteral(".%1.XXXXXX.tmp").arg(target.fileName())));
    // The temporary file sits in the target's folder, e.g. ".report.xlsx.XXXXXX.tmp", so the final
    // rename stays within one file system.
    if (!temp.open())
        return rules::Outcome::failed(QStringLiteral("无法在“%1”中写入文件，请检查文件夹权限或磁盘空间。")
                                          .arg(QDir::toNativeSeparators(dir.absolutePath())));
    const QString tempName = temp.fileName();
    // Closed so libxlsxwriter can create the file itself; QTemporaryFile still removes it on every
    // early return.
    temp.close();

    lxw_workbook_options options{};
    lxw_workbook* wb = workbook_new_opt(QFile::encodeName(tempName).constData(), &options);
    if (!wb)
        return rules::Outcome::failed(QStringLiteral("保存文件“%1”失败：内存不足或无法创建文件。").arg(shownName));

    FormatTable formats(wb);
    for (int i = 0; i < workbook.sheetCount(); ++i) {
        const Sheet& sheet = *workbook.sheetAt(i);
        const QByteArray name = sheet.name().toUtf8();
        const lxw_error nameErr = workbook_validate_sheet_name(wb, name.constData());
        lxw_worksheet* ws = nameErr == LXW_NO_ERROR ? workbook_add_worksheet(wb, name.constData()) : nullptr;
        QString problem;
        if (!ws)
            problem = QStringLiteral("工作表名称“%1”无法使用（%2）。").arg(sheet.name(), lxwError(nameErr));
        else
            problem = writeSheet(wb, ws, sheet, formats);
        if (!problem.isEmpty()) {
            // Freed without closing, so no workbook is written; the temporary file is then removed
            // on return.
            lxw_workbook_free(wb);
            return rules::Outcome::failed(problem);
        }
    }

    const lxw_error closeErr = workbook_close(wb); // also frees the workbook
    if (closeErr != LXW_NO_ERROR)
        return rules::Outcome::failed(QStringLiteral("保存文件“%1”失败：写入时出错（%2）。请检查磁盘空间和权限。")
                                          .arg(shownName, lxwError(closeErr)));

    // The temporary file is private to the user; give the result the target's
    // permissions, or those of an ordinary new file.
    const QFileDevice::Permissions perms =
        target.exists() ? QFile::permissions(path)
                        : (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                           | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    // The result of setting permissions is not checked; the save goes on either way.
    QFile::setPermissions(tempName, perms);

    // The finished file reaches the disk before it takes the target's name, so
    // a crash never leaves a named but empty or half-written workbook.
    {
        QFile written(tempName);
        // The file is reopened only to get a descriptor for fsync; a failure returns with errno's
        // text and the temporary file is removed.
        if (!written.open(QIODevice::ReadWrite) || ::fsync(written.handle()) != 0)
            return rules::Outcome::failed(QStringLiteral("保存文件“%1”失败：写入时出错（%2）。请检查磁盘空间和权限。")
                                              .arg(shownName, QString::fromLocal8Bit(std::strerror(errno))));
    }

    std::error_code ec;
    // std::filesystem::rename replaces an existing target in one step, so readers see either the
    // old workbook or the new one.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(tempName).toStdString()),
                            std::filesystem::path(QFile::encodeName(target.absoluteFilePath()).toStdString()), ec);
    if (ec)
        return rules::Outcome::failed(
            QStringLiteral("保存文件“%1”失败：无法替换原文件，文件可能正被其他程序打开。").arg(shownName));
    // The temporary name now refers to nothing of ours; turning auto-removal off keeps the
    // destructor from deleting anything at that path.
    temp.setAutoRemove(false);
    // The new name itself is made durable with the folder.
    if (const int folder = ::open(QFile::encodeName(dir.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
        folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    // A failure to open or sync the folder does not fail the save; the file already holds its
    // final name.
    return rules::Outcome::done();
}

} // namespace sheets
