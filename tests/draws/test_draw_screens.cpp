// Draws through the screens, as a project manager makes them: the bidders
// typed on the project set their experts aside, a random draw shows its seats
// and its alternates in order, a draw that is not taken is recorded as
// discarded, a removed expert's seat is filled from the alternates in one
// click, and every step leaves a record that checks out.
#include "DrawSeeds.h"
#include "ScriptedPrompter.h"
#include "TestApp.h"
#include "lists/ElidedLabel.h"
#include "draws/screens/FrmNewProSelExpert.h"
#include "draws/screens/DrawsScreens.h"
#include "projects/screens/ProjectsScreens.h"
#include "draws/rules/DrawCheck.h"
#include "draws/rules/DrawRules.h"
#include "projects/rules/ProjectRules.h"

#include <QComboBox>
#include <QPlainTextEdit>

using namespace projects;
using draws::FrmNewProSelExpert;
using rules::draws::DrawKind;
using rules::draws::DrawRecord;

namespace {
const QString kNewPro = QStringLiteral("frmNewPro");
const QString kDraw = QStringLiteral("frmNewProSelExpert");

// Twelve enabled experts 000001..000012; 000001 works for the client
// "市交通局", 000002 for the bidder "ABC有限公司(北京)" (written full-width in
// the register), the others for "其他单位".
struct Office {
    TestApp app;
    Office() {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        for (int i = 1; i <= 12; ++i) {
            const QString company = i == 1   ? QStringLiteral("市交通局")
                                    : i == 2 ? QStringLiteral("ＡＢＣ有限公司（北京）")
                                             : QStringLiteral("其他单位");
            b->addExpert(QStringLiteral("专家%1").arg(i), {{"Company_name", company}});
        }
        b->finish();
        app.start(QStringLiteral("0002"));
        app.session().seeds = testing::seedsFrom(77);
        app.prompter.answerFormsWith({}); // no witness's value
        registerProjectsScreens(app.host());
        draws::registerDrawsScreens(app.host());
    }
    shell::Screen* newPro() { return app.host().open(kNewPro, shell::NavState::NewPro); }
    FrmNewProSelExpert* drawing() { return static_cast<FrmNewProSelExpert*>(app.host().current()); }
    // The new project with its client and bidders, then the drawing screen.
    FrmNewProSelExpert* openDrawing() {
        shell::Screen* s = newPro();
        typeInto(s, QStringLiteral("txtDis(0)"), QStringLiteral("大桥工程"));
        typeInto(s, QStringLiteral("txtDis(2)"), QStringLiteral("市交通局"));
        child<QPlainTextEdit>(s, QStringLiteral("txtBidders"))->setPlainText(QStringLiteral(" ABC有限公司(北京) \n"));
        clickNamed(s, QStringLiteral("cmdSelExpert"));
        return drawing();
    }
    void randomDraw(FrmNewProSelExpert* d, int seats, int alternates) {
        child<QComboBox>(d, QStringLiteral("com_Type"))->setCurrentIndex(FrmNewProSelExpert::Random);
        typeInto(d, QStringLiteral("txtNum"), QString::number(seats));
        typeInto(d, QStringLiteral("txtAlt"), QString::number(alternates));
        clickNamed(d, QStringLiteral("cmdSearch"));
    }
    void confirmAll(FrmNewProSelExpert* d) {
        for (qsizetype r = 0; r < qMin<qsizetype>(10, d->candidates()->list().count()); ++r)
            child<QCheckBox>(d, QStringLiteral("chk(%1)").arg(r))->setChecked(true);
        clickNamed(d, QStringLiteral("cmd_OK"));
    }
    std::vector<DrawRecord> records() { return rules::draws::allRecords(app.store()); }
    void expectAllConsistent() {
        for (const rules::draws::RecordCheck& c : rules::draws::checkRecords(app.store().drawRecord))
            QVERIFY2(c.ok(), qPrintable(c.id + QLatin1Char(' ') + c.text()));
    }
    QStringList drawnIds() const {
        QStringList ids;
        for (const rules::DrawnExpert& e : const_cast<TestApp&>(app).session().drawnNew)
            ids << e.id;
        return ids;
    }
};
} // namespace

class TestDrawScreens : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void randomDrawWithAlternatesAndAvoidance();
    void drawsNotTakenAreRecordedDiscarded_data();
    void drawsNotTakenAreRecordedDiscarded();
    void removalWithReasonAndFillFromAlternate();
    void removalCancelledAtReasonChangesNothing();
    void bidderTypedOnUnfinishedProjectIsStored();
    void commitmentAndWitnessComeFirst_data();
    void commitmentAndWitnessComeFirst();
    void programEndingWithADrawOnScreen();
};

void TestDrawScreens::randomDrawWithAlternatesAndAvoidance() {
    Office o;
    FrmNewProSelExpert* d = o.openDrawing();
    o.randomDraw(d, 3, 2);
    // The client's and the bidder's experts stand aside: 10 of 12 remain.
    const QString pool = labelText(d, QStringLiteral("labPool"));
    QVERIFY2(pool.contains(QStringLiteral("符合条件 12 人，回避后候选 10 人")), qPrintable(pool));
    QVERIFY2(pool.contains(QStringLiteral("回避单位（市交通局、ABC有限公司(北京)）：排除 2 人")), qPrintable(pool));
    const DrawRecord& pending = d->pending().record;
    QCOMPARE(pending.result.size(), 5);
    QVERIFY(!pending.result.contains(QStringLiteral("000001")) && !pending.result.contains(QStringLiteral("000002")));
    // The list shows the three seats; the two alternates are named in order.
    QCOMPARE(d->candidates()->list().count(), 3);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(d->candidates()->list().key(i), pending.result.at(i));
    const QString alternates = labelText(d, QStringLiteral("labAlternateList"));
    const auto nameOf = [&](const QString& id) {
        return o.app.store().expertMsg.lookup(QStringLiteral("Id"), id, QStringLiteral("Name"));
    };
    QCOMPARE(alternates, QStringLiteral("备选专家（按递补顺序）：1. %1  2. %2")
                             .arg(nameOf(pending.result.at(3)), nameOf(pending.result.at(4))));

    o.confirmAll(d);
    QCOMPARE(o.app.host().current()->objectName(), kNewPro);
    QCOMPARE(o.drawnIds(), pending.result.mid(0, 3));
    // The commitment shown before the draw, the draw as shown, and the
    // confirmation of the seats taken.
    const std::vector<DrawRecord> records = o.records();
    QCOMPARE(records.size(), size_t(3));
    QCOMPARE(records[0].kind, DrawKind::Commit);
    QCOMPARE(records[1].kind, DrawKind::Random);
    QCOMPARE(records[1].outcome, rules::draws::kShown);
    QCOMPARE(records[1].result, pending.result);
    QCOMPARE(records[2].kind, DrawKind::Confirm);
    QCOMPARE(records[2].outcome, rules::draws::kConfirmed);
    QCOMPARE(records[2].chosen, pending.result.mid(0, 3));
    QCOMPARE(records[2].earlier, QStringList{records[1].id});
    for (const DrawRecord& r : records) {
        QCOMPARE(r.projectId, QString());
        QCOMPARE(r.draft, o.app.session().targetNew.draft);
    }
    QCOMPARE(o.app.store().linkExpertSeldel.count(), 3);
    // The project screen names the next alternate.
    QCOMPARE(labelText(o.app.host().current(), QStringLiteral("labAlternates")),
             QStringLiteral("下一名备选：%1").arg(nameOf(pending.result.at(3))));
    // A very long name there is cut, whole in the tooltip, and never widens
    // the screen (and with it the main window).
    QWidget* editor = o.app.host().current();
    const int width = editor->minimumSizeHint().width();
    auto* next = editor->findChild<lists::ElidedLabel*>(QStringLiteral("labAlternates"));
    QVERIFY(next);
    const QString longName = QStringLiteral("下一名备选：") + QString(200, QChar(u'长'));
    next->setCellText(longName);
    editor->resize(1000, 700);
    editor->layout()->activate();
    QCOMPARE(editor->minimumSizeHint().width(), width);
    QVERIFY(next->isElided());
    QCOMPARE(next->toolTip(), longName);
    o.expectAllConsistent();
}

void TestDrawScreens::drawsNotTakenAreRecordedDiscarded_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("leave"); // how the operator leaves the draw
    QTest::newRow("random, drawn again") << int(FrmNewProSelExpert::Random) << "again";
    QTest::newRow("random, back") << int(FrmNewProSelExpert::Random) << "back";
    QTest::newRow("random, another screen") << int(FrmNewProSelExpert::Random) << "away";
    QTest::newRow("roll, back after stop") << int(FrmNewProSelExpert::Roll) << "back";
    QTest::newRow("roll, another screen while rolling") << int(FrmNewProSelExpert::Roll) << "away";
}

void TestDrawScreens::drawsNotTakenAreRecordedDiscarded() {
    QFETCH(int, type);
    QFETCH(QString, leave);
    Office o;
    FrmNewProSelExpert* d = o.openDrawing();
    if (type == FrmNewProSelExpert::Random) {
        o.randomDraw(d, 2, 1);
    } else {
        child<QComboBox>(d, QStringLiteral("com_Type"))->setCurrentIndex(FrmNewProSelExpert::Roll);
        clickNamed(d, QStringLiteral("cmdSearch"));
        for (int i = 0; i < 7; ++i)
            d->timer()->timeout({});
        if (leave != QLatin1String("away"))
            clickNamed(d, QStringLiteral("cmdSearch")); // stop
    }
    const DrawRecord shown = d->pending().record;
    if (leave == QLatin1String("again"))
        clickNamed(d, QStringLiteral("cmdSearch"));
    else if (leave == QLatin1String("back"))
        clickNamed(d, QStringLiteral("cmd_Back"));
    else {
        o.app.host().open(QStringLiteral("frmNewPro"), shell::NavState::NewPro);
        o.app.host().open(kDraw, shell::NavState::NewProDraw);
    }
    // The commitment, the draw as it was shown, and the record that it was
    // left, naming it.
    std::vector<DrawRecord> records = o.records();
    QVERIFY(records.size() >= 3);
    const DrawRecord& discarded = records.at(1);
    QCOMPARE(discarded.outcome, rules::draws::kShown);
    QCOMPARE(records.at(2).kind, DrawKind::Discard);
    QCOMPARE(records.at(2).outcome, rules::draws::kDiscarded);
    QCOMPARE(records.at(2).earlier, QStringList{discarded.id});
    QCOMPARE(records.at(2).note, leave == QLatin1String("again") ? rules::draws::kDiscardedByOperator
                                                                 : rules::draws::kLeftScreen);
    QCOMPARE(discarded.seed, shown.seed);
    QCOMPARE(discarded.chosen, QStringList());
    if (type == FrmNewProSelExpert::Roll) {
        QCOMPARE(discarded.ticks, 7);
        QCOMPARE(discarded.result.size(), 1);
        QCOMPARE(discarded.stopped, discarded.result.first());
    } else {
        QCOMPARE(discarded.result, shown.result);
    }
    // Drawn again: the new draw is committed and shown, still open, and its
    // confirmation names it.
    if (leave == QLatin1String("again")) {
        QCOMPARE(records.size(), size_t(5));
        QCOMPARE(records[3].kind, DrawKind::Commit);
        QVERIFY(d->pending().open);
        o.confirmAll(d);
        records = o.records();
        QCOMPARE(records.size(), size_t(6));
        QCOMPARE(records[5].kind, DrawKind::Confirm);
        QCOMPARE(records[5].earlier, QStringList{records[4].id});
    }
    QCOMPARE(o.app.store().linkExpertSeldel.count(), leave == QLatin1String("again") ? 2 : 0);
    o.expectAllConsistent();
}

void TestDrawScreens::removalWithReasonAndFillFromAlternate() {
    Office o;
    FrmNewProSelExpert* d = o.openDrawing();
    o.randomDraw(d, 2, 2);
    const QStringList result = d->pending().record.result;
    o.confirmAll(d);
    shell::Screen* s = o.app.host().current();
    QVERIFY(child<QPushButton>(s, QStringLiteral("cmdFillAlternate"))->isEnabled());

    // Remove the first seat: asked to confirm, then for the reason.
    o.app.prompter.yes().text(QStringLiteral("专家谢绝参加"));
    clickNamed(s, QStringLiteral("labOP_1(0)"));
    QCOMPARE(o.app.prompter.shown.at(0).text, QStringLiteral("您确定删除吗？"));
    QVERIFY(o.app.prompter.shown.at(1).text.contains(QStringLiteral("专家谢绝参加|无法联系|应当回避")));
    o.app.prompter.clear();
    QCOMPARE(o.drawnIds(), QStringList{result.at(1)});

    // One click seats the first alternate, then the second; then none is left.
    for (int place : {2, 3}) {
        clickNamed(s, QStringLiteral("cmdFillAlternate"));
        QVERIFY(o.app.prompter.lastText().startsWith(QStringLiteral("已由备选专家")));
        QCOMPARE(o.drawnIds().last(), result.at(place));
    }
    QVERIFY(!child<QPushButton>(s, QStringLiteral("cmdFillAlternate"))->isEnabled());
    QCOMPARE(labelText(s, QStringLiteral("labAlternates")), QString());

    const std::vector<DrawRecord> records = o.records();
    // The draw (commitment, draw, confirmation), the removal, two fills.
    QCOMPARE(records.size(), size_t(6));
    QCOMPARE(records[3].kind, DrawKind::Removal);
    QCOMPARE(records[3].note, QStringLiteral("专家谢绝参加"));
    QCOMPARE(records[3].chosen, QStringList{result.at(0)});
    QCOMPARE(records[4].kind, DrawKind::Fill);
    QCOMPARE(records[4].wanted, 1);
    QCOMPARE(records[5].wanted, 2);
    const data::CachedTable& log = o.app.store().linkExpertSeldel;
    QCOMPARE(log.value(2, QStringLiteral("SelDel")), QStringLiteral("被删除"));
    QCOMPARE(log.value(3, QStringLiteral("SelDel")), QStringLiteral("被抽取"));
    QCOMPARE(log.value(3, QStringLiteral("User_Id")), result.at(2));

    // Saving the project claims the draws made while it was unsaved.
    clickNamed(s, QStringLiteral("cmdSave"));
    QCOMPARE(o.app.prompter.lastText(), QStringLiteral("增加成功。"));
    const QString projectId = o.app.store().projectMsg.value(0, QStringLiteral("Id"));
    const std::vector<DrawRecord> ofProject = rules::draws::projectRecords(o.app.store(), {projectId, {}, {}, {}});
    QCOMPARE(ofProject.size(), size_t(7));
    QCOMPARE(ofProject.back().kind, DrawKind::Saved);
    QCOMPARE(ofProject.back().earlier.size(), 6);
    QCOMPARE(ofProject.back().chosen, o.drawnIds()); // the experts written to it
    QCOMPARE(rules::projects::storedBidders(o.app.store(), projectId),
             QStringList{QStringLiteral("ABC有限公司(北京)")});
    o.expectAllConsistent();
}

void TestDrawScreens::removalCancelledAtReasonChangesNothing() {
    Office o;
    FrmNewProSelExpert* d = o.openDrawing();
    o.randomDraw(d, 2, 0);
    o.confirmAll(d);
    shell::Screen* s = o.app.host().current();
    const QStringList before = o.drawnIds();
    QVERIFY(!child<QPushButton>(s, QStringLiteral("cmdFillAlternate"))->isEnabled()); // no alternates asked for
    o.app.prompter.yes().cancel();
    clickNamed(s, QStringLiteral("labOP_1(1)"));
    o.app.prompter.clear();
    QCOMPARE(o.drawnIds(), before);
    QCOMPARE(o.records().size(), size_t(3)); // the draw's three, nothing more
    QCOMPARE(o.app.store().linkExpertSeldel.count(), 2);
}

void TestDrawScreens::bidderTypedOnUnfinishedProjectIsStored() {
    // A project saved without experts is completed on the modification
    // screen: the bidders typed there guard its draws and are stored with it.
    Office o;
    shell::Screen* s = o.newPro();
    typeInto(s, QStringLiteral("txtDis(0)"), QStringLiteral("未完工程"));
    clickNamed(s, QStringLiteral("cmdSave"));
    QCOMPARE(o.app.prompter.lastText(), QStringLiteral("增加成功。"));
    const QString projectId = o.app.store().projectMsg.value(0, QStringLiteral("Id"));
    o.app.session().chosenProjectId = projectId;
    shell::Screen* upd = o.app.host().open(QStringLiteral("frmProListUpd"), shell::NavState::ProListModify);
    child<QPlainTextEdit>(upd, QStringLiteral("txtBidders"))->setPlainText(QStringLiteral("其他单位"));
    clickNamed(upd, QStringLiteral("cmdSelExpert"));
    FrmNewProSelExpert* d = o.drawing();
    o.randomDraw(d, 2, 0);
    // Ten experts of "其他单位" stand aside; the client's and the bidder's two remain.
    QVERIFY2(labelText(d, QStringLiteral("labPool")).contains(QStringLiteral("回避后候选 2 人")),
             qPrintable(labelText(d, QStringLiteral("labPool"))));
    o.confirmAll(d);
    QCOMPARE(o.app.host().current(), upd);
    QCOMPARE(child<QPlainTextEdit>(upd, QStringLiteral("txtBidders"))->toPlainText(), QStringLiteral("其他单位"));
    clickNamed(upd, QStringLiteral("cmdSave"));
    QCOMPARE(o.app.prompter.lastText(), QStringLiteral("增加成功。"));
    QCOMPARE(rules::projects::storedBidders(o.app.store(), projectId), QStringList{QStringLiteral("其他单位")});
    const std::vector<DrawRecord> records = rules::draws::projectRecords(o.app.store(), {projectId, {}, {}, {}});
    // Its saving (claiming nothing), then the draw made for it by its Id
    // (commitment, draw, confirmation), then its completion with the experts
    // written to it.
    QCOMPARE(records.size(), size_t(5));
    QCOMPARE(records[0].kind, DrawKind::Saved);
    QCOMPARE(records[0].earlier, QStringList());
    QCOMPARE(records[0].chosen, QStringList());
    QCOMPARE(records[2].kind, DrawKind::Random);
    QCOMPARE(records[2].projectId, projectId);
    QCOMPARE(records[2].draft, QString());
    QCOMPARE(records[4].kind, DrawKind::Saved);
    QCOMPARE(records[4].chosen, records[3].chosen);
    o.expectAllConsistent();
}

void TestDrawScreens::commitmentAndWitnessComeFirst_data() {
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("cancelled");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value"); // the witness's public value
    const int random = FrmNewProSelExpert::Random, roll = FrmNewProSelExpert::Roll;
    QTest::newRow("random, dice") << random << false << "王监督" << "4";
    QTest::newRow("random, no value") << random << false << "" << "";
    QTest::newRow("random, lottery draw") << random << false << "李" << "第2026123期 05 12 33 ";
    QTest::newRow("roll, dice") << roll << false << "王监督" << "6";
    QTest::newRow("random, cancelled") << random << true << "" << "";
    QTest::newRow("roll, cancelled") << roll << true << "" << "";
}

// Before a random draw or a roll the screen records and shows the
// commitment (the pool's hash and the hash of the program's seed); the
// witness then types his value, and the draw is recorded the moment it is
// shown, keyed by the three.
void TestDrawScreens::commitmentAndWitnessComeFirst() {
    QFETCH(int, type);
    QFETCH(bool, cancelled);
    QFETCH(QString, name);
    QFETCH(QString, value);
    Office o;
    o.app.prompter.scriptForms();
    FrmNewProSelExpert* d = o.openDrawing();
    if (cancelled)
        o.app.prompter.cancel();
    else
        o.app.prompter.fields({name, value});
    if (type == FrmNewProSelExpert::Random) {
        o.randomDraw(d, 2, 1);
    } else {
        child<QComboBox>(d, QStringLiteral("com_Type"))->setCurrentIndex(FrmNewProSelExpert::Roll);
        clickNamed(d, QStringLiteral("cmdSearch"));
    }
    // The form showed the commitment as recorded before anything was drawn.
    std::vector<DrawRecord> records = o.records();
    QVERIFY(!records.empty());
    const DrawRecord& commitment = records.front();
    QCOMPARE(commitment.kind, DrawKind::Commit);
    QCOMPARE(commitment.seedHash, rules::draws::seedHashOf(testing::seedNo(77)));
    QCOMPARE(commitment.ownSeed, QString()); // the seed stays hidden until the draw
    QCOMPARE(commitment.poolHash, rules::draws::poolHashOf(d->pending().record.pool));
    const ScriptedPrompter::Shown& form = o.app.prompter.last();
    QCOMPARE(form.caption, QStringLiteral("抽取承诺"));
    QVERIFY2(form.text.contains(QStringLiteral("抽取承诺（记录 %1）").arg(commitment.id)), qPrintable(form.text));
    QVERIFY(form.text.contains(QStringLiteral("候选名单散列值：") + commitment.poolHash));
    QVERIFY(form.text.contains(QStringLiteral("程序种子的散列值：") + commitment.seedHash));
    if (cancelled) {
        // Nothing is drawn; the commitment stays, named by the record that
        // it was left.
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(records[1].kind, DrawKind::Discard);
        QCOMPARE(records[1].earlier, QStringList{commitment.id});
        QCOMPARE(records[1].note, rules::draws::kWitnessCancelled);
        QVERIFY(!d->rolling());
        QCOMPARE(d->candidates()->list().count(), 0);
        o.expectAllConsistent();
        return;
    }
    if (type == FrmNewProSelExpert::Roll) {
        QVERIFY(d->rolling());
        QCOMPARE(o.records().size(), size_t(1)); // nothing shown yet
        for (int i = 0; i < 3; ++i)
            d->timer()->timeout({});
        clickNamed(d, QStringLiteral("cmdSearch")); // stop
    }
    // Written when shown, before anyone confirms: what a program killed now
    // leaves in the file.
    data::DataStore fresh(o.app.paths);
    const data::CachedTable onFile = fresh.stored(data::tables::drawRecord);
    QCOMPARE(onFile.count(), qsizetype(2));
    const DrawRecord shown = DrawRecord::fromValues(onFile.row(1));
    QCOMPARE(shown.kind, DrawKind(type == FrmNewProSelExpert::Random ? DrawKind::Random : DrawKind::Roll));
    QCOMPARE(shown.outcome, rules::draws::kShown);
    QCOMPARE(shown.earlier, QStringList{commitment.id});
    QCOMPARE(shown.witnessName, name.trimmed());
    QCOMPARE(shown.witness, value.trimmed());
    const std::optional<rules::draws::Seed> own = rules::draws::seedFromHex(shown.ownSeed);
    QVERIFY(own);
    QCOMPARE(rules::draws::seedHashOf(*own), commitment.seedHash);
    QCOMPARE(shown.seed, rules::draws::seedHex(*rules::draws::streamKey(*own, shown.poolHash, value.trimmed())));
    QCOMPARE(shown.result, d->pending().record.result);
    const QString line = labelText(d, QStringLiteral("labCommitment"));
    QVERIFY2(line.contains(QStringLiteral("抽取承诺 %1").arg(commitment.id)) && line.contains(shown.id),
             qPrintable(line));
    o.expectAllConsistent();
}

// The program ends (the exit routine closes every screen) with a draw shown
// and not taken: the draw stays recorded, and a last record says the
// program ended.
void TestDrawScreens::programEndingWithADrawOnScreen() {
    Office o;
    FrmNewProSelExpert* d = o.openDrawing();
    o.randomDraw(d, 2, 1);
    QVERIFY(d->pending().open);
    o.app.host().closeAll();
    const std::vector<DrawRecord> records = o.records();
    QCOMPARE(records.size(), size_t(3));
    QCOMPARE(records[1].outcome, rules::draws::kShown);
    QCOMPARE(records[2].kind, DrawKind::Discard);
    QCOMPARE(records[2].earlier, QStringList{records[1].id});
    QCOMPARE(records[2].note, rules::draws::kProgramExit);
    o.expectAllConsistent();
}

QTEST_MAIN(TestDrawScreens)
#include "test_draw_screens.moc"
