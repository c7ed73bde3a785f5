// The expert editor in its three modes and the modify screen: the stored row,
// clipping, numbering, the cascade, the temporary modes with their drawn row
// and log row, and codes that name no lookup row.
#include "ExpertsFixture.h"
#include "data/ValueHelpers.h"
#include "experts/rules/ExpertFields.h"
#include "experts/screens/FrmNewExpert.h"

#include <QPlainTextEdit>

using namespace fixture;
using data::storedDate;

// Each slot builds its own TestApp from fresh sample data, so no test sees rows that another test
// saved; each _data slot feeds rows to the slot of the same name.
class TestEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveWithRequiredChoicesStoresBlanks();
    void refusedInputsGetTheFocus_data();
    void refusedInputsGetTheFocus();
    void emptyNameIsRefused();
    void numberingFollowsLastCachedId();
    void clipping_data();
    void clipping();
    void areaCascadeGivesProvinceCode();
    void everyPositionIsStored();
    void temporaryModes_data();
    void temporaryModes();
    void activationSetsTheModeAfresh();
    void modifyKeepsIdAndMovesRegDate();
    void modifyOfVanishedExpertWritesNothing();
    void codesNamingNoRow_data();
    void codesNamingNoRow();
    void savesCheckTheRole_data();
    void savesCheckTheRole();
};

namespace {
// Opens the editor under navigation state `state`; the default 8 is the state these tests expect
// to show the plain new-expert title, while 14 and 24 open the temporary modes.
shell::Screen* openEditor(TestApp& app, int state = 8) {
    return app.host().open(QStringLiteral("frmNewExpert"), shell::navStateOf(state));
}

// The lists the editor requires: status, nature (when it may be chosen) and
// sex, each at its first item.
void chooseRequired(QObject* s) {
    // The nature list is disabled in the temporary modes, where its value is fixed, so only
    // enabled lists are set; index 0 is the first item offered.
    for (const char* name : {"com_Sta", "com_Lin", "com_Sex"})
        if (combo(s, QString::fromLatin1(name))->isEnabled())
            combo(s, QString::fromLatin1(name))->setCurrentIndex(0);
}

// The message of a save that added the expert `id`.
void expectAdded(TestApp& app, const QString& name, const QString& id) {
    // The whole prompt is compared, so the name must arrive trimmed and the id padded to six
    // digits.
    QCOMPARE(app.prompter.lastText(), QStringLiteral("增加成功。专家“%1”的编号为 %2。").arg(name, id));
}
} // namespace

void TestEditor::saveWithRequiredChoicesStoresBlanks() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    start(app, *b);
    auto* s = openEditor(app);
    QCOMPARE(labelText(s, "labTitle"), QStringLiteral("新建专家"));
    // Every list starts with nothing chosen.
    using rules::experts::Input;
    // Only list inputs are checked here; text and long-text fields have no combo box.
    for (const rules::experts::ExpertField& f : rules::experts::expertFields())
        if (f.input != Input::Text && f.input != Input::LongText) {
            QComboBox* c = combo(s, f.control);
            QCOMPARE(c->currentIndex(), -1);
            QCOMPARE(c->placeholderText(), QStringLiteral("请选择"));
        }
    // The spaces around the name and the dashes in the mobile number check normalising: the stored
    // row holds the bare name and "13800138000".
    enter(s, "txtDis(0)", QStringLiteral("  张伟  "));
    enter(s, "txtDis(21)", QStringLiteral("138-0013-8000"));
    chooseRequired(s);
    clickNamed(s, "cmd_Save");
    expectAdded(app, QStringLiteral("张伟"), QStringLiteral("000001"));
    QCOMPARE(app.store().expertMsg.count(), 1); // the cache was reloaded

    // Read from the file, not the cache, so this checks what was actually written.
    const QStringList row = storedExpert(app, QStringLiteral("000001"));
    QCOMPARE(field(row, "Name"), QStringLiteral("张伟"));
    // The lists left empty store what a missing value stores: a blank or code 0.
    const QHash<QString, QString> expected{{"Status", "启用"},
                                           {"Is_temp", "正式"},
                                           {"Sex", "男"},
                                           {"Mobile", "13800138000"},
                                           {"area_id", "00"},
                                           {"province_id", "00"},
                                           {"degree_type_id", "00"},
                                           {"zhicheng_id", "00"},
                                           {"type_Id", "0000"},
                                           {"resource_type_Id", "0000"},
                                           {"resource_industry_Id", "0000"},
                                           {"Reg_date", storedDate()}};
    // Id and Name are checked separately; every other column must hold either its value in the
    // expected hash or a single space, the blank that an untyped text stores.
    for (const data::FieldDef& f : data::tables::expertMsg.fields) {
        if (f.name == QStringLiteral("Id") || f.name == QStringLiteral("Name"))
            continue;
        QCOMPARE(field(row, qPrintable(f.name)), expected.value(f.name, QStringLiteral(" ")));
    }
    // The form starts over and says whom it added: a second 保存 adds nobody.
    QCOMPARE(child<QLineEdit>(s, "txtDis(0)")->text(), QString());
    QCOMPARE(combo(s, "com_Sta")->currentIndex(), -1);
    QCOMPARE(labelText(s, "labSaved"), QStringLiteral("已保存：专家“张伟”的编号为 000001。"));
    // The save emptied the form, so a second press fails the name check instead of adding a second
    // copy.
    clickNamed(s, "cmd_Save");
    QCOMPARE(app.prompter.lastText(), QStringLiteral("请输入专家姓名！"));
    // Typed again, the same person is refused, naming the one stored.
    enter(s, "txtDis(0)", QStringLiteral("张伟"));
    enter(s, "txtDis(21)", QStringLiteral("13800138000"));
    chooseRequired(s);
    clickNamed(s, "cmd_Save");
    QCOMPARE(app.prompter.lastText(),
             QStringLiteral("专家库中已有专家“张伟”（编号 000001），姓名和手机号码都相同，不能重复登记同一位专家。"));
    // The duplicate refusal puts the focus on the name box, and the expert count stays at 1.
    QCOMPARE(s->focusWidget(), child<QWidget>(s, "txtDis(0)"));
    QCOMPARE(app.store().expertMsg.count(), 1);
    QCOMPARE(child<QLineEdit>(s, "txtDis(0)")->text(), QStringLiteral("张伟")); // nothing typed is lost
}

void TestEditor::refusedInputsGetTheFocus_data() {
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("typed"); // a text box's text; empty for a list left unchosen
    QTest::addColumn<QString>("message");
    // The shared tail of the bad-date message, appended to the field-specific head in the first
    // date row.
    const QString notADate = QStringLiteral("不是有效的日期。请按 1975-03-08、1975/3/8 或 1975年3月8日 的样式填写，"
                                            "也可以只填年月（1975-03）或年份（1975）。");
    // An empty `typed` means the list is cleared to index -1 after chooseRequired has set it.
    QTest::newRow("no status") << "com_Sta" << "" << "请选择专家状态！";
    QTest::newRow("no nature") << "com_Lin" << "" << "请选择专家性质！";
    QTest::newRow("no sex") << "com_Sex" << "" << "请选择性别！";
    // The test chooses an area first, so the province list has items but none of them is chosen.
    QTest::newRow("area without province") << "com_Province" << "" << "请选择省份！";
    QTest::newRow("birth date month 13")
        << "txtDis(5)" << "1975年13月40日" << QStringLiteral("“出生时间”填写的“1975年13月40日”") + notADate;
    QTest::newRow("birth date in the future")
        << "txtDis(5)" << "2999-01-01" << "“出生时间”填写的“2999-01-01”晚于今天，请检查。";
    // A date ten years back passes the future check but fails the age range of 18 to 100 named in
    // the message; it is built at run time so the row holds on any day.
    QTest::newRow("birth date of a child")
        << "txtDis(5)" << QDate::currentDate().addYears(-10).toString(QStringLiteral("yyyy/M/d"))
        << QStringLiteral("“出生时间”填写的“%1”不合理：按此日期，年龄不在 18 至 100 岁之间，请检查。")
               .arg(QDate::currentDate().addYears(-10).toString(QStringLiteral("yyyy/M/d")));
    // A bare year is an accepted form, so this input fails only for being later than today.
    QTest::newRow("graduation in the future")
        << "txtDis(10)" << "2999" << "“毕业时间”填写的“2999”晚于今天，请检查。";
    // The mobile rule allows spaces and dashes between the digits, but not letters.
    QTest::newRow("mobile with letters")
        << "txtDis(21)" << "138abc00000"
        << "“手机号码”填写的“138abc00000”不是有效的手机号码：手机号码是以 1 开头的 11 位数字（数字之间可以有空格或“-”）。";
}

// Each refusal names the field, puts the focus on it and stores nothing.
void TestEditor::refusedInputsGetTheFocus() {
    QFETCH(QString, control);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    start(app, *b);
    auto* s = openEditor(app);
    enter(s, "txtDis(0)", QStringLiteral("张伟"));
    chooseRequired(s);
    // An area must be chosen before the province list has anything to leave unchosen.
    if (control == QStringLiteral("com_Province"))
        combo(s, "com_Area")->setCurrentIndex(1);
    // An empty `typed` clears a list; a non-empty one is typed into a text box.
    if (typed.isEmpty())
        combo(s, control)->setCurrentIndex(-1);
    else
        enter(s, control, typed);
    clickNamed(s, "cmd_Save");
    QCOMPARE(app.prompter.lastText(), message);
    // Input refusals use the information icon; the vanished-record case further down expects the
    // critical one.
    QCOMPARE(app.prompter.lastIcon(), shell::Prompter::Icon::Information);
    QCOMPARE(s->focusWidget(), child<QWidget>(s, control));
    // catchUp reloads the table from the file before the count, so a row that had been written
    // would be seen even if the cache had not been refreshed.
    app.store().catchUp({data::tables::expertMsg.name});
    QCOMPARE(app.store().expertMsg.count(), 0);
}

void TestEditor::emptyNameIsRefused() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    start(app, *b);
    auto* s = openEditor(app);
    // A name of spaces only counts as empty once it is trimmed.
    enter(s, "txtDis(0)", QStringLiteral("   "));
    enter(s, "txtDis(5)", QStringLiteral("1970-01"));
    clickNamed(s, "cmd_Save");
    QCOMPARE(app.prompter.lastText(), QStringLiteral("请输入专家姓名！"));
    QCOMPARE(app.prompter.lastIcon(), shell::Prompter::Icon::Information);
    // The prompt's caption is checked as well as its text and icon.
    QCOMPARE(app.prompter.last().caption, QStringLiteral("Quorva"));
    app.store().catchUp({data::tables::expertMsg.name});
    QCOMPARE(app.store().expertMsg.count(), 0);
    // A refusal leaves the other inputs alone: the birth date typed earlier is still in its box.
    QCOMPARE(child<QLineEdit>(s, "txtDis(5)")->text(), QStringLiteral("1970-01"));
}

void TestEditor::numberingFollowsLastCachedId() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    // The new id is one more than the last cached id, 000123 giving 000124; the gap after 000005
    // is not reused.
    b->addExpert(QStringLiteral("甲"), {{"Id", "000005"}});
    b->addExpert(QStringLiteral("乙"), {{"Id", "000123"}});
    start(app, *b);
    auto* s = openEditor(app);
    enter(s, "txtDis(0)", QStringLiteral("丙"));
    chooseRequired(s);
    clickNamed(s, "cmd_Save");
    expectAdded(app, QStringLiteral("丙"), QStringLiteral("000124"));
    QCOMPARE(field(storedExpert(app, QStringLiteral("000124")), "Name"), QStringLiteral("丙"));
}

void TestEditor::clipping_data() {
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    // Each row gives the editor position, the stored field name, the typed text and the text
    // expected in the file.
    const QString email60 = QString(QLatin1Char('e')).repeated(60);
    const QString address30 = QStringLiteral("北").repeated(30);
    // 60 ASCII characters come back as their first 50.
    QTest::newRow("e-mail 60 ASCII cut to 50") << 24 << "email" << email60 << email60.left(50);
    QTest::newRow("zip code of 12 digits cut to 10") << 22 << "Zip_code"
                                                     << "123456789012"
                                                     << "1234567890";
    QTest::newRow("address of 30 Chinese kept whole") << 25 << "Address" << address30 << address30;
    // A leading ASCII character before 200 Chinese ones: the stored value keeps the "a" and 127 of
    // the Chinese characters, so the cut falls between whole characters.
    QTest::newRow("creator cut inside a Chinese text")
        << 23 << "creator" << QStringLiteral("a") + QStringLiteral("王").repeated(200)
        << QStringLiteral("a") + QStringLiteral("王").repeated(127);
    // 130 Chinese characters are stored as their first 127.
    QTest::newRow("resume of 130 Chinese cut to 127")
        << 26 << "Resume" << QStringLiteral("简").repeated(130) << QStringLiteral("简").repeated(127);
    // 50 characters, the field's full limit, are stored unchanged.
    QTest::newRow("telephone up to its field's 50 bytes is not clipped")
        << 19 << "Telephone" << QString(QLatin1Char('1')).repeated(50) << QString(QLatin1Char('1')).repeated(50);
}

void TestEditor::clipping() {
    QFETCH(int, pos);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    start(app, *b);
    auto* s = openEditor(app);
    enter(s, "txtDis(0)", QStringLiteral("张伟"));
    // The long-text positions are QPlainTextEdit boxes and the others are QLineEdit boxes; the box
    // is filled by whichever cast succeeds.
    QWidget* box = child<QWidget>(s, QStringLiteral("txtDis(%1)").arg(pos));
    if (auto* p = qobject_cast<QPlainTextEdit*>(box))
        p->setPlainText(typed);
    else
        qobject_cast<QLineEdit*>(box)->setText(typed);
    chooseRequired(s);
    clickNamed(s, "cmd_Save");
    expectAdded(app, QStringLiteral("张伟"), QStringLiteral("000001"));
    // The fixture:: qualifier is needed because the fetched QString `field` hides the helper
    // function of that name.
    QCOMPARE(fixture::field(storedExpert(app, QStringLiteral("000001")), qPrintable(field)), stored);
}

void TestEditor::areaCascadeGivesProvinceCode() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    start(app, *b);
    auto* s = openEditor(app);
    QComboBox* area = combo(s, "com_Area");
    QComboBox* province = combo(s, "com_Province");
    // The first area offered has code 01, so list index i stores code i+1: index 2 gives area
    // "03".
    QCOMPARE(area->itemText(0), QStringLiteral("华北")); // the catch-all "全部" is not offered
    QCOMPARE(province->count(), 0); // no area, no provinces
    area->setCurrentIndex(2); // area 3: provinces at rows 13 to 15
    QCOMPARE(province->count(), 3);
    // The province list holds only the provinces of the chosen area, starting with nothing chosen.
    QCOMPARE(province->itemText(0), QStringLiteral("辽宁"));
    QCOMPARE(province->currentIndex(), -1);
    province->setCurrentIndex(1);
    // Choosing the area already chosen does not refill the province list, so index 1 stays chosen.
    area->setCurrentIndex(2); // the same area again keeps the choice
    QCOMPARE(province->currentIndex(), 1);
    // Another area starts again with no province chosen.
    area->setCurrentIndex(1);
    QCOMPARE(province->itemText(0), QStringLiteral("上海"));
    QCOMPARE(province->currentIndex(), -1);
    area->setCurrentIndex(2);
    // Area index 2 is code 03, and province index 1 is the second of rows 13 to 15, stored as
    // "14".
    province->setCurrentIndex(1);
    enter(s, "txtDis(0)", QStringLiteral("张伟"));
    chooseRequired(s);
    clickNamed(s, "cmd_Save");
    expectAdded(app, QStringLiteral("张伟"), QStringLiteral("000001"));
    const QStringList row = storedExpert(app, QStringLiteral("000001"));
    QCOMPARE(field(row, "area_id"), QStringLiteral("03"));
    QCOMPARE(field(row, "province_id"), QStringLiteral("14"));
    // The form started over.
    QCOMPARE(area->currentIndex(), -1);
    QCOMPARE(province->count(), 0);
}

// Every position reaches its own field, lists by their position codes.
void TestEditor::everyPositionIsStored() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    start(app, *b);
    auto* s = openEditor(app);
    // The box positions do not follow the column order: txtDis(22) holds the zip code, which lands
    // at column 25 of the row below, and txtDis(24) holds the e-mail, at column 23.
    const QHash<QString, QString> texts{{"txtDis(0)", "李娜"},    {"txtDis(5)", "1968-05"}, {"txtDis(9)", "清华大学"},
                                        {"txtDis(10)", "1990"},   {"txtDis(11)", "土木"},   {"txtDis(12)", "设计院"},
                                        {"txtDis(13)", "总工"},   {"txtDis(15)", "结构"},   {"txtDis(19)", "010-1"},
                                        {"txtDis(20)", "010-2"},  {"txtDis(21)", "139 0000 1111"},    {"txtDis(22)", "100084"},
                                        {"txtDis(23)", "管理员"}, {"txtDis(24)", "a@b.cn"}, {"txtDis(25)", "北京"}};
    for (auto it = texts.begin(); it != texts.end(); ++it)
        enter(s, it.key(), it.value());
    // Long text is trimmed as well: "  简历  " is stored as "简历".
    child<QPlainTextEdit>(s, "txtDis(26)")->setPlainText(QStringLiteral("  简历  "));
    child<QPlainTextEdit>(s, "txtDis(27)")->setPlainText(QStringLiteral("业绩"));
    child<QPlainTextEdit>(s, "txtDis(28)")->setPlainText(QStringLiteral("著作"));
    // Most lists store their index plus one as a padded code: degree 2 gives "03", title 5 gives
    // "06" and industry 9 gives "0010". The province code is its row in the province table, so
    // index 3 under area "05" gives "24". Star index 2 stores three filled stars, and status,
    // nature and sex at index 1 store the text of the second item.
    const QList<QPair<const char*, int>> picks{{"com_Sta", 1},    {"com_Lin", 1},      {"com_Star", 2},
                                               {"com_Sex", 1},    {"com_Area", 4},     {"com_Province", 3},
                                               {"com_Degree", 2}, {"com_Zhicheng", 5}, {"com_EType", 2},
                                               {"com_PType", 3},  {"com_Industry", 9}};
    for (const auto& [name, index] : picks)
        combo(s, QString::fromLatin1(name))->setCurrentIndex(index);
    clickNamed(s, "cmd_Save");
    expectAdded(app, QStringLiteral("李娜"), QStringLiteral("000001"));
    const QStringList row = storedExpert(app, QStringLiteral("000001"));
    // Every column in table order, 31 in all, with the mobile number stripped of spaces and
    // Reg_date set to the day of the save.
    const QStringList expected{"000001", "李娜",   "停用",     "临时", "★★★☆☆", "女",     "1968-05",   "05",
                               "24",     "03",     "清华大学", "1990", "土木",  "设计院", "总工",      "06",
                               "结构",   "0003",   "0004",     "0010", "010-1", "010-2",  "13900001111", "a@b.cn",
                               "北京",   "100084", "简历",     "业绩", "著作",  "管理员", storedDate()};
    QCOMPARE(row, expected);
}

void TestEditor::temporaryModes_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("caller");
    QTest::addColumn<int>("callerState");
    // For each temporary mode: the screen that opened it, and the state the session must return to
    // after the save.
    QTest::newRow("for a new project") << 14 << "frmNewPro" << 13;
    QTest::newRow("for a project being completed") << 24 << "frmProListUpd" << 23;
}

void TestEditor::temporaryModes() {
    QFETCH(int, state);
    QFETCH(QString, caller);
    QFETCH(int, callerState);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"), {{"Id", "000041"}});
    // Seven log rows already exist, so the row that the save adds must be numbered 000008.
    for (int i = 0; i < 7; ++i)
        b->addLog(QStringLiteral("000041"), QStringLiteral("2026-01-01 08:00:00"), QStringLiteral("被抽取"));
    start(app, *b, kManager);
    // One expert is already drawn in this state; the save must add to this list, not replace it.
    app.session()
        .drawnFor(shell::navStateOf(state))
        .push_back({.id = "000041",
                    .name = "甲",
                    .sex = "男",
                    .province = "北京",
                    .category = "技术专家",
                    .fieldOfWork = " ",
                    .nature = "正式",
                    .telephone = " ",
                    .mobile = " "});

    auto* s = openEditor(app, state);
    QCOMPARE(labelText(s, "labTitle"), QStringLiteral("新建临时专家"));
    // The back button shows only in the temporary modes; activationSetsTheModeAfresh checks that
    // it is hidden again in state 8.
    QVERIFY(!child<QWidget>(s, "cmd_Back")->isHidden());
    QComboBox* nature = combo(s, "com_Lin");
    // In these modes the nature is fixed to temporary and cannot be changed.
    QCOMPARE(nature->currentText(), QStringLiteral("临时"));
    QVERIFY(!nature->isEnabled());
    // Drawn at once, a temporary expert is "启用".
    QCOMPARE(combo(s, "com_Sta")->currentText(), QStringLiteral("启用"));
    QVERIFY(!combo(s, "com_Sta")->isEnabled());

    enter(s, "txtDis(0)", QStringLiteral(" 王强 "));
    // Sex index 1 is stored and drawn as "女".
    combo(s, "com_Sex")->setCurrentIndex(1);
    combo(s, "com_Area")->setCurrentIndex(1); // 华东
    combo(s, "com_Province")->setCurrentIndex(2); // 浙江, row 8
    combo(s, "com_EType")->setCurrentIndex(1); // 经济专家
    enter(s, "txtDis(15)", QStringLiteral("造价"));
    enter(s, "txtDis(19)", QStringLiteral("0571-1"));
    // Status and nature are fixed by the mode, so this save succeeds without chooseRequired.
    clickNamed(s, "cmd_Save");
    expectAdded(app, QStringLiteral("王强"), QStringLiteral("000042"));

    QCOMPARE(field(storedExpert(app, QStringLiteral("000042")), "Is_temp"), QStringLiteral("临时"));
    const rules::DrawnList& drawn = app.session().drawnFor(shell::navStateOf(state));
    // The expert drawn before, plus the new one at the back.
    QCOMPARE(drawn.size(), size_t(2));
    const rules::DrawnExpert expected{.id = "000042",
                                      .name = "王强",
                                      .sex = "女",
                                      .province = "浙江",
                                      .category = "经济专家",
                                      .fieldOfWork = "造价",
                                      .nature = "临时",
                                      .telephone = "0571-1",
                                      .mobile = " "};
    // The drawn row copies the form: category and province texts from the chosen items, and " "
    // for the mobile number, which was never typed.
    QCOMPARE(drawn.back().cells(), expected.cells());
    // The drawn list of the other temporary state stays empty, so each state keeps its own drawn
    // experts.
    QVERIFY(app.session()
                .drawnFor(state == 14 ? shell::NavState::ProListModifyTemporaryExpert
                                      : shell::NavState::NewProTemporaryExpert)
                .empty());

    // The log row went into the file and into the cache, numbered after the last.
    const data::CachedTable& log = app.store().linkExpertSeldel;
    // Seven sample rows plus one make 8. The new row at index 7 gets id "000008", names the new
    // expert in User_Id and carries the current time.
    QCOMPARE(log.count(), 8);
    QCOMPARE(log.value(7, "Id"), QStringLiteral("000008"));
    QCOMPARE(log.value(7, "User_Id"), QStringLiteral("000042"));
    QCOMPARE(log.value(7, "SelDel"), QStringLiteral("被抽取"));
    QVERIFY(QDateTime::fromString(log.value(7, "Time"), QStringLiteral("yyyy-MM-dd HH:mm:ss")).isValid());
    // A separate store reads the file, showing that the cached log row equals the one written.
    data::DataStore fresh(app.paths);
    fresh.catchUp({data::tables::linkExpertSeldel.name});
    QCOMPARE(fresh.linkExpertSeldel.row(7), log.row(7));

    // Back with the caller at the front.
    QCOMPARE(app.host().current()->objectName(), caller);
    QCOMPARE(app.session().navState, shell::navStateOf(callerState));
}

void TestEditor::activationSetsTheModeAfresh() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    start(app, *b, kManager);
    // The first visit, in state 14, leaves text unsaved; the same screen is then opened again in
    // state 8.
    auto* s = openEditor(app, 14);
    enter(s, "txtDis(0)", QStringLiteral("未保存"));
    // The host brings back the same screen object, so the checks on `s` below see the second
    // visit.
    openEditor(app, 8);
    QCOMPARE(labelText(s, "labTitle"), QStringLiteral("新建专家"));
    QVERIFY(child<QWidget>(s, "cmd_Back")->isHidden());
    QVERIFY(combo(s, "com_Lin")->isEnabled());
    QVERIFY(combo(s, "com_Sta")->isEnabled());
    QCOMPARE(combo(s, "com_Lin")->currentIndex(), -1);
    QCOMPARE(child<QLineEdit>(s, "txtDis(0)")->text(), QString()); // every visit starts empty
    chooseRequired(s);
    // In state 8 the nature list is free, so index 1 stores a temporary expert, yet nobody is
    // drawn and no log row is written.
    combo(s, "com_Lin")->setCurrentIndex(1);
    enter(s, "txtDis(0)", QStringLiteral("自选临时"));
    clickNamed(s, "cmd_Save");
    expectAdded(app, QStringLiteral("自选临时"), QStringLiteral("000001"));
    QCOMPARE(field(storedExpert(app, QStringLiteral("000001")), "Is_temp"), QStringLiteral("临时"));
    QVERIFY(app.session().drawnNew.empty()); // mode new draws nobody
    QCOMPARE(app.store().linkExpertSeldel.count(), 0);
    // A save in this state leaves the editor at the front.
    QCOMPARE(app.host().current(), s);
}

namespace {
// Every lookup code in this row names an existing row, so the modify screen can show each of them
// as a chosen item.
sample::Fields fullExpert() {
    return {{"Status", "停用"},
            {"Is_temp", "临时"},
            {"star_number", "★★☆☆☆"},
            {"Sex", "女"},
            {"birth_date", "1970-02"},
            {"area_id", "04"},
            {"province_id", "18"},
            {"degree_type_id", "02"},
            {"school_name", "同济大学"},
            {"graduate_date", "1992"},
            {"Profession", "道路"},
            {"Company_name", "交通院"},
            {"Position", "主任"},
            {"zhicheng_id", "03"},
            {"cong_shi_zhuanye", "桥梁"},
            {"type_Id", "0003"},
            {"resource_type_Id", "0002"},
            {"resource_industry_Id", "0004"},
            {"Telephone", "027-1"},
            {"Telefax", "027-2"},
            {"Mobile", "13500000000"},
            {"email", "x@y.cn"},
            {"Address", "武汉"},
            {"Zip_code", "430000"},
            {"Resume", "简历"},
            {"Main_project", "业绩"},
            {"Zhu_zuo", "著作"},
            {"creator", "录入员"},
            {"Reg_date", "2001-01-01"}};
}

// Opens the expert list and clicks the modify link of row `listRow` (counting from 0), then
// returns whichever screen came to the front.
shell::Screen* openModify(TestApp& app, int listRow) {
    auto* list = app.host().open(QStringLiteral("frmExpertList"), shell::NavState::ExpertList);
    clickNamed(list, QStringLiteral("labOP_2(%1)").arg(listRow));
    return app.host().current();
}
} // namespace

void TestEditor::modifyKeepsIdAndMovesRegDate() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"));
    b->addExpert(QStringLiteral("李娜"), fullExpert());
    start(app, *b);
    // Read before the edit, so every column can be compared afterwards.
    const QStringList before = storedExpert(app, QStringLiteral("000002"));
    // List row 1 is the second sample expert, id 000002.
    auto* s = openModify(app, 1);
    QCOMPARE(s->objectName(), QStringLiteral("frmExpertListUpd"));
    QCOMPARE(labelText(s, "labTitle"), QStringLiteral("专家详细信息"));
    QCOMPARE(labelText(s, "labPath"), QStringLiteral("专家列表 -> 修改"));
    QCOMPARE(child<QLineEdit>(s, "txtDis(0)")->text(), QStringLiteral("李娜"));
    // The stored codes from fullExpert appear in the lists as their names.
    QCOMPARE(combo(s, "com_Area")->currentText(), QStringLiteral("中南"));
    QCOMPARE(combo(s, "com_Province")->currentText(), QStringLiteral("湖南"));
    QCOMPARE(combo(s, "com_EType")->currentText(), QStringLiteral("法律专家"));
    QCOMPARE(combo(s, "com_Zhicheng")->currentText(), QStringLiteral("工程师"));

    enter(s, "txtDis(0)", QStringLiteral("李娜娜"));
    clickNamed(s, "cmd_Save");
    QCOMPARE(app.prompter.lastText(), QStringLiteral("修改成功。"));
    QStringList after = storedExpert(app, QStringLiteral("000002"));
    QCOMPARE(field(after, "Name"), QStringLiteral("李娜娜"));
    QCOMPARE(field(after, "Reg_date"), storedDate());
    // Everything else comes back as it was stored.
    QStringList expected = before;
    // Index 1 is Name and index 30 is Reg_date, the last column; only these two may differ from
    // the row read before.
    expected[1] = QStringLiteral("李娜娜");
    expected[30] = storedDate();
    QCOMPARE(after, expected);
    // A modify replaces the row, so there are still 2 experts.
    QCOMPARE(app.store().expertMsg.count(), 2);
    // After the save the list is at the front again, in its own state.
    QCOMPARE(app.host().current()->objectName(), QStringLiteral("frmExpertList"));
    QCOMPARE(app.session().navState, shell::NavState::ExpertList);
}

void TestEditor::modifyOfVanishedExpertWritesNothing() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"));
    start(app, *b);
    auto* s = openModify(app, 0);
    {
        data::Work w(app.store()); // someone else removed it meanwhile
        w.remove(data::tables::expertMsg, {{"Id", "000001"}});
        w.commit();
    }
    enter(s, "txtDis(0)", QStringLiteral("乙"));
    // The save finds no row with id 000001 and reports it with the critical icon; nothing is
    // written and the screen stays at the front.
    clickNamed(s, "cmd_Save");
    QCOMPARE(app.prompter.lastText(), QStringLiteral("没有匹配的记录！"));
    QCOMPARE(app.prompter.lastIcon(), shell::Prompter::Icon::Critical);
    QVERIFY(storedExpert(app, QStringLiteral("000001")).isEmpty());
    QCOMPARE(app.host().current(), s);
}

void TestEditor::codesNamingNoRow_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("pos");
    QTest::addColumn<QString>("shown"); // in the details
    // Each code goes into both the degree column and the category column; addRow puts the code
    // into the row's name.
    for (const char* code : {"", " ", "x1", "99", "-1"}) {
        QTest::addRow("degree '%s'", code) << "degree_type_id" << code << "com_Degree" << 8 << "";
        QTest::addRow("category '%s'", code) << "type_Id" << code << "com_EType" << 16 << "";
    }
    // "00" is a list left empty; it does not name the catch-all row.
    QTest::newRow("degree '00'") << "degree_type_id"
                                 << "00"
                                 << "com_Degree" << 8 << "";
    QTest::newRow("category '0000'") << "type_Id"
                                     << "0000"
                                     << "com_EType" << 16 << "";
    // Code 07 is beyond the area table.
    QTest::newRow("area beyond the table") << "area_id"
                                           << "07"
                                           << "com_Area" << 6 << "";
    QTest::newRow("province blank") << "province_id"
                                    << " "
                                    << "com_Province" << 7 << "";
    // Code 0099 is beyond the industry table.
    QTest::newRow("industry beyond") << "resource_industry_Id"
                                     << "0099"
                                     << "com_Industry" << 18 << "";
}

// Possible after an import: the editor shows nothing chosen, the details and
// the list an empty name, and nothing crashes.
void TestEditor::codesNamingNoRow() {
    QFETCH(QString, field);
    QFETCH(QString, code);
    QFETCH(QString, control);
    QFETCH(int, pos);
    QFETCH(QString, shown);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    // zhicheng_id is "99" in every row, so the list's title column always meets an unknown code,
    // as checked below.
    b->addExpert(QStringLiteral("甲"), {{field, code}, {"zhicheng_id", "99"}});
    start(app, *b);
    auto* list = app.host().open(QStringLiteral("frmExpertList"), shell::NavState::ExpertList);
    QCOMPARE(labelText(list, "lab2(0)"), QStringLiteral("甲"));
    // The province column is checked only in the rows that give the province an unknown code.
    if (field == QStringLiteral("province_id"))
        QCOMPARE(labelText(list, "lab4(0)"), QString());
    QCOMPARE(labelText(list, "lab6(0)"), QString()); // the title, same code

    auto* modify = openModify(app, 0);
    // The editor shows nothing chosen for a code that names no row.
    QCOMPARE(combo(modify, control)->currentIndex(), -1);

    // Opening the list again brings the same list screen to the front, so `list` still points at
    // it.
    app.host().open(QStringLiteral("frmExpertList"), shell::NavState::ExpertList);
    clickNamed(list, "labOP_1(0)");
    auto* details = app.host().current();
    QCOMPARE(details->objectName(), QStringLiteral("frmExpertListDis"));
    // The details screen shows the unknown code as empty text in box `pos`, while known fields
    // such as the name still appear.
    QCOMPARE(child<QLineEdit>(details, QStringLiteral("txtDis(%1)").arg(pos))->text(), shown);
    QCOMPARE(child<QLineEdit>(details, "txtDis(0)")->text(), QStringLiteral("甲"));
}

void TestEditor::savesCheckTheRole_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("screen");
    QTest::addColumn<int>("state");
    // The leader account tries the editor in both states 8 and 14; the manager account tries the
    // modify screen in state 6.
    QTest::newRow("leader adds no expert") << kLeader << "frmNewExpert" << 8;
    QTest::newRow("leader adds no temporary expert") << kLeader << "frmNewExpert" << 14;
    QTest::newRow("manager changes no expert") << kManager << "frmExpertListUpd" << 6;
}

// The navigation offers these screens only to the roles that may save; a
// screen reached any other way still refuses.
void TestEditor::savesCheckTheRole() {
    QFETCH(QString, account);
    QFETCH(QString, screen);
    QFETCH(int, state);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"));
    start(app, *b, account);
    // Opened straight through the host rather than through the navigation, so only the save's own
    // role check can refuse.
    auto* s = app.host().open(screen, shell::navStateOf(state));
    enter(s, "txtDis(0)", QStringLiteral("乙"));
    clickNamed(s, "cmd_Save");
    QCOMPARE(app.prompter.lastText(), QStringLiteral("您没有此操作的权限！"));
    // value(1) is Name: the existing expert still has its old name, no 000002 exists and no log
    // row was written.
    QCOMPARE(storedExpert(app, QStringLiteral("000001")).value(1), QStringLiteral("甲"));
    QVERIFY(storedExpert(app, QStringLiteral("000002")).isEmpty());
    QCOMPARE(app.store().linkExpertSeldel.count(), 0);
}

// Runs this suite with the program's arguments; main adds its result to those of the other suites.
int runEditorTests(int argc, char** argv) {
    TestEditor t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_editor.moc"
