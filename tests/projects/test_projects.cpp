// The project editor (new project and completion of an unfinished one), the
// exit routine's save, the project list with withdrawal, the project search
// and the project details.
#include "TestApp.h"
#include "data/ValueHelpers.h"
#include "projects/screens/FrmNewPro.h"
#include "projects/screens/FrmProList.h"
#include "projects/screens/FrmProListDis.h"
#include "projects/screens/FrmSearchPro.h"
#include "draws/screens/DrawsScreens.h"
#include "projects/screens/ProjectsScreens.h"
#include "shell/ExitApplication.h"

#include <QFile>
#include <QPlainTextEdit>

using namespace projects;
using Icon = shell::Prompter::Icon;

namespace {
// Object names under which the screens are registered and opened; kUpd is the modification screen
// for an unfinished project, kDetails the details shown with disabled boxes.
const QString kNewPro = QStringLiteral("frmNewPro");
const QString kUpd = QStringLiteral("frmProListUpd");
const QString kList = QStringLiteral("frmProList");
const QString kSearch = QStringLiteral("frmSearchPro");
const QString kDetails = QStringLiteral("frmProListDis");

// Fixture: the standard users, a second project manager 经理丁 (0004) in
// 工程部 (0002), three experts, and five projects.
void addProjects(sample::Builder& b) {
    const QString works = b.addDepartment(QStringLiteral("工程部"));
    // pm2 is the second project manager, account 0004 per the comment above, who logs in with the
    // shared sample password.
    b.addUser(QStringLiteral("经理丁"), QStringLiteral("pm2"), TestApp::kPassword, QStringLiteral("1"), works);
    // Expert 000001's zhicheng_id of 02 is what the details screen looks up for its title column.
    b.addExpert(QStringLiteral("王明"), {{"Sex", "男"}, {"zhicheng_id", "02"}, {"cong_shi_zhuanye", "桥梁"}}); // 000001
    // Expert 000002 is 停用 and 000003 is 临时; the details screen marks each of them in red, in
    // different columns.
    b.addExpert(QStringLiteral("李停"), {{"Status", "停用"}, {"province_id", "07"}}); // 000002
    b.addExpert(QStringLiteral("陈临"), {{"Is_temp", "临时"}, {"star_number", "★★★☆☆"}}); // 000003
    // Of the five projects only 0002 and 0005 are unfinished, 0003 is withdrawn and 0004 archived;
    // the names differ in letter case so the filters can be checked for case and wildcards.
    b.addProject(QStringLiteral("Alpha 桥梁"), {{"biaoduan_name", "一标段"}, {"client_name", "市交通局"}}); // 0001
    b.addProject(QStringLiteral("alpha 道路"),
                 {{"creator", "0004"}, {"NewStatus", "未完成"}, {"department_id", works}}); // 0002
    b.addProject(QStringLiteral("Beta 隧道"), {{"Status", "已撤项"}}); // 0003
    b.addProject(QStringLiteral("Gamma"), {{"Status", "已归档"}, {"client_name", "省水利厅"}}); // 0004
    // Delta's creator 0099 has no staff row, so the list, details and search all show an empty
    // creator for it.
    b.addProject(QStringLiteral("Delta"),
                 {{"creator", "0099"}, {"NewStatus", "未完成"}, {"Manager", "经理乙"}}); // 0005
    // Project 0001's three links are added out of Id order while the details screen shows them by
    // Id; several cases count these three links to prove nothing new was linked.
    b.addLink(QStringLiteral("0001"), QStringLiteral("000003"));
    b.addLink(QStringLiteral("0001"), QStringLiteral("000001"));
    b.addLink(QStringLiteral("0001"), QStringLiteral("000002"));
}

// Builds the sample file, then starts the application logged in as the given account and registers
// the project and drawing screens. Passing false for projects leaves out addProjects, and
// lastProjectIds adds bare projects with chosen Ids.
struct Fixture {
    TestApp app;
    explicit Fixture(const QString& account = QStringLiteral("0002"), bool projects = true,
                     const QStringList& lastProjectIds = {}) {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        if (projects)
            addProjects(*b);
        for (const QString& id : lastProjectIds)
            b->addProject(QStringLiteral("旧项目") + id, {{"Id", id}});
        b->finish();
        app.start(account);
        registerProjectsScreens(app.host());
        draws::registerDrawsScreens(app.host());
    }
    shell::Screen* open(const QString& name, shell::NavState state) { return app.host().open(name, state); }
    shell::Screen* newPro() { return open(kNewPro, shell::NavState::NewPro); }
    // A drawn-expert row for a register expert, as the drawing screen makes it.
    void drawNew(const QString& id) {
        const data::CachedTable& e = app.store().expertMsg;
        const qsizetype r = e.find(QStringLiteral("Id"), id);
        app.session().drawnNew.push_back(
            {.id = id, .name = e.value(r, QStringLiteral("Name")), .nature = e.value(r, QStringLiteral("Is_temp"))});
    }
    // Collects the key of each row of the list behind the paged view, in list order.
    QStringList keys(lists::PagedList* list) const {
        QStringList out;
        for (qsizetype r = 0; r < list->list().count(); ++r)
            out << list->list().key(r);
        return out;
    }
};

// What the file holds, read afresh.
struct Stored {
    // A DataStore of its own over the same paths, loaded with LoadAll, so the checks see the file
    // and not the application's caches.
    data::DataStore store;
    explicit Stored(const TestApp& app) : store(app.paths) {
        store.LoadAll();
    }
    // Returns an empty list when no project has the Id.
    QStringList project(const QString& id) const {
        const qsizetype r = store.projectMsg.find(QStringLiteral("Id"), id);
        return r < 0 ? QStringList() : store.projectMsg.row(r);
    }
    // Gives each link row of the project with its first column dropped and the rest joined by '|',
    // e.g. "000001|正选| | " when the remaining fields are blank spaces.
    QStringList linksOf(const QString& id) const {
        QStringList out;
        for (qsizetype r = 0; r < store.linkProAppraise.count(); ++r)
            if (store.linkProAppraise.value(r, QStringLiteral("pro_Id")) == id)
                out << store.linkProAppraise.row(r).mid(1).join(QLatin1Char('|'));
        return out;
    }
};
} // namespace

class TestProjects : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void newProjectIds_data();
    void newProjectIds();
    void saveValues_data();
    void saveValues();
    void saveWithExpertsWritesLinks();
    void completeWritesStatusAndLinksOnly();
    void completeRefusals_data();
    void completeRefusals();
    void removeDrawnExpert_data();
    void removeDrawnExpert();
    void clearKeepsDateStatusCreatorAndList();
    void navigationEntryEmptiesSavedProject_data();
    void navigationEntryEmptiesSavedProject();
    void exitRoutine_data();
    void exitRoutine();
    void reportChecks_data();
    void reportChecks();
    void reportRunsAfterChecks_data();
    void reportRunsAfterChecks();
    void listByRole_data();
    void listByRole();
    void listFilter_data();
    void listFilter();
    void modifyLink_data();
    void modifyLink();
    void withdraw_data();
    void withdraw();
    void search_data();
    void search();
    void detailsReturnToCaller_data();
    void detailsReturnToCaller();
    void detailsShowProjectAndExperts();
};

// ---- project editor ---------------------------------------------------------

void TestProjects::newProjectIds_data() {
    // Ids are the next number after the stored ones, padded to four digits, and keep counting past
    // 9999 rather than wrapping, so 9999 is followed by 10000 and 10001.
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("expected"); // Ids of two saves in a row
    QTest::newRow("first project") << QStringList() << QStringList{"0001", "0002"};
    QTest::newRow("after 0041") << QStringList{"0007", "0041"} << QStringList{"0042", "0043"};
    QTest::newRow("past 9999") << QStringList{"9998", "9999"} << QStringList{"10000", "10001"};
}

void TestProjects::newProjectIds() {
    QFETCH(QStringList, existing);
    QFETCH(QStringList, expected);
    // With projects set to false only the given Ids are stored, so the new rows come straight
    // after them.
    Fixture f(QStringLiteral("0002"), false, existing);
    shell::Screen* s = f.newPro();
    typeInto(s, QStringLiteral("txtDis(0)"), QStringLiteral("新项目"));
    clickNamed(s, QStringLiteral("cmdSave"));
    QCOMPARE(f.app.prompter.lastText(), QStringLiteral("增加成功。"));
    // The screen keeps its contents after a save, so a second press adds another project; the
    // count of existing plus two shows the first was not updated.
    clickNamed(s, QStringLiteral("cmdSave")); // a second press saves a second project
    QCOMPARE(f.app.prompter.shown.size(), 2);
    QCOMPARE(f.app.prompter.shown.at(1).text, QStringLiteral("增加成功。"));
    Stored db(f.app);
    QCOMPARE(db.store.projectMsg.count(), existing.size() + 2);
    QCOMPARE(db.store.projectMsg.value(existing.size(), QStringLiteral("Id")), expected.at(0));
    QCOMPARE(db.store.projectMsg.value(existing.size() + 1, QStringLiteral("Id")), expected.at(1));
    QCOMPARE(f.app.store().projectMsg.count(), existing.size() + 2); // the cache was reloaded
}

void TestProjects::saveValues_data() {
    QTest::addColumn<bool>("everything");
    QTest::addColumn<bool>("noManagerNoDepartment");
    QTest::addColumn<QStringList>("stored"); // fields 1..11
    // Without a typed date the date box starts at today's stored date, and that is what gets
    // saved.
    const QString today = data::storedDate();
    // With only a name, blanks are stored as a space, the creator as 0002, the manager and
    // department as the first entries of their pick-lists (经理乙 and 0001), the status as 进行中, and
    // the new status as 未完成 because no expert was drawn.
    QTest::newRow("only a name") << false << false << QStringList{"新项目", " ", today, " ",      "0002",  "经理乙",
                                                                  "0001",   " ", " ",   "进行中", "未完成"};
    QTest::newRow("every field, trimmed")
        << true << false << QStringList{"新项目", "二标段", "2024-05-06",     "年底",   "0002",  "经理丁",
                                        "0002",   "市建委", "第一行\n第二行", "进行中", "未完成"};
    // With no department and no manager to pick, the department is stored as 0000 and the manager
    // as a space.
    QTest::newRow("no manager, no department")
        << false << true << QStringList{"新项目", " ", today, " ", "0002", " ", "0000", " ", " ", "进行中", "未完成"};
}

void TestProjects::saveValues() {
    QFETCH(bool, everything);
    QFETCH(bool, noManagerNoDepartment);
    QFETCH(QStringList, stored);
    // noManagerNoDepartment skips addProjects, so 经理丁 is never added and the new project is the
    // first, 0001; otherwise it follows the five sample projects as 0006.
    Fixture f(QStringLiteral("0002"), !noManagerNoDepartment);
    if (noManagerNoDepartment) {
        // Departments and managers gone from the caches: empty pick-lists.
        data::Work w(f.app.store());
        w.removeAll(data::tables::orgDepartment);
        // Changing account 0002's Limits to 2 leaves the manager pick-list empty, as the stored
        // manager " " shows.
        w.update(data::tables::loginPwd, {{"Id", "0002"}}, {{"Limits", "2"}});
        w.commit();
    }
    shell::Screen* s = f.newPro();
    // The date starts at today, the status at 进行中 and the creator box at the logged-in user's
    // name; the status and creator boxes cannot be edited.
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(3)"))->text(), data::storedDate());
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(5)"))->text(), QStringLiteral("进行中"));
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(6)"))->text(), QStringLiteral("经理乙"));
    QVERIFY(!child<QLineEdit>(s, QStringLiteral("txtDis(5)"))->isEnabled());
    QVERIFY(!child<QLineEdit>(s, QStringLiteral("txtDis(6)"))->isEnabled());
    typeInto(s, QStringLiteral("txtDis(0)"), QStringLiteral("  新项目 "));
    // Typing a name marks a new project as pending in the session; the exit routine asks about a
    // pending project, and a successful save clears the mark.
    QVERIFY(f.app.session().newProjectPending);
    if (everything) {
        typeInto(s, QStringLiteral("txtDis(1)"), QStringLiteral(" 二标段"));
        typeInto(s, QStringLiteral("txtDis(2)"), QStringLiteral("市建委 "));
        typeInto(s, QStringLiteral("txtDis(3)"), QStringLiteral("2024-05-06"));
        typeInto(s, QStringLiteral("txtDis(4)"), QStringLiteral("年底"));
        // Leading spaces and the trailing newline are trimmed while the inner newline is kept, as
        // the expected "第一行\n第二行" shows.
        typeInto(s, QStringLiteral("txtDis(9)"), QStringLiteral("  第一行\n第二行\n"));
        auto* managers = child<QComboBox>(s, QStringLiteral("comJingLi"));
        QCOMPARE(managers->count(), 2); // the two project managers, in account order
        managers->setCurrentIndex(1);
        // Index 1 of the department list is stored as department 0002.
        child<QComboBox>(s, QStringLiteral("comPart"))->setCurrentIndex(1);
    }
    clickNamed(s, QStringLiteral("cmdSave"));
    QCOMPARE(f.app.prompter.lastText(), QStringLiteral("增加成功。"));
    QCOMPARE(f.app.prompter.lastIcon(), Icon::Information);
    QVERIFY(!f.app.session().newProjectPending);
    Stored db(f.app);
    const QString id = noManagerNoDepartment ? QStringLiteral("0001") : QStringLiteral("0006");
    QCOMPARE(db.project(id).mid(1), stored);
    // With no expert drawn there are no link rows.
    QVERIFY(db.linksOf(id).isEmpty());
    // The screen keeps its contents after saving.
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(0)"))->text(), QStringLiteral("  新项目 "));
}

// Experts are drawn in the order 000003 then 000001 before the save.
void TestProjects::saveWithExpertsWritesLinks() {
    Fixture f;
    shell::Screen* s = f.newPro();
    f.drawNew(QStringLiteral("000003"));
    f.drawNew(QStringLiteral("000001"));
    typeInto(s, QStringLiteral("txtDis(0)"), QStringLiteral("有专家"));
    clickNamed(s, QStringLiteral("cmdSave"));
    QCOMPARE(f.app.prompter.lastText(), QStringLiteral("增加成功。"));
    Stored db(f.app);
    // Column 11 is the new status, 完成 because experts were drawn.
    QCOMPARE(db.project(QStringLiteral("0006")).value(11), QStringLiteral("完成"));
    // Link rows in list order; the cache reads them back by expert.
    QCOMPARE(db.linksOf(QStringLiteral("0006")), (QStringList{"000001|正选| | ", "000003|正选| | "}));
    // The three sample links plus the two new ones.
    QCOMPARE(f.app.store().linkProAppraise.count(), 5);
}

// A project manager completes the unfinished project 0005 from the list; only its new status and
// its link rows may be written.
void TestProjects::completeWritesStatusAndLinksOnly() {
    Fixture f;
    const QStringList before = Stored(f.app).project(QStringLiteral("0005"));
    shell::Screen* list = f.open(kList, shell::NavState::ProList);
    // Delta (0005) is the fifth row; its new status reads "[修改]".
    QCOMPARE(labelText(list, QStringLiteral("lab9(4)")), QStringLiteral("[修改]"));
    // A stale entry left in drawnUpd must be cleared when the modification screen opens, as the
    // check after the click shows.
    f.app.session().drawnUpd.push_back({.id = QStringLiteral("stale")});
    clickNamed(list, QStringLiteral("lab9(4)"));
    shell::Screen* upd = f.app.host().current();
    QCOMPARE(upd->objectName(), kUpd);
    QVERIFY(f.app.session().drawnUpd.empty());
    QCOMPARE(f.app.session().chosenProjectId, QStringLiteral("0005"));
    QCOMPARE(labelText(upd, QStringLiteral("labPath")), QStringLiteral("项目列表 -> 修改"));
    QCOMPARE(child<QLineEdit>(upd, QStringLiteral("txtDis(0)"))->text(), QStringLiteral("Delta"));
    QCOMPARE(child<QLineEdit>(upd, QStringLiteral("txtDis(6)"))->text(), QString()); // creator 0099 has no staff row
    QCOMPARE(child<QComboBox>(upd, QStringLiteral("comJingLi"))->currentText(), QStringLiteral("经理乙"));
    QCOMPARE(child<QComboBox>(upd, QStringLiteral("comPart"))->currentText(), QStringLiteral("办公室"));
    // On the modification screen the name, date, description, both pick-lists and the clear button
    // are locked, and there is no cmdLinSave button at all.
    for (const char* name : {"txtDis(0)", "txtDis(3)", "txtDis(9)", "comJingLi", "comPart", "cmdClear"})
        QVERIFY2(!child<QWidget>(upd, QString::fromLatin1(name))->isEnabled(), name);
    QVERIFY(!upd->findChild<QWidget*>(QStringLiteral("cmdLinSave")));

    f.app.session().drawnUpd.push_back({.id = QStringLiteral("000003"), .name = QStringLiteral("陈临")});
    f.app.session().drawnUpd.push_back({.id = QStringLiteral("000001"), .name = QStringLiteral("王明")});
    // Saving returns to the project list and sets the navigation state back to ProList.
    clickNamed(upd, QStringLiteral("cmdSave"));
    QCOMPARE(f.app.prompter.lastText(), QStringLiteral("增加成功。"));
    QCOMPARE(f.app.host().current()->objectName(), kList);
    QCOMPARE(f.app.session().navState, shell::NavState::ProList);
    Stored db(f.app);
    QStringList expected = before;
    // Only column 11 changes, from 未完成 to 完成; every other field of 0005 matches the row read
    // before.
    expected[11] = QStringLiteral("完成");
    QCOMPARE(db.project(QStringLiteral("0005")), expected);
    QCOMPARE(db.linksOf(QStringLiteral("0005")), (QStringList{"000001|正选| | ", "000003|正选| | "}));
    QCOMPARE(db.store.projectMsg.count(), 5);
    // The sample has no log rows, and completing adds none.
    QCOMPARE(db.store.linkExpertSeldel.count(), 0);
    // The list shows the project done now.
    QCOMPARE(labelText(f.app.host().current(), QStringLiteral("lab9(4)")), QStringLiteral("完成"));
}

// icon is kept as an int so the enum value can travel through a QTest column.
void TestProjects::completeRefusals_data() {
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<bool>("experts");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    QTest::newRow("no expert drawn") << "0005" << false << "请进行专家抽取。" << int(Icon::Information);
    QTest::newRow("project no longer stored") << "0099" << true << "没有匹配的记录！" << int(Icon::Critical);
}

void TestProjects::completeRefusals() {
    QFETCH(QString, chosen);
    QFETCH(bool, experts);
    QFETCH(QString, message);
    QFETCH(int, icon);
    Fixture f;
    f.app.session().chosenProjectId = chosen;
    // The modification screen is opened directly, with the chosen Id already in the session as the
    // list's link would leave it.
    shell::Screen* upd = f.open(kUpd, shell::NavState::ProListModify);
    // A project that is gone leaves the boxes as they were: give them a name.
    if (chosen == QStringLiteral("0099"))
        child<QLineEdit>(upd, QStringLiteral("txtDis(0)"))->setText(QStringLiteral("旧名"));
    if (experts)
        f.app.session().drawnUpd.push_back({.id = QStringLiteral("000001"), .name = QStringLiteral("王明")});
    clickNamed(upd, QStringLiteral("cmdSave"));
    QCOMPARE(f.app.prompter.lastText(), message);
    QCOMPARE(int(f.app.prompter.lastIcon()), icon);
    // After a refusal the modification screen stays in front.
    QCOMPARE(f.app.host().current(), upd);
    Stored db(f.app);
    // Nothing was written: there are still only the three sample links, and 0005 is still 未完成.
    QCOMPARE(db.store.linkProAppraise.count(), 3);
    QCOMPARE(db.project(QStringLiteral("0005")).value(11), QStringLiteral("未完成"));
}

// left is how many drawn experts remain, and logRows how many log rows the file holds afterwards.
void TestProjects::removeDrawnExpert_data() {
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("databaseGone");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("logRows");
    QTest::newRow("yes") << true << false << 1 << 1;
    QTest::newRow("no") << false << false << 2 << 0;
    QTest::newRow("yes, log cannot be written") << true << true << 2 << 0;
}

void TestProjects::removeDrawnExpert() {
    QFETCH(bool, answer);
    QFETCH(bool, databaseGone);
    QFETCH(int, left);
    QFETCH(int, logRows);
    Fixture f;
    f.drawNew(QStringLiteral("000001"));
    f.drawNew(QStringLiteral("000003"));
    shell::Screen* s = f.newPro();
    QCOMPARE(labelText(s, QStringLiteral("lab2(1)")), QStringLiteral("陈临"));
    // Row 1 is 陈临, whose Is_temp is 临时, and it is coloured red; the regular expert in row 0 stays
    // black.
    QCOMPARE(textColorOf(s, QStringLiteral("lab7(1)")), QColor(255, 0, 0));
    QCOMPARE(textColorOf(s, QStringLiteral("lab7(0)")), QColor(Qt::black));
    // Moving the database file away makes the log write fail after the confirmation.
    if (databaseGone)
        QVERIFY(QFile::rename(f.app.paths.database(), f.app.paths.database() + QStringLiteral(".away")));
    // A yes is followed by a scripted text answer for the prompt that comes after the
    // confirmation.
    if (answer)
        f.app.prompter.yes().text(QStringLiteral("无法联系"));
    else
        f.app.prompter.no();
    clickNamed(s, QStringLiteral("labOP_1(0)"));
    // The first prompt is the confirmation, shown with the question icon.
    QCOMPARE(f.app.prompter.shown.first().text, QStringLiteral("您确定删除吗？"));
    QCOMPARE(f.app.prompter.shown.first().icon, Icon::Question);
    // When the log cannot be written the removal is abandoned and the log error is shown; the file
    // is moved back so that Stored can read it.
    if (databaseGone) {
        QCOMPARE(f.app.prompter.lastText(),
                 QStringLiteral("系统错误。\n可能由于专家详细日志表中记录太多，请及时清理没用的记录。"));
        QVERIFY(QFile::rename(f.app.paths.database() + QStringLiteral(".away"), f.app.paths.database()));
    }
    // A removal takes row 0, 王明, so 陈临 moves up to row 0; when nothing is removed, 王明 stays there.
    QCOMPARE(int(f.app.session().drawnNew.size()), left);
    QCOMPARE(labelText(s, QStringLiteral("lab2(0)")), left == 1 ? QStringLiteral("陈临") : QStringLiteral("王明"));
    Stored db(f.app);
    // The file and the application's cache agree on the number of log rows, which is one only
    // after a confirmed removal that was written.
    QCOMPARE(int(db.store.linkExpertSeldel.count()), logRows);
    QCOMPARE(int(f.app.store().linkExpertSeldel.count()), logRows);
    if (logRows) {
        QCOMPARE(db.store.linkExpertSeldel.value(0, QStringLiteral("Id")), QStringLiteral("000001"));
        QCOMPARE(db.store.linkExpertSeldel.value(0, QStringLiteral("User_Id")), QStringLiteral("000001"));
        QCOMPARE(db.store.linkExpertSeldel.value(0, QStringLiteral("SelDel")), QStringLiteral("被删除"));
    }
    QCOMPARE(db.store.expertMsg.count(), 3); // the register keeps the expert
}

// Clearing empties txtDis(0), (1), (2), (4) and the description and resets both pick-lists to
// their first entry, while the date, status, creator and drawn list stay.
void TestProjects::clearKeepsDateStatusCreatorAndList() {
    Fixture f;
    f.drawNew(QStringLiteral("000001"));
    shell::Screen* s = f.newPro();
    for (int n : {0, 1, 2, 3, 4})
        typeInto(s, QStringLiteral("txtDis(%1)").arg(n), QStringLiteral("值%1").arg(n));
    typeInto(s, QStringLiteral("txtDis(9)"), QStringLiteral("描述"));
    child<QComboBox>(s, QStringLiteral("comPart"))->setCurrentIndex(1);
    child<QComboBox>(s, QStringLiteral("comJingLi"))->setCurrentIndex(1);
    clickNamed(s, QStringLiteral("cmdClear"));
    for (int n : {0, 1, 2, 4})
        QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(%1)").arg(n))->text(), QString());
    QCOMPARE(child<QPlainTextEdit>(s, QStringLiteral("txtDis(9)"))->toPlainText(), QString());
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(3)"))->text(), QStringLiteral("值3"));
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(5)"))->text(), QStringLiteral("进行中"));
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(6)"))->text(), QStringLiteral("经理乙"));
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comPart"))->currentIndex(), 0);
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comJingLi"))->currentIndex(), 0);
    QCOMPARE(labelText(s, QStringLiteral("lab2(0)")), QStringLiteral("王明"));
}

// After a save, the next navigation entry gives a fresh form; an unsaved project is kept as it was
// left.
void TestProjects::navigationEntryEmptiesSavedProject_data() {
    QTest::addColumn<bool>("saved");
    QTest::newRow("saved: a fresh form") << true;
    QTest::newRow("unsaved: kept as left") << false;
}

void TestProjects::navigationEntryEmptiesSavedProject() {
    QFETCH(bool, saved);
    Fixture f;
    shell::Screen* s = f.newPro();
    f.drawNew(QStringLiteral("000001"));
    typeInto(s, QStringLiteral("txtDis(0)"), QStringLiteral("项目甲"));
    typeInto(s, QStringLiteral("txtDis(3)"), QStringLiteral("2024-01-02"));
    typeInto(s, QStringLiteral("txtDis(4)"), QStringLiteral("年底"));
    child<QComboBox>(s, QStringLiteral("comJingLi"))->setCurrentIndex(1);
    child<QComboBox>(s, QStringLiteral("comPart"))->setCurrentIndex(1);
    if (saved) {
        clickNamed(s, QStringLiteral("cmdSave"));
        QCOMPARE(f.app.prompter.lastText(), QStringLiteral("增加成功。"));
    }
    f.open(kList, shell::NavState::ProList); // elsewhere, then the entry "抽取专家" again
    // enteredFromNavigation is called here as the navigation entry would call it.
    f.newPro()->enteredFromNavigation();
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(0)"))->text(), saved ? QString() : QStringLiteral("项目甲"));
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(4)"))->text(), saved ? QString() : QStringLiteral("年底"));
    // The date and the manager pick-list survive even in a fresh form. The name, txtDis(4) and
    // department do not, and the drawn list is emptied, as the page label 0/0 shows.
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(3)"))->text(), QStringLiteral("2024-01-02"));
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comJingLi"))->currentIndex(), 1);
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comPart"))->currentIndex(), saved ? 0 : 1);
    QCOMPARE(int(f.app.session().drawnNew.size()), saved ? 0 : 1);
    QCOMPARE(labelText(s, QStringLiteral("labPage")), saved ? QStringLiteral("0/0") : QStringLiteral("1/1"));
}

// newStatus is what the exit routine stores as the new project's status: 完成 with experts drawn,
// 未完成 without, and nothing when the answer is no.
void TestProjects::exitRoutine_data() {
    QTest::addColumn<int>("experts");
    QTest::addColumn<bool>("savedFirst");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<QString>("newStatus"); // empty: nothing stored by the exit
    QTest::newRow("two experts, yes") << 2 << false << true << true << "完成";
    QTest::newRow("no experts, yes") << 0 << false << true << true << "未完成";
    QTest::newRow("two experts, no") << 2 << false << false << true << "";
    // A project saved before is no longer pending, so the exit routine asks nothing and stores
    // nothing more.
    QTest::newRow("saved with 完成 before") << 2 << true << false << false << "";
}

void TestProjects::exitRoutine() {
    QFETCH(int, experts);
    QFETCH(bool, savedFirst);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(QString, newStatus);
    Fixture f;
    shell::Screen* s = f.newPro();
    typeInto(s, QStringLiteral("txtDis(0)"), QStringLiteral("退出前的项目"));
    if (experts) {
        f.drawNew(QStringLiteral("000001"));
        f.drawNew(QStringLiteral("000003"));
    }
    if (savedFirst) {
        clickNamed(s, QStringLiteral("cmdSave"));
        QCOMPARE(f.app.prompter.lastText(), QStringLiteral("增加成功。"));
    }
    // The save's prompts are cleared so that only the exit routine's prompts are counted.
    f.app.prompter.clear();
    if (asked)
        answer ? f.app.prompter.yes() : f.app.prompter.no();
    // ExitApplication returns true and ends the program in every row, whether or not the project
    // was stored.
    QVERIFY(shell::ExitApplication(f.app.session()));
    QVERIFY(f.app.programEnded);
    QCOMPARE(f.app.prompter.unexpected, 0);
    QCOMPARE(f.app.prompter.shown.size(), asked ? 1 : 0);
    if (asked)
        QCOMPARE(f.app.prompter.shown.first().text, QStringLiteral("您有未完成的新项目,是否需要保存"));
    Stored db(f.app);
    // Five sample projects, plus 0006 when either the exit routine or the earlier save stored it.
    QCOMPARE(db.store.projectMsg.count(), (newStatus.isEmpty() && !savedFirst) ? 5 : 6);
    if (!newStatus.isEmpty()) {
        const QStringList row = db.project(QStringLiteral("0006"));
        QCOMPARE(row.value(1), QStringLiteral("退出前的项目"));
        QCOMPARE(row.value(5), QStringLiteral("0002"));
        // An empty description is stored as a single space.
        QCOMPARE(row.value(9), QStringLiteral(" ")); // empty description
        QCOMPARE(row.value(11), newStatus);
        // One link per drawn expert, and none without experts.
        QCOMPARE(db.linksOf(QStringLiteral("0006")).size(), experts);
    }
    // Neither saving nor exiting writes the log.
    QCOMPARE(db.store.linkExpertSeldel.count(), 0);
}

// The checks run in order (name, drawn experts, template, export name), so each row passes the
// earlier checks and fails one; the export name is asked only after the first three pass.
void TestProjects::reportChecks_data() {
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("experts");
    QTest::addColumn<bool>("plate");
    QTest::addColumn<QString>("typed"); // export name typed, if asked
    QTest::addColumn<QString>("message"); // last message; empty: none
    QTest::newRow("preview, no name") << "cmdPreview"
                                      << "  " << true << true << ""
                                      << "请输入项目名称！";
    QTest::newRow("export, no name") << "cmdExcel"
                                     << "" << true << true << ""
                                     << "请输入项目名称！";
    QTest::newRow("preview, no experts") << "cmdPreview"
                                         << "项目" << false << true << ""
                                         << "请进行专家抽取。";
    QTest::newRow("preview, no template") << "cmdPreview"
                                          << "项目" << true << false << ""
                                          << "模板文件“ProExpert_Plate.xlsx”不存在！";
    QTest::newRow("export, no template") << "cmdExcel"
                                         << "项目" << true << false << ""
                                         << "模板文件“ProExpert_Plate.xlsx”不存在！";
    // proexpert_plate is the template's name in another letter case and without its extension, and
    // it is still refused.
    QTest::newRow("export named as the template") << "cmdExcel"
                                                  << "项目" << true << true << "proexpert_plate"
                                                  << "新文件名不能和模板文件名相同！";
    // An export name of only spaces ends the export with no further message.
    QTest::newRow("export, empty name") << "cmdExcel"
                                        << "项目" << true << true << "  "
                                        << "";
}

void TestProjects::reportChecks() {
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(bool, experts);
    QFETCH(bool, plate);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Fixture f;
    // An empty file with the template's name is enough to pass the template check.
    if (plate) {
        QFile file(f.app.paths.file(data::AppPaths::projectTemplateName()));
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    shell::Screen* s = f.newPro();
    typeInto(s, QStringLiteral("txtDis(0)"), name);
    if (experts)
        f.drawNew(QStringLiteral("000001"));
    // The export name is scripted only for rows that reach the name prompt; remainingAnswers then
    // shows that every scripted answer was used.
    if (!typed.isEmpty())
        f.app.prompter.text(typed);
    clickNamed(s, button);
    QCOMPARE(f.app.prompter.unexpected, 0);
    QCOMPARE(f.app.prompter.remainingAnswers(), 0);
    if (message.isEmpty()) {
        QCOMPARE(f.app.prompter.shown.size(), 1); // only the name was asked
    } else {
        QCOMPARE(f.app.prompter.lastText(), message);
        QCOMPARE(f.app.prompter.last().caption, QStringLiteral("Quorva"));
    }
    // The checks neither create nor remove the template.
    QCOMPARE(QFile::exists(f.app.paths.file(data::AppPaths::projectTemplateName())), plate);
    // The pressed button is enabled again after the refusal.
    QVERIFY(child<QPushButton>(s, button)->isEnabled());
    QCOMPARE(Stored(f.app).store.projectMsg.count(), 5); // a report stores nothing
}

// These rows need the real template workbook and run the whole report.
void TestProjects::reportRunsAfterChecks_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("button");
    QTest::newRow("new project, preview") << kNewPro << "cmdPreview";
    QTest::newRow("new project, export") << kNewPro << "cmdExcel";
    QTest::newRow("modification, export") << kUpd << "cmdExcel";
}

void TestProjects::reportRunsAfterChecks() {
    QFETCH(QString, screen);
    QFETCH(QString, button);
    // The workbook is read from the directory named by QUORVA_TEMPLATE_DIR; without it the case is
    // skipped.
    const QString plate = qEnvironmentVariable("QUORVA_TEMPLATE_DIR") + QStringLiteral("/ProExpert_Plate.xlsx");
    if (!QFile::exists(plate))
        QSKIP("the template workbook is built with the application (QUORVA_TEMPLATE_DIR)");
    Fixture f;
    // A copy is placed where the application looks for the template.
    QVERIFY(QFile::copy(plate, f.app.paths.file(data::AppPaths::projectTemplateName())));
    shell::Screen* s = nullptr;
    if (screen == kNewPro) {
        s = f.newPro();
        typeInto(s, QStringLiteral("txtDis(0)"), QStringLiteral("项目"));
        f.drawNew(QStringLiteral("000001"));
    } else {
        // The modification screen reports on project 0005 with one expert drawn in drawnUpd.
        f.app.session().chosenProjectId = QStringLiteral("0005");
        s = f.open(kUpd, shell::NavState::ProListModify);
        f.app.session().drawnUpd.push_back({.id = QStringLiteral("000003"), .name = QStringLiteral("陈临")});
    }
    const bool exporting = button == QStringLiteral("cmdExcel");
    if (exporting)
        f.app.prompter.text(QStringLiteral("项目表"));
    clickNamed(s, button);
    QCOMPARE(f.app.prompter.unexpected, 0);
    // An export writes the workbook beside the template under the typed name plus .xlsx and
    // reports its full path; a preview ends with a preview prompt instead of a message.
    if (exporting) {
        const QString path = f.app.paths.file(QStringLiteral("项目表.xlsx"));
        QVERIFY(QFile::exists(path));
        QCOMPARE(f.app.prompter.lastText(), path + QStringLiteral("文件生成成功。"));
    } else {
        QCOMPARE(f.app.prompter.last().kind, ScriptedPrompter::Kind::Preview);
    }
    // The buttons come back after the report; the modification screen's "清空"
    // stays off, and so does "备选递补" with no alternate to seat.
    for (QPushButton* b : s->findChildren<QPushButton*>()) {
        if (b->objectName() == QStringLiteral("cmdFillAlternate"))
            QVERIFY(!b->isEnabled());
        else
            QCOMPARE(b->isEnabled(), b->objectName() != QStringLiteral("cmdClear") || screen == kNewPro);
    }
}

// ---- project list -----------------------------------------------------------

void TestProjects::listByRole_data() {
    // Every role sees all five projects; only the project manager sees the withdrawal controls.
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("manager");
    QTest::newRow("administrator") << "0001" << false;
    QTest::newRow("project manager") << "0002" << true;
    QTest::newRow("company leader") << "0003" << false;
}

void TestProjects::listByRole() {
    QFETCH(QString, account);
    QFETCH(bool, manager);
    Fixture f(account);
    auto* list = static_cast<FrmProList*>(f.open(kList, shell::NavState::ProList));
    QCOMPARE(f.keys(list->projects()), (QStringList{"0001", "0002", "0003", "0004", "0005"}));
    // cmdDel, the first row's tick box, chkAll and labAll are visible only to a project manager.
    for (const char* name : {"cmdDel", "chk(0)", "chkAll", "labAll"})
        QCOMPARE(child<QWidget>(list, QString::fromLatin1(name))->isVisibleTo(list), manager);
    QCOMPARE(labelText(list, QStringLiteral("lab5(0)")), QStringLiteral("经理乙")); // creator name
    QCOMPARE(labelText(list, QStringLiteral("lab5(4)")), QString()); // no staff row
    // lab7 shows the department name; project 0002 is in 工程部.
    QCOMPARE(labelText(list, QStringLiteral("lab7(1)")), QStringLiteral("工程部"));
    // Status red when withdrawn; the new status dark blue, "[修改]" when unfinished.
    QCOMPARE(textColorOf(list, QStringLiteral("lab8(2)")), QColor(255, 0, 0));
    QCOMPARE(textColorOf(list, QStringLiteral("lab8(0)")), QColor(Qt::black));
    QCOMPARE(labelText(list, QStringLiteral("lab9(0)")), QStringLiteral("完成"));
    QCOMPARE(labelText(list, QStringLiteral("lab9(1)")), QStringLiteral("[修改]"));
    // Both the 完成 text and the [修改] link use the same dark blue.
    QCOMPARE(textColorOf(list, QStringLiteral("lab9(0)")), QColor(0, 0, 129));
    QCOMPARE(textColorOf(list, QStringLiteral("lab9(1)")), QColor(0, 0, 129));
    // "[查看]" works for every role.
    clickNamed(list, QStringLiteral("labOP_1(3)"));
    QCOMPARE(f.app.host().current()->objectName(), kDetails);
    QCOMPARE(child<QLineEdit>(f.app.host().current(), QStringLiteral("txtDis(0)"))->text(), QStringLiteral("Gamma"));
}

// Status index 0 shows all projects, 1 in progress, 2 withdrawn and 3 archived, as the expected
// rows show.
void TestProjects::listFilter_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("all") << "" << 0 << QStringList{"0001", "0002", "0003", "0004", "0005"};
    // The name match is case-sensitive and on any part of the name. A lowercase a is in Alpha 桥梁,
    // alpha 道路 and Delta, which are in progress; Beta and Gamma also contain it but drop out on
    // status.
    QTest::newRow("a, in progress") << "a" << 1 << QStringList{"0001", "0002", "0005"};
    // A capital A appears only in Alpha 桥梁.
    QTest::newRow("A, in progress (case)") << "A" << 1 << QStringList{"0001"};
    QTest::newRow("withdrawn") << "" << 2 << QStringList{"0003"};
    // The typed name is trimmed, so "  Gam " finds Gamma.
    QTest::newRow("archived, trimmed name") << "  Gam " << 3 << QStringList{"0004"};
    // ? stands for one character, so ?lpha matches both Alpha and alpha.
    QTest::newRow("wildcard") << "?lpha" << 0 << QStringList{"0001", "0002"};
}

void TestProjects::listFilter() {
    QFETCH(QString, name);
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    Fixture f;
    auto* list = static_cast<FrmProList*>(f.open(kList, shell::NavState::ProList));
    typeInto(list, QStringLiteral("txtName"), name);
    child<QComboBox>(list, QStringLiteral("comlabStatus"))->setCurrentIndex(status);
    clickNamed(list, QStringLiteral("cmdSearch"));
    QCOMPARE(f.keys(list->projects()), expected);
    // Coming back shows every project again, the filter emptied.
    f.open(kSearch, shell::NavState::SearchPro);
    f.open(kList, shell::NavState::ProList);
    QCOMPARE(list->projects()->list().count(), 5);
    QCOMPARE(child<QLineEdit>(list, QStringLiteral("txtName"))->text(), QString());
}

// Any project manager may complete an unfinished project, even one another manager created:
// account 0002 opens project 0002, whose creator is 0004. Other roles are refused.
void TestProjects::modifyLink_data() {
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("opens");
    QTest::newRow("project manager") << "0002" << true;
    QTest::newRow("another project manager") << "0004" << true;
    QTest::newRow("company leader") << "0003" << false;
    QTest::newRow("administrator") << "0001" << false;
}

void TestProjects::modifyLink() {
    QFETCH(QString, account);
    QFETCH(bool, opens);
    Fixture f(account);
    shell::Screen* list = f.open(kList, shell::NavState::ProList);
    // Row 0 reads 完成 as plain text, so a click on it neither navigates nor prompts.
    clickNamed(list, QStringLiteral("lab9(0)")); // "完成": not a link
    QCOMPARE(f.app.host().current(), list);
    QVERIFY(f.app.prompter.shown.isEmpty());
    // Row 1 is project 0002, which is unfinished, so its [修改] link opens the modification screen.
    clickNamed(list, QStringLiteral("lab9(1)"));
    if (opens) {
        QCOMPARE(f.app.host().current()->objectName(), kUpd);
        QCOMPARE(f.app.session().chosenProjectId, QStringLiteral("0002"));
        QCOMPARE(f.app.session().navState, shell::NavState::ProListModify);
    } else {
        QCOMPARE(f.app.host().current(), list);
        QCOMPARE(f.app.prompter.lastText(), QStringLiteral("您没有此权限！\n只有项目经理才有操作此项的权限。"));
        QCOMPARE(f.app.prompter.lastIcon(), Icon::Critical);
    }
}

// ticked lists row indexes on the list; withdrawn is every project stored as 已撤项 afterwards, which
// includes 0003 from the start.
void TestProjects::withdraw_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QString>("answer"); // "yes", "no" or "" (not asked)
    QTest::addColumn<QString>("message");
    QTest::addColumn<QStringList>("withdrawn");
    QTest::newRow("nothing ticked") << QList<int>{} << ""
                                    << "请您至少选择一条记录！" << QStringList{"0003"};
    // Rows 0 and 3 are 0001 and 0004, both created by the logged-in manager; 0004 is archived yet
    // is still withdrawn, joining 0003.
    QTest::newRow("own two, yes") << QList<int>{0, 3} << "yes"
                                  << "" << QStringList{"0001", "0003", "0004"};
    QTest::newRow("own one, no") << QList<int>{0} << "no"
                                 << "" << QStringList{"0003"};
    // Row 1 is 0002, created by 0004, so the mix is refused before any question and neither
    // project is withdrawn.
    QTest::newRow("own and another's: neither")
        << QList<int>{0, 1} << ""
        << "项目经理只能撤自己所建立的项目。请您选择“建项人”是您的项目！" << QStringList{"0003"};
    // Withdrawing the already withdrawn 0003 is accepted after the question and leaves it as it
    // was.
    QTest::newRow("withdrawn again") << QList<int>{2} << "yes"
                                     << "" << QStringList{"0003"};
}

void TestProjects::withdraw() {
    QFETCH(QList<int>, ticked);
    QFETCH(QString, answer);
    QFETCH(QString, message);
    QFETCH(QStringList, withdrawn);
    Fixture f;
    auto* list = static_cast<FrmProList*>(f.open(kList, shell::NavState::ProList));
    for (int i : ticked)
        child<QCheckBox>(list, QStringLiteral("chk(%1)").arg(i))->setChecked(true);
    if (answer == QStringLiteral("yes"))
        f.app.prompter.yes();
    else if (answer == QStringLiteral("no"))
        f.app.prompter.no();
    clickNamed(list, QStringLiteral("cmdDel"));
    QCOMPARE(f.app.prompter.unexpected, 0);
    // Every scripted answer was used, so the question came exactly when a yes or no was scripted.
    QCOMPARE(f.app.prompter.remainingAnswers(), 0);
    // When no refusal is expected, the last prompt is the question itself, whatever the answer.
    if (!message.isEmpty())
        QCOMPARE(f.app.prompter.lastText(), message);
    else
        QCOMPARE(f.app.prompter.lastText(), QStringLiteral("您确定撤项吗？"));
    Stored db(f.app);
    QStringList got;
    for (qsizetype r = 0; r < db.store.projectMsg.count(); ++r)
        if (db.store.projectMsg.value(r, QStringLiteral("Status")) == QStringLiteral("已撤项"))
            got << db.store.projectMsg.value(r, QStringLiteral("Id"));
    QCOMPARE(got, withdrawn);
    // Only the status changes; the list shows the file's state.
    QCOMPARE(db.project(QStringLiteral("0004")).value(11), QStringLiteral("完成"));
    QCOMPARE(db.store.linkProAppraise.count(), 3);
    // The list is refreshed from the file. Row r shows project r + 1 in four digits (row 3 is
    // 0004), and its status reads 已撤项 exactly when that Id was withdrawn.
    for (int r = 0; r < 5; ++r)
        QCOMPARE(labelText(list, QStringLiteral("lab8(%1)").arg(r)) == QStringLiteral("已撤项"),
                 withdrawn.contains(data::PositionCode(r + 1, 4)));
}

// ---- project search and details -------------------------------------------

void TestProjects::search_data() {
    QTest::addColumn<QStringList>("texts"); // txtDis(0..3)
    // Index 0 of both pick-lists means any; department 2 finds project 0002's 工程部 and status 3
    // finds the archived project, as the rows show.
    QTest::addColumn<int>("department");
    QTest::addColumn<int>("status");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("nothing set: all") << QStringList{"", "", "", ""} << 0 << 0
                                      << QStringList{"0001", "0002", "0003", "0004", "0005"};
    // lpha is found inside both Alpha and alpha.
    QTest::newRow("name") << QStringList{"lpha", "", "", ""} << 0 << 0 << QStringList{"0001", "0002"};
    QTest::newRow("section") << QStringList{"", "一标", "", ""} << 0 << 0 << QStringList{"0001"};
    QTest::newRow("client") << QStringList{"", "", "厅", ""} << 0 << 0 << QStringList{"0004"};
    // The fourth box matches the creator's name: 丁 is in 经理丁, who created 0002.
    QTest::newRow("creator name") << QStringList{"", "", "", "丁"} << 0 << 0 << QStringList{"0002"};
    // ? stands for one character, so every project whose creator has a name matches, but not 0005,
    // whose creator has no staff row and so no name.
    QTest::newRow("creator without staff row: not found")
        << QStringList{"", "", "", "?"} << 0 << 0 << QStringList{"0001", "0002", "0003", "0004"};
    QTest::newRow("department") << QStringList{"", "", "", ""} << 2 << 0 << QStringList{"0002"};
    QTest::newRow("status") << QStringList{"", "", "", ""} << 0 << 3 << QStringList{"0004"};
    // All criteria together (a in the name, 乙 in the creator's name, the first department and
    // in-progress status) leave only 0001.
    QTest::newRow("all six") << QStringList{"a", "", "", "乙"} << 1 << 1 << QStringList{"0001"};
}

void TestProjects::search() {
    QFETCH(QStringList, texts);
    QFETCH(int, department);
    QFETCH(int, status);
    QFETCH(QStringList, expected);
    Fixture f;
    auto* s = static_cast<FrmSearchPro*>(f.open(kSearch, shell::NavState::SearchPro));
    // The search starts with no results until cmdSearch is pressed.
    QCOMPARE(s->results()->list().count(), 0);
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comPart"))->itemText(0), QStringLiteral("所有类别"));
    for (int n = 0; n < 4; ++n)
        typeInto(s, QStringLiteral("txtDis(%1)").arg(n), texts.at(n));
    child<QComboBox>(s, QStringLiteral("comPart"))->setCurrentIndex(department);
    child<QComboBox>(s, QStringLiteral("comlabStatus"))->setCurrentIndex(status);
    clickNamed(s, QStringLiteral("cmdSearch"));
    QCOMPARE(f.keys(s->results()), expected);
    // A withdrawn project among the results has its status coloured red.
    if (expected.contains(QStringLiteral("0003")))
        QCOMPARE(textColorOf(s, QStringLiteral("lab8(%1)").arg(expected.indexOf(QStringLiteral("0003")))),
                 QColor(255, 0, 0));
    // "清 空" empties the criteria and leaves the result.
    clickNamed(s, QStringLiteral("cmd_Clear"));
    QCOMPARE(child<QLineEdit>(s, QStringLiteral("txtDis(0)"))->text(), QString());
    QCOMPARE(child<QComboBox>(s, QStringLiteral("comlabStatus"))->currentIndex(), 0);
    QCOMPARE(f.keys(s->results()), expected);
}

void TestProjects::detailsReturnToCaller_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("path");
    QTest::newRow("from the list") << kList << "项目列表 -> 查看";
    QTest::newRow("from the search") << kSearch << "项目检索 -> 查看";
}

void TestProjects::detailsReturnToCaller() {
    QFETCH(QString, from);
    QFETCH(QString, path);
    Fixture f;
    // Both callers filter on a, which every sample name contains, so row 2 is Beta 隧道 (0003) in
    // both.
    const bool list = from == kList;
    shell::Screen* caller = f.open(from, list ? shell::NavState::ProList : shell::NavState::SearchPro);
    if (!list) {
        typeInto(caller, QStringLiteral("txtDis(0)"), QStringLiteral("a"));
        clickNamed(caller, QStringLiteral("cmdSearch"));
    } else {
        typeInto(caller, QStringLiteral("txtName"), QStringLiteral("a"));
        clickNamed(caller, QStringLiteral("cmdSearch"));
    }
    clickNamed(caller, QStringLiteral("labOP_1(2)")); // Alpha, alpha, Beta, Gamma, Delta
    auto* details = static_cast<FrmProListDis*>(f.app.host().current());
    QCOMPARE(details->objectName(), kDetails);
    // labPath names the screen the details were opened from.
    QCOMPARE(labelText(details, QStringLiteral("labPath")), path);
    QCOMPARE(details->projectId(), QStringLiteral("0003"));
    QCOMPARE(child<QLineEdit>(details, QStringLiteral("txtDis(0)"))->text(), QStringLiteral("Beta 隧道"));
    clickNamed(details, QStringLiteral("cmd_Back"));
    // cmd_Back returns to the same caller and restores its navigation state; the list is then
    // shown in full again, while the search comes back with no results.
    QCOMPARE(f.app.host().current(), caller);
    QCOMPARE(f.app.session().navState, list ? shell::NavState::ProList : shell::NavState::SearchPro);
    // The list comes back with every project, the search empty.
    if (list)
        QCOMPARE(static_cast<FrmProList*>(caller)->projects()->list().count(), 5);
    else
        QCOMPARE(static_cast<FrmSearchPro*>(caller)->results()->list().count(), 0);
}

// Account 0003 is the company leader, who can still open the details from the list.
void TestProjects::detailsShowProjectAndExperts() {
    Fixture f(QStringLiteral("0003"));
    shell::Screen* list = f.open(kList, shell::NavState::ProList);
    clickNamed(list, QStringLiteral("labOP_1(0)"));
    auto* details = static_cast<FrmProListDis*>(f.app.host().current());
    // Blank stored values show as empty boxes; box 6 shows the creator's name and box 8 the
    // department name.
    const QStringList shown{"Alpha 桥梁", "一标段", "市交通局", data::storedDate(), "",
                            "进行中",     "经理乙", "",         "办公室",           ""};
    // Only the nine line edits are compared here; txtDis(9) is a plain-text box, checked below
    // only for being disabled.
    for (int n = 0; n < 9; ++n) {
        auto* box = child<QLineEdit>(details, QStringLiteral("txtDis(%1)").arg(n));
        QCOMPARE(box->text(), shown.at(n));
        QVERIFY(!box->isEnabled());
    }
    QVERIFY(!child<QPlainTextEdit>(details, QStringLiteral("txtDis(9)"))->isEnabled());
    // Experts in the order of their Id, disabled and temporary ones marked red.
    QCOMPARE(f.keys(details->experts()), (QStringList{"000001", "000002", "000003"}));
    // Expert 000001's zhicheng_id 02 shows the Name held in row 2 of the resourceZhicheng cache.
    QCOMPARE(labelText(details, QStringLiteral("lab6(0)")),
             f.app.store().resourceZhicheng.value(2, QStringLiteral("Name")));
    // Expert 000002 is 停用 and shown in red, while row 0 stays black.
    QCOMPARE(labelText(details, QStringLiteral("lab7(1)")), QStringLiteral("停用"));
    QCOMPARE(textColorOf(details, QStringLiteral("lab7(1)")), QColor(255, 0, 0));
    QCOMPARE(textColorOf(details, QStringLiteral("lab7(0)")), QColor(Qt::black));
    // Expert 000003 is temporary and coloured red in its own column, and its star rating is shown
    // as stored.
    QCOMPARE(textColorOf(details, QStringLiteral("lab8(2)")), QColor(255, 0, 0));
    QCOMPARE(labelText(details, QStringLiteral("lab9(2)")), QStringLiteral("★★★☆☆"));
    // The details offer no action on experts: the first row's action label is hidden.
    QVERIFY(child<QLabel>(details, QStringLiteral("labOP_1(0)"))->isHidden());

    // A project without experts, whose creator has no staff row: empty list
    // and an empty creator, not the previous project's.
    clickNamed(details, QStringLiteral("cmd_Back"));
    // Row 4 is Delta (0005), which has no links.
    clickNamed(list, QStringLiteral("labOP_1(4)"));
    QCOMPARE(child<QLineEdit>(details, QStringLiteral("txtDis(0)"))->text(), QStringLiteral("Delta"));
    QCOMPARE(child<QLineEdit>(details, QStringLiteral("txtDis(6)"))->text(), QString());
    QCOMPARE(details->experts()->list().count(), 0);
    // An empty expert list shows the page label 0/0.
    QCOMPARE(labelText(details, QStringLiteral("labPage")), QStringLiteral("0/0"));
}

// QTEST_MAIN runs the slots under an application object that can host the screens' widgets.
QTEST_MAIN(TestProjects)
#include "test_projects.moc"
