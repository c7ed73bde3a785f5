// Data transfer: the import rows, the import of real workbooks saved by
// LibreOffice, the screen frmDataInOut driven by its controls against a real
// database, the import template, and an import killed while it writes.
#include "../data/VersionFixture.h"
#include "LargeSheet.h"
#include "SealedDraws.h"
#include "TestApp.h"
#include "data/Migrations.h"
#include "data/NewDatabase.h"
#include "data/ValueHelpers.h"
#include "draws/rules/AnchorLog.h"
#include "rules/DbMessages.h"
#include "sheets/ValueReader.h"
#include "sheets/XlsxReader.h"
#include "shell/ExitApplication.h"
#include "transfer/rules/DatabaseFile.h"
#include "transfer/rules/TransferFiles.h"
#include "transfer/rules/TransferImport.h"
#include "transfer/screens/TransferScreens.h"
#include "experts/screens/ExpertsScreens.h"
#include "lists/PagedList.h"
#include "projects/screens/ProjectsScreens.h"

#include "shell/Navigation.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QGroupBox>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstring>
#include <thread>

using namespace transfer;
using namespace rules::transfer;
using Icon = shell::Prompter::Icon;
using Kind = ScriptedPrompter::Kind;

namespace {

// Joins a name onto the directory fixed by the TRANSFER_FIXTURES macro without checking that the
// file exists, so a test can name a missing fixture such as gone.xlsx on purpose.
QString fixture(const QString& name) { return QStringLiteral(TRANSFER_FIXTURES "/") + name; }
// Path of the built import template: the TEMPLATE_DIR macro joined with the name AppPaths gives.
// Tests copy it into the application folder when the screen must find it there, and compare hashes
// against that copy.
QString builtTemplate() { return QStringLiteral(TEMPLATE_DIR "/") + data::AppPaths::importTemplateName(); }

// Creator name and registration date given to every record built with kStamp. The default-value
// test expects them back in the creator and Reg_date fields.
const ImportStamp kStamp{QStringLiteral("管理员甲"), QStringLiteral("2024-05-06")};

// Field of a record by name.
QString field(const QStringList& record, const QString& name) {
    // Looks up the field's position in the expert_msg definition and reads that entry.
    // QStringList::value returns an empty string for an index outside the list, so a short record
    // reads as empty instead of failing.
    return record.value(data::tables::expertMsg.fieldIndex(name));
}

// SHA-256 of the whole file, used to prove that a database was not touched, byte for byte.
QByteArray fileHash(const QString& path) {
    QFile f(path);
    // A file that cannot be opened hashes to an empty array, so two missing files compare equal;
    // callers compare only paths that exist.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Every row of every table, in storage order: what a database holds.
QStringList dumpDatabase(const QString& path) {
    // Opens the file with the application key and walks the tables in the order tables::all gives.
    // Each row becomes the table name followed by every column's text, joined by '|', so two dumps
    // are equal only if every table holds the same rows in the same order.
    data::Database db(path, data::databaseKey());
    QStringList out;
    for (const data::TableDef* t : data::tables::all()) {
        // ORDER BY rowid fixes the order, so dumps of the same data are comparable between runs
        // and between a database and its copy.
        data::Statement st = db.prepare(QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t->name));
        while (st.step()) {
            QStringList row{t->name};
            for (int c = 0; c < st.columnCount(); ++c)
                row << st.text(c);
            out << row.join(QLatin1Char('|'));
        }
    }
    return out;
}

// The expert_msg rows in the file, each joined.
QStringList storedExperts(const data::AppPaths& paths) {
    // A fresh DataStore on the same paths reads what the file holds now, not what the running
    // application has cached.
    data::DataStore store(paths);
    // Only expert_msg is caught up, because that is the one table the callers compare.
    store.catchUp({data::tables::expertMsg.name});
    QStringList rows;
    for (qsizetype r = 0; r < store.expertMsg.count(); ++r)
        rows << store.expertMsg.row(r).join(QLatin1Char('|'));
    return rows;
}

// A register of two experts, one drawn for a project, with a log row.
void buildOldRegister(TestApp& app) {
    // Builds the register the screen tests start from. The first expert is linked to the project
    // and named in the log, so an import must keep him; the second, with province 07, has no
    // history and is deleted by an import.
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    const QString e1 = b->addExpert(QStringLiteral("旧专家一"));
    b->addExpert(QStringLiteral("旧专家二"), {{QStringLiteral("province_id"), QStringLiteral("07")}});
    const QString p = b->addProject(QStringLiteral("旧项目"));
    b->addLink(p, e1);
    b->addLog(e1, QStringLiteral("2024-01-02 03:04:05"), QStringLiteral("被抽取"));
    // finish writes the built rows to the database file before the application opens it.
    b->finish();
}

} // namespace

// ---- The rows of the import ------------------------------------------------

class TestImportRows : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nameOnlyGetsEveryDefault();
    void fullRowTakesEveryColumn();
    void provinceAndArea_data();
    void provinceAndArea();
    void codedColumns_data();
    void codedColumns();
    void badCodeNamesRowAndColumn_data();
    void badCodeNamesRowAndColumn();
    void cellsAsStored_data();
    void cellsAsStored();
    void dataEndsAtFirstEmptyName();
    void rowsLeftOutAreCounted_data();
    void rowsLeftOutAreCounted();
    void cancelledWriteKeepsRegister();
};

// A row holding only the name, numbered 7, gets Id 000007: the number is zero-padded to six
// digits.
void TestImportRows::nameOnlyGetsEveryDefault() {
    QStringList r;
    // The stamp supplies the creator and the registration date; every other field shows its
    // default.
    QVERIFY(expertRecord({QStringLiteral("李娜")}, 7, kStamp, r));
    // One entry per expert_msg field, in the table's field order.
    QCOMPARE(r.size(), 31);
    // Fields that have a value of their own when only the name is given: status, kind, star
    // rating, sex and the coded fields at their first code, with the four coded fields of columns
    // M to O widened to four digits.
    const QHash<QString, QString> expected{{"Id", "000007"},
                                           {"Name", "李娜"},
                                           {"Status", "启用"},
                                           {"Is_temp", "正式"},
                                           {"star_number", "★★★★★"},
                                           {"Sex", "男"},
                                           {"area_id", "01"},
                                           {"province_id", "01"},
                                           {"degree_type_id", "01"},
                                           {"zhicheng_id", "01"},
                                           {"type_Id", "0001"},
                                           {"resource_type_Id", "0001"},
                                           {"resource_industry_Id", "0001"},
                                           {"creator", "管理员甲"},
                                           {"Reg_date", "2024-05-06"}};
    // Every field not listed must hold a single space, the stored form of a blank.
    for (const data::FieldDef& f : data::tables::expertMsg.fields)
        QCOMPARE(field(r, f.name), expected.value(f.name, QStringLiteral(" ")));
}

// Fills all 24 import columns, A to X, with values padded by two spaces on each side, so every
// comparison below also proves the trimming.
void TestImportRows::fullRowTakesEveryColumn() {
    QStringList cells;
    for (int c = 0; c < 24; ++c)
        cells << QStringLiteral("  v%1  ").arg(c);
    // The coded columns (D, E, K, M, N, O) get "code name" cells; every other column is stored as
    // text.
    cells[3] = QStringLiteral("07 江苏");
    cells[4] = QStringLiteral("02 硕士研究生");
    cells[10] = QStringLiteral("03 工程师");
    cells[12] = QStringLiteral("02 经济专家");
    cells[13] = QStringLiteral("03 服务类");
    cells[14] = QStringLiteral("11 工程造价");
    // A 25th cell, column Y, lies past the import columns and must appear nowhere in the record.
    cells << QStringLiteral("column Y is not read");
    QStringList r;
    // A creator of a single space is stored as given.
    QVERIFY(expertRecord(cells, 1, {QStringLiteral(" "), QStringLiteral("2024-05-06")}, r));
    // Index is the sheet column; an empty entry marks a coded column, which is checked on its own
    // below.
    const QStringList plainFields{"Name",
                                  "Sex",
                                  "birth_date",
                                  "",
                                  "",
                                  "school_name",
                                  "graduate_date",
                                  "Profession",
                                  "Company_name",
                                  "Position",
                                  "",
                                  "cong_shi_zhuanye",
                                  "",
                                  "",
                                  "",
                                  "Telephone",
                                  "Telefax",
                                  "Mobile",
                                  "email",
                                  "Address",
                                  "Zip_code",
                                  "Resume",
                                  "Main_project",
                                  "Zhu_zuo"};
    // Column 20, Zip_code, is left out of the loop and checked on the next line after it.
    for (int c = 0; c < 24; ++c)
        if (!plainFields.at(c).isEmpty() && c != 20)
            QCOMPARE(field(r, plainFields.at(c)), QStringLiteral("v%1").arg(c));
    QCOMPARE(field(r, "Zip_code"), QStringLiteral("v20"));
    // Province 07 gives area 02. Codes in M, N and O are widened to four digits: "02 经济专家" gives
    // 0002 and "11 工程造价" gives 0011.
    QCOMPARE(field(r, "province_id"), QStringLiteral("07"));
    QCOMPARE(field(r, "area_id"), QStringLiteral("02"));
    QCOMPARE(field(r, "degree_type_id"), QStringLiteral("02"));
    QCOMPARE(field(r, "zhicheng_id"), QStringLiteral("03"));
    QCOMPARE(field(r, "type_Id"), QStringLiteral("0002"));
    QCOMPARE(field(r, "resource_type_Id"), QStringLiteral("0003"));
    QCOMPARE(field(r, "resource_industry_Id"), QStringLiteral("0011"));
    QCOMPARE(field(r, "creator"), QStringLiteral(" "));
    // Joins every field and searches the text, so the unread column cannot have slipped into any
    // field.
    QVERIFY(!r.join(QString()).contains(QStringLiteral("column Y")));
}

// The area follows from the province code. 01 to 05 give area 01, 06 to 12 give 02 (06 and 12 are
// both sampled), 13 and 15 give 03, 20 gives 04, 21 gives 05, and 26 and 30 give 06. 31 also gives
// 04.
void TestImportRows::provinceAndArea_data() {
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("province");
    QTest::addColumn<QString>("area");
    // An empty cell, and the catch-all code 00, both fall back to the default province 01 and area
    // 01.
    QTest::newRow("empty") << ""
                           << "01"
                           << "01";
    QTest::newRow("00 catch-all") << "00 全部"
                                  << "01"
                                  << "01";
    QTest::newRow("05 last of area 1") << "05 内蒙古"
                                       << "05"
                                       << "01";
    QTest::newRow("06 first of area 2") << "06 上海"
                                        << "06"
                                        << "02";
    QTest::newRow("12") << "12 山东"
                        << "12"
                        << "02";
    QTest::newRow("13") << "13 辽宁"
                        << "13"
                        << "03";
    QTest::newRow("15") << "15 黑龙江"
                        << "15"
                        << "03";
    QTest::newRow("20") << "20 广西"
                        << "20"
                        << "04";
    QTest::newRow("21") << "21 重庆"
                        << "21"
                        << "05";
    QTest::newRow("26") << "26 陕西"
                        << "26"
                        << "06";
    QTest::newRow("30") << "30 新疆"
                        << "30"
                        << "06";
    QTest::newRow("31 海南, of 中南") << "31 海南"
                                     << "31"
                                     << "04";
    // A code above 31 is kept as the province, but the area is left blank, as a single space.
    QTest::newRow("32 beyond") << "32 台湾"
                               << "32"
                               << " ";
    QTest::newRow("99 beyond") << "99"
                               << "99"
                               << " ";
    QTest::newRow("number cell 26") << "26"
                                    << "26"
                                    << "06";
    // A number cell 5, with no leading zero, is padded to 05, then placed in area 01 like any code
    // up to 05.
    QTest::newRow("number cell 5") << "5"
                                   << "05"
                                   << "01";
}

void TestImportRows::provinceAndArea() {
    QFETCH(QString, cell);
    QStringList r;
    // The province cell is column D, index 3; the two columns before it are left empty.
    QVERIFY(expertRecord({QStringLiteral("甲"), QString(), QString(), cell}, 1, kStamp, r));
    QTEST(field(r, "province_id"), "province");
    QTEST(field(r, "area_id"), "area");
}

// The coded columns by index: 4 is E (degree), 10 is K (title), 12 is M (category), 13 is N (type)
// and 14 is O (industry). Two-digit codes in M, N and O are stored as four digits, so 05 becomes
// 0005.
void TestImportRows::codedColumns_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("stored");
    QTest::newRow("E degree") << 4 << "03 大学本科"
                              << "degree_type_id"
                              << "03";
    QTest::newRow("K title") << 10 << "14 其他"
                             << "zhicheng_id"
                             << "14";
    QTest::newRow("M category 05") << 12 << "05 x"
                                   << "type_Id"
                                   << "0005";
    QTest::newRow("N type") << 13 << "04 咨询类"
                            << "resource_type_Id"
                            << "0004";
    QTest::newRow("O industry") << 14 << "14 其他"
                                << "resource_industry_Id"
                                << "0014";
    // A bare number cell is taken as the code, so 9 becomes 0009.
    QTest::newRow("O number cell 9") << 14 << "9"
                                     << "resource_industry_Id"
                                     << "0009";
    // A cell holding only spaces counts as empty and gets the default code 01.
    QTest::newRow("K blank cell") << 10 << "   "
                                  << "zhicheng_id"
                                  << "01";
}

void TestImportRows::codedColumns() {
    QFETCH(int, column);
    QFETCH(QString, cell);
    QFETCH(QString, fieldName);
    // Twenty-four empty cells, one for each import column, so only the column under test holds a
    // value besides the name in A.
    QStringList cells(24);
    cells[0] = QStringLiteral("甲");
    cells[column] = cell;
    QStringList r;
    QVERIFY(expertRecord(cells, 1, kStamp, r));
    QTEST(field(r, fieldName), "stored");
}

// Cells refused as codes: a name without a code, a single digit followed by text, a letter before
// the digits, and a negative number. The letter is the sheet column that the message must name.
void TestImportRows::badCodeNamesRowAndColumn_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("letter");
    QTest::newRow("D name only") << 3 << "山东"
                                 << "D";
    QTest::newRow("E") << 4 << "本科"
                       << "E";
    QTest::newRow("K one digit then text") << 10 << "2高级工程师"
                                           << "K";
    QTest::newRow("M") << 12 << "x1"
                       << "M";
    QTest::newRow("N negative") << 13 << "-1"
                                << "N";
    QTest::newRow("O letter") << 14 << "A1 建筑"
                              << "O";
}

void TestImportRows::badCodeNamesRowAndColumn() {
    QFETCH(int, column);
    QFETCH(QString, cell);
    QFETCH(QString, letter);
    QStringList cells(24);
    cells[0] = QStringLiteral("甲");
    cells[column] = cell;
    QStringList r;
    CodeProblem problem;
    // The row number passed in, 9, is the one the problem reports. A failed record returns false
    // and fills the CodeProblem.
    QVERIFY(!expertRecord(cells, 1, kStamp, r, 9, &problem));
    QCOMPARE(problem.row, 9);
    QCOMPARE(problem.column, column);
    const QString msg = problem.message();
    // The message names the row and the column letter together, and it also quotes the refused
    // cell.
    QVERIFY2(msg.contains(QStringLiteral("第 9 行 %1 列").arg(letter)), qPrintable(msg));
    QVERIFY(msg.contains(cell));

    // Whole sheets: the bad row stops everything, earlier good rows included.
    QList<QStringList> sheet{importHeadings(), {QStringLiteral("乙")}, cells};
    const ImportRows rows = importRows(sheet, kStamp);
    QVERIFY(rows.records.empty());
    QVERIFY2(rows.error.contains(QStringLiteral("第 3 行 %1 列").arg(letter)), qPrintable(rows.error));
}

// Cells clipped to their field's byte limit, and without the characters no
// workbook can hold.
void TestImportRows::cellsAsStored_data() {
    // Limits are counted in bytes, with a Han character counted as two. Email takes 50, Zip_code
    // 10, and Address, Resume and Zhu_zuo 255; Name is not clipped.
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("fieldName");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("stored");
    const QString han30 = QString(30, QChar(0x4E2D)); // 中 x30
    QTest::newRow("email ascii 60") << 18 << "email" << QString(60, 'a') << QString(50, 'a');
    // One ASCII byte plus 24 Han characters makes 49 bytes. A 25th character would make 51, so
    // clipping stops short rather than splitting a character.
    QTest::newRow("email a+30 han: no split") << 18 << "email" << ("a" + han30) << ("a" + han30.left(24));
    // Twenty-five Han characters fill exactly 50 bytes and are kept whole.
    QTest::newRow("email exactly 50") << 18 << "email" << QString(25, QChar(0x4E2D)) << QString(25, QChar(0x4E2D));
    QTest::newRow("zip 10") << 20 << "Zip_code"
                            << "12345678901"
                            << "1234567890";
    // Six Han characters make 12 bytes, so five are kept, filling the 10 bytes.
    QTest::newRow("zip han") << 20 << "Zip_code"
                             << "邮编一二三四"
                             << "邮编一二三";
    QTest::newRow("address 255") << 19 << "Address" << QString(300, 'x') << QString(255, 'x');
    // 127 Han characters make 254 bytes; a 128th would exceed 255.
    QTest::newRow("resume han") << 21 << "Resume" << QString(200, QChar(0x4E2D)) << QString(127, QChar(0x4E2D));
    QTest::newRow("works") << 23 << "Zhu_zuo" << QString(256, 'y') << QString(255, 'y');
    QTest::newRow("name not clipped") << 0 << "Name" << QString(200, QChar(0x4E2D)) << QString(200, QChar(0x4E2D));

    // Characters no workbook can hold are dropped before anything else.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80"); // a pair of surrogates
    // Control characters such as 0x01 and 0x1F are removed, and the characters around them close
    // up.
    QTest::newRow("controls in a name") << 0 << "Name" << QString::fromUtf8("张\x01三\x1F") << "张三";
    QTest::newRow("NUL, vertical tab, form feed")
        << 8 << "Company_name" << (QStringLiteral("某") + QChar(0) + QStringLiteral("\v某\f所")) << "某某所";
    // Tab, carriage return and line feed survive cleaning unchanged.
    QTest::newRow("tab and line breaks kept") << 21 << "Resume" << QStringLiteral("1990年\t入职\r\n2000年\n离职")
                                              << QStringLiteral("1990年\t入职\r\n2000年\n离职");
    // A lone high or low surrogate is dropped, while a complete pair, as in the next row, is kept.
    QTest::newRow("unpaired surrogates") << 23 << "Zhu_zuo" << (QChar(0xD83D) + QStringLiteral("著作") + QChar(0xDE00))
                                         << QStringLiteral("著作");
    QTest::newRow("a whole pair kept") << 23 << "Zhu_zuo" << (smile + QStringLiteral("著作"))
                                       << (smile + QStringLiteral("著作"));
    // The non-characters U+FFFE and U+FFFF are dropped.
    QTest::newRow("non-characters") << 18 << "email" << (QStringLiteral("a@b.cn") + QChar(0xFFFE) + QChar(0xFFFF))
                                    << "a@b.cn";
    // Cleaning runs before the code is parsed, so a control character in front of "12 山东" leaves a
    // valid code 12.
    QTest::newRow("controls before a code") << 3 << "province_id"
                                            << QStringLiteral("\x02"
                                                              "12 山东")
                                            << "12";
    // A cell of control characters alone becomes empty and is stored as the blank single space.
    QTest::newRow("only controls") << 15 << "Telephone" << QStringLiteral("\x07\x08") << " ";
}

void TestImportRows::cellsAsStored() {
    QFETCH(int, column);
    QFETCH(QString, fieldName);
    QFETCH(QString, cell);
    QStringList cells(24);
    cells[0] = QStringLiteral("甲");
    cells[column] = cell;
    QStringList r;
    // Every cell in these rows must be accepted; only the stored form of one field is compared.
    QVERIFY(expertRecord(cells, 1, kStamp, r));
    QTEST(field(r, fieldName), "stored");
}

// Data ends at the first row whose name is blank after trimming, even when that row has other
// cells filled. Rows after it, such as 丁, are not read.
void TestImportRows::dataEndsAtFirstEmptyName() {
    // Index = sheet row; row 0 holds the headings.
    const QList<QStringList> sheet{
        importHeadings(),
        {QStringLiteral("甲")},
        {QStringLiteral("乙"), QStringLiteral("女")},
        {QStringLiteral("  "), QStringLiteral("男"), QString(), QStringLiteral("01 北京")},
        {QStringLiteral("丁")},
    };
    ImportRows rows = importRows(sheet, kStamp);
    QVERIFY(rows.ok());
    QCOMPARE(rows.records.size(), size_t(2));
    QCOMPARE(field(rows.records[0], "Name"), QStringLiteral("甲"));
    // Ids count the records from 1, so the second record is 000002, whatever the sheet row.
    QCOMPARE(field(rows.records[1], "Id"), QStringLiteral("000002"));

    // A wholly empty row ends the data too, and so does an empty row 2.
    QList<QStringList> gap = sheet;
    // An empty row in the same place stops the data just as a row whose name is only spaces does.
    gap[3] = QStringList();
    QCOMPARE(importRows(gap, kStamp).records.size(), size_t(2));
    // With sheet row 2 empty, nothing is read, even though a named row follows.
    QVERIFY(importRows({importHeadings(), {}, {QStringLiteral("甲")}}, kStamp).records.empty());
    // A sheet of headings alone yields no records.
    QVERIFY(importRows({importHeadings()}, kStamp).records.empty());

    // A heading row that looks like data is no import sheet.
    const ImportRows noHeadings = importRows({{QStringLiteral("专家一")}, {QStringLiteral("甲")}}, kStamp);
    QVERIFY(noHeadings.records.empty());
    QVERIFY2(noHeadings.error.contains(QStringLiteral("第 A 列应为“姓名”，实际为“专家一”")), qPrintable(noHeadings.error));
}

// endRow is the 1-based sheet row where the data stopped, or 0 when it ran to the sheet's end.
// leftOut counts, from that row on, the rows that still hold readable content; empty and
// whitespace-only rows are skipped.
void TestImportRows::rowsLeftOutAreCounted_data() {
    QTest::addColumn<QList<QStringList>>("rows"); // from sheet row 2
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("endRow");
    QTest::addColumn<int>("leftOut");
    const QStringList name{QStringLiteral("甲")};
    const QStringList noName{QString(), QStringLiteral("男"), QString(), QStringLiteral("01 北京")};
    QTest::newRow("to the sheet's end") << QList<QStringList>{name, name} << 2 << 0 << 0;
    QTest::newRow("empty rows after the data") << QList<QStringList>{name, {}, {QStringLiteral("  ")}} << 1 << 3 << 0;
    // The data stops at sheet row 4, the nameless row. It and the named row after it make 2 rows
    // left out.
    QTest::newRow("a row without a name, then one with") << QList<QStringList>{name, name, noName, name} << 2 << 4 << 2;
    // The data stops at the empty sheet row 3. The named row and the nameless row after it count;
    // the two empty rows do not.
    QTest::newRow("a gap, then rows") << QList<QStringList>{name, {}, name, {}, noName} << 1 << 3 << 2;
    // A name of control characters alone is empty, as a formula without a saved value reads.
    QTest::newRow("a name of nothing readable")
        << QList<QStringList>{name, {QStringLiteral("\x01"), QStringLiteral("女")}, name} << 1 << 3 << 2;
    // An empty sheet row 2 gives endRow 2, no records, and both named rows counted as left out.
    QTest::newRow("nothing imported") << QList<QStringList>{{}, name, name} << 0 << 2 << 2;
}

void TestImportRows::rowsLeftOutAreCounted() {
    QFETCH(QList<QStringList>, rows);
    QFETCH(int, records);
    QFETCH(int, endRow);
    QFETCH(int, leftOut);
    // The headings are put in front, so the listed rows start at sheet row 2.
    const ImportRows read = importRows(QList<QStringList>{importHeadings()} + rows, kStamp);
    QVERIFY(read.ok());
    QCOMPARE(int(read.records.size()), records);
    QCOMPARE(read.endRow, endRow);
    QCOMPARE(int(read.rowsLeftOut), leftOut);
    // The note is empty when nothing was left out; otherwise it names endRow as the row where the
    // import stopped and gives the count.
    QCOMPARE(read.leftOutNote(),
             leftOut == 0 ? QString()
                          : QStringLiteral("专家数据导入表第 %1 行的姓名为空，导入到此为止：从第 %1 行起还有 %2 "
                                           "行数据不会被导入。")
                                .arg(endRow)
                                .arg(leftOut));
}

// A thousand new records, numbered 1 to 1000, are written over the two-expert register.
void TestImportRows::cancelledWriteKeepsRegister() {
    TestApp app;
    buildOldRegister(app);
    const QStringList before = storedExperts(app.paths);
    data::DataStore store(app.paths);
    std::vector<QStringList> records;
    for (int i = 1; i <= 1000; ++i) {
        QStringList r;
        QVERIFY(expertRecord({QStringLiteral("新%1").arg(i)}, i, kStamp, r));
        records.push_back(r);
    }
    int calls = 0;
    // The progress callback returns false once done reaches half of total. The write stops,
    // replaceRegister returns false, and the file must read as before.
    QVERIFY(!replaceRegister(store, records, [&](qsizetype done, qsizetype total) {
        ++calls;
        return done < total / 2;
    }));
    // At least two calls show progress was reported before the half-way mark as well as at it.
    QVERIFY(calls >= 2);
    QCOMPARE(storedExperts(app.paths), before);
    // The same records without a callback are written through to the end.
    QVERIFY(replaceRegister(store, records));
    // 旧专家一, whom the project and the log name, stays beside the new register.
    QCOMPARE(storedExperts(app.paths).size(), 1001);
}

// ---- Real workbooks --------------------------------------------------------

class TestImportFiles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void threeRowSheet_data();
    void threeRowSheet();
    void formatsGiveSameRegister();
    void badCodeSheet();
    void unusableFiles_data();
    void unusableFiles();
    void templateHasHeadingsAndCodeLists();
};

// The same three-row sheet, saved in each supported format.
void TestImportFiles::threeRowSheet_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("xlsx") << "three.xlsx";
    QTest::newRow("xls") << "three.xls";
    QTest::newRow("ods") << "three.ods";
}

void TestImportFiles::threeRowSheet() {
    QFETCH(QString, file);
    // readImportSheet opens the workbook and turns its first sheet into records, numbered from 1.
    const ImportRows rows = readImportSheet(fixture(file), kStamp);
    QVERIFY2(rows.ok(), qPrintable(rows.error));
    QCOMPARE(rows.records.size(), size_t(3)); // 赵六 after the empty name is not read
    const QStringList& a = rows.records[0];
    const QStringList& b = rows.records[1];
    const QStringList& c = rows.records[2];
    QCOMPARE(field(a, "Id"), QStringLiteral("000001"));
    QCOMPARE(field(b, "Id"), QStringLiteral("000002"));
    QCOMPARE(field(c, "Id"), QStringLiteral("000003"));

    QCOMPARE(field(a, "Name"), QStringLiteral("张伟"));
    // A date cell is read as yyyy-MM-dd text.
    QCOMPARE(field(a, "birth_date"), QStringLiteral("1965-03-01")); // a date cell
    QCOMPARE(field(a, "province_id"), QStringLiteral("12"));
    QCOMPARE(field(a, "area_id"), QStringLiteral("02"));
    QCOMPARE(field(a, "degree_type_id"), QStringLiteral("03"));
    QCOMPARE(field(a, "graduate_date"), QStringLiteral("1988年7月"));
    QCOMPARE(field(a, "zhicheng_id"), QStringLiteral("02"));
    QCOMPARE(field(a, "type_Id"), QStringLiteral("0001"));
    // The number is read as its plain digits.
    QCOMPARE(field(a, "Mobile"), QStringLiteral("13805310001")); // a number cell
    QCOMPARE(field(a, "Telephone"), QStringLiteral("0531-86001234"));
    QCOMPARE(field(a, "Zip_code"), QStringLiteral("250014"));
    QCOMPARE(field(a, "Zhu_zuo"), QStringLiteral("《高层建筑结构设计》"));

    QCOMPARE(field(b, "Name"), QStringLiteral("李娜"));
    QCOMPARE(field(b, "Sex"), QStringLiteral("男"));
    QCOMPARE(field(b, "province_id"), QStringLiteral("01"));
    QCOMPARE(field(b, "resource_industry_Id"), QStringLiteral("0001"));
    // An empty cell is stored as a single space.
    QCOMPARE(field(b, "Company_name"), QStringLiteral(" "));

    QCOMPARE(field(c, "Sex"), QStringLiteral("女"));
    // Province 26 gives area 06.
    QCOMPARE(field(c, "province_id"), QStringLiteral("26")); // a number cell 26
    QCOMPARE(field(c, "area_id"), QStringLiteral("06"));
    QCOMPARE(field(c, "type_Id"), QStringLiteral("0003"));
    QCOMPARE(field(c, "resource_type_Id"), QStringLiteral("0004"));
    QCOMPARE(field(c, "resource_industry_Id"), QStringLiteral("0014"));
    const QString mail = field(c, "email");
    QCOMPARE(data::byteLength(mail), 49); // the 25th character would make 51 bytes
    // The email is "w" followed by the first 24 characters of the eight-character phrase repeated
    // four times.
    QCOMPARE(mail, QStringLiteral("w") + QStringLiteral("电子邮件地址很长").repeated(4).left(24));
}

void TestImportFiles::formatsGiveSameRegister() {
    const ImportRows xlsx = readImportSheet(fixture("three.xlsx"), kStamp);
    // The xls and ods files must give records identical field by field to the xlsx one, so the
    // format changes nothing.
    for (const char* other : {"three.xls", "three.ods"}) {
        const ImportRows rows = readImportSheet(fixture(other), kStamp);
        QVERIFY2(rows.ok(), qPrintable(rows.error));
        QCOMPARE(rows.records.size(), xlsx.records.size());
        for (size_t i = 0; i < rows.records.size(); ++i)
            QCOMPARE(rows.records[i], xlsx.records[i]);
    }
}

// One bad code in the file refuses the whole sheet. The message names sheet row 3, column K, and
// quotes the bad cell.
void TestImportFiles::badCodeSheet() {
    const ImportRows rows = readImportSheet(fixture("badcode.xlsx"), kStamp);
    QVERIFY(!rows.ok());
    QVERIFY(rows.records.empty());
    QVERIFY2(rows.error.contains(QStringLiteral("第 3 行 K 列")), qPrintable(rows.error));
    QVERIFY(rows.error.contains(QStringLiteral("高级工程师")));
}

// Three files that are not usable workbooks: half of a valid xlsx, text named .xls, and an empty
// file named .ods.
void TestImportFiles::unusableFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("name");
    QFile f(fixture("three.xlsx"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray whole = f.readAll();
    QTest::newRow("truncated xlsx") << whole.left(whole.size() / 2) << "cut.xlsx";
    QTest::newRow("text named xls") << QByteArray("姓名,性别\n张三,男\n") << "text.xls";
    QTest::newRow("empty ods") << QByteArray() << "nothing.ods";
}

// Each file is written under its name in a temporary folder. The refusal must quote that name and
// return no records.
void TestImportFiles::unusableFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    const ImportRows rows = readImportSheet(path, kStamp);
    QVERIFY(!rows.ok());
    QVERIFY(rows.records.empty());
    QVERIFY2(rows.error.contains(name), qPrintable(rows.error));
}

void TestImportFiles::templateHasHeadingsAndCodeLists() {
    // Opens the built template with the application's own xlsx reader.
    auto wb = sheets::openXlsx(builtTemplate());
    QVERIFY2(wb.ok(), qPrintable(wb.outcome().text()));
    const sheets::Sheet* sheet = wb.value().sheetAt(0);
    QVERIFY(sheet);
    // The first sheet's row 0 holds every import heading in order, with nothing after the last
    // one, and the first heading is bold.
    for (int c = 0; c < kImportColumns; ++c)
        QCOMPARE(sheet->value(0, c), importHeadings().at(c));
    QCOMPARE(sheet->value(0, kImportColumns), QString());
    QVERIFY(sheet->format(0, 0).bold);

    // The drop-down items: "code name", the catch-all row left out.
    const sheets::Sheet* codes = wb.value().sheetAt(1);
    QVERIFY(codes);
    QCOMPARE(codes->value(1, 0), QStringLiteral("01 北京"));
    QCOMPARE(codes->value(12, 0), QStringLiteral("12 山东"));
    QCOMPARE(codes->value(30, 0), QStringLiteral("30 新疆"));
    QCOMPARE(codes->value(31, 0), QStringLiteral("31 海南"));
    QCOMPARE(codes->value(32, 0), QString());
    QCOMPARE(codes->value(1, 1), QStringLiteral("01 博士研究生"));
    QCOMPARE(codes->value(1, 3), QStringLiteral("01 技术专家"));
    QCOMPARE(codes->value(3, 3), QStringLiteral("03 法律专家"));
    QCOMPARE(codes->value(14, 5), QStringLiteral("14 其他"));

    // Each item, put into its column, imports as the row of that position.
    QStringList cells(24);
    cells[0] = QStringLiteral("甲");
    // Maps each column of the code sheet to its import column: D, E, K, M, N, O.
    const int columns[] = {3, 4, 10, 12, 13, 14};
    for (int k = 0; k < 6; ++k)
        cells[columns[k]] = codes->value(2, k);
    QStringList r;
    QVERIFY(expertRecord(cells, 1, kStamp, r));
    QCOMPARE(field(r, "province_id"), QStringLiteral("02"));
    QCOMPARE(field(r, "type_Id"), QStringLiteral("0002"));
    QCOMPARE(field(r, "resource_industry_Id"), QStringLiteral("0002"));

    // The empty template imports nothing.
    const ImportRows rows = readImportSheet(builtTemplate(), kStamp);
    QVERIFY(rows.ok());
    QVERIFY(rows.records.empty());
}

// ---- The screen ------------------------------------------------------------

class TestDataInOutScreen : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showsItsControls();
    void uploadReplacesRegister();
    void newDataShowsInOpenLists_data();
    void newDataShowsInOpenLists();
    void uploadFailuresKeepRegister_data();
    void uploadFailuresKeepRegister();
    void uploadWriteFailureKeepsRegister();
    void uploadCancelledChangesNothing();
    void largeUploadShowsProgress();
    void downloadCopiesTemplate();
    void downloadRefusals();
    void backupThenReplaceRestoresBackup();
    void replacementRefusesBadFiles_data();
    void replacementRefusesBadFiles();
    void replacementWithCurrentFileChangesNothing();
    void replacementDeclinedOrCancelled();
    void replacementByVersion_data();
    void replacementByVersion();
    void replacementLosingRecordsAsksForTheName_data();
    void replacementLosingRecordsAsksForTheName();
    void missingDatabase();

private:
    std::unique_ptr<TestApp> m_app;
    shell::Screen* openScreen(TestApp& app);
};

// The application must be started before the transfer screens are registered on its host. The
// screen is opened under the DataInOut navigation state and may be null if opening fails, which
// showsItsControls checks.
shell::Screen* TestDataInOutScreen::openScreen(TestApp& app) {
    app.start();
    registerTransferScreens(app.host());
    shell::Screen* s = app.host().open(QStringLiteral("frmDataInOut"), shell::NavState::DataInOut);
    return s;
}

void TestDataInOutScreen::showsItsControls() {
    TestApp app;
    buildOldRegister(app);
    shell::Screen* s = openScreen(app);
    QVERIFY(s);
    QCOMPARE(s->objectName(), QStringLiteral("frmDataInOut"));
    // Controls are found by object name; names such as "labExpInput(0)" carry the index of a
    // control array.
    QCOMPARE(labelText(s, "labTitle"), QStringLiteral("数据的导入与导出"));
    QCOMPARE(labelText(s, "labPath"), shell::navPath(shell::NavState::DataInOut));
    QCOMPARE(labelText(s, "labExpInput(0)"), QStringLiteral("● 初始专家数据的导入"));
    QCOMPARE(labelText(s, "labExpInput(1)"), QStringLiteral("● 专家库的备份与更新"));
    QCOMPARE(child<QGroupBox>(s, "fraOP(0)")->title(), QStringLiteral("具体操作："));
    QCOMPARE(child<QGroupBox>(s, "fraOP(1)")->title(), QStringLiteral("具体操作："));
    QVERIFY(labelText(s, "labOP1").startsWith(QStringLiteral("1： 下载专家数据导入表\n     请先下载")));
    QVERIFY(labelText(s, "labOP2").startsWith(QStringLiteral("2： 上传初始专家数据\n")));
    QVERIFY(labelText(s, "labOP3").contains(QStringLiteral("生成XXX.mdb文件")));
    QVERIFY(labelText(s, "labOP4").startsWith(QStringLiteral("2： 专家库的更新\n")));
    const QHash<QString, QString> buttons{{"cmdDownLoadExp", "下载专家数据导入表"},
                                          {"cmdUpExp", "上传初始专家数据"},
                                          {"cmdDBBak", "备份专家库"},
                                          {"cmdDBUpd", "更新专家库"}};
    for (auto it = buttons.begin(); it != buttons.end(); ++it)
        QCOMPARE(child<QPushButton>(s, it.key())->text(), it.value());
    QVERIFY(labelText(s, "StatusBar1_panel1").startsWith(QStringLiteral("登录日期: ")));

    // Shows the window at a fixed size and waits until it is exposed. A screenshot is saved only
    // when the environment variable named below is set.
    QWidget* window = s->window();
    window->resize(1000, 700);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QString shot = qEnvironmentVariable("QUORVA_SCREENSHOT");
    if (!shot.isEmpty())
        s->grab().save(shot);
}

void TestDataInOutScreen::uploadReplacesRegister() {
    TestApp app;
    buildOldRegister(app);
    const QStringList before = dumpDatabase(app.paths.database());
    shell::Screen* s = openScreen(app);
    QCOMPARE(app.store().expertMsg.count(), 2);

    // The script answers the open-file dialog with the sheet's path, then answers yes to the
    // question.
    app.prompter.text(fixture("three.xlsx")).yes();
    clickNamed(s, "cmdUpExp");
    QCOMPARE(app.prompter.remainingAnswers(), 0);
    QCOMPARE(app.prompter.unexpected, 0);
    // The first prompt is the open dialog, filtered to the three workbook formats and starting in
    // the home folder.
    QCOMPARE(app.prompter.shown.at(0).kind, Kind::OpenFile);
    QVERIFY(app.prompter.shown.at(0).text.contains(QStringLiteral("*.xlsx *.xls *.ods")));
    QCOMPARE(app.prompter.lastFolder, QDir::homePath());
    QVERIFY(app.prompter.shown.at(1).text.contains(QStringLiteral("3 位专家")));
    QVERIFY(app.prompter.shown.at(1).text.contains(QStringLiteral("2 位专家")));
    // 旧专家一 is named by the project and the log; 赵六 comes after the empty name of row 5.
    QCOMPARE(app.prompter.shown.at(1).text,
             QStringLiteral("专家数据导入表中有 3 位专家。\n"
                            "上传后，现在专家库中的 2 位专家将被它们代替，项目、日志或抽取结果中用到的专家除外。\n"
                            "其中 0 位现有专家按导入表更新，新增 3 位专家。\n"
                            "不在导入表中的现有专家：1 位在项目、日志或抽取结果中用到，将保留并设为“停用”；1 位将被删除。\n"
                            "专家数据导入表第 5 行的姓名为空，导入到此为止：从第 5 行起还有 2 行数据不会被导入。\n"
                            "是否继续上传？"));
    // The register as it was is kept beside the database first, and named.
    const QStringList kept = QDir(app.folder()).entryList({QStringLiteral("ProSys_导入前备份_*.mdb")}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QCOMPARE(app.prompter.lastIcon(), Icon::Information);
    QCOMPARE(app.prompter.last().caption, QStringLiteral("上传初始专家数据"));
    QCOMPARE(app.prompter.lastText(), QStringLiteral("上传初始专家数据处理完成！\n原来的专家库已保存为：")
                                          + shownPath(app.paths.file(kept.first())));
    // The copy holds exactly what the database held before the upload.
    QCOMPARE(dumpDatabase(app.paths.file(kept.first())), before);
    QVERIFY(!app.programEnded);

    // The screens see the new register at once; the file holds the sheet,
    // numbered after the old register, and 旧专家一, whom the history names.
    QCOMPARE(app.store().expertMsg.count(), 4);
    const QStringList stored = storedExperts(app.paths);
    QCOMPARE(stored.size(), 4);
    // The kept expert comes first and is marked 停用. New Ids continue after the highest old one, so
    // the first import is 000003: the freed 000002 is not reused.
    QVERIFY(stored.at(0).startsWith(QStringLiteral("000001|旧专家一|停用|")));
    QVERIFY(stored.at(1).startsWith(QStringLiteral("000003|张伟|启用|正式|★★★★★|男|1965-03-01|02|12|03|")));
    QVERIFY(stored.at(2).startsWith(QStringLiteral("000004|李娜|")));
    // An imported record carries the stamp's creator and the date in the form data::storedDate
    // gives.
    QVERIFY(stored.at(3).contains(QStringLiteral("|管理员甲|") + data::storedDate()));

    // Only expert_msg changed: links and the log are as they were.
    const QStringList after = dumpDatabase(app.paths.database());
    // Drops every expert_msg row from a dump, so the rest of the database can be compared as a
    // whole.
    auto without = [](QStringList rows) {
        rows.removeIf([](const QString& r) { return r.startsWith(QStringLiteral("expert_msg|")); });
        return rows;
    };
    QCOMPARE(without(after), without(before));
}

namespace {
// The first column of every row a list screen shows.
QStringList shownKeys(shell::Screen* screen) {
    // Takes the first PagedList child of the screen and lists each row's key followed by its
    // second cell.
    const lists::WorkingList& list = screen->findChild<lists::PagedList*>()->list();
    QStringList keys;
    for (qsizetype r = 0; r < list.count(); ++r)
        keys << list.key(r) + QLatin1Char(' ') + list.cell(r, 1);
    return keys;
}
} // namespace

void TestDataInOutScreen::newDataShowsInOpenLists_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("experts"); // as the open expert list shows them afterwards
    QTest::addColumn<QStringList>("projects"); // as the open project list shows them afterwards
    // The sheet's three, numbered on, and 旧专家一, kept as "停用"; the projects stay.
    QTest::newRow("import") << "import"
                            << QStringList{"000001 旧专家一", "000003 张伟", "000004 李娜", "000005 王强"}
                            << QStringList{"0001 旧项目"};
    // The backup holds the old register and its project.
    QTest::newRow("replacement") << "replacement" << QStringList{"000001 旧专家一", "000002 旧专家二"}
                                 << QStringList{"0001 旧项目"};
}

// The expert list and the project list stay open while the register is
// imported or the database replaced on the transfer screen; brought back to
// the front, they show the new rows, without reopening or a restart.
void TestDataInOutScreen::newDataShowsInOpenLists() {
    // The lists are opened before the change, so the test proves they refresh in place rather than
    // being rebuilt.
    QFETCH(QString, change);
    QFETCH(QStringList, experts);
    QFETCH(QStringList, projects);
    TestApp app;
    buildOldRegister(app);
    QTemporaryDir home;
    // The backup is copied before anything changes, so it holds the old register.
    const QString backup = home.filePath("备份.mdb");
    QVERIFY(QFile::copy(app.paths.database(), backup));
    shell::Screen* transfer = openScreen(app);
    experts::registerExpertsScreens(app.host());
    projects::registerProjectsScreens(app.host());
    shell::Screen* expertList = app.host().open(QStringLiteral("frmExpertList"), shell::NavState::ExpertList);
    shell::Screen* projectList = app.host().open(QStringLiteral("frmProList"), shell::NavState::ProList);
    // For the replacement case, experts and projects are removed through the live store, so
    // restoring the backup makes a visible difference.
    if (change == QStringLiteral("replacement")) {
        data::Work w(app.store()); // what the backup does not hold
        w.removeAll(data::tables::expertMsg);
        w.removeAll(data::tables::projectMsg);
        w.commit();
    }
    // Bringing the lists to the front makes them read the data as it is now: 2 experts before an
    // import, and none after the removal.
    app.host().open(QStringLiteral("frmExpertList"));
    app.host().open(QStringLiteral("frmProList"));
    QCOMPARE(shownKeys(expertList).size(), change == QStringLiteral("import") ? 2 : 0);

    // The transfer screen is brought back before its button is clicked.
    app.host().open(QStringLiteral("frmDataInOut"));
    if (change == QStringLiteral("import")) {
        app.prompter.text(fixture("three.ods")).yes();
        clickNamed(transfer, "cmdUpExp");
        QVERIFY(app.prompter.lastText().startsWith(QStringLiteral("上传初始专家数据处理完成！\n")));
    } else {
        app.prompter.text(backup).yes();
        clickNamed(transfer, "cmdDBUpd");
        QVERIFY(app.prompter.lastText().startsWith(QStringLiteral("更新专家库处理完成！\n")));
    }
    QCOMPARE(app.prompter.unexpected, 0);
    QVERIFY(!app.programEnded);

    // open returns the same screen object as before, so the new rows reached a list that was never
    // reopened.
    QCOMPARE(app.host().open(QStringLiteral("frmExpertList")), expertList);
    QCOMPARE(shownKeys(expertList), experts);
    // What the user reads: the number of rows, the page counter, the first row.
    QCOMPARE(labelText(expertList, "labTotal"), QStringLiteral("共 %1 条").arg(experts.size()));
    QCOMPARE(labelText(expertList, "labPage"), QStringLiteral("1/1"));
    // The first row's name label holds the text after the space in that row's shownKeys entry.
    QCOMPARE(labelText(expertList, "lab2(0)"), experts.first().section(QLatin1Char(' '), 1));
    QCOMPARE(app.host().open(QStringLiteral("frmProList")), projectList);
    QCOMPARE(shownKeys(projectList), projects);
}

// Each row gives the message the single error must contain and its caption. For the file names
// projects and swapped, the test body writes a sheet of its own under that name.
void TestDataInOutScreen::uploadFailuresKeepRegister_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("caption");
    QTest::newRow("empty sheet") << fixture("empty.xlsx") << "专家数据导入表为空。"
                                 << "Quorva";
    QTest::newRow("empty template") << builtTemplate() << "专家数据导入表为空。"
                                    << "Quorva";
    QTest::newRow("bad code") << fixture("badcode.xlsx") << "第 3 行 K 列"
                              << "上传初始专家数据";
    QTest::newRow("not a workbook") << QStringLiteral(TRANSFER_FIXTURES "/make_fixtures.sh")
                                    << "上传初始专家数据操作失败."
                                    << "上传初始专家数据";
    QTest::newRow("missing file") << fixture("gone.xlsx") << "上传初始专家数据操作失败."
                                  << "上传初始专家数据";
    // Another sheet, refused on its heading row before anything is read.
    QTest::newRow("a project list")
        << "projects"
        << "专家数据导入表第 1 行的标题与模板不符：第 A 列应为“姓名”，实际为“项目名称”。请使用下载的专家数据导入表。"
        << "Quorva";
    QTest::newRow("姓名 and 工作单位 swapped")
        << "swapped"
        << "专家数据导入表第 1 行的标题与模板不符：第 A 列应为“姓名”，实际为“工作单位”。请使用下载的专家数据导入表。"
        << "Quorva";
}

void TestDataInOutScreen::uploadFailuresKeepRegister() {
    QFETCH(QString, file);
    QFETCH(QString, message);
    QFETCH(QString, caption);
    TestApp app;
    buildOldRegister(app);
    QTemporaryDir home;
    if (file == QLatin1String("projects") || file == QLatin1String("swapped")) {
        QStringList headings{QStringLiteral("项目名称"), QStringLiteral("标段"), QStringLiteral("业主"),
                             QStringLiteral("日期")};
        if (file == QLatin1String("swapped")) {
            headings = importHeadings();
            // Index 8 is column I, the company name, so the first heading read is 工作单位.
            headings.swapItemsAt(0, 8);
        }
        file = home.filePath(file + QStringLiteral(".xlsx"));
        QVERIFY(transfer_fixtures::writeLargeSheet(file, 375, headings));
    }
    // The database hash is taken before the screen opens, so any write at all would show.
    const QByteArray before = fileHash(app.paths.database());
    shell::Screen* s = openScreen(app);
    // Only the file is scripted; there is no answer for a question, so any question would count as
    // unexpected.
    app.prompter.text(file);
    clickNamed(s, "cmdUpExp");
    QCOMPARE(app.prompter.unexpected, 0);
    // The open dialog and one critical message; the check fails before the question is reached.
    QCOMPARE(app.prompter.shown.size(), 2); // the dialog and one message, no question
    QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
    QVERIFY2(app.prompter.lastText().contains(message), qPrintable(app.prompter.lastText()));
    QCOMPARE(app.prompter.last().caption, caption);
    QCOMPARE(fileHash(app.paths.database()), before);
    QCOMPARE(app.store().expertMsg.count(), 2);
    // A refused sheet leaves no pre-import copy behind.
    QCOMPARE(QDir(app.folder()).entryList({QStringLiteral("ProSys_导入前备份_*")}, QDir::Files), QStringList());
    // The upload button is enabled again after a failure.
    QVERIFY(child<QPushButton>(s, "cmdUpExp")->isEnabled());
}

void TestDataInOutScreen::uploadWriteFailureKeepsRegister() {
    TestApp app;
    buildOldRegister(app);
    {
        // The third row fails to be stored, after the old rows were deleted
        // and two new ones written.
        data::Database db(app.paths.database(), data::databaseKey());
        // Raising ABORT inside the insert of the third sheet row makes the write fail part way.
        // Every earlier step must be undone along with it.
        db.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON expert_msg WHEN NEW.Name = '王强' "
                               "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"));
    }
    const QStringList before = storedExperts(app.paths);
    shell::Screen* s = openScreen(app);
    app.prompter.text(fixture("three.xlsx")).yes();
    clickNamed(s, "cmdUpExp");
    QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
    QVERIFY(app.prompter.lastText().startsWith(QStringLiteral("上传初始专家数据操作失败.")));
    QVERIFY(app.prompter.lastText().contains(QStringLiteral("原有的专家数据没有改变。")));
    // The failed write is undone as a whole, so the file holds the old register.
    QCOMPARE(storedExperts(app.paths), before);
    QCOMPARE(app.store().expertMsg.count(), 2); // the cache was not hidden either
}

void TestDataInOutScreen::uploadCancelledChangesNothing() {
    TestApp app;
    buildOldRegister(app);
    const QByteArray before = fileHash(app.paths.database());
    shell::Screen* s = openScreen(app);
    // The first click cancels the open dialog; the second picks the file and declines the
    // question.
    app.prompter.cancel();
    clickNamed(s, "cmdUpExp");
    app.prompter.text(fixture("three.xlsx")).no(); // declines the replacement
    clickNamed(s, "cmdUpExp");
    QCOMPARE(app.prompter.unexpected, 0);
    // Two open dialogs and one question, with no message after either.
    QCOMPARE(app.prompter.shown.size(), 3);
    QCOMPARE(fileHash(app.paths.database()), before);
    QCOMPARE(app.store().expertMsg.count(), 2);
}

void TestDataInOutScreen::largeUploadShowsProgress() {
    TestApp app;
    buildOldRegister(app);
    const QString sheet = app.paths.file("large.xlsx");
    // A 12,000-row sheet is long enough for the progress window to show.
    QVERIFY(transfer_fixtures::writeLargeSheet(sheet, 12000, importHeadings()));
    shell::Screen* s = openScreen(app);
    // The window is shown so that a progress dialog has a parent on screen.
    s->window()->show();

    // Watch the progress window while the upload runs.
    QStringList labels;
    bool buttonsDisabled = false;
    QTimer watch;
    watch.setInterval(20);
    // The timer can fire only while the upload lets the event loop run. For each visible
    // QProgressDialog it records the label and whether the upload button is disabled.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* dlg = qobject_cast<QProgressDialog*>(w);
            if (!dlg || !dlg->isVisible())
                continue;
            labels << dlg->labelText();
            buttonsDisabled = !child<QPushButton>(s, "cmdUpExp")->isEnabled();
            const QString shot = qEnvironmentVariable("QUORVA_PROGRESS_SCREENSHOT");
            // A screenshot of the fifth label seen is saved when the environment variable is set.
            if (!shot.isEmpty() && labels.size() == 5)
                dlg->grab().save(shot);
        }
    });
    watch.start();
    app.prompter.text(sheet).yes();
    clickNamed(s, "cmdUpExp");
    watch.stop();
    QVERIFY(!labels.isEmpty());
    QVERIFY(buttonsDisabled);
    // The sheet's 12,000 and 旧专家一, kept as "停用".
    QVERIFY(labels.last().contains(QStringLiteral("/ 12001")));
    QVERIFY(app.prompter.lastText().startsWith(QStringLiteral("上传初始专家数据处理完成！\n")));
    QVERIFY(child<QPushButton>(s, "cmdUpExp")->isEnabled());
    QCOMPARE(storedExperts(app.paths).size(), 12001);
}

void TestDataInOutScreen::downloadCopiesTemplate() {
    TestApp app;
    buildOldRegister(app);
    // The download copies from the template placed in the application folder.
    const QString plate = app.paths.file(data::AppPaths::importTemplateName());
    QVERIFY(QFile::copy(builtTemplate(), plate));
    shell::Screen* s = openScreen(app);
    QTemporaryDir home;

    // A name without the extension gets ".xlsx".
    app.prompter.text(home.filePath("导入表"));
    clickNamed(s, "cmdDownLoadExp");
    const QString saved = home.filePath("导入表.xlsx");
    QCOMPARE(app.prompter.shown.at(0).kind, Kind::SaveFile);
    QCOMPARE(app.prompter.shown.at(0).caption, QStringLiteral("另存为"));
    QVERIFY(app.prompter.shown.at(0).text.contains(QStringLiteral("*.xlsx")));
    // The save dialog starts in the application folder and suggests the template's display name.
    QCOMPARE(app.prompter.lastFolder, app.folder());
    QCOMPARE(app.prompter.lastSuggested, QStringLiteral("专家数据导入表.xlsx"));
    // The next save dialog starts where this file went.
    QCOMPARE(app.prompter.saveFolder(), QDir(home.path()).absolutePath());
    QCOMPARE(app.prompter.lastIcon(), Icon::Information);
    QCOMPARE(app.prompter.lastText(),
             QStringLiteral("专家数据导入表下载成功！\n已下载到：") + QDir::toNativeSeparators(saved));
    // The saved file equals the template byte for byte.
    QCOMPARE(fileHash(saved), fileHash(plate));

    // The same name again: the added extension makes an existing file, so it asks.
    app.prompter.clear();
    // Shrinking the file to 10 bytes makes an overwrite detectable by its size.
    QFile::resize(saved, 10);
    // The added extension makes the name an existing file, so an overwrite question is asked. No
    // keeps the 10-byte file; yes replaces it.
    app.prompter.text(home.filePath("导入表")).no();
    clickNamed(s, "cmdDownLoadExp");
    QCOMPARE(QFileInfo(saved).size(), 10);
    app.prompter.text(home.filePath("导入表")).yes();
    clickNamed(s, "cmdDownLoadExp");
    QCOMPARE(app.prompter.lastText(),
             QStringLiteral("专家数据导入表下载成功！\n已下载到：") + QDir::toNativeSeparators(saved));
    QCOMPARE(fileHash(saved), fileHash(plate));
    QCOMPARE(app.prompter.unexpected, 0);
    // Only the one file is in the folder, hidden files included, so nothing temporary was left
    // behind.
    QCOMPARE(QDir(home.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"导入表.xlsx"});
}

void TestDataInOutScreen::downloadRefusals() {
    TestApp app;
    buildOldRegister(app);
    shell::Screen* s = openScreen(app);
    QTemporaryDir home;

    // With no template in the application folder, the refusal comes before any save dialog, so
    // only one prompt is shown.
    clickNamed(s, "cmdDownLoadExp"); // no template in the application folder
    QCOMPARE(app.prompter.shown.size(), 1);
    QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
    QCOMPARE(app.prompter.lastText(), QStringLiteral("模板文件(专家数据导入表)“ExpertMsg_Plate.xlsx”不存在！"));

    const QString plate = app.paths.file(data::AppPaths::importTemplateName());
    QVERIFY(QFile::copy(builtTemplate(), plate));
    const QByteArray original = fileHash(plate);
    app.prompter.clear();
    // Saving onto the template itself is refused, and the template is unchanged.
    app.prompter.text(plate); // the template itself
    clickNamed(s, "cmdDownLoadExp");
    QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
    QCOMPARE(fileHash(plate), original);

    app.prompter.clear();
    // A folder that does not exist makes the copy fail. The message starts with "Error: " and ends
    // with the advice to close the files.
    app.prompter.text(home.filePath("no/such/folder/表.xlsx"));
    clickNamed(s, "cmdDownLoadExp");
    QCOMPARE(app.prompter.last().caption, QStringLiteral("下载专家数据导入表"));
    QVERIFY(app.prompter.lastText().startsWith(QStringLiteral("Error: ")));
    QVERIFY(app.prompter.lastText().endsWith(QStringLiteral("  请先关闭模板文件及导入表。")));
}

void TestDataInOutScreen::backupThenReplaceRestoresBackup() {
    TestApp app;
    buildOldRegister(app);
    const QStringList backedUp = dumpDatabase(app.paths.database());
    shell::Screen* s = openScreen(app);
    QTemporaryDir home;

    // The backup name has no extension, so .mdb is added.
    app.prompter.text(home.filePath("备份1"));
    clickNamed(s, "cmdDBBak");
    const QString backup = home.filePath("备份1.mdb");
    QCOMPARE(app.prompter.shown.at(0).kind, Kind::SaveFile);
    QVERIFY(app.prompter.shown.at(0).text.contains(QStringLiteral("*.mdb")));
    QCOMPARE(app.prompter.lastFolder, app.folder());
    QCOMPARE(app.prompter.lastIcon(), Icon::Information);
    QCOMPARE(app.prompter.lastText(),
             QStringLiteral("专家数据库备份成功！\n已备份到：") + QDir::toNativeSeparators(backup));
    // The backup is compared with the database through contentHash.
    QCOMPARE(contentHash(backup), contentHash(app.paths.database()));

    // The register changes after the backup.
    {
        data::Work w(app.store());
        w.removeAll(data::tables::expertMsg);
        w.update(data::tables::projectMsg, {{"Id", "0001"}}, {{"Status", "已撤项"}});
        w.commit();
    }
    const QStringList changed = dumpDatabase(app.paths.database());
    QVERIFY(changed != backedUp);

    app.prompter.clear();
    app.prompter.text(backup).yes();
    clickNamed(s, "cmdDBUpd");
    QCOMPARE(app.prompter.unexpected, 0);
    QCOMPARE(app.prompter.remainingAnswers(), 0);
    // The replacement's open dialog starts in the home folder; the question warns that everything
    // will be overwritten.
    QCOMPARE(app.prompter.shown.at(0).kind, Kind::OpenFile);
    QCOMPARE(app.prompter.lastFolder, QDir::homePath());
    QCOMPARE(
        app.prompter.shown.at(1).text,
        QStringLiteral("用所选的专家数据库更新现在的专家库时，现在的专家库中的全部信息将被覆盖。\n是否立即更新？"));
    QVERIFY(app.prompter.lastText().startsWith(QStringLiteral("更新专家库处理完成！\n")));
    QCOMPARE(app.prompter.lastIcon(), Icon::Information);
    QVERIFY(!app.programEnded);
    // The live file now holds exactly the backup's rows.
    QCOMPARE(dumpDatabase(app.paths.database()), backedUp);

    // The replaced database was kept beside it, and nothing else was left there.
    const QStringList kept = QDir(app.folder()).entryList({"ProSys_更新前备份_*.mdb"}, QDir::Files);
    QCOMPARE(kept.size(), 1);
    QVERIFY(app.prompter.lastText().contains(kept.first()));
    QCOMPARE(dumpDatabase(app.paths.file(kept.first())), changed);
    QCOMPARE(QDir(app.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // The running program reads the new file at once, and goes on with it.
    QCOMPARE(app.store().expertMsg.count(), 2);
    app.prompter.clear();
    // A second replacement works straight after the first, without the program ending.
    app.prompter.text(backup).yes();
    clickNamed(s, "cmdDBUpd");
    QVERIFY(app.prompter.lastText().startsWith(QStringLiteral("更新专家库处理完成！\n")));
    QVERIFY(!app.programEnded);
}

// Four kinds of unusable file, each with the words its refusal must contain.
void TestDataInOutScreen::replacementRefusesBadFiles_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not a database") << "text"
                                    << "无法打开";
    QTest::newRow("wrong key") << "key"
                               << "密码不正确";
    QTest::newRow("missing table") << "table"
                                   << "project_msg";
    QTest::newRow("empty file") << "empty"
                                << "不完整";
}

void TestDataInOutScreen::replacementRefusesBadFiles() {
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    TestApp app;
    buildOldRegister(app);
    QTemporaryDir home;
    const QString chosen = home.filePath("chosen.mdb");
    // 4096 bytes of text, an empty file, a database built with another key, or a valid schema with
    // project_msg dropped.
    if (kind == "text") {
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, 'x'));
    } else if (kind == "empty") {
        QFile f(chosen);
        QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (kind == "key") {
        sample::Builder b(chosen, QStringLiteral("999999"));
        b.addExpert(QStringLiteral("别的专家"));
        b.finish();
    } else {
        data::Database db(chosen, data::databaseKey(), true);
        data::createSchema(db);
        db.exec(QStringLiteral("DROP TABLE project_msg"));
    }
    const QByteArray before = fileHash(app.paths.database());
    shell::Screen* s = openScreen(app);
    app.prompter.text(chosen);
    clickNamed(s, "cmdDBUpd");
    QCOMPARE(app.prompter.unexpected, 0);
    // The open dialog and one critical message; no question is asked.
    QCOMPARE(app.prompter.shown.size(), 2); // no question was asked
    QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
    QCOMPARE(app.prompter.last().caption, QStringLiteral("更新专家库"));
    QVERIFY2(app.prompter.lastText().contains(reason), qPrintable(app.prompter.lastText()));
    QVERIFY(app.prompter.lastText().contains(QStringLiteral("现在的专家库没有改变。")));
    QCOMPARE(fileHash(app.paths.database()), before);
    // No kept copy is made when the file is refused.
    QCOMPARE(QDir(app.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"ProSys.mdb"});

    // The same checks hold without the screen.
    QVERIFY_THROWS_EXCEPTION(FileError, replaceDatabase(app.paths.database(), data::databaseKey(), chosen));
    QCOMPARE(fileHash(app.paths.database()), before);
}

void TestDataInOutScreen::replacementWithCurrentFileChangesNothing() {
    TestApp app;
    buildOldRegister(app);
    const QByteArray before = fileHash(app.paths.database());
    shell::Screen* s = openScreen(app);
    // Through another spelling of the same path, and through a link.
    const QString link = app.paths.file("link.mdb");
    QVERIFY(QFile::link(app.paths.database(), link));
    // The same file through a path with "./" in it and through a symbolic link. Both are
    // recognised as the current database and answered with a note that no update is needed.
    for (const QString& chosen : {app.folder() + "/./ProSys.mdb", link}) {
        app.prompter.clear();
        app.prompter.text(chosen);
        clickNamed(s, "cmdDBUpd");
        QCOMPARE(app.prompter.unexpected, 0);
        QCOMPARE(app.prompter.shown.size(), 2);
        QCOMPARE(app.prompter.lastIcon(), Icon::Information);
        QVERIFY(app.prompter.lastText().contains(QStringLiteral("无需更新")));
    }
    QCOMPARE(fileHash(app.paths.database()), before);
    // Nothing starting with ProSys is made besides the database.
    QCOMPARE(QDir(app.folder()).entryList({"ProSys*"}, QDir::Files | QDir::Hidden), QStringList{"ProSys.mdb"});

    // Nor can the database be backed up onto itself.
    app.prompter.clear();
    // Backing up through the link onto the database itself is refused.
    app.prompter.text(link);
    clickNamed(s, "cmdDBBak");
    QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
    QCOMPARE(fileHash(app.paths.database()), before);
}

void TestDataInOutScreen::replacementDeclinedOrCancelled() {
    TestApp app;
    buildOldRegister(app);
    QTemporaryDir home;
    const QString other = home.filePath("other.mdb");
    {
        sample::Builder b(other);
        b.addExpert(QStringLiteral("别的专家"));
        b.finish();
    }
    const QByteArray before = fileHash(app.paths.database());
    shell::Screen* s = openScreen(app);
    // Cancels the open dialog, declines the replacement question, then cancels the backup's save
    // dialog.
    app.prompter.cancel();
    clickNamed(s, "cmdDBUpd");
    app.prompter.text(other).no();
    clickNamed(s, "cmdDBUpd");
    app.prompter.cancel();
    clickNamed(s, "cmdDBBak");
    QCOMPARE(app.prompter.unexpected, 0);
    QCOMPARE(app.prompter.remainingAnswers(), 0);
    // None of the three steps ends in a message.
    for (const auto& shown : app.prompter.shown)
        QVERIFY(shown.kind != Kind::Message);
    QCOMPARE(fileHash(app.paths.database()), before);
    QCOMPARE(QDir(app.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"ProSys.mdb"});
    // The home folder still holds only the other database: nothing was backed up there.
    QVERIFY(QDir(home.path()).entryList(QDir::Files).size() == 1);
}

void TestDataInOutScreen::replacementByVersion_data() {
    QTest::addColumn<QString>("version"); // empty: a file from before versions were recorded
    QTest::addColumn<bool>("accepted");
    QTest::newRow("version 1") << QString() << true;
    QTest::newRow("newest") << QString::number(data::newestVersion()) << true;
    // A file one version newer than the program is refused.
    QTest::newRow("newer") << QString::number(data::newestVersion() + 1) << false;
}

void TestDataInOutScreen::replacementByVersion() {
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    TestApp app;
    buildOldRegister(app);
    QTemporaryDir home;
    const QString chosen = home.filePath("chosen.mdb");
    {
        sample::Builder b(chosen);
        b.addExpert(QStringLiteral("别的专家"));
        b.finish();
    }
    // Sets the recorded version of the chosen file as the row gives it.
    version_fixture::setFileVersion(chosen, version);
    const QStringList chosenRows = dumpDatabase(chosen);
    const QByteArray chosenBefore = fileHash(chosen);
    const QByteArray before = fileHash(app.paths.database());
    shell::Screen* s = openScreen(app);

    app.prompter.text(chosen);
    if (accepted)
        app.prompter.yes();
    clickNamed(s, "cmdDBUpd");
    QCOMPARE(app.prompter.unexpected, 0);
    // The chosen file's hash is unchanged whether or not it is accepted.
    QCOMPARE(fileHash(chosen), chosenBefore); // the chosen file is only read
    if (!accepted) {
        QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
        // The refusal quotes rules::newerVersionMessage for the newer version inside the update's
        // own message.
        QCOMPARE(app.prompter.lastText(), QStringLiteral("所选的文件不能用来更新专家库：\n%1\n现在的专家库没有改变。")
                                              .arg(rules::newerVersionMessage(data::newestVersion() + 1)));
        QCOMPARE(fileHash(app.paths.database()), before);
        QCOMPARE(QDir(app.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"ProSys.mdb"});
        QVERIFY_THROWS_EXCEPTION(FileError, replaceDatabase(app.paths.database(), data::databaseKey(), chosen));
        QCOMPARE(fileHash(app.paths.database()), before);
        return;
    }
    QVERIFY(app.prompter.lastText().startsWith(QStringLiteral("更新专家库处理完成！\n")));
    // The new database holds the chosen rows at the newest version already:
    // the running program, which does not look at the version again, writes
    // to it as it is.
    QCOMPARE(dumpDatabase(app.paths.database()),
             version.isEmpty() || version.toInt() < 6 ? version_fixture::withHainan(chosenRows) : chosenRows);
    {
        data::Database db(app.paths.database(), data::databaseKey());
        // The replaced database already records the newest version.
        QCOMPARE(data::storedVersion(db), data::newestVersion());
    }
    QCOMPARE(QDir(app.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2); // the database and the kept one
    {
        // A write through the running store lands in the new file: a fresh DataStore reads no
        // experts, and no further file appears.
        data::Work w(app.store());
        w.removeAll(data::tables::expertMsg);
        w.commit();
    }
    data::DataStore nextRun(app.paths);
    nextRun.catchUp({data::tables::expertMsg.name});
    QCOMPARE(nextRun.expertMsg.count(), 0);
    QCOMPARE(QDir(app.folder()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestDataInOutScreen::replacementLosingRecordsAsksForTheName_data() {
    // The login name and the account both confirm. Another user's name, or a cancelled input box,
    // refuses with the message given.
    QTest::addColumn<QString>("typed"); // null: the input box is cancelled
    QTest::addColumn<QString>("refusal"); // empty: the database is replaced
    QTest::newRow("the login name") << "admin" << QString();
    QTest::newRow("the account") << "0001" << QString();
    QTest::newRow("another user's name") << "pm" << QStringLiteral("输入的用户名与当前登录的用户名不符，专家库没有更新。");
    QTest::newRow("cancelled") << QString() << QStringLiteral("没有输入用户名确认，专家库没有更新。");
}

// A backup taken before the draws lacks their sealed records: after the usual
// question the administrator must type his name, and only that name replaces
// the database. The head of the replaced chain is in the anchor log either way.
void TestDataInOutScreen::replacementLosingRecordsAsksForTheName() {
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    TestApp app;
    buildOldRegister(app);
    QTemporaryDir home;
    const QString log = home.filePath("anchors.log");
    // Sends the anchor log to a file in the temporary folder.
    testing::useAnchorLog(log);
    const QString chosen = home.filePath("备份.mdb");
    rules::draws::ChainHead head;
    {
        // The backup is taken before draws are sealed, so it lacks them. The store is closed at
        // the end of this block, before the application opens the file.
        data::DataStore store(app.paths);
        store.LoadAll();
        backupDatabase(app.paths.database(), data::databaseKey(), chosen);
        testing::sealDraws(store, 2);
        // Keeps the id and hash at the end of the sealed chain, which the log must receive.
        head = *rules::draws::chainHead(store.drawRecord);
    }
    const QByteArray before = fileHash(app.paths.database());
    const QByteArray chosenBefore = fileHash(chosen);
    const QStringList logBefore = testing::anchorLines(log);
    shell::Screen* s = openScreen(app);
    QCOMPARE(app.store().drawRecord.count(), 6);

    // Script: the file, yes to the question, then the name typed or the input box cancelled.
    app.prompter.text(chosen).yes();
    if (typed.isNull())
        app.prompter.cancel();
    else
        app.prompter.text(typed);
    clickNamed(s, "cmdDBUpd");
    QCOMPARE(app.prompter.unexpected, 0);
    QCOMPARE(app.prompter.remainingAnswers(), 0);
    QCOMPARE(app.prompter.shown.size(), 4); // the file, the question, the name, the outcome
    const ScriptedPrompter::Shown& asked = app.prompter.shown.at(2);
    QCOMPARE(asked.kind, Kind::Input);
    QCOMPARE(asked.caption, QStringLiteral("更新专家库"));
    // The input box counts the sealed records the backup lacks, gives their numbers, and shows the
    // anchor log's path.
    QCOMPARE(asked.text, QStringLiteral("所选的专家数据库缺少当前数据库中已封存的 6 条抽取记录（编号 000001 至 000006）。"
                                        "替换后这些记录将不在数据库中，但其末端已写入锚点文件“%1”。"
                                        "如确实要替换，请输入您的用户名确认：")
                             .arg(QDir::toNativeSeparators(log)));
    QCOMPARE(fileHash(chosen), chosenBefore);
    const QStringList logNow = testing::anchorLines(log);
    // Earlier log lines are untouched. The next line starts with the chain's head id and hash,
    // written before the answer was known.
    QCOMPARE(logNow.mid(0, logBefore.size()), logBefore);
    QVERIFY(logNow.value(logBefore.size()).startsWith(head.id + QLatin1Char(' ') + head.hash + QLatin1Char(' ')));

    if (!refusal.isEmpty()) {
        QCOMPARE(app.prompter.lastIcon(), Icon::Information);
        QCOMPARE(app.prompter.lastText(), refusal);
        QCOMPARE(fileHash(app.paths.database()), before);
        QCOMPARE(QDir(app.folder()).entryList(QDir::Files | QDir::Hidden), QStringList{"ProSys.mdb"});
        // A refusal adds the head line only; the database and the sealed records are unchanged.
        QCOMPARE(logNow.size(), logBefore.size() + 1); // the head, and no confirmation
        QCOMPARE(app.store().drawRecord.count(), 6);
        return;
    }
    QCOMPARE(app.prompter.lastIcon(), Icon::Information);
    QVERIFY(app.prompter.lastText().startsWith(QStringLiteral("更新专家库处理完成！\n")));
    // On confirmation the file takes the backup's content, and the store holds no draw records.
    QCOMPARE(contentHash(app.paths.database()), contentHash(chosen));
    QCOMPARE(app.store().drawRecord.count(), 0);
    QCOMPARE(logNow.size(), logBefore.size() + 2);
    // The confirmation line starts with "# ", then a timestamp, the typed name and the count of
    // records lost.
    QVERIFY2(QRegularExpression(QStringLiteral("^# \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d 由 %1 "
                                               "确认替换，新数据库缺少 6 条已封存的抽取记录$")
                                    .arg(typed))
                 .match(logNow.last())
                 .hasMatch(),
             qPrintable(logNow.last()));
}

void TestDataInOutScreen::missingDatabase() {
    TestApp app;
    buildOldRegister(app);
    shell::Screen* s = openScreen(app);
    // The database is removed after the screen opened, so each button must check for the file
    // itself.
    QVERIFY(QFile::remove(app.paths.database()));
    clickNamed(s, "cmdDBBak");
    QCOMPARE(app.prompter.lastText(), QStringLiteral("专家数据库“ProSys.mdb”不存在！"));
    QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
    clickNamed(s, "cmdDBUpd");
    QCOMPARE(app.prompter.lastText(), QStringLiteral("当前专家数据库“ProSys.mdb”不存在！"));
    // Two messages and no dialog: both buttons stop before asking for a file.
    QCOMPARE(app.prompter.shown.size(), 2); // no dialog was opened
    QCOMPARE(app.prompter.unexpected, 0);
}

// ---- An import killed while it writes --------------------------------------

class TestImportKilled : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWhileWritingKeepsOldRegister();
};

// The child: imports `sheet` into the database of `folder` and, half way
// through writing, says so and waits to be killed.
int runImportChild(const QString& folder, const QString& sheet) {
    data::DataStore store{data::AppPaths(folder)};
    const ImportRows rows = readImportSheet(sheet, importStamp(QStringLiteral("子进程")));
    // Exit code 2 tells the parent that the sheet could not be read.
    if (!rows.ok())
        return 2;
    bool told = false;
    replaceRegister(store, rows.records, [&](qsizetype done, qsizetype total) {
        if (!told && done >= total / 2) {
            std::printf("WRITING %lld\n", static_cast<long long>(done));
            std::fflush(stdout);
            told = true;
            std::this_thread::sleep_for(std::chrono::minutes(5));
        }
        return true;
    });
    return 0;
}

void TestImportKilled::killedWhileWritingKeepsOldRegister() {
    TestApp app;
    {
        // Three thousand old experts, each with long Resume and Address values.
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        for (int i = 1; i <= 3000; ++i)
            b->addExpert(QStringLiteral("旧专家%1").arg(i),
                         {{"Resume", QStringLiteral("旧的工作简历").repeated(20)}, {"Address", QString(200, 'a')}});
        b->finish();
    }
    const QStringList before = storedExperts(app.paths);
    QCOMPARE(before.size(), 3000);
    const QByteArray fileBefore = fileHash(app.paths.database());
    const QString sheet = app.paths.file("large.xlsx");
    // The sheet has 12,000 rows, so half of them is reached well into the write.
    QVERIFY(transfer_fixtures::writeLargeSheet(sheet, 12000, importHeadings()));

    QProcess child;
    // The child's error output is forwarded to this process.
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--import-child", app.folder(), sheet});
    QVERIFY(child.waitForStarted());
    QByteArray said;
    // Reads the child's output until it reports WRITING or stops running, waiting up to 60 seconds
    // for each read.
    while (!said.contains("WRITING") && child.state() == QProcess::Running)
        if (child.waitForReadyRead(60000))
            said += child.readAllStandardOutput();
    QVERIFY2(said.contains("WRITING"), said.constData());
    child.kill(); // SIGKILL: no handler, no rollback of its own
    QVERIFY(child.waitForFinished());
    // A killed process reports CrashExit, not a normal exit.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);

    // The file was being written: the deletion and the first new rows reached
    // it, and the journal of the interrupted piece of work lies beside it.
    QVERIFY(QFileInfo::exists(app.paths.database() + "-journal"));
    QVERIFY(fileHash(app.paths.database()) != fileBefore);

    // The database opens with the old register complete.
    QCOMPARE(storedExperts(app.paths), before);
    data::DataStore store(app.paths);
    store.LoadAll();
    // The three standard users are still there, so other tables came through too.
    QCOMPARE(store.loginPwd.count(), 3);
    data::Database db(app.paths.database(), data::databaseKey());
    QString problem;
    QVERIFY2(data::hasSchema(db, &problem), qPrintable(problem));
    // SQLite's integrity_check reports "ok" when it finds no damage.
    data::Statement check = db.prepare(QStringLiteral("PRAGMA integrity_check"));
    QVERIFY(check.step());
    QCOMPARE(check.text(0), QStringLiteral("ok"));
}

int main(int argc, char** argv) {
    // With exactly three arguments after the program name and "--import-child" first, the binary
    // runs as the import child under a QCoreApplication and runs no tests.
    if (argc == 4 && std::strcmp(argv[1], "--import-child") == 0) {
        QCoreApplication child(argc, argv);
        return runImportChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    // Otherwise each test object runs in turn. Their results are OR-ed together, so any failing
    // object makes the exit status non-zero.
    QApplication qapp(argc, argv);
    int status = 0;
    TestImportRows rows;
    TestImportFiles files;
    TestDataInOutScreen screen;
    TestImportKilled killed;
    for (QObject* t : std::initializer_list<QObject*>{&rows, &files, &screen, &killed})
        status |= QTest::qExec(t, argc, argv);
    return status;
}

#include "test_transfer.moc"
