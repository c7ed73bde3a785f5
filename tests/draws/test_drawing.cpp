// The drawing screen: the seven conditions, manual, random and roll-and-stop
// draws, the count checks, Confirm with its log rows and the merge into the
// caller's drawn-expert list; and the fairness of the random draw.
#include "draws/rules/DrawRules.h"
#include "DrawSeeds.h"
#include "TestApp.h"
#include "data/Like.h"
#include "data/ValueHelpers.h"
#include "draws/screens/FrmNewProSelExpert.h"
#include "draws/screens/DrawsScreens.h"
#include "projects/screens/ProjectsScreens.h"
#include "draws/rules/DrawCandidates.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <random>

using namespace projects;
using draws::FrmNewProSelExpert;
using namespace rules::draws;
using Icon = shell::Prompter::Icon;
using testing::chiSquare;
using testing::kChi19;

namespace {
// Twelve experts: eleven enabled ones over the conditions, one disabled one
// that would match every condition.
void addDrawingExperts(sample::Builder& b) {
    // The rating texts the star condition compares, from five filled stars down to one.
    const QString s5 = QStringLiteral("★★★★★"), s4 = QStringLiteral("★★★★☆"), s3 = QStringLiteral("★★★☆☆"),
                  s2 = QStringLiteral("★★☆☆☆"), s1 = QStringLiteral("★☆☆☆☆");
    // The mobile number is "139" plus the name's first character. The confirm test expects "139王"
    // for 000001.
    auto e = [&](const char* name, const QString& stars, sample::Fields f) {
        f.insert(QStringLiteral("star_number"), stars);
        f.insert(QStringLiteral("Mobile"), QStringLiteral("139") + QString::fromUtf8(name).left(1));
        return b.addExpert(QString::fromUtf8(name), f);
    };
    // The trailing numbers are the ids the tests expect, so the order of the calls must stay as it
    // is.
    e("王明", s5, {}); // 000001
    e("李明", s4, {{"type_Id", "0002"}}); // 000002
    e("张伟", s3, {{"resource_type_Id", "0002"}}); // 000003
    e("王芳", s2, {{"resource_industry_Id", "0003"}}); // 000004
    e("刘强", s1, {{"province_id", "07"}, {"area_id", "02"}}); // 000005
    e("陈静", s5, {{"Is_temp", "临时"}}); // 000006
    // A single space means no rating; starRule shows that only the lowest condition lets it pass.
    e("赵磊", QStringLiteral(" "), {}); // 000007 no rating
    // Same name as 000001 and matching the category, temporary and star conditions, so any list
    // that shows it has let a disabled expert through.
    e("王明", s5, {{"Status", "停用"}, {"Is_temp", "临时"}, {"type_Id", "0002"}}); // 000008 disabled
    // With 000010, checks that the name match is case-sensitive: "W" finds only this one.
    e("Wang", s4, {}); // 000009
    e("wang", s4, {}); // 000010
    // Matches three conditions at once (expert category, province, temporary), so it appears in
    // several rows of conditions_data.
    e("孙杰", s3, {{"type_Id", "0002"}, {"province_id", "07"}, {"Is_temp", "临时"}}); // 000011
}

// Reads every row of the underlying list, not only the shown page; for a draw of 15 with pages of
// ten it returns all 15 keys.
QStringList keys(const lists::PagedList* list) {
    QStringList out;
    for (qsizetype r = 0; r < list->list().count(); ++r)
        out << list->list().key(r);
    return out;
}

// Six-digit position codes, the form the ids take in the trailing comments above, such as 000001.
QStringList ids(std::initializer_list<int> numbers) {
    QStringList out;
    for (int n : numbers)
        out << data::PositionCode(n, 6);
    return out;
}

struct Drawing {
    TestApp app;
    FrmNewProSelExpert* screen = nullptr;

    // A negative count loads the sample experts above. Otherwise that many plain experts named
    // 专家1, 专家2 and so on are added instead.
    explicit Drawing(int experts = -1) {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        if (experts < 0)
            addDrawingExperts(*b);
        for (int i = 0; i < experts; ++i)
            b->addExpert(QStringLiteral("专家%1").arg(i + 1));
        b->finish();
        app.start(QStringLiteral("0002"));
        // Fixed seeds make every random draw and roll of a test repeat from run to run.
        app.session().seeds = testing::seedsFrom(20240601);
        app.prompter.answerFormsWith({}); // no witness's value
        registerProjectsScreens(app.host());
        draws::registerDrawsScreens(app.host());
        // The new-project screen is opened first, so the drawing screen has a caller to return to
        // on Confirm and Back.
        app.host().open(QStringLiteral("frmNewPro"), shell::NavState::NewPro);
        screen = static_cast<FrmNewProSelExpert*>(
            app.host().open(QStringLiteral("frmNewProSelExpert"), shell::NavState::NewProDraw));
    }
    // The type combo's index; FrmNewProSelExpert::Random and Roll are passed as indices.
    void setType(int type) { child<QComboBox>(screen, QStringLiteral("com_Type"))->setCurrentIndex(type); }
    void search() { clickNamed(screen, QStringLiteral("cmdSearch")); }
    QStringList listed() const { return keys(screen->candidates()); }
    // Row i of the page shown, not of the whole list.
    void tick(int i) { child<QCheckBox>(screen, QStringLiteral("chk(%1)").arg(i))->setChecked(true); }
};
} // namespace

class TestDrawing : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void conditions_data();
    void conditions();
    void candidatesEqualPlainScan();
    void starRule_data();
    void starRule();
    void activationStartsEmptyAndManual();
    void randomDraw_data();
    void randomDraw();
    void randomDrawIsInDrawingOrder();
    void randomDrawIsFair();
    void countChecks_data();
    void countChecks();
    void countKeepsDigitsOnly();
    void confirmLogsAndMerges_data();
    void confirmLogsAndMerges();
    void confirmAlreadyDrawnExpert();
    void confirmTakesTickedRowsOfPageOnly();
    void confirmWithoutTickOrWithLogFailure();
    void rollStartedAndStopped();
    void rollOverEmptyListAndEarlyStop_data();
    void rollOverEmptyListAndEarlyStop();
    void backWritesNothing();
};

void TestDrawing::conditions_data() {
    QTest::addColumn<QString>("control");
    // A combo position such as "2" is turned into an index with toInt().
    QTest::addColumn<QString>("value"); // text for txtDis(0), else a position
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("none: every enabled expert") << ""
                                                << "" << ids({1, 2, 3, 4, 5, 6, 7, 9, 10, 11});
    QTest::newRow("name contains 王") << "txtDis(0)"
                                      << "王" << ids({1, 4});
    // Only 000009 "Wang" has a capital W; 000010 "wang" is left out.
    QTest::newRow("name is case-sensitive") << "txtDis(0)"
                                            << "W" << ids({9});
    // ? stands for one character, so 王明 and 李明 match and longer names do not.
    QTest::newRow("name wildcard ?明") << "txtDis(0)"
                                       << "?明" << ids({1, 2});
    QTest::newRow("name with no match") << "txtDis(0)"
                                        << "钱" << QStringList();
    QTest::newRow("expert category 2") << "com_EType"
                                       << "2" << ids({2, 11});
    QTest::newRow("evaluation category 2") << "com_PType"
                                           << "2" << ids({3});
    QTest::newRow("specialty 3") << "com_Industry"
                                 << "3" << ids({4});
    QTest::newRow("province 7") << "com_Province"
                                << "7" << ids({5, 11});
    QTest::newRow("temporary") << "com_Lin"
                               << "2" << ids({6, 11});
    // Index 1 of com_Lin leaves out the temporary experts 000006 and 000011.
    QTest::newRow("regular") << "com_Lin"
                             << "1" << ids({1, 2, 3, 4, 5, 7, 9, 10});
    // Three stars and more: leaves out 000004, 000005 and the unrated 000007.
    QTest::newRow("three stars and more") << "com_Star"
                                          << "2" << ids({1, 2, 3, 6, 9, 10, 11});
    QTest::newRow("five stars") << "com_Star"
                                << "4" << ids({1, 6});
    // Two stars and more still leaves out the blank rating of 000007 and the one star of 000005.
    QTest::newRow("two stars and more: blank out") << "com_Star"
                                                   << "1" << ids({1, 2, 3, 4, 6, 9, 10, 11});
}

void TestDrawing::conditions() {
    QFETCH(QString, control);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    Drawing d;
    if (control == QStringLiteral("txtDis(0)"))
        typeInto(d.screen, control, value);
    else if (!control.isEmpty())
        child<QComboBox>(d.screen, control)->setCurrentIndex(value.toInt());
    d.search();
    QCOMPARE(d.listed(), expected);
    QVERIFY(!d.listed().contains(QStringLiteral("000008"))); // the disabled expert, never
    // Columns of a candidate row, and the temporary nature in red.
    if (expected.contains(QStringLiteral("000006"))) {
        const int at = int(expected.indexOf(QStringLiteral("000006")));
        QCOMPARE(labelText(d.screen, QStringLiteral("lab2(%1)").arg(at)), QStringLiteral("陈静"));
        QCOMPARE(labelText(d.screen, QStringLiteral("lab7(%1)").arg(at)), QStringLiteral("临时"));
        QCOMPARE(textColorOf(d.screen, QStringLiteral("lab7(%1)").arg(at)), QColor(255, 0, 0));
        // 000006 was added without type_Id, and the category column shows the name in the first
        // expertType row.
        QCOMPARE(labelText(d.screen, QStringLiteral("lab3(%1)").arg(at)),
                 d.app.store().expertType.value(0, QStringLiteral("Name")));
        QCOMPARE(labelText(d.screen, QStringLiteral("lab9(%1)").arg(at)), QStringLiteral("★★★★★"));
    }
    // No condition, even one that matches nobody, shows a message.
    QCOMPARE(d.app.prompter.shown.size(), 0);
}

// Seeded random combinations of the conditions over a sample register: the
// candidates are exactly the enabled rows a row-by-row check accepts, in
// register order.
void TestDrawing::candidatesEqualPlainScan() {
    TestApp app;
    sample::Options o;
    o.experts = 1500;
    o.projects = 5;
    // 1500 generated experts, so the conditions meet a varied register.
    sample::writeSample(app.paths.database(), o);
    app.start(QStringLiteral("0002"));
    const data::CachedTable& e = app.store().expertMsg;
    QVERIFY(e.count() > 0);
    const QStringList fields = {QStringLiteral("type_Id"), QStringLiteral("resource_type_Id"),
                                QStringLiteral("resource_industry_Id"), QStringLiteral("province_id"),
                                QStringLiteral("Is_temp")};
    // A fixed seed, so a failing round can be repeated.
    std::mt19937 rng(20261213);
    auto pick = [&](const QString& field) {
        // Empty half the time, else a value some row holds (or, rarely, none does).
        if (rng() % 2)
            return QString();
        if (rng() % 10 == 0)
            return QStringLiteral("9999");
        return e.value(qsizetype(rng() % quint32(e.count())), field);
    };
    bool narrowedSome = false; // a round with candidates, but not every enabled expert
    for (int round = 0; round < 200; ++round) {
        DrawConditions c;
        c.expertType = pick(fields[0]);
        c.evalType = pick(fields[1]);
        c.industry = pick(fields[2]);
        c.province = pick(fields[3]);
        c.nature = pick(fields[4]);
        // 0 to 4, the five star positions the combo offers.
        c.minStars = int(rng() % 5);
        if (rng() % 4 == 0)
            c.name = e.value(qsizetype(rng() % quint32(e.count())), QStringLiteral("Name")).left(1);
        const QStringList given = {c.expertType, c.evalType, c.industry, c.province, c.nature};
        const data::NameFilter name(c.name);
        std::vector<qsizetype> expected;
        for (qsizetype r = 0; r < e.count(); ++r) {
            // The reference scan: enabled, passing the stars, matching the name when one is given,
            // then equal on each given field.
            bool pass = e.value(r, QStringLiteral("Status")) == QStringLiteral("启用")
                        && starsPass(e.value(r, QStringLiteral("star_number")), c.minStars)
                        && (c.name.isEmpty() || name.matches(e.value(r, QStringLiteral("Name"))));
            for (int f = 0; f < fields.size(); ++f)
                pass = pass && (given[f].isEmpty() || given[f] == e.value(r, fields[f]));
            if (pass)
                expected.push_back(r);
        }
        // buildCandidates must give the same row indices in the same register order.
        QCOMPARE(buildCandidates(app.store(), c), expected);
        // Guards against a run whose rounds only ever match everyone or nobody; at least one round
        // must keep some rows but fewer than half.
        narrowedSome = narrowedSome || (!expected.empty() && qsizetype(expected.size()) < e.count() / 2);
    }
    QVERIFY(narrowedSome);
}

void TestDrawing::starRule_data() {
    QTest::addColumn<int>("minStars");
    // Each digit is a star count that passes; 'b' means the blank rating passes too.
    QTest::addColumn<QString>("passing"); // which of 5,4,3,2,1 stars and blank pass
    QTest::newRow("一星及以上") << 0 << "54321b";
    QTest::newRow("两星及以上") << 1 << "5432";
    QTest::newRow("三星及以上") << 2 << "543";
    QTest::newRow("四星及以上") << 3 << "54";
    QTest::newRow("五星") << 4 << "5";
    // An out-of-range condition lets nothing pass, not even five stars.
    QTest::newRow("unknown") << 7 << "";
}

void TestDrawing::starRule() {
    QFETCH(int, minStars);
    QFETCH(QString, passing);
    const QStringList& stars = data::starRatings();
    QString got;
    // Index 0 of starRatings() is taken as five stars, so got is built from 5 down to 1, then b.
    for (int i = 0; i < 5; ++i)
        if (starsPass(stars.at(i), minStars))
            got += QString::number(5 - i);
    if (starsPass(QStringLiteral(" "), minStars))
        got += QLatin1Char('b');
    QCOMPARE(got, passing);
}

void TestDrawing::activationStartsEmptyAndManual() {
    Drawing d;
    d.setType(FrmNewProSelExpert::Random);
    typeInto(d.screen, QStringLiteral("txtNum"), QStringLiteral("3"));
    typeInto(d.screen, QStringLiteral("txtDis(0)"), QStringLiteral("王"));
    d.search();
    // The random draw of 3 among the two 王 candidates lists both.
    QCOMPARE(d.listed().size(), 2);
    // Reaching the screen again through its caller resets it: list, page label, type, count box
    // and name condition all start over.
    d.app.host().open(QStringLiteral("frmNewPro"), shell::NavState::NewPro);
    d.app.host().open(QStringLiteral("frmNewProSelExpert"), shell::NavState::NewProDraw);
    QCOMPARE(d.listed(), QStringList());
    QCOMPARE(labelText(d.screen, QStringLiteral("labPage")), QStringLiteral("0/0"));
    QCOMPARE(child<QComboBox>(d.screen, QStringLiteral("com_Type"))->currentIndex(), 0);
    QVERIFY(child<QLineEdit>(d.screen, QStringLiteral("txtNum"))->isHidden());
    QVERIFY(child<QLineEdit>(d.screen, QStringLiteral("txtDis(0)"))->text().isEmpty());
    QCOMPARE(child<QPushButton>(d.screen, QStringLiteral("cmdSearch"))->text(), QStringLiteral("开始抽取"));
    QCOMPARE(labelText(d.screen, QStringLiteral("labPath")), QStringLiteral("抽取专家 -> 抽取专家详细"));
}

void TestDrawing::randomDraw_data() {
    QTest::addColumn<int>("wanted");
    // true expects every candidate in register order rather than a drawn subset.
    QTest::addColumn<bool>("all"); // every candidate, register order
    QTest::newRow("3 of 10") << 3 << false;
    QTest::newRow("9 of 10") << 9 << false;
    QTest::newRow("10 of 10") << 10 << true;
    // 11 is more than the 10 candidates but not more than the 11 experts of the register, who
    // include the disabled one. So no message appears and every candidate is listed.
    QTest::newRow("11 of 10 (register holds 11)") << 11 << true;
}

void TestDrawing::randomDraw() {
    QFETCH(int, wanted);
    QFETCH(bool, all);
    Drawing d;
    const QStringList candidates = ids({1, 2, 3, 4, 5, 6, 7, 9, 10, 11});
    d.setType(FrmNewProSelExpert::Random);
    typeInto(d.screen, QStringLiteral("txtNum"), QString::number(wanted));
    d.search();
    const QStringList got = d.listed();
    QCOMPARE(d.app.prompter.shown.size(), 0);
    if (all) {
        QCOMPARE(got, candidates);
        return;
    }
    QCOMPARE(got.size(), wanted);
    // The set's size equals wanted only when no candidate was drawn twice.
    QCOMPARE(QSet<QString>(got.begin(), got.end()).size(), wanted);
    for (const QString& id : got)
        QVERIFY(candidates.contains(id));
}

void TestDrawing::randomDrawIsInDrawingOrder() {
    // The list shows the draw order, not the register order: over many seeds
    // every candidate comes first about equally often.
    std::vector<qsizetype> candidates(20);
    for (qsizetype i = 0; i < 20; ++i)
        candidates[size_t(i)] = i;
    std::vector<qint64> first(20, 0);
    int sorted = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        // One seed per trial, so the 20000 draws are independent of each other and repeat from run
        // to run.
        rules::draws::DrawStream stream(testing::seedNo(7000000 + quint64(trial)));
        const std::vector<std::int64_t> picked = rules::draws::drawPositions(20, 5, stream);
        ++first[size_t(picked.front())];
        sorted += std::is_sorted(picked.begin(), picked.end()) ? 1 : 0;
    }
    // first counts how often each of the 20 positions was drawn first; the chi-square of those
    // counts must stay under the kChi19 bound.
    QVERIFY2(chiSquare(first) < kChi19, qPrintable(QString::number(chiSquare(first))));
    // Five distinct picks come out in ascending order once in 5! = 120 draws, about 167 of 20000.
    // The bound of 333 is twice that.
    QVERIFY(sorted < 20000 / 60); // 1/120 of draws of 5 are sorted by chance
}

void TestDrawing::randomDrawIsFair() {
    // 20 candidates, 30000 draws of 3: each candidate is picked about 4500 times.
    std::vector<qsizetype> candidates;
    // Spaced values 100, 103, and so on; the counting below maps each back by (p − 100) / 3.
    for (qsizetype i = 0; i < 20; ++i)
        candidates.push_back(100 + i * 3);
    std::vector<qint64> counts(20, 0);
    // 30000 draws of 3 make 90000 picks, 4500 for each of 20 candidates when the draw is fair.
    for (int trial = 0; trial < 30000; ++trial) {
        rules::draws::DrawStream stream(testing::seedNo(424242 + quint64(trial)));
        std::vector<qsizetype> picked;
        for (std::int64_t p : rules::draws::drawPositions(20, 3, stream))
            picked.push_back(candidates[size_t(p)]);
        QCOMPARE(qsizetype(picked.size()), qsizetype(3));
        QVERIFY(picked[0] != picked[1] && picked[0] != picked[2] && picked[1] != picked[2]);
        for (qsizetype p : picked)
            ++counts[size_t((p - 100) / 3)];
    }
    const double fair = chiSquare(counts);
    QVERIFY2(fair < kChi19, qPrintable(QStringLiteral("chi-square %1").arg(fair)));

    // The bound has teeth: the same draws made with a modulo of a byte, which
    // favours the first 16 candidates by 13 to 12, fail it.
    std::mt19937_64 biasedRng(424242);
    std::vector<qint64> biased(20, 0);
    for (int trial = 0; trial < 30000; ++trial) {
        QSet<int> taken;
        while (taken.size() < 3)
            taken.insert(int((biasedRng() & 0xFF) % 20));
        for (int k : taken)
            ++biased[size_t(k)];
    }
    // The same trial count must reveal that 13:12 bias, showing the bound is tight enough to catch
    // it.
    QVERIFY2(chiSquare(biased) > kChi19, qPrintable(QStringLiteral("biased chi-square %1").arg(chiSquare(biased))));
}

void TestDrawing::countChecks_data() {
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    // Text, blanks and empty text are treated as no count, with an Information icon; a number
    // under 1 gets a Critical one.
    QTest::newRow("empty") << ""
                           << "请输入抽取个数！" << int(Icon::Information);
    QTest::newRow("blanks") << "   "
                            << "请输入抽取个数！" << int(Icon::Information);
    QTest::newRow("pasted text") << "abc"
                                 << "请输入抽取个数！" << int(Icon::Information);
    QTest::newRow("pasted sign") << "-3"
                                 << "抽取个数至少为1。" << int(Icon::Critical);
    QTest::newRow("zero") << "0"
                          << "抽取个数至少为1。" << int(Icon::Critical);
    // The limit is the register's size: eleven experts, the disabled one included. The two
    // candidates of the name condition do not set it.
    QTest::newRow("one more than the register (disabled ones count)")
        << "12"
        << "抽取个数已超过本数据库所存的专家人数。" << int(Icon::Critical);
    // The whole register passes the check, and the draw lists both 王 candidates.
    QTest::newRow("the whole register") << "11"
                                        << "" << 0;
}

void TestDrawing::countChecks() {
    QFETCH(QString, count);
    QFETCH(QString, message);
    QFETCH(int, icon);
    Drawing d;
    d.setType(FrmNewProSelExpert::Random);
    typeInto(d.screen, QStringLiteral("txtDis(0)"), QStringLiteral("王")); // two candidates only
    // setText passes by the key filter, as a paste into the box could.
    child<QLineEdit>(d.screen, QStringLiteral("txtNum"))->setText(count);
    d.search();
    if (message.isEmpty()) {
        QCOMPARE(d.app.prompter.shown.size(), 0);
        QCOMPARE(d.listed(), ids({1, 4}));
        return;
    }
    QCOMPARE(d.app.prompter.shown.size(), 1);
    QCOMPARE(d.app.prompter.lastText(), message);
    QCOMPARE(int(d.app.prompter.lastIcon()), icon);
    QCOMPARE(d.app.prompter.last().caption, QStringLiteral("Quorva"));
    // A rejected count leaves the list empty.
    QCOMPARE(d.listed(), QStringList());
}

void TestDrawing::countKeepsDigitsOnly() {
    Drawing d;
    d.setType(FrmNewProSelExpert::Random);
    auto* num = child<QLineEdit>(d.screen, QStringLiteral("txtNum"));
    // Letters and the minus sign are dropped as typed and the box stops at five characters: of the
    // digits 12345678 only 12345 remain.
    QTest::keyClicks(num, QStringLiteral("1a2-b345678"));
    QCOMPARE(num->text(), QStringLiteral("12345"));
}

void TestDrawing::confirmLogsAndMerges_data() {
    QTest::addColumn<int>("state");
    // The drawing screen's state; the caller's state is two below it, which the return check uses.
    QTest::newRow("new project") << 15;
    QTest::newRow("modification") << 25;
}

void TestDrawing::confirmLogsAndMerges() {
    QFETCH(int, state);
    Drawing d;
    {
        // A log that already holds rows: the new ones follow its last Id.
        data::Work w(d.app.store());
        // The log already holds Id 000041, so the rows of this confirm must take 000042 to 000044.
        w.insert(data::tables::linkExpertSeldel, {QStringLiteral("000041"), QStringLiteral("000001"),
                                                  QStringLiteral("2024-01-01 08:00:00"), QStringLiteral("被删除")});
        w.commit();
    }
    // The modification path: a chosen project, its list-modify screen as caller, then the drawing
    // screen in its own state.
    if (state == 25) {
        d.app.session().chosenProjectId = QStringLiteral("0001");
        d.app.host().open(QStringLiteral("frmProListUpd"), shell::NavState::ProListModify);
        d.app.host().open(QStringLiteral("frmNewProSelExpert"), shell::NavState::ProListModifyDraw);
        QCOMPARE(labelText(d.screen, QStringLiteral("labPath")), QStringLiteral("项目列表 -> 修改 -> 抽取专家详细"));
    }
    // A name and a nature are set and then cleared with cmd_Clear; the ten rows listed are every
    // enabled expert.
    typeInto(d.screen, QStringLiteral("txtDis(0)"), QStringLiteral("明"));
    child<QComboBox>(d.screen, QStringLiteral("com_Lin"))->setCurrentIndex(0);
    clickNamed(d.screen, QStringLiteral("cmd_Clear"));
    d.search();
    QCOMPARE(d.listed().size(), 10);
    // Manual mode lists in register order, so rows 0, 2 and 5 are experts 000001, 000003 and
    // 000006.
    d.tick(0);
    d.tick(2);
    d.tick(5);
    clickNamed(d.screen, QStringLiteral("cmd_OK"));

    const data::CachedTable& log = d.app.store().linkExpertSeldel;
    // One existing row plus three new ones.
    QCOMPARE(log.count(), 4);
    const QStringList expectIds{QStringLiteral("000042"), QStringLiteral("000043"), QStringLiteral("000044")};
    const QStringList experts = ids({1, 3, 6});
    const QRegularExpression time(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"));
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(log.value(i + 1, QStringLiteral("Id")), expectIds.at(i));
        QCOMPARE(log.value(i + 1, QStringLiteral("User_Id")), experts.at(i));
        QCOMPARE(log.value(i + 1, QStringLiteral("SelDel")), QStringLiteral("被抽取"));
        QVERIFY(time.match(log.value(i + 1, QStringLiteral("Time"))).hasMatch());
    }
    // The rows are in the file, not only in the cache.
    d.app.store().catchUp({data::tables::linkExpertSeldel.name});
    QCOMPARE(d.app.store().linkExpertSeldel.count(), 4);
    QCOMPARE(d.app.store().linkExpertSeldel.value(3, QStringLiteral("Id")), QStringLiteral("000044"));

    // Which session list receives the experts depends on the state; the other must stay untouched.
    const rules::DrawnList& target = state == 15 ? d.app.session().drawnNew : d.app.session().drawnUpd;
    const rules::DrawnList& other = state == 15 ? d.app.session().drawnUpd : d.app.session().drawnNew;
    QCOMPARE(qsizetype(target.size()), qsizetype(3));
    QVERIFY(other.empty());
    // Fields the expert was added without show as a single space, and a non-temporary expert's
    // nature is 正式.
    const rules::DrawnExpert first{.id = QStringLiteral("000001"),
                                   .name = QStringLiteral("王明"),
                                   .sex = QStringLiteral("男"),
                                   .province = d.app.store().resourceProvince.value(1, QStringLiteral("Name")),
                                   .category = d.app.store().expertType.value(0, QStringLiteral("Name")),
                                   .fieldOfWork = QStringLiteral(" "),
                                   .nature = QStringLiteral("正式"),
                                   .telephone = QStringLiteral(" "),
                                   .mobile = QStringLiteral("139王")};
    QCOMPARE(target.front().cells(), first.cells());
    QCOMPARE(target.back().nature, QStringLiteral("临时"));
    // Back at the caller, which shows the experts.
    const QString caller = state == 15 ? QStringLiteral("frmNewPro") : QStringLiteral("frmProListUpd");
    QCOMPARE(d.app.host().current()->objectName(), caller);
    QCOMPARE(d.app.session().navState, shell::navStateOf(state - 2));
    // 陈静 is the third drawn expert, row 2 on the caller, with her temporary nature in red.
    QCOMPARE(labelText(d.app.host().current(), QStringLiteral("lab2(2)")), QStringLiteral("陈静"));
    QCOMPARE(textColorOf(d.app.host().current(), QStringLiteral("lab7(2)")), QColor(255, 0, 0));
}

void TestDrawing::confirmAlreadyDrawnExpert() {
    // An expert already seated on the project stands aside: he is not a
    // candidate again, and the screen says how many were set aside for it.
    Drawing d;
    rules::DrawnList& drawn = d.app.session().drawnNew;
    // 000009 does not match 李明, so only the confirmed 000002 counts toward the exclusion shown
    // later.
    drawn.push_back({.id = QStringLiteral("000009"), .name = QStringLiteral("old")});
    typeInto(d.screen, QStringLiteral("txtDis(0)"), QStringLiteral("李明"));
    d.search();
    QCOMPARE(d.listed(), QStringList{QStringLiteral("000002")});
    d.tick(0);
    clickNamed(d.screen, QStringLiteral("cmd_OK"));
    QCOMPARE(qsizetype(drawn.size()), qsizetype(2));
    QCOMPARE(drawn[1].id, QStringLiteral("000002"));
    QCOMPARE(drawn[1].name, QStringLiteral("李明"));

    d.app.host().open(QStringLiteral("frmNewProSelExpert"), shell::NavState::NewProDraw);
    typeInto(d.screen, QStringLiteral("txtDis(0)"), QStringLiteral("李明"));
    d.search();
    QVERIFY(d.listed().isEmpty());
    // The label counts only excluded experts who meet the conditions: one, though the drawn list
    // holds two.
    QVERIFY2(labelText(d.screen, QStringLiteral("labPool")).contains(QStringLiteral("本项目已选：排除 1 人")),
             qPrintable(labelText(d.screen, QStringLiteral("labPool"))));
    const data::CachedTable& log = d.app.store().linkExpertSeldel;
    // Only the first confirm wrote a log row; opening the screen again and searching wrote none.
    QCOMPARE(log.count(), 1);
    QCOMPARE(qsizetype(drawn.size()), qsizetype(2));
}

void TestDrawing::confirmTakesTickedRowsOfPageOnly() {
    // Thirty plain experts, enough for a draw of 15 over two pages of ten.
    Drawing d(30);
    d.setType(FrmNewProSelExpert::Random);
    typeInto(d.screen, QStringLiteral("txtNum"), QStringLiteral("15"));
    d.search();
    const QStringList drawnOrder = d.listed();
    QCOMPARE(drawnOrder.size(), 15);
    // Every row of page 1 ticked, then page 2 shown: the ticks are gone.
    clickNamed(d.screen, QStringLiteral("labAll"));
    // labAll ticked every row of page 1, the tenth (chk(9)) included.
    QVERIFY(child<QCheckBox>(d.screen, QStringLiteral("chk(9)"))->isChecked());
    clickNamed(d.screen, QStringLiteral("labNext"));
    QCOMPARE(labelText(d.screen, QStringLiteral("labPage")), QStringLiteral("2/2"));
    // Page 2 shows the remaining five rows, so the sixth checkbox is hidden.
    QVERIFY(child<QCheckBox>(d.screen, QStringLiteral("chk(5)"))->isHidden());
    d.tick(1);
    d.tick(4);
    clickNamed(d.screen, QStringLiteral("cmd_OK"));
    const rules::DrawnList& drawn = d.app.session().drawnNew;
    QCOMPARE(qsizetype(drawn.size()), qsizetype(2));
    // Rows 1 and 4 of page 2 are positions 11 and 14 of the drawing order; the page-1 ticks were
    // lost on turning the page.
    QCOMPARE(drawn[0].id, drawnOrder.at(11));
    QCOMPARE(drawn[1].id, drawnOrder.at(14));
    QCOMPARE(d.app.store().linkExpertSeldel.count(), 2);
}

void TestDrawing::confirmWithoutTickOrWithLogFailure() {
    Drawing d;
    d.search();
    clickNamed(d.screen, QStringLiteral("cmd_OK"));
    QCOMPARE(d.app.prompter.lastText(), QStringLiteral("请您至少选择一条记录！"));
    QCOMPARE(d.app.prompter.lastIcon(), Icon::Information);
    QCOMPARE(d.app.host().current(), d.screen);

    // The database is gone: the log cannot be written, nothing is merged, the screen stays.
    d.tick(0);
    // Removing the database makes the log write fail at the next confirm.
    QVERIFY(QFile::remove(d.app.paths.database()));
    clickNamed(d.screen, QStringLiteral("cmd_OK"));
    QCOMPARE(d.app.prompter.lastText(),
             QStringLiteral("系统错误。\n可能由于专家详细日志表中记录太多，请及时清理没用的记录。"));
    QCOMPARE(d.app.prompter.lastIcon(), Icon::Critical);
    // A failed log write merges nothing, and the cached log gains no row.
    QVERIFY(d.app.session().drawnNew.empty());
    QCOMPARE(d.app.store().linkExpertSeldel.count(), 0);
    QCOMPARE(d.app.host().current(), d.screen);
}

void TestDrawing::rollStartedAndStopped() {
    Drawing d;
    d.setType(FrmNewProSelExpert::Roll);
    auto* search = child<QPushButton>(d.screen, QStringLiteral("cmdSearch"));
    // Roll mode changes the button text and shows the rolling number.
    QCOMPARE(search->text(), QStringLiteral("开 始"));
    QVERIFY(!child<QLabel>(d.screen, QStringLiteral("labExpertID"))->isHidden());
    d.search();
    QVERIFY(d.screen->rolling());
    QCOMPARE(d.screen->timer()->objectName(), QStringLiteral("tmeSelExp"));
    // A 50 ms tick; sampling every 60 ms below should see different numbers.
    QCOMPARE(d.screen->timer()->interval(), 50);
    QCOMPARE(search->text(), QStringLiteral("结 束"));
    // While rolling, these controls are disabled, so the draw can only be stopped through the
    // search button.
    for (const char* name : {"com_Type", "cmd_Clear", "cmd_OK", "cmd_Back"})
        QVERIFY(!child<QWidget>(d.screen, QString::fromLatin1(name))->isEnabled());
    QCOMPARE(d.listed(), QStringList()); // the list is not rendered while rolling
    // The number changes while it rolls.
    QSet<QString> shown;
    for (int i = 0; i < 12; ++i) {
        QTest::qWait(60);
        shown.insert(labelText(d.screen, QStringLiteral("labExpertID")));
    }
    // Twelve samples must show at least three different numbers.
    QVERIFY2(shown.size() > 2, qPrintable(QStringList(shown.values()).join(QLatin1Char(','))));
    d.search();
    const QString last = labelText(d.screen, QStringLiteral("labExpertID"));
    QVERIFY(!d.screen->rolling());
    QVERIFY(!d.screen->timer()->isActive());
    QCOMPARE(search->text(), QStringLiteral("开 始"));
    // Stopping lists the number showing at that moment as the only row, and it is never the
    // disabled 000008.
    QCOMPARE(d.listed(), QStringList{last});
    QVERIFY(last != QStringLiteral("000008"));
    for (const char* name : {"com_Type", "cmd_Clear", "cmd_OK", "cmd_Back"})
        QVERIFY(child<QWidget>(d.screen, QString::fromLatin1(name))->isEnabled());

    // Coming to the front again ends a roll in progress.
    d.search();
    QVERIFY(d.screen->rolling());
    // Reopening stops the timer and resets the screen to manual, with the controls enabled again.
    d.app.host().open(QStringLiteral("frmNewProSelExpert"), shell::NavState::NewProDraw);
    QVERIFY(!d.screen->timer()->isActive());
    QVERIFY(child<QPushButton>(d.screen, QStringLiteral("cmd_OK"))->isEnabled());
    QCOMPARE(search->text(), QStringLiteral("开始抽取"));
}

void TestDrawing::rollOverEmptyListAndEarlyStop_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("waitMs");
    QTest::addColumn<int>("rows");
    // A name nobody has leaves the roll with nothing to show; stopping at once shows the earlier
    // number still gives one row.
    QTest::newRow("nobody matches") << "钱" << 200 << 0;
    QTest::newRow("stopped before the first tick") << "" << 0 << 1;
}

void TestDrawing::rollOverEmptyListAndEarlyStop() {
    QFETCH(QString, name);
    QFETCH(int, waitMs);
    QFETCH(int, rows);
    Drawing d;
    d.setType(FrmNewProSelExpert::Roll);
    // An earlier roll over the whole register leaves its number behind.
    d.search();
    QTest::qWait(120);
    d.search();
    QCOMPARE(d.listed().size(), 1);
    typeInto(d.screen, QStringLiteral("txtDis(0)"), name);
    d.search();
    if (waitMs)
        QTest::qWait(waitMs);
    // Rolling over an empty list clears the earlier number from the label.
    if (rows == 0)
        QCOMPARE(labelText(d.screen, QStringLiteral("labExpertID")), QString());
    d.search();
    QCOMPARE(d.listed().size(), rows);
    if (rows)
        QCOMPARE(d.listed().front(), labelText(d.screen, QStringLiteral("labExpertID")));
    // Nothing is ticked either way.
    clickNamed(d.screen, QStringLiteral("cmd_OK"));
    QCOMPARE(d.app.prompter.lastText(), QStringLiteral("请您至少选择一条记录！"));
}

void TestDrawing::backWritesNothing() {
    Drawing d;
    d.search();
    d.tick(0);
    // A ticked row and then Back: the screen returns to its caller without merging or logging
    // anything.
    clickNamed(d.screen, QStringLiteral("cmd_Back"));
    QCOMPARE(d.app.host().current()->objectName(), QStringLiteral("frmNewPro"));
    QCOMPARE(d.app.session().navState, shell::NavState::NewPro);
    QVERIFY(d.app.session().drawnNew.empty());
    QCOMPARE(d.app.store().linkExpertSeldel.count(), 0);
}

// A full application object, because the screens create widgets.
QTEST_MAIN(TestDrawing)
#include "test_drawing.moc"
