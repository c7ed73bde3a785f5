// Several operators on one register: on a PostgreSQL server (a throwaway
// cluster the test starts) and on the encrypted file, programs saving at the
// same moment each get their own identifiers and lose nothing; an edit of a
// row someone else saved since it was shown is refused; a connection cut in
// the middle of a save leaves no partial rows; an Id a draw record names is
// never given to another expert, by an addition or an import.
#include "DrawSeeds.h"
#include "PgCluster.h"
#include "RuleTestSupport.h"
#include "TestApp.h"
#include "draws/rules/DrawRules.h"
#include "experts/rules/ExpertRules.h"
#include "projects/rules/ProjectRules.h"
#include "rules/DbMessages.h"
#include "transfer/rules/TransferRules.h"

#include <QMutex>
#include <QSet>
#include <QThread>
#include <atomic>
#include <functional>

using namespace data;

namespace {

const rules::Actor kAdmin{QStringLiteral("0001"), rules::Role::Administrator};
const rules::Actor kManager{QStringLiteral("0002"), rules::Role::ProjectManager};

// One register on the chosen engine, with the standard users.
struct Register {
    QTemporaryDir dir;
    QString url;
    explicit Register(const QString& engine) {
        std::unique_ptr<sample::Builder> b;
        if (engine == QLatin1String("server"))
            b = sample::Builder::onServer(url = PgCluster::instance(nullptr)->freshDatabase());
        else
            b = std::make_unique<sample::Builder>(dir.filePath(QStringLiteral("ProSys.mdb")));
        b->setCheapHashes(true);
        TestApp::addStandardUsers(*b);
        b->addExpert(QStringLiteral("原有专家"));
        b->finish();
    }
    // A program of its own: its own store and connections.
    std::unique_ptr<DataStore> program() const {
        auto store = std::make_unique<DataStore>(AppPaths(dir.path()), databaseKey(), url);
        store->LoadAll();
        return store;
    }
};

// An expert "启用", as a candidate of draws.
rules::experts::ExpertEntry expertNamed(const QString& name) {
    rules::experts::ExpertEntry e;
    e.text[0] = name;
    e.chosen[1] = 0;
    return e;
}

// Runs `work(i)` for i = 0 .. n-1 in each of `programs` threads at once.
QStringList runTogether(int programs, const std::function<QString(int program)>& work) {
    QStringList problems;
    QMutex mutex;
    std::vector<std::unique_ptr<QThread>> threads;
    std::atomic<int> ready{0};
    for (int p = 0; p < programs; ++p)
        threads.emplace_back(QThread::create([&, p] {
            ++ready;
            while (ready < programs) {
            } // start together
            const QString problem = work(p);
            if (!problem.isEmpty()) {
                QMutexLocker lock(&mutex);
                problems << problem;
            }
        }));
    for (auto& t : threads)
        t->start();
    for (auto& t : threads)
        t->wait();
    return problems;
}

void addEngines() {
    QTest::addColumn<QString>("engine");
    QTest::newRow("server") << "server";
    QTest::newRow("file") << "file";
}

} // namespace

class TestSharedRegister : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void twoWritersAddExperts_data() { addEngines(); }
    void twoWritersAddExperts();
    void twoOperatorsSaveProjects_data() { addEngines(); }
    void twoOperatorsSaveProjects();
    void staleEditRefused_data() { addEngines(); }
    void staleEditRefused();
    void idsNamedByDrawsNeverGivenAgain_data() { addEngines(); }
    void idsNamedByDrawsNeverGivenAgain();
    void connectionCutInMiddleOfSave();
    void takenExpertsCheckedWhenWritten_data();
    void takenExpertsCheckedWhenWritten();
    void drawsDuringImportsLinkOnlyRegisteredExperts_data() { addEngines(); }
    void drawsDuringImportsLinkOnlyRegisteredExperts();
    void confirmationAfterTheServerWentAway();
};

void TestSharedRegister::initTestCase() { QUORVA_NEED_SERVER(cluster); }

void TestSharedRegister::twoWritersAddExperts() {
    QFETCH(QString, engine);
    Register reg(engine);
    const int perProgram = 200;
    const QStringList problems = runTogether(2, [&](int p) {
        auto store = reg.program();
        for (int i = 0; i < perProgram; ++i) {
            const rules::Outcome o =
                rules::experts::addExpert(*store, kAdmin, expertNamed(QStringLiteral("程序%1专家%2").arg(p).arg(i)));
            if (!o.ok())
                return o.text();
        }
        return QString();
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    auto check = reg.program();
    const CachedTable& experts = check->expertMsg;
    QCOMPARE(experts.count(), 1 + 2 * perProgram);
    QSet<QString> ids;
    for (qsizetype r = 0; r < experts.count(); ++r)
        ids.insert(experts.value(r, QStringLiteral("Id")));
    QCOMPARE(ids.size(), 1 + 2 * perProgram);
    QVERIFY(ids.contains(QStringLiteral("000401")));
}

void TestSharedRegister::twoOperatorsSaveProjects() {
    QFETCH(QString, engine);
    Register reg(engine);
    const int perProgram = 40;
    const QStringList problems = runTogether(2, [&](int p) {
        auto store = reg.program();
        for (int i = 0; i < perProgram; ++i) {
            rules::projects::ProjectEntry entry;
            entry.name = QStringLiteral("项目%1-%2").arg(p).arg(i);
            entry.creator = kManager.account;
            const rules::DrawnList drawn{{.id = QStringLiteral("000001"), .name = QStringLiteral("原有专家")}};
            const auto saved = rules::projects::saveNewProject(*store, entry, drawn);
            if (!saved.ok())
                return saved.outcome().text();
        }
        return QString();
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    auto check = reg.program();
    QCOMPARE(check->projectMsg.count(), 2 * perProgram);
    QSet<QString> ids;
    for (qsizetype r = 0; r < check->projectMsg.count(); ++r)
        ids.insert(check->projectMsg.value(r, QStringLiteral("Id")));
    QCOMPARE(ids.size(), 2 * perProgram);
    // One link per project, each to its own project.
    QCOMPARE(check->linkProAppraise.count(), 2 * perProgram);
}

void TestSharedRegister::staleEditRefused() {
    QFETCH(QString, engine);
    Register reg(engine);
    auto a = reg.program();
    auto b = reg.program();
    // A shows the expert; B saves him first.
    const QStringList shownToA = a->expertMsg.row(0);
    QVERIFY(rules::experts::modifyExpert(*b, kAdmin, QStringLiteral("000001"), expertNamed(QStringLiteral("乙改的")),
                                         b->expertMsg.row(0))
                .ok());
    const rules::Outcome stale = rules::experts::modifyExpert(*a, kAdmin, QStringLiteral("000001"),
                                                              expertNamed(QStringLiteral("甲改的")), shownToA);
    QCOMPARE(kindOf(stale), QStringLiteral("forbidden"));
    QCOMPARE(stale.message(), QStringLiteral("该记录已被其他用户修改，请刷新后再试。"));
    // Nothing was overwritten, and A's cache now shows B's save.
    QCOMPARE(reg.program()->expertMsg.value(0, QStringLiteral("Name")), QStringLiteral("乙改的"));
    QCOMPARE(a->expertMsg.value(0, QStringLiteral("Name")), QStringLiteral("乙改的"));
    // Shown afresh, A's edit goes through.
    QVERIFY(rules::experts::modifyExpert(*a, kAdmin, QStringLiteral("000001"), expertNamed(QStringLiteral("甲改的")),
                                         a->expertMsg.row(0))
                .ok());
    // A project completed by two operators at once is completed once.
    {
        Work w(*a);
        w.insert(tables::projectMsg, {QStringLiteral("0001"), QStringLiteral("未完项目"), " ", " ", " ",
                                      kManager.account, " ", "0000", " ", " ", " ", QStringLiteral("未完成")});
        w.commit();
    }
    a->catchUp({data::tables::projectMsg.name});
    const rules::DrawnList drawn{{.id = QStringLiteral("000001")}};
    QVERIFY(
        rules::projects::completeProject(*a, kManager, QStringLiteral("0001"), QStringLiteral("未完项目"), drawn).ok());
    const rules::Outcome second =
        rules::projects::completeProject(*b, kManager, QStringLiteral("0001"), QStringLiteral("未完项目"), drawn);
    QCOMPARE(second.message(), QStringLiteral("该记录已被其他用户修改，请刷新后再试。"));
    QCOMPARE(reg.program()->linkProAppraise.count(), 1);
}

// An expert only ever in a draw's pool, deleted since: neither an expert
// added later nor an import gives his Id to anyone, while the expert the
// draw took is kept by the import.
void TestSharedRegister::idsNamedByDrawsNeverGivenAgain() {
    QFETCH(QString, engine);
    Register reg(engine);
    qputenv("QUORVA_ANCHOR_LOG", reg.dir.filePath(QStringLiteral("anchors.log")).toUtf8());
    auto store = reg.program();
    for (const QString& name : {QStringLiteral("乙"), QStringLiteral("丙")}) {
        rules::experts::ExpertEntry enabled = expertNamed(name);
        enabled.chosen[1] = 0; // "启用": a candidate of draws
        QVERIFY(rules::experts::addExpert(*store, kAdmin, enabled).ok());
    }
    rules::draws::PendingDraw d =
        rules::draws::makeDraw(*store, kManager, {{}, QStringLiteral("draft"), {}, {}}, {}, {}, testing::seedsFrom(1));
    QCOMPARE(d.record.pool, (QStringList{"000001", "000002", "000003"}));
    QVERIFY(rules::draws::confirmDraw(*store, d, {rules::DrawnExpert::of(*store, d.experts.row(0))}).ok());
    QVERIFY(rules::experts::deleteExperts(*store, kAdmin, {QStringLiteral("000003")}).ok());
    QVERIFY(rules::experts::addExpert(*store, kAdmin, expertNamed(QStringLiteral("丁"))).ok());
    QCOMPARE(store->expertMsg.lookup(QStringLiteral("Name"), QStringLiteral("丁"), QStringLiteral("Id")),
             QStringLiteral("000004"));

    // The import keeps 原有专家, whom the draw took; 乙, only in the pool, and
    // 丁, never drawn, go; the sheet's new expert comes after 丁.
    QList<QStringList> sheet{rules::transfer::importHeadings(), QStringList{QStringLiteral("新人")}};
    const rules::transfer::ImportRows rows =
        rules::transfer::importRows(sheet, rules::transfer::importStamp(QStringLiteral("管理员")));
    QVERIFY(rows.ok());
    const rules::Outcome uploaded = rules::transfer::uploadRegister(*store, rows.records);
    QVERIFY2(uploaded.ok(), qPrintable(uploaded.text()));
    const auto check = reg.program();
    const CachedTable& experts = check->expertMsg;
    QStringList after;
    for (qsizetype r = 0; r < experts.count(); ++r)
        after << experts.value(r, QStringLiteral("Id")) + QLatin1Char(' ') + experts.value(r, QStringLiteral("Name"))
                     + QLatin1Char(' ') + experts.value(r, QStringLiteral("Status"));
    QCOMPARE(after, (QStringList{"000001 原有专家 停用", "000005 新人 启用"}));
    qunsetenv("QUORVA_ANCHOR_LOG");
}

void TestSharedRegister::connectionCutInMiddleOfSave() {
    // The server ends the connection while a piece of work has written half
    // its rows: the save fails with the clear message and none of its rows
    // stay; the next piece of work connects again and succeeds.
    QUORVA_NEED_SERVER(cluster);
    Register reg(QStringLiteral("server"));
    auto store = reg.program();
    try {
        Work w(*store);
        for (int i = 0; i < 5; ++i)
            w.insert(tables::expertMsg, {w.idAfterHighest(tables::expertMsg, i + 1), QStringLiteral("半途%1").arg(i)});
        cluster->killConnections(reg.url);
        for (int i = 5; i < 10; ++i)
            w.insert(tables::expertMsg, {w.idAfterHighest(tables::expertMsg, 1), QStringLiteral("半途%1").arg(i)});
        w.commit();
        QFAIL("the cut connection must fail the save");
    } catch (const DbError& e) {
        QCOMPARE(e.kind(), DbError::Kind::Lost);
        QCOMPARE(rules::describe(e),
                 QStringLiteral("与数据库服务器的连接已断开，本次操作没有完成。下一次操作会重新连接。"));
    }
    QCOMPARE(reg.program()->expertMsg.count(), 1);
    const rules::Outcome again = rules::experts::addExpert(*store, kAdmin, expertNamed(QStringLiteral("重连后")));
    QVERIFY2(again.ok(), qPrintable(again.text()));
    QCOMPARE(reg.program()->expertMsg.count(), 2);
}

namespace {
// Another program changes the register under a draw: "deleted" deletes the
// expert, "stopped" sets him "停用", "import" uploads a sheet without him.
void changeRegister(DataStore& other, const QString& change, const QString& id) {
    if (change == QLatin1String("deleted")) {
        QVERIFY(rules::experts::deleteExperts(other, kAdmin, {id}).ok());
    } else if (change == QLatin1String("stopped")) {
        rules::experts::ExpertEntry stopped = expertNamed(other.expertMsg.lookup(QStringLiteral("Id"), id,
                                                                                 QStringLiteral("Name")));
        stopped.chosen[1] = 1; // "停用"
        const qsizetype row = other.expertMsg.find(QStringLiteral("Id"), id);
        QVERIFY(rules::experts::modifyExpert(other, kAdmin, id, stopped, other.expertMsg.row(row)).ok());
    } else {
        const QList<QStringList> sheet{rules::transfer::importHeadings(), QStringList{QStringLiteral("新来的")}};
        const rules::transfer::ImportRows rows =
            rules::transfer::importRows(sheet, rules::transfer::importStamp(QStringLiteral("管理员")));
        const rules::Outcome uploaded = rules::transfer::uploadRegister(other, rows.records);
        QVERIFY2(uploaded.ok(), qPrintable(uploaded.text()));
    }
}

// The experts the draw seated, as the list shows them.
rules::DrawnList seatsOf(const DataStore& store, const rules::draws::PendingDraw& d) {
    rules::DrawnList seats;
    for (const qsizetype row : d.seatRows)
        seats.push_back(rules::DrawnExpert::of(store, d.experts.row(row)));
    return seats;
}

rules::draws::PendingDraw randomDraw(DataStore& store, const QString& draft, quint64 seed) {
    rules::draws::DrawRequest request;
    request.kind = rules::draws::DrawKind::Random;
    request.wanted = 2;
    return rules::draws::makeDraw(store, kManager, {{}, draft, {}, {}}, {}, request, testing::seedsFrom(seed));
}
} // namespace

// A draw is shown in one program while another deletes, stops or imports
// the register without an expert the draw took: the confirmation, and a
// project saved with experts confirmed earlier, check the register inside
// their own piece of work and refuse naming him; nothing is linked or
// logged, and the refused draw's record says why.
void TestSharedRegister::takenExpertsCheckedWhenWritten_data() {
    QTest::addColumn<QString>("engine");
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("step");
    QTest::addColumn<QString>("why");
    for (const char* engine : {"file", "server"})
        for (const auto& [change, why] : {std::pair{"deleted", "已不在专家库中"}, std::pair{"stopped", "已停用"},
                                          std::pair{"import", ""}})
            for (const char* step : {"confirm", "save"})
                QTest::addRow("%s %s before %s", engine, change, step)
                    << engine << change << step << QString::fromUtf8(why);
}

void TestSharedRegister::takenExpertsCheckedWhenWritten() {
    QFETCH(QString, engine);
    QFETCH(QString, change);
    QFETCH(QString, step);
    QFETCH(QString, why);
    Register reg(engine);
    qputenv("QUORVA_ANCHOR_LOG", reg.dir.filePath(QStringLiteral("anchors.log")).toUtf8());
    auto a = reg.program();
    for (const QString& name : {QStringLiteral("乙"), QStringLiteral("丙")})
        QVERIFY(rules::experts::addExpert(*a, kAdmin, expertNamed(name)).ok());
    auto b = reg.program();

    rules::draws::PendingDraw d = randomDraw(*a, QStringLiteral("draft"), 7);
    QVERIFY(d.drawn());
    const rules::DrawnList picked = seatsOf(*a, d);
    const QString takenId = picked.front().id;
    const QString takenName = picked.front().name;
    const qsizetype logBefore = reg.program()->linkExpertSeldel.count();
    if (step == QLatin1String("save"))
        QVERIFY(rules::draws::confirmDraw(*a, d, picked).ok());
    const qsizetype logAtChange = reg.program()->linkExpertSeldel.count();
    changeRegister(*b, change, takenId);
    if (QTest::currentTestFailed())
        return;

    // An upload keeps him "停用" when history names him, else he is gone.
    const QString named = why.isEmpty() ? QStringLiteral("%1（%2，").arg(takenName, takenId)
                                        : QStringLiteral("%1（%2，%3）").arg(takenName, takenId, why);
    if (step == QLatin1String("confirm")) {
        const rules::Outcome confirmed = rules::draws::confirmDraw(*a, d, picked);
        QCOMPARE(kindOf(confirmed), QStringLiteral("refused"));
        QVERIFY2(confirmed.message().contains(named), qPrintable(confirmed.message()));
        QVERIFY(!d.open);
        QCOMPARE(reg.program()->linkExpertSeldel.count(), logBefore);
        const auto records = rules::draws::allRecords(*reg.program());
        QCOMPARE(records.back().outcome, rules::draws::kDiscarded);
        QVERIFY2(records.back().note.contains(named), qPrintable(records.back().note));
    } else {
        rules::projects::ProjectEntry entry;
        entry.name = QStringLiteral("评标项目");
        entry.creator = kManager.account;
        entry.draft = QStringLiteral("draft");
        const auto saved = rules::projects::saveNewProject(*a, entry, picked);
        QCOMPARE(kindOf(saved.outcome()), QStringLiteral("refused"));
        QVERIFY2(saved.outcome().message().contains(named), qPrintable(saved.outcome().message()));
        const auto check = reg.program();
        QCOMPARE(check->projectMsg.count(), 0);
        QCOMPARE(check->linkProAppraise.count(), 0);
        QCOMPARE(check->linkExpertSeldel.count(), logAtChange);
    }
    qunsetenv("QUORVA_ANCHOR_LOG");
}

// One program draws, confirms and saves projects while another uploads the
// register again and again: every project link and every draw logged names
// an expert the register still holds.
void TestSharedRegister::drawsDuringImportsLinkOnlyRegisteredExperts() {
    QFETCH(QString, engine);
    Register reg(engine);
    qputenv("QUORVA_ANCHOR_LOG", reg.dir.filePath(QStringLiteral("anchors.log")).toUtf8());
    {
        auto setup = reg.program();
        for (int i = 0; i < 8; ++i)
            QVERIFY(rules::experts::addExpert(*setup, kAdmin, expertNamed(QStringLiteral("专家%1").arg(i))).ok());
    }
    std::atomic<bool> drawing{true};
    const QStringList problems = runTogether(2, [&](int p) -> QString {
        auto store = reg.program();
        if (p == 1) {
            // Sheets of four experts each, every upload another four.
            for (int round = 0; drawing && round < 40; ++round) {
                QList<QStringList> sheet{rules::transfer::importHeadings()};
                for (int i = 0; i < 4; ++i)
                    sheet << QStringList{QStringLiteral("第%1轮专家%2").arg(round).arg(i)};
                const auto rows = rules::transfer::importRows(sheet, rules::transfer::importStamp(QStringLiteral("管理员")));
                const rules::Outcome o = rules::transfer::uploadRegister(*store, rows.records);
                if (o.failed())
                    return o.text();
                QThread::msleep(40); // an office uploads now and then, not without a pause
            }
            return QString();
        }
        // Drawing goes on until some projects are saved: under load the
        // uploads may refuse every draw for a while.
        for (int i = 0, saved = 0; i < 300 && (i < 25 || saved < 5); ++i) {
            store->catchUp({tables::expertMsg.name, tables::linkExpertSeldel.name, tables::drawRecord.name});
            const QString draft = QStringLiteral("draft%1").arg(i);
            rules::draws::PendingDraw d = randomDraw(*store, draft, quint64(100 + i));
            if (!d.drawn())
                continue;
            const rules::DrawnList picked = seatsOf(*store, d);
            if (!rules::draws::confirmDraw(*store, d, picked).ok())
                continue; // refused: the register changed under the draw
            rules::projects::ProjectEntry entry;
            entry.name = QStringLiteral("项目%1").arg(i);
            entry.creator = kManager.account;
            entry.draft = draft;
            const auto project = rules::projects::saveNewProject(*store, entry, picked);
            if (project.outcome().failed())
                return project.outcome().text();
            saved += project.ok() ? 1 : 0;
        }
        drawing = false;
        return QString();
    });
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    const auto check = reg.program();
    QSet<QString> registered;
    for (qsizetype r = 0; r < check->expertMsg.count(); ++r)
        registered.insert(check->expertMsg.value(r, QStringLiteral("Id")));
    for (const CachedTable* history : {&check->linkProAppraise, &check->linkExpertSeldel})
        for (qsizetype r = 0; r < history->count(); ++r)
            QVERIFY2(registered.contains(history->value(r, QStringLiteral("User_Id"))),
                     qPrintable(history->value(r, QStringLiteral("User_Id"))));
    QVERIFY(check->linkProAppraise.count() > 0);
    qunsetenv("QUORVA_ANCHOR_LOG");
}

// The connection to the server ends between the draw and its confirmation:
// the operator is told so, not that the log is too full.
void TestSharedRegister::confirmationAfterTheServerWentAway() {
    QUORVA_NEED_SERVER(cluster);
    Register reg(QStringLiteral("server"));
    qputenv("QUORVA_ANCHOR_LOG", reg.dir.filePath(QStringLiteral("anchors.log")).toUtf8());
    auto a = reg.program();
    QVERIFY(rules::experts::addExpert(*a, kAdmin, expertNamed(QStringLiteral("乙"))).ok());
    rules::draws::PendingDraw d = randomDraw(*a, QStringLiteral("draft"), 3);
    QVERIFY(d.drawn());
    // The database takes no connection any more, and the program's go.
    const QString name = reg.url.section(QStringLiteral("dbname="), 1).section(QLatin1Char(' '), 0, 0);
    {
        Database admin = Database::server(cluster->adminUrl());
        admin.exec(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS false").arg(name));
        admin.prepare(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = ?"))
            .bind(1, name)
            .run();
    }
    const rules::Outcome confirmed = rules::draws::confirmDraw(*a, d, seatsOf(*a, d));
    Database::server(cluster->adminUrl()).exec(QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS true").arg(name));
    QCOMPARE(kindOf(confirmed), QStringLiteral("failed"));
    const QStringList serverGone{QStringLiteral("与数据库服务器的连接已断开，本次操作没有完成。下一次操作会重新连接。"),
                                 QStringLiteral("无法连接数据库服务器，请检查数据库连接设置和网络。")};
    QVERIFY2(serverGone.contains(confirmed.message()), qPrintable(confirmed.message()));
    QCOMPARE(reg.program()->linkExpertSeldel.count(), 0);
    qunsetenv("QUORVA_ANCHOR_LOG");
}

QTEST_MAIN(TestSharedRegister)
#include "test_shared_register.moc"
