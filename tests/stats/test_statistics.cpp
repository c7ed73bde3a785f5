// The statistics without any screen: months across a year's end, each
// expert's draws, seats, removals and grades, the fairness of random draws
// against the chance their pools gave, the share of categories, specialties
// and provinces, operators who redraw far more than the others, empty
// ranges, odd records, and a database written by the draw rules themselves.
#include "DrawSeeds.h"
#include "ExpertIds.h"
#include "RuleRig.h"
#include "data/ValueHelpers.h"
#include "draws/rules/DrawRules.h"
#include "stats/rules/Statistics.h"

#include <cmath>

using namespace rules::stats;
using rules::draws::DrawKind;
using rules::draws::DrawRecord;
using rules::draws::kConfirmed;
using rules::draws::kDiscarded;

namespace {

using Fields = QHash<QString, QString>;

QStringList expertRange(int first, int last) {
    QStringList out;
    for (int n = first; n <= last; ++n)
        out << expertId(n);
    return out;
}

// Tables filled in memory, row by row, as the tests need them; every field
// not given holds the blank an empty value is stored as.
struct Tables {
    Sources sources;
    QList<Fields> experts, projects, links, accounts;
    std::vector<QStringList> records;

    Tables() {
        lookup(sources.grades, data::tables::resourceAssess,
               {QStringLiteral("全部"), QStringLiteral("优秀"), QStringLiteral("良好"), QStringLiteral("一般"),
                QStringLiteral("较差"), QStringLiteral("差")});
    }
    static void lookup(data::CachedTable& cache, const data::TableDef& def, const QStringList& names) {
        QList<Fields> rows;
        for (qsizetype i = 0; i < names.size(); ++i)
            rows << Fields{{QStringLiteral("Id"), data::PositionCode(i, 2)}, {QStringLiteral("Name"), names[i]}};
        cache = tableOf(def, rows);
    }
    static data::CachedTable tableOf(const data::TableDef& def, const QList<Fields>& rows) {
        std::vector<QString> cells;
        for (const Fields& r : rows)
            for (const data::FieldDef& f : def.fields)
                cells.push_back(r.value(f.name, QStringLiteral(" ")));
        return data::CachedTable(def, std::move(cells));
    }

    // Experts 000001 to 00000n, regular and enabled.
    void expertsUpTo(int n) {
        for (int i = 1; i <= n; ++i)
            expert(i, {});
    }
    void expert(int n, Fields f) {
        f.insert(QStringLiteral("Id"), expertId(n));
        f.insert(QStringLiteral("Name"), QStringLiteral("专家%1").arg(n));
        if (!f.contains(QStringLiteral("Is_temp")))
            f.insert(QStringLiteral("Is_temp"), QStringLiteral("正式"));
        f.insert(QStringLiteral("Status"), QStringLiteral("启用"));
        experts << f;
    }
    void project(const QString& created, const QString& finished = QStringLiteral(" "),
                 const QString& status = QStringLiteral("进行中"), const QString& creator = QStringLiteral("0002")) {
        projects << Fields{{QStringLiteral("Id"), data::PositionCode(projects.size() + 1, 4)},
                           {QStringLiteral("Project_name"), QStringLiteral("项目%1").arg(projects.size() + 1)},
                           {QStringLiteral("create_time"), created},
                           {QStringLiteral("finish_time"), finished},
                           {QStringLiteral("creator"), creator},
                           {QStringLiteral("Status"), status}};
    }
    void grade(int project, int expert, const QString& code) { grade(project, expertId(expert), code); }
    void grade(int project, const QString& expert, const QString& code) {
        links << Fields{{QStringLiteral("pro_Id"), data::PositionCode(project, 4)},
                        {QStringLiteral("User_Id"), expert},
                        {QStringLiteral("Sel_F_S"), QStringLiteral("正选")},
                        {QStringLiteral("appraise_Id"), code}};
    }
    void record(DrawRecord r) {
        r.id = data::PositionCode(qsizetype(records.size()) + 1, 6);
        if (r.operatorId.isEmpty())
            r.operatorId = QStringLiteral("0002");
        records.push_back(r.values());
    }
    // A random draw of `wanted` seats (the first of `result`) from `pool`.
    void random(const QString& time, const QStringList& pool, qint64 wanted, const QStringList& result,
                const QString& outcome = kConfirmed) {
        record({.time = time,
                .kind = DrawKind::Random,
                .wanted = wanted,
                .pool = pool,
                .result = result,
                .chosen = outcome == kConfirmed ? result.mid(0, wanted) : QStringList(),
                .outcome = outcome});
    }
    void roll(const QString& time, const QStringList& pool, const QString& stopped,
              const QString& outcome = kConfirmed) {
        record({.time = time,
                .kind = DrawKind::Roll,
                .wanted = 1,
                .pool = pool,
                .result = {stopped},
                .stopped = stopped,
                .chosen = outcome == kConfirmed ? QStringList{stopped} : QStringList(),
                .outcome = outcome});
    }
    void manual(const QString& time, const QStringList& chosen) {
        record({.time = time,
                .kind = DrawKind::Manual,
                .pool = chosen,
                .result = chosen,
                .chosen = chosen,
                .outcome = kConfirmed});
    }
    void fill(const QString& time, int expert) {
        record({.time = time,
                .kind = DrawKind::Fill,
                .wanted = 1,
                .result = expertIds({expert}),
                .chosen = expertIds({expert}),
                .outcome = kConfirmed});
    }
    void removal(const QString& time, int expert, const QString& reason) {
        record({.time = time,
                .kind = DrawKind::Removal,
                .chosen = expertIds({expert}),
                .outcome = kConfirmed,
                .note = reason});
    }

    const Sources& apply() {
        sources.experts = tableOf(data::tables::expertMsg, experts);
        sources.projects = tableOf(data::tables::projectMsg, projects);
        sources.gradings = tableOf(data::tables::linkProAppraise, links);
        sources.accounts = tableOf(data::tables::loginPwd, accounts);
        std::vector<QString> cells;
        for (const QStringList& row : records)
            cells.insert(cells.end(), row.begin(), row.end());
        sources.records = data::CachedTable(data::tables::drawRecord, std::move(cells));
        return sources;
    }
};

Range rangeOf(const QString& from, const QString& to) {
    return {QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate)};
}
const Range kMarch = rangeOf(QStringLiteral("2026-03-01"), QStringLiteral("2026-03-31"));

QStringList monthLines(const Statistics& s) {
    QStringList out;
    for (const MonthRow& m : s.months)
        out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                   .arg(m.month)
                   .arg(m.created)
                   .arg(m.completed)
                   .arg(m.draws)
                   .arg(m.seats)
                   .arg(m.removals);
    return out;
}

const FairnessRow* fairnessOf(const Statistics& s, const QString& id) {
    for (const FairnessRow& r : s.fairness.experts)
        if (r.id == id)
            return &r;
    return nullptr;
}
const ExpertRow* expertOf(const Statistics& s, const QString& id) {
    for (const ExpertRow& r : s.experts)
        if (r.id == id)
            return &r;
    return nullptr;
}
QStringList flaggedIds(const Statistics& s) {
    QStringList out;
    for (const FairnessRow& r : s.fairness.flagged)
        out << r.id;
    return out;
}

// A list in one text, one item a line, so a failed comparison shows it whole.
#define COMPARE_LINES(actual, expected)                                                                                \
    QVERIFY2((actual) == (expected),                                                                                   \
             qPrintable(QStringLiteral("\ngot:\n%1\nexpected:\n%2")                                                    \
                            .arg((actual).join(QLatin1Char('\n')), (expected).join(QLatin1Char('\n')))))

// Projects and records from the end of October 2025 to March 2026, some
// with times that name no day.
void acrossTheYearsEnd(Tables& c) {
    c.expertsUpTo(10);
    c.project(QStringLiteral("2025-10-31"), QStringLiteral("2025-11-02"));
    c.project(QStringLiteral("2025-11-15"));
    c.project(QStringLiteral("2025-12-31 23:00:00"), QStringLiteral("2026-01-01"));
    c.project(QStringLiteral("2026-01-01"), QStringLiteral("尚未完成"));
    c.project(QStringLiteral("2026-02-28"));
    c.project(QStringLiteral("2026/01/05"), QStringLiteral("2026-13-01"));
    c.random(QStringLiteral("2025-10-31 23:59:59"), expertRange(1, 10), 1, expertIds({1}));
    c.random(QStringLiteral("2025-11-20 09:00:00"), expertRange(1, 10), 2, expertIds({1, 2, 3}));
    c.roll(QStringLiteral("2025-12-10 10:00:00"), expertRange(1, 10), expertId(4), kDiscarded);
    c.manual(QStringLiteral("2025-12-31 23:59:59"), expertIds({5, 6, 7}));
    c.fill(QStringLiteral("2026-01-01 00:00:00"), 3);
    c.removal(QStringLiteral("2026-01-02 08:00:00"), 1, QStringLiteral("无法联系"));
    c.record({.time = QStringLiteral("2026-01-02 08:00:01"), .kind = DrawKind::Saved, .outcome = kConfirmed});
    c.random(QStringLiteral("2026-13-01 10:00:00"), expertRange(1, 10), 1, expertIds({8}));
    c.random(QStringLiteral("2026-03-01 10:00:00"), expertRange(1, 10), 1, expertIds({9}));
}

struct Planted {
    int draws;
    int plantedEvery; // every so many draws seat expert 7 in the last place; 0 for none
};

// 300 random draws of 3 seats from seeded streams, the pool alternating
// between all 20 experts and the first 10: chances 3/20 and 3/10.
void seededDraws(Tables& c, const Planted& planted) {
    c.expertsUpTo(20);
    for (int i = 0; i < planted.draws; ++i) {
        const int size = i % 2 ? 10 : 20;
        rules::draws::DrawStream stream(testing::seedNo(quint64(1000 + i)));
        const std::vector<std::int64_t> at = rules::draws::drawPositions(size, 3, stream);
        QStringList seats;
        for (std::int64_t p : at)
            seats << expertId(int(p) + 1);
        if (planted.plantedEvery && i % planted.plantedEvery == 0 && !seats.contains(expertId(7)))
            seats.last() = expertId(7);
        c.random(QStringLiteral("2026-03-%1 10:00:00").arg(1 + i % 28, 2, 10, QLatin1Char('0')), expertRange(1, size),
                 3, seats);
    }
}

// Draws of accounts: `draws` each, the first `redraws` of them after an
// earlier draw of the same project, every fourth one discarded.
struct Account {
    QString id;
    int draws;
    int redraws;
};
void accountDraws(Tables& c, const std::vector<Account>& accounts) {
    c.expertsUpTo(5);
    for (const Account& a : accounts) {
        c.accounts << Fields{{QStringLiteral("Id"), a.id},
                             {QStringLiteral("User_name"), QStringLiteral("用户") + a.id},
                             {QStringLiteral("Limits"), QStringLiteral("1")}};
        c.project(QStringLiteral("2026-03-01"), QStringLiteral(" "), QStringLiteral("进行中"), a.id);
        for (int i = 0; i < a.draws; ++i) {
            const bool discarded = i % 4 == 3;
            c.record({.time = QStringLiteral("2026-03-02 10:00:00"),
                      .operatorId = a.id,
                      .kind = DrawKind::Random,
                      .wanted = 1,
                      .pool = expertRange(1, 5),
                      .result = expertIds({1 + i % 5}),
                      .chosen = discarded ? QStringList() : expertIds({1 + i % 5}),
                      .outcome = discarded ? kDiscarded : kConfirmed,
                      .earlier = i < a.redraws ? QStringList{QStringLiteral("000001")} : QStringList()});
        }
    }
}

QString shareLine(const ShareRow& r) {
    return QStringLiteral("%1 %2 %3 %4 %5 %6")
        .arg(r.name)
        .arg(r.experts)
        .arg(r.registerShare, 0, 'f', 3)
        .arg(r.seats)
        .arg(r.seatShare, 0, 'f', 3)
        .arg(r.expectedSeats, 0, 'f', 3);
}

} // namespace

Q_DECLARE_METATYPE(std::vector<Account>)
Q_DECLARE_METATYPE(rules::stats::Range)

class TestStatistics : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void months_data();
    void months();
    void emptyRange_data();
    void emptyRange();
    void expertRows_data();
    void expertRows();
    void chancesFromPoolsOfDifferentSizes_data();
    void chancesFromPoolsOfDifferentSizes();
    void histogramAgainstChance();
    void plantedExpertIsFlagged_data();
    void plantedExpertIsFlagged();
    void shares_data();
    void shares();
    void operators_data();
    void operators();
    void oddRecords();
    void largePoolsAgreeWithAPlainCount();
    void recordsWrittenByTheDrawRules();
};

void TestStatistics::months_data() {
    QTest::addColumn<Range>("range");
    QTest::addColumn<QStringList>("expected"); // month created completed draws seats removals
    // The roll was discarded and the record of a saved project is no draw;
    // 2026-13-01 and 2026/01/05 name no day.
    QTest::newRow("across the year's end")
        << rangeOf(QStringLiteral("2025-11-01"), QStringLiteral("2026-02-28"))
        << QStringList{QStringLiteral("2025-11 1 1 1 2 0"), QStringLiteral("2025-12 1 0 1 3 0"),
                       QStringLiteral("2026-01 1 1 0 1 1"), QStringLiteral("2026-02 1 0 0 0 0")};
    QTest::newRow("partial first and last month")
        << rangeOf(QStringLiteral("2025-11-16"), QStringLiteral("2026-01-01"))
        << QStringList{QStringLiteral("2025-11 0 0 1 2 0"), QStringLiteral("2025-12 1 0 1 3 0"),
                       QStringLiteral("2026-01 1 1 0 1 0")};
    QTest::newRow("one day") << rangeOf(QStringLiteral("2026-01-02"), QStringLiteral("2026-01-02"))
                             << QStringList{QStringLiteral("2026-01 0 0 0 0 1")};
    QTest::newRow("up to the first day in range") << rangeOf(QStringLiteral("2025-10-01"), QStringLiteral("2025-10-31"))
                                                  << QStringList{QStringLiteral("2025-10 1 0 1 1 0")};
}

void TestStatistics::months() {
    QFETCH(Range, range);
    QFETCH(QStringList, expected);
    Tables c;
    acrossTheYearsEnd(c);
    const Statistics s = compute(c.apply(), range);
    COMPARE_LINES(monthLines(s), expected);
}

void TestStatistics::emptyRange_data() {
    QTest::addColumn<bool>("withData");
    QTest::addColumn<Range>("range");
    QTest::addColumn<QStringList>("months");
    QTest::addColumn<QString>("problem");
    QStringList year;
    for (int m = 1; m <= 12; ++m)
        year << QStringLiteral("2024-%1 0 0 0 0 0").arg(m, 2, 10, QLatin1Char('0'));
    const Range y2024 = rangeOf(QStringLiteral("2024-01-01"), QStringLiteral("2024-12-31"));
    QTest::newRow("a year before anything") << true << y2024 << year << QString();
    QTest::newRow("an empty database") << false << y2024 << year << QString();
    QTest::newRow("a range that ends before it starts")
        << true << rangeOf(QStringLiteral("2026-02-01"), QStringLiteral("2026-01-01")) << QStringList()
        << QStringLiteral("开始日期不能晚于结束日期。");
    QTest::newRow("no dates") << true << Range{} << QStringList() << QStringLiteral("请选择统计的开始日期和结束日期。");
}

void TestStatistics::emptyRange() {
    QFETCH(bool, withData);
    QFETCH(Range, range);
    QFETCH(QStringList, months);
    QFETCH(QString, problem);
    Tables c;
    if (withData)
        acrossTheYearsEnd(c);
    const Statistics s = compute(c.apply(), range);
    COMPARE_LINES(monthLines(s), months);
    QCOMPARE(rangeProblem(range), problem);
    QVERIFY(s.experts.empty());
    QVERIFY(s.operators.empty());
    QCOMPARE(s.fairness.randomDraws, 0);
    QCOMPARE(s.fairness.seats, 0);
    QVERIFY(s.fairness.experts.empty());
    QVERIFY(s.fairness.flagged.empty());
    QVERIFY(s.fairness.histogram.empty());
    // The register still has its shares, with no seats.
    for (const auto* rows : {&s.fairness.byCategory, &s.fairness.bySpecialty, &s.fairness.byProvince})
        for (const ShareRow& r : *rows) {
            QCOMPARE(r.seats, 0);
            QCOMPARE(r.seatShare, 0.0);
            QVERIFY(!r.flagged);
        }
}

void TestStatistics::expertRows_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected"); // drawn seated removed reasons graded grade lastDrawn
    // 000001: two projects of the range graded him 良好 (4 points) and 优秀
    // (5); the one created before the range and the one in progress do not
    // count. Seated by hand and by a fill, removed three times.
    QTest::newRow("seated, removed, graded")
        << expertId(1) << QStringLiteral("0 2 3 |专家谢绝参加 2；无法联系 1| 2 4.5（良好） 2026-03-09");
    // A grade never given reads as the first.
    QTest::newRow("graded only") << expertId(2) << QStringLiteral("0 0 0 || 1 5.0（优秀） ");
    // Drawn by a discarded random draw; his grade code names no grade.
    QTest::newRow("drawn, not seated") << expertId(3) << QStringLiteral("1 0 0 || 0  2026-03-20");
    QTest::newRow("removal without a reason") << expertId(4) << QStringLiteral("0 0 1 |未说明原因 1| 0  ");
    QTest::newRow("graded 一般 and 差") << expertId(5) << QStringLiteral("0 0 0 || 2 2.0（较差） ");
}

void TestStatistics::expertRows() {
    QFETCH(QString, id);
    QFETCH(QString, expected);
    Tables c;
    c.expertsUpTo(6);
    c.project(QStringLiteral("2026-03-01"), QStringLiteral(" "), QStringLiteral("已归档"));
    c.project(QStringLiteral("2026-02-01"), QStringLiteral(" "), QStringLiteral("已归档"));
    c.project(QStringLiteral("2026-03-02"));
    c.project(QStringLiteral("2026-03-03"), QStringLiteral(" "), QStringLiteral("已归档"));
    c.grade(1, 1, QStringLiteral("02"));
    c.grade(1, 2, QStringLiteral(" "));
    c.grade(2, 1, QStringLiteral("05"));
    c.grade(3, 1, QStringLiteral("01"));
    c.grade(4, 1, QStringLiteral("01"));
    c.grade(4, 3, QStringLiteral("07"));
    c.grade(1, 5, QStringLiteral("03"));
    c.grade(4, 5, QStringLiteral("05"));
    c.manual(QStringLiteral("2026-03-05 09:00:00"), expertIds({1}));
    c.fill(QStringLiteral("2026-03-09 09:00:00"), 1);
    c.removal(QStringLiteral("2026-03-06 09:00:00"), 1, QStringLiteral("专家谢绝参加"));
    c.removal(QStringLiteral("2026-03-07 09:00:00"), 1, QStringLiteral("无法联系"));
    c.removal(QStringLiteral("2026-03-08 09:00:00"), 1, QStringLiteral("专家谢绝参加"));
    c.removal(QStringLiteral("2026-03-08 09:00:00"), 4, QStringLiteral(" "));
    c.random(QStringLiteral("2026-03-20 09:00:00"), expertRange(1, 6), 1, expertIds({3}), kDiscarded);
    c.manual(QStringLiteral("2026-04-01 09:00:00"), expertIds({1, 6}));
    const Statistics s = compute(c.apply(), kMarch);
    const ExpertRow* r = expertOf(s, id);
    QVERIFY(r);
    QCOMPARE(r->name, QStringLiteral("专家%1").arg(id.toInt()));
    const QString got = QStringLiteral("%1 %2 %3 |%4| %5 %6 %7")
                            .arg(r->drawn)
                            .arg(r->seated)
                            .arg(r->removed)
                            .arg(r->removalReasons)
                            .arg(r->graded)
                            .arg(r->averageGradeText, r->lastDrawn);
    QCOMPARE(got, expected);
    // Nobody did anything with 000006 in March.
    QVERIFY(!expertOf(s, expertId(6)));
}

namespace {
// Ten experts and four draws that gave them different chances:
//   1. random, 1 seat of the pool 000001-000002 (chance 1/2), seat 000001;
//   2. random, 2 seats of 000001-000004 (2/4), seats 000001 and 000003 and
//      one alternate, discarded: the draw still happened;
//   3. roll over 000001-000005 (1/5), stopped on 000001;
//   4. random, 3 seats of 000001-000010 (3/10), seats 000002, 000004, 000006;
// and a manual pick of 000001 out of all ten, which chance had no part in.
void fourPools(Tables& c) {
    c.expertsUpTo(10);
    c.random(QStringLiteral("2026-03-01 10:00:00"), expertRange(1, 2), 1, expertIds({1}));
    c.random(QStringLiteral("2026-03-02 10:00:00"), expertRange(1, 4), 2, expertIds({1, 3, 4}), kDiscarded);
    c.roll(QStringLiteral("2026-03-03 10:00:00"), expertRange(1, 5), expertId(1));
    c.random(QStringLiteral("2026-03-04 10:00:00"), expertRange(1, 10), 3, expertIds({2, 4, 6}));
    c.manual(QStringLiteral("2026-03-05 10:00:00"), expertIds({1}));
}
} // namespace

void TestStatistics::chancesFromPoolsOfDifferentSizes_data() {
    QTest::addColumn<int>("expert");
    QTest::addColumn<qint64>("draws");
    QTest::addColumn<qint64>("pools");
    QTest::addColumn<double>("expected");
    QTest::addColumn<double>("pValue");
    // In all four pools: expected 1/2 + 2/4 + 1/5 + 3/10 = 1.5. Three seats
    // or more: all four (.5 × .5 × .2 × .3 = .015) or all but one
    // (.015 + .015 + .06 + .035 = .125): 0.14.
    QTest::newRow("drawn three times") << 1 << qint64(3) << qint64(4) << 1.5 << 0.14;
    // Same pools, one seat: one less the chance of none (.5 × .5 × .8 × .7).
    QTest::newRow("drawn once in four pools") << 2 << qint64(1) << qint64(4) << 1.5 << 0.86;
    // Pools 2 to 4: 2/4 + 1/5 + 3/10 = 1; none would be .5 × .8 × .7.
    QTest::newRow("drawn once in three pools") << 3 << qint64(1) << qint64(3) << 1.0 << 0.72;
    QTest::newRow("never drawn") << 5 << qint64(0) << qint64(2) << 0.5 << 1.0;
    QTest::newRow("one pool, drawn") << 6 << qint64(1) << qint64(1) << 0.3 << 0.3;
}

void TestStatistics::chancesFromPoolsOfDifferentSizes() {
    QFETCH(int, expert);
    QFETCH(qint64, draws);
    QFETCH(qint64, pools);
    QFETCH(double, expected);
    QFETCH(double, pValue);
    Tables c;
    fourPools(c);
    const Statistics s = compute(c.apply(), kMarch);
    const FairnessRow* r = fairnessOf(s, expertId(expert));
    QVERIFY(r);
    QCOMPARE(r->name, QStringLiteral("专家%1").arg(expert));
    QCOMPARE(r->draws, draws);
    QCOMPARE(r->pools, pools);
    QVERIFY2(std::abs(r->expected - expected) < 1e-12, qPrintable(QString::number(r->expected)));
    QVERIFY2(std::abs(r->pValue - pValue) < 1e-12, qPrintable(QString::number(r->pValue)));
    QVERIFY(r->exact);
    QVERIFY(!r->flagged);
    QCOMPARE(s.fairness.randomDraws, 4);
    QCOMPARE(s.fairness.seats, 7);
    QCOMPARE(qsizetype(s.fairness.experts.size()), 10);
}

void TestStatistics::histogramAgainstChance() {
    Tables c;
    fourPools(c);
    const Statistics s = compute(c.apply(), kMarch);
    // Seen: 000005 and 000007-000010 none, 000002/3/4/6 one, 000001 three.
    // Chance of none, summed: .14 + .14 + .28 + .28 + .56 (000005) + 5 × .7.
    // Three or more: .14 + .14 (000001, 000002) + .03 + .03 (000003, 000004).
    const std::vector<HistogramBin>& h = s.fairness.histogram;
    QCOMPARE(qsizetype(h.size()), 4);
    const qint64 seen[] = {5, 4, 0, 1};
    double total = 0;
    for (int j = 0; j < 4; ++j) {
        QCOMPARE(h[size_t(j)].seats, j);
        QCOMPARE(h[size_t(j)].experts, seen[j]);
        total += h[size_t(j)].expected;
    }
    QVERIFY(std::abs(h[0].expected - 4.9) < 1e-12);
    QVERIFY(std::abs(h[3].expected - 0.34) < 1e-12);
    QVERIFY(std::abs(total - 10) < 1e-12);
}

void TestStatistics::plantedExpertIsFlagged_data() {
    QTest::addColumn<int>("plantedEvery");
    QTest::addColumn<QStringList>("flagged");
    QTest::newRow("fair seeded draws") << 0 << QStringList();
    QTest::newRow("000007 seated in every fifth draw") << 5 << expertIds({7});
}

void TestStatistics::plantedExpertIsFlagged() {
    QFETCH(int, plantedEvery);
    QFETCH(QStringList, flagged);
    Tables c;
    seededDraws(c, {300, plantedEvery});
    const Statistics s = compute(c.apply(), kMarch);
    COMPARE_LINES(flaggedIds(s), flagged);
    QCOMPARE(s.fairness.randomDraws, 300);
    QCOMPARE(s.fairness.seats, 900);
    // 000001-000010 were in every pool: 150 × 3/20 + 150 × 3/10.
    QVERIFY(std::abs(fairnessOf(s, expertId(1))->expected - 67.5) < 1e-9);
    QVERIFY(std::abs(fairnessOf(s, expertId(11))->expected - 22.5) < 1e-9);
    for (const FairnessRow& r : s.fairness.flagged) {
        QVERIFY(r.exact);
        QVERIFY(r.flagged);
        QVERIFY(r.pValue < kFlagLevel);
    }
    // Where the Poisson tail stood in, it settled the flag.
    for (const FairnessRow& r : s.fairness.experts)
        if (!r.exact)
            QVERIFY(r.pValue - r.poissonBound > kFlagLevel);
    qint64 experts = 0;
    double expected = 0;
    for (const HistogramBin& b : s.fairness.histogram) {
        experts += b.experts;
        expected += b.expected;
    }
    QCOMPARE(experts, 20);
    QVERIFY(std::abs(expected - 20) < 1e-6);
}

void TestStatistics::shares_data() {
    QTest::addColumn<QString>("dimension");
    QTest::addColumn<QStringList>("expected"); // name experts registerShare seats seatShare expectedSeats
    // Chances: 000001 and 000002 7/12, 000003 and 000004 13/12, 000005 and
    // 000006 1/3; seats 000001 two, 000003 one, 000004 one. 000005 is a
    // temporary expert, 000006 has codes that name nothing.
    QTest::newRow("专家类别") << QStringLiteral("category")
                              << QStringList{QStringLiteral("评标专家 2 0.400 2 0.500 1.167"),
                                             QStringLiteral("咨询专家 2 0.400 2 0.500 2.500"),
                                             QStringLiteral("未知 1 0.200 0 0.000 0.333")};
    QTest::newRow("参评专业") << QStringLiteral("specialty")
                              << QStringList{QStringLiteral("建筑 1 0.200 2 0.500 0.583"),
                                             QStringLiteral("电力 3 0.600 2 0.500 3.083"),
                                             QStringLiteral("未知 1 0.200 0 0.000 0.333")};
    QTest::newRow("省份") << QStringLiteral("province")
                          << QStringList{QStringLiteral("北京 2 0.400 3 0.750 1.667"),
                                         QStringLiteral("天津 1 0.200 0 0.000 0.583"),
                                         QStringLiteral("河北 1 0.200 1 0.250 1.417"),
                                         QStringLiteral("未知 1 0.200 0 0.000 0.333")};
}

void TestStatistics::shares() {
    QFETCH(QString, dimension);
    QFETCH(QStringList, expected);
    Tables c;
    QList<Fields> types;
    types << Fields{{QStringLiteral("Id"), QStringLiteral("0001")},
                    {QStringLiteral("Name"), QStringLiteral("评标专家")}}
          << Fields{{QStringLiteral("Id"), QStringLiteral("0002")},
                    {QStringLiteral("Name"), QStringLiteral("咨询专家")}};
    c.sources.categories = Tables::tableOf(data::tables::expertType, types);
    Tables::lookup(c.sources.specialties, data::tables::resourceIndustry,
                   {QStringLiteral("全部"), QStringLiteral("建筑"), QStringLiteral("电力")});
    Tables::lookup(c.sources.provinces, data::tables::resourceProvince,
                   {QStringLiteral("全部"), QStringLiteral("北京"), QStringLiteral("天津"), QStringLiteral("河北")});
    auto codes = [](const char* type, const char* industry, const char* province, const char* nature = "正式") {
        return Fields{{QStringLiteral("type_Id"), QString::fromUtf8(type)},
                      {QStringLiteral("resource_industry_Id"), QString::fromUtf8(industry)},
                      {QStringLiteral("province_id"), QString::fromUtf8(province)},
                      {QStringLiteral("Is_temp"), QString::fromUtf8(nature)}};
    };
    c.expert(1, codes("1", "0001", "01"));
    c.expert(2, codes("1", "0002", "02"));
    c.expert(3, codes("2", "0002", "01"));
    c.expert(4, codes("2", "0002", "03"));
    c.expert(5, codes("2", "0002", "03", "临时"));
    c.expert(6, codes("9", "0000", " "));
    c.random(QStringLiteral("2026-03-01 10:00:00"), expertRange(1, 4), 1, expertIds({1}));
    c.random(QStringLiteral("2026-03-02 10:00:00"), expertRange(1, 6), 2, expertIds({1, 3}));
    c.roll(QStringLiteral("2026-03-03 10:00:00"), expertIds({3, 4}), expertId(4));
    const Statistics s = compute(c.apply(), kMarch);
    const Fairness& f = s.fairness;
    const std::vector<ShareRow>& rows = dimension == QLatin1String("category")    ? f.byCategory
                                        : dimension == QLatin1String("specialty") ? f.bySpecialty
                                                                                  : f.byProvince;
    QStringList got;
    for (const ShareRow& r : rows) {
        got << shareLine(r);
        QVERIFY(!r.flagged);
    }
    COMPARE_LINES(got, expected);
}

void TestStatistics::operators_data() {
    QTest::addColumn<std::vector<Account>>("accounts");
    QTest::addColumn<QStringList>("expected"); // account name projects draws discarded redraws standsOut
    QTest::newRow("one account redraws far more")
        << std::vector<Account>{{QStringLiteral("0002"), 30, 20},
                                {QStringLiteral("0003"), 40, 4},
                                {QStringLiteral("0004"), 40, 5}}
        << QStringList{QStringLiteral("0002 用户0002 1 30 7 20 yes"), QStringLiteral("0003 用户0003 1 40 10 4 no"),
                       QStringLiteral("0004 用户0004 1 40 10 5 no")};
    QTest::newRow("all alike") << std::vector<Account>{{QStringLiteral("0002"), 40, 10},
                                                       {QStringLiteral("0003"), 40, 10},
                                                       {QStringLiteral("0004"), 40, 9}}
                               << QStringList{QStringLiteral("0002 用户0002 1 40 10 10 no"),
                                              QStringLiteral("0003 用户0003 1 40 10 10 no"),
                                              QStringLiteral("0004 用户0004 1 40 10 9 no")};
    // Two redraws in two draws are too few to tell from chance.
    QTest::newRow("few draws") << std::vector<Account>{{QStringLiteral("0002"), 2, 2}, {QStringLiteral("0003"), 40, 2}}
                               << QStringList{QStringLiteral("0002 用户0002 1 2 0 2 no"),
                                              QStringLiteral("0003 用户0003 1 40 10 2 no")};
    QTest::newRow("nobody to compare with") << std::vector<Account>{{QStringLiteral("0002"), 30, 30}}
                                            << QStringList{QStringLiteral("0002 用户0002 1 30 7 30 no")};
}

void TestStatistics::operators() {
    QFETCH(std::vector<Account>, accounts);
    QFETCH(QStringList, expected);
    Tables c;
    accountDraws(c, accounts);
    const Statistics s = compute(c.apply(), kMarch);
    QStringList got;
    for (const OperatorRow& o : s.operators) {
        got << QStringLiteral("%1 %2 %3 %4 %5 %6 %7")
                   .arg(o.account, o.name)
                   .arg(o.projects)
                   .arg(o.draws)
                   .arg(o.discarded)
                   .arg(o.redraws)
                   .arg(o.standsOut ? QStringLiteral("yes") : QStringLiteral("no"));
        QCOMPARE(o.redrawShare, o.draws ? double(o.redraws) / double(o.draws) : 0.0);
        QCOMPARE(o.standsOut, o.pValue < kFlagLevel);
    }
    COMPARE_LINES(got, expected);
}

// Pools large enough to be read, and the exact tails counted, on two
// threads, among them a few written otherwise than the program writes them
// (an Id the register does not hold, an Id with blanks, a seat outside its
// pool): every expert's seats, pools, expectation, exact tail and the
// histogram's chance line equal a plain count over the same records.
void TestStatistics::largePoolsAgreeWithAPlainCount() {
    Tables c;
    // 000001-002000 in about half the pools each; 002001-002030 in five
    // each, short histories whose whole distribution the histogram takes.
    c.expertsUpTo(2030);
    struct Plain {
        qint64 draws = 0, pools = 0;
        double expected = 0;
        std::vector<double> chances;
    };
    QHash<QString, Plain> plain;
    qint64 randomDraws = 0, seatsWon = 0, entries = 0;
    rules::draws::DrawStream stream(testing::seedNo(77));
    for (int d = 0; d < 300; ++d) {
        QStringList pool;
        for (int e = 1; e <= 2000; ++e)
            if (stream.below(100) < 40 + d % 20)
                pool << expertId(e);
        for (int e = 2001; e <= 2030; ++e)
            if (d % 60 == e - 2001 || d % 60 == e - 2001 + 30)
                pool << expertId(e);
        if (d % 50 == 7)
            pool.insert(pool.size() / 2, QStringLiteral("999999")); // no longer in the register
        if (d % 50 == 19)
            pool[3] = QStringLiteral(" ") + pool[3]; // a blank before an Id
        QStringList seats;
        for (const std::int64_t at : rules::draws::drawPositions(pool.size(), 3, stream))
            seats << pool[qsizetype(at)].trimmed();
        if (d % 50 == 31)
            seats[1] = expertId(2000 - d); // not drawn from its pool
        // Twenty experts, of even and odd slots, seated far more often than
        // chance gives: their tails are counted exactly.
        if (const QString planted = expertId(1 + d % 20); pool.contains(planted) && !seats.contains(planted))
            seats[0] = planted;
        c.random(QStringLiteral("2026-03-10 10:00:00"), pool, 3, seats);
        entries += pool.size();
        const double chance = 3.0 / double(pool.size());
        QSet<QString> inPool;
        for (const QString& id : pool) {
            Plain& p = plain[id.trimmed()];
            p.expected += chance;
            ++p.pools;
            p.chances.push_back(chance);
            inPool.insert(id.trimmed());
        }
        ++randomDraws;
        for (const QString& seat : seats)
            if (inPool.contains(seat)) {
                ++plain[seat].draws;
                ++seatsWon;
            }
    }
    QVERIFY(entries > 200'000); // enough for two threads
    const Statistics s = compute(c.apply(), kMarch);
    QCOMPARE(s.fairness.randomDraws, randomDraws);
    QCOMPARE(s.fairness.seats, seatsWon);
    QCOMPARE(qsizetype(s.fairness.experts.size()), plain.size());
    int exact = 0;
    for (const FairnessRow& row : s.fairness.experts) {
        QVERIFY2(plain.contains(row.id), qPrintable(row.id));
        const Plain& p = plain[row.id];
        QCOMPARE(row.draws, p.draws);
        QCOMPARE(row.pools, p.pools);
        QVERIFY2(std::abs(row.expected - p.expected) < 1e-9, qPrintable(row.id));
        if (!row.exact || row.draws == 0)
            continue;
        // The exact tail: the chance of k or more seats, one pool at a time.
        std::vector<double> f(size_t(row.draws) + 1, 0.0);
        f[0] = 1;
        for (const double q : p.chances) {
            for (size_t j = f.size() - 1; j >= 1; --j)
                f[j] = j + 1 == f.size() ? f[j] + f[j - 1] * q : f[j] * (1 - q) + f[j - 1] * q;
            f[0] *= 1 - q;
        }
        QVERIFY2(std::abs(row.pValue - f.back()) < 1e-9,
                 qPrintable(QStringLiteral("%1: %2 against %3").arg(row.id).arg(row.pValue).arg(f.back())));
        ++exact;
    }
    QVERIFY(exact >= 20);

    // The chance line: the exact distribution, cut at the last bin, of each
    // short history and of each expert in the last bin whose tail is exact;
    // for the others a Poisson count of the same mean.
    const std::vector<HistogramBin>& h = s.fairness.histogram;
    QVERIFY(!h.empty());
    const auto top = qint64(h.size()) - 1;
    std::vector<double> line(h.size(), 0.0);
    int whole = 0;
    for (const FairnessRow& row : s.fairness.experts) {
        const Plain& p = plain[row.id];
        std::vector<double> f(h.size(), 0.0);
        if (p.pools * (top + 1) <= 256 || (row.exact && row.draws == top)) {
            f[0] = 1;
            for (const double q : p.chances) {
                for (auto j = size_t(top); j >= 1; --j)
                    f[j] = qint64(j) == top ? f[j] + f[j - 1] * q : f[j] * (1 - q) + f[j - 1] * q;
                f[0] *= 1 - q;
            }
            ++whole;
        } else {
            double term = std::exp(-p.expected), below = 0;
            for (qint64 j = 0; j < top; ++j) {
                f[size_t(j)] = term;
                below += term;
                term *= p.expected / double(j + 1);
            }
            f[size_t(top)] = std::max(0.0, 1 - below);
        }
        for (size_t j = 0; j < f.size(); ++j)
            line[j] += f[j];
    }
    QVERIFY(whole >= 31); // 002001-002030, 999999 in six pools, and the last bin's
    for (size_t j = 0; j < h.size(); ++j)
        QVERIFY2(std::abs(h[j].expected - line[j]) < 1e-6,
                 qPrintable(QStringLiteral("%1 seats: %2 against %3").arg(j).arg(h[j].expected, 0, 'g', 17).arg(line[j], 0, 'g', 17)));
}

void TestStatistics::oddRecords() {
    Tables c;
    c.expertsUpTo(4);
    // An Id no longer in the register, and a text that is no Id, in a pool.
    c.random(QStringLiteral("2026-03-01 10:00:00"),
             QStringList{expertId(1), QStringLiteral("999999"), QStringLiteral(" abc "), expertId(2)}, 2,
             QStringList{QStringLiteral("999999"), expertId(1)});
    // An empty pool: no chance to weigh the seat against.
    c.random(QStringLiteral("2026-03-02 10:00:00"), {}, 1, expertIds({3}));
    // A seat that was not in the pool.
    c.random(QStringLiteral("2026-03-03 10:00:00"), expertIds({1, 2}), 1, expertIds({4}));
    // Times that name no day, a count that is no number, a kind no one knows.
    c.random(QStringLiteral("yesterday"), expertIds({1, 2}), 1, expertIds({1}));
    c.random(QStringLiteral(" "), expertIds({1, 2}), 1, expertIds({1}));
    c.random(QStringLiteral("2026-03-31"), expertIds({1, 2}), 1, expertIds({2}));
    c.random(QStringLiteral("2026-03-04 10:00:00"), expertIds({1, 2}), 1, expertIds({1}));
    c.records.back()[data::tables::drawRecord.fieldIndex(QStringLiteral("Wanted"))] = QStringLiteral("两个");
    c.manual(QStringLiteral("2026-03-04 11:00:00"), expertIds({2}));
    c.records.back()[data::tables::drawRecord.fieldIndex(QStringLiteral("Kind"))] = QStringLiteral("抽签");
    // A random draw whose pool list is garbled.
    c.random(QStringLiteral("2026-03-05 10:00:00"), QStringList{QStringLiteral(",,,")}, 1, expertIds({1}));
    // A roll never stopped.
    c.record({.time = QStringLiteral("2026-03-06 10:00:00"),
              .kind = DrawKind::Roll,
              .pool = expertIds({1, 2}),
              .outcome = kDiscarded});
    // Grades of Ids the register does not hold: two the records name as
    // well, and one they do not.
    c.project(QStringLiteral("2026-03-10"), QStringLiteral(" "), QStringLiteral("已归档"));
    c.grade(1, QStringLiteral("999999"), QStringLiteral("01"));
    c.grade(1, QStringLiteral("abc"), QStringLiteral("02"));
    c.grade(1, QStringLiteral("888888"), QStringLiteral("03"));
    const Statistics s = compute(c.apply(), kMarch);
    // Counted: the first (pool of 4, chance 2/4), the third (2 experts, 1/2)
    // and the one of the 31st (1/2).
    QCOMPARE(s.fairness.randomDraws, 3);
    QCOMPARE(s.fairness.seats, 3);
    const FairnessRow* gone = fairnessOf(s, QStringLiteral("999999"));
    QVERIFY(gone);
    QCOMPARE(gone->name, QString());
    QCOMPARE(gone->draws, 1);
    QCOMPARE(gone->expected, 0.5);
    QVERIFY(fairnessOf(s, QStringLiteral("abc")));
    QCOMPARE(fairnessOf(s, expertId(1))->draws, 1);
    QCOMPARE(fairnessOf(s, expertId(1))->expected, 1.5);
    QCOMPARE(fairnessOf(s, expertId(2))->draws, 1);
    QVERIFY(!fairnessOf(s, expertId(3)));
    QVERIFY(!fairnessOf(s, expertId(4)));
    // Ids the register no longer holds take their place by Id.
    QStringList ids;
    for (const FairnessRow& r : s.fairness.experts)
        ids << r.id;
    COMPARE_LINES(ids, (QStringList{expertId(1), expertId(2), QStringLiteral("999999"), QStringLiteral("abc")}));
    // Every confirmed draw of the month counts and seats its chosen, the
    // one of an unknown kind as the manual pick it is read as.
    QCOMPARE(s.months.size(), size_t(1));
    QCOMPARE(s.months[0].draws, 7);
    QCOMPARE(s.months[0].seats, 2 + 1 + 1 + 1 + 1 + 1 + 1);
    QCOMPARE(expertOf(s, QStringLiteral("999999"))->seated, 1);
    // Each of them one row, with his grade.
    ids.clear();
    for (const ExpertRow& r : s.experts)
        ids << QStringLiteral("%1 %2").arg(r.id, r.averageGradeText);
    COMPARE_LINES(ids, (QStringList{expertId(1) + QStringLiteral(" "), expertId(2) + QStringLiteral(" "),
                                    expertId(3) + QStringLiteral(" "), expertId(4) + QStringLiteral(" "),
                                    QStringLiteral("888888 3.0（一般）"), QStringLiteral("999999 5.0（优秀）"),
                                    QStringLiteral("abc 4.0（良好）")}));
}

void TestStatistics::recordsWrittenByTheDrawRules() {
    RuleRig rig([](sample::Builder& b) {
        for (int i = 1; i <= 20; ++i)
            b.addExpert(QStringLiteral("专家%1").arg(i));
    });
    namespace draws = rules::draws;
    data::DataStore& store = *rig.store;
    const rules::Actor pm = actorOf(QStringLiteral("pm"));
    const draws::DrawTarget target{{}, QStringLiteral("chain"), {}, {}};
    auto request = [](DrawKind kind, qint64 wanted = 0, qint64 alternates = 0) {
        draws::DrawRequest r;
        r.kind = kind;
        r.wanted = wanted;
        r.alternates = alternates;
        return r;
    };
    auto drawnOf = [&](const draws::PendingDraw& d, const std::vector<qsizetype>& rows) {
        rules::DrawnList out;
        for (qsizetype r : rows)
            out.push_back(rules::DrawnExpert::of(store, d.experts.row(r)));
        return out;
    };
    auto ids = [](const rules::DrawnList& list) {
        QStringList out;
        for (const rules::DrawnExpert& e : list)
            out << e.id;
        return out;
    };
    // Three seats and two alternates, then a roll, then two picked by hand,
    // the first seat removed and filled, and a random draw discarded.
    draws::PendingDraw random =
        draws::makeDraw(store, pm, target, {}, request(DrawKind::Random, 3, 2), testing::seedsFrom(100));
    rules::DrawnList drawn = drawnOf(random, random.seatRows);
    QVERIFY(draws::confirmDraw(store, random, drawn).ok());
    draws::PendingDraw roll =
        draws::makeDraw(store, pm, target, ids(drawn), request(DrawKind::Roll), testing::seedsFrom(101));
    for (int i = 0; i < 5; ++i)
        draws::rollTick(roll);
    QVERIFY(draws::rollStop(roll) >= 0);
    const rules::DrawnList rolled = drawnOf(roll, roll.seatRows);
    QVERIFY(draws::confirmDraw(store, roll, rolled).ok());
    drawn.insert(drawn.end(), rolled.begin(), rolled.end());
    draws::PendingDraw manual =
        draws::makeDraw(store, pm, target, ids(drawn), request(DrawKind::Manual), testing::seedsFrom(102));
    const rules::DrawnList picked = drawnOf(manual, {manual.seatRows.at(0), manual.seatRows.at(1)});
    QVERIFY(draws::confirmDraw(store, manual, picked).ok());
    drawn.insert(drawn.end(), picked.begin(), picked.end());
    const QString removedId = drawn.front().id;
    QVERIFY(draws::removeDrawn(store, pm, target, drawn, 0, QStringLiteral("专家谢绝参加")).ok());
    QVERIFY(draws::fillFromAlternate(store, pm, target, drawn).ok());
    draws::PendingDraw dropped =
        draws::makeDraw(store, pm, target, ids(drawn), request(DrawKind::Random, 2), testing::seedsFrom(103));
    QVERIFY(draws::discardDraw(store, dropped).ok());

    // Read back as the program reads the file.
    data::DataStore fresh(rig.app.paths);
    fresh.LoadAll();
    const Statistics s = compute(fresh, defaultRange());
    const MonthRow& month = s.months.back();
    QCOMPARE(month.month, QDate::currentDate().toString(QStringLiteral("yyyy-MM")));
    QCOMPARE(month.draws, 3);
    QCOMPARE(month.seats, 3 + 1 + 2 + 1);
    QCOMPARE(month.removals, 1);
    // The random draws, the roll and the discarded draw: 3 + 1 + 2 seats,
    // and every pool's chances add up to its seats.
    QCOMPARE(s.fairness.randomDraws, 3);
    QCOMPARE(s.fairness.seats, 6);
    qint64 drawnTotal = 0;
    double expected = 0;
    for (const FairnessRow& r : s.fairness.experts) {
        drawnTotal += r.draws;
        expected += r.expected;
        QVERIFY(!r.name.isEmpty());
    }
    QCOMPARE(drawnTotal, 6);
    QVERIFY(std::abs(expected - 6) < 1e-9);
    qint64 seated = 0;
    for (const ExpertRow& r : s.experts)
        seated += r.seated;
    QCOMPARE(seated, 7);
    QCOMPARE(expertOf(s, removedId)->removalReasons, QStringLiteral("专家谢绝参加 1"));
    // The roll, the manual pick and the discarded draw came after the first.
    QCOMPARE(s.operators.size(), size_t(1));
    const OperatorRow& op = s.operators.front();
    QCOMPARE(op.account, pm.account);
    QCOMPARE(op.name, QStringLiteral("pm"));
    QCOMPARE(op.draws, 4);
    QCOMPARE(op.discarded, 1);
    QCOMPARE(op.redraws, 3);
    QVERIFY(!op.standsOut);
}

QTEST_GUILESS_MAIN(TestStatistics)
#include "test_statistics.moc"
