// ProExpert_Plate.xlsx: the printable sheet of one project and its drawn
// experts. The reports fill D3-D8, I6, I7, N7 and the expert rows from row 15
// (ten prepared rows, 15 to 24, formatted alike); rows are added or removed
// there, so everything below the table moves with it.
#include "Templates.h"

#include <xlsxwriter.h>

namespace templates {

namespace {
// Every format made by makeFormat() uses this font.
constexpr const char* kFont = "宋体";

// All formats get the text number format "@", so values filled in later stay as text, and all are
// vertically centred; callers then add or override settings, as memo does with top alignment.
lxw_format* makeFormat(lxw_workbook* wb, double size, bool bold, uint8_t align, bool border) {
    lxw_format* f = workbook_add_format(wb);
    format_set_font_name(f, kFont);
    format_set_font_size(f, size);
    if (bold)
        format_set_bold(f);
    format_set_align(f, align);
    format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
    format_set_num_format(f, "@");
    if (border)
        format_set_border(f, LXW_BORDER_THIN);
    return f;
}
} // namespace

// Returns false at once if the workbook cannot be created. After that, only the result of
// workbook_close() decides the outcome; errors from the individual calls are not collected.
bool writeProjectTemplate(const QString& path) {
    lxw_workbook* wb = workbook_new(path.toLocal8Bit().constData());
    if (!wb)
        return false;
    lxw_worksheet* ws = workbook_add_worksheet(wb, "项目专家表");

    lxw_format* title = makeFormat(wb, 18, true, LXW_ALIGN_CENTER, false);
    lxw_format* label = makeFormat(wb, 11, true, LXW_ALIGN_RIGHT, false);
    lxw_format* value = makeFormat(wb, 11, false, LXW_ALIGN_LEFT, false);
    format_set_bottom(value, LXW_BORDER_THIN);
    lxw_format* memo = makeFormat(wb, 11, false, LXW_ALIGN_LEFT, false);
    format_set_text_wrap(memo);
    format_set_align(memo, LXW_ALIGN_VERTICAL_TOP);
    format_set_border(memo, LXW_BORDER_THIN);
    lxw_format* section = makeFormat(wb, 12, true, LXW_ALIGN_LEFT, false);
    lxw_format* head = makeFormat(wb, 11, true, LXW_ALIGN_CENTER, true);
    format_set_bg_color(head, 0xDCDCDC);
    lxw_format* cell = makeFormat(wb, 11, false, LXW_ALIGN_CENTER, true);
    lxw_format* signLabel = makeFormat(wb, 11, false, LXW_ALIGN_RIGHT, false);
    lxw_format* signLine = makeFormat(wb, 11, false, LXW_ALIGN_CENTER, false);
    format_set_bottom(signLine, LXW_BORDER_THIN);
    lxw_format* note = makeFormat(wb, 9, false, LXW_ALIGN_LEFT, false);
    format_set_font_color(note, 0x595959);

    // Column widths A..T.
    const double widths[] = {1.5, 6, 9, 5, 6, 7, 4, 11, 7, 4, 9, 6, 8, 9, 4, 7, 9, 6, 9, 6};
    // Twenty widths, one for each column A..T. Column A is a narrow margin, and the title, labels
    // and tables start at B.
    for (int c = 0; c < 20; ++c)
        worksheet_set_column(ws, c, c, widths[c], nullptr);

    worksheet_set_row(ws, 0, 36, nullptr);
    // Row and column indexes here are zero-based: (0, 1)–(0, 19) is B1:T1.
    worksheet_merge_range(ws, 0, 1, 0, 19, "评标专家抽取登记表", title);
    worksheet_set_row(ws, 1, 10, nullptr);

    // Project block: labels in B:C, values from D (rows 3 to 8).
    struct Line {
        int row;
        const char* text;
        int first, last; // value columns
    };
    // Index 2 is sheet row 3, and columns 3..19 are D..T. Creation time and department stop at G,
    // leaving H..T of rows 6 and 7 for the labels and values written below.
    const Line lines[] = {{2, "项目名称：", 3, 19},
                          {3, "标段名称：", 3, 19},
                          {4, "业主名称：", 3, 19},
                          {5, "创建时间：", 3, 6},
                          {6, "部门名称：", 3, 6}};
    for (const Line& l : lines) {
        worksheet_set_row(ws, l.row, 22, nullptr);
        worksheet_merge_range(ws, l.row, 1, l.row, 2, l.text, label);
        worksheet_merge_range(ws, l.row, l.first, l.row, l.last, "", value);
    }
    worksheet_write_string(ws, 5, 7, "完成时间：", label); // H6
    worksheet_merge_range(ws, 5, 8, 5, 19, "", value); // I6
    worksheet_write_string(ws, 6, 7, "部门经理：", label); // H7
    worksheet_merge_range(ws, 6, 8, 6, 11, "", value); // I7
    worksheet_write_string(ws, 6, 12, "建项人：", label); // M7
    worksheet_merge_range(ws, 6, 13, 6, 19, "", value); // N7
    worksheet_merge_range(ws, 7, 1, 7, 2, "项目描述：", label);
    // The description label takes only row 8, while its memo cell D8:T10 spans rows 8 to 10 and
    // wraps from the top.
    for (int r = 7; r <= 9; ++r)
        worksheet_set_row(ws, r, 20, nullptr);
    worksheet_merge_range(ws, 7, 3, 9, 19, "", memo); // D8

    worksheet_set_row(ws, 10, 10, nullptr);
    worksheet_set_row(ws, 11, 10, nullptr);
    worksheet_set_row(ws, 12, 24, nullptr);
    worksheet_merge_range(ws, 12, 1, 12, 19, "抽取专家名单", section);

    // Expert table: header row 14, prepared rows 15 to 24.
    struct Col {
        int first, last;
        const char* head;
    };
    const Col cols[] = {{1, 1, "序号"},   {2, 3, "姓名"},       {4, 4, "性别"},
                        {5, 6, "省份"},   {7, 9, "专家类别"},   {10, 14, "从事专业"},
                        {15, 15, "性质"}, {16, 17, "电话号码"}, {18, 19, "手机号码"}};
    worksheet_set_row(ws, 13, 24, nullptr);
    // Indexes 13..23 are sheet rows 14 to 24: the grey header, then ten prepared rows with empty
    // bordered cells, so the borders print before any value is filled in.
    for (int r = 13; r <= 23; ++r) {
        if (r > 13)
            worksheet_set_row(ws, r, 21, nullptr);
        for (const Col& c : cols) {
            lxw_format* f = r == 13 ? head : cell;
            const char* text = r == 13 ? c.head : "";
            // A one-column entry is written directly, because libxlsxwriter refuses to merge a
            // single cell.
            if (c.first == c.last)
                worksheet_write_string(ws, r, c.first, text, f);
            else
                worksheet_merge_range(ws, r, c.first, r, c.last, text, f);
        }
    }

    // Below the table: signatures, then a note.
    worksheet_set_row(ws, 24, 14, nullptr);
    worksheet_set_row(ws, 25, 30, nullptr);
    worksheet_set_row(ws, 26, 30, nullptr);
    worksheet_merge_range(ws, 25, 1, 25, 3, "抽取人（签字）：", signLabel);
    worksheet_merge_range(ws, 25, 4, 25, 8, "", signLine);
    worksheet_merge_range(ws, 25, 10, 25, 12, "监督人（签字）：", signLabel);
    worksheet_merge_range(ws, 25, 13, 25, 17, "", signLine);
    worksheet_merge_range(ws, 26, 1, 26, 3, "部门经理（签字）：", signLabel);
    worksheet_merge_range(ws, 26, 4, 26, 8, "", signLine);
    worksheet_merge_range(ws, 26, 10, 26, 12, "日    期：", signLabel);
    worksheet_merge_range(ws, 26, 13, 26, 17, "      年    月    日", signLine);
    worksheet_set_row(ws, 27, 10, nullptr);
    worksheet_merge_range(ws, 28, 1, 28, 19, "注：本表由评标专家库管理系统生成；专家名单在开标前须严格保密。", note);

    // A4 landscape, one page wide, centred.
    worksheet_set_landscape(ws);
    worksheet_set_paper(ws, 9);
    worksheet_set_margins(ws, 0.5, 0.5, 0.6, 0.6);
    worksheet_center_horizontally(ws);
    // One page wide and 0 pages tall, so height is not limited and a long list runs onto more
    // pages.
    worksheet_fit_to_pages(ws, 1, 0);
    // The print area is A1:T29 as written, ending at the note row.
    worksheet_print_area(ws, 0, 0, 28, 19);
    // Header row 14 repeats at the top of every printed page, and the footer centres "page &P of
    // &N".
    worksheet_repeat_rows(ws, 13, 13);
    worksheet_set_footer(ws, "&C第 &P 页，共 &N 页");
    worksheet_gridlines(ws, LXW_HIDE_ALL_GRIDLINES);

    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace templates
