// The organisation's rules, called without any screen against a real
// database file: what each accepts and stores, each refusal with its exact
// message and input, and a database failure that leaves the file and the
// caches as they were.
#include "TestApp.h"
#include "data/Passwords.h"
#include "org/rules/OrgAccountRules.h"
#include "org/rules/OrgRules.h"

using namespace data;
using rules::Outcome;

namespace {

// Key column by which every table's rows are looked up in the checks below; each row's id lives
// there.
const QString kId = QStringLiteral("Id");
// The four kinds that kindOf sorts an Outcome into, compared with the first column of every case.
const QString kDone = QStringLiteral("done");
const QString kRefused = QStringLiteral("refused"); // shown as information
const QString kForbidden = QStringLiteral("forbidden"); // shown as an error
const QString kFailed = QStringLiteral("failed");
// Expected message when the given id matches no row; the case's kind is then kForbidden and its
// input empty.
const QString kNoMatch = QStringLiteral("没有匹配的记录！");
// Expected message whenever failWritesTo makes the engine refuse a write; checkOutcome also looks
// for the engine's reason in the detail.
const QString kDbFailed = QStringLiteral("数据库读写失败。");

// 办公室 (0001) with admin (0001, account "admin"), pm (0002, "pm") and
// leader (0003, "leader"); 财务部 (0002) with 会计丁 (0004, no account);
// 空部门 (0003); a department whose name fills its 100-byte field (0004).
// Categories 甲类..丁类 (0001..0004) and four experts of codes 0001, 0003,
// 3 (the same position, unpadded) and 0004.
void organisation(sample::Builder& b) {
    // The standard users take department 0001 and staff 0001 to 0003, so the department added next
    // gets 0002 and its member 0004, as the cases below expect.
    TestApp::addStandardUsers(b);
    b.addDepartment(QStringLiteral("财务部"));
    // Department "0002" is the 财务部 just added; this member gets no account, which is why the
    // account cases use 0004 as the member without one.
    b.addStaff(QStringLiteral("会计丁"), QStringLiteral("0002"), {{QStringLiteral("Age"), QStringLiteral("41")}});
    b.addDepartment(QStringLiteral("空部门"));
    // Fifty characters at two bytes each fill the 100-byte name exactly; the "add a name taken
    // once cut" case types sixty of the same character and must collide with this name.
    b.addDepartment(QString(50, QChar(0x957F)));
    // Categories take ids 0001 to 0004 in this order, so category 0002 is the one no expert uses.
    for (const char* n : {"甲类", "乙类", "丙类", "丁类"})
        b.addExpertType(QString::fromUtf8(n));
    // Codes "0003" and "3" both point at category 0003, so deleting it must count two experts; the
    // category-deletion cases trace these four codes.
    for (const char* code : {"0001", "0003", "3", "0004"})
        b.addExpert(QStringLiteral("专家") + QLatin1String(code), {{QStringLiteral("type_Id"), QLatin1String(code)}});
}

// Every row of the tables the organisation's rules write, "table: a|b|c".
QStringList stateOf(DataStore& store) {
    // Joining each row with '|' and prefixing the table name lets two lists compare equal only if
    // every row and the row order match.
    QStringList out;
    for (const TableDef* t :
         {&tables::loginPwd, &tables::orgDepartment, &tables::orgUser, &tables::expertType, &tables::expertMsg}) {
        // The store's cached copy is read, not the file; fileState passes a store of its own, so
        // the same function serves both sides of a comparison.
        const CachedTable& cache = store.cacheOf(*t);
        for (qsizetype r = 0; r < cache.count(); ++r)
            out << t->name + QStringLiteral(": ") + cache.row(r).join(QLatin1Char('|'));
    }
    return out;
}

// An application folder with the organisation, its caches loaded; writes to
// `failTable` (when given) fail inside the engine.
class Fixture {
public:
    // With `expertsUnseen`, another program writes the experts after this
    // one read its caches, so the register's cache shows none of them.
    explicit Fixture(const QString& failTable = {}, bool expertsUnseen = false) {
        {
            // The builder lives only in this block, so it is gone before any store opens the
            // folder.
            auto b = app.builder(false);
            organisation(*b);
            b->finish();
        }
        // Holds the register read from the file between emptying it and writing it back.
        CachedTable experts;
        // The experts are removed before start, so the caches load with no experts at all.
        if (expertsUnseen) {
            DataStore other(app.paths);
            experts = other.stored(tables::expertMsg);
            Work work(other);
            work.removeAll(tables::expertMsg);
            work.commit();
        }
        // Loads the application's caches; in the unseen case they now show an empty register.
        app.start();
        // Writing the rows back through a separate store after start puts all four experts in the
        // file while the application's cache still shows none.
        if (expertsUnseen) {
            DataStore other(app.paths);
            Work work(other);
            for (qsizetype r = 0; r < experts.count(); ++r)
                work.insert(tables::expertMsg, experts.row(r));
            work.commit();
        }
        // Both snapshots are taken before writes are made to fail, so settled compares against the
        // state from before the rule ran.
        m_file = fileState();
        m_caches = stateOf(store());
        // Installed last so that every setup write above still succeeds.
        if (!failTable.isEmpty())
            failWritesTo(app.paths, failTable);
    }

    DataStore& store() { return app.store(); }

    // What the file holds now, read through a store of its own.
    QStringList fileState() {
        // A new store loaded from disk sees only what was committed, independent of the
        // application's caches.
        DataStore fresh(app.paths);
        fresh.LoadAll();
        return stateOf(fresh);
    }
    // Reads one table straight from the file; the success checks use it to see the stored rows.
    CachedTable file(const TableDef& table) {
        DataStore fresh(app.paths);
        return fresh.stored(table);
    }

    // After a refusal or a failure the file and the caches are as they were;
    // after a success the caches show what the file holds.
    void settled(const Outcome& outcome) {
        // On success the rule must have refreshed the caches of every table it wrote, or the two
        // lists would differ.
        if (outcome.ok()) {
            QCOMPARE(stateOf(store()), fileState());
        } else {
            // A refusal or failure must change neither the file nor any cache, so half-done work
            // shows up as a difference here.
            QCOMPARE(fileState(), m_file);
            QCOMPARE(stateOf(store()), m_caches);
        }
    }

    TestApp app;

private:
    QStringList m_file;
    QStringList m_caches;
};

// The outcome columns every table has.
void outcomeColumns() {
    // Every _data function calls this first, so each of its rows begins with kind, message and
    // input, in that order.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("message");
    // The field the outcome blames, such as "name" or "password"; it is empty when no field is at
    // fault.
    QTest::addColumn<QString>("input");
}

// Ok is checked before failed, and only the remaining refusals are split by tone: a Critical tone
// counts as forbidden and any other tone as refused.
QString kindOf(const Outcome& o) {
    if (o.ok())
        return kDone;
    if (o.failed())
        return kFailed;
    return o.tone() == Outcome::Tone::Critical ? kForbidden : kRefused;
}

// The outcome is the case's: kind, exact message and input; a failure
// carries the engine's reason.
void checkOutcome(const Outcome& o) {
    // QFETCH needs the columns outcomeColumns added, so only slots whose _data function called it
    // may call this.
    QFETCH(QString, kind);
    QFETCH(QString, message);
    QFETCH(QString, input);
    QCOMPARE(kindOf(o), kind);
    QCOMPARE(o.message(), message);
    QCOMPARE(o.input(), input);
    if (o.failed())
        QVERIFY2(o.detail().contains(QStringLiteral("write refused")), qPrintable(o.detail()));
}

// n copies of one character; at two bytes each, zh(50) is exactly 100 bytes and zh(51) is 102.
QString zh(int n, char16_t c = 0x4E2D) { return QString(n, QChar(c)); }

} // namespace

// QTest runs each slot once per row of the _data function with the same name and the suffix
// "_data"; every row gets a new Fixture, so no case sees another case's writes.
class TestOrgRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveDepartment_data();
    void saveDepartment();
    void deleteDepartment_data();
    void deleteDepartment();
    void saveStaff_data();
    void saveStaff();
    void deleteStaff_data();
    void deleteStaff();
    void saveCategory_data();
    void saveCategory();
    void deleteCategory_data();
    void deleteCategory();

    void checkAccount_data();
    void checkAccount();
    void grantAccount_data();
    void grantAccount();
    void revokeAccount_data();
    void revokeAccount();
    void changeOwnAccount_data();
    void changeOwnAccount();
};

// ---- departments ------------------------------------------------------------

void TestOrgRules::saveDepartment_data() {
    outcomeColumns();
    QTest::addColumn<QString>("id"); // empty: add
    QTest::addColumn<QStringList>("department"); // name, manage, memo
    QTest::addColumn<QString>("failTable");
    QTest::addColumn<QStringList>("row"); // the row stored, when done

    // One message serves every name clash, whether adding or modifying.
    const QString taken = QStringLiteral("此部门名已经存在，请输入新的部门名！");
    // Name and manager are trimmed, and the empty memo is stored as a single blank; four
    // departments exist, so the new one takes 0005.
    QTest::newRow("add") << kDone << QStringLiteral("工程部增加成功。") << ""
                         << "" << QStringList{" 工程部 ", " 李四 ", ""} << ""
                         << QStringList{"0005", "工程部", "李四", " "};
    // The 60-character name is cut to 50 (100 bytes), the success message shows the cut name, and
    // the empty manager is stored as " ".
    QTest::newRow("add, name cut to its field")
        << kDone << zh(50, 0x90E8) + QStringLiteral("增加成功。") << ""
        << "" << QStringList{zh(60, 0x90E8), "", "备注"} << "" << QStringList{"0005", zh(50, 0x90E8), " ", "备注"};
    // A name of blanks counts as empty once trimmed.
    QTest::newRow("add without a name") << kRefused << QStringLiteral("请输入部门名！") << "name"
                                        << "" << QStringList{"   ", "李四", ""} << "" << QStringList{};
    // The blanks are trimmed before the clash check, so " 财务部 " meets department 0002.
    QTest::newRow("add a taken name") << kRefused << taken << "name"
                                      << "" << QStringList{" 财务部 ", "", ""} << "" << QStringList{};
    // The name clashes only after it is cut to 50 characters, where it equals department 0004's
    // name, so the cut happens before the check.
    QTest::newRow("add a name taken once cut") << kRefused << taken << "name"
                                               << "" << QStringList{zh(60, 0x957F), "", ""} << "" << QStringList{};
    // A department's own name is not a clash with itself.
    QTest::newRow("modify keeping its own name")
        << kDone << QStringLiteral("财务部修改成功。") << ""
        << "0002" << QStringList{"财务部", "王五", "备注"} << "" << QStringList{"0002", "财务部", "王五", "备注"};
    // Emptied manager and memo are stored as single blanks, as when adding.
    QTest::newRow("modify to a new name")
        << kDone << QStringLiteral("审计部修改成功。") << ""
        << "0002" << QStringList{"审计部", "", ""} << "" << QStringList{"0002", "审计部", " ", " "};
    QTest::newRow("modify to another's name") << kRefused << taken << "name"
                                              << "0002" << QStringList{"办公室", "", ""} << "" << QStringList{};
    QTest::newRow("modify a vanished department") << kForbidden << kNoMatch << ""
                                                  << "0099" << QStringList{"审计部", "", ""} << "" << QStringList{};
    // The insert into org_department fails, so the file and the caches must stay as they were.
    QTest::newRow("add, database failure") << kFailed << kDbFailed << ""
                                           << "" << QStringList{"工程部", "", ""} << "org_department" << QStringList{};
    QTest::newRow("modify, database failure")
        << kFailed << kDbFailed << ""
        << "0002" << QStringList{"审计部", "", ""} << "org_department" << QStringList{};
}

void TestOrgRules::saveDepartment() {
    QFETCH(QString, id);
    QFETCH(QStringList, department);
    QFETCH(QString, failTable);
    QFETCH(QStringList, row);
    Fixture f(failTable);
    // Fields are taken in the order name, manager, memo, matching the column comment.
    const rules::org::Department d{department.at(0), department.at(1), department.at(2)};
    // An empty id picks add; any other id is passed to modify.
    const Outcome o =
        id.isEmpty() ? rules::org::addDepartment(f.store(), d) : rules::org::modifyDepartment(f.store(), id, d);
    checkOutcome(o);
    f.settled(o);
    if (o.ok()) {
        const CachedTable departments = f.file(tables::orgDepartment);
        // The stored row is found by the expected id and compared whole, blanks included.
        QCOMPARE(departments.row(departments.find(kId, row.at(0))), row);
        // Four departments exist at the start: an add makes five, while a modify keeps four.
        QCOMPARE(departments.count(), id.isEmpty() ? 5 : 4);
    }
}

void TestOrgRules::deleteDepartment_data() {
    outcomeColumns();
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("failTable");
    // 空部门 (0003) has no staff; a success carries an empty message and no input.
    QTest::newRow("without staff") << kDone << ""
                                   << ""
                                   << "0003"
                                   << "";
    // 财务部 (0002) still holds 会计丁, so the deletion is forbidden.
    QTest::newRow("with staff") << kForbidden << QStringLiteral("请先删除此部门内的员工后在删除此部门。") << ""
                                << "0002"
                                << "";
    QTest::newRow("vanished") << kForbidden << kNoMatch << ""
                              << "0099"
                              << "";
    QTest::newRow("database failure") << kFailed << kDbFailed << ""
                                      << "0003"
                                      << "org_department";
}

void TestOrgRules::deleteDepartment() {
    QFETCH(QString, id);
    QFETCH(QString, failTable);
    Fixture f(failTable);
    const Outcome o = rules::org::deleteDepartment(f.store(), id);
    checkOutcome(o);
    f.settled(o);
    if (o.ok()) {
        QCOMPARE(f.file(tables::orgDepartment).find(kId, id), -1);
        // One of the four departments is gone.
        QCOMPARE(f.file(tables::orgDepartment).count(), 3);
    }
}

// ---- staff ------------------------------------------------------------------

void TestOrgRules::saveStaff_data() {
    outcomeColumns();
    QTest::addColumn<QString>("id"); // empty: add
    // name, sex, age, department, title, telephone, mobile, email, address
    QTest::addColumn<QStringList>("member");
    QTest::addColumn<QString>("failTable");
    QTest::addColumn<QStringList>("row"); // the row stored, when done

    // A member who passes every check; each refusal case below blanks or changes one field of it.
    const QStringList complete{"新人", "女", "25", "0003", "02", "", "13900000000", "", ""};
    // A copy of complete with field i replaced, by the empty string unless a value is given.
    auto without = [&](int i, const QString& value = QString()) {
        QStringList m = complete;
        m[i] = value;
        return m;
    };
    // Values are trimmed and the mobile number loses its dashes; the stored row puts email before
    // mobile, unlike the input, and stores empty fields as " ".
    QTest::newRow("add") << kDone << QStringLiteral("增加成功。") << ""
                         << "" << QStringList{" 新人 ", "女", " 25 ", "0003", "02", "", " 139-0000-0000 ", "", ""} << ""
                         << QStringList{"0005", "新人", "女", "25", "0003", "02", " ", " ", "13900000000", " "};
    // As the stored row shows, the name is cut from 60 to 50 characters, the telephone from 25 to
    // 20 digits and the address from 130 to 127 characters.
    QTest::newRow("add, values cut to their fields") << kDone << QStringLiteral("增加成功。") << ""
                                                     << "" << QStringList{zh(60), "男", "99",
                                                                          "0001", "01", QString(25, QLatin1Char('1')),
                                                                          "",     "",   zh(130, 0x8DEF)}
                                                     << "" << QStringList{"0005",
                                                                          zh(50),
                                                                          "男",
                                                                          "99",
                                                                          "0001",
                                                                          "01",
                                                                          QString(20, QLatin1Char('1')),
                                                                          " ",
                                                                          " ",
                                                                          zh(127, 0x8DEF)};
    // Member 0004 keeps its id and moves to department 0001; telephone and email land in the
    // seventh and eighth columns.
    QTest::newRow("modify") << kDone << QStringLiteral("修改成功。") << ""
                            << "0004" << QStringList{"会计丁", "女", "42", "0001", "03", "010-1", "", "a@b", ""} << ""
                            << QStringList{"0004", "会计丁", "女", "42", "0001", "03", "010-1", "a@b", " ", " "};
    QTest::newRow("no name") << kRefused << QStringLiteral("请输入姓名！") << "name"
                             << "" << without(0, "  ") << "" << QStringList{};
    QTest::newRow("no sex") << kRefused << QStringLiteral("请输入性别！") << "sex"
                            << "" << without(1) << "" << QStringList{};
    // An age of one blank is reported as missing, not as a bad number.
    QTest::newRow("no age") << kRefused << QStringLiteral("请输入年龄！") << "age"
                            << "" << without(2, " ") << "" << QStringList{};
    QTest::newRow("no department") << kRefused << QStringLiteral("请输入所属部门！") << "department"
                                   << "" << without(3) << "" << QStringList{};
    QTest::newRow("no title") << kRefused << QStringLiteral("请输入职称！") << "title"
                              << "" << without(4) << "" << QStringList{};
    // Anything but the two allowed values is refused, with the typed value quoted in the message.
    QTest::newRow("sex from a sheet") << kRefused << QStringLiteral("“性别”填写的“未知”不对：性别只能是“男”或“女”。")
                                      << "sex" << "" << without(1, "未知") << "" << QStringList{};
    // Letters and ages outside 16 to 100 get the same message with the typed value; 12 is below
    // the lower bound.
    QTest::newRow("age not a number") << kRefused << QStringLiteral("“年龄”填写的“abc”不对：应填写 16 至 100 之间的整数。")
                                      << "age" << "" << without(2, "abc") << "" << QStringList{};
    QTest::newRow("age of a child") << kRefused << QStringLiteral("“年龄”填写的“12”不对：应填写 16 至 100 之间的整数。")
                                    << "age" << "" << without(2, "12") << "" << QStringList{};
    // Eleven digits starting with 1 are required; only spaces and '-' may sit between them, so
    // letters are refused.
    QTest::newRow("mobile with letters")
        << kRefused
        << QStringLiteral("“手机号码”填写的“138abc00000”不是有效的手机号码：手机号码是以 1 开头的 11 位数字（数字之间可以有空格或“-”）。")
        << "mobile" << "" << without(6, "138abc00000") << "" << QStringList{};
    // Modifying runs the same checks as adding.
    QTest::newRow("modify, name missing") << kRefused << QStringLiteral("请输入姓名！") << "name"
                                          << "0004" << without(0) << "" << QStringList{};
    QTest::newRow("modify a vanished member") << kForbidden << kNoMatch << ""
                                              << "0099" << complete << "" << QStringList{};
    QTest::newRow("add, database failure") << kFailed << kDbFailed << ""
                                           << "" << complete << "org_user" << QStringList{};
    QTest::newRow("modify, database failure") << kFailed << kDbFailed << ""
                                              << "0004" << complete << "org_user" << QStringList{};
}

void TestOrgRules::saveStaff() {
    QFETCH(QString, id);
    QFETCH(QStringList, member);
    QFETCH(QString, failTable);
    QFETCH(QStringList, row);
    Fixture f(failTable);
    // The nine fields are passed in input order, not in the stored order.
    const rules::org::StaffMember m{member.at(0), member.at(1), member.at(2), member.at(3), member.at(4),
                                    member.at(5), member.at(6), member.at(7), member.at(8)};
    const Outcome o = id.isEmpty() ? rules::org::addStaff(f.store(), m) : rules::org::modifyStaff(f.store(), id, m);
    checkOutcome(o);
    f.settled(o);
    if (o.ok()) {
        const CachedTable staff = f.file(tables::orgUser);
        QCOMPARE(staff.row(staff.find(kId, row.at(0))), row);
        QCOMPARE(staff.count(), id.isEmpty() ? 5 : 4);
    }
}

void TestOrgRules::deleteStaff_data() {
    outcomeColumns();
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("failTable");
    // How many accounts the file holds afterwards; there are three at the start, for 0001 to 0003.
    QTest::addColumn<int>("accountsLeft");
    // Deleting pm (0002) also deletes his account, leaving two.
    QTest::newRow("with his account") << kDone << ""
                                      << ""
                                      << "0002"
                                      << "" << 2;
    // 会计丁 has no account, so all three stay.
    QTest::newRow("without an account") << kDone << ""
                                        << ""
                                        << "0004"
                                        << "" << 3;
    QTest::newRow("vanished") << kForbidden << kNoMatch << ""
                              << "0099"
                              << "" << 3;
    QTest::newRow("database failure") << kFailed << kDbFailed << ""
                                      << "0002"
                                      << "org_user" << 3;
    // The second half of the work fails: the member stays with his account.
    QTest::newRow("database failure on his account") << kFailed << kDbFailed << ""
                                                     << "0002"
                                                     << "login_pwd" << 3;
}

void TestOrgRules::deleteStaff() {
    QFETCH(QString, id);
    QFETCH(QString, failTable);
    QFETCH(int, accountsLeft);
    Fixture f(failTable);
    const Outcome o = rules::org::deleteStaff(f.store(), id);
    checkOutcome(o);
    f.settled(o);
    // Checked for every outcome: a failure on either table must leave all three accounts.
    QCOMPARE(f.file(tables::loginPwd).count(), accountsLeft);
    if (o.ok()) {
        QCOMPARE(f.file(tables::orgUser).find(kId, id), -1);
        // The account is keyed by the staff member's id, so none may remain under it.
        QCOMPARE(f.file(tables::loginPwd).find(kId, id), -1);
    }
}

// ---- expert categories ------------------------------------------------------

void TestOrgRules::saveCategory_data() {
    outcomeColumns();
    QTest::addColumn<QString>("id"); // empty: add
    QTest::addColumn<QStringList>("category"); // name, memo
    QTest::addColumn<QString>("failTable");
    QTest::addColumn<QStringList>("row"); // the row stored, when done
    // The name is trimmed and the empty memo is stored as " ".
    QTest::newRow("add") << kDone << QStringLiteral("增加成功。") << ""
                         << "" << QStringList{" 戊类 ", ""} << "" << QStringList{"0005", "戊类", " "};
    // Unlike department names, a category name already in use is accepted.
    QTest::newRow("add a name in use") << kDone << QStringLiteral("增加成功。") << ""
                                       << "" << QStringList{"甲类", "又一个"} << ""
                                       << QStringList{"0005", "甲类", "又一个"};
    // The name is cut from 60 to 50 characters and the memo from 130 to 127.
    QTest::newRow("add, cut to the fields")
        << kDone << QStringLiteral("增加成功。") << ""
        << "" << QStringList{zh(60), zh(130, 0x8DEF)} << "" << QStringList{"0005", zh(50), zh(127, 0x8DEF)};
    // The memo is trimmed when modifying as well.
    QTest::newRow("modify") << kDone << QStringLiteral("修改成功。") << ""
                            << "0002" << QStringList{"乙类", " 土建 "} << "" << QStringList{"0002", "乙类", "土建"};
    QTest::newRow("no name") << kRefused << QStringLiteral("请输入专家类别！") << "name"
                             << "" << QStringList{" ", "说明"} << "" << QStringList{};
    QTest::newRow("modify, no name") << kRefused << QStringLiteral("请输入专家类别！") << "name"
                                     << "0002" << QStringList{"", ""} << "" << QStringList{};
    QTest::newRow("modify a vanished category") << kForbidden << kNoMatch << ""
                                                << "0099" << QStringList{"戊类", ""} << "" << QStringList{};
    QTest::newRow("add, database failure") << kFailed << kDbFailed << ""
                                           << "" << QStringList{"戊类", ""} << "resource_expert_type" << QStringList{};
    QTest::newRow("modify, database failure")
        << kFailed << kDbFailed << ""
        << "0002" << QStringList{"戊类", ""} << "resource_expert_type" << QStringList{};
}

void TestOrgRules::saveCategory() {
    QFETCH(QString, id);
    QFETCH(QStringList, category);
    QFETCH(QString, failTable);
    QFETCH(QStringList, row);
    Fixture f(failTable);
    // Fields are passed as name, then memo.
    const rules::org::Category c{category.at(0), category.at(1)};
    const Outcome o =
        id.isEmpty() ? rules::org::addCategory(f.store(), c) : rules::org::modifyCategory(f.store(), id, c);
    checkOutcome(o);
    f.settled(o);
    if (o.ok()) {
        const CachedTable categories = f.file(tables::expertType);
        QCOMPARE(categories.row(categories.find(kId, row.at(0))), row);
        QCOMPARE(categories.count(), id.isEmpty() ? 5 : 4);
    }
}

void TestOrgRules::deleteCategory_data() {
    outcomeColumns();
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("failTable");
    QTest::addColumn<bool>("unseen"); // the register written by another program the cache has not caught up with
    QTest::addColumn<QStringList>("codes"); // the experts' type_Id afterwards

    // The experts' codes at the start, in file order; every refused or failed case expects them
    // unchanged.
    const QStringList before{"0001", "0003", "3", "0004"};
    const QString used = QStringLiteral("此专家类别下还有%1位专家，请先修改这些专家的专家类别后再删除此类别。");
    // Deleting 0002 moves the later categories up one: "0003" and the unpadded "3" both become
    // "0002", and "0004" becomes "0003", while "0001" stays.
    QTest::newRow("unused: later codes move up") << kDone << ""
                                                 << ""
                                                 << "0002"
                                                 << "" << false << QStringList{"0001", "0002", "0002", "0003"};
    // The same renumbering takes place though the cache shows no experts, so the codes are read
    // from the file.
    QTest::newRow("unused, register not yet seen") << kDone << ""
                                             << ""
                                             << "0002"
                                             << "" << true << QStringList{"0001", "0002", "0002", "0003"};
    // One expert uses category 0001.
    QTest::newRow("used by one") << kForbidden << used.arg(1) << ""
                                 << "0001"
                                 << "" << false << before;
    // Both "0003" and "3" name category 0003, so the count is two.
    QTest::newRow("used by two, one code unpadded") << kForbidden << used.arg(2) << ""
                                                    << "0003"
                                                    << "" << false << before;
    // The cache shows no experts, yet the file's one expert on 0004 still blocks the deletion.
    QTest::newRow("used, register not yet seen") << kForbidden << used.arg(1) << ""
                                           << "0004"
                                           << "" << true << before;
    QTest::newRow("unknown") << kForbidden << kNoMatch << ""
                             << "0099"
                             << "" << false << before;
    // Failing the category write leaves every code as it was.
    QTest::newRow("database failure on the category") << kFailed << kDbFailed << ""
                                                      << "0002"
                                                      << "resource_expert_type" << false << before;
    // The category goes first; the experts' codes fail to follow: neither happens.
    QTest::newRow("database failure on the experts") << kFailed << kDbFailed << ""
                                                     << "0002"
                                                     << "expert_msg" << false << before;
}

void TestOrgRules::deleteCategory() {
    QFETCH(QString, id);
    QFETCH(QString, failTable);
    QFETCH(bool, unseen);
    QFETCH(QStringList, codes);
    Fixture f(failTable, unseen);
    const Outcome o = rules::org::deleteCategory(f.store(), id);
    checkOutcome(o);
    // The codes are read from the file in row order, so both their values and their order are
    // checked.
    QStringList stored;
    const CachedTable experts = f.file(tables::expertMsg);
    for (qsizetype r = 0; r < experts.count(); ++r)
        stored << experts.value(r, QStringLiteral("type_Id"));
    QCOMPARE(stored, codes);
    if (unseen) {
        // The rule decided on the file, not on the cache; the tables it
        // wrote are read anew, the others wait for the next look.
        QCOMPARE(f.store().expertMsg.count(), o.ok() ? 4 : 0);
        // After a success the category cache shows the three remaining categories; after a refusal
        // it still shows four.
        QCOMPARE(f.store().expertType.count(), o.ok() ? 3 : 4);
        // settled is skipped because the expert cache differs from the file on purpose here.
        return;
    }
    f.settled(o);
    if (o.ok())
        QCOMPARE(f.file(tables::expertType).find(kId, id), -1);
}

// ---- accounts ---------------------------------------------------------------

void TestOrgRules::checkAccount_data() {
    outcomeColumns();
    QTest::addColumn<QStringList>("typed"); // user, password, confirmation
    const QString tooLong = QStringLiteral("用户名不能超过100个字节（一个汉字算两个字节），请输入较短的用户名。");
    // A success carries no message and no input.
    QTest::newRow("complete") << kDone << ""
                              << "" << QStringList{"kj", "pw123456", "pw123456"};
    // All three values are trimmed before they are compared, so the blanks do not make the
    // confirmation differ.
    QTest::newRow("blanks around") << kDone << ""
                                   << "" << QStringList{" kj ", "  pw123456", "pw123456 "};
    QTest::newRow("no user name") << kRefused << QStringLiteral("请输入用户名！") << "user"
                                  << QStringList{"", "pw123456", "pw123456"};
    QTest::newRow("user name of blanks") << kRefused << QStringLiteral("请输入用户名！") << "user"
                                         << QStringList{"   ", "pw123456", "pw123456"};
    // A password of one blank counts as missing.
    QTest::newRow("no password") << kRefused << QStringLiteral("请输入密码！") << "password"
                                 << QStringList{"kj", " ", "pw123456"};
    QTest::newRow("no confirmation") << kRefused << QStringLiteral("请输入确认密码！") << "confirmation"
                                     << QStringList{"kj", "pw123456", ""};
    // Both passwords are three characters long, yet the mismatch is reported, so the confirmation
    // is compared before the length is checked.
    QTest::newRow("confirmation differs")
        << kRefused << QStringLiteral("密码与确认密码不一致！") << "confirmation" << QStringList{"kj", "pw1", "pw2"};
    // Three characters is below the minimum of eight.
    QTest::newRow("password too short") << kRefused
                                        << QStringLiteral("密码太短：至少要有 8 个字符，请输入更长的密码。") << "password"
                                        << QStringList{"kj", "123", "123"};
    // A password equal to the user name is refused even though it is long enough.
    QTest::newRow("password is the user name")
        << kRefused << QStringLiteral("密码不能与用户名相同，请换一个密码。") << "password"
        << QStringList{"kuaiji01", "kuaiji01", "kuaiji01"};
    // 100 single-byte characters reach the limit exactly and pass; the next case has 101 and is
    // refused.
    QTest::newRow("100 bytes") << kDone << ""
                               << "" << QStringList{QString(100, QLatin1Char('u')), "p1234567", "p1234567"};
    QTest::newRow("101 bytes") << kRefused << tooLong << "user"
                               << QStringList{QString(101, QLatin1Char('u')), "p1234567", "p1234567"};
    // 50 Chinese characters make 100 bytes and pass, while 51 make 102 and are refused.
    QTest::newRow("50 Chinese characters") << kDone << ""
                                           << "" << QStringList{zh(50), "p1234567", "p1234567"};
    QTest::newRow("51 Chinese characters") << kRefused << tooLong << "user" << QStringList{zh(51), "p1234567", "p1234567"};
}

void TestOrgRules::checkAccount() {
    QFETCH(QStringList, typed);
    // This check takes no store and reads no data, so it needs no Fixture.
    checkOutcome(rules::org::checkAccount({typed.at(0), typed.at(1), typed.at(2)}));
}

void TestOrgRules::grantAccount_data() {
    outcomeColumns();
    QTest::addColumn<QString>("staff");
    QTest::addColumn<int>("role");
    QTest::addColumn<QString>("roleName");
    QTest::addColumn<QStringList>("typed"); // user, password, confirmation
    QTest::addColumn<QString>("failTable");
    // The role name appears in the message; the user name and password are trimmed, and the blank
    // inside the password is kept.
    QTest::newRow("granted") << kDone << QStringLiteral("会计丁的权限已成功被设置为：公司领导") << ""
                             << "0004" << 2 << "公司领导" << QStringList{" kuaiji ", "  口令 password", "口令 password "} << "";
    // A missing staff member is reported before the typed account is checked.
    QTest::newRow("no staff member") << kRefused << QStringLiteral("请选择员工！") << "staff"
                                     << "" << 0 << "管理员" << QStringList{"kj", "pw123456", "pw123456"} << "";
    // With a staff member chosen, the typed account goes through checkAccount's rules.
    QTest::newRow("typed account refused") << kRefused << QStringLiteral("请输入密码！") << "password"
                                           << "0004" << 0 << "管理员" << QStringList{"kj", "", "pw123456"} << "";
    // pm (0002) already has an account; the message names the member and blames no field.
    QTest::newRow("second account") << kRefused << QStringLiteral("经理乙已经有权限了，请先删除其权限再增加。") << ""
                                    << "0002" << 1 << "项目经理" << QStringList{"pm2", "pw123456", "pw123456"} << "";
    // The user name is trimmed before the uniqueness check, so " admin " clashes with the existing
    // account.
    QTest::newRow("user name in use") << kForbidden << QStringLiteral("此用户名已被使用，请输入新的用户名。") << "user"
                                      << "0004" << 1 << "项目经理" << QStringList{" admin ", "pw123456", "pw123456"} << "";
    QTest::newRow("database failure") << kFailed << kDbFailed << ""
                                      << "0004" << 0 << "管理员" << QStringList{"kj", "pw123456", "pw123456"} << "login_pwd";
}

void TestOrgRules::grantAccount() {
    QFETCH(QString, staff);
    QFETCH(int, role);
    QFETCH(QString, roleName);
    QFETCH(QStringList, typed);
    QFETCH(QString, failTable);
    Fixture f(failTable);
    const Outcome o =
        rules::org::grantAccount(f.store(), {staff, role, roleName, {typed.at(0), typed.at(1), typed.at(2)}});
    checkOutcome(o);
    f.settled(o);
    if (o.ok()) {
        const CachedTable accounts = f.file(tables::loginPwd);
        // Three accounts at the start plus the new one.
        QCOMPARE(accounts.count(), 4);
        const qsizetype r = accounts.find(kId, staff);
        QCOMPARE(accounts.value(r, QStringLiteral("User_name")), typed.at(0).trimmed());
        // Limits holds the role number as text.
        QCOMPARE(accounts.value(r, QStringLiteral("Limits")), QString::number(role));
        // The stored password is checked with verifyPassword rather than compared as text, using
        // the trimmed password.
        QVERIFY(verifyPassword(typed.at(1).trimmed(), accounts.value(r, QStringLiteral("Password"))));
    }
}

void TestOrgRules::revokeAccount_data() {
    outcomeColumns();
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("failTable");
    QTest::newRow("revoked") << kDone << ""
                             << ""
                             << "0002"
                             << "";
    // 会计丁 (0004) has no account to revoke.
    QTest::newRow("vanished") << kForbidden << kNoMatch << ""
                              << "0004"
                              << "";
    QTest::newRow("database failure") << kFailed << kDbFailed << ""
                                      << "0002"
                                      << "login_pwd";
}

void TestOrgRules::revokeAccount() {
    QFETCH(QString, id);
    QFETCH(QString, failTable);
    Fixture f(failTable);
    const Outcome o = rules::org::revokeAccount(f.store(), id);
    checkOutcome(o);
    f.settled(o);
    if (o.ok()) {
        QCOMPARE(f.file(tables::loginPwd).find(kId, id), -1);
        // The staff member stays.
        QVERIFY(f.file(tables::orgUser).find(kId, id) >= 0);
    }
}

void TestOrgRules::changeOwnAccount_data() {
    outcomeColumns();
    QTest::addColumn<QString>("account");
    QTest::addColumn<QStringList>("typed"); // user, password, confirmation
    QTest::addColumn<QString>("failTable");
    // Keeping one's own user name is not a clash.
    QTest::newRow("own name, new password") << kDone << QStringLiteral("修改成功。") << ""
                                            << "0001" << QStringList{"admin", "新口令新口令新口令", "新口令新口令新口令"} << "";
    // The new name and password are stored trimmed.
    QTest::newRow("new name") << kDone << QStringLiteral("修改成功。") << ""
                              << "0002" << QStringList{" jingli ", " pw123456", "pw123456"} << "";
    // "pm" belongs to account 0002, so 0001 may not take it.
    QTest::newRow("another account's name")
        << kForbidden << QStringLiteral("此用户名已被使用，请输入新的用户名。") << "user"
        << "0001" << QStringList{"pm", "pw123456", "pw123456"} << "";
    QTest::newRow("typed account refused") << kRefused << QStringLiteral("密码与确认密码不一致！") << "confirmation"
                                           << "0001" << QStringList{"admin", "pw123456", "wp"} << "";
    QTest::newRow("short new password") << kRefused
                                        << QStringLiteral("密码太短：至少要有 8 个字符，请输入更长的密码。") << "password"
                                        << "0001" << QStringList{"admin", "123", "123"} << "";
    // No account exists under 0004.
    QTest::newRow("vanished account") << kForbidden << kNoMatch << ""
                                      << "0004" << QStringList{"kuaiji", "pw123456", "pw123456"} << "";
    QTest::newRow("database failure") << kFailed << kDbFailed << ""
                                      << "0001" << QStringList{"admin", "pw123456", "pw123456"} << "login_pwd";
}

void TestOrgRules::changeOwnAccount() {
    QFETCH(QString, account);
    QFETCH(QStringList, typed);
    QFETCH(QString, failTable);
    Fixture f(failTable);
    // The actor is identified by the account id being changed.
    const rules::Actor actor{account, rules::Role::Administrator};
    const Outcome o = rules::org::changeOwnAccount(f.store(), actor, {typed.at(0), typed.at(1), typed.at(2)});
    checkOutcome(o);
    f.settled(o);
    if (o.ok()) {
        const CachedTable accounts = f.file(tables::loginPwd);
        // Changing an account neither adds nor removes one.
        QCOMPARE(accounts.count(), 3);
        const qsizetype r = accounts.find(kId, account);
        QCOMPARE(accounts.value(r, QStringLiteral("User_name")), typed.at(0).trimmed());
        QVERIFY(verifyPassword(typed.at(1).trimmed(), accounts.value(r, QStringLiteral("Password"))));
        // The stored password no longer verifies against TestApp::kPassword.
        QVERIFY(!verifyPassword(TestApp::kPassword, accounts.value(r, QStringLiteral("Password"))));
    }
}

// Builds the main function that runs every slot, once for each row of its data.
QTEST_MAIN(TestOrgRules)
#include "test_org_rules.moc"
