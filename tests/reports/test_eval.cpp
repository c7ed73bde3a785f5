// My projects, the evaluation and archiving of a project, and the expert log,
// driven through their widgets against a real database.
#include "TestApp.h"
#include "data/ValueHelpers.h"
#include "lists/PagedList.h"
#include "reports/screens/FrmMyProFinished.h"
#include "reports/screens/ReportsScreens.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QPushButton>

using Icon = shell::Prompter::Icon;

namespace {

// User id every project test logs in as. Projects whose creator is kOtherPm must never reach this
// user's list, as the first filter row checks.
const QString kPm = QStringLiteral("0002");
const QString kOtherPm = QStringLiteral("0004");

// Decodes each literal explicitly as UTF-8, so the Chinese names, statuses and prompt texts
// compare equal to what the screens show.
QString S(const char* utf8) { return QString::fromUtf8(utf8); }

// Projects of the manager 0002 (and one of another manager) with drawn experts:
//   0001 城市道路改造  进行中  experts 1, 2, 3 (never evaluated)
//   0002 Bridge Repair 已撤项  expert 1
//   0003 办公设备采购  进行中, experts never drawn (未完成)
//   0004 bridge survey 已归档  experts 1, 2 with grades and comments
//   0005 他人的道路项目 created by 0004
//   0006 无部门项目    进行中, department 0099 (no such department)
void buildProjects(sample::Builder& b) {
    // The standard users come first because the tests log in as kPm and the log tests log in as
    // 0003.
    TestApp::addStandardUsers(b);
    b.addUser(S("经理丁"), QStringLiteral("pm2"), TestApp::kPassword, QStringLiteral("1"));
    // Each expert's star_number is the rating the archive step may overwrite. The evaluation
    // screen preselects it, so 张三 starts on ★★★☆☆.
    const QString e1 = b.addExpert(S("张三"), {{QStringLiteral("star_number"), S("★★★☆☆")}});
    const QString e2 = b.addExpert(S("李四"), {{QStringLiteral("star_number"), S("★★★★★")}});
    const QString e3 = b.addExpert(S("王五"), {{QStringLiteral("star_number"), S("★★★★☆")}});
    // These fields are what freshEvaluation reads back into txtDis(0) to txtDis(9) and what the
    // list shows in its bid-section and manager columns.
    const QString p1 = b.addProject(S("城市道路改造"), {{QStringLiteral("biaoduan_name"), S("第一标段")},
                                                        {QStringLiteral("client_name"), S("市交通局")},
                                                        {QStringLiteral("finish_time"), QStringLiteral("2026-05-01")},
                                                        {QStringLiteral("Manager"), S("经理乙")},
                                                        {QStringLiteral("Description"), S("主干道改造")}});
    // The links are added in the order e1, e2, e3. That order fixes both the order of the
    // comExpert entries and the order of the values linkColumn returns for project 0001.
    for (const QString& e : {e1, e2, e3})
        b.addLink(p1, e);
    // A withdrawn project with one drawn expert: the archive guard lets it through, and its status
    // label is drawn red.
    const QString p2 = b.addProject(QStringLiteral("Bridge Repair"), {{QStringLiteral("Status"), S("已撤项")}});
    b.addLink(p2, e1);
    // NewStatus 未完成 marks a project whose experts were never drawn; the archive guard refuses
    // exactly this case.
    b.addProject(S("办公设备采购"), {{QStringLiteral("NewStatus"), S("未完成")}});
    const QString p4 = b.addProject(QStringLiteral("bridge survey"), {{QStringLiteral("Status"), S("已归档")}});
    // Grade codes 03 and 09 with comments give the already archived project stored values to show.
    b.addLink(p4, e1,
              {{QStringLiteral("appraise_Id"), QStringLiteral("03")}, {QStringLiteral("Appraise_Msg"), S("尚可")}});
    b.addLink(p4, e2,
              {{QStringLiteral("appraise_Id"), QStringLiteral("09")}, {QStringLiteral("Appraise_Msg"), S("认真")}});
    // Created by the other manager, so no filter of the kPm user may list it.
    b.addProject(S("他人的道路项目"), {{QStringLiteral("creator"), kOtherPm}});
    // Department 0099 matches no department row, so the department cell of this project stays
    // empty.
    b.addProject(S("无部门项目"), {{QStringLiteral("department_id"), QStringLiteral("0099")}});
}

// The order matters: the builder must write the file before start() loads it, and the reports
// screens must be registered before any test opens frmMyPro.
void startWithProjects(TestApp& app) {
    auto b = app.builder();
    buildProjects(*b);
    b->finish();
    app.start(kPm);
    reports::registerReportsScreens(app.host());
}

// The paged list widget of a screen, found by its object name "list".
lists::PagedList* listOf(QWidget* screen) { return child<lists::PagedList>(screen, QStringLiteral("list")); }

// Reads label column lab<array>(i) of the ten rows on the current page. A row counts only if its
// row-number cell lab1(i) is filled, so empty trailing rows are dropped. With the five own
// projects, rows 5 to 9 have an empty lab1 and the result has five entries.
QStringList shownColumn(QWidget* screen, int array) {
    QStringList out;
    for (int i = 0; i < 10; ++i) {
        const QString t = labelText(screen, QStringLiteral("lab%1(%2)").arg(array).arg(i));
        if (!labelText(screen, QStringLiteral("lab1(%1)").arg(i)).isEmpty())
            out << t;
    }
    return out;
}

// Opens the evaluation of the row of "我的项目" that shows the project name.
QWidget* openEvaluation(TestApp& app, const QString& projectName) {
    QWidget* my = app.host().open(QStringLiteral("frmMyPro"), shell::NavState::MyPro);
    // Only the current page is searched; a project that is not shown gives -1, and the caller gets
    // nullptr to QVERIFY against.
    const int row = int(shownColumn(my, 2).indexOf(projectName));
    if (row < 0)
        return nullptr;
    // Clicking the operation label of the row either opens the evaluation screen or leaves
    // frmMyPro current when the guard refuses, so current() is returned either way.
    clickNamed(my, QStringLiteral("labOP_1(%1)").arg(row));
    return app.host().current();
}

QComboBox* combo(QWidget* s, const char* name) { return child<QComboBox>(s, QString::fromLatin1(name)); }
QPlainTextEdit* comment(QWidget* s) { return child<QPlainTextEdit>(s, QStringLiteral("txtDis(12)")); }

// The expert is selected first, so the grade, stars and comment that follow land in that expert's
// entry. A negative grade or star leaves that box as it was; the comment is always overwritten.
void evaluate(QWidget* s, int expert, int grade, int star, const QString& text) {
    combo(s, "comExpert")->setCurrentIndex(expert);
    if (grade >= 0)
        combo(s, "comBiaoXian")->setCurrentIndex(grade);
    if (star >= 0)
        combo(s, "comStar")->setCurrentIndex(star);
    comment(s)->setPlainText(text);
}

// The file as it is now, read by a store of its own.
std::unique_ptr<data::DataStore> reread(TestApp& app) {
    // A separate store loaded from the same paths sees only what was committed to disk, never the
    // running app's caches.
    auto st = std::make_unique<data::DataStore>(app.paths);
    st->LoadAll();
    return st;
}

// Returns the field of every link row of the project in file order. For project 0001 that is three
// values, one per expert in the order e1, e2, e3.
QStringList linkColumn(const data::DataStore& st, const QString& projectId, const char* field) {
    QStringList out;
    for (qsizetype r = 0; r < st.linkProAppraise.count(); ++r)
        if (st.linkProAppraise.value(r, QStringLiteral("pro_Id")) == projectId)
            out << st.linkProAppraise.value(r, QString::fromLatin1(field));
    return out;
}

QString expertStars(const data::DataStore& st, const QString& id) {
    // Looks up the expert row whose Id matches and returns its star_number.
    return st.expertMsg.lookup(QStringLiteral("Id"), id, QStringLiteral("star_number"));
}

QString projectStatus(const data::DataStore& st, const QString& id) {
    // Looks up the project row whose Id matches and returns its Status.
    return st.projectMsg.lookup(QStringLiteral("Id"), id, QStringLiteral("Status"));
}

// Log fixture: experts 张三 (enabled, regular, 河北, 高级工程师), 李四 (disabled,
// temporary, codes naming no row) and 王五; expert 000009 is not registered.
void startWithLog(TestApp& app, int extraRows = 0) {
    // The log rows get the keys 000001 to 000006 in the order added, so the unregistered expert's
    // rows are the third and sixth.
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    const QString e1 = b->addExpert(S("张三"), {{QStringLiteral("province_id"), QStringLiteral("03")},
                                                {QStringLiteral("zhicheng_id"), QStringLiteral("02")},
                                                {QStringLiteral("cong_shi_zhuanye"), S("道路")}});
    const QString e2 = b->addExpert(S("李四"), {{QStringLiteral("Status"), S("停用")},
                                                {QStringLiteral("Is_temp"), S("临时")},
                                                {QStringLiteral("province_id"), QStringLiteral("99")},
                                                {QStringLiteral("zhicheng_id"), QStringLiteral("x")}});
    const QString e3 = b->addExpert(S("王五"));
    const QString gone = QStringLiteral("000009");
    b->addLog(e1, QStringLiteral("2026-03-01 09:00:01"), S("被抽取"));
    b->addLog(e2, QStringLiteral("2026-03-01 09:00:02"), S("被抽取"));
    b->addLog(gone, QStringLiteral("2026-03-01 09:00:03"), S("被抽取"));
    b->addLog(e1, QStringLiteral("2026-03-01 09:00:04"), S("被删除"));
    b->addLog(e3, QStringLiteral("2026-03-01 09:00:05"), S("被抽取"));
    b->addLog(gone, QStringLiteral("2026-03-01 09:00:06"), S("被删除"));
    // Extra draws for 王五 go after the six fixed rows, with the seconds zero-padded to two digits:
    // i = 5 gives "2026-03-02 10:00:05".
    for (int i = 0; i < extraRows; ++i)
        b->addLog(e3, QStringLiteral("2026-03-02 10:00:%1").arg(i, 2, 10, QLatin1Char('0')), S("被抽取"));
    b->finish();
    // The log tests run as user 0003 rather than kPm.
    app.start(QStringLiteral("0003"));
    reports::registerReportsScreens(app.host());
}

// Walks the whole working list, every page and not only the one shown. After a deletion it still
// counts all rows that remain, such as 23 of 25.
QStringList listedKeys(QWidget* screen) {
    QStringList keys;
    const lists::WorkingList& l = listOf(screen)->list();
    for (qsizetype r = 0; r < l.count(); ++r)
        keys << l.key(r);
    return keys;
}

} // namespace

// Each slot builds its own TestApp and fixture, so no slot depends on data another one wrote.
class TestEval : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void myProjectsFilter_data();
    void myProjectsFilter();
    void myProjectsColumnsAndColour();
    void archiveGuard();
    void freshEvaluation();
    void switchingKeepsEachExpertsEntries();
    void incompleteEvaluationRefused_data();
    void incompleteEvaluationRefused();
    void archiveStoresEverything();
    void withdrawnProjectIsArchived();
    void archiveIsAllOrNothing();
    void missingExpertsAndCodes();

    void logFilter_data();
    void logFilter();
    void logColumnsAndColours();
    void logReloadsOnActivation();
    void deleteTickedRowsOnSecondPage();
    void deleteNeedsATickAndAYes();
    void reportChecks();
};

// ---- my projects --------------------------------------------------------------

void TestEval::myProjectsFilter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("expected");
    // The own projects in creation order. 他人的道路项目 is absent because another user created it.
    const QStringList own{S("城市道路改造"), QStringLiteral("Bridge Repair"), S("办公设备采购"),
                          QStringLiteral("bridge survey"), S("无部门项目")};
    QTest::newRow("all own, never another's") << QString() << S("全部") << own;
    QTest::newRow("name contains") << S("道路") << S("全部") << QStringList{S("城市道路改造")};
    // Matching is case-sensitive: "bridge" does not match "Bridge Repair", only "bridge survey".
    QTest::newRow("letters differ in case")
        << QStringLiteral("bridge") << S("全部") << QStringList{QStringLiteral("bridge survey")};
    // "?" stands for one character and matches the capital B only, so "bridge survey" is not
    // listed.
    QTest::newRow("wildcard keeps its meaning")
        << QStringLiteral("B?idge") << S("全部") << QStringList{QStringLiteral("Bridge Repair")};
    QTest::newRow("status only") << QString() << S("已归档") << QStringList{QStringLiteral("bridge survey")};
    // "ridge" matches both bridge projects; the status 已撤项 keeps only Bridge Repair.
    QTest::newRow("name and status") << QStringLiteral("ridge") << S("已撤项")
                                     << QStringList{QStringLiteral("Bridge Repair")};
    // The only lowercase bridge project is archived, so the status 进行中 empties the list.
    QTest::newRow("nothing matches") << QStringLiteral("bridge") << S("进行中") << QStringList{};
    // The blanks around the name are dropped before matching; otherwise "  道路 " would match
    // nothing.
    QTest::newRow("blanks around the name") << S("  道路 ") << S("进行中") << QStringList{S("城市道路改造")};
}

void TestEval::myProjectsFilter() {
    QFETCH(QString, name);
    QFETCH(QString, status);
    QFETCH(QStringList, expected);
    TestApp app;
    startWithProjects(app);
    QWidget* my = app.host().open(QStringLiteral("frmMyPro"), shell::NavState::MyPro);
    typeInto(my, QStringLiteral("txtName"), name);
    combo(my, "comlabStatus")->setCurrentText(status);
    clickNamed(my, QStringLiteral("cmdSearch"));
    QCOMPARE(shownColumn(my, 2), expected);
    // The page label reads 0/0 for an empty result and 1/1 when everything fits on one page.
    QCOMPARE(labelText(my, QStringLiteral("labPage")),
             expected.isEmpty() ? QStringLiteral("0/0") : QStringLiteral("1/1"));
    // Filtering must never prompt, not even when nothing matches.
    QCOMPARE(app.prompter.shown.size(), 0);
}

void TestEval::myProjectsColumnsAndColour() {
    TestApp app;
    startWithProjects(app);
    QWidget* my = app.host().open(QStringLiteral("frmMyPro"), shell::NavState::MyPro);
    QCOMPARE(labelText(my, QStringLiteral("labTitle")), S("我的项目"));
    QCOMPARE(labelText(my, QStringLiteral("labPath")), S("我的项目"));
    QCOMPARE(labelText(my, QStringLiteral("labManName")), S("经理乙"));
    // The status filter offers four choices.
    QCOMPARE(combo(my, "comlabStatus")->count(), 4);
    QCOMPARE(labelText(my, QStringLiteral("lab2(0)")), S("城市道路改造"));
    QCOMPARE(labelText(my, QStringLiteral("lab3(0)")), S("第一标段"));
    // The creation-date column is compared against data::storedDate().
    QCOMPARE(labelText(my, QStringLiteral("lab4(0)")), data::storedDate());
    QCOMPARE(labelText(my, QStringLiteral("lab5(0)")), S("经理乙"));
    QCOMPARE(labelText(my, QStringLiteral("lab6(0)")), S("经理乙"));
    QCOMPARE(labelText(my, QStringLiteral("lab7(0)")), S("办公室"));
    QCOMPARE(labelText(my, QStringLiteral("lab8(0)")), S("进行中"));
    QCOMPARE(labelText(my, QStringLiteral("labOP_1(0)")), S("[归档]"));
    // A department that no longer exists leaves its cell empty.
    QCOMPARE(labelText(my, QStringLiteral("lab2(4)")), S("无部门项目"));
    QCOMPARE(labelText(my, QStringLiteral("lab7(4)")), QString());
    // Withdrawn projects are marked red; the others stay black.
    QCOMPARE(labelText(my, QStringLiteral("lab8(1)")), S("已撤项"));
    QCOMPARE(textColorOf(my, QStringLiteral("lab8(1)")), lists::kRedColor);
    QCOMPARE(textColorOf(my, QStringLiteral("lab8(0)")), QColor(Qt::black));

    // Coming back rebuilds the full list with the filter cleared.
    typeInto(my, QStringLiteral("txtName"), QStringLiteral("bridge"));
    clickNamed(my, QStringLiteral("cmdSearch"));
    QCOMPARE(shownColumn(my, 2).size(), 1);
    app.host().open(QStringLiteral("frmExpertDiary"), shell::NavState::ExpertDiary);
    // Reopening yields the same widget object `my`. It is rebuilt when activated, so the typed
    // name is cleared and all five projects return.
    app.host().open(QStringLiteral("frmMyPro"), shell::NavState::MyPro);
    QCOMPARE(child<QLineEdit>(my, QStringLiteral("txtName"))->text(), QString());
    QCOMPARE(shownColumn(my, 2).size(), 5);
}

void TestEval::archiveGuard() {
    TestApp app;
    startWithProjects(app);
    QWidget* my = app.host().open(QStringLiteral("frmMyPro"), shell::NavState::MyPro);
    // Row 2 is the project whose experts were never drawn.
    QCOMPARE(labelText(my, QStringLiteral("lab2(2)")), S("办公设备采购"));
    clickNamed(my, QStringLiteral("labOP_1(2)"));
    // The refusal comes as a single critical message, and the screen does not change.
    QCOMPARE(app.prompter.shown.size(), 1);
    QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
    QCOMPARE(app.prompter.last().caption, QStringLiteral("Quorva"));
    QCOMPARE(app.prompter.lastText(), S("此项目为新建未完成项目（还没有进行专家抽取），所以不能归档！"));
    QCOMPARE(app.host().current(), my);

    // A withdrawn project passes the guard.
    clickNamed(my, QStringLiteral("labOP_1(1)"));
    QWidget* fin = app.host().current();
    QCOMPARE(fin->objectName(), QStringLiteral("frmMyProFinished"));
    QCOMPARE(child<QLineEdit>(fin, QStringLiteral("txtDis(0)"))->text(), QStringLiteral("Bridge Repair"));
    // Opening the evaluation also moves the session's navigation state to MyProArchive.
    QCOMPARE(app.session().navState, shell::NavState::MyProArchive);
    // Still one prompt: passing the guard adds no new message.
    QCOMPARE(app.prompter.shown.size(), 1);
}

void TestEval::freshEvaluation() {
    TestApp app;
    startWithProjects(app);
    QWidget* fin = openEvaluation(app, S("城市道路改造"));
    QVERIFY(fin);
    QCOMPARE(labelText(fin, QStringLiteral("labTitle")), S("项目信息汇总表"));
    QCOMPARE(labelText(fin, QStringLiteral("labPath")), S("我的项目 -> 归档"));
    // The expected contents of txtDis(0) to txtDis(8), in order: name, section, client, creation
    // date, finish time, status, two manager cells and department.
    const QStringList shown{
        S("城市道路改造"), S("第一标段"), S("市交通局"), data::storedDate(), QStringLiteral("2026-05-01"),
        S("进行中"),       S("经理乙"),   S("经理乙"),   S("办公室")};
    for (int i = 0; i < shown.size(); ++i)
        QCOMPARE(child<QLineEdit>(fin, QStringLiteral("txtDis(%1)").arg(i))->text(), shown.at(i));
    QCOMPARE(child<QPlainTextEdit>(fin, QStringLiteral("txtDis(9)"))->toPlainText(), S("主干道改造"));

    QComboBox* experts = combo(fin, "comExpert");
    // One entry per linked expert, in link order.
    QCOMPARE(experts->count(), 3);
    QCOMPARE(experts->itemText(0), S("张三"));
    QCOMPARE(experts->itemText(2), S("王五"));
    QCOMPARE(experts->currentIndex(), 0);
    // The grades leave out the catch-all row.
    QComboBox* grades = combo(fin, "comBiaoXian");
    // The grade box lists the assessment rows without their catch-all row, hence one fewer than
    // resourceAssess.count().
    QCOMPARE(grades->count(), app.store().resourceAssess.count() - 1);
    // A fresh entry starts on the first grade.
    QCOMPARE(grades->currentText(), S("优秀"));
    QCOMPARE(combo(fin, "comStar")->count(), 5);
    QCOMPARE(combo(fin, "comStar")->currentText(), S("★★★☆☆")); // the expert's own stars
    QCOMPARE(comment(fin)->toPlainText(), QString());
    QVERIFY(child<QPushButton>(fin, QStringLiteral("cmd_Gui"))->isEnabled());
    QVERIFY(grades->isEnabled());
    QVERIFY(comment(fin)->isEnabled());

    // Returning shows my projects again.
    clickNamed(fin, QStringLiteral("cmd_Back"));
    QCOMPARE(app.host().current()->objectName(), QStringLiteral("frmMyPro"));
    QCOMPARE(app.session().navState, shell::NavState::MyPro);
}

void TestEval::switchingKeepsEachExpertsEntries() {
    TestApp app;
    startWithProjects(app);
    QWidget* fin = openEvaluation(app, S("城市道路改造"));
    QVERIFY(fin);
    // The first expert gets grade index 2, star index 3 and a comment.
    evaluate(fin, 0, 2, 3, S("认真负责"));
    combo(fin, "comExpert")->setCurrentIndex(1);
    // The second expert shows his own values, untouched by the first one's.
    QCOMPARE(combo(fin, "comBiaoXian")->currentIndex(), 0);
    QCOMPARE(combo(fin, "comStar")->currentText(), S("★★★★★"));
    QCOMPARE(comment(fin)->toPlainText(), QString());
    evaluate(fin, 1, 4, 0, S("发言积极"));
    // Switching back restores each expert's indexes and text, so the entries survive any number of
    // switches.
    combo(fin, "comExpert")->setCurrentIndex(0);
    QCOMPARE(combo(fin, "comBiaoXian")->currentIndex(), 2);
    QCOMPARE(combo(fin, "comStar")->currentIndex(), 3);
    QCOMPARE(comment(fin)->toPlainText(), S("认真负责"));
    combo(fin, "comExpert")->setCurrentIndex(1);
    QCOMPARE(combo(fin, "comBiaoXian")->currentIndex(), 4);
    QCOMPARE(combo(fin, "comStar")->currentIndex(), 0);
    QCOMPARE(comment(fin)->toPlainText(), S("发言积极"));

    auto* screen = qobject_cast<reports::FrmMyProFinished*>(fin);
    QVERIFY(screen);
    // The entries hold codes, not indexes. Grade index 2 is kept as "03" and star index 3 as "4",
    // each being the index plus one.
    QCOMPARE(screen->entries().at(0).grade, QStringLiteral("03"));
    QCOMPARE(screen->entries().at(0).star, QStringLiteral("4"));
    // The third expert was never touched, so his comment is still the single blank read from the
    // link row.
    QCOMPARE(screen->entries().at(2).comment, QStringLiteral(" ")); // as stored, not yet evaluated
    QCOMPARE(app.prompter.shown.size(), 0);
}

void TestEval::incompleteEvaluationRefused_data() {
    QTest::addColumn<QStringList>("comments");
    QTest::addColumn<int>("firstMissing");
    // Each row gives the comments of experts 0, 1 and 2, and the index of the first expert the
    // screen must call missing.
    QTest::newRow("only the first evaluated") << QStringList{S("好"), QString(), QString()} << 1;
    // A comment made only of blanks counts as missing.
    QTest::newRow("a comment of blanks") << QStringList{S("好"), S("意见中肯"), QStringLiteral("   ")} << 2;
    // The first expert is the one left blank, so he must be the one brought on screen.
    QTest::newRow("the expert on screen left empty") << QStringList{QString(), S("好"), S("好")} << 0;
}

void TestEval::incompleteEvaluationRefused() {
    QFETCH(QStringList, comments);
    QFETCH(int, firstMissing);
    TestApp app;
    startWithProjects(app);
    QWidget* fin = openEvaluation(app, S("城市道路改造"));
    QVERIFY(fin);
    // Filling from the last expert to the first leaves expert 0 on screen when the archive button
    // is clicked.
    for (int i = comments.size() - 1; i >= 0; --i)
        evaluate(fin, i, 1, 1, comments.at(i));
    clickNamed(fin, QStringLiteral("cmd_Gui"));
    QCOMPARE(app.prompter.shown.size(), 1);
    QCOMPARE(app.prompter.lastIcon(), Icon::Information);
    QCOMPARE(app.prompter.lastText(), S("请对所有专家进行评价。"));
    // The expert still to evaluate is put on screen.
    QCOMPARE(combo(fin, "comExpert")->currentIndex(), firstMissing);
    QCOMPARE(app.host().current(), fin);

    // A refused archive writes nothing: the link fields keep their single blanks, the stars are
    // unchanged and the project is still in progress.
    auto st = reread(app);
    QCOMPARE(linkColumn(*st, QStringLiteral("0001"), "appraise_Id"), QStringList(3, QStringLiteral(" ")));
    QCOMPARE(linkColumn(*st, QStringLiteral("0001"), "Appraise_Msg"), QStringList(3, QStringLiteral(" ")));
    QCOMPARE(expertStars(*st, QStringLiteral("000001")), S("★★★☆☆"));
    QCOMPARE(projectStatus(*st, QStringLiteral("0001")), S("进行中"));
}

void TestEval::archiveStoresEverything() {
    TestApp app;
    startWithProjects(app);
    QWidget* fin = openEvaluation(app, S("城市道路改造"));
    QVERIFY(fin);
    const QString longComment = QString(200, QChar(0x597D)); // 200 × 好, 400 bytes
    // Grade index 1 is stored as code "02".
    evaluate(fin, 0, 1, 3, longComment); // 良好, ★★☆☆☆
    // The surrounding blanks of the comment are trimmed before it is stored.
    evaluate(fin, 1, 4, -1, S("  发言积极  ")); // 差, stars left as they were
    // The grade box was never moved for the third expert, so he keeps the first grade and is
    // stored as "01".
    evaluate(fin, 2, -1, -1, S("一般")); // first grade, stars as they were
    clickNamed(fin, QStringLiteral("cmd_Gui"));
    // Success is one information message, after which the screen returns to my projects.
    QCOMPARE(app.prompter.shown.size(), 1);
    QCOMPARE(app.prompter.lastIcon(), Icon::Information);
    QCOMPARE(app.prompter.lastText(), S("归档成功。"));
    QCOMPARE(app.host().current()->objectName(), QStringLiteral("frmMyPro"));

    auto st = reread(app);
    const QString p = QStringLiteral("0001");
    QCOMPARE(linkColumn(*st, p, "appraise_Id"),
             (QStringList{QStringLiteral("02"), QStringLiteral("05"), QStringLiteral("01")}));
    // The 200-character comment is stored cut to its first 127 characters; the other comments are
    // stored trimmed.
    QCOMPARE(linkColumn(*st, p, "Appraise_Msg"), (QStringList{QString(127, QChar(0x597D)), S("发言积极"), S("一般")}));
    // Archiving also marks every link of the project with Sel_F_S = 正选.
    QCOMPARE(linkColumn(*st, p, "Sel_F_S"), QStringList(3, S("正选")));
    // Only the first expert's stars were changed; experts 2 and 3 keep their ratings because their
    // star boxes were never moved.
    QCOMPARE(expertStars(*st, QStringLiteral("000001")), S("★★☆☆☆"));
    QCOMPARE(expertStars(*st, QStringLiteral("000002")), S("★★★★★"));
    QCOMPARE(expertStars(*st, QStringLiteral("000003")), S("★★★★☆"));
    QCOMPARE(projectStatus(*st, p), S("已归档"));
    // The finish time already stored is kept by the archive.
    QCOMPARE(st->projectMsg.lookup(QStringLiteral("Id"), p, QStringLiteral("finish_time")),
             QStringLiteral("2026-05-01"));
    // The caches follow the file.
    QCOMPARE(projectStatus(app.store(), p), S("已归档"));
    QCOMPARE(expertStars(app.store(), QStringLiteral("000001")), S("★★☆☆☆"));

    // Opened again, the archived project only shows what was stored.
    fin = openEvaluation(app, S("城市道路改造"));
    QVERIFY(fin);
    QCOMPARE(child<QLineEdit>(fin, QStringLiteral("txtDis(5)"))->text(), S("已归档"));
    for (const char* name : {"comBiaoXian", "comStar"})
        QVERIFY(!combo(fin, name)->isEnabled());
    QVERIFY(!comment(fin)->isEnabled());
    QVERIFY(!child<QPushButton>(fin, QStringLiteral("cmd_Gui"))->isEnabled());
    QVERIFY(combo(fin, "comExpert")->isEnabled());
    QCOMPARE(combo(fin, "comBiaoXian")->currentText(), S("良好"));
    QCOMPARE(combo(fin, "comStar")->currentText(), S("★★☆☆☆"));
    // The comment shown is the stored, shortened one.
    QCOMPARE(comment(fin)->toPlainText(), QString(127, QChar(0x597D)));
    combo(fin, "comExpert")->setCurrentIndex(1);
    QCOMPARE(combo(fin, "comBiaoXian")->currentText(), S("差"));
    QCOMPARE(comment(fin)->toPlainText(), S("发言积极"));
}

void TestEval::withdrawnProjectIsArchived() {
    TestApp app;
    startWithProjects(app);
    QWidget* fin = openEvaluation(app, QStringLiteral("Bridge Repair"));
    QVERIFY(fin);
    QVERIFY(child<QPushButton>(fin, QStringLiteral("cmd_Gui"))->isEnabled());
    // Grade index 0 is stored as "01", and star index 0 becomes ★★★★★ for expert 000001.
    evaluate(fin, 0, 0, 0, S("按时到场"));
    clickNamed(fin, QStringLiteral("cmd_Gui"));
    QCOMPARE(app.prompter.lastText(), S("归档成功。"));
    auto st = reread(app);
    QCOMPARE(projectStatus(*st, QStringLiteral("0002")), S("已归档"));
    QCOMPARE(linkColumn(*st, QStringLiteral("0002"), "appraise_Id"), QStringList{QStringLiteral("01")});
    // The withdrawn project's only expert gets the new rating, and the project itself becomes
    // archived.
    QCOMPARE(expertStars(*st, QStringLiteral("000001")), S("★★★★★"));
}

void TestEval::archiveIsAllOrNothing() {
    TestApp app;
    startWithProjects(app);
    QWidget* fin = openEvaluation(app, S("城市道路改造"));
    QVERIFY(fin);
    // Every expert gets a complete entry, so the only thing that can stop the archive is the
    // missing expert row.
    for (int i = 0; i < 3; ++i)
        evaluate(fin, i, 2, 4, S("好"));
    // The second expert leaves the file behind the screen's back: his rating
    // cannot be written, and nothing else may be either.
    {
        // A separate unit of work removes expert 000002 from the file and commits it before the
        // archive button is clicked.
        data::Work work(app.store());
        work.remove(data::tables::expertMsg, {{QStringLiteral("Id"), QStringLiteral("000002")}});
        work.commit();
    }
    clickNamed(fin, QStringLiteral("cmd_Gui"));
    QCOMPARE(app.prompter.shown.size(), 1);
    QCOMPARE(app.prompter.lastIcon(), Icon::Critical);
    // The archive stops with a critical message and stays on the evaluation screen.
    QCOMPARE(app.prompter.lastText(), S("没有匹配的记录！"));
    QCOMPARE(app.host().current(), fin);
    // Nothing is written: not the links, not the first expert's stars, not the project status.
    auto st = reread(app);
    QCOMPARE(linkColumn(*st, QStringLiteral("0001"), "appraise_Id"), QStringList(3, QStringLiteral(" ")));
    QCOMPARE(linkColumn(*st, QStringLiteral("0001"), "Appraise_Msg"), QStringList(3, QStringLiteral(" ")));
    QCOMPARE(expertStars(*st, QStringLiteral("000001")), S("★★★☆☆"));
    QCOMPARE(projectStatus(*st, QStringLiteral("0001")), S("进行中"));
    // The app's own store also still holds 进行中, so the caches did not run ahead of the file.
    QCOMPARE(projectStatus(app.store(), QStringLiteral("0001")), S("进行中"));
}

void TestEval::missingExpertsAndCodes() {
    TestApp app;
    auto b = app.builder();
    TestApp::addStandardUsers(*b);
    // The rating 五星 is not one of the star box's entries, so the box starts with no selection.
    const QString odd = b->addExpert(S("赵六"), {{QStringLiteral("star_number"), S("五星")}});
    const QString p1 = b->addProject(S("旧项目"));
    // Grade code 09 lies beyond the grade list of a project that is not archived.
    b->addLink(p1, odd, {{QStringLiteral("appraise_Id"), QStringLiteral("09")}});
    // Links to an expert id with no expert row still get an entry in the chooser, with an empty
    // name.
    b->addLink(p1, QStringLiteral("000099")); // an expert no longer registered
    const QString p2 = b->addProject(S("旧归档项目"), {{QStringLiteral("Status"), S("已归档")}});
    b->addLink(p2, odd,
               {{QStringLiteral("appraise_Id"), QStringLiteral("09")}, {QStringLiteral("Appraise_Msg"), S("好")}});
    b->finish();
    app.start(kPm);
    reports::registerReportsScreens(app.host());

    QWidget* fin = openEvaluation(app, S("旧项目"));
    QVERIFY(fin);
    QComboBox* experts = combo(fin, "comExpert");
    QCOMPARE(experts->count(), 2);
    QCOMPARE(experts->itemText(1), QString());
    // A grade code beyond the list starts from the first grade; an unknown rating shows none.
    QCOMPARE(combo(fin, "comBiaoXian")->currentIndex(), 0);
    QCOMPARE(combo(fin, "comStar")->currentIndex(), -1);
    evaluate(fin, 0, -1, -1, S("好"));
    evaluate(fin, 1, 1, 1, S("尚可"));
    // Choosing star index 1 for the second expert takes effect even though his expert row does not
    // exist.
    QCOMPARE(combo(fin, "comStar")->currentIndex(), 1);
    clickNamed(fin, QStringLiteral("cmd_Gui"));
    QCOMPARE(app.prompter.lastText(), S("归档成功。"));
    auto st = reread(app);
    // The untouched grade of the first expert is stored as "01", and the second expert's index 1
    // as "02".
    QCOMPARE(linkColumn(*st, p1, "appraise_Id"), (QStringList{QStringLiteral("01"), QStringLiteral("02")}));
    QCOMPARE(linkColumn(*st, p1, "Appraise_Msg"), (QStringList{S("好"), S("尚可")}));
    QCOMPARE(expertStars(*st, odd), S("五星")); // no rating chosen: left as it was
    QCOMPARE(projectStatus(*st, p1), S("已归档"));

    // Archived with a code that names no grade: the grade box stays empty.
    fin = openEvaluation(app, S("旧归档项目"));
    QVERIFY(fin);
    // For an archived project, code 09 leaves the grade box empty. The unarchived project instead
    // falls back to the first grade.
    QCOMPARE(combo(fin, "comBiaoXian")->currentIndex(), -1);
    QCOMPARE(comment(fin)->toPlainText(), S("好"));
}

// ---- expert log ---------------------------------------------------------------

void TestEval::logFilter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QStringList>("expected");
    // Turns row numbers into the six-digit log keys the list reports, such as "000002" for the
    // second row.
    const auto ids = [](std::initializer_list<int> n) {
        QStringList out;
        for (int i : n)
            out << data::PositionCode(i, 6);
        return out;
    };
    // With no filter, the unregistered expert's rows 3 and 6 are listed too.
    QTest::newRow("everything, removed experts too") << QString() << S("全部") << ids({1, 2, 3, 4, 5, 6});
    // Filtering by an event keeps only rows whose expert is registered, so row 3 is dropped from
    // the draws.
    QTest::newRow("draws of registered experts") << QString() << S("被抽取") << ids({1, 2, 5});
    // Row 6 is also a removal, but its expert is unregistered, so only row 4 remains.
    QTest::newRow("removals of registered experts") << QString() << S("被删除") << ids({4});
    // 张 matches 张三, who owns rows 1 and 4.
    QTest::newRow("name") << S("张") << S("全部") << ids({1, 4});
    QTest::newRow("name and event") << S("张") << S("被删除") << ids({4});
    QTest::newRow("name matches no one") << S("钱") << S("全部") << ids({});
    // "?五" matches 王五, who owns row 5.
    QTest::newRow("wildcard name") << S("?五") << S("全部") << ids({5});
}

void TestEval::logFilter() {
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(QStringList, expected);
    TestApp app;
    startWithLog(app);
    QWidget* log = app.host().open(QStringLiteral("frmExpertDiary"), shell::NavState::ExpertDiary);
    typeInto(log, QStringLiteral("txtName"), name);
    combo(log, "comOPSelDel")->setCurrentText(kind);
    clickNamed(log, QStringLiteral("cmdSearch"));
    QCOMPARE(listedKeys(log), expected);
    // The visible rows must agree with the working list, since all matches fit on one page.
    QCOMPARE(shownColumn(log, 9).size(), expected.size());
}

void TestEval::logColumnsAndColours() {
    TestApp app;
    startWithLog(app);
    QWidget* log = app.host().open(QStringLiteral("frmExpertDiary"), shell::NavState::ExpertDiary);
    QCOMPARE(labelText(log, QStringLiteral("labTitle")), S("专家详细日志"));
    QCOMPARE(labelText(log, QStringLiteral("labPath")), S("专家详细日志"));
    // The expected cells lab1(0) to lab10(0): row number, name, sex, province, profession, title,
    // status, kind, time and event.
    const QStringList first{QStringLiteral("1"), S("张三"), S("男"),
                            S("河北"),           S("道路"), S("高级工程师"),
                            S("启用"),           S("正式"), QStringLiteral("2026-03-01 09:00:01"),
                            S("被抽取")};
    // An enabled, regular expert's draw is drawn black in every column.
    for (int a = 1; a <= 10; ++a) {
        const QString cell = QStringLiteral("lab%1(0)").arg(a);
        QCOMPARE(labelText(log, cell), first.at(a - 1));
        QCOMPARE(textColorOf(log, cell), QColor(Qt::black));
    }
    // Codes that name no row leave their cells empty; disabled and temporary are red.
    QCOMPARE(labelText(log, QStringLiteral("lab2(1)")), S("李四"));
    // Province 99 and title code x match no row, so their cells stay empty.
    QCOMPARE(labelText(log, QStringLiteral("lab4(1)")), QString());
    QCOMPARE(labelText(log, QStringLiteral("lab6(1)")), QString());
    // The disabled status and the temporary kind are drawn red.
    QCOMPARE(textColorOf(log, QStringLiteral("lab7(1)")), lists::kRedColor);
    QCOMPARE(textColorOf(log, QStringLiteral("lab8(1)")), lists::kRedColor);
    // A removed expert's row keeps only its time and event.
    for (int a = 2; a <= 8; ++a)
        QCOMPARE(labelText(log, QStringLiteral("lab%1(2)").arg(a)), QString());
    QCOMPARE(labelText(log, QStringLiteral("lab9(2)")), QStringLiteral("2026-03-01 09:00:03"));
    // Removal events are drawn red, whether the expert is registered (row 3) or not (row 5).
    QCOMPARE(labelText(log, QStringLiteral("lab10(3)")), S("被删除"));
    QCOMPARE(textColorOf(log, QStringLiteral("lab10(3)")), lists::kRedColor);
    QCOMPARE(textColorOf(log, QStringLiteral("lab10(5)")), lists::kRedColor);
    // With six rows, the tick box of row 5 is shown and the one of the empty row 6 is hidden.
    QVERIFY(!child<QCheckBox>(log, QStringLiteral("chk(5)"))->isHidden());
    QVERIFY(child<QCheckBox>(log, QStringLiteral("chk(6)"))->isHidden());
}

void TestEval::logReloadsOnActivation() {
    TestApp app;
    startWithLog(app);
    QWidget* log = app.host().open(QStringLiteral("frmExpertDiary"), shell::NavState::ExpertDiary);
    typeInto(log, QStringLiteral("txtName"), S("张"));
    // Filtering by name and event leaves one row, so the later reload is visible.
    combo(log, "comOPSelDel")->setCurrentIndex(2);
    clickNamed(log, QStringLiteral("cmdSearch"));
    QCOMPARE(listedKeys(log).size(), 1);
    // Another screen writes a draw straight into the file.
    {
        data::Work work(app.store());
        // The inserted log row holds its key, the expert id, the time and the event, in that
        // order.
        work.insert(data::tables::linkExpertSeldel, {QStringLiteral("000007"), QStringLiteral("000003"),
                                                     QStringLiteral("2026-03-03 08:00:00"), S("被抽取")});
        work.commit();
    }
    // Switching to another screen and back reactivates the log. It rereads the file and clears the
    // name and event filter.
    app.host().open(QStringLiteral("frmMyPro"), shell::NavState::MyPro);
    app.host().open(QStringLiteral("frmExpertDiary"), shell::NavState::ExpertDiary);
    QCOMPARE(child<QLineEdit>(log, QStringLiteral("txtName"))->text(), QString());
    QCOMPARE(combo(log, "comOPSelDel")->currentText(), S("全部"));
    // The six fixture rows plus the inserted one, with the new key listed last.
    QCOMPARE(listedKeys(log).size(), 7);
    QCOMPARE(listedKeys(log).last(), QStringLiteral("000007"));
}

void TestEval::deleteTickedRowsOnSecondPage() {
    TestApp app;
    // The 6 fixture rows plus 19 extra rows make 25; at ten rows per page that is three pages.
    startWithLog(app, 19); // 25 rows: three pages
    QWidget* log = app.host().open(QStringLiteral("frmExpertDiary"), shell::NavState::ExpertDiary);
    QCOMPARE(labelText(log, QStringLiteral("labPage")), QStringLiteral("1/3"));
    // This tick on page 1 is lost when the page changes, so row 000002 must survive the deletion.
    child<QCheckBox>(log, QStringLiteral("chk(1)"))->setChecked(true); // dropped by paging
    clickNamed(log, QStringLiteral("labNext"));
    QCOMPARE(labelText(log, QStringLiteral("labPage")), QStringLiteral("2/3"));
    // The second page starts at row number 11.
    QCOMPARE(labelText(log, QStringLiteral("lab1(0)")), QStringLiteral("11"));
    child<QCheckBox>(log, QStringLiteral("chk(0)"))->setChecked(true);
    child<QCheckBox>(log, QStringLiteral("chk(3)"))->setChecked(true);
    // The list positions of page-2 rows 0 and 3 are 10 and 13, and their keys are kept to check
    // the deletion.
    const QString gone1 = listOf(log)->list().key(10);
    const QString gone2 = listOf(log)->list().key(13);
    // The Yes answer is queued before the click, so the confirmation question consumes it.
    app.prompter.yes();
    clickNamed(log, QStringLiteral("cmdDel"));
    QCOMPARE(app.prompter.shown.size(), 1);
    QCOMPARE(app.prompter.last().kind, ScriptedPrompter::Kind::Question);
    QCOMPARE(app.prompter.lastText(), S("您确定删除吗？"));

    auto st = reread(app);
    // Only the two rows ticked on the shown page are deleted: 25 - 2 = 23.
    QCOMPARE(st->linkExpertSeldel.count(), 23);
    QCOMPARE(st->linkExpertSeldel.find(QStringLiteral("Id"), gone1), -1);
    QCOMPARE(st->linkExpertSeldel.find(QStringLiteral("Id"), gone2), -1);
    QVERIFY(st->linkExpertSeldel.find(QStringLiteral("Id"), QStringLiteral("000002")) >= 0);
    // Experts keep their data; the list starts again from the first page.
    QCOMPARE(st->expertMsg.count(), 3);
    QCOMPARE(listedKeys(log).size(), 23);
    QVERIFY(!listedKeys(log).contains(gone1));
    // After the deletion the list returns to page 1; 23 rows still need three pages.
    QCOMPARE(labelText(log, QStringLiteral("labPage")), QStringLiteral("1/3"));
}

void TestEval::deleteNeedsATickAndAYes() {
    TestApp app;
    startWithLog(app);
    QWidget* log = app.host().open(QStringLiteral("frmExpertDiary"), shell::NavState::ExpertDiary);
    // Delete with nothing ticked gives an information message, not a question.
    clickNamed(log, QStringLiteral("cmdDel"));
    QCOMPARE(app.prompter.shown.size(), 1);
    QCOMPARE(app.prompter.last().kind, ScriptedPrompter::Kind::Message);
    QCOMPARE(app.prompter.lastIcon(), Icon::Information);
    QCOMPARE(app.prompter.lastText(), S("请您至少选择一条记录！"));

    // "全选" ticks the filled rows; answering No deletes nothing.
    clickNamed(log, QStringLiteral("labAll"));
    QVERIFY(child<QCheckBox>(log, QStringLiteral("chk(5)"))->isChecked());
    // With No as the queued answer, the question is asked but no row is deleted, in the file or in
    // the list.
    app.prompter.no();
    clickNamed(log, QStringLiteral("cmdDel"));
    QCOMPARE(app.prompter.last().kind, ScriptedPrompter::Kind::Question);
    QCOMPARE(reread(app)->linkExpertSeldel.count(), 6);
    QCOMPARE(listedKeys(log).size(), 6);
}

void TestEval::reportChecks() {
    TestApp app;
    startWithLog(app);
    QWidget* log = app.host().open(QStringLiteral("frmExpertDiary"), shell::NavState::ExpertDiary);
    const QString empty = S("当前没有专家详细记录。\n请重新检索或进行专家抽取/删除操作。");

    // A name that matches no expert empties the list, and both preview and export must refuse with
    // the same message.
    typeInto(log, QStringLiteral("txtName"), S("钱"));
    clickNamed(log, QStringLiteral("cmdSearch"));
    for (const char* cmd : {"cmdPreview", "cmdExcel"}) {
        // The prompt log is cleared before each click, so the count covers that click only.
        app.prompter.clear();
        clickNamed(log, QString::fromLatin1(cmd));
        QCOMPARE(app.prompter.shown.size(), 1);
        QCOMPARE(app.prompter.lastIcon(), Icon::Information);
        QCOMPARE(app.prompter.lastText(), empty);
    }

    // With rows, the export asks for the file; cancelling ends it quietly.
    typeInto(log, QStringLiteral("txtName"), QString());
    clickNamed(log, QStringLiteral("cmdSearch"));
    app.prompter.clear();
    // The queued cancel answers the save-file question, and no further message follows.
    app.prompter.cancel();
    clickNamed(log, QStringLiteral("cmdExcel"));
    QCOMPARE(app.prompter.shown.size(), 1);
    QCOMPARE(app.prompter.last().kind, ScriptedPrompter::Kind::SaveFile);
    QCOMPARE(app.prompter.last().caption, S("生成Excel文件"));

    // A named export and a preview run and give every control back.
    app.prompter.clear();
    // The file name "log" is queued as the answer. The export writes log.xlsx under the app's
    // paths and reports that full path followed by its success text.
    app.prompter.text(QStringLiteral("log"));
    clickNamed(log, QStringLiteral("cmdExcel"));
    // No answers are left over, so the save dialog used the queued name.
    QCOMPARE(app.prompter.remainingAnswers(), 0);
    QCOMPARE(app.prompter.lastIcon(), Icon::Information);
    QCOMPARE(app.prompter.lastText(), app.paths.file(QStringLiteral("log.xlsx")) + S("文件生成成功。"));
    QVERIFY(QFileInfo::exists(app.paths.file(QStringLiteral("log.xlsx"))));
    // After an export and a preview, every control the report steps touch must be enabled again.
    clickNamed(log, QStringLiteral("cmdPreview"));
    for (const char* name : {"txtName", "comOPSelDel", "cmdSearch", "cmdDel", "cmdPreview", "cmdExcel"})
        QVERIFY2(child<QWidget>(log, QString::fromLatin1(name))->isEnabled(), name);
    // Every prompt raised during the test had a queued answer.
    QCOMPARE(app.prompter.unexpected, 0);
}

QTEST_MAIN(TestEval)
#include "test_eval.moc"
