// The project rules without any screen: the stored project record, saving a
// new project with its experts, completing one, logging drawn and removed
// experts and merging a draw into a drawn list, the random draw's count, and
// withdrawing projects; each accepted, refused for every reason, and failing
// in the database with the file and the caches left as they were.
#include "RuleRig.h"
#include "data/ValueHelpers.h"
#include "draws/rules/DrawRules.h"
#include "projects/rules/ProjectRules.h"

using namespace rules::projects;
using data::tables::linkExpertSeldel;
using data::tables::linkProAppraise;
using data::tables::projectMsg;
using rules::DrawnExpert;
using rules::DrawnList;

namespace {
// Three experts; projects 0001 (the manager's), 0002 (another manager's),
// 0003 (the manager's, saved without experts); one log row.
void fill(sample::Builder& b) {
    for (const char* name : {"甲", "乙", "丙"})
        b.addExpert(QString::fromUtf8(name));
    // Projects take Ids 0001 to 0003 in the order added. Only the second overrides its creator and
    // only the third its NewStatus, so the completion cases work on project 0003 at row index 2.
    b.addProject(QStringLiteral("一"));
    b.addProject(QStringLiteral("二"), {{"creator", "0004"}});
    b.addProject(QStringLiteral("三"), {{"NewStatus", "未完成"}});
    // The single link row ties project 0001 to expert 000001, so a new project's links are picked
    // out by project Id rather than by counting rows.
    b.addLink(QStringLiteral("0001"), QStringLiteral("000001"));
    // One row already stands in the log, so the logging cases expect their new rows after it, at
    // index 1 and on.
    b.addLog(QStringLiteral("000001"), QStringLiteral("2026-01-01 08:00:00"), QStringLiteral("被抽取"));
}

// Builds one drawn expert from a Latin-1 Id and an optional UTF-8 name; any field not named in the
// designated initialiser keeps its default.
DrawnExpert drawnOf(const char* id, const char* name = "") {
    return {.id = QString::fromLatin1(id), .name = QString::fromUtf8(name)};
}
// Experts on a drawn list, by Id.
DrawnList drawnOf(const QStringList& ids) {
    DrawnList list;
    for (const QString& id : ids)
        list.push_back({.id = id});
    return list;
}

// The tables these rules may write.
Snapshot snapshot(const RuleRig& rig) { return Snapshot(rig, {&projectMsg, &linkProAppraise, &linkExpertSeldel}); }

// Lists the expert Ids (second column) of the stored link rows whose first column is the given
// project, in file order, so callers can check the order the rules wrote or the file reads back.
QStringList linksOf(const RuleRig& rig, const QString& project) {
    QStringList out;
    for (const QStringList& row : rig.stored(linkProAppraise))
        if (row.first() == project)
            out << row.at(1);
    return out;
}

// Expected outcomes as described() renders them: a kind, a field name in parentheses when the
// refusal points at one, then after a colon the message the user is shown.
const QString kAdded = QStringLiteral("done: 增加成功。");
const QString kNoName = QStringLiteral("refused(name): 请输入项目名称！");
const QString kNoRecord = QStringLiteral("forbidden: 没有匹配的记录！");
const QString kWriteFailed = QStringLiteral("failed: 数据库读写失败。");
const QString kPickOne = QStringLiteral("refused: 请您至少选择一条记录！");
const QString kManagersOnly = QStringLiteral("forbidden: 您没有此权限！\n只有项目经理才有操作此项的权限。");
} // namespace

// Each slot with a _data twin runs once per row that the twin adds with QTest::newRow, reading
// that row's values back with QFETCH.
class TestProjectRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void record_data();
    void record();
    void saveNewProject_data();
    void saveNewProject();
    void completeProject_data();
    void completeProject();
    void logDrawn_data();
    void logDrawn();
    void mergeDrawn();
    void removeDrawn_data();
    void removeDrawn();
    void drawCount_data();
    void drawCount();
    void withdraw_data();
    void withdraw();
};

// The stored list is the record without its Id: an empty value is stored as a single space, an
// empty department as 0000, and the last field reads 完成 only when experts were drawn.
void TestProjectRules::record_data() {
    QTest::addColumn<bool>("everything");
    QTest::addColumn<bool>("experts");
    QTest::addColumn<QStringList>("stored");
    QTest::newRow("only a name") << false << false
                                 << QStringList{"新项目", " ", " ", " ", " ", " ", "0000", " ", " ", " ", "未完成"};
    // The entry's aggregate order differs from the stored one: the client (市建委) moves from third
    // to eighth place, just after the department, and the status (进行中) from sixth to tenth, just
    // after the description.
    QTest::newRow("every value, experts drawn")
        << true << true << QStringList{"新项目", "二标段", "2024-05-06", "年底",   "0002", "经理丁",
                                       "0003",   "市建委", "描述",       "进行中", "完成"};
}

void TestProjectRules::record() {
    QFETCH(bool, everything);
    QFETCH(bool, experts);
    QFETCH(QStringList, stored);
    ProjectEntry e;
    e.name = QStringLiteral("新项目");
    // Only this row sets every field; the other sets just the name, to show how blanks are stored.
    if (everything)
        e = {QStringLiteral("新项目"), QStringLiteral("二标段"), QStringLiteral("市建委"), QStringLiteral("2024-05-06"),
             QStringLiteral("年底"),   QStringLiteral("进行中"), QStringLiteral("0002"),   QStringLiteral("经理丁"),
             QStringLiteral("0003"),   QStringLiteral("描述")};
    QCOMPARE(projectRecord(e, experts), stored);
}

// failing names a table whose writes the rig makes fail; an empty string fails none.
void TestProjectRules::saveNewProject_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("drawn");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("without experts") << "新项目" << QStringList{} << "" << kAdded;
    QTest::newRow("with two experts") << "新项目" << QStringList{"000003", "000001"} << "" << kAdded;
    QTest::newRow("no name") << "" << QStringList{"000001"} << "" << kNoName;
    QTest::newRow("the projects refuse the write") << "新项目" << QStringList{} << "project_msg" << kWriteFailed;
    // If the link rows cannot be written, the project row is not kept either, which
    // verifyUnchanged proves for all three tables.
    QTest::newRow("the links refuse the write: no project either")
        << "新项目" << QStringList{"000001"} << "link_pro_appraise" << kWriteFailed;
}

void TestProjectRules::saveNewProject() {
    QFETCH(QString, name);
    QFETCH(QStringList, drawn);
    QFETCH(QString, failing);
    QFETCH(QString, outcome);
    RuleRig rig(fill);
    rig.failWrites(failing);
    // The snapshot is taken after arming the failure and before the call, so a refused or failed
    // save can be shown to leave file and caches exactly as they were.
    const Snapshot before = snapshot(rig);
    ProjectEntry entry;
    entry.name = name;
    entry.creator = QStringLiteral("0002");
    const rules::Result<QString> saved = rules::projects::saveNewProject(*rig.store, entry, drawnOf(drawn));
    QCOMPARE(described(saved.outcome()), outcome);
    if (!saved.ok()) {
        before.verifyUnchanged();
        return;
    }
    // The sample holds 0001 to 0003, so the new project gets the next Id, 0004, and its row comes
    // last.
    QCOMPARE(saved.value(), QStringLiteral("0004"));
    const QList<QStringList> projects = rig.stored(projectMsg);
    QCOMPARE(projects.size(), 4);
    // The stored row is the Id followed by projectRecord of the same entry, whose last field is 完成
    // only when the drawn list was not empty.
    QCOMPARE(projects.last(), QStringList{"0004"} + projectRecord(entry, !drawn.isEmpty()));
    QStringList linked = linksOf(rig, QStringLiteral("0004"));
    QStringList expected = drawn;
    expected.sort(); // the file reads links back by expert
    QCOMPARE(linked, expected);
    // After a save the caches are reloaded, so they equal the file row for row.
    QCOMPARE(rig.cached(projectMsg), projects);
    QCOMPARE(rig.cached(linkProAppraise), rig.stored(linkProAppraise));
}

// Every case draws experts 000002 and 000003, so only the named condition differs between rows.
void TestProjectRules::completeProject_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QString>("project");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("drawn");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("outcome");
    const QStringList two{"000002", "000003"};
    QTest::newRow("project manager") << "pm"
                                     << "0003"
                                     << "三" << two << "" << kAdded;
    QTest::newRow("administrator") << "admin"
                                   << "0003"
                                   << "三" << two << "" << kManagersOnly;
    QTest::newRow("no name shown") << "pm"
                                   << "0003"
                                   << "" << two << "" << kNoName;
    QTest::newRow("no expert drawn") << "pm"
                                     << "0003"
                                     << "三" << QStringList{} << ""
                                     << "refused: 请进行专家抽取。";
    QTest::newRow("no longer stored") << "pm"
                                      << "0099"
                                      << "旧" << two << "" << kNoRecord;
    // A failed link write leaves project 0003 unfinished as well; its new status is not written on
    // its own.
    QTest::newRow("the links refuse the write: still unfinished") << "pm"
                                                                  << "0003"
                                                                  << "三" << two << "link_pro_appraise" << kWriteFailed;
}

void TestProjectRules::completeProject() {
    QFETCH(QString, who);
    QFETCH(QString, project);
    QFETCH(QString, name);
    QFETCH(QStringList, drawn);
    QFETCH(QString, failing);
    QFETCH(QString, outcome);
    RuleRig rig(fill);
    rig.failWrites(failing);
    const Snapshot before = snapshot(rig);
    QCOMPARE(described(rules::projects::completeProject(*rig.store, actorOf(who), project, name, drawnOf(drawn))),
             outcome);
    // Any outcome other than kAdded, whether a refusal or a database failure, must leave all three
    // tables and their caches untouched.
    if (outcome != kAdded) {
        before.verifyUnchanged();
        return;
    }
    const QList<QStringList> projects = rig.stored(projectMsg);
    // Row index 2 is project 0003 as stored before the call. Only column 11, the new status, may
    // change: 未完成 becomes 完成 while the name, creator and the rest stay.
    QStringList expected = before.of(projectMsg).at(2);
    expected[11] = QStringLiteral("完成");
    QCOMPARE(projects.at(2), expected);
    // The project's links come out in file order and must equal the drawn list 000002, 000003.
    QCOMPARE(linksOf(rig, project), drawn);
    QCOMPARE(rig.cached(projectMsg), projects);
    QCOMPARE(rig.cached(linkProAppraise), rig.stored(linkProAppraise));
    QCOMPARE(rig.stored(linkExpertSeldel).size(), 1); // completing logs nothing
}

void TestProjectRules::logDrawn_data() {
    QTest::addColumn<QStringList>("picked");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("two experts") << QStringList{"000003", "000001"} << ""
                                 << "done";
    QTest::newRow("none picked") << QStringList{} << "" << kPickOne;
    // kLogError comes from the included headers; the failure case expects it after the "failed: "
    // prefix.
    QTest::newRow("the log refuses the write") << QStringList{"000003"} << "link_expert_seldel"
                                               << "failed: " + kLogError;
}

void TestProjectRules::logDrawn() {
    QFETCH(QStringList, picked);
    QFETCH(QString, failing);
    QFETCH(QString, outcome);
    RuleRig rig(fill);
    rig.failWrites(failing);
    const Snapshot before = snapshot(rig);
    QCOMPARE(described(rules::projects::logDrawn(*rig.store, drawnOf(picked))), outcome);
    if (outcome != QLatin1String("done")) {
        before.verifyUnchanged();
        return;
    }
    const QList<QStringList> log = rig.stored(linkExpertSeldel);
    // One sample row plus one per picked expert: 1 + 2 = 3.
    QCOMPARE(log.size(), 3);
    // The second column follows the picked order, 000003 in row 1 and 000001 in row 2, while the
    // first column counts on from the sample row's 000001 as 000002 and 000003.
    QCOMPARE(log.at(1).mid(0, 2), (QStringList{"000002", "000003"}));
    QCOMPARE(log.at(2).mid(0, 2), (QStringList{"000003", "000001"}));
    // Column 3 holds the kind of entry; a draw writes 被抽取, the same kind as the sample row.
    QCOMPARE(log.at(1).value(3), QStringLiteral("被抽取"));
    QCOMPARE(log.at(1).value(2), log.at(2).value(2)); // one time for the draw
    QCOMPARE(rig.cached(linkExpertSeldel), log);
}

// mergeDrawn keeps the target's order. An incoming Id already present has its entry refreshed in
// place, a new Id is appended, and entries not in the draw stay as they were: here 000002 is
// refreshed at index 1 and 000007 appended at index 3.
void TestProjectRules::mergeDrawn() {
    DrawnList target{drawnOf("000009", "旧"), drawnOf("000002", "旧"), drawnOf("000005", "旧")};
    rules::draws::mergeDrawn(target, {drawnOf("000002", "李明"), drawnOf("000007", "赵磊")});
    QCOMPARE(idsOf(target), (QStringList{"000009", "000002", "000005", "000007"}));
    QCOMPARE(target.at(1).name, QStringLiteral("李明")); // refreshed in its place
    QCOMPARE(target.at(0).name, QStringLiteral("旧"));
    QCOMPARE(target.at(3).name, QStringLiteral("赵磊"));
}

// row is an index into the three-entry drawn list; 3 lies past its end, which the rule accepts as
// done while removing nothing.
void TestProjectRules::removeDrawn_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("left");
    QTest::newRow("the second") << 1 << ""
                                << "done" << QStringList{"000001", "000003"};
    QTest::newRow("beyond the list") << 3 << ""
                                     << "done" << QStringList{"000001", "000002", "000003"};
    QTest::newRow("the log refuses the write") << 1 << "link_expert_seldel"
                                               << "failed: " + kLogError << QStringList{"000001", "000002", "000003"};
}

void TestProjectRules::removeDrawn() {
    QFETCH(int, row);
    QFETCH(QString, failing);
    QFETCH(QString, outcome);
    QFETCH(QStringList, left);
    RuleRig rig(fill);
    rig.failWrites(failing);
    const Snapshot before = snapshot(rig);
    DrawnList drawn = drawnOf(QStringList{"000001", "000002", "000003"});
    // removeDrawn changes the list it is given, so the remaining Ids are checked even when the
    // call fails.
    QCOMPARE(described(rules::projects::removeDrawn(*rig.store, drawn, row)), outcome);
    QCOMPARE(idsOf(drawn), left);
    // Three entries left means nothing was removed, either because the row was out of range or
    // because the log write failed, and then nothing may have been written either.
    if (left.size() == 3) {
        before.verifyUnchanged();
        return;
    }
    const QList<QStringList> log = rig.stored(linkExpertSeldel);
    // The sample row plus one row for the removal.
    QCOMPARE(log.size(), 2);
    // Removing row 1 takes expert 000002; the new row names it in its second column and carries
    // the kind 被删除 in column 3.
    QCOMPARE(log.last().mid(0, 2), (QStringList{"000002", "000002"}));
    QCOMPARE(log.last().value(3), QStringLiteral("被删除"));
    QCOMPARE(rig.cached(linkExpertSeldel), log);
    QCOMPARE(rig.stored(data::tables::expertMsg).size(), 3); // the register keeps him
}

// Text that does not parse as a whole number, such as "3a", gets the same refusal as nothing
// typed. The count must lie from 1 to the register's 3 experts, so 0 and 4 are forbidden.
void TestProjectRules::drawCount_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<int>("count");
    const QString missing = QStringLiteral("refused(count): 请输入抽取个数！");
    QTest::newRow("nothing typed") << "" << missing << 0;
    QTest::newRow("not a number") << "3a" << missing << 0;
    QTest::newRow("zero") << "0"
                          << "forbidden(count): 抽取个数至少为1。" << 0;
    QTest::newRow("one") << "1"
                         << "done" << 1;
    QTest::newRow("every expert") << "3"
                                  << "done" << 3;
    QTest::newRow("more than the register holds") << "4"
                                                  << "forbidden(count): 抽取个数已超过本数据库所存的专家人数。" << 0;
}

void TestProjectRules::drawCount() {
    QFETCH(QString, typed);
    QFETCH(QString, outcome);
    QFETCH(int, count);
    RuleRig rig(fill);
    const rules::Result<qsizetype> wanted = rules::draws::drawCount(*rig.store, typed);
    QCOMPARE(described(wanted.outcome()), outcome);
    // The count column is read only when the outcome is ok.
    if (wanted.ok())
        QCOMPARE(wanted.value(), qsizetype(count));
}

// Withdrawal is all or nothing: ticking one's own project together with another manager's, or with
// one already gone from the file, withdraws neither.
void TestProjectRules::withdraw_data() {
    QTest::addColumn<QString>("who");
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<bool>("vanished"); // 0003 removed behind the caches' back
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<QStringList>("withdrawn");
    QTest::newRow("own two") << "pm" << QStringList{"0001", "0003"} << false << ""
                             << "done" << QStringList{"0001", "0003"};
    QTest::newRow("administrator") << "admin" << QStringList{"0001"} << false << "" << kManagersOnly << QStringList{};
    QTest::newRow("none ticked") << "pm" << QStringList{} << false << "" << kPickOne << QStringList{};
    QTest::newRow("own and another's: neither")
        << "pm" << QStringList{"0001", "0002"} << false << ""
        << "forbidden: 项目经理只能撤自己所建立的项目。请您选择“建项人”是您的项目！" << QStringList{};
    QTest::newRow("one no longer stored: neither")
        << "pm" << QStringList{"0001", "0003"} << true << "" << kNoRecord << QStringList{};
    QTest::newRow("database failure") << "pm" << QStringList{"0001"} << false << "project_msg" << kWriteFailed
                                      << QStringList{};
}

void TestProjectRules::withdraw() {
    QFETCH(QString, who);
    QFETCH(QStringList, ids);
    QFETCH(bool, vanished);
    QFETCH(QString, failing);
    QFETCH(QString, outcome);
    QFETCH(QStringList, withdrawn);
    RuleRig rig(fill);
    // A second DataStore over the same paths deletes 0003 straight from the file and commits, so
    // the rig's caches still list it when the withdrawal runs.
    if (vanished) { // by another program
        data::DataStore other(rig.app.paths);
        data::Work w(other);
        w.remove(projectMsg, {{"Id", "0003"}});
        w.commit();
    }
    rig.failWrites(failing);
    const Snapshot before = snapshot(rig);
    QCOMPARE(described(rules::projects::withdrawProjects(*rig.store, actorOf(who), ids)), outcome);
    // Status is looked up by field name rather than by position; the Ids collected are those
    // stored as 已撤项 after the call.
    QStringList got;
    for (const QStringList& row : rig.stored(projectMsg))
        if (row.value(projectMsg.fieldIndex(QStringLiteral("Status"))) == QStringLiteral("已撤项"))
            got << row.first();
    QCOMPARE(got, withdrawn);
    // On success, and when the file had already changed underneath, the caches are reloaded and
    // must match the file. The snapshot's caches still held 0003 in the vanished case, so it
    // cannot be compared there.
    if (outcome == QLatin1String("done") || vanished)
        QCOMPARE(rig.cached(projectMsg), rig.stored(projectMsg)); // reloaded
    else
        before.verifyUnchanged();
}

// QTEST_GUILESS_MAIN runs the slots under a QCoreApplication, since these rules open no screen.
QTEST_GUILESS_MAIN(TestProjectRules)
#include "test_project_rules.moc"
