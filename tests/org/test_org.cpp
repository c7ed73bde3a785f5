// The department, staff and expert-category screens, driven through their
// widgets against a real database file.
#include "OrgTestSupport.h"
#include "data/ValueHelpers.h"
#include "shell/FrmLogin.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>

using namespace data;

namespace {

// Object names of the three screens under test. Every data row carries one of them, and stateOf
// and tableOf turn it into a navigation state and a table definition.
const QString kSetPart = QStringLiteral("frmSetPart");
const QString kSetMan = QStringLiteral("frmSetMan");
const QString kSetType = QStringLiteral("frmSetExpertType");

// Only the department and staff names are matched. Any other string, including a mistyped one,
// falls through to the expert-category state.
shell::NavState stateOf(const QString& screen) {
    if (screen == kSetPart)
        return shell::NavState::SetPart;
    if (screen == kSetMan)
        return shell::NavState::SetMan;
    return shell::NavState::SetExpertType;
}

// Falls through to the expert-category table in the same way as stateOf. The result refers to the
// definitions in data::tables rather than a copy.
const TableDef& tableOf(const QString& screen) {
    if (screen == kSetPart)
        return tables::orgDepartment;
    if (screen == kSetMan)
        return tables::orgUser;
    return tables::expertType;
}

// Does nothing if no combo box has that name. Index -1 clears the selection, which
// staffRequiredInputs relies on to leave a combo empty.
void choose(QObject* root, const QString& combo, int index) {
    if (auto* c = child<QComboBox>(root, combo))
        c->setCurrentIndex(index);
}

// Fills every required input of the screen's editing frame.
void fillRequired(QObject* screen, const QString& name) {
    // Each branch types or picks only what that screen requires before a save. The staff values
    // are a name, sex index 0, age 30 (inside the 16 to 100 range that the age check enforces) and
    // index 0 of both the department and title combos. Tests then overwrite single inputs on top
    // of this baseline.
    if (name == kSetPart) {
        typeInto(screen, QStringLiteral("txtPartName"), QStringLiteral("新部门"));
    } else if (name == kSetMan) {
        typeInto(screen, QStringLiteral("txtName"), QStringLiteral("新员工"));
        choose(screen, QStringLiteral("comSex"), 0);
        typeInto(screen, QStringLiteral("txtAge"), QStringLiteral("30"));
        choose(screen, QStringLiteral("comSelPart"), 0);
        choose(screen, QStringLiteral("comZhiCheng"), 0);
    } else {
        typeInto(screen, QStringLiteral("txtName"), QStringLiteral("新类别"));
    }
}

// Joins the frame title and the save button text, giving "增加/增加" in add mode and "修改/修改" in modify
// mode. If either widget is missing it returns an empty string, so the comparison fails instead of
// dereferencing null.
QString frameCaption(QObject* screen) {
    auto* frame = child<QGroupBox>(screen, QStringLiteral("fraAdd"));
    auto* button = child<QPushButton>(screen, QStringLiteral("cmdAddUpd"));
    return frame && button ? frame->title() + QLatin1Char('/') + button->text() : QString();
}

// Returns an empty string for a missing line edit, so a wrong object name shows up as a failed
// comparison.
QString lineText(QObject* root, const QString& name) {
    auto* e = child<QLineEdit>(root, name);
    return e ? e->text() : QString();
}

// Returns the visible text of the current item, or empty if the combo is missing or nothing is
// selected.
QString comboText(QObject* root, const QString& name) {
    auto* c = child<QComboBox>(root, name);
    return c ? c->currentText() : QString();
}

// Row i of the page shown, cells lab2.. joined by "|".
QString shownRow(QObject* screen, int i, int columns) {
    QStringList cells;
    for (int a = 2; a <= columns; ++a)
        cells << labelText(screen, QStringLiteral("lab%1(%2)").arg(a).arg(i));
    return cells.join(QLatin1Char('|'));
}

// Shared fixture with four staff members. The three standard users sit in the first department,
// and 会计丁 is fourth, in the second department 财务部. Tests below count on 4 staff rows, on 财务部 being
// department row 1, and on its Zhicheng_id "03".
void departmentsAndStaff(sample::Builder& b) {
    TestApp::addStandardUsers(b); // department 0001 with admin, pm, leader
    b.addDepartment(QStringLiteral("财务部"));
    b.addStaff(QStringLiteral("会计丁"), QStringLiteral("0002"),
               {{QStringLiteral("Age"), QStringLiteral("41")},
                {QStringLiteral("Zhicheng_id"), QStringLiteral("03")},
                {QStringLiteral("Mobile"), QStringLiteral("13900000000")}});
}

} // namespace

// Each slot with a _data sibling is run once per row that the sibling adds. QTest fetches the
// row's columns by name with QFETCH.
class TestOrg : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void screensShowTheirCaptions_data();
    void screensShowTheirCaptions();
    void newIdIsLastPlusOne_data();
    void newIdIsLastPlusOne();
    void storedValuesAreClippedAndBlank_data();
    void storedValuesAreClippedAndBlank();
    void failedSaveKeepsTheFrame_data();
    void failedSaveKeepsTheFrame();

    void departmentNamesAreUnique_data();
    void departmentNamesAreUnique();
    void departmentWithStaffIsKeptUntilStaffGone();
    void departmentDeleteAnsweredNoKeepsIt();
    void pendingModifyStaysOnItsRecord();
    void eachListKeepsItsOwnPage();
    void vanishedRowIsReported();

    void staffWithoutDepartments();
    void staffRequiredInputs_data();
    void staffRequiredInputs();
    void staffTypedValuesChecked_data();
    void staffTypedValuesChecked();
    void staffAddedToOtherDepartmentKeepsShownList();
    void staffModifyFillsPanelAndSaves();
    void staffDeletionRemovesAccount();
    void staffDeletionIsAllOrNothing();
    void staffScreenFollowsNewDepartments();

    void categoryDeletionKeepsExpertCategories_data();
    void categoryDeletionKeepsExpertCategories();
    void categoryDeletionSeesUnseenRegister();
    void categorySaveEmptiesPanelAndAllowsSameName();
    void categoryDeleteLeavesModifyMode();
};

// ---- all three screens ------------------------------------------------------

void TestOrg::screensShowTheirCaptions_data() {
    // The columns are read back by QFETCH in the same order and with the same types. The labels
    // column packs objectName and expected text into a single string.
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("header");
    QTest::addColumn<QStringList>("labels"); // objectName=text

    // The header strings are compared character for character, spacing included, against the
    // label's headerText property.
    QTest::newRow("departments")
        << kSetPart << QStringLiteral("部门设置")
        << QStringLiteral(
               "   序号        部门名           部门主管                                备注                                  操作")
        << QStringList{QStringLiteral("labPartName=部门名"), QStringLiteral("labManage=部门主管"),
                       QStringLiteral("labMemo=备注")};
    QTest::newRow("staff")
        << kSetMan << QStringLiteral("员工设置")
        << QStringLiteral(
               "  序号       姓名       性别    年龄      所属部门        职称        电话号码          手机号码              操作")
        << QStringList{QStringLiteral("labSelPart=选择部门："), QStringLiteral("labName=姓名"),
                       QStringLiteral("labSex=性别"),           QStringLiteral("labAge=年龄"),
                       QStringLiteral("labPart=所属部门"),      QStringLiteral("labZhiCheng=职称"),
                       QStringLiteral("labTel=电话"),           QStringLiteral("labMobile=手机号码"),
                       QStringLiteral("labMail=电子邮件"),      QStringLiteral("labAddr=住址")};
    QTest::newRow("categories")
        << kSetType << QStringLiteral("专家类别设置")
        << QStringLiteral(
               "    序号         专家类别                                        简述                                          操作")
        << QStringList{QStringLiteral("labName=专家类别"), QStringLiteral("labMemo=简述")};
}

void TestOrg::screensShowTheirCaptions() {
    QFETCH(QString, screen);
    QFETCH(QString, title);
    QFETCH(QString, header);
    QFETCH(QStringList, labels);
    // Uses the full fixture, so each screen's list has data to render in row 0.
    auto app = startApp(departmentsAndStaff);
    shell::Screen* s = openScreen(*app, screen, stateOf(screen));
    // Both the title label and the path label must show the screen title.
    QCOMPARE(labelText(s, QStringLiteral("labTitle")), title);
    QCOMPARE(labelText(s, QStringLiteral("labPath")), title);
    QCOMPARE(child<QLabel>(s, QStringLiteral("Label1"))->property("headerText").toString(), header);
    // The header label's background must be exactly RGB 220,220,220.
    QCOMPARE(child<QLabel>(s, QStringLiteral("Label1"))->palette().color(QPalette::Window), QColor(220, 220, 220));
    QCOMPARE(labelText(s, QStringLiteral("StatusBar1_panel1")), data::loginDateText());
    // A freshly opened screen starts in add mode.
    QCOMPARE(frameCaption(s), QStringLiteral("增加/增加"));
    // Each pair is split at '='. This works because none of the expected texts contain an '='.
    for (const QString& pair : labels) {
        const QStringList parts = pair.split(QLatin1Char('='));
        QCOMPARE(labelText(s, parts.at(0)), parts.at(1));
    }
    for (const auto& [name, text] : {std::pair{"labFirst", "首页"}, std::pair{"labPre", "上一页"},
                                     std::pair{"labNext", "下一页"}, std::pair{"labLast", "尾页"}})
        QCOMPARE(labelText(s, QString::fromLatin1(name)), QString::fromUtf8(text));
    // Row 0's operation labels must be visible, so the screen must have listed at least one
    // record.
    QVERIFY(child<QLabel>(s, QStringLiteral("labOP_1(0)"))->isVisible());
    QCOMPARE(labelText(s, QStringLiteral("labOP_1(0)")), QStringLiteral("[修改]"));
    QCOMPARE(labelText(s, QStringLiteral("labOP_2(0)")), QStringLiteral("[删除]"));
    QCOMPARE(textColorOf(s, QStringLiteral("labOP_2(0)")), QColor(0, 0, 129));
}

// Each new Id is the highest existing Id plus one, padded to four digits, and gaps are never
// refilled. For example 0001, 0002, 0007 gives 0008, and an empty table gives 0001.
void TestOrg::newIdIsLastPlusOne_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first department") << kSetPart << QStringList{} << QStringLiteral("0001");
    QTest::newRow("department after gaps")
        << kSetPart << QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0007")}
        << QStringLiteral("0008");
    QTest::newRow("first staff member") << kSetMan << QStringList{} << QStringLiteral("0001");
    QTest::newRow("staff after 0012") << kSetMan << QStringList{QStringLiteral("0003"), QStringLiteral("0012")}
                                      << QStringLiteral("0013");
    QTest::newRow("first category") << kSetType << QStringList{} << QStringLiteral("0001");
    QTest::newRow("category after gaps") << kSetType << QStringList{QStringLiteral("0002"), QStringLiteral("0007")}
                                         << QStringLiteral("0008");
}

void TestOrg::newIdIsLastPlusOne() {
    QFETCH(QString, screen);
    QFETCH(QStringList, existing);
    QFETCH(QString, expected);
    // Staff and category cases first get one department 办公室 so that staff rows have "0001" to
    // belong to. Departments and staff take the case's Ids directly through the Id field.
    auto app = startApp(
        [&](sample::Builder& b) {
            if (screen != kSetPart)
                b.addDepartment(QStringLiteral("办公室"));
            for (const QString& id : existing) {
                const sample::Fields f{{QStringLiteral("Id"), id}};
                if (screen == kSetPart)
                    b.addDepartment(QStringLiteral("部门") + id, f);
                else if (screen == kSetMan)
                    b.addStaff(QStringLiteral("员工") + id, QStringLiteral("0001"), f);
                else
                    b.addExpertType(QStringLiteral("类别") + id); // numbered below
            }
        },
        screen != kSetType);
    // Categories are renumbered with direct SQL. With {"0002","0007"}, if the builder numbered
    // them 0001 and 0002, 类别0007 first leaves 0002 for 0007, and only then can 类别0002 take 0002.
    if (screen == kSetType) {
        // Categories are numbered by the builder; give them the ids of the case.
        Database db(app->paths.database(), databaseKey());
        // Highest first, so no id is taken while it moves up.
        for (qsizetype i = existing.size() - 1; i >= 0; --i)
            db.prepare(QStringLiteral("UPDATE resource_expert_type SET Id = ? WHERE Name = ?"))
                .bindAll({existing.at(i), QStringLiteral("类别") + existing.at(i)})
                .run();
        // The table was changed behind the store. The store is asked to catch up on expertType, so
        // the screen opened next reads the moved Ids.
        app->store().catchUp({data::tables::expertType.name});
    }
    shell::Screen* s = openScreen(*app, screen, stateOf(screen));
    fillRequired(s, screen);
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    // The success prompt uses the information icon. Its text ends with the add verb, possibly
    // after the new record's name.
    QCOMPARE(app->prompter.last().icon, info());
    QVERIFY(app->prompter.lastText().endsWith(QStringLiteral("增加成功。")));
    const CachedTable table = readTable(*app, tableOf(screen));
    // The new row is last in the table, which is what the Id comparison below reads.
    QCOMPARE(table.count(), existing.size() + 1);
    QCOMPARE(table.value(table.count() - 1, QStringLiteral("Id")), expected);
    // The screen's cache was reloaded and its list shows the new row last.
    QCOMPARE(app->store().cacheOf(tableOf(screen)).count(), table.count());
    // The new row sits at page row n, where n is the number of existing rows, and its sequence
    // label shows n+1. For example, with two existing staff, lab1(2) shows "3".
    QCOMPARE(labelText(s, QStringLiteral("lab1(%1)").arg(existing.size())), QString::number(existing.size() + 1));
}

// Each case types one value into one input and checks the single field stored for it. Byte limits
// count each Chinese character as two bytes, as the 120-byte note on zh60 assumes.
void TestOrg::storedValuesAreClippedAndBlank_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("input"); // text box of the editing frame
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("stored");

    const QString zh60(60, QChar(0x4E2D)); // 中 x 60 = 120 bytes
    // 60 characters at two bytes each make 120 bytes. Cutting to 100 bytes keeps 50 characters.
    QTest::newRow("department name, Chinese cut to 100 bytes")
        << kSetPart << "txtPartName" << zh60 << "Name" << QString(50, QChar(0x4E2D));
    // After the one-byte "a", 49 characters take 99 bytes. A 50th would need bytes 100 and 101, so
    // the cut stops at 99 bytes rather than splitting a character.
    QTest::newRow("department name, no character split") << kSetPart << "txtPartName" << QStringLiteral("a") + zh60
                                                         << "Name" << QStringLiteral("a") + QString(49, QChar(0x4E2D));
    // An empty input is stored as a single space, never as an empty string.
    QTest::newRow("department head empty") << kSetPart << "txtManage"
                                           << ""
                                           << "Manage"
                                           << " ";
    QTest::newRow("department head trimmed") << kSetPart << "txtManage"
                                             << "  张三  "
                                             << "Manage"
                                             << "张三";
    // Input made only of blanks is trimmed to nothing and then stored as one space.
    QTest::newRow("department remark empty") << kSetPart << "txtMemo"
                                             << "   "
                                             << "Memo"
                                             << " ";
    // ASCII characters are one byte each, so 300 are cut to the 255-byte limit.
    QTest::newRow("department remark cut to 255")
        << kSetPart << "txtMemo" << QString(300, QLatin1Char('m')) << "Memo" << QString(255, QLatin1Char('m'));
    QTest::newRow("staff name cut to 100 bytes")
        << kSetMan << "txtName" << zh60 << "Name" << QString(50, QChar(0x4E2D));
    QTest::newRow("staff age trimmed") << kSetMan << "txtAge"
                                       << " 45 "
                                       << "Age"
                                       << "45";
    // The dashes are dropped and only the digits are stored.
    QTest::newRow("staff mobile without its dashes") << kSetMan << "txtMobile"
                                                     << "139-0000-1111"
                                                     << "Mobile"
                                                     << "13900001111";
    QTest::newRow("staff phone cut to 20")
        << kSetMan << "txtTel" << QString(25, QLatin1Char('1')) << "Telephone" << QString(20, QLatin1Char('1'));
    QTest::newRow("staff phone empty") << kSetMan << "txtTel"
                                       << ""
                                       << "Telephone"
                                       << " ";
    QTest::newRow("staff mobile empty") << kSetMan << "txtMobile"
                                        << ""
                                        << "Mobile"
                                        << " ";
    QTest::newRow("staff mail empty") << kSetMan << "txtMail"
                                      << ""
                                      << "Email"
                                      << " ";
    QTest::newRow("staff address empty") << kSetMan << "txtAddr"
                                         << ""
                                         << "Address"
                                         << " ";
    // 130 characters would take 260 bytes. 127 characters take 254 bytes, and a 128th would reach
    // 256, over the 255 limit.
    QTest::newRow("staff address Chinese cut to 255 bytes")
        << kSetMan << "txtAddr" << QString(130, QChar(0x8DEF)) << "Address" << QString(127, QChar(0x8DEF));
    QTest::newRow("category name cut to 100 bytes")
        << kSetType << "txtName" << zh60 << "Name" << QString(50, QChar(0x4E2D));
    QTest::newRow("category description empty") << kSetType << "txtMemo"
                                                << ""
                                                << "Memo"
                                                << " ";
    QTest::newRow("category description cut to 255 bytes")
        << kSetType << "txtMemo" << QString(130, QChar(0x8DEF)) << "Memo" << QString(127, QChar(0x8DEF));
}

// fillRequired runs first, so only the one input under test can differ from a save that succeeds.
void TestOrg::storedValuesAreClippedAndBlank() {
    QFETCH(QString, screen);
    QFETCH(QString, input);
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, stored);
    auto app = startApp(departmentsAndStaff);
    shell::Screen* s = openScreen(*app, screen, stateOf(screen));
    fillRequired(s, screen);
    typeInto(s, input, typed);
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    // On failure, the message shown is printed alongside, so a refused save shows why.
    QVERIFY2(app->prompter.lastText().endsWith(QStringLiteral("增加成功。")), qPrintable(lastShown(app->prompter)));
    const CachedTable table = readTable(*app, tableOf(screen));
    // The added row is last, so the field is read from the final row.
    QCOMPARE(table.value(table.count() - 1, field), stored);
}

// Six rows: each of the three screens, once in add mode and once in modify mode.
void TestOrg::failedSaveKeepsTheFrame_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QString>("nameBox");
    for (const bool modify : {false, true}) {
        const char* mode = modify ? "modify" : "add";
        QTest::addRow("departments, %s", mode) << kSetPart << modify << QStringLiteral("txtPartName");
        QTest::addRow("staff, %s", mode) << kSetMan << modify << QStringLiteral("txtName");
        QTest::addRow("categories, %s", mode) << kSetType << modify << QStringLiteral("txtName");
    }
}

// The save is made to fail at the database write, after every input check has passed.
void TestOrg::failedSaveKeepsTheFrame() {
    QFETCH(QString, screen);
    QFETCH(bool, modify);
    QFETCH(QString, nameBox);
    auto app = startApp(departmentsAndStaff);
    shell::Screen* s = openScreen(*app, screen, stateOf(screen));
    // Clicking row 0's modify label loads that record into the frame. fillRequired then overwrites
    // the name, so the modify path reaches the write with valid input.
    if (modify)
        clickNamed(s, QStringLiteral("labOP_1(0)"));
    fillRequired(s, screen);
    const QString typed = lineText(s, nameBox);
    const CachedTable before = readTable(*app, tableOf(screen));
    // failWritesTo is set up only after the before-snapshot is read, so that read still succeeds.
    failWritesTo(app->paths, tableOf(screen).name);
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    // The critical prompt must start with the read/write failure sentence and a newline. Any
    // detail after that is not checked.
    QCOMPARE(app->prompter.last().icon, critical());
    QVERIFY2(app->prompter.lastText().startsWith(QStringLiteral("数据库读写失败。\n")),
             qPrintable(app->prompter.lastText()));
    // Nothing stored, nothing lost: the frame stays as it was, with what was typed.
    const CachedTable after = readTable(*app, tableOf(screen));
    // Rows are compared one by one, so a partial write or an in-place change fails the test, not
    // just a change in count.
    QCOMPARE(after.count(), before.count());
    for (qsizetype r = 0; r < after.count(); ++r)
        QCOMPARE(after.row(r), before.row(r));
    // The store's cache must not have grown from the failed insert.
    QCOMPARE(app->store().cacheOf(tableOf(screen)).count(), before.count());
    // The frame keeps its mode and the name typed, so the user can retry without retyping.
    QCOMPARE(frameCaption(s), modify ? QStringLiteral("修改/修改") : QStringLiteral("增加/增加"));
    QCOMPARE(lineText(s, nameBox), typed);
}

// ---- departments ------------------------------------------------------------

void TestOrg::departmentNamesAreUnique_data() {
    // modifyRow is the page row whose modify label is clicked before typing, and -1 means add
    // mode. Row 1 is 财务部, the second department added.
    QTest::addColumn<int>("modifyRow"); // -1: add
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("refused");
    QTest::newRow("add a taken name") << -1 << QStringLiteral("财务部") << true;
    // Blanks are trimmed before the uniqueness check, so this name collides with 财务部.
    QTest::newRow("add a taken name with blanks") << -1 << QStringLiteral("  财务部 ") << true;
    QTest::newRow("add a new name") << -1 << QStringLiteral("工程部") << false;
    // When modifying, the record's own current name does not count as a duplicate.
    QTest::newRow("modify keeping its own name") << 1 << QStringLiteral("财务部") << false;
    QTest::newRow("modify to another's name") << 1 << QStringLiteral("办公室") << true;
    QTest::newRow("modify to a new name") << 1 << QStringLiteral("审计部") << false;
}

// The fixture has only two departments, 办公室 and 财务部, without the standard users.
void TestOrg::departmentNamesAreUnique() {
    QFETCH(int, modifyRow);
    QFETCH(QString, name);
    QFETCH(bool, refused);
    auto app = startApp([](sample::Builder& b) {
        b.addDepartment(QStringLiteral("办公室"));
        b.addDepartment(QStringLiteral("财务部"));
    });
    shell::Screen* s = openScreen(*app, kSetPart, shell::NavState::SetPart);
    if (modifyRow >= 0) {
        clickNamed(s, QStringLiteral("labOP_1(%1)").arg(modifyRow));
        QCOMPARE(frameCaption(s), QStringLiteral("修改/修改"));
        QCOMPARE(lineText(s, QStringLiteral("txtPartName")), QStringLiteral("财务部"));
    }
    // The head is typed first so that the success branch can see it in the listed row.
    typeInto(s, QStringLiteral("txtManage"), QStringLiteral("李四"));
    typeInto(s, QStringLiteral("txtPartName"), name);
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    const QStringList names = columnOf(readTable(*app, tables::orgDepartment), QStringLiteral("Name"));
    // A refusal leaves the table untouched and keeps the current mode.
    if (refused) {
        QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("此部门名已经存在，请输入新的部门名！"), info()));
        QCOMPARE(names, (QStringList{QStringLiteral("办公室"), QStringLiteral("财务部")}));
        // Focus returns to the name box with its whole text selected, blanks included.
        QCOMPARE(s->focusWidget(), child<QWidget>(s, QStringLiteral("txtPartName")));
        QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtPartName"))->selectedText(), name);
        QCOMPARE(frameCaption(s), modifyRow >= 0 ? QStringLiteral("修改/修改") : QStringLiteral("增加/增加"));
    } else {
        // The success prompt starts with the trimmed name, followed by the add or modify verb.
        const QString verb = modifyRow >= 0 ? QStringLiteral("修改成功。") : QStringLiteral("增加成功。");
        QCOMPARE(lastShown(app->prompter), expectShown(name.trimmed() + verb, info()));
        // An add gives three rows. A modify keeps two, with the name changed in place.
        QCOMPARE(names.size(), modifyRow >= 0 ? 2 : 3);
        QVERIFY(names.contains(name.trimmed()));
        // After a success the frame returns to add mode but keeps the text typed, unlike the
        // category screen, which empties its panel.
        QCOMPARE(frameCaption(s), QStringLiteral("增加/增加"));
        // The text boxes keep what was typed; the list shows the change.
        QCOMPARE(lineText(s, QStringLiteral("txtPartName")), name);
        // A new department is listed third, at row 2. A modified one stays on its own row.
        const int row = modifyRow >= 0 ? modifyRow : 2;
        // The columns are name, head and remark. The empty remark is stored as a space and shows
        // as " ".
        QCOMPARE(shownRow(s, row, 4), name.trimmed() + QStringLiteral("|李四| "));
    }
}

// The department screen refuses to delete a department while any staff member belongs to it. After
// the staff screen removes that person, the same delete goes through.
void TestOrg::departmentWithStaffIsKeptUntilStaffGone() {
    auto app = startApp(departmentsAndStaff);
    shell::Screen* part = openScreen(*app, kSetPart, shell::NavState::SetPart);
    // Answers yes to the next question the prompter asks, here the delete confirmation.
    app->prompter.yes();
    clickNamed(part, QStringLiteral("labOP_2(1)")); // 财务部, one staff member
    QCOMPARE(lastShown(app->prompter),
             expectShown(QStringLiteral("请先删除此部门内的员工后在删除此部门。"), critical()));
    // The question comes first and names the department and its Id. It defaults to No, so a
    // careless Enter does not delete.
    QCOMPARE(app->prompter.shown.at(0).text, QStringLiteral("您确定删除部门“财务部”（0002）吗？"));
    QCOMPARE(app->prompter.shown.at(0).icon, ScriptedPrompter::Icon::Question);
    QVERIFY(app->prompter.shown.at(0).defaultNo);
    // After the refusal, both departments are still stored.
    QCOMPARE(readTable(*app, tables::orgDepartment).count(), 2);

    // Delete its staff member on the staff screen, then the department goes.
    shell::Screen* man = openScreen(*app, kSetMan, shell::NavState::SetMan);
    // Combo index 1 is 财务部, whose only staff member is listed at row 0.
    choose(man, QStringLiteral("comPart"), 1);
    QCOMPARE(labelText(man, QStringLiteral("lab2(0)")), QStringLiteral("会计丁"));
    // Clears the recorded prompts so that last() below refers only to this deletion.
    app->prompter.clear();
    app->prompter.yes();
    clickNamed(man, QStringLiteral("labOP_2(0)"));
    // The staff delete question also warns that any login account is deleted with the person. 0004
    // is the fourth staff Id in the fixture.
    QCOMPARE(app->prompter.last().text,
             QStringLiteral("您确定删除员工“会计丁”（0004）吗？\n此员工的登录账户（如有）也将一并删除。"));
    QVERIFY(app->prompter.last().defaultNo);
    // With its only member gone, the department's list shows page 0 of 0.
    QCOMPARE(labelText(man, QStringLiteral("labPage")), QStringLiteral("0/0"));

    // part is used after reopening the screen, so the test relies on openScreen bringing back the
    // same screen object.
    openScreen(*app, kSetPart, shell::NavState::SetPart);
    app->prompter.clear();
    app->prompter.yes();
    clickNamed(part, QStringLiteral("labOP_2(1)"));
    // This time only the confirmation appears; there is no refusal after it.
    QCOMPARE(app->prompter.shown.size(), 1); // only the question
    QCOMPARE(columnOf(readTable(*app, tables::orgDepartment), QStringLiteral("Name")),
             QStringList{QStringLiteral("办公室")});
    // One department is left, giving page 1/1, and row 1's delete label is hidden.
    QCOMPARE(labelText(part, QStringLiteral("labPage")), QStringLiteral("1/1"));
    QVERIFY(!child<QLabel>(part, QStringLiteral("labOP_2(1)"))->isVisible());
}

// Answering No to the confirmation stops the deletion without any further message.
void TestOrg::departmentDeleteAnsweredNoKeepsIt() {
    auto app = startApp([](sample::Builder& b) { b.addDepartment(QStringLiteral("办公室")); });
    shell::Screen* s = openScreen(*app, kSetPart, shell::NavState::SetPart);
    app->prompter.no();
    clickNamed(s, QStringLiteral("labOP_2(0)"));
    QCOMPARE(app->prompter.shown.size(), 1);
    QCOMPARE(readTable(*app, tables::orgDepartment).count(), 1);
}

// Deleting another department shifts page rows. The pending modification must still target the
// record it loaded, not whatever is now on its old row.
void TestOrg::pendingModifyStaysOnItsRecord() {
    auto app = startApp([](sample::Builder& b) {
        for (const char* n : {"甲部", "乙部", "丙部"})
            b.addDepartment(QString::fromUtf8(n));
    });
    shell::Screen* s = openScreen(*app, kSetPart, shell::NavState::SetPart);
    clickNamed(s, QStringLiteral("labOP_1(2)")); // 丙部
    app->prompter.yes();
    // 甲部 at row 0 is deleted, so 丙部 moves from row 2 to row 1. The frame must stay in modify mode.
    clickNamed(s, QStringLiteral("labOP_2(0)")); // delete 甲部: 丙部 moves up a row
    QCOMPARE(frameCaption(s), QStringLiteral("修改/修改"));
    typeInto(s, QStringLiteral("txtPartName"), QStringLiteral("丁部"));
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    // The save renames 丙部 to 丁部. 乙部 is unchanged, and no third row is touched or added.
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("丁部修改成功。"), info()));
    QCOMPARE(columnOf(readTable(*app, tables::orgDepartment), QStringLiteral("Name")),
             (QStringList{QStringLiteral("乙部"), QStringLiteral("丁部")}));

    // Deleting the department being modified ends the modification.
    clickNamed(s, QStringLiteral("labOP_1(1)"));
    // Row 1 is 丁部, the department being modified. Deleting it returns the frame to add mode.
    app->prompter.yes();
    clickNamed(s, QStringLiteral("labOP_2(1)"));
    QCOMPARE(frameCaption(s), QStringLiteral("增加/增加"));
}

// Each list screen keeps its own current page, even when another list screen renders in between.
void TestOrg::eachListKeepsItsOwnPage() {
    auto app = startApp([](sample::Builder& b) {
        for (int i = 1; i <= 12; ++i)
            b.addDepartment(QStringLiteral("部门%1").arg(i));
    });
    shell::Screen* part = openScreen(*app, kSetPart, shell::NavState::SetPart);
    clickNamed(part, QStringLiteral("labNext"));
    // Twelve departments make two pages.
    QCOMPARE(labelText(part, QStringLiteral("labPage")), QStringLiteral("2/2"));
    // Another list is rendered meanwhile, from its own first page.
    shell::Screen* types = openScreen(*app, kSetType, shell::NavState::SetExpertType);
    // The category list opens on its own page 1, not on the department list's page 2.
    QCOMPARE(labelText(types, QStringLiteral("labPage")).left(2), QStringLiteral("1/"));
    openScreen(*app, kSetPart, shell::NavState::SetPart);
    // Returning to departments shows page 2 again, not page 1.
    QCOMPARE(labelText(part, QStringLiteral("labPage")), QStringLiteral("2/2"));
    clickNamed(part, QStringLiteral("labOP_1(1)"));
    // Row 1 of page 2 is 部门12, which puts 部门11 at row 0. Page 2 therefore starts at the 11th
    // record, which means 10 rows per page.
    QCOMPARE(lineText(part, QStringLiteral("txtPartName")), QStringLiteral("部门12"));
}

// The record is removed while it is loaded for modification. Both the save and a later delete must
// report that no record matches, instead of writing elsewhere.
void TestOrg::vanishedRowIsReported() {
    auto app = startApp([](sample::Builder& b) {
        b.addDepartment(QStringLiteral("办公室"));
        b.addDepartment(QStringLiteral("财务部"));
    });
    shell::Screen* s = openScreen(*app, kSetPart, shell::NavState::SetPart);
    clickNamed(s, QStringLiteral("labOP_1(1)"));
    {
        // The Database goes out of scope at the end of the block, before the screen tries its
        // write.
        Database db(app->paths.database(), databaseKey());
        db.exec(QStringLiteral("DELETE FROM org_department WHERE Id = '0002'"));
    }
    typeInto(s, QStringLiteral("txtPartName"), QStringLiteral("审计部"));
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    // The save finds no row with Id 0002 and reports it with a critical icon. The table still
    // holds only 办公室.
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("没有匹配的记录！"), critical()));
    QCOMPARE(readTable(*app, tables::orgDepartment).count(), 1);

    // The delete is confirmed, then fails the same way against the now missing row.
    app->prompter.yes();
    clickNamed(s, QStringLiteral("labOP_2(1)"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("没有匹配的记录！"), critical()));
}

// ---- staff ------------------------------------------------------------------

void TestOrg::staffWithoutDepartments() {
    // The builder adds nothing, so there are no departments, no staff and no standard users.
    auto app = startApp([](sample::Builder&) {});
    shell::Screen* s = openScreen(*app, kSetMan, shell::NavState::SetMan);
    // With no departments, both the list filter and the list are empty, and the page shows 0/0.
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comPart"))->count(), 0);
    QCOMPARE(labelText(s, QStringLiteral("labPage")), QStringLiteral("0/0"));
    QVERIFY(!child<QLabel>(s, QStringLiteral("labOP_1(0)"))->isVisible());
    // The next-page label is drawn in grey, RGB 129,129,129, because there is nothing to page to.
    QCOMPARE(textColorOf(s, QStringLiteral("labNext")), QColor(129, 129, 129));
    typeInto(s, QStringLiteral("txtName"), QStringLiteral("张三"));
    choose(s, QStringLiteral("comSex"), 0);
    typeInto(s, QStringLiteral("txtAge"), QStringLiteral("30"));
    // Name, sex and age are filled, but no department can be picked. The save is refused and no
    // staff row is stored.
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("请输入所属部门！"), info()));
    QCOMPARE(readTable(*app, tables::orgUser).count(), 0);
}

void TestOrg::staffRequiredInputs_data() {
    // leftEmpty names the control to clear. A trailing blank in the name means three blanks are
    // typed instead of nothing.
    QTest::addColumn<QString>("leftEmpty");
    QTest::addColumn<QString>("message");
    QTest::newRow("name") << "txtName"
                          << "请输入姓名！";
    QTest::newRow("name of blanks") << "txtName "
                                    << "请输入姓名！";
    QTest::newRow("sex") << "comSex"
                         << "请输入性别！";
    QTest::newRow("age") << "txtAge"
                         << "请输入年龄！";
    QTest::newRow("department") << "comSelPart"
                                << "请输入所属部门！";
    QTest::newRow("title") << "comZhiCheng"
                           << "请输入职称！";
}

// Each case clears exactly one required control after fillRequired and checks the message shown.
void TestOrg::staffRequiredInputs() {
    QFETCH(QString, leftEmpty);
    QFETCH(QString, message);
    auto app = startApp(departmentsAndStaff);
    shell::Screen* s = openScreen(*app, kSetMan, shell::NavState::SetMan);
    fillRequired(s, kSetMan);
    // Trimming removes the marker blank and leaves the object name.
    const QString control = leftEmpty.trimmed();
    // Combo boxes are cleared by selecting index -1. Text boxes get an empty string or three
    // blanks.
    if (control.startsWith(QStringLiteral("com")))
        choose(s, control, -1);
    else
        typeInto(s, control, leftEmpty.endsWith(QLatin1Char(' ')) ? QStringLiteral("   ") : QString());
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    QCOMPARE(lastShown(app->prompter), expectShown(message, info()));
    // Focus moves to the control that is missing.
    QCOMPARE(s->focusWidget(), child<QWidget>(s, control));
    // The fixture's four staff rows are unchanged, so nothing was written.
    QCOMPARE(readTable(*app, tables::orgUser).count(), 4);
}

// Each row types a bad value. The refusal message quotes the field label and the typed text
// between Chinese quotes.
void TestOrg::staffTypedValuesChecked_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::newRow("age in letters") << "txtAge"
                                    << "abc"
                                    << "“年龄”填写的“abc”不对：应填写 16 至 100 之间的整数。";
    // A leading number followed by a unit is still refused, because the whole text must be an
    // integer.
    QTest::newRow("age with a unit") << "txtAge"
                                     << "30岁"
                                     << "“年龄”填写的“30岁”不对：应填写 16 至 100 之间的整数。";
    // The message allows spaces and dashes between digits, as the stored-values case with
    // 139-0000-1111 shows. Letters are refused.
    QTest::newRow("mobile with letters")
        << "txtMobile"
        << "138abc00000"
        << "“手机号码”填写的“138abc00000”不是有效的手机号码：手机号码是以 1 开头的 11 位数字（数字之间可以有空格或“-”）。";
}

// A value that is not what its field holds is refused naming the field, with
// the focus on it and its text selected; nothing is written.
void TestOrg::staffTypedValuesChecked() {
    // fillRequired makes every other input valid, so only the typed value can cause the refusal.
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    auto app = startApp(departmentsAndStaff);
    shell::Screen* s = openScreen(*app, kSetMan, shell::NavState::SetMan);
    fillRequired(s, kSetMan);
    typeInto(s, control, typed);
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    QCOMPARE(lastShown(app->prompter), expectShown(message, info()));
    QCOMPARE(s->focusWidget(), child<QWidget>(s, control));
    // The whole bad text is selected, ready to be replaced by typing.
    QCOMPARE(child<QLineEdit>(s, control)->selectedText(), typed);
    QCOMPARE(readTable(*app, tables::orgUser).count(), 4);
}

// The list shows the department picked in comPart, independent of the department the new record is
// saved to through comSelPart.
void TestOrg::staffAddedToOtherDepartmentKeepsShownList() {
    auto app = startApp(departmentsAndStaff);
    shell::Screen* s = openScreen(*app, kSetMan, shell::NavState::SetMan);
    QCOMPARE(comboText(s, QStringLiteral("comPart")), QStringLiteral("办公室"));
    QCOMPARE(labelText(s, QStringLiteral("labPage")), QStringLiteral("1/1"));
    // The admin row has a blank age, shown as " ". Its title is the name in resourceZhicheng row
    // 1.
    QCOMPARE(shownRow(s, 0, 8), QStringLiteral("管理员甲|男| |办公室|%1| | ")
                                    .arg(app->store().resourceZhicheng.value(1, QStringLiteral("Name"))));
    fillRequired(s, kSetMan);
    // Saves the new person to 财务部 while 办公室 stays listed.
    choose(s, QStringLiteral("comSelPart"), 1); // 财务部
    typeInto(s, QStringLiteral("txtTel"), QStringLiteral("010-1234"));
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("增加成功。"), info()));
    const CachedTable staff = readTable(*app, tables::orgUser);
    // The new person is the fifth row, at index 4.
    QCOMPARE(staff.value(4, QStringLiteral("depart_id")), QStringLiteral("0002"));
    // Index 0 of comZhiCheng stores the Id from resourceZhicheng row 1, as the admin row's title
    // above also shows.
    QCOMPARE(staff.value(4, QStringLiteral("Zhicheng_id")),
             app->store().resourceZhicheng.value(1, QStringLiteral("Id")));
    // Sex index 0 stores 男.
    QCOMPARE(staff.value(4, QStringLiteral("Sex")), QStringLiteral("男"));
    // Still department A's three, and the text boxes are empty again.
    QCOMPARE(comboText(s, QStringLiteral("comPart")), QStringLiteral("办公室"));
    // 办公室 still lists three people, so lab2(3) stays empty.
    QCOMPARE(labelText(s, QStringLiteral("labPage")), QStringLiteral("1/1"));
    QCOMPARE(labelText(s, QStringLiteral("lab2(3)")), QString());
    // After a successful add every text box is empty again.
    for (const char* box : {"txtName", "txtAge", "txtTel", "txtMobile", "txtMail", "txtAddr"})
        QCOMPARE(lineText(s, QString::fromLatin1(box)), QString());
    // Switching the list to 财务部 shows the new person after 会计丁.
    choose(s, QStringLiteral("comPart"), 1);
    QCOMPARE(labelText(s, QStringLiteral("lab2(1)")), QStringLiteral("新员工"));
}

// Modify loads every field of the record into the panel. Saving writes the changed fields back in
// place and keeps the Id and the untouched fields.
void TestOrg::staffModifyFillsPanelAndSaves() {
    auto app = startApp(departmentsAndStaff);
    shell::Screen* s = openScreen(*app, kSetMan, shell::NavState::SetMan);
    choose(s, QStringLiteral("comPart"), 1);
    const QString title3 = app->store().resourceZhicheng.value(3, QStringLiteral("Name"));
    // Columns run name, sex, age, department, title, phone and mobile. The phone, stored as a
    // space, shows as " ".
    QCOMPARE(shownRow(s, 0, 8), QStringLiteral("会计丁|男|41|财务部|%1| |13900000000").arg(title3));
    clickNamed(s, QStringLiteral("labOP_1(0)"));
    QCOMPARE(frameCaption(s), QStringLiteral("修改/修改"));
    QCOMPARE(lineText(s, QStringLiteral("txtName")), QStringLiteral("会计丁"));
    QCOMPARE(comboText(s, QStringLiteral("comSex")), QStringLiteral("男"));
    QCOMPARE(lineText(s, QStringLiteral("txtAge")), QStringLiteral("41"));
    QCOMPARE(comboText(s, QStringLiteral("comSelPart")), QStringLiteral("财务部"));
    QCOMPARE(comboText(s, QStringLiteral("comZhiCheng")), title3);
    QCOMPARE(lineText(s, QStringLiteral("txtMobile")), QStringLiteral("13900000000"));
    // A stored single space loads into the box as empty text.
    QCOMPARE(lineText(s, QStringLiteral("txtTel")), QString()); // stored " "

    // Index 1 of comSex is 女. comSelPart index 0 is 办公室, which moves the person out of the listed
    // 财务部.
    choose(s, QStringLiteral("comSex"), 1);
    choose(s, QStringLiteral("comSelPart"), 0); // moves to 办公室
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("修改成功。"), info()));
    const CachedTable staff = readTable(*app, tables::orgUser);
    QCOMPARE(staff.count(), 4);
    // The row keeps Id 0004, age 41 and title 03. Only sex and depart_id change, and the blank
    // fields stay single spaces.
    QCOMPARE(staff.row(3),
             (QStringList{QStringLiteral("0004"), QStringLiteral("会计丁"), QStringLiteral("女"), QStringLiteral("41"),
                          QStringLiteral("0001"), QStringLiteral("03"), QStringLiteral(" "), QStringLiteral(" "),
                          QStringLiteral("13900000000"), QStringLiteral(" ")}));
    // The listed 财务部 is now empty, and the panel returns to add mode.
    QCOMPARE(labelText(s, QStringLiteral("labPage")), QStringLiteral("0/0"));
    QCOMPARE(frameCaption(s), QStringLiteral("增加/增加"));
}

// Deleting a staff member also deletes their row in login_pwd, both in the file and in the store's
// loginPwd cache.
void TestOrg::staffDeletionRemovesAccount() {
    auto app = startApp(departmentsAndStaff);
    shell::Screen* s = openScreen(*app, kSetMan, shell::NavState::SetMan);
    app->prompter.yes();
    // Row 1 of 办公室 is 经理乙.
    clickNamed(s, QStringLiteral("labOP_2(1)")); // 经理乙, account "pm"
    QCOMPARE(columnOf(readTable(*app, tables::orgUser), QStringLiteral("Name")),
             (QStringList{QStringLiteral("管理员甲"), QStringLiteral("领导丙"), QStringLiteral("会计丁")}));
    QCOMPARE(columnOf(readTable(*app, tables::loginPwd), QStringLiteral("User_name")),
             (QStringList{QStringLiteral("admin"), QStringLiteral("leader")}));
    QCOMPARE(app->store().loginPwd.count(), 2);
    // With three columns the row shows name and sex. 领导丙 has moved up into row 1.
    QCOMPARE(shownRow(s, 1, 3), QStringLiteral("领导丙|男"));

    // His name no longer logs in.
    shell::FrmLogin login(app->session());
    // Text1 and Text2 of the login form take the user name and the password.
    typeInto(&login, QStringLiteral("Text1"), QStringLiteral("pm"));
    typeInto(&login, QStringLiteral("Text2"), TestApp::kPassword);
    // Login fails because the account row is gone, and the usual wrong-credentials message is
    // shown.
    QVERIFY(!login.login());
    QCOMPARE(app->prompter.lastText(), QStringLiteral("用户名或密码不正确，请重新输入！"));

    // A staff member without an account goes alone.
    choose(s, QStringLiteral("comPart"), 1);
    // 会计丁 has no account, so login_pwd keeps its two rows.
    app->prompter.yes();
    clickNamed(s, QStringLiteral("labOP_2(0)"));
    QCOMPARE(readTable(*app, tables::orgUser).count(), 2);
    QCOMPARE(readTable(*app, tables::loginPwd).count(), 2);
}

// The staff row and the account row are deleted together. If the account delete fails, the staff
// row stays too, in the file, in the cache and on the screen.
void TestOrg::staffDeletionIsAllOrNothing() {
    auto app = startApp(departmentsAndStaff);
    shell::Screen* s = openScreen(*app, kSetMan, shell::NavState::SetMan);
    {
        // The account table cannot be written: the second half of the work fails.
        Database db(app->paths.database(), databaseKey());
        // The trigger aborts any DELETE on login_pwd, so the second half of the deletion raises an
        // error.
        db.exec(QStringLiteral("CREATE TRIGGER keep_accounts BEFORE DELETE ON login_pwd "
                               "BEGIN SELECT RAISE(ABORT, 'accounts are locked'); END"));
    }
    app->prompter.yes();
    clickNamed(s, QStringLiteral("labOP_2(1)"));
    // The failure is reported with a critical icon.
    QCOMPARE(app->prompter.last().icon, critical());
    // All four staff rows and all three accounts remain, so the staff delete was rolled back.
    QCOMPARE(readTable(*app, tables::orgUser).count(), 4);
    QCOMPARE(readTable(*app, tables::loginPwd).count(), 3);
    QCOMPARE(app->store().orgUser.count(), 4);
    QCOMPARE(labelText(s, QStringLiteral("lab2(1)")), QStringLiteral("经理乙"));
}

// Reopening the staff screen picks up a department added elsewhere in both of its combos, and
// keeps the department already chosen.
void TestOrg::staffScreenFollowsNewDepartments() {
    auto app = startApp(departmentsAndStaff);
    shell::Screen* man = openScreen(*app, kSetMan, shell::NavState::SetMan);
    // 财务部 is chosen before switching screens, so the test can see whether the choice survives the
    // refill.
    choose(man, QStringLiteral("comPart"), 1);
    shell::Screen* part = openScreen(*app, kSetPart, shell::NavState::SetPart);
    typeInto(part, QStringLiteral("txtPartName"), QStringLiteral("工程部"));
    clickNamed(part, QStringLiteral("cmdAddUpd"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("工程部增加成功。"), info()));
    openScreen(*app, kSetMan, shell::NavState::SetMan);
    auto* comPart = child<QComboBox>(man, QStringLiteral("comPart"));
    // 办公室, 财务部 and the new 工程部, in that order, in both combos.
    QCOMPARE(comPart->count(), 3);
    QCOMPARE(comPart->itemText(2), QStringLiteral("工程部"));
    QCOMPARE(child<QComboBox>(man, QStringLiteral("comSelPart"))->count(), 3);
    // The department chosen before stays chosen.
    QCOMPARE(comPart->currentText(), QStringLiteral("财务部"));
    // The list still shows 财务部's member, so the list was not reset to the first department.
    QCOMPARE(labelText(man, QStringLiteral("lab2(0)")), QStringLiteral("会计丁"));
}

// ---- expert categories ------------------------------------------------------

void TestOrg::categoryDeletionKeepsExpertCategories_data() {
    // Six categories, probably numbered 0001 to 0006. The experts hold codes 0001, 0003, "3" and
    // 0005, so 丙类 is used twice. Only experts 0, 1 and 3 are listed in codes.
    QTest::addColumn<int>("row"); // category row to delete
    QTest::addColumn<QString>("refusal"); // empty: deleted
    QTest::addColumn<QStringList>("codes"); // type_Id of the three experts afterwards
    const QString used = QStringLiteral("此专家类别下还有%1位专家，请先修改这些专家的专家类别后再删除此类别。");
    // Deleting unused 乙类 (0002) moves every later code down by one: 0003 becomes 0002 and 0005
    // becomes 0004.
    QTest::newRow("unused, after the first")
        << 1 << QString() << QStringList{QStringLiteral("0001"), QStringLiteral("0002"), QStringLiteral("0004")};
    // Deleting 丁类 (0004) moves only 0005 down to 0004.
    QTest::newRow("unused, before the last")
        << 3 << QString() << QStringList{QStringLiteral("0001"), QStringLiteral("0003"), QStringLiteral("0004")};
    // Deleting the last category, 己类, shifts no codes.
    QTest::newRow("unused, last") << 5 << QString()
                                  << QStringList{QStringLiteral("0001"), QStringLiteral("0003"),
                                                 QStringLiteral("0005")};
    QTest::newRow("used, first") << 0 << used.arg(1)
                                 << QStringList{QStringLiteral("0001"), QStringLiteral("0003"), QStringLiteral("0005")};
    // 丙类 counts two experts, so the unpadded "3" is counted as the same code as 0003.
    QTest::newRow("used, middle") << 2 << used.arg(2)
                                  << QStringList{QStringLiteral("0001"), QStringLiteral("0003"),
                                                 QStringLiteral("0005")};
    QTest::newRow("used, last used") << 4 << used.arg(1)
                                     << QStringList{QStringLiteral("0001"), QStringLiteral("0003"),
                                                    QStringLiteral("0005")};
}

// Deleting a category renumbers the later categories and rewrites expert codes to match, so every
// expert still resolves to the same category name.
void TestOrg::categoryDeletionKeepsExpertCategories() {
    QFETCH(int, row);
    QFETCH(QString, refusal);
    QFETCH(QStringList, codes);
    auto app = startApp(
        [](sample::Builder& b) {
            TestApp::addStandardUsers(b);
            for (const char* n : {"甲类", "乙类", "丙类", "丁类", "戊类", "己类"})
                b.addExpertType(QString::fromUtf8(n));
            b.addExpert(QStringLiteral("首类专家"), {{QStringLiteral("type_Id"), QStringLiteral("0001")}});
            b.addExpert(QStringLiteral("中类专家"), {{QStringLiteral("type_Id"), QStringLiteral("0003")}});
            b.addExpert(QStringLiteral("中类专家二"), {{QStringLiteral("type_Id"), QStringLiteral("3")}});
            b.addExpert(QStringLiteral("末类专家"), {{QStringLiteral("type_Id"), QStringLiteral("0005")}});
        },
        false);
    // Resolves each expert's type_Id to a category name from the stored file. The result must be
    // identical before and after the deletion.
    auto categoryNames = [&] {
        const CachedTable types = readTable(*app, tables::expertType);
        const CachedTable experts = readTable(*app, tables::expertMsg);
        QStringList names;
        for (qsizetype r = 0; r < experts.count(); ++r)
            names << nameAtCode(types, experts.value(r, QStringLiteral("type_Id")), 1);
        return names;
    };
    const QStringList before = categoryNames();
    QCOMPARE(before, (QStringList{QStringLiteral("甲类"), QStringLiteral("丙类"), QStringLiteral("丙类"),
                                  QStringLiteral("戊类")}));
    // The name is read from the store before the deletion, while row still points at it.
    const QString deletedName = app->store().expertType.value(row, QStringLiteral("Name"));

    shell::Screen* s = openScreen(*app, kSetType, shell::NavState::SetExpertType);
    app->prompter.yes();
    clickNamed(s, QStringLiteral("labOP_2(%1)").arg(row));

    // Whether the deletion went through or was refused, each expert still names the same category.
    QCOMPARE(categoryNames(), before);
    const CachedTable experts = readTable(*app, tables::expertMsg);
    QCOMPARE((QStringList{experts.value(0, QStringLiteral("type_Id")), experts.value(1, QStringLiteral("type_Id")),
                          experts.value(3, QStringLiteral("type_Id"))}),
             codes);
    const QStringList names = columnOf(readTable(*app, tables::expertType), QStringLiteral("Name"));
    // A deletion that succeeds shows only its question, leaves five categories, and updates the
    // store's expertMsg cache straight away.
    if (refusal.isEmpty()) {
        QCOMPARE(app->prompter.shown.size(), 1); // the question only
        QCOMPARE(names.size(), 5);
        QVERIFY(!names.contains(deletedName));
        // Screens reading the register see the moved codes at once.
        QCOMPARE(app->store().expertMsg.value(3, QStringLiteral("type_Id")), codes.at(2));
        // The store holds five categories, so the delete label on the sixth page row is empty.
        QCOMPARE(app->store().expertType.count(), 5);
        QCOMPARE(labelText(s, QStringLiteral("labOP_2(5)")), QString());
    } else {
        // A refusal names how many experts still use the category, and all six categories remain.
        QCOMPARE(lastShown(app->prompter), expectShown(refusal, critical()));
        QCOMPARE(names.size(), 6);
    }
}

// The deletion check and the code shift read the expert register from the file, not from a cache
// that missed another program's inserts.
void TestOrg::categoryDeletionSeesUnseenRegister() {
    auto app = startApp(
        [](sample::Builder& b) {
            for (const char* n : {"甲类", "乙类", "丙类"})
                b.addExpertType(QString::fromUtf8(n));
        },
        false);
    // Another program adds experts after this one read the register: its
    // cache shows none of them until it looks again.
    {
        // A second DataStore over the same files writes through its own Work and commits before
        // the block ends.
        data::DataStore other(app->paths);
        data::Work work(other);
        const data::TableDef& t = tables::expertMsg;
        for (const auto& [id, name, type] : {std::tuple{"000001", "甲", "0001"}, std::tuple{"000002", "丙", "0003"}}) {
            // Every field starts as a single space. Only Id, Name and type_Id are set by column
            // index.
            QStringList row(qsizetype(t.fields.size()), QStringLiteral(" "));
            row[t.column(QStringLiteral("Id"))] = QString::fromLatin1(id);
            row[t.column(QStringLiteral("Name"))] = QString::fromUtf8(name);
            row[t.column(QStringLiteral("type_Id"))] = QString::fromLatin1(type);
            work.insert(t, row);
        }
        work.commit();
    }
    // The app's own cache still shows no experts.
    QCOMPARE(app->store().expertMsg.count(), 0);
    shell::Screen* s = openScreen(*app, kSetType, shell::NavState::SetExpertType);
    app->prompter.yes();
    // 甲类 is refused because of the expert added by the other store.
    clickNamed(s, QStringLiteral("labOP_2(0)"));
    QCOMPARE(
        lastShown(app->prompter),
        expectShown(QStringLiteral("此专家类别下还有1位专家，请先修改这些专家的专家类别后再删除此类别。"), critical()));
    app->prompter.yes();
    // Deleting unused 乙类 succeeds, and the expert with 0003 moves to 0002.
    clickNamed(s, QStringLiteral("labOP_2(1)"));
    QCOMPARE(columnOf(readTable(*app, tables::expertMsg), QStringLiteral("type_Id")),
             (QStringList{QStringLiteral("0001"), QStringLiteral("0002")}));
    // The deletion moved the experts' codes: the register was read anew.
    QCOMPARE(app->store().expertMsg.count(), 2);
}

// Categories, unlike departments, accept a duplicate name. A successful save empties the panel and
// returns it to add mode.
void TestOrg::categorySaveEmptiesPanelAndAllowsSameName() {
    auto app = startApp([](sample::Builder& b) { b.addExpertType(QStringLiteral("工程类")); }, false);
    shell::Screen* s = openScreen(*app, kSetType, shell::NavState::SetExpertType);
    // The blanks around the name are trimmed, so the stored name equals the existing one.
    typeInto(s, QStringLiteral("txtName"), QStringLiteral(" 工程类 "));
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("增加成功。"), info()));
    QCOMPARE(columnOf(readTable(*app, tables::expertType), QStringLiteral("Name")),
             (QStringList{QStringLiteral("工程类"), QStringLiteral("工程类")}));
    // The panel is cleared after an add, unlike the department screen, which keeps the text.
    QCOMPARE(lineText(s, QStringLiteral("txtName")), QString());

    clickNamed(s, QStringLiteral("labOP_1(0)"));
    QCOMPARE(frameCaption(s), QStringLiteral("修改/修改"));
    typeInto(s, QStringLiteral("txtMemo"), QStringLiteral("土建与安装"));
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("修改成功。"), info()));
    // The modify keeps Id 0001 and the name, and sets only the description.
    QCOMPARE(readTable(*app, tables::expertType).row(0),
             (QStringList{QStringLiteral("0001"), QStringLiteral("工程类"), QStringLiteral("土建与安装")}));
    QCOMPARE(lineText(s, QStringLiteral("txtName")), QString());
    QCOMPARE(lineText(s, QStringLiteral("txtMemo")), QString());
    QCOMPARE(frameCaption(s), QStringLiteral("增加/增加"));
    QCOMPARE(shownRow(s, 0, 3), QStringLiteral("工程类|土建与安装"));

    // Saving the now empty panel is refused with focus on the name box.
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("请输入专家类别！"), info()));
    QCOMPARE(s->focusWidget(), child<QWidget>(s, QStringLiteral("txtName")));
}

// On the category screen, deleting any category leaves modify mode and empties the panel, even
// when the deleted row is not the one loaded.
void TestOrg::categoryDeleteLeavesModifyMode() {
    auto app = startApp(
        [](sample::Builder& b) {
            for (const char* n : {"甲类", "乙类", "丙类"})
                b.addExpertType(QString::fromUtf8(n));
        },
        false);
    shell::Screen* s = openScreen(*app, kSetType, shell::NavState::SetExpertType);
    // Row 2, 丙类, is loaded for modification.
    clickNamed(s, QStringLiteral("labOP_1(2)"));
    QCOMPARE(lineText(s, QStringLiteral("txtName")), QStringLiteral("丙类"));
    app->prompter.yes();
    // 甲类 at row 0 is deleted, not the loaded 丙类.
    clickNamed(s, QStringLiteral("labOP_2(0)"));
    QCOMPARE(frameCaption(s), QStringLiteral("增加/增加"));
    QCOMPARE(lineText(s, QStringLiteral("txtName")), QString());
    // A following save adds; it changes no other category.
    typeInto(s, QStringLiteral("txtName"), QStringLiteral("丁类"));
    // The save adds a new category. 乙类 and 丙类 keep their names.
    clickNamed(s, QStringLiteral("cmdAddUpd"));
    QCOMPARE(lastShown(app->prompter), expectShown(QStringLiteral("增加成功。"), info()));
    QCOMPARE(columnOf(readTable(*app, tables::expertType), QStringLiteral("Name")),
             (QStringList{QStringLiteral("乙类"), QStringLiteral("丙类"), QStringLiteral("丁类")}));
}

// Generates main(), which runs every private slot of TestOrg. The moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOrg)
#include "test_org.moc"
