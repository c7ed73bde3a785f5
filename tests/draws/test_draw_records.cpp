// The draw records of a project: the view opened from the project details
// and from the two project editors, the check of every record as the file
// holds it (records edited, resealed or deleted behind the program's back),
// the print preview and the exported workbook with every record's hash and
// the chain's head, and the project sheet's lines naming the project's last
// record and the chain's head.
#include "draws/rules/DrawRules.h"
#include "DrawSeeds.h"
#include "TestApp.h"
#include "data/Database.h"
#include "draws/screens/FrmDrawRecords.h"
#include "projects/screens/FrmProList.h"
#include "draws/screens/DrawsScreens.h"
#include "projects/screens/ProjectsScreens.h"
#include "draws/rules/DrawCheck.h"
#include "draws/rules/DrawRecordReport.h"
#include "projects/rules/ProjectRules.h"
#include "sheets/SheetRenderer.h"
#include "sheets/XlsxReader.h"

#include <QFile>
#include <QFontMetricsF>
#include <QPointer>
#include <QPrinter>
#include <QRegularExpression>
#include <QTableWidget>
#include <cmath>

using namespace projects;
using draws::FrmDrawRecords;
using namespace rules::draws;
using Icon = shell::Prompter::Icon;

namespace {
const QStringList kNames{"赵一", "钱二", "孙三", "李四", "周五", "吴六", "郑七", "王八"}; // 000001 .. 000008
const QString kProject = QStringLiteral("滨江大桥");
const QString kEdited = QStringLiteral("记录内容与其散列值不符（记录被修改过）");
const QString kLink = QStringLiteral("与前一条记录的链接不符（前一条记录被修改或删除过）");

// The standard users, eight experts and the unfinished project 0001 of the
// client 市交通局, as the project manager; draws take seeds 4711, 4712, ...
struct Records {
    TestApp app;
    DrawTarget target{QStringLiteral("0001"), {}, QStringLiteral("市交通局"), {}};

    // What the chain of draw() holds.
    QStringList firstResult, firstSeedResult, secondResult, manualPool;
    QString firstSeed;

    Records() {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        for (const QString& name : kNames)
            b->addExpert(name);
        b->addProject(kProject, {{"client_name", "市交通局"}, {"NewStatus", "未完成"}});
        b->addProject(QStringLiteral("空项目"));
        b->finish();
        app.start(QStringLiteral("0002"));
        app.session().seeds = testing::seedsFrom(4711);
        registerProjectsScreens(app.host());
        draws::registerDrawsScreens(app.host());
    }

    static rules::Actor actor(const QString& account = QStringLiteral("0002")) {
        return {account, rules::Role::ProjectManager};
    }
    PendingDraw prepare(DrawKind kind, qint64 wanted = 0, qint64 alternates = 0, const rules::Actor& by = actor(),
                        const DrawTarget* other = nullptr) {
        DrawRequest request;
        request.kind = kind;
        request.wanted = wanted;
        request.alternates = alternates;
        return makeDraw(app.store(), by, other ? *other : target, {}, request, app.session().seeds);
    }
    rules::DrawnList expertsAt(const PendingDraw& d, const std::vector<qsizetype>& rows) {
        rules::DrawnList out;
        for (qsizetype r : rows)
            out.push_back(rules::DrawnExpert::of(app.store(), d.experts.row(r)));
        return out;
    }
    static void must(const rules::Outcome& o) {
        if (!o.ok()) {
            QTest::qFail(qPrintable(QStringLiteral("rule refused: ") + o.text()), __FILE__, __LINE__);
            throw MissingControl();
        }
    }

    // 000001-000003 a random draw of two seats and two alternates committed,
    // shown and left; 000004-000006 the same draw again, its seats
    // confirmed; 000007 a manual pick of the first candidate; 000008 a seat
    // of 000005 filled from its first alternate.
    void chain() {
        PendingDraw first = prepare(DrawKind::Random, 2, 2);
        must(discardDraw(app.store(), first));
        firstResult = first.record.result;
        firstSeed = first.record.seed;
        PendingDraw second = prepare(DrawKind::Random, 2, 2);
        rules::DrawnList seated = expertsAt(second, second.seatRows);
        must(confirmDraw(app.store(), second, seated));
        secondResult = second.record.result;
        PendingDraw manual = prepare(DrawKind::Manual);
        must(confirmDraw(app.store(), manual, expertsAt(manual, {manual.pool.rows.front()})));
        manualPool = manual.record.pool;
        must(fillFromAlternate(app.store(), actor(), target, seated).outcome());
    }

    // A random draw of one seat for `t`, committed, shown and confirmed by
    // the program of `store` (this one's, or a second program's on the file).
    void drawOne(data::DataStore& store, const DrawTarget& t) {
        PendingDraw d = makeDraw(store, actor(), t, {}, DrawRequest{.kind = DrawKind::Random, .wanted = 1},
                                 app.session().seeds);
        if (d.seatRows.empty())
            failMissing(QStringLiteral("seat"), "PendingDraw");
        must(confirmDraw(store, d, {rules::DrawnExpert::of(store, d.experts.row(d.seatRows.front()))}));
    }

    // Changes one value of a stored record in the file (or deletes the
    // record), as someone with the file and its key could, dropping the
    // triggers first; `reseal` also puts the hash of the changed values in
    // its place.
    void tamper(const QString& id, const QString& field, const QString& value, bool reseal) {
        {
            data::Database db(app.paths.database(), data::databaseKey());
            dropRecordGuards(db);
            if (field == QStringLiteral("DELETE")) {
                db.prepare(QStringLiteral("DELETE FROM draw_record WHERE Id = ?1")).bind(1, id).run();
                return;
            }
            db.prepare(QStringLiteral("UPDATE draw_record SET \"%1\" = ?1 WHERE Id = ?2").arg(field))
                .bind(1, value)
                .bind(2, id)
                .run();
        }
        if (!reseal)
            return;
        data::DataStore fresh(app.paths);
        fresh.catchUp({data::tables::drawRecord.name});
        const QString hash = hashOfValues(fresh.drawRecord.row(fresh.drawRecord.find(QStringLiteral("Id"), id)));
        data::Database db(app.paths.database(), data::databaseKey());
        db.prepare(QStringLiteral("UPDATE draw_record SET Hash = ?1 WHERE Id = ?2")).bind(1, hash).bind(2, id).run();
    }

    // The details of `projectId`, opened from the project list.
    shell::Screen* openDetails(const QString& projectId = QStringLiteral("0001")) {
        auto* list = static_cast<FrmProList*>(app.host().open(QStringLiteral("frmProList"), shell::NavState::ProList));
        const lists::WorkingList& rows = list->projects()->list();
        qsizetype row = -1;
        for (qsizetype r = 0; r < rows.count(); ++r)
            if (rows.key(r) == projectId)
                row = r;
        if (row < 0 || row >= lists::PagedList::kPageSize)
            failMissing(QStringLiteral("project ") + projectId, "row");
        clickNamed(list, QStringLiteral("labOP_1(%1)").arg(row));
        return app.host().current();
    }
    FrmDrawRecords* openFromDetails(const QString& projectId = QStringLiteral("0001")) {
        return openFrom(openDetails(projectId));
    }
    FrmDrawRecords* openFromModification() {
        app.session().chosenProjectId = target.projectId;
        return openFrom(app.host().open(QStringLiteral("frmProListUpd"), shell::NavState::ProListModify));
    }
    // Clicks "抽取记录" on `screen`: the view it opens.
    static FrmDrawRecords* openFrom(QWidget* screen) {
        const auto before = screen->findChildren<FrmDrawRecords*>();
        clickNamed(screen, QStringLiteral("cmdDrawRecords"));
        const auto after = screen->findChildren<FrmDrawRecords*>();
        for (FrmDrawRecords* v : after)
            if (!before.contains(v))
                return v;
        failMissing(QStringLiteral("frmDrawRecords"), "FrmDrawRecords");
    }
};

QString nameOf(const QString& expertId) { return kNames.value(expertId.toInt() - 1, expertId); }
QString namesOf(const QStringList& ids) {
    QStringList names;
    for (const QString& id : ids)
        names << nameOf(id);
    return names.join(QStringLiteral("、"));
}

// The records as the file holds them, read by a program of their own.
struct FileRecords {
    data::DataStore store;
    explicit FileRecords(const TestApp& app) : store(app.paths) { store.catchUp({data::tables::drawRecord.name}); }
    QString hashOf(const QString& id) const {
        return store.drawRecord.lookup(QStringLiteral("Id"), id, QStringLiteral("Hash"));
    }
    // The last row: the chain's head.
    QString lastId() const { return store.drawRecord.value(store.drawRecord.count() - 1, QStringLiteral("Id")); }
};

QString projectTemplate() {
    return qEnvironmentVariable("QUORVA_TEMPLATE_DIR") + QStringLiteral("/ProExpert_Plate.xlsx");
}

QTableWidget* tableOf(FrmDrawRecords* view) { return child<QTableWidget>(view, QStringLiteral("grdRecords")); }
QStringList rowOf(FrmDrawRecords* view, int row) {
    QStringList cells;
    QTableWidget* t = tableOf(view);
    for (int c = 0; c < t->columnCount(); ++c)
        cells << (t->item(row, c) ? t->item(row, c)->text() : QStringLiteral("<none>"));
    return cells;
}
QColor checkColor(FrmDrawRecords* view, int row) { return tableOf(view)->item(row, ColCheck)->foreground().color(); }

// Closes the view by its button: it is gone once deferred deletes ran.
void closeView(FrmDrawRecords* view) {
    QPointer<FrmDrawRecords> alive(view);
    clickNamed(view, QStringLiteral("cmdClose"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alive.isNull());
}
} // namespace

class TestDrawRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyKindListed_data();
    void everyKindListed();
    void newProjectDraftThenSaved();
    void tamperedFile_data();
    void tamperedFile();
    void projectWithoutRecords();
    void unreadableFileKeepsWhatWasRead();
    void previewRendersTheRecords();
    void exportReadsBack();
    void printedRecordsCarryHashes();
    void workbookPagesAndWrappedRows();
    void projectSheetCarriesChain_data();
    void projectSheetCarriesChain();
};

void TestDrawRecords::everyKindListed_data() {
    QTest::addColumn<bool>("fromDetails");
    QTest::newRow("project details") << true;
    QTest::newRow("modification editor") << false;
}

void TestDrawRecords::everyKindListed() {
    QFETCH(bool, fromDetails);
    Records f;
    PendingDraw random = f.prepare(DrawKind::Random, 2, 2);
    rules::DrawnList seated = f.expertsAt(random, random.seatRows);
    Records::must(confirmDraw(f.app.store(), random, seated));
    PendingDraw discarded = f.prepare(DrawKind::Random, 1, 0);
    Records::must(discardDraw(f.app.store(), discarded));
    PendingDraw roll = f.prepare(DrawKind::Roll);
    for (int i = 0; i < 3; ++i)
        rollTick(roll);
    rollStop(roll);
    Records::must(confirmDraw(f.app.store(), roll, f.expertsAt(roll, roll.seatRows)));
    // An account without a staff row is shown as the account.
    PendingDraw manual = f.prepare(DrawKind::Manual, 0, 0, Records::actor(QStringLiteral("0099")));
    Records::must(confirmDraw(f.app.store(), manual, f.expertsAt(manual, {manual.pool.rows.back()})));
    const QString removed = seated.front().id;
    Records::must(removeDrawn(f.app.store(), Records::actor(), f.target, seated, 0, QStringLiteral("专家谢绝参加")));
    Records::must(fillFromAlternate(f.app.store(), Records::actor(), f.target, seated).outcome());
    // A draw for another project is not listed.
    const DrawTarget other{QStringLiteral("0002"), {}, {}, {}};
    PendingDraw elsewhere = f.prepare(DrawKind::Random, 1, 0, Records::actor(), &other);
    Records::must(confirmDraw(f.app.store(), elsewhere, f.expertsAt(elsewhere, elsewhere.seatRows)));

    FrmDrawRecords* view = fromDetails ? f.openFromDetails() : f.openFromModification();
    QVERIFY(view->isVisible());
    QCOMPARE(view->windowModality(), Qt::WindowModal);
    QCOMPARE(view->windowTitle(), QStringLiteral("抽取记录"));
    QCOMPARE(labelText(view, QStringLiteral("labProject")), QStringLiteral("项目名称：") + kProject);
    QCOMPARE(tableOf(view)->rowCount(), 12);
    QCOMPARE(labelText(view, QStringLiteral("labSummary")), QStringLiteral("共 12 条记录，一致 12 条，不一致 0 条"));

    const QString avoidance =
        QStringLiteral("本项目已选：排除 0 人；回避单位（市交通局）：排除 0 人；近期已抽取：不限");
    const QStringList r = random.record.result;
    const QString stopped = roll.record.stopped;
    const QString picked = manual.record.chosen.value(0);
    auto hashes = [](const PendingDraw& d) {
        return QStringLiteral("候选名单散列值 %1…；种子散列值 %2…").arg(d.record.poolHash.left(16), d.record.seedHash.left(16));
    };
    const QString unwitnessed = QStringLiteral("（监督人未填，公开数值“”）");
    // Each random draw and roll: its commitment, the draw as shown, and what
    // became of it.
    const QList<QStringList> expected{
        {"000001", "经理乙", "抽取承诺：随机抽取", "无", avoidance, "", hashes(random), "", ""},
        {"000002", "经理乙", "随机抽取" + unwitnessed, "无", avoidance, "8",
         namesOf(r.mid(0, 2)) + QStringLiteral("；备选：") + namesOf(r.mid(2)), "", "已显示"},
        {"000003", "经理乙", "确认：抽取记录 000002", "", "", "", "", namesOf(r.mid(0, 2)), "已确认"},
        {"000004", "经理乙", "抽取承诺：随机抽取", "无", avoidance, "", hashes(discarded), "", ""},
        {"000005", "经理乙", "随机抽取" + unwitnessed, "无", avoidance, "8", namesOf(discarded.record.result), "",
         "已显示"},
        {"000006", "经理乙", "放弃：抽取记录 000005（重新抽取或放弃）", "", "", "", "", "", "已放弃"},
        {"000007", "经理乙", "抽取承诺：滚动按停", "无", avoidance, "", hashes(roll), "", ""},
        {"000008", "经理乙", "滚动按停" + unwitnessed, "无", avoidance, "8", nameOf(stopped), "", "已显示"},
        {"000009", "经理乙", "确认：抽取记录 000008", "", "", "", "", nameOf(stopped), "已确认"},
        {"000010", "0099", "手工抽取", "无", avoidance, "8", nameOf(picked), nameOf(picked), "已确认"},
        {"000011", "经理乙", "删除：专家谢绝参加", "", "", "", "", nameOf(removed), "已确认"},
        {"000012", "经理乙", "递补：抽取记录 000002 的第 1 名备选", "", "", "", nameOf(r.at(2)), nameOf(r.at(2)),
         "已确认"}};
    for (int row = 0; row < 12; ++row) {
        const QStringList cells = rowOf(view, row);
        QStringList shown = cells;
        shown.removeAt(ColTime);
        shown.removeLast(); // the check
        QCOMPARE(shown, expected.at(row));
        QVERIFY2(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                     .match(cells.at(ColTime))
                     .hasMatch(),
                 qPrintable(cells.at(ColTime)));
        QCOMPARE(cells.at(ColCheck), QStringLiteral("一致"));
        QCOMPARE(checkColor(view, row), QColor(Qt::black));
    }
    QVERIFY(f.app.prompter.shown.isEmpty());
    closeView(view);
}

void TestDrawRecords::newProjectDraftThenSaved() {
    Records f;
    shell::Screen* editor = f.app.host().open(QStringLiteral("frmNewPro"), shell::NavState::NewPro);
    typeInto(editor, QStringLiteral("txtDis(0)"), QStringLiteral("新建项目"));
    const DrawTarget draft{{}, f.app.session().targetNew.draft, {}, {}};
    PendingDraw d = f.prepare(DrawKind::Random, 1, 1, Records::actor(), &draft);
    Records::must(confirmDraw(f.app.store(), d, f.expertsAt(d, d.seatRows)));

    // Unsaved, the project's records are those of its token.
    FrmDrawRecords* view = Records::openFrom(editor);
    QCOMPARE(labelText(view, QStringLiteral("labProject")), QStringLiteral("项目名称：新建项目"));
    QCOMPARE(tableOf(view)->rowCount(), 3); // commitment, draw, confirmation
    QCOMPARE(rowOf(view, 1).value(ColKind), QStringLiteral("随机抽取（监督人未填，公开数值“”）"));
    for (int row = 0; row < 3; ++row)
        QCOMPARE(rowOf(view, row).value(ColCheck), QStringLiteral("一致"));
    closeView(view);

    // Saved, the draws move with it; the screen draws for a new token.
    clickNamed(editor, QStringLiteral("cmdSave"));
    QCOMPARE(f.app.prompter.lastText(), QStringLiteral("增加成功。"));
    view = Records::openFrom(editor);
    QCOMPARE(tableOf(view)->rowCount(), 0);
    closeView(view);
    view = f.openFromDetails(QStringLiteral("0003"));
    QCOMPARE(labelText(view, QStringLiteral("labProject")), QStringLiteral("项目名称：新建项目"));
    QCOMPARE(tableOf(view)->rowCount(), 4);
    QCOMPARE(rowOf(view, 0).value(ColId), QStringLiteral("000001"));
    const QStringList saved = rowOf(view, 3);
    QCOMPARE(saved.value(ColId), QStringLiteral("000004"));
    QCOMPARE(saved.value(ColKind), QStringLiteral("建项"));
    QCOMPARE(saved.value(ColPool), QString());
    QCOMPARE(saved.value(ColResult), QString());
    QCOMPARE(saved.value(ColChosen), QString()); // the draw was not put on the editor's list
    QCOMPARE(saved.value(ColCheck), QStringLiteral("一致"));
    QCOMPARE(labelText(view, QStringLiteral("labSummary")), QStringLiteral("共 4 条记录，一致 4 条，不一致 0 条"));
}

void TestDrawRecords::tamperedFile_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("field"); // DELETE deletes the record
    QTest::addColumn<QString>("value"); // {S1}: the seed of 000001, {R2x}: 000002 with its alternates swapped, {P-}
    QTest::addColumn<bool>("reseal");
    QTest::addColumn<QStringList>("shown"); // the records listed
    QTest::addColumn<QStringList>("checks"); // {R1} {R2} {R2x} {A1}: results and first alternate of 000002
    QTest::addColumn<QString>("summary");
    const QString ok = QStringLiteral("一致");
    // The chain (see Records::chain): 000001-000003 a random draw committed,
    // shown and left; 000004-000006 another committed, shown and confirmed;
    // 000007 a pick by hand; 000008 a fill.
    const QStringList all{"000001", "000002", "000003", "000004", "000005", "000006", "000007", "000008"};
    const QString replay = QStringLiteral("按种子重算的结果为 %1，记录的结果为 %2");
    const QString key = QStringLiteral("抽取密钥不是由程序种子、候选名单散列值和监督人数值得出的");
    const QString fill = QStringLiteral("递补的专家 {A1} 不是抽取记录 000005 的第 1 名备选");
    QTest::newRow("alternates reordered")
        << "000005"
        << "Result"
        << "{R2x}" << false << all
        << QStringList{ok, ok, ok, ok, kEdited + "；" + replay.arg("{R2}", "{R2x}"), ok, ok, fill}
        << "共 8 条记录，一致 6 条，不一致 2 条";
    QTest::newRow("reordered and resealed")
        << "000005"
        << "Result"
        << "{R2x}" << true << all << QStringList{ok, ok, ok, ok, replay.arg("{R2}", "{R2x}"), kLink, ok, fill}
        << "共 8 条记录，一致 5 条，不一致 3 条";
    QTest::newRow("key of another draw")
        << "000005"
        << "Seed"
        << "{S1}" << false << all
        << QStringList{ok, ok, ok, ok, kEdited + "；" + key + "；" + replay.arg("{R1}", "{R2}"), ok, ok, ok}
        << "共 8 条记录，一致 7 条，不一致 1 条";
    QTest::newRow("candidate taken out of the pool")
        << "000007"
        << "Pool"
        << "{P-}" << false << all
        << QStringList{ok, ok, ok, ok, ok, ok, kEdited + QStringLiteral("；候选名单与其散列值不符（候选名单被修改过）"), ok}
        << "共 8 条记录，一致 7 条，不一致 1 条";
    QTest::newRow("draw left made a confirmation")
        << "000003"
        << "Outcome"
        << "已确认" << false << all << QStringList{ok, ok, kEdited, ok, ok, ok, ok, ok}
        << "共 8 条记录，一致 7 条，不一致 1 条";
    QTest::newRow("middle record deleted")
        << "000005"
        << "DELETE"
        << "" << false << QStringList{"000001", "000002", "000003", "000004", "000006", "000007", "000008"}
        << QStringList{ok,
                       ok,
                       ok,
                       ok,
                       QStringLiteral("与前一条记录 000004 之间缺少记录；") + kLink
                           + QStringLiteral("；所指的抽取记录 000005 不存在或不是已显示的抽取"),
                       ok,
                       QStringLiteral("递补所依据的抽取记录 000005 不存在")}
        << "共 7 条记录，一致 5 条，不一致 2 条";
    QTest::newRow("first record deleted")
        << "000001"
        << "DELETE"
        << "" << false << QStringList{"000002", "000003", "000004", "000005", "000006", "000007", "000008"}
        << QStringList{QStringLiteral("记录链不是从第 1 条开始（前面的记录被删除了）；") + kLink
                           + QStringLiteral("；抽取前的承诺记录 000001 不存在"),
                       ok, ok, ok, ok, ok, ok}
        << "共 7 条记录，一致 6 条，不一致 1 条";
}

void TestDrawRecords::tamperedFile() {
    QFETCH(QString, id);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, reseal);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, checks);
    QFETCH(QString, summary);
    Records f;
    f.chain();
    QStringList swapped = f.secondResult;
    swapped.swapItemsAt(2, 3);
    QVERIFY(f.firstResult != f.secondResult);
    const auto expand = [&](QString text) {
        return text.replace(QStringLiteral("{R1}"), joinIds(f.firstResult))
            .replace(QStringLiteral("{R2x}"), joinIds(swapped))
            .replace(QStringLiteral("{R2}"), joinIds(f.secondResult))
            .replace(QStringLiteral("{A1}"), f.secondResult.at(2))
            .replace(QStringLiteral("{S1}"), f.firstSeed)
            .replace(QStringLiteral("{P-}"), joinIds(f.manualPool.mid(0, f.manualPool.size() - 1)));
    };
    // The program has read the records before they were changed; the view
    // reads them again when it opens.
    shell::Screen* details = f.openDetails();
    FrmDrawRecords* before = Records::openFrom(details);
    QCOMPARE(labelText(before, QStringLiteral("labSummary")), QStringLiteral("共 8 条记录，一致 8 条，不一致 0 条"));
    closeView(before);

    f.tamper(id, field, expand(value), reseal);
    FrmDrawRecords* view = Records::openFrom(details);
    QTableWidget* t = tableOf(view);
    QCOMPARE(t->rowCount(), shown.size());
    for (int row = 0; row < shown.size(); ++row) {
        QCOMPARE(t->item(row, ColId)->text(), shown.at(row));
        const QString check = expand(checks.at(row));
        QCOMPARE(t->item(row, ColCheck)->text(), check);
        QCOMPARE(checkColor(view, row), check == QStringLiteral("一致") ? QColor(Qt::black) : QColor(255, 0, 0));
    }
    if (field == QStringLiteral("Outcome"))
        QCOMPARE(t->item(int(shown.indexOf(id)), ColOutcome)->text(), QStringLiteral("已确认"));
    QCOMPARE(labelText(view, QStringLiteral("labSummary")), summary);
    QVERIFY(f.app.prompter.shown.isEmpty());
}

void TestDrawRecords::projectWithoutRecords() {
    Records f;
    f.chain();
    FrmDrawRecords* view = f.openFromDetails(QStringLiteral("0002"));
    QCOMPARE(labelText(view, QStringLiteral("labProject")), QStringLiteral("项目名称：空项目"));
    QCOMPARE(tableOf(view)->rowCount(), 0);
    QCOMPARE(labelText(view, QStringLiteral("labSummary")), QStringLiteral("共 0 条记录，一致 0 条，不一致 0 条"));
    for (const char* button : {"cmdPreview", "cmdExcel"}) {
        clickNamed(view, QString::fromLatin1(button));
        QCOMPARE(f.app.prompter.shown.size(), 1);
        QCOMPARE(f.app.prompter.lastText(), QStringLiteral("该项目还没有抽取记录。"));
        QCOMPARE(f.app.prompter.lastIcon(), Icon::Information);
        f.app.prompter.clear();
    }
}

void TestDrawRecords::unreadableFileKeepsWhatWasRead() {
    Records f;
    f.chain();
    shell::Screen* details = f.openDetails();
    {
        data::Database db(f.app.paths.database(), data::databaseKey());
        db.exec(QStringLiteral("DROP TABLE draw_record"));
    }
    FrmDrawRecords* view = Records::openFrom(details);
    QCOMPARE(f.app.prompter.shown.size(), 1);
    QCOMPARE(f.app.prompter.lastIcon(), Icon::Critical);
    QVERIFY(!f.app.prompter.lastText().isEmpty());
    // The records read before stay listed, with their checks.
    QCOMPARE(tableOf(view)->rowCount(), 8);
    QCOMPARE(labelText(view, QStringLiteral("labSummary")), QStringLiteral("共 8 条记录，一致 8 条，不一致 0 条"));
}

void TestDrawRecords::previewRendersTheRecords() {
    Records f;
    f.chain();
    FrmDrawRecords* view = f.openFromDetails();
    clickNamed(view, QStringLiteral("cmdPreview"));
    QCOMPARE(f.app.prompter.last().kind, ScriptedPrompter::Kind::Preview);
    QCOMPARE(f.app.prompter.last().caption, QStringLiteral("打印预览 - 滨江大桥 抽取记录"));
    QCOMPARE(f.app.prompter.lastLayout.orientation(), QPageLayout::Landscape);
    // The preview paints on a printer; a PDF printer shows what it printed.
    const QString pdf = f.app.paths.file(QStringLiteral("preview.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    f.app.prompter.lastPaint(&printer);
    QVERIFY(QFileInfo(pdf).size() > 1000);
    QCOMPARE(f.app.prompter.shown.size(), 1); // nothing failed

    // The page: title and table carry ink, every column on it.
    const sheets::Workbook book = buildDrawRecordWorkbook(kProject, view->records());
    const sheets::SheetRenderer renderer(*book.sheetAt(0));
    QCOMPARE(renderer.pageCount(), 2); // eight records, each with its hash below it
    QCOMPARE(renderer.pageInfo(0).lastCol, kRecordColumns - 1);
    const QImage page = renderer.renderPage(0, 72);
    QVERIFY(inkIn(page, QRect(page.width() / 3, 50, page.width() / 3, 40)) > 0.005);
    QVERIFY(inkIn(page, QRect(30, 80, page.width() - 60, 150)) > 0.01);
}

void TestDrawRecords::exportReadsBack() {
    Records f;
    f.chain();
    f.tamper(QStringLiteral("000007"), QStringLiteral("Pool"), QStringLiteral("000001"), false);
    FrmDrawRecords* view = f.openFromDetails();
    f.app.prompter.text(QStringLiteral("抽取记录"));
    clickNamed(view, QStringLiteral("cmdExcel"));
    const QString path = f.app.paths.file(QStringLiteral("抽取记录.xlsx"));
    QCOMPARE(f.app.prompter.lastText(), path + QStringLiteral("文件生成成功。"));
    QCOMPARE(f.app.prompter.lastIcon(), Icon::Information);
    auto book = sheets::openXlsx(path);
    QVERIFY2(book.ok(), qPrintable(book.outcome().text()));
    const sheets::Sheet* s = book.value().sheetAt(0);
    QCOMPARE(s->value(0, 0), QStringLiteral("滨江大桥 抽取记录"));
    QCOMPARE(s->value(1, 0), QStringLiteral("共 8 条记录，一致 7 条，不一致 1 条"));
    for (int c = 0; c < kRecordColumns; ++c)
        QCOMPARE(s->value(kRecordHeadingRow, c), recordHeadings().at(c));
    QVERIFY(s->pageSetup().printTitleRows == (sheets::RowSpan{kRecordHeadingRow, kRecordHeadingRow}));
    QCOMPARE(s->pageSetup().orientation, sheets::Orientation::Landscape);
    // One row per record, as the view shows it (its hash below it), then the
    // chain's head.
    QTableWidget* t = tableOf(view);
    for (int row = 0; row < 8; ++row) {
        const int at = recordRowAt(row);
        for (int c = 0; c < kRecordColumns; ++c)
            QCOMPARE(s->value(at, c), t->item(row, c)->text());
        QVERIFY(s->format(at, ColConditions).wrapText);
        const QColor colour = s->format(at, ColCheck).fontColor;
        QCOMPARE(colour.isValid() && colour == QColor(255, 0, 0), row == 6);
    }
    QCOMPARE(s->value(recordRowAt(8), 0), QString());
    QCOMPARE(s->rowCount(), recordRowAt(8) + 3);
}

// The printed records carry each record's hash, below it and across the
// page, and the chain's head at the end, as the file holds them; the view
// has the hash at hand on the record's Id.
void TestDrawRecords::printedRecordsCarryHashes() {
    Records f;
    f.drawOne(f.app.store(), f.target);
    f.drawOne(f.app.store(), f.target);
    f.drawOne(f.app.store(), {QStringLiteral("0002"), {}, {}, {}});
    FrmDrawRecords* view = f.openFromDetails();
    f.app.prompter.text(QStringLiteral("抽取记录"));
    clickNamed(view, QStringLiteral("cmdExcel"));
    const QString path = f.app.paths.file(QStringLiteral("抽取记录.xlsx"));
    QCOMPARE(f.app.prompter.lastText(), path + QStringLiteral("文件生成成功。"));
    auto book = sheets::openXlsx(path);
    QVERIFY2(book.ok(), qPrintable(book.outcome().text()));
    const sheets::Sheet* s = book.value().sheetAt(0);

    const FileRecords file(f.app);
    QTableWidget* t = tableOf(view);
    QCOMPARE(t->rowCount(), 6); // commitment, draw and confirmation, twice
    for (int row = 0; row < t->rowCount(); ++row) {
        const int at = recordRowAt(row);
        const QString id = t->item(row, ColId)->text();
        QCOMPARE(s->value(at, ColId), id);
        const QString hash = file.hashOf(id);
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9a-f]{64}$")).match(hash).hasMatch(), qPrintable(hash));
        QCOMPARE(s->value(at + 1, 0), QStringLiteral("记录 %1 的散列值：%2").arg(id, hash));
        QVERIFY((s->mergeAt(at + 1, 0) == sheets::CellRange{at + 1, 0, at + 1, kRecordColumns - 1}));
        QVERIFY(!s->format(at + 1, 0).wrapText);
        QCOMPARE(t->item(row, ColId)->toolTip(), s->value(at + 1, 0));
    }
    // The head is the other project's record, drawn last.
    const int end = recordRowAt(t->rowCount());
    QCOMPARE(file.lastId(), QStringLiteral("000009"));
    QCOMPARE(s->value(end + 1, 0),
             QStringLiteral("抽取记录链末端：%1  %2").arg(file.lastId(), file.hashOf(file.lastId())));
    QCOMPARE(s->value(end + 2, 0), QStringLiteral("（可用 quorva-admin verify-draws --anchors 核对）"));
    QCOMPARE(s->rowCount(), end + 3);
}

void TestDrawRecords::workbookPagesAndWrappedRows() {
    // Sixty records with the longest texts a record shows.
    ProjectRecords records;
    for (int k = 1; k <= 60; ++k) {
        RecordRow row;
        row.cells =
            QStringList{QStringLiteral("%1").arg(k, 6, 10, QLatin1Char('0')),
                        QStringLiteral("2026-03-01 09:%1:00").arg(k % 60, 2, 10, QLatin1Char('0')),
                        QStringLiteral("经理乙"),
                        k % 3 ? QStringLiteral("随机抽取") : QStringLiteral("递补：抽取记录 000012 的第 3 名备选"),
                        QStringLiteral("专家类别：技术专家（0001）；参评类别：工程类（0002）；参评专业：桥梁与隧道"
                                       "（0003）；省份：四川省（23）；专家性质：正式；专家星级：至少3星"),
                        QStringLiteral("本项目已选：排除 3 人；回避单位（市交通局、蜀道建设集团有限公司、"
                                       "川交路桥有限责任公司）：排除 12 人；近 30 天内已抽取：排除 4 人"),
                        QStringLiteral("117"),
                        QStringLiteral("赵一、钱二、孙三、李四、周五；备选：吴六、郑七、王八"),
                        QStringLiteral("赵一、钱二、孙三、李四、周五"),
                        QStringLiteral("已确认"),
                        k % 4 ? QStringLiteral("一致")
                              : kEdited
                                    + QStringLiteral("；按种子重算的结果为 000119,000061,000015,000101，记录的结果为 "
                                                     "000172,000145,000081,000033；选定的专家 000119,000061,000015 "
                                                     "不在抽取结果中；")
                                    + kLink};
        row.consistent = k % 4 != 0;
        records.rows.push_back(row);
    }
    const sheets::Workbook book = buildDrawRecordWorkbook(kProject, records);
    const sheets::Sheet& sheet = *book.sheetAt(0);
    const sheets::SheetRenderer renderer(sheet);
    QVERIFY(renderer.pageCount() > 1);
    for (int p = 0; p < renderer.pageCount(); ++p) {
        const sheets::PageInfo info = renderer.pageInfo(p);
        QCOMPARE(info.firstCol, 0); // one page wide
        QCOMPARE(info.lastCol, kRecordColumns - 1);
        QCOMPARE(info.repeatsTitleRows, p > 0);
    }
    // The last page ends with the chain's head and the note below the last record's hash.
    QCOMPARE(renderer.pageInfo(renderer.pageCount() - 1).lastRow, recordRowAt(60) + 2);
    QCOMPARE(sheet.value(recordRowAt(60) + 1, 0), QStringLiteral("抽取记录链中还没有记录"));

    // Every wrapped text fits the height of its row, as the renderer lays it
    // out (at word boundaries, or anywhere in a word wider than the cell): in
    // points, less the cell's padding.
    QFont font;
    font.setFamilies({QStringLiteral("宋体"), QStringLiteral("Noto Serif CJK SC")});
    font.setPointSizeF(sheet.format(kRecordFirstRow, ColConditions).fontSize);
    QImage device(10, 10, QImage::Format_RGB32);
    device.setDotsPerMeterX(2835); // 72 dpi: a pixel is a point
    device.setDotsPerMeterY(2835);
    const QFontMetricsF metrics(font, &device);
    for (int row = recordRowAt(0); row < recordRowAt(4); row += 2)
        for (int c = 0; c < kRecordColumns; ++c) {
            const double width = std::round(sheet.columnWidth(c) * 7 + 5) * 0.75 - 3;
            const double height = sheets::wrappedTextHeight(sheet.value(row, c), font, width, &device) + 2;
            QVERIFY2(
                height <= sheet.rowHeight(row),
                qPrintable(
                    QStringLiteral("row %1 column %2: %3 > %4").arg(row).arg(c).arg(height).arg(sheet.rowHeight(row))));
        }
    // A hash line holds its 64 digits on one line, well within the page.
    QFont small = font;
    small.setPointSizeF(sheet.format(recordRowAt(0) + 1, 0).fontSize);
    double pageWidth = 0;
    for (int c = 0; c < kRecordColumns; ++c)
        pageWidth += std::round(sheet.columnWidth(c) * 7 + 5) * 0.75;
    const QString hashLine = recordHashText(QStringLiteral("000001"), QString(64, QLatin1Char('f')));
    QVERIFY(QFontMetricsF(small, &device).horizontalAdvance(hashLine) < pageWidth / 2);
    QVERIFY(!sheet.format(recordRowAt(0) + 1, 0).wrapText);
    QVERIFY(QFontMetricsF(small, &device).lineSpacing() + 2 <= sheet.rowHeight(recordRowAt(0) + 1));
    // A row of short texts stays one line high.
    ProjectRecords one;
    one.rows.push_back({QStringList{"000001", "", "经理乙", "建项", "", "", "", "", "", "已确认", "一致"}, true});
    const double single = buildDrawRecordWorkbook(kProject, one).sheetAt(0)->rowHeight(recordRowAt(0));
    QVERIFY(single >= metrics.lineSpacing() + 2);
    QVERIFY(single < 2 * metrics.lineSpacing());
}

// The project sheet, printed or exported from the project editors, names the
// last record of the project (an unsaved one's: its token's) and the chain's
// head when it is printed, as the file holds them, below the experts; a
// project without records says so.
void TestDrawRecords::projectSheetCarriesChain_data() {
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("projectLine"); // {LAST}: the Id of the project's last record, as read from the file
    QTest::addColumn<QString>("headLine"); // {HEAD}: "<Id>  <Hash>" of the file's last record
    const QString last = QStringLiteral("本项目最后一条抽取记录：{LAST}");
    const QString head = QStringLiteral("抽取记录链末端：{HEAD}");
    const QString none = QStringLiteral("本项目没有抽取记录");
    QTest::newRow("own records") << "frmProListUpd"
                                 << "own" << last << head;
    QTest::newRow("own records, the chain went on elsewhere") << "frmProListUpd"
                                                              << "own, elsewhere" << last << head;
    QTest::newRow("another program drew since the screen opened") << "frmProListUpd"
                                                                   << "own, program" << last << head;
    QTest::newRow("unsaved project, its token's records") << "frmNewPro"
                                                          << "own, draft" << last << head;
    QTest::newRow("unsaved project without records") << "frmNewPro"
                                                     << "own" << none << head;
    QTest::newRow("no record in the chain") << "frmNewPro"
                                            << "" << none << QStringLiteral("抽取记录链中还没有记录");
}

void TestDrawRecords::projectSheetCarriesChain() {
    QFETCH(QString, screen);
    QFETCH(QString, setup);
    QFETCH(QString, projectLine);
    QFETCH(QString, headLine);
    if (!QFile::exists(projectTemplate()))
        QSKIP("the template workbook is built with the application (QUORVA_TEMPLATE_DIR)");
    Records f;
    QVERIFY(QFile::copy(projectTemplate(), f.app.paths.file(data::AppPaths::projectTemplateName())));
    const QStringList steps = setup.split(QStringLiteral(", "), Qt::SkipEmptyParts);
    if (steps.contains(QStringLiteral("own")))
        f.drawOne(f.app.store(), f.target);
    shell::Screen* editor = nullptr;
    DrawTarget owner; // the project whose last record is printed
    QString expert; // the one drawn expert on the sheet
    if (screen == QStringLiteral("frmProListUpd")) {
        f.app.session().chosenProjectId = f.target.projectId;
        editor = f.app.host().open(screen, shell::NavState::ProListModify);
        expert = kNames.at(0);
        f.app.session().drawnUpd.push_back({.id = QStringLiteral("000001"), .name = expert});
        owner.projectId = f.target.projectId;
    } else {
        editor = f.app.host().open(screen, shell::NavState::NewPro);
        typeInto(editor, QStringLiteral("txtDis(0)"), QStringLiteral("新建项目"));
        expert = kNames.at(1);
        f.app.session().drawnNew.push_back({.id = QStringLiteral("000002"), .name = expert});
        owner.draft = f.app.session().targetNew.draft;
    }
    if (steps.contains(QStringLiteral("draft")))
        f.drawOne(f.app.store(), owner);
    const DrawTarget other{QStringLiteral("0002"), {}, {}, {}};
    if (steps.contains(QStringLiteral("elsewhere")))
        f.drawOne(f.app.store(), other);
    if (steps.contains(QStringLiteral("program"))) {
        // A second program on the file draws for another project; this one
        // has not read those records when the sheet is asked for.
        data::DataStore second(f.app.paths);
        second.LoadAll();
        f.drawOne(second, other);
    }

    f.app.prompter.text(QStringLiteral("项目表"));
    clickNamed(editor, QStringLiteral("cmdExcel"));
    QCOMPARE(f.app.prompter.unexpected, 0);
    const QString path = f.app.paths.file(QStringLiteral("项目表.xlsx"));
    QCOMPARE(f.app.prompter.lastText(), path + QStringLiteral("文件生成成功。"));
    QCOMPARE(f.app.prompter.shown.size(), 2); // the name asked, the success: nothing else was said
    auto book = sheets::openXlsx(path);
    QVERIFY2(book.ok(), qPrintable(book.outcome().text()));
    const sheets::Sheet* s = book.value().sheetAt(0);

    // The lines as the file holds the records now.
    const FileRecords file(f.app);
    const std::vector<DrawRecord> own = projectRecords(file.store, owner);
    QCOMPARE(projectLine.contains(QStringLiteral("{LAST}")), !own.empty());
    if (!own.empty())
        projectLine.replace(QStringLiteral("{LAST}"), own.back().id);
    QCOMPARE(headLine.contains(QStringLiteral("{HEAD}")), file.store.drawRecord.count() > 0);
    if (file.store.drawRecord.count() > 0)
        headLine.replace(QStringLiteral("{HEAD}"), file.lastId() + QStringLiteral("  ") + file.hashOf(file.lastId()));
    if (steps.contains(QStringLiteral("elsewhere")) || steps.contains(QStringLiteral("program")))
        QVERIFY(file.lastId() != own.back().id);

    // One expert in row 15; the chain lines below it (the project's line and
    // the note, then the head's line across B:T); then the template's gap and
    // the signatures, still within what is printed.
    QCOMPARE(s->value(14, 2), expert);
    QCOMPARE(s->value(15, 1), projectLine);
    QCOMPARE(s->value(15, 8), QStringLiteral("（可用 quorva-admin verify-draws --anchors 核对）"));
    QCOMPARE(s->value(16, 1), headLine);
    QVERIFY((s->mergeAt(16, 1) == sheets::CellRange{16, 1, 16, 19}));
    QCOMPARE(s->value(17, 1), QString());
    QCOMPARE(s->value(18, 1), QStringLiteral("抽取人（签字）："));
    QVERIFY(s->pageSetup().printArea && s->pageSetup().printArea->lastRow == 21);
}

QTEST_MAIN(TestDrawRecords)
#include "test_draw_records.moc"
