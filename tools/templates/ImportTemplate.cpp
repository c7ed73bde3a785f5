// ExpertMsg_Plate.xlsx: the empty expert import sheet. The first sheet has the
// 24 columns A to X with headings in row 1; the coded columns offer drop-down
// lists of "code name" items (such as "01 华北"), so that the sheet can be
// filled in without knowing the codes. The lists live on a hidden second sheet.

#include "Templates.h"

#include "data/NewDatabase.h"
#include "data/ValueHelpers.h"

#include <QByteArray>
#include <QStringList>
#include <cstdio>
#include <vector>
#include <xlsxwriter.h>

namespace templates {
namespace {

struct Column {
    const char* heading;
    double width;
    const char* hint; // input message shown in the cell; nullptr for none
};

// Column order A..X is the order the import reads.
const Column kColumns[24] = {
    {"姓名", 10, "必填。第一个姓名为空的行表示数据结束。"},
    {"性别", 6, nullptr},
    {"出生日期", 12, nullptr},
    {"所在省份", 12, nullptr},
    {"学历", 13, nullptr},
    {"毕业院校", 18, nullptr},
    {"毕业时间", 11, nullptr},
    {"所学专业", 14, nullptr},
    {"工作单位", 22, nullptr},
    {"职务", 10, nullptr},
    {"职称", 19, nullptr},
    {"从事专业", 14, nullptr},
    {"专家类别", 13, nullptr},
    {"参评类别", 11, nullptr},
    {"参评专业", 13, nullptr},
    {"电话", 14, nullptr},
    {"传真", 14, nullptr},
    {"手机", 14, nullptr},
    {"电子邮件", 22, "不超过50个字节（一个汉字算两个字节）。"},
    {"通讯地址", 26, "不超过255个字节。"},
    {"邮政编码", 9, "不超过10个字节。"},
    {"工作简历", 30, "不超过255个字节。"},
    {"工程业绩", 30, "不超过255个字节。"},
    {"主要著作", 30, "不超过255个字节。"},
};

struct CodeList {
    int column; // 0-based sheet column
    const char* title; // input title
    QStringList items; // "01 name", ...
};

// "01 name" items for the rows of a delivered lookup table, the catch-all row
// (position 0) left out: the code is the row's position.
QStringList lookupItems(const QString& table) {
    const QStringList& names = data::deliveredLookupNames(table);
    QStringList items;
    for (qsizetype i = 1; i < names.size(); ++i)
        items << data::PositionCode(i, 2) + QLatin1Char(' ') + names.at(i);
    return items;
}

QStringList categoryItems() {
    const QStringList& names = data::deliveredExpertTypes();
    QStringList items;
    for (qsizetype i = 0; i < names.size(); ++i)
        items << data::PositionCode(i + 1, 2) + QLatin1Char(' ') + names.at(i);
    return items;
}

bool failed(const char* what, lxw_error e) {
    if (e == LXW_NO_ERROR)
        return false;
    std::fprintf(stderr, "ExpertMsg_Plate.xlsx: %s: %s\n", what, lxw_strerror(e));
    return true;
}

} // namespace

bool writeImportTemplate(const QString& path) {
    constexpr lxw_row_t kLastRow = 1048575; // the last row a sheet has
    const char* kListSheet = "代码";

    lxw_workbook* wb = workbook_new(path.toLocal8Bit().constData());
    if (!wb) {
        std::fprintf(stderr, "ExpertMsg_Plate.xlsx: cannot create %s\n", qPrintable(path));
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, "专家数据导入表");
    lxw_worksheet* codes = workbook_add_worksheet(wb, kListSheet);

    lxw_format* text = workbook_add_format(wb);
    format_set_num_format(text, "@");
    format_set_align(text, LXW_ALIGN_VERTICAL_CENTER);

    lxw_format* heading = workbook_add_format(wb);
    format_set_num_format(heading, "@");
    format_set_bold(heading);
    format_set_bg_color(heading, 0xDCDCDC);
    format_set_border(heading, LXW_BORDER_THIN);
    format_set_align(heading, LXW_ALIGN_CENTER);
    format_set_align(heading, LXW_ALIGN_VERTICAL_CENTER);

    bool bad = false;
    for (int c = 0; c < 24; ++c) {
        bad |= failed("column", worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), kColumns[c].width, text));
        bad |= failed("heading", worksheet_write_string(ws, 0, lxw_col_t(c), kColumns[c].heading, heading));
    }
    worksheet_set_row(ws, 0, 20, heading);
    worksheet_freeze_panes(ws, 1, 0);

    // Free columns that only carry a limit get a hint when a cell is entered.
    for (int c = 0; c < 24; ++c) {
        if (!kColumns[c].hint)
            continue;
        lxw_data_validation dv{};
        dv.validate = LXW_VALIDATION_TYPE_ANY;
        dv.input_title = const_cast<char*>(kColumns[c].heading);
        dv.input_message = const_cast<char*>(kColumns[c].hint);
        bad |= failed("hint", worksheet_data_validation_range(ws, 1, lxw_col_t(c), kLastRow, lxw_col_t(c), &dv));
    }

    // Sex: the two stored values.
    {
        const char* sexes[] = {"男", "女", nullptr};
        lxw_data_validation dv{};
        dv.validate = LXW_VALIDATION_TYPE_LIST;
        dv.value_list = const_cast<char**>(sexes);
        dv.input_title = const_cast<char*>("性别");
        dv.input_message = const_cast<char*>("请选择“男”或“女”；不填为“男”。");
        bad |= failed("sex list", worksheet_data_validation_range(ws, 1, 1, kLastRow, 1, &dv));
    }

    const std::vector<CodeList> lists{
        {3, "所在省份", lookupItems(QStringLiteral("resource_province"))},
        {4, "学历", lookupItems(QStringLiteral("resource_degree"))},
        {10, "职称", lookupItems(QStringLiteral("resource_zhicheng"))},
        {12, "专家类别", categoryItems()},
        {13, "参评类别", lookupItems(QStringLiteral("resource_type"))},
        {14, "参评专业", lookupItems(QStringLiteral("resource_industry"))},
    };
    lxw_format* listHeading = workbook_add_format(wb);
    format_set_bold(listHeading);
    worksheet_set_column(codes, 0, lxw_col_t(lists.size() - 1), 20, text);
    for (size_t k = 0; k < lists.size(); ++k) {
        const CodeList& list = lists[k];
        const lxw_col_t col = lxw_col_t(k);
        worksheet_write_string(codes, 0, col, list.title, listHeading);
        for (qsizetype i = 0; i < list.items.size(); ++i)
            bad |= failed("code", worksheet_write_string(codes, lxw_row_t(i + 1), col,
                                                         list.items.at(i).toUtf8().constData(), text));
        const QString letter(QChar(u'A' + int(k)));
        const QByteArray range = QStringLiteral("='%1'!$%2$2:$%2$%3")
                                     .arg(QString::fromUtf8(kListSheet), letter)
                                     .arg(list.items.size() + 1)
                                     .toUtf8();
        const QByteArray hint = QStringLiteral("请从列表中选择；不填为“%1”。").arg(list.items.value(0)).toUtf8();
        lxw_data_validation dv{};
        dv.validate = LXW_VALIDATION_TYPE_LIST_FORMULA;
        dv.value_formula = const_cast<char*>(range.constData());
        dv.input_title = const_cast<char*>(list.title);
        dv.input_message = const_cast<char*>(hint.constData());
        dv.error_title = const_cast<char*>(list.title);
        dv.error_message = const_cast<char*>("请从列表中选择，或填写以两位数字代码开头的内容。");
        dv.error_type = LXW_VALIDATION_ERROR_TYPE_WARNING;
        bad |= failed("code list", worksheet_data_validation_range(ws, 1, lxw_col_t(list.column), kLastRow,
                                                                   lxw_col_t(list.column), &dv));
    }
    worksheet_hide(codes);
    worksheet_activate(ws);

    const lxw_error closed = workbook_close(wb);
    return !failed("write", closed) && !bad;
}

} // namespace templates
