// The server decides what each account's connection may do: on a register
// set up for accounts (the throwaway cluster the test starts, SCRAM for
// every role but the owner), the three roles' own connections are refused
// what their screens never do, the draw records take only rows that follow
// the chain, every role's normal work still succeeds, and account changes
// made in the program reach the server's login roles.
#include "DrawSeeds.h"
#include "PgCluster.h"
#include "TestApp.h"
#include "data/Integrity.h"
#include "data/Schema.h"
#include "data/ServerRoles.h"
#include "draws/rules/DrawRecord.h"
#include "draws/rules/DrawRules.h"
#include "experts/rules/ExpertRules.h"
#include "org/rules/OrgAccountRules.h"
#include "org/rules/OrgRules.h"
#include "projects/rules/ProjectRules.h"
#include "reports/rules/ReportRules.h"
#include "rules/DbMessages.h"

#include <QTest>

using namespace data;

namespace {

const rules::Actor kAdmin{QStringLiteral("0001"), rules::Role::Administrator};
const rules::Actor kManager{QStringLiteral("0002"), rules::Role::ProjectManager};
const rules::Actor kLeader{QStringLiteral("0003"), rules::Role::CompanyLeader};

// A register on the server with the standard accounts (admin, pm, leader,
// each a login role with TestApp::kPassword), one enabled expert and one
// project with a drawn expert.
struct Register {
    // Supplies the local paths DataStore needs through AppPaths; it is removed with the Register.
    QTemporaryDir dir;
    QString url;
    Register() {
        // A fresh database from the one shared cluster, so each Register starts with no rows left
        // by another test.
        url = PgCluster::instance(nullptr)->freshDatabase();
        auto b = sample::Builder::onServer(url);
        // Set before the users are added, so the standard accounts are made under it.
        b->setCheapHashes(true);
        TestApp::addStandardUsers(*b);
        b->addExpert(QStringLiteral("原有专家"));
        b->finish();
    }
    // A program logged in as `user`.
    std::unique_ptr<DataStore> as(const QString& user, const QString& password = TestApp::kPassword) const {
        // Each call gives a separate DataStore with its own connections, so two of them act as two
        // programs on one register.
        auto store = std::make_unique<DataStore>(AppPaths(dir.path()), databaseKey(), url);
        // The account must be set before LoadAll, because loading goes through the server as that
        // login role.
        store->useAccount({user, password});
        store->LoadAll();
        return store;
    }
    Database connect(const QString& user, const QString& password = TestApp::kPassword) const {
        // A bare connection as the login role, with no store around it, used to run raw SQL.
        return Database::server(url, {user, password});
    }
};

// Whether the server lets `user` run `sql`; rolled back either way.
bool allowed(const Register& reg, const QString& user, const QString& sql) {
    Database db = reg.connect(user);
    Transaction tx(db);
    try {
        db.exec(sql);
    } catch (const DbError& e) {
        // Only a permission refusal counts as "not allowed"; any other DbError, such as a misspelt
        // statement, is rethrown so it fails the test instead of passing as a refusal.
        if (e.reason() != DbError::Reason::NotPermitted)
            throw;
        return false;
    }
    return true;
}

// A record that follows the chain's head as `store` sees it, sealed.
rules::draws::DrawRecord nextRecord(DataStore& store) {
    Database db = store.OpenProSys();
    // Read from the database, not from the store's cache, so the head is the one the server holds
    // now.
    const CachedTable records = readTable(db, tables::drawRecord);
    rules::draws::DrawRecord r;
    r.kind = rules::draws::DrawKind::Manual;
    r.time = QStringLiteral("2026-12-13 10:00:00");
    r.operatorId = kManager.account;
    r.draft = QStringLiteral("draft");
    r.format = rules::draws::kFormat;
    // The next Id is the row count plus one, padded to six digits: with 2 records it is "000003".
    r.id = QStringLiteral("%1").arg(records.count() + 1, 6, 10, QLatin1Char('0'));
    // An empty table links to chainStart(); otherwise the last row read supplies the previous
    // hash.
    r.prevHash = records.count() == 0 ? rules::draws::chainStart() : records.value(records.count() - 1, QStringLiteral("Hash"));
    // Sealed last, after every field is set, because the hash covers them; a field changed after
    // this line no longer matches it.
    r.hash = r.computeHash();
    return r;
}

} // namespace

class TestServerRoles : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void rightsOfEachRole_data();
    void rightsOfEachRole();
    void recordsFollowTheChain_data();
    void recordsFollowTheChain();
    void normalWorkOfEachRole();
    void accountChangesReachTheServer();
    void registerNotSetUp();
};

void TestServerRoles::initTestCase() {
    QUORVA_NEED_SERVER(cluster);
    static QTemporaryDir anchors;
    // The directory is static so it outlives initTestCase and stays for every test function in the
    // run.
    qputenv("QUORVA_ANCHOR_LOG", anchors.filePath(QStringLiteral("anchors.log")).toUtf8());
}

// Each row gives a statement and whether admin, pm and leader may run it; INSERT ... SELECT ...
// WHERE false needs the insert right but adds nothing.
void TestServerRoles::rightsOfEachRole_data() {
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("leader");
    // Writes name no row: the server checks the right before it looks for one.
    QTest::newRow("make oneself an administrator") << "UPDATE login_pwd SET \"Limits\" = '0' WHERE false" << true
                                                   << false << false;
    // No role may read the Password column, while the next row shows the other columns of the same
    // table readable by all three, so the rights are per column.
    QTest::newRow("read the password hashes") << "SELECT \"Password\" FROM login_pwd" << false << false << false;
    QTest::newRow("read the accounts") << "SELECT \"Id\", \"User_name\", \"Limits\" FROM login_pwd" << true << true
                                       << true;
    // This insert would add a real row if permitted; allowed() rolls it back.
    QTest::newRow("add an account") << "INSERT INTO login_pwd VALUES ('9999', 'x', ' ', '1')" << true << false
                                    << false;
    QTest::newRow("change a department") << "UPDATE org_department SET \"Name\" = 'x' WHERE false" << true << false
                                         << false;
    QTest::newRow("delete staff") << "DELETE FROM org_user WHERE false" << true << false << false;
    QTest::newRow("change a lookup") << "DELETE FROM resource_degree WHERE false" << true << false << false;
    QTest::newRow("change an expert category") << "UPDATE resource_expert_type SET \"Memo\" = 'x' WHERE false"
                                               << true << false << false;
    QTest::newRow("rename an expert") << "UPDATE expert_msg SET \"Name\" = 'x' WHERE false" << true << false << false;
    QTest::newRow("grade an expert") << "UPDATE expert_msg SET \"star_number\" = 'x' WHERE false" << true << true
                                     << false;
    QTest::newRow("add an expert") << "INSERT INTO expert_msg SELECT * FROM expert_msg WHERE false" << true << true
                                   << false;
    QTest::newRow("delete an expert") << "DELETE FROM expert_msg WHERE false" << true << false << false;
    // Saving projects is the manager's alone: the administrator is refused here too.
    QTest::newRow("save a project") << "INSERT INTO project_msg SELECT * FROM project_msg WHERE false" << false
                                    << true << false;
    QTest::newRow("change bidders") << "DELETE FROM project_bidder WHERE false" << false << true << false;
    QTest::newRow("delete log rows") << "DELETE FROM link_expert_seldel WHERE false" << true << true << false;
    QTest::newRow("append a record") << "INSERT INTO draw_record SELECT * FROM draw_record WHERE false" << true
                                     << true << false;
    // Records can be appended by admin and pm, but no role may update, delete, truncate or switch
    // off the table's triggers, so a written record stays as it is.
    QTest::newRow("rewrite a record") << "UPDATE draw_record SET \"Note\" = 'x' WHERE false" << false << false
                                      << false;
    QTest::newRow("delete a record") << "DELETE FROM draw_record WHERE false" << false << false << false;
    QTest::newRow("empty the records") << "TRUNCATE draw_record" << false << false << false;
    QTest::newRow("switch the guard off") << "ALTER TABLE draw_record DISABLE TRIGGER USER" << false << false
                                          << false;
    // Calling the account function is the administrator's right only.
    QTest::newRow("make an account") << "SELECT quorva_put_account('x', '', 1)" << true << false << false;
    // No role may take the quorva role and act with its rights.
    QTest::newRow("take a role") << "SET ROLE quorva" << false << false << false;
    QTest::newRow("read the records") << "SELECT * FROM draw_record" << true << true << true;
}

void TestServerRoles::rightsOfEachRole() {
    QFETCH(QString, sql);
    QFETCH(bool, admin);
    QFETCH(bool, manager);
    QFETCH(bool, leader);
    // One register serves every row; this holds only because allowed() rolls each statement back,
    // including the insert of account 9999.
    static const Register reg;
    QCOMPARE(allowed(reg, QStringLiteral("admin"), sql), admin);
    QCOMPARE(allowed(reg, QStringLiteral("pm"), sql), manager);
    QCOMPARE(allowed(reg, QStringLiteral("leader"), sql), leader);
}

void TestServerRoles::recordsFollowTheChain_data() {
    // Names the single field bent after the record is built.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal"); // empty: taken
    QTest::newRow("following") << "" << "";
    QTest::newRow("an Id skipped") << "id" << "不接在记录链末尾";
    QTest::newRow("an Id taken again") << "same id" << "不接在记录链末尾";
    QTest::newRow("a wrong previous hash") << "prev" << "前一条散列值与记录链末尾不符";
    QTest::newRow("a hash not of its values") << "hash" << "散列值与其内容不符";
    QTest::newRow("the first format hashed as the current") << "format" << "散列值与其内容不符";
}

void TestServerRoles::recordsFollowTheChain() {
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    // A fresh register per row, since a taken record lengthens the chain for any later row.
    Register reg;
    auto store = reg.as(QStringLiteral("pm"));
    // Records written by the draw rules first, so the chain has a head.
    rules::draws::PendingDraw d =
        rules::draws::makeDraw(*store, kManager, {{}, QStringLiteral("draft"), {}, {}}, {}, {}, testing::seedsFrom(3));
    QVERIFY(rules::draws::confirmDraw(*store, d, {rules::DrawnExpert::of(*store, d.experts.row(0))}).ok());
    // Counted from what is stored, so the later checks compare against the server's rows.
    const qsizetype before = store->stored(tables::drawRecord).count();
    QVERIFY(before > 0);
    rules::draws::DrawRecord r = nextRecord(*store);
    if (change == QLatin1String("id") || change == QLatin1String("same id")) {
        // With before = 3 the following Id would be "000004"; "id" writes "000005" and "same id"
        // writes "000003". The hash is resealed so only the Id is wrong.
        r.id = QStringLiteral("%1").arg(change == QLatin1String("id") ? before + 2 : before, 6, 10, QLatin1Char('0'));
        r.hash = r.computeHash();
    } else if (change == QLatin1String("prev")) {
        // A well-formed but wrong previous hash; resealing leaves the link as the only fault.
        r.prevHash = QString(64, QLatin1Char('a'));
        r.hash = r.computeHash();
    } else if (change == QLatin1String("hash")) {
        // Set after the seal, so the stored hash no longer covers the content.
        r.note = QStringLiteral("written after the seal");
    } else if (change == QLatin1String("format")) {
        // The hash was made with kFormat but the row goes in with the format empty.
        r.format.clear();
    }
    try {
        Work work(*store);
        work.insert(tables::drawRecord, r.values());
        work.commit();
        // Reaching this line means the server took the record, which is right only for rows
        // expecting no refusal.
        QVERIFY2(refusal.isEmpty(), "the server took a record that does not follow the chain");
        QCOMPARE(store->stored(tables::drawRecord).count(), before + 1);
    } catch (const DbError& e) {
        // A refusal must be of this reason, name the row's expected text, and leave the record
        // count as it was, so nothing of the insert stays.
        QCOMPARE(e.reason(), DbError::Reason::RecordRefused);
        QVERIFY2(!refusal.isEmpty() && rules::describe(e).contains(refusal), qPrintable(rules::describe(e)));
        QCOMPARE(store->stored(tables::drawRecord).count(), before);
    }
}

// What each role's screens do, through the rules, on the role's own
// connection; and what a role may not do is told, not half done.
void TestServerRoles::normalWorkOfEachRole() {
    Register reg;
    auto admin = reg.as(QStringLiteral("admin"));
    // The administrator's own connection is enough for a department and an expert.
    QVERIFY(rules::org::addDepartment(*admin, {QStringLiteral("新部门"), {}, {}}).ok());
    rules::experts::ExpertEntry expert;
    expert.text[0] = QStringLiteral("新专家");
    expert.chosen[1] = 0; // "启用"
    QVERIFY(rules::experts::addExpert(*admin, kAdmin, expert).ok());

    auto pm = reg.as(QStringLiteral("pm"));
    rules::draws::PendingDraw d =
        rules::draws::makeDraw(*pm, kManager, {{}, QStringLiteral("draft"), {}, {}}, {}, {}, testing::seedsFrom(5));
    // The first drawn expert both confirms the draw and goes with the saved project.
    const rules::DrawnList drawn{rules::DrawnExpert::of(*pm, d.experts.row(0))};
    QVERIFY(rules::draws::confirmDraw(*pm, d, drawn).ok());
    rules::projects::ProjectEntry entry;
    entry.name = QStringLiteral("服务器上的项目");
    entry.creator = kManager.account;
    const auto saved = rules::projects::saveNewProject(*pm, entry, drawn);
    QVERIFY2(saved.ok(), qPrintable(saved.outcome().text()));
    expert.text[0] = QStringLiteral("经理加的专家");
    // A manager may add experts too, as the "add an expert" rights row allows.
    QVERIFY(rules::experts::addExpert(*pm, kManager, expert).ok());

    auto leader = reg.as(QStringLiteral("leader"));
    // The leader's fresh store loads what the others wrote: exactly one project and as many draw
    // records as the manager's store holds.
    QCOMPARE(leader->projectMsg.count(), 1);
    QVERIFY(leader->drawRecord.count() > 0);
    QCOMPARE(leader->drawRecord.count(), pm->stored(tables::drawRecord).count());
    // A write the leader's screens never offer is refused by the server.
    const rules::Outcome refused = rules::org::addDepartment(*leader, {QStringLiteral("领导的部门"), {}, {}});
    QVERIFY(!refused.ok());
    QVERIFY2(refused.text().contains(QStringLiteral("没有进行此操作的权限")), qPrintable(refused.text()));
    // Two departments stored, so the administrator's addition stands and the leader's attempt left
    // nothing.
    QCOMPARE(admin->stored(tables::orgDepartment).count(), 2);
}

void TestServerRoles::accountChangesReachTheServer() {
    Register reg;
    auto admin = reg.as(QStringLiteral("admin"));
    // The grant below needs addStaff to give the new staff member this Id, the next after 0003.
    const QString staff = QStringLiteral("0004");
    const rules::Outcome added =
        rules::org::addStaff(*admin, {.name = QStringLiteral("新员工"),
                                                 .sex = QStringLiteral("男"),
                                                 .age = QStringLiteral("30"),
                                                 .department = QStringLiteral("0001"),
                                                 .title = QStringLiteral("01")});
    QVERIFY2(added.ok(), qPrintable(added.text()));
    // Staff Id, role 1 and its label, then the login name with the password given twice.
    rules::org::Grant grant{staff, 1, QStringLiteral("项目经理"), {QStringLiteral("newpm"), QStringLiteral("初始密码是一二三四"),
                                                                 QStringLiteral("初始密码是一二三四")}};
    const rules::Outcome granted = rules::org::grantAccount(*admin, grant);
    QVERIFY2(granted.ok(), qPrintable(granted.text()));
    // Connects straight to the server as the new login role; whoAmI must report the role value the
    // grant passed.
    QCOMPARE([&] {
                 Database db = reg.connect(QStringLiteral("newpm"), QStringLiteral("初始密码是一二三四"));
                 return server::whoAmI(db).role;
             }(), 1);

    // His own new password works at the next login, the old one no more.
    auto newpm = reg.as(QStringLiteral("newpm"), QStringLiteral("初始密码是一二三四"));
    const rules::Actor self{staff, rules::Role::ProjectManager};
    // Same login name, new password twice: only the password changes.
    QVERIFY(rules::org::changeOwnAccount(*newpm, self, {QStringLiteral("newpm"), QStringLiteral("新的密码五六七八"),
                                                        QStringLiteral("新的密码五六七八")})
                .ok());
    newpm->LoadAll(); // the store logs in with the new password
    // A separate store logs in with the new password and loads rows.
    QVERIFY(reg.as(QStringLiteral("newpm"), QStringLiteral("新的密码五六七八"))->loginPwd.count() > 0);
    // The first password is refused at connect.
    QVERIFY_THROWS_EXCEPTION(DbError, reg.connect(QStringLiteral("newpm"), QStringLiteral("初始密码是一二三四")));
    // A login role cannot rename itself.
    const rules::Outcome renamed = rules::org::changeOwnAccount(
        *newpm, self, {QStringLiteral("renamed"), QStringLiteral("新的密码五六七八"), QStringLiteral("新的密码五六七八")});
    QVERIFY(!renamed.ok());
    // The refusal points at the login-name input.
    QCOMPARE(renamed.input(), QStringLiteral("user"));

    // Revoked: he can no longer connect at all.
    admin->LoadAll();
    // The admin store is reloaded first because login_pwd changed under it since its last load.
    QVERIFY(rules::org::revokeAccount(*admin, staff).ok());
    try {
        reg.connect(QStringLiteral("newpm"), QStringLiteral("新的密码五六七八"));
        QFAIL("a revoked account still connects");
    } catch (const DbError& e) {
        // A refused login has its own reason, apart from other connection failures.
        QCOMPARE(e.reason(), DbError::Reason::ServerLoginRefused);
    }
    // A name the server uses for a role outside the register is refused.
    grant.account.user = QStringLiteral("quorva");
    admin->LoadAll();
    const rules::Outcome owner = rules::org::grantAccount(*admin, grant);
    QVERIFY(!owner.ok());
    // The server's own role name is refused as a login name.
    QVERIFY2(owner.text().contains(QStringLiteral("保留角色")), qPrintable(owner.text()));
}

// A register the set-up has not reached (a previous version's, copied to
// the server) refuses accounts and names the command.
void TestServerRoles::registerNotSetUp() {
    Register reg;
    {
        // Made without an account, unlike the role connections; the block closes it before the
        // store loads.
        Database owner = Database::server(reg.url);
        owner.exec(QStringLiteral("DROP TABLE server_setup"));
    }
    // Built by hand rather than through Register::as, so LoadAll runs inside the try.
    auto store = std::make_unique<DataStore>(AppPaths(reg.dir.path()), databaseKey(), reg.url);
    store->useAccount({QStringLiteral("pm"), TestApp::kPassword});
    try {
        store->LoadAll();
        QFAIL("an account worked on a register that is not set up");
    } catch (const DbError& e) {
        QCOMPARE(e.reason(), DbError::Reason::ServerSetupNeeded);
        // The described error names the command that sets the register up.
        QVERIFY(rules::describe(e).contains(QStringLiteral("quorva-admin setup-server")));
    }
}

QTEST_GUILESS_MAIN(TestServerRoles)
#include "test_server_roles.moc"
