// The transfer rules without any screen: reading an import sheet, replacing
// the register, and the template download, backup and replacement of the
// database file, each with its accepted case, every refusal with its exact
// message, and failures that leave the file and the caches as they were.
#include "DrawSeeds.h"
#include "LargeSheet.h"
#include "RuleTestSupport.h"
#include "SealedDraws.h"
#include "SheetTestSupport.h"
#include "TestApp.h"
#include "data/Integrity.h"
#include "data/ValueHelpers.h"
#include "draws/rules/DrawRules.h"
#include "experts/rules/ExpertRules.h"
#include "sheets/CellRef.h"
#include "transfer/rules/DatabaseFile.h"
#include "transfer/rules/TransferFiles.h"
#include "transfer/rules/TransferRules.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>

using rules::Outcome;
using namespace rules::transfer;

namespace {

QString S(const char* utf8) { return QString::fromUtf8(utf8); }
QString fixture(const QString& name) { return QStringLiteral(TRANSFER_FIXTURES "/") + name; }

const ImportStamp kStamp{S("管理员甲"), QStringLiteral("2024-05-06")};
const QString kKept = S("原有的专家数据没有改变。");

QByteArray fileHash(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Compares an outcome's text with `expected`, in which %1 stands for
// `shown`; "first|last" gives only the words the text starts and ends with,
// where the middle is the system's own reason.
void compareText(const Outcome& o, const QString& expected, const QString& shown = QString()) {
    if (expected.contains(QLatin1Char('|'))) {
        QVERIFY2(o.text().startsWith(expected.section(QLatin1Char('|'), 0, 0))
                     && o.text().endsWith(expected.section(QLatin1Char('|'), 1)),
                 qPrintable(o.text()));
    } else {
        QCOMPARE(o.text(), expected.contains(QStringLiteral("%1")) ? expected.arg(shown) : expected);
    }
}

// A one-sheet workbook of `rows` from row 1, each cell's text given as XML
// (character references and Excel's escapes left to the reader): shared
// strings, or with `inlineStrings` strings held in the cells themselves.
QByteArray importWorkbook(const QList<QList<QByteArray>>& rows, bool inlineStrings,
                          const QList<sheettest::ZipEntry>& extra = {}) {
    QByteArray strings, data;
    int next = 0;
    for (int r = 0; r < rows.size(); ++r) {
        data += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            if (rows[r][c].isEmpty())
                continue;
            const QByteArray ref = "<c r=\"" + sheets::cellRefName(r, c).toLatin1();
            if (inlineStrings) {
                data += ref + "\" t=\"inlineStr\"><is><t>" + rows[r][c] + "</t></is></c>";
            } else {
                strings += "<si><t>" + rows[r][c] + "</t></si>";
                data += ref + "\" t=\"s\"><v>" + QByteArray::number(next++) + "</v></c>";
            }
        }
        data += "</row>";
    }
    return sheettest::valuePackage(strings, data, extra);
}

QList<QByteArray> xmlCells(const QStringList& texts) {
    QList<QByteArray> cells;
    for (const QString& t : texts)
        cells << t.toHtmlEscaped().toUtf8();
    return cells;
}

// The template's headings and one expert in row 2: name "张\x01三", company
// "某\uFFFE所\x1F", as character references in its shared strings; `extra`
// entries besides the package's own.
QByteArray generatedSheet(const QList<sheettest::ZipEntry>& extra = {}) {
    QList<QByteArray> expert(9);
    expert[0] = "张&#x1;三";
    expert[8] = "某&#xFFFE;所&#x1F;";
    return importWorkbook({xmlCells(importHeadings()), expert}, false, extra);
}

// The headings of a project list.
const QStringList kProjectHeadings{S("项目名称"), S("标段"), S("业主"), S("日期")};

// The template's headings with 姓名 and 工作单位 swapped.
QStringList swappedHeadings() {
    QStringList h = importHeadings();
    h.swapItemsAt(0, 8);
    return h;
}

// The template's headings as people retype them: with spaces, ASCII and
// full-width, and a line break.
QStringList retypedHeadings() {
    QStringList h = importHeadings();
    h[0] = S(" 姓　名 ");
    h[2] = S("出生\n日期");
    h[18] = S("电子 邮件");
    return h;
}

// A register of two experts, one drawn for a project, with a log row.
struct Fixture {
    TestApp app;
    QTemporaryDir home;
    std::unique_ptr<data::DataStore> store;

    Fixture() {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        const QString e1 = b->addExpert(S("旧专家一"));
        b->addExpert(S("旧专家二"));
        b->addLink(b->addProject(S("旧项目")), e1);
        b->addLog(e1, QStringLiteral("2024-01-02 03:04:05"), S("被抽取"));
        b->finish();
        store = std::make_unique<data::DataStore>(app.paths);
        store->LoadAll();
    }
};

} // namespace

class TestTransferRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readRegister_data();
    void readRegister();
    void sheetProblems_data();
    void sheetProblems();
    void cellsOverTheirLimit_data();
    void cellsOverTheirLimit();
    void uploadRegister_data();
    void uploadRegister();
    void keepsIdentities_data();
    void keepsIdentities();
    void keepsIdsNamedByDraws_data();
    void keepsIdsNamedByDraws();
    void downloadTemplate_data();
    void downloadTemplate();
    void backup_data();
    void backup();
    void replacement_data();
    void replacement();
    void replacementKeepsEvidence_data();
    void replacementKeepsEvidence();
};

void TestTransferRules::readRegister_data() {
    // A fixture, "large" for a sheet of 1000 rows, "control" for generatedSheet(), or
    // "oversize" for it with an entry that claims 3.75 GB unpacked.
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<bool>("stop"); // the progress asks to stop
    QTest::addColumn<QString>("kind");
    // Done: the note on rows left out; a failure's reason line: exact, or (…) a part of it.
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("records");
    // 赵六 in row 6 follows the empty name of row 5, which has other cells filled.
    const QString leftOut = S("专家数据导入表第 5 行的姓名为空，导入到此为止：从第 5 行起还有 2 行数据不会被导入。");
    QTest::newRow("three experts") << "three.xlsx" << false << "done" << leftOut << 3;
    QTest::newRow("the same from ods") << "three.ods" << false << "done" << leftOut << 3;
    QTest::newRow("a sheet of 1000") << "large" << false << "done" << QString() << 1000;
    QTest::newRow("characters no workbook can hold") << "control" << false << "done" << QString() << 1;
    QTest::newRow("stopped while reading")
        << "large" << true << "refused" << S("上传初始专家数据已取消。原有的专家数据没有改变。") << 0;
    QTest::newRow("no expert in it") << "empty.xlsx" << false << "forbidden" << S("专家数据导入表为空。") << 0;
    QTest::newRow("a bad code")
        << "badcode.xlsx" << false << "failed"
        << S("专家数据导入表第 3 行 K 列（职称）的内容“高级工程师”不是以两位数字代码开头的，请从该列的下拉列表中选择。")
        << 0;
    QTest::newRow("not a workbook") << "make_fixtures.sh" << false << "failed"
                                    << "(make_fixtures.sh)" << 0;
    QTest::newRow("no such file") << "gone.xlsx" << false << "failed"
                                  << "(gone.xlsx)" << 0;
    QTest::newRow("unpacked too large")
        << "oversize" << false << "forbidden" << S("专家数据导入表“oversize.xlsx”太大：解压后有 3841 MB，最大 512 MB。")
        << 0;
    QTest::newRow("a file too large")
        << "huge" << false << "forbidden" << S("专家数据导入表“huge.xlsx”太大（300 MB），最大 100 MB。") << 0;

    // Row 1 must be the template's: another sheet never replaces the register.
    QTest::newRow("姓名 and 工作单位 swapped")
        << "swapped" << false << "forbidden"
        << S("专家数据导入表第 1 行的标题与模板不符：第 A 列应为“姓名”，实际为“工作单位”。请使用下载的专家数据导入表。")
        << 0;
    QTest::newRow("a project list")
        << "projects" << false << "forbidden"
        << S("专家数据导入表第 1 行的标题与模板不符：第 A 列应为“姓名”，实际为“项目名称”。请使用下载的专家数据导入表。")
        << 0;
    QTest::newRow("the last heading missing")
        << "no X" << false << "forbidden"
        << S("专家数据导入表第 1 行的标题与模板不符：第 X 列应为“主要著作”，实际为空。请使用下载的专家数据导入表。") << 0;
    QTest::newRow("no heading row")
        << "no headings" << false << "forbidden"
        << S("专家数据导入表第 1 行的标题与模板不符：第 A 列应为“姓名”，实际为空。请使用下载的专家数据导入表。") << 0;
    QTest::newRow("headings retyped with spaces") << "retyped" << false << "done" << QString() << 3;

    // Strings other programs write: inline in the cells, with Excel's escapes.
    QTest::newRow("20 rows of inline strings") << "inline" << false << "done" << QString() << 20;
    QTest::newRow("escapes in shared strings") << "escaped" << false << "done" << QString() << 20;
}

void TestTransferRules::readRegister() {
    QFETCH(QString, sheet);
    QFETCH(bool, stop);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(int, records);
    QTemporaryDir dir;
    QString path = fixture(sheet);
    const QHash<QString, QStringList> headings{{QStringLiteral("swapped"), swappedHeadings()},
                                               {QStringLiteral("projects"), kProjectHeadings},
                                               {QStringLiteral("no X"), importHeadings().mid(0, 23)},
                                               {QStringLiteral("retyped"), retypedHeadings()}};
    if (sheet == QLatin1String("large")) {
        path = dir.filePath(QStringLiteral("large.xlsx"));
        QVERIFY(transfer_fixtures::writeLargeSheet(path, 1000, importHeadings()));
    } else if (headings.contains(sheet)) {
        path = dir.filePath(QStringLiteral("sheet.xlsx"));
        QVERIFY(transfer_fixtures::writeLargeSheet(path, 3, headings.value(sheet)));
    } else if (sheet == QLatin1String("no headings")) {
        path = dir.filePath(QStringLiteral("sheet.xlsx"));
        QVERIFY(sheettest::writeFile(path, importWorkbook({{}, {"张三"}}, false)));
    } else if (sheet == QLatin1String("inline") || sheet == QLatin1String("escaped")) {
        // The first expert is named "张_x0001_三" (a control character the
        // import drops) and works at "某_x005F_x0001_所" (the text "某_x0001_所").
        QList<QList<QByteArray>> rows{xmlCells(importHeadings())};
        for (int r = 1; r <= 20; ++r) {
            QList<QByteArray> cells = xmlCells(transfer_fixtures::largeSheetRow(r));
            if (r == 1) {
                cells[0] = "张_x0001_三";
                cells[8] = "某_x005F_x0001_所";
            }
            rows << cells;
        }
        path = dir.filePath(sheet + QStringLiteral(".xlsx"));
        QVERIFY(sheettest::writeFile(path, importWorkbook(rows, sheet == QLatin1String("inline"))));
    } else if (sheet == QLatin1String("huge")) {
        // Sparse: the size is only claimed.
        path = dir.filePath(QStringLiteral("huge.xlsx"));
        QFile huge(path);
        QVERIFY(huge.open(QIODevice::WriteOnly) && huge.resize(qint64(300) * 1024 * 1024));
    } else if (sheet == QLatin1String("control") || sheet == QLatin1String("oversize")) {
        path = dir.filePath(sheet + QStringLiteral(".xlsx"));
        const QList<sheettest::ZipEntry> huge{{QStringLiteral("xl/media/image1.png"), "x", -1, 0xF0000000}};
        QVERIFY(sheettest::writeFile(
            path, generatedSheet(sheet == QLatin1String("oversize") ? huge : QList<sheettest::ZipEntry>{})));
    }
    int calls = 0;
    const rules::Result<Records> read = rules::transfer::readRegister(path, kStamp, [&](qsizetype, qsizetype) {
        ++calls;
        return !stop;
    });
    QCOMPARE(kindOf(read.outcome()), kind);
    if (stop)
        QVERIFY(calls > 0);
    if (read.ok()) {
        QCOMPARE(read.outcome().message(), message);
        QCOMPARE(qsizetype(read.value().size()), qsizetype(records));
        QCOMPARE(read.value().front().value(0), QStringLiteral("000001"));
        QCOMPARE(read.value().front().value(29), kStamp.creator);
        // Nothing a later export could not write.
        for (const QStringList& record : read.value())
            for (const QString& value : record)
                QCOMPARE(data::storableText(value), value);
        if (sheet == QLatin1String("control")) {
            QCOMPARE(read.value().front().value(1), S("张三"));
            QCOMPARE(read.value().front().value(13), S("某所"));
        }
        if (sheet == QLatin1String("inline") || sheet == QLatin1String("escaped")) {
            QCOMPARE(read.value().front().value(1), S("张三"));
            QCOMPARE(read.value().front().value(13), S("某_x0001_所"));
            QCOMPARE(read.value().back().value(1), S("专家20"));
            QCOMPARE(read.value().back().value(22), S("13900000020"));
        }
    } else if (kind != QLatin1String("failed")) {
        QCOMPARE(read.outcome().text(), message);
    } else if (message.startsWith(QLatin1Char('('))) {
        const QString text = read.outcome().text();
        QVERIFY2(text.startsWith(S("上传初始专家数据操作失败.\n")) && text.endsWith(QLatin1Char('\n') + kKept)
                     && text.contains(message.mid(1, message.size() - 2)),
                 qPrintable(text));
    } else {
        QCOMPARE(read.outcome().text(), S("上传初始专家数据操作失败.\n") + message + QLatin1Char('\n') + kKept);
    }
}

namespace {
// A sheet row: "name|mobile|birth date|company", then "column=value" for
// any other cell by its 0-based column ("3=山东").
QStringList sheetRow(const QString& spec) {
    const QStringList parts = spec.split(QLatin1Char('|'));
    QStringList cells(24);
    cells[0] = parts.value(0);
    cells[17] = parts.value(1);
    cells[2] = parts.value(2);
    cells[8] = parts.value(3);
    for (qsizetype i = 4; i < parts.size(); ++i)
        cells[parts[i].section(QLatin1Char('='), 0, 0).toInt()] = parts[i].section(QLatin1Char('='), 1);
    return cells;
}

QString codeLine(int row, const char* column, const char* heading, const QString& text) {
    return S("第 %1 行 %2 列（%3）的内容“%4”不是以两位数字代码开头的，请从该列的下拉列表中选择。")
        .arg(row)
        .arg(QLatin1String(column), S(heading), text);
}
} // namespace

// Every problem of a sheet is listed, in sheet order, up to the first 20:
// bad codes, and rows that describe the same person as an earlier row by
// the rule that finds experts in the register. Nothing is imported then.
void TestTransferRules::sheetProblems_data() {
    QTest::addColumn<QStringList>("rows"); // from sheet row 2, see sheetRow()
    QTest::addColumn<QString>("error"); // empty: imported
    const QString head = S("专家数据导入表中有 %1 处错误：\n");
    QTest::newRow("bad codes in two rows, each listed")
        << QStringList{S("甲||||3=山东|10=高级"), S("乙"), S("丙||||4=本科")}
        << head.arg(3) + QStringList{codeLine(2, "D", "所在省份", S("山东")), codeLine(2, "K", "职称", S("高级")),
                                     codeLine(4, "E", "学历", S("本科"))}
                             .join(QLatin1Char('\n'));
    QTest::newRow("same name and mobile, trimmed")
        << QStringList{S("张三|13800000001"), S("李四"), S(" 张三 | 13800000001 |1970-01-01|乙公司")}
        << S("专家数据导入表第 4 行与第 2 行是同一位专家（姓名、手机相同）。");
    QTest::newRow("same name, birth date and company")
        << QStringList{S("张三||1960-01-01|甲公司"), S("张三|13900000002|1960-01-01|甲公司")}
        << S("专家数据导入表第 3 行与第 2 行是同一位专家（姓名、出生日期、工作单位相同）。");
    QTest::newRow("the same name alone is another expert")
        << QStringList{S("张三|13800000001|1960-01-01|甲公司"), S("张三|13900000002|1960-01-01|乙公司")} << QString();
    QTest::newRow("blank values never match") << QStringList{S("张三"), S("张三||1960-01-01"), S("张三|||甲公司")}
                                              << QString();
    QTest::newRow("a third time, named after the first")
        << QStringList{S("张三|13800000001"), S("张三|13800000001"), S("张三|13800000001")}
        << head.arg(2) + S("第 3 行与第 2 行是同一位专家（姓名、手机相同）。\n"
                           "第 4 行与第 2 行是同一位专家（姓名、手机相同）。");
    QTest::newRow("a bad code in a repeated row: both")
        << QStringList{S("张三|13800000001"), S("张三|13800000001|||14=建筑")}
        << head.arg(2) + codeLine(3, "O", "参评专业", S("建筑")) + S("\n第 3 行与第 2 行是同一位专家（姓名、手机相同）。");
    QStringList many, lines;
    for (int i = 0; i < 25; ++i) {
        many << S("专家%1||||3=山东").arg(i);
        if (i < 20)
            lines << codeLine(i + 2, "D", "所在省份", S("山东"));
    }
    QTest::newRow("25 problems: the first 20 listed")
        << many << head.arg(25) + lines.join(QLatin1Char('\n')) + S("\n……共 25 处错误，以上是前 20 处。");
}

void TestTransferRules::sheetProblems() {
    QFETCH(QStringList, rows);
    QFETCH(QString, error);
    QList<QStringList> sheet{importHeadings()};
    for (const QString& spec : rows)
        sheet << sheetRow(spec);
    const ImportRows read = importRows(sheet, kStamp);
    QCOMPARE(read.error, error);
    QCOMPARE(read.records.size(), error.isEmpty() ? size_t(rows.size()) : size_t(0));

    // The same through a workbook and the rule the screen runs.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sheet.xlsx"));
    QList<QList<QByteArray>> cells;
    for (const QStringList& row : sheet)
        cells << xmlCells(row);
    QVERIFY(sheettest::writeFile(path, importWorkbook(cells, true)));
    const rules::Result<Records> rule = rules::transfer::readRegister(path, kStamp);
    if (error.isEmpty()) {
        QVERIFY2(rule.ok(), qPrintable(rule.outcome().text()));
        QCOMPARE(rule.value(), read.records);
    } else {
        QCOMPARE(kindOf(rule.outcome()), QStringLiteral("failed"));
        QCOMPARE(rule.outcome().text(), S("上传初始专家数据操作失败.\n") + error + QLatin1Char('\n') + kKept);
    }
}

namespace {
// The columns stored as the sheet holds them, with their fields: every
// column A..R but the coded ones. S..X are clipped to their limits.
const QList<QPair<int, QString>> kStoredWhole{
    {0, "Name"},          {1, "Sex"},         {2, "birth_date"},        {5, "school_name"},
    {6, "graduate_date"}, {7, "Profession"},  {8, "Company_name"},      {9, "Position"},
    {11, "cong_shi_zhuanye"}, {15, "Telephone"}, {16, "Telefax"},       {17, "Mobile"}};
} // namespace

// A cell longer than its field's byte limit is an error naming row, column
// and limit, for every column the import stores whole and whose field has a
// limit; at the limit it is stored as it is.
void TestTransferRules::cellsOverTheirLimit_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("error"); // empty: stored as it is
    QTest::addColumn<QString>("stored");
    const QString han30 = QString(30, QChar(0x4E2D));
    // Clipped by design, and never an error.
    QTest::newRow("S clipped") << 18 << (QStringLiteral("a") + han30) << QString() << (QStringLiteral("a") + han30.left(24));
    for (const auto& [column, field] : kStoredWhole) {
        const int limit = data::tables::expertMsg.byteLimitOf(field);
        if (limit <= 0)
            continue;
        const QString letter = sheets::columnName(column);
        // Two bytes a character: one more than fits.
        const QString over = QString(limit / 2 + 1, QChar(0x4E2D));
        QTest::addRow("%s over %d bytes", qPrintable(letter), limit)
            << column << over
            << S("专家数据导入表第 2 行 %1 列（%2）的内容“%3”有 %4 个字节，超过了该列 %5 个字节的限制（一个汉字算两个字节）。")
                   .arg(letter, importHeadings().at(column), over.size() > 20 ? over.left(20) + S("……") : over)
                   .arg(data::byteLength(over))
                   .arg(limit)
            << QString();
        // The columns whose values are checked hold no such text (below).
        if (column == 1 || column == 2 || column == 6 || column == 17)
            continue;
        const QString fits = QString(limit, QLatin1Char('7'));
        QTest::addRow("%s at %d bytes", qPrintable(letter), limit) << column << fits << QString() << fits;
    }
    // Values the expert editor refuses are errors too, named like the others.
    auto wrong = [](int column, const QString& cell, const QString& reason) {
        return S("专家数据导入表第 2 行 %1 列（%2）的内容“%3”")
                   .arg(sheets::columnName(column), importHeadings().at(column), cell)
               + reason;
    };
    const QString notADate = S("不是有效的日期。请按 1975-03-08、1975/3/8 或 1975年3月8日 的样式填写，"
                               "也可以只填年月（1975-03）或年份（1975）。");
    QTest::newRow("B not a sex") << 1 << S("未知") << wrong(1, S("未知"), S("不对：性别只能是“男”或“女”。"))
                                 << QString();
    QTest::newRow("B female") << 1 << S("女") << QString() << S("女");
    QTest::newRow("C month 13") << 2 << S("1975年13月40日") << wrong(2, S("1975年13月40日"), notADate) << QString();
    QTest::newRow("C in the future") << 2 << S("2999-01-01") << wrong(2, S("2999-01-01"), S("晚于今天，请检查。"))
                                     << QString();
    QTest::newRow("C of a child") << 2 << S("2020")
                                  << wrong(2, S("2020"), S("不合理：按此日期，年龄不在 18 至 100 岁之间，请检查。"))
                                  << QString();
    QTest::newRow("C as a spreadsheet date, kept") << 2 << S("1975-03-08") << QString() << S("1975-03-08");
    QTest::newRow("C in Chinese, kept as typed") << 2 << S("1975年3月") << QString() << S("1975年3月");
    QTest::newRow("G in the future") << 6 << S("2999") << wrong(6, S("2999"), S("晚于今天，请检查。")) << QString();
    QTest::newRow("R with letters")
        << 17 << S("138abc00000")
        << wrong(17, S("138abc00000"),
                 S("不是有效的手机号码：手机号码是以 1 开头的 11 位数字（数字之间可以有空格或“-”）。"))
        << QString();
    QTest::newRow("R with blanks, stored without") << 17 << S("138 0013 8000") << QString() << S("13800138000");
}

void TestTransferRules::cellsOverTheirLimit() {
    QFETCH(int, column);
    QFETCH(QString, cell);
    QFETCH(QString, error);
    QFETCH(QString, stored);
    QStringList cells = sheetRow(S("甲"));
    cells[column] = cell;
    const ImportRows read = importRows({importHeadings(), cells}, kStamp);
    QCOMPARE(read.error, error);
    if (!error.isEmpty())
        return;
    QCOMPARE(read.records.size(), size_t(1));
    const auto it =
        std::find_if(kStoredWhole.begin(), kStoredWhole.end(), [&](const auto& c) { return c.first == column; });
    const QString field = it == kStoredWhole.end() ? QStringLiteral("email") : it->second;
    QCOMPARE(read.records.front().value(data::tables::expertMsg.fieldIndex(field)), stored);
}

void TestTransferRules::uploadRegister_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // Done, the register as it was is kept beside the database, named in the message.
    QTest::newRow("accepted") << ""
                              << "done" << S("上传初始专家数据处理完成！\n原来的专家库已保存为：%1");
    QTest::newRow("a copy of that time already there")
        << "kept before" << "done" << S("上传初始专家数据处理完成！\n原来的专家库已保存为：%1");
    // The copy is checked as a backup is: one that fails (here a table of
    // the fifteen is missing) is not kept, and nothing is uploaded.
    QTest::newRow("the copy cannot be made")
        << "no copy" << "failed"
        << S("上传初始专家数据操作失败.\n上传前无法保存现在的专家库：|\n原有的专家数据没有改变。");
    QTest::newRow("stopped while writing") << "stop"
                                           << "refused" << S("上传初始专家数据已取消。原有的专家数据没有改变。");
    QTest::newRow("the old register cannot be removed")
        << "fail"
        << "failed" << S("上传初始专家数据操作失败.\n数据库读写失败。\nwrite refused\n原有的专家数据没有改变。");
    QTest::newRow("the third new expert cannot be written")
        << "fail third"
        << "failed" << S("上传初始专家数据操作失败.\n数据库读写失败。\ndisk I/O error\n原有的专家数据没有改变。");
}

void TestTransferRules::uploadRegister() {
    QFETCH(QString, change);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    const rules::Result<Records> read = rules::transfer::readRegister(fixture(QStringLiteral("three.xlsx")), kStamp);
    QVERIFY(read.ok());
    const QDateTime now(QDate(2024, 5, 6), QTime(12, 0, 0));
    const QString folder = QFileInfo(f.app.paths.database()).absolutePath();
    QString kept = folder + S("/ProSys_导入前备份_20240506_120000.mdb");
    if (change == QLatin1String("kept before")) {
        QVERIFY(sheettest::writeFile(kept, "older"));
        kept = folder + S("/ProSys_导入前备份_20240506_120000_2.mdb");
    }
    if (change == QLatin1String("no copy")) {
        data::Database(f.app.paths.database(), data::databaseKey()).exec(QStringLiteral("DROP TABLE org_department"));
        const QByteArray before = fileHash(f.app.paths.database());
        const Outcome o = rules::transfer::uploadRegister(*f.store, read.value(), {}, now);
        QCOMPARE(kindOf(o), kind);
        compareText(o, message);
        QCOMPARE(fileHash(f.app.paths.database()), before);
        QCOMPARE(f.store->expertMsg.count(), 2);
        QCOMPARE(QDir(folder).entryList({S("ProSys_导入前备份_*")}, QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    if (change == QLatin1String("fail")) {
        failWritesTo(f.app.paths, QStringLiteral("expert_msg"));
    } else if (change == QLatin1String("fail third")) {
        data::Database db(f.app.paths.database(), data::databaseKey());
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON expert_msg WHEN NEW.Id = '000003' "
                               "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    }
    const QStringList fileBefore = fileRows(f.app.paths);
    const QStringList cachesBefore = cachedRows(*f.store);

    const Outcome o = rules::transfer::uploadRegister(
        *f.store, read.value(), [&](qsizetype done, qsizetype total) { return change != QLatin1String("stop") || done < total; },
        now);
    QCOMPARE(kindOf(o), kind);
    compareText(o, message, transfer::shownPath(kept));
    if (!o.ok()) {
        QCOMPARE(fileRows(f.app.paths), fileBefore);
        QCOMPARE(cachedRows(*f.store), cachesBefore);
        // An upload that did not happen keeps no copy.
        QCOMPARE(QDir(folder).entryList({S("ProSys_导入前备份_*")}, QDir::Files | QDir::Hidden), QStringList());
        return;
    }
    QCOMPARE(fileRows(data::AppPaths::ofDatabase(kept)), fileBefore);
    data::DataStore fresh(f.app.paths);
    fresh.LoadAll();
    // The sheet's three, numbered after the register, and 旧专家一, whom the
    // project and the log name, kept as "停用".
    QCOMPARE(fresh.expertMsg.count(), 4);
    QCOMPARE(fresh.expertMsg.value(0, QStringLiteral("Name")), S("旧专家一"));
    QCOMPARE(fresh.expertMsg.value(0, QStringLiteral("Status")), S("停用"));
    QStringList first = read.value().front();
    first[0] = QStringLiteral("000003");
    QCOMPARE(fresh.expertMsg.row(1), first);
    // Only the register changed; the screens see the new register at once.
    QCOMPARE(fresh.linkProAppraise.count(), 1);
    QCOMPARE(fresh.linkExpertSeldel.count(), 1);
    QCOMPARE(f.store->expertMsg.count(), 4);
    QCOMPARE(f.store->expertMsg.row(1), fresh.expertMsg.row(1));
}

// An expert of a register or a sheet row as "name|mobile|birth date|company".
struct Person {
    QString name, mobile, birth, company;
    explicit Person(const QString& spec) {
        const QStringList p = spec.split(QLatin1Char('|'));
        name = p.value(0);
        mobile = p.value(1);
        birth = p.value(2);
        company = p.value(3);
    }
    QStringList cells() const { // sheet columns A, C, I and R
        QStringList c(24);
        c[0] = name;
        c[2] = birth;
        c[8] = company;
        c[17] = mobile;
        return c;
    }
};

// Which expert each project link and log row names (by trimmed name; "" for nobody).
QStringList namedByHistory(const data::AppPaths& paths) {
    data::DataStore st(paths);
    st.LoadAll();
    QStringList out;
    for (const data::CachedTable* history : {&st.linkProAppraise, &st.linkExpertSeldel})
        for (qsizetype r = 0; r < history->count(); ++r)
            out << st.expertMsg
                       .lookup(QStringLiteral("Id"), history->value(r, QStringLiteral("User_Id")),
                               QStringLiteral("Name"))
                       .trimmed();
    return out;
}

void TestTransferRules::keepsIdentities_data() {
    QTest::addColumn<QStringList>("experts"); // the register, Ids 000001, 000002, ... in this order
    QTest::addColumn<QStringList>("linked"); // experts drawn for a project
    QTest::addColumn<QStringList>("logged"); // experts with a log row (maybe long deleted)
    QTest::addColumn<QStringList>("sheet");
    QTest::addColumn<QStringList>("ids"); // each sheet row's Id after the upload
    QTest::addColumn<QString>("found"); // each sheet row: + an expert of the register, - a new one
    QTest::addColumn<QList<qsizetype>>("counts"); // updated, added, kept as "停用", removed
    QTest::newRow("updates, adds, keeps and removes")
        << QStringList{"张三|13800000001|1960-01-01|甲公司",
                       "李四||1970-02-02|乙公司",
                       "王五|13800000003",
                       "赵六|13800000004",
                       "钱七|13800000005",
                       "孙八|13800000006"}
        << QStringList{"000001", "000002", "000005"} << QStringList{"000001", "000003", "000009"}
        << QStringList{"张三|13800000001||丙公司", "新人甲|13900000001", "李四||1970-02-02|乙公司", "孙八|13800000006",
                       "新人乙"}
        << QStringList{"000001", "000010", "000002", "000006", "000011"} << "+-++-" << QList<qsizetype>{3, 2, 2, 1};
    QTest::newRow("the same name alone is another expert")
        << QStringList{"张三|13800000001|1960-01-01|甲公司"} << QStringList{"000001"} << QStringList{}
        << QStringList{"张三|13900000009|1960-01-01|乙公司"} << QStringList{"000002"} << "-"
        << QList<qsizetype>{0, 1, 1, 0};
    QTest::newRow("blank values never match")
        << QStringList{"张三"} << QStringList{} << QStringList{"000001"} << QStringList{"张三"} << QStringList{"000002"}
        << "-" << QList<qsizetype>{0, 1, 1, 0};
    QTest::newRow("each expert is found once")
        << QStringList{"张三|13800000001"} << QStringList{"000001"} << QStringList{}
        << QStringList{"张三|13800000001", "张三|13800000001"} << QStringList{"000001", "000002"} << "+-"
        << QList<qsizetype>{1, 1, 0, 0};
    QTest::newRow("name, birth date and company, trimmed")
        << QStringList{" 李四 |13700000000| 1970-02-02 |乙公司 "} << QStringList{} << QStringList{"000001"}
        << QStringList{"李四|13900000000|1970-02-02|乙公司"} << QStringList{"000001"} << "+"
        << QList<qsizetype>{1, 0, 0, 0};
    QTest::newRow("no history: numbered from 000001 as the sheet lists them")
        << QStringList{"张三|13800000001", "李四|13800000002", "王五|13800000003"} << QStringList{} << QStringList{}
        << QStringList{"新人甲", "张三|13800000001"} << QStringList{"000001", "000002"} << "-+"
        << QList<qsizetype>{1, 1, 0, 2};
}

void TestTransferRules::keepsIdentities() {
    QFETCH(QStringList, experts);
    QFETCH(QStringList, linked);
    QFETCH(QStringList, logged);
    QFETCH(QStringList, sheet);
    QFETCH(QStringList, ids);
    QFETCH(QString, found);
    QFETCH(QList<qsizetype>, counts);
    TestApp app;
    {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        for (const QString& spec : experts) {
            const Person p(spec);
            b->addExpert(p.name, {{"Mobile", p.mobile},
                                  {"birth_date", p.birth},
                                  {"Company_name", p.company},
                                  {"star_number", S("★★★")},
                                  {"creator", S("原登记人")},
                                  {"Reg_date", QStringLiteral("2001-02-03")}});
        }
        const QString project = b->addProject(S("旧项目"));
        for (const QString& id : linked)
            b->addLink(project, id);
        for (const QString& id : logged)
            b->addLog(id, QStringLiteral("2024-01-02 03:04:05"), S("被抽取"));
        b->finish();
    }
    data::DataStore store(app.paths);
    store.LoadAll();
    const data::CachedTable before = store.expertMsg;
    const QStringList historyBefore = namedByHistory(app.paths);

    // The records as the rows give them: a sheet refuses rows that repeat an
    // expert (sheetProblems), but planRegister() finds each expert once
    // whatever it is handed.
    ImportRows imported;
    for (const QString& spec : sheet) {
        QStringList record;
        QVERIFY(expertRecord(Person(spec).cells(), qsizetype(imported.records.size()) + 1, kStamp, record));
        imported.records.push_back(record);
    }

    // What the question tells is what the upload does.
    const rules::Result<RegisterChange> preview = previewUpload(store, imported.records);
    QVERIFY(preview.ok());
    const RegisterChange expected{sheet.size(), experts.size(), counts.at(0), counts.at(1), counts.at(2), counts.at(3)};
    QCOMPARE(preview.value(), expected);
    const QString question = uploadQuestion(preview.value());
    QCOMPARE(question.section(QLatin1Char('\n'), 1, 1),
             (counts.at(2) == 0
                  ? S("上传后，现在专家库中的 %1 位专家将全部被它们代替。")
                  : S("上传后，现在专家库中的 %1 位专家将被它们代替，项目、日志或抽取结果中用到的专家除外。"))
                 .arg(experts.size()));
    QCOMPARE(fileRows(app.paths), cachedRows(store)); // nothing written
    const Outcome o = rules::transfer::uploadRegister(store, imported.records);
    QCOMPARE(kindOf(o), QStringLiteral("done"));

    // Every project link and log row still names the same person.
    QCOMPARE(namedByHistory(app.paths), historyBefore);

    data::DataStore fresh(app.paths);
    fresh.LoadAll();
    const data::CachedTable& after = fresh.expertMsg;
    QCOMPARE(after.count(), sheet.size() + counts.at(2));
    for (qsizetype i = 0; i < sheet.size(); ++i) {
        const Person p(sheet.at(i));
        const qsizetype r = after.find(QStringLiteral("Id"), ids.at(i));
        QVERIFY2(r >= 0, qPrintable(ids.at(i)));
        QCOMPARE(after.value(r, QStringLiteral("Name")), p.name);
        QCOMPARE(after.value(r, QStringLiteral("Mobile")).trimmed(), p.mobile);
        QCOMPARE(after.value(r, QStringLiteral("Company_name")).trimmed(), p.company);
        QCOMPARE(after.value(r, QStringLiteral("Status")), S("启用"));
        // A found expert keeps what the sheet does not hold; a new one gets the import's.
        const bool old = found.at(i) == QLatin1Char('+');
        QCOMPARE(after.value(r, QStringLiteral("star_number")), old ? S("★★★") : S("★★★★★"));
        QCOMPARE(after.value(r, QStringLiteral("creator")), old ? S("原登记人") : kStamp.creator);
        QCOMPARE(after.value(r, QStringLiteral("Reg_date")), old ? QStringLiteral("2001-02-03") : kStamp.regDate);
    }
    // The others of the register: kept as "停用", as they were otherwise, or gone.
    qsizetype kept = 0;
    for (qsizetype r = 0; r < before.count(); ++r) {
        const QString id = before.at(r, 0);
        const qsizetype now = after.find(QStringLiteral("Id"), id);
        if (ids.contains(id) || now < 0)
            continue;
        ++kept;
        QStringList row = before.row(r);
        row[2] = S("停用");
        QCOMPARE(after.row(now), row);
    }
    QCOMPARE(kept, counts.at(2));
}

void TestTransferRules::keepsIdsNamedByDraws_data() {
    QTest::addColumn<QString>("role"); // what the draws made of 000005, the highest-numbered expert
    QTest::addColumn<bool>("logCleared"); // every log row deleted since (the log screen deletes them)
    QTest::addColumn<bool>("deleted"); // 000005 deleted from the register before the import
    QTest::addColumn<QStringList>("after"); // the register after the import: "Id status name", in Id order
    QTest::addColumn<QList<qsizetype>>("counts"); // updated, added, kept as "停用", removed
    const QString kNew = S("000006 启用 新人甲|000007 启用 新人乙");
    auto after = [&](const char* kept) {
        QStringList rows = (S("000001 启用 专家1|") + S(kept) + kNew).split(QLatin1Char('|'));
        rows.sort();
        return rows;
    };
    QTest::newRow("only in a pool, nothing logged: he goes, his Id is never given again")
        << "pool" << true << false << after("") << QList<qsizetype>{1, 2, 0, 4};
    QTest::newRow("only in a pool, deleted before: his Id is never given again")
        << "pool" << false << true << after("") << QList<qsizetype>{1, 2, 0, 3};
    QTest::newRow("an alternate never taken stays, as does the seat taken")
        << "alternate" << true << false << after("000004 停用 专家4|000005 停用 专家5|")
        << QList<qsizetype>{1, 2, 2, 2};
    QTest::newRow("chosen, his log rows deleted since: he stays")
        << "chosen" << true << false << after("000005 停用 专家5|") << QList<qsizetype>{1, 2, 1, 3};
    QTest::newRow("chosen, deleted from the register and the log: his Id stays his")
        << "chosen" << true << true << after("") << QList<qsizetype>{1, 2, 0, 3};
    QTest::newRow("a roll stopped on him and left: he stays")
        << "stopped" << false << false << after("000005 停用 专家5|") << QList<qsizetype>{1, 2, 1, 3};
}

// Experts whom only draw records name (000533 and 000540 of a register in
// use once lost their Ids to an import that way, and new experts got them):
// an import keeps those the records drew, took or stopped on, and numbers
// the sheet's new experts above every Id any record names, so that no record
// ever names someone else than the person it drew or passed over.
void TestTransferRules::keepsIdsNamedByDraws() {
    QFETCH(QString, role);
    QFETCH(bool, logCleared);
    QFETCH(bool, deleted);
    QFETCH(QStringList, after);
    QFETCH(QList<qsizetype>, counts);
    TestApp app;
    {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        for (int n = 1; n <= 5; ++n)
            b->addExpert(S("专家%1").arg(n), {{"Mobile", QStringLiteral("1380000000%1").arg(n)}});
        b->finish();
    }
    data::DataStore store(app.paths);
    store.LoadAll();
    namespace draws = rules::draws;
    const rules::Actor pm{QStringLiteral("0002"), rules::Role::ProjectManager};
    const rules::DrawTarget target{{}, QStringLiteral("draft"), {}, {}};
    auto makeDraw = [&](draws::DrawKind kind, const QStringList& seated, qint64 wanted = 0, qint64 alternates = 0) {
        draws::DrawRequest request;
        request.kind = kind;
        request.wanted = wanted;
        request.alternates = alternates;
        return draws::makeDraw(store, pm, target, seated, request, testing::seedsFrom(7));
    };
    auto take = [&](draws::PendingDraw& d, const QStringList& ids) {
        rules::DrawnList picked;
        for (const QString& id : ids)
            picked.push_back(rules::DrawnExpert::of(store, d.experts.row(d.experts.find(QStringLiteral("Id"), id))));
        QVERIFY(draws::confirmDraw(store, d, picked).ok());
    };
    const QString subject = QStringLiteral("000005");
    if (role == QLatin1String("pool")) {
        draws::PendingDraw d = makeDraw(draws::DrawKind::Manual, {});
        QCOMPARE(d.record.pool.size(), 5);
        take(d, {QStringLiteral("000001")});
    } else if (role == QLatin1String("alternate")) {
        const QStringList seated{QStringLiteral("000001"), QStringLiteral("000002"), QStringLiteral("000003")};
        draws::PendingDraw d = makeDraw(draws::DrawKind::Random, seated, 1, 1);
        // 000004 and 000005 are the pool: one is seated and taken, the other is the alternate.
        QCOMPARE(d.record.pool, (QStringList{QStringLiteral("000004"), subject}));
        QCOMPARE(d.record.result.size(), 2);
        take(d, d.record.seats());
    } else if (role == QLatin1String("chosen")) {
        draws::PendingDraw d = makeDraw(draws::DrawKind::Manual, {});
        take(d, {subject});
    } else {
        draws::PendingDraw d = makeDraw(draws::DrawKind::Roll, {QStringLiteral("000001"), QStringLiteral("000002"),
                                                                QStringLiteral("000003"), QStringLiteral("000004")});
        QVERIFY(draws::rollStop(d) >= 0);
        QVERIFY(draws::recordShown(store, d).ok());
        QCOMPARE(d.record.stopped, subject);
        QVERIFY(draws::discardDraw(store, d).ok());
    }
    if (logCleared) {
        data::Work work(store);
        work.removeAll(data::tables::linkExpertSeldel);
        work.commit();
    }
    if (deleted)
        QCOMPARE(kindOf(rules::experts::deleteExperts(store, {QStringLiteral("0001"), rules::Role::Administrator},
                                                      {subject})),
                 QStringLiteral("done"));
    QCOMPARE(store.linkProAppraise.count(), 0);

    QList<QStringList> rows{importHeadings()};
    for (const char* spec : {"专家1|13800000001", "新人甲|13900000001", "新人乙|13900000002"})
        rows << Person(S(spec)).cells();
    const ImportRows imported = importRows(rows, kStamp);
    QVERIFY(imported.ok());
    const rules::Result<RegisterChange> preview = previewUpload(store, imported.records);
    QVERIFY(preview.ok());
    const RegisterChange expected{3, deleted ? 4 : 5, counts.at(0), counts.at(1), counts.at(2), counts.at(3)};
    QCOMPARE(preview.value(), expected);
    QCOMPARE(kindOf(rules::transfer::uploadRegister(store, imported.records)), QStringLiteral("done"));

    data::DataStore fresh(app.paths);
    fresh.LoadAll();
    QStringList register_;
    for (qsizetype r = 0; r < fresh.expertMsg.count(); ++r)
        register_ << QStringList{fresh.expertMsg.at(r, 0), fresh.expertMsg.at(r, 2), fresh.expertMsg.at(r, 1)}.join(
            QLatin1Char(' '));
    register_.sort();
    QCOMPARE(register_, after);
}

void TestTransferRules::downloadTemplate_data() {
    QTest::addColumn<bool>("plate"); // the template is in the application folder
    QTest::addColumn<QString>("target"); // a name in the home folder, or "template"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // %1: the target as shown; a failure: its first and last words
    QTest::newRow("accepted") << true << "导入表.xlsx"
                              << "done" << S("专家数据导入表下载成功！\n已下载到：%1");
    QTest::newRow("no template") << false << "导入表.xlsx"
                                 << "forbidden" << S("模板文件(专家数据导入表)“ExpertMsg_Plate.xlsx”不存在！");
    QTest::newRow("onto the template itself")
        << true << "template"
        << "forbidden" << S("不能覆盖模板文件“ExpertMsg_Plate.xlsx”，请换一个文件名或文件夹。");
    QTest::newRow("into a missing folder") << true << "no/such/表.xlsx"
                                           << "failed" << S("Error: |  请先关闭模板文件及导入表。");
}

void TestTransferRules::downloadTemplate() {
    QFETCH(bool, plate);
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    const QString tpl = f.app.paths.file(data::AppPaths::importTemplateName());
    if (plate)
        QVERIFY(QFile::copy(qEnvironmentVariable("QUORVA_TEMPLATE_DIR") + QLatin1Char('/')
                                + data::AppPaths::importTemplateName(),
                            tpl));
    const QByteArray plateBefore = fileHash(tpl);
    const QString path = target == QLatin1String("template") ? tpl : f.home.filePath(target);

    const rules::Result<QString> found = transfer::importTemplate(f.app.paths);
    const Outcome o = found.ok() ? transfer::downloadTemplate(f.app.paths, path) : found.outcome();
    QCOMPARE(kindOf(o), kind);
    compareText(o, message, transfer::shownPath(path));
    QCOMPARE(fileHash(tpl), plateBefore);
    if (o.ok())
        QCOMPARE(fileHash(path), plateBefore);
    else
        QCOMPARE(QDir(f.home.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestTransferRules::backup_data() {
    QTest::addColumn<QString>("target"); // a name in the home folder, "itself", or "no database"
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    QTest::newRow("accepted") << "备份.mdb"
                              << "done" << S("专家数据库备份成功！\n已备份到：%1");
    QTest::newRow("no database") << "no database"
                                 << "forbidden" << S("专家数据库“ProSys.mdb”不存在！");
    QTest::newRow("onto the database itself")
        << "itself"
        << "forbidden" << S("不能把专家数据库备份到它自己，请换一个文件名或文件夹。");
    QTest::newRow("into a missing folder") << "no/such/备份.mdb"
                                           << "failed" << S("Error: |  请先关闭专家数据库。");
}

void TestTransferRules::backup() {
    QFETCH(QString, target);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    const QString database = f.app.paths.database();
    if (target == QLatin1String("no database"))
        QVERIFY(QFile::remove(database));
    const QByteArray before = fileHash(database);
    const QString path = target == QLatin1String("itself") ? database : f.home.filePath(target);

    const Outcome checked = transfer::checkBackup(f.app.paths);
    const Outcome o = checked.ok() ? transfer::backupTo(*f.store, path) : checked;
    QCOMPARE(kindOf(o), kind);
    compareText(o, message, transfer::shownPath(path));
    QCOMPARE(fileHash(database), before);
    if (o.ok())
        QCOMPARE(contentHash(path), contentHash(database));
    else
        QCOMPARE(QDir(f.home.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestTransferRules::replacement_data() {
    QTest::addColumn<QString>("chosen"); // another database, "itself", a text file, one that vanishes, or no database
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message"); // exact, or its first and last words around |
    QTest::newRow("accepted") << "other"
                              << "done" << S("更新专家库处理完成！\n原来的专家库已保存为：|.mdb");
    QTest::newRow("no database") << "no database"
                                 << "forbidden" << S("当前专家数据库“ProSys.mdb”不存在！");
    QTest::newRow("the database itself") << "itself"
                                         << "refused" << S("所选的文件就是现在使用的专家库“ProSys.mdb”，无需更新。");
    QTest::newRow("not a database") << "text"
                                    << "forbidden" << S("所选的文件不能用来更新专家库：\n|\n现在的专家库没有改变。");
    QTest::newRow("gone before the replacement") << "vanishes"
                                                 << "failed" << S("Error: |  请先关闭数据库。\n现在的专家库没有改变。");
}

void TestTransferRules::replacement() {
    QFETCH(QString, chosen);
    QFETCH(QString, kind);
    QFETCH(QString, message);
    Fixture f;
    const QString database = f.app.paths.database();
    QString path = f.home.filePath(QStringLiteral("chosen.mdb"));
    if (chosen == QLatin1String("other") || chosen == QLatin1String("vanishes")) {
        sample::Builder b(path);
        b.addExpert(S("别的专家"));
        b.finish();
    } else if (chosen == QLatin1String("text")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, 'x'));
    } else if (chosen == QLatin1String("itself")) {
        path = database;
    } else {
        QVERIFY(QFile::remove(database));
    }
    const QByteArray before = fileHash(database);
    const QByteArray heldBefore = QFileInfo::exists(database) ? contentHash(database) : QByteArray();
    const QByteArray chosenBefore = fileHash(path);

    Outcome o = transfer::checkReplacement(f.app.paths);
    if (o.ok())
        o = transfer::checkReplacementFile(*f.store, path);
    rules::Result<transfer::RecordLoss> prepared = o;
    if (o.ok())
        prepared = transfer::prepareReplacement(*f.store, path);
    if (o.ok() && chosen == QLatin1String("vanishes"))
        QVERIFY(QFile::remove(path));
    if (o.ok())
        o = prepared.ok() ? transfer::replaceWith(*f.store, path, prepared.value()) : prepared.outcome();
    QCOMPARE(kindOf(o), kind);
    compareText(o, message);
    if (!o.ok()) {
        QCOMPARE(fileHash(database), before);
        QCOMPARE(QDir(f.app.folder()).entryList(QDir::Files | QDir::Hidden),
                 before.isEmpty() ? QStringList() : QStringList{"ProSys.mdb"});
        return;
    }
    // The database now holds the chosen file; the old one was kept beside it.
    QCOMPARE(contentHash(database), contentHash(path));
    const QStringList kept = QDir(f.app.folder()).entryList({"ProSys_更新前备份_*.mdb"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contentHash(f.app.paths.file(kept.first())), heldBefore);
    QVERIFY(o.text().contains(kept.first()));
}

namespace {
// The records the database file at `path` holds.
data::CachedTable recordsIn(const QString& path) {
    data::Database db(path, data::databaseKey());
    return data::readTable(db, data::tables::drawRecord);
}

// Turns the copy at `path` into what `kind` names: "resealed" (record 000002
// holds another hash), "version 1" (the records' table and the version
// record dropped, as a file from before both), "version 4 without records"
// or "version 3 without records" (its own version's records' table gone).
void doctor(const QString& path, const QString& kind) {
    data::Database db(path, data::databaseKey());
    if (kind == QLatin1String("version 3 without records"))
        db.exec(QStringLiteral("UPDATE schema_version SET \"Version\" = '3'"));
    if (kind == QLatin1String("resealed")) {
        dropRecordGuards(db);
        db.exec(QStringLiteral("UPDATE draw_record SET \"Hash\" = '%1' WHERE \"Id\" = '000002'").arg(QString(64, u'a')));
    }
    if (kind == QLatin1String("version 1"))
        db.exec(QStringLiteral("DROP TABLE schema_version"));
    if (kind.startsWith(QLatin1String("version")))
        db.exec(QStringLiteral("DROP TABLE IF EXISTS draw_record"));
}
} // namespace

void TestTransferRules::replacementKeepsEvidence_data() {
    QTest::addColumn<QString>("chosen"); // "now" (a backup of the current chain), "earlier" (before its last draw), or a doctored copy of "now"
    QTest::addColumn<bool>("logWritable");
    QTest::addColumn<bool>("drawBetween"); // another draw is recorded between the count and the replacement
    QTest::addColumn<int>("missing"); // -1: the file is refused outright
    QTest::addColumn<QString>("ids");
    QTest::newRow("a backup of the whole chain") << "now" << true << false << 0 << QString();
    QTest::newRow("a backup from before the last draw") << "earlier" << true << false << 3 << S("000004 至 000006");
    QTest::newRow("a record sealed anew") << "resealed" << true << false << 1 << S("000002");
    QTest::newRow("a version-1 file lacks them all") << "version 1" << true << false << 6 << S("000001 至 000006");
    QTest::newRow("the anchor log cannot be written") << "earlier" << false << false << 3 << S("000004 至 000006");
    QTest::newRow("a draw recorded after the count") << "now" << true << true << 0 << QString();
    QTest::newRow("version 4 without the records' table") << "version 4 without records" << true << false << -1 << QString();
    QTest::newRow("version 3 without the records' table") << "version 3 without records" << true << false << -1 << QString();
}

// Before a replacement the current chain's head goes to the anchor log, and
// sealed records the chosen file lacks are given up only when confirmed by
// name; the anchors then still hold the replaced chain to account.
void TestTransferRules::replacementKeepsEvidence() {
    QFETCH(QString, chosen);
    QFETCH(bool, logWritable);
    QFETCH(bool, drawBetween);
    QFETCH(int, missing);
    QFETCH(QString, ids);
    Fixture f;
    const QString database = f.app.paths.database();
    const QString log = f.home.filePath(QStringLiteral("anchors.log"));
    testing::useAnchorLog(log);
    testing::sealDraws(*f.store, 1);
    const QString earlier = f.home.filePath(QStringLiteral("earlier.mdb"));
    transfer::backupDatabase(database, data::databaseKey(), earlier);
    testing::sealDraws(*f.store, 1, QStringLiteral("0001"), 10);
    QCOMPARE(f.store->drawRecord.count(), 6);
    const rules::draws::ChainHead head = *rules::draws::chainHead(f.store->drawRecord);
    QCOMPARE(head.id, QStringLiteral("000006"));

    QString path = earlier;
    if (chosen != QLatin1String("earlier")) {
        path = f.home.filePath(QStringLiteral("chosen.mdb"));
        transfer::backupDatabase(database, data::databaseKey(), path);
        doctor(path, chosen);
    }
    const QString unwritable = f.home.filePath(QStringLiteral("a folder"));
    if (!logWritable) {
        QVERIFY(QDir().mkpath(unwritable));
        testing::useAnchorLog(unwritable);
    }
    const QByteArray before = fileHash(database);
    const QByteArray heldBefore = QFileInfo::exists(database) ? contentHash(database) : QByteArray();
    const QByteArray chosenBefore = fileHash(path);
    const QStringList logBefore = testing::anchorLines(log);
    auto unchanged = [&] {
        QCOMPARE(fileHash(database), before);
        QCOMPARE(fileHash(path), chosenBefore);
        QCOMPARE(QDir(f.app.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"ProSys.mdb"});
    };

    const Outcome usable = transfer::checkReplacementFile(*f.store, path);
    rules::Result<transfer::RecordLoss> prepared = transfer::prepareReplacement(*f.store, path);
    if (missing < 0) {
        const QString refusal = S("所选的文件不能用来更新专家库：\n文件“chosen.mdb”不是本系统的专家数据库"
                                  "（缺少数据表 draw_record）。\n现在的专家库没有改变。");
        QCOMPARE(kindOf(usable), QStringLiteral("forbidden"));
        QCOMPARE(usable.text(), refusal);
        QCOMPARE(kindOf(prepared.outcome()), QStringLiteral("forbidden"));
        QCOMPARE(prepared.outcome().text(), refusal);
        unchanged();
        QCOMPARE(testing::anchorLines(log), logBefore);
        return;
    }
    QCOMPARE(kindOf(usable), QStringLiteral("done"));
    QCOMPARE(kindOf(prepared.outcome()), QStringLiteral("done"));
    transfer::RecordLoss loss = prepared.value();
    QCOMPARE(loss.missing, qsizetype(missing));
    unchanged();
    // The head of the chain about to be replaced is in the log.
    QStringList logNow = testing::anchorLines(log);
    if (logWritable) {
        QCOMPARE(logNow.size(), logBefore.size() + 1);
        QVERIFY2(logNow.last().startsWith(head.id + QLatin1Char(' ') + head.hash + QLatin1Char(' ')),
                 qPrintable(logNow.last()));
    } else {
        QCOMPARE(logNow, logBefore);
        QVERIFY(loss.anchorProblem.startsWith(S("抽取记录的锚点未能写入“%1”：").arg(QDir::toNativeSeparators(unwritable))));
    }

    const QDateTime when(QDate(2026, 12, 13), QTime(10, 0));
    const QStringList kNames{QStringLiteral("admin"), QStringLiteral("0001")}; // the administrator's login name and account
    if (missing > 0) {
        const QString lost =
            S("所选的专家数据库缺少当前数据库中已封存的 %1 条抽取记录（编号 %2）。替换后这些记录将不在数据库中，")
                .arg(missing)
                .arg(ids);
        QCOMPARE(transfer::lossText(loss),
                 lost + (logWritable ? S("但其末端已写入锚点文件“%1”。").arg(QDir::toNativeSeparators(log))
                                     : S("而且%1。").arg(loss.anchorProblem)));
        // Unconfirmed, or confirmed by another name or none: refused, nothing written.
        Outcome o = transfer::replaceWith(*f.store, path, loss);
        QCOMPARE(kindOf(o), QStringLiteral("refused"));
        QCOMPARE(o.text(), transfer::lossText(loss) + S("\n没有确认，专家库没有更新。"));
        o = transfer::confirmLoss(loss, QStringLiteral("pm"), kNames, when);
        QCOMPARE(kindOf(o), QStringLiteral("refused"));
        QCOMPARE(o.input(), QStringLiteral("confirm"));
        QCOMPARE(o.text(), S("输入的用户名与当前登录的用户名不符，专家库没有更新。"));
        o = transfer::confirmLoss(loss, QStringLiteral("  "), kNames, when);
        QCOMPARE(kindOf(o), QStringLiteral("refused"));
        QCOMPARE(o.text(), S("没有输入用户名确认，专家库没有更新。"));
        QVERIFY(loss.confirmedBy.isEmpty());
        unchanged();
        QCOMPARE(testing::anchorLines(log), logNow);
        QVERIFY(transfer::confirmLoss(loss, QStringLiteral(" admin "), kNames, when).ok());
        QCOMPARE(loss.confirmedBy, QStringLiteral("admin"));
        if (logWritable)
            QCOMPARE(testing::anchorLines(log),
                     logNow + QStringList{S("# 2026-12-13 10:00:00 由 admin 确认替换，新数据库缺少 %1 条已封存的抽取记录")
                                              .arg(missing)});
    } else {
        QCOMPARE(transfer::lossText(loss), QString());
        QVERIFY(transfer::confirmLoss(loss, QString(), kNames, when).ok());
        QCOMPARE(testing::anchorLines(log), logNow);
    }

    if (drawBetween) {
        testing::sealDraws(*f.store, 1, QStringLiteral("0001"), 20);
        const QByteArray grown = fileHash(database);
        const Outcome o = transfer::replaceWith(*f.store, path, loss);
        QCOMPARE(kindOf(o), QStringLiteral("refused"));
        QCOMPARE(o.text(), S("在此期间当前专家库中又有了新的抽取记录，专家库没有更新。请重新更新专家库。"));
        QCOMPARE(fileHash(database), grown);
        QCOMPARE(QDir(f.app.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"ProSys.mdb"});
        return;
    }
    const Outcome o = transfer::replaceWith(*f.store, path, loss);
    QCOMPARE(kindOf(o), QStringLiteral("done"));
    QCOMPARE(o.text().contains(S("\n注意：抽取记录的锚点未能写入")), !logWritable);
    const QStringList kept = QDir(f.app.folder()).entryList({"ProSys_更新前备份_*.mdb"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(contentHash(f.app.paths.file(kept.first())), heldBefore);
    QCOMPARE(transfer::sealedRecordsOfFile(database, data::databaseKey()).size(),
             transfer::sealedRecordsOfFile(path, data::databaseKey()).size());
    if (!logWritable)
        return;
    // Every anchor still stands in the kept chain; in the new database's
    // chain exactly when it lacks nothing.
    const rules::draws::AnchorList anchors = rules::draws::readAnchors(testing::anchorLines(log).join(QLatin1Char('\n')));
    QVERIFY(anchors.problems.isEmpty());
    QVERIFY(rules::draws::checkAnchors(recordsIn(f.app.paths.file(kept.first())), anchors.anchors).isEmpty());
    QCOMPARE(rules::draws::checkAnchors(f.store->drawRecord, anchors.anchors).isEmpty(), missing == 0);
}

QTEST_GUILESS_MAIN(TestTransferRules)
#include "test_transfer_rules.moc"
