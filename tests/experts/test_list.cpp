// The expert list (filter, role rule, colouring, deletion) and the details
// with the participation list.
#include "ExpertsFixture.h"
#include "lists/PagedList.h"

#include <QPlainTextEdit>

using namespace fixture;

// Each private slot is one Qt Test case, and a slot with a matching _data slot runs once for every
// row that slot adds. Each case builds its own TestApp, so no data carries over between cases.
class TestList : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void filter_data();
    void filter();
    void namesWithPatternCharacters_data();
    void namesWithPatternCharacters();
    void activationShowsAllFromFirstPage();
    void anotherProgramsChangesShowOnActivation();
    void roleRule_data();
    void roleRule();
    void disabledTemporaryExpertInRed();
    void deleteTwoTickedOnPage2();
    void deleteRefusals_data();
    void deleteRefusals();
    void deleteOfVanishedExpertDeletesNothing();
    void detailsShowNamesForCodes();
    void participation();
    void noParticipation();
};

namespace {
// Expected text colours. kRed is for flagged cells, such as a disabled or temporary expert or a
// project whose status is 已撤项. kBlack is for the rest.
const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Opens the list screen under the ExpertList navigation state. Calling it again after another
// screen brings the list back to the front. The tests keep checking the pointer from the first
// call, so the same screen is expected each time.
shell::Screen* openList(TestApp& app) {
    return app.host().open(QStringLiteral("frmExpertList"), shell::NavState::ExpertList);
}

// Types the name, picks the status combo entry by its visible text, then clicks the search button.
// The tests expect the filter to take effect on that click.
void search(shell::Screen* s, const QString& name, const QString& status) {
    enter(s, "txtName", name);
    combo(s, "comlabStatus")->setCurrentText(status);
    clickNamed(s, "cmdSearch");
}
} // namespace

// The six names place 张 at the start, in the middle, at the end and alone, so each pattern row
// shows which of them it reaches. 李张三 and 张三丰 are the disabled ones.
void TestList::filter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("found");
    // Expected lists keep this insertion order, because column 1 is compared as an ordered list.
    const QStringList all{"张伟", "李张三", "王强", "张", "赵张", "张三丰"};
    QTest::newRow("everything") << ""
                                << "全部" << all;
    QTest::newRow("enabled only") << ""
                                  << "启用" << QStringList{"张伟", "王强", "张", "赵张"};
    QTest::newRow("disabled only") << ""
                                   << "停用" << QStringList{"李张三", "张三丰"};
    // A plain character matches anywhere in the name: every name holding 张 is found, and only 王强
    // is not.
    QTest::newRow("one character anywhere") << "张"
                                            << "全部" << QStringList{"张伟", "李张三", "张", "赵张", "张三丰"};
    // ? needs exactly one character after 张. 张伟, 李张三 and 张三丰 have one, while 张 and 赵张 end with it.
    QTest::newRow("followed by one more") << "张?"
                                          << "全部" << QStringList{"张伟", "李张三", "张三丰"};
    QTest::newRow("name and status") << "张"
                                     << "启用" << QStringList{"张伟", "张", "赵张"};
    // A bracket list matches one of its characters anywhere: 王强 through 王, and 赵张 through 赵.
    QTest::newRow("bracket list") << "[王赵]"
                                  << "全部" << QStringList{"王强", "赵张"};
    QTest::newRow("star between literals") << "张*丰"
                                           << "全部" << QStringList{"张三丰"};
    // ?三 finds the 张三 inside 李张三 and the one inside 张三丰.
    QTest::newRow("question mark first") << "?三"
                                         << "全部" << QStringList{"李张三", "张三丰"};
    QTest::newRow("star alone") << "*"
                                << "全部" << all;
    // # stands for a digit, and no name holds one.
    QTest::newRow("digit") << "张#"
                           << "全部" << QStringList{};
    // After 张 the next character must be neither 伟 nor 三. 张伟, 李张三 and 张三丰 fail that, and 张 and 赵张
    // have nothing after it, so nobody is found.
    QTest::newRow("negated list") << "张[!伟三]"
                                  << "全部" << QStringList{};
    QTest::newRow("blanks around are trimmed") << "  三丰 "
                                               << "全部" << QStringList{"张三丰"};
    // An unclosed [ is taken as itself, and no name contains it.
    QTest::newRow("lone bracket is literal") << "["
                                             << "全部" << QStringList{};
    // 强 occurs only in 王强, who is enabled, so the disabled filter leaves nothing.
    QTest::newRow("nobody") << "强"
                            << "停用" << QStringList{};
}

// Builds the six experts of the data rows, with 李张三 and 张三丰 disabled and the rest enabled. It then
// searches as a leader and checks both the names in column 1 and the page label.
void TestList::filter() {
    QFETCH(QString, name);
    QFETCH(QString, status);
    QFETCH(QStringList, found);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    for (const char* n : {"张伟", "李张三", "王强", "张", "赵张", "张三丰"}) {
        const QString nm = QString::fromUtf8(n);
        const bool off = nm == QStringLiteral("李张三") || nm == QStringLiteral("张三丰");
        b->addExpert(nm, {{"Status", off ? "停用" : "启用"}});
    }
    start(app, *b, kLeader);
    auto* s = openList(app);
    search(s, name, status);
    QCOMPARE(column(s, 1), found);
    // Six names fit on one page, so any non-empty result reads 1/1 and an empty one reads 0/0.
    QCOMPARE(labelText(s, "labPage"), found.isEmpty() ? QStringLiteral("0/0") : QStringLiteral("1/1"));
}

// Each typed text is matched both as it stands and as a pattern, and the expected list is the
// union in insertion order. A# finds A#1 literally and A12 because # takes the digit 1. A#1 as a
// pattern needs A, a digit, then 1, which A12 is not.
void TestList::namesWithPatternCharacters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("found");
    QTest::newRow("number sign") << "A#1" << QStringList{"A#1"};
    QTest::newRow("number sign and digit") << "#1" << QStringList{"A#1"};
    // [王] finds [王] by its text, and finds 王 as a one-character list. Each name still appears only
    // once.
    QTest::newRow("brackets as typed, and as a list") << "[王]" << QStringList{"王", "[王]"};
    // A lone ] is taken literally and is found in [王] and in 张].
    QTest::newRow("closing bracket") << "]" << QStringList{"[王]", "张]"};
    QTest::newRow("wildcards keep their meaning") << "A#" << QStringList{"A#1", "A12"};
}

// A name holding "#", "[" or "]" is found by typing it as it stands.
void TestList::namesWithPatternCharacters() {
    QFETCH(QString, name);
    QFETCH(QStringList, found);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    for (const char* n : {"A#1", "A12", "王", "[王]", "张]"})
        b->addExpert(QString::fromUtf8(n));
    start(app, *b, kLeader);
    auto* s = openList(app);
    // The status is set to 全部 so only the name decides.
    search(s, name, QStringLiteral("全部"));
    QCOMPARE(column(s, 1), found);
}

// Another program on the same file adds an expert: the list shows him the
// next time it comes to the front; this program's own saves do not make it
// read everything again.
void TestList::anotherProgramsChangesShowOnActivation() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"));
    start(app, *b, kLeader);
    auto* s = openList(app);
    QCOMPARE(column(s, 1), QStringList{QStringLiteral("甲")});

    // This program writes: its caches stay in line without a full reload.
    {
        data::Work own(app.store());
        own.update(data::tables::orgDepartment, {}, {{QStringLiteral("Memo"), QStringLiteral("x")}});
        own.commit();
    }
    QVERIFY(app.store().changesOfOthers().isEmpty());

    // A second DataStore on the same paths acts as the other program. Its commit is what the app's
    // own store must notice as a change by others.
    data::DataStore other(app.paths);
    {
        data::Work work(other);
        // The row is built positionally: the next free id from the other store, the name 乙, then
        // 启用.
        work.insert(data::tables::expertMsg,
                    {work.nextId(data::tables::expertMsg), QStringLiteral("乙"), QStringLiteral("启用")});
        work.commit();
    }
    // The app's store reports the change by others before the list has been shown again.
    QVERIFY(!app.store().changesOfOthers().isEmpty());
    // Switching to the search screen and back brings the list to the front again, and that is when
    // the reload happens.
    app.host().open(QStringLiteral("frmSearchExpert"), shell::NavState::SearchExpert);
    s = openList(app);
    QCOMPARE(column(s, 1), (QStringList{QStringLiteral("甲"), QStringLiteral("乙")}));
    // After the reload the record of others' changes is empty again.
    QVERIFY(app.store().changesOfOthers().isEmpty());
}

// Twelve experts share province 14 and title 03, which the first row shows as 吉林 and 工程师. Twelve
// rows need two pages, so the label reads 1/2.
void TestList::activationShowsAllFromFirstPage() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    for (int i = 0; i < 12; ++i)
        b->addExpert(QStringLiteral("专家%1").arg(i + 1), {{"province_id", "14"}, {"zhicheng_id", "03"}});
    start(app, *b);
    auto* s = openList(app);
    QCOMPARE(labelText(s, "labTitle"), QStringLiteral("专家列表"));
    QCOMPARE(labelText(s, "labPath"), QStringLiteral("专家列表"));
    QCOMPARE(labelText(s, "labPage"), QStringLiteral("1/2"));
    QCOMPARE(labelText(s, "lab4(0)"), QStringLiteral("吉林"));
    QCOMPARE(labelText(s, "lab6(0)"), QStringLiteral("工程师"));
    QCOMPARE(labelText(s, "lab9(0)"), QStringLiteral("★★★★★"));
    // The name filter matches anywhere in the name. 专家1 therefore picks 专家1 and 专家10 to 专家12, but
    // none of 专家2 to 专家9.
    search(s, QStringLiteral("专家1"), QStringLiteral("启用"));
    QCOMPARE(column(s, 1), (QStringList{"专家1", "专家10", "专家11", "专家12"}));
    // Leaving for the new-expert screen and opening the list again clears the name box and resets
    // the status to 全部. The list then shows all twelve, not just the last search.
    app.host().open(QStringLiteral("frmNewExpert"), shell::NavState::NewExpert);
    openList(app);
    QCOMPARE(child<QLineEdit>(s, "txtName")->text(), QString());
    QCOMPARE(combo(s, "comlabStatus")->currentText(), QStringLiteral("全部"));
    QCOMPARE(pagedList(s)->list().count(), 12);
}

// Only the administrator account is expected to see the tick boxes and the deletion controls; both
// other roles see only the view link.
void TestList::roleRule_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrator") << kAdmin << true;
    QTest::newRow("project manager") << kManager << false;
    QTest::newRow("company leader") << kLeader << false;
}

void TestList::roleRule() {
    QFETCH(QString, account);
    QFETCH(bool, admin);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"));
    start(app, *b, account);
    auto* s = openList(app);
    // Each of these widgets must be visible exactly when the account is the administrator, and the
    // widget name serves as the failure message.
    for (const char* name : {"chk(0)", "labOP_2(0)", "chkAll", "labAll", "cmdDel"})
        QVERIFY2(child<QWidget>(s, name)->isVisibleTo(s) == admin, name);
    // The view link of the first row shows for every role.
    QVERIFY(child<QWidget>(s, "labOP_1(0)")->isVisibleTo(s));
    QCOMPARE(labelText(s, "labOP_1(0)"), QStringLiteral("[查看]"));
    // The header is a single text whose gap before 操作 is twelve blanks when the admin-only
    // controls show and seven otherwise. Each role must therefore end with exactly one of the two
    // forms.
    const QString header = child<QLabel>(s, "Label1")->property("headerText").toString();
    QCOMPARE(header.endsWith(QStringLiteral("星级            操作")), admin);
    QCOMPARE(header.endsWith(QStringLiteral("星级       操作")), !admin);
}

void TestList::disabledTemporaryExpertInRed() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    // 甲 keeps the builder's default fields and is expected in black.
    b->addExpert(QStringLiteral("甲"));
    // 乙 is both 停用 and 临时, so its lab7 and lab8 cells in row 1 are both expected in red.
    b->addExpert(QStringLiteral("乙"), {{"Status", "停用"}, {"Is_temp", "临时"}});
    start(app, *b);
    auto* s = openList(app);
    QCOMPARE(textColorOf(s, "lab7(0)"), kBlack);
    QCOMPARE(textColorOf(s, "lab8(0)"), kBlack);
    QCOMPARE(textColorOf(s, "lab7(1)"), kRed);
    QCOMPARE(textColorOf(s, "lab8(1)"), kRed);
}

// Sets up twenty-five experts with 000003 disabled, five links and three log entries. Two ticked
// rows on page 2 are then deleted, and the file, the caches and the list are each checked.
void TestList::deleteTwoTickedOnPage2() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    for (int i = 1; i <= 25; ++i)
        b->addExpert(QStringLiteral("专家%1").arg(i), {{"Status", i == 3 ? "停用" : "启用"}});
    const QString p1 = b->addProject(QStringLiteral("项目一"));
    const QString p2 = b->addProject(QStringLiteral("项目二"), {{"Status", "已归档"}});
    // p1 holds 000011, 000013 and 000015, and the archived p2 holds 000013 and 000016.
    for (const auto& [p, e] :
         QList<QPair<QString, QString>>{{p1, "000011"}, {p1, "000013"}, {p1, "000015"}, {p2, "000013"}, {p2, "000016"}})
        b->addLink(p, e);
    for (const char* e : {"000013", "000015", "000011"})
        b->addLog(QString::fromLatin1(e), QStringLiteral("2026-01-01 08:00:00"), QStringLiteral("被抽取"));
    start(app, *b);
    auto* s = openList(app);
    search(s, QString(), QStringLiteral("启用")); // 000003 is left out: row r >= 2 is 0000(r + 2)
    clickNamed(s, "labNext");
    QCOMPARE(labelText(s, "labPage"), QStringLiteral("2/3"));
    // With ten rows a page, page 2 starts at row 10. Following the row rule above, chk(1) is row
    // 11, expert 000013, and chk(3) is row 13, expert 000015. The 24 enabled experts make three
    // pages.
    child<QCheckBox>(s, "chk(1)")->setChecked(true);
    child<QCheckBox>(s, "chk(3)")->setChecked(true);
    // The scripted answer must be queued before the click, since the question is asked during it.
    app.prompter.yes();
    clickNamed(s, "cmdDel");
    QCOMPARE(app.prompter.last().kind, ScriptedPrompter::Kind::Question);
    // Names the first ticked expert and how many; No is the default answer.
    QVERIFY2(app.prompter.lastText().startsWith(QStringLiteral("您确定删除专家“专家")), qPrintable(app.prompter.lastText()));
    QVERIFY2(app.prompter.lastText().endsWith(QStringLiteral("等 2 位专家吗？")), qPrintable(app.prompter.lastText()));
    QVERIFY(app.prompter.last().defaultNo);

    // A separate store loaded from the same paths shows what was written to disk, not what the
    // app's caches hold.
    data::DataStore fresh(app.paths);
    fresh.LoadAll();
    // 25 minus the two deleted experts leaves 23, and their neighbour 000014 is still present.
    QCOMPARE(fresh.expertMsg.count(), 23);
    QCOMPARE(fresh.expertMsg.find("Id", "000013"), -1);
    QCOMPARE(fresh.expertMsg.find("Id", "000015"), -1);
    QVERIFY(fresh.expertMsg.find("Id", "000014") >= 0);
    // Every link naming 000013 or 000015 goes, including the one in the archived p2. That leaves
    // p1 with 000011 and p2 with 000016.
    QCOMPARE(fresh.linkProAppraise.count(), 2);
    QCOMPARE(fresh.linkProAppraise.row(0), (QStringList{p1, "000011", "正选", " ", " "}));
    QCOMPARE(fresh.linkProAppraise.row(1), (QStringList{p2, "000016", "正选", " ", " "}));
    QCOMPARE(fresh.linkExpertSeldel.count(), 3); // the log keeps them

    // The caches follow; the list starts again from page 1 with the same filter.
    QCOMPARE(app.store().expertMsg.count(), 23);
    QCOMPARE(app.store().linkProAppraise.count(), 2);
    QCOMPARE(labelText(s, "labPage"), QStringLiteral("1/3"));
    // The 24 enabled experts minus the two deleted leave 22, still three pages, and the disabled
    // 000003 stays filtered out.
    QCOMPARE(pagedList(s)->list().count(), 22);
    QVERIFY(!column(s, 6).contains(QStringLiteral("停用")));
}

// Both refusals leave the file untouched; only the message differs.
void TestList::deleteRefusals_data() {
    QTest::addColumn<bool>("tick");
    QTest::addColumn<QString>("message");
    QTest::newRow("nothing ticked") << false << "请您至少选择一条记录！";
    // The question names the expert and its id. Answering No must still write nothing.
    QTest::newRow("answer No") << true << "您确定删除专家“甲”（000001）吗？";
}

void TestList::deleteRefusals() {
    QFETCH(bool, tick);
    QFETCH(QString, message);
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"));
    b->addProject(QStringLiteral("项目"));
    b->addLink(QStringLiteral("0001"), QStringLiteral("000001"));
    start(app, *b);
    auto* s = openList(app);
    // When tick is false the box stays unticked and no answer is queued.
    child<QCheckBox>(s, "chk(0)")->setChecked(tick);
    if (tick) // asked only when something is ticked
        app.prompter.no();
    clickNamed(s, "cmdDel");
    QCOMPARE(app.prompter.lastText(), message);
    // Reading the file afresh proves that neither the expert nor its link was removed.
    data::DataStore fresh(app.paths);
    fresh.LoadAll();
    QCOMPARE(fresh.expertMsg.count(), 1);
    QCOMPARE(fresh.linkProAppraise.count(), 1);
}

// 乙 disappears from the file while the list still shows him, and deleting both ticked rows must
// fail as a whole.
void TestList::deleteOfVanishedExpertDeletesNothing() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"));
    b->addExpert(QStringLiteral("乙"));
    b->addProject(QStringLiteral("项目"));
    b->addLink(QStringLiteral("0001"), QStringLiteral("000001"));
    start(app, *b);
    auto* s = openList(app);
    {
        data::Work w(app.store()); // removed behind the list's back
        w.remove(data::tables::expertMsg, {{"Id", "000002"}});
        w.commit();
    }
    // Both rows are ticked, so the delete covers the expert that still exists and the one that is
    // gone.
    child<QCheckBox>(s, "chk(0)")->setChecked(true);
    child<QCheckBox>(s, "chk(1)")->setChecked(true);
    app.prompter.yes();
    clickNamed(s, "cmdDel");
    // The batch fails with a critical message even though a yes answer was queued.
    QCOMPARE(app.prompter.lastText(), QStringLiteral("没有匹配的记录！"));
    QCOMPARE(app.prompter.lastIcon(), shell::Prompter::Icon::Critical);
    data::DataStore fresh(app.paths);
    fresh.LoadAll();
    QCOMPARE(fresh.expertMsg.count(), 1); // 甲 and its link stay: nothing half-done
    QCOMPARE(fresh.linkProAppraise.count(), 1);
    // After the failed delete the list shows only 甲, so it has read the data again.
    QCOMPARE(column(s, 1), QStringList{"甲"});
}

// The second expert sets one field per code table. Each display box can then be checked for a name
// where the record holds a code.
void TestList::detailsShowNamesForCodes() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"));
    b->addExpert(QStringLiteral("李娜"), {{"area_id", "04"},
                                          {"province_id", "18"},
                                          {"degree_type_id", "02"},
                                          {"zhicheng_id", "03"},
                                          {"type_Id", "0003"},
                                          {"resource_type_Id", "0002"},
                                          {"resource_industry_Id", "0004"},
                                          {"Status", "停用"},
                                          {"Zip_code", "430000"},
                                          {"creator", "录入员"},
                                          {"email", "x@y.cn"},
                                          {"Zhu_zuo", "著作"}});
    start(app, *b, kLeader);
    auto* list = openList(app);
    // The view link of row 1 opens the details of 李娜, the second expert added.
    clickNamed(list, "labOP_1(1)");
    auto* s = app.host().current();
    QCOMPARE(s->objectName(), QStringLiteral("frmExpertListDis"));
    QCOMPARE(labelText(s, "labTitle"), QStringLiteral("专家详细信息"));
    QCOMPARE(labelText(s, "labPath"), QStringLiteral("专家列表 -> 查看"));
    QCOMPARE(labelText(s, "labDis(4)"), QStringLiteral("性    别："));
    // Pairs of box index and expected text. Codes appear as names: area 04 as 中南, province 18 as
    // 湖南, title 03 as 工程师. Zip, creator and e-mail show as stored.
    const QList<QPair<int, QString>> shown{{0, "李娜"},       {1, "停用"},    {6, "中南"},      {7, "湖南"},
                                           {8, "硕士研究生"}, {14, "工程师"}, {16, "法律专家"}, {17, "货物类"},
                                           {18, "水利工程"},  {22, "430000"}, {23, "录入员"},   {24, "x@y.cn"}};
    for (const auto& [pos, text] : shown)
        QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(%1)").arg(pos))->text(), text);
    // Box 28 is a multi-line editor, unlike the single-line boxes above.
    QCOMPARE(child<QPlainTextEdit>(s, "txtDis(28)")->toPlainText(), QStringLiteral("著作"));
    // The details screen is for viewing only.
    QVERIFY(child<QLineEdit>(s, "txtDis(0)")->isReadOnly());
    // Going back returns to the very list screen that opened the details and restores its
    // navigation state.
    clickNamed(s, "cmd_Back");
    QCOMPARE(app.host().current(), list);
    QCOMPARE(app.session().navState, shell::NavState::ExpertList);
}

// 乙 is linked to three of four projects. The participation list must put them in order, show their
// fields and colour the 已撤项 one.
void TestList::participation() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"));
    b->addExpert(QStringLiteral("乙"));
    const QString p1 = b->addProject(QStringLiteral("项目一"), {{"biaoduan_name", "一标段"}, {"Manager", "经理乙"}});
    const QString p2 = b->addProject(QStringLiteral("项目二"), {{"Status", "已撤项"}});
    b->addProject(QStringLiteral("项目三"));
    const QString p4 = b->addProject(QStringLiteral("项目四"), {{"creator", "0099"}, {"department_id", "0042"}});
    b->addLink(p4, QStringLiteral("000002")); // stored out of order; the cache orders them
    b->addLink(p2, QStringLiteral("000002"));
    b->addLink(p1, QStringLiteral("000001"));
    b->addLink(p1, QStringLiteral("000002"));
    start(app, *b);
    auto* list = openList(app);
    // Row 1 is 乙, whose links are the ones under test.
    clickNamed(list, "labOP_1(1)");
    auto* details = app.host().current();
    clickNamed(details, "cmd_Pro");
    auto* s = app.host().current();
    QCOMPARE(s->objectName(), QStringLiteral("frmCanYuPro"));
    QCOMPARE(labelText(s, "labTitle"), QStringLiteral("参与项目"));
    QCOMPARE(labelText(s, "labPath"), QStringLiteral("专家列表 -> 查看 -> 参与项目"));
    QCOMPARE(app.session().navState, shell::NavState::ExpertListView);
    // 项目三 has no link to 乙 and is absent. The other three come in project order, whatever order
    // their links were added in.
    QCOMPARE(column(s, 1), (QStringList{"项目一", "项目二", "项目四"}));
    const QStringList first{labelText(s, "lab2(0)"), labelText(s, "lab3(0)"), labelText(s, "lab5(0)"),
                            labelText(s, "lab6(0)"), labelText(s, "lab7(0)"), labelText(s, "lab8(0)")};
    // Row 0 is 项目一: its name, 一标段, 经理乙 in both lab5 and lab6, then 办公室 and 进行中.
    QCOMPARE(first, (QStringList{"项目一", "一标段", "经理乙", "经理乙", "办公室", "进行中"}));
    QCOMPARE(labelText(s, "lab5(2)"), QString()); // creator left the staff
    QCOMPARE(labelText(s, "lab7(2)"), QString()); // department gone
    // 项目一 is shown in black, and 项目二, marked 已撤项, in red.
    QCOMPARE(textColorOf(s, "lab8(0)"), kBlack);
    QCOMPARE(textColorOf(s, "lab8(1)"), kRed);
    // The participation list offers neither view links nor tick boxes.
    QVERIFY(!child<QWidget>(s, "labOP_1(0)")->isVisibleTo(s));
    QVERIFY(!child<QWidget>(s, "chk(0)")->isVisibleTo(s));

    // Back leads to the details screen, which still shows 乙.
    clickNamed(s, "cmd_Back");
    QCOMPARE(app.host().current(), details);
    QCOMPARE(child<QLineEdit>(details, "txtDis(0)")->text(), QStringLiteral("乙"));
}

// For an expert with no links, asking for participation shows an information message and stays on
// the details screen.
void TestList::noParticipation() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    b->addExpert(QStringLiteral("甲"));
    start(app, *b);
    clickNamed(openList(app), "labOP_1(0)");
    auto* details = app.host().current();
    clickNamed(details, "cmd_Pro");
    QCOMPARE(app.prompter.lastText(), QStringLiteral("此专家目前没有参与过任何项目。"));
    QCOMPARE(app.prompter.lastIcon(), shell::Prompter::Icon::Information);
    QCOMPARE(app.host().current(), details);
}

// Runs every TestList case with the given command line. QTest::qExec returns zero only when every
// case passes.
int runListTests(int argc, char** argv) {
    TestList t;
    return QTest::qExec(&t, argc, argv);
}

#include "test_list.moc"
