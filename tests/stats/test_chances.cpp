// The chances behind the fairness figures, on numbers alone, against values
// found another way: exact counts against every outcome of a small pool, the
// sum of two counts against counting both pools as one, Poisson chances
// against closed forms and plain sums in long double, the bound the Poisson
// tail stands in by against exact tails, and the beta-binomial tail against
// an urn followed step by step.
#include "stats/rules/Chances.h"

#include <QTest>

#include <cmath>
#include <vector>

using namespace rules::stats;

namespace {

using Chances = std::vector<double>;

// The distribution of the number of successes, cut at `top`, by going
// through every outcome of the trials (empty for a top below 0).
std::vector<double> everyOutcome(const Chances& chances, qint64 top) {
    std::vector<double> out(size_t(std::max<qint64>(top + 1, 0)), 0.0);
    if (out.empty())
        return out;
    const size_t n = chances.size();
    for (quint32 outcome = 0; outcome < (1u << n); ++outcome) {
        double chance = 1;
        qint64 successes = 0;
        for (size_t i = 0; i < n; ++i) {
            const bool won = (outcome >> i) & 1u;
            chance *= won ? chances[i] : 1 - chances[i];
            successes += won ? 1 : 0;
        }
        out[size_t(std::min(successes, top))] += chance;
    }
    return out;
}

// The same by adding the trials one by one, as the statistics count.
std::vector<double> byTrials(const Chances& chances, qint64 top) {
    std::vector<double> f(size_t(top + 1), 0.0);
    f[0] = 1;
    for (const double p : chances)
        addTrial(f, p);
    return f;
}

// Near within `relative` of the larger, or both below `floor`.
bool near(double got, double want, double relative, double floor = 0) {
    return std::abs(got - want) <= relative * std::max(std::abs(got), std::abs(want)) + floor;
}

#define COMPARE_NEAR(got, want, relative, floor)                                                                       \
    QVERIFY2(near(got, want, relative, floor),                                                                         \
             qPrintable(QStringLiteral("%1 against %2").arg(double(got), 0, 'g', 17).arg(double(want), 0, 'g', 17)))

// The chance that a Poisson count of mean m is j, in long double.
long double poissonAt(long double m, qint64 j) {
    return std::exp(-m + (long double)j * std::log(m) - std::lgamma((long double)j + 1));
}

// The chance of k or more, as the plain sum of the terms beyond (or one less
// those below) in long double, over every term that counts.
long double poissonAtLeast(long double m, qint64 k) {
    long double sum = 0;
    if ((long double)k > m) {
        const qint64 end = k + qint64(40 * std::sqrt(m)) + 2000;
        for (qint64 j = k; j <= end; ++j)
            sum += poissonAt(m, j);
        return sum;
    }
    for (qint64 j = 0; j < k; ++j)
        sum += poissonAt(m, j);
    return 1 - sum;
}

// The beta-binomial tail by Pólya's urn: a red balls and b blue ones, each
// ball drawn goes back with one more of its colour; the chance of k or more
// red among n draws, the draws followed one by one.
double urnAtLeast(qint64 n, qint64 k, qint64 a, qint64 b) {
    std::vector<long double> reds(size_t(n + 1), 0.0L); // after i draws: the chance of j reds
    reds[0] = 1;
    for (qint64 i = 0; i < n; ++i)
        for (qint64 j = i; j >= 0; --j) {
            const long double red = (long double)(a + j) / (long double)(a + b + i);
            reds[size_t(j + 1)] += reds[size_t(j)] * red;
            reds[size_t(j)] *= 1 - red;
        }
    long double tail = 0;
    for (qint64 j = std::max<qint64>(k, 0); j <= n; ++j)
        tail += reds[size_t(j)];
    return double(tail);
}

} // namespace

Q_DECLARE_METATYPE(Chances)

class TestChances : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exactCounts_data();
    void exactCounts();
    void longHistories_data();
    void longHistories();
    void sumOfTwoCounts_data();
    void sumOfTwoCounts();
    void poissonTerm_data();
    void poissonTerm();
    void poissonTail_data();
    void poissonTail();
    void poissonLine_data();
    void poissonLine();
    void poissonBoundHolds_data();
    void poissonBoundHolds();
    void normalAtLeast_data();
    void normalAtLeast();
    void betaBinomialTail_data();
    void betaBinomialTail();
};

void TestChances::exactCounts_data() {
    QTest::addColumn<Chances>("chances");
    QTest::addColumn<qint64>("top");
    QTest::newRow("four pools of different sizes") << Chances{0.5, 0.5, 0.2, 0.3} << qint64(3);
    QTest::newRow("cut at the first bin") << Chances{0.5, 0.5, 0.2, 0.3} << qint64(0);
    QTest::newRow("cut at one") << Chances{0.5, 0.25, 0.2, 0.3, 0.9} << qint64(1);
    QTest::newRow("more bins than trials") << Chances{0.4, 0.7} << qint64(5);
    QTest::newRow("no trials") << Chances{} << qint64(3);
    QTest::newRow("certain and impossible seats") << Chances{1.0, 0.0, 1.0, 0.5, 0.0} << qint64(4);
    QTest::newRow("twelve pools") << Chances{0.15, 0.3, 0.15, 0.3, 0.05, 0.6, 0.01, 0.99, 1.0 / 3, 0.5, 0.2, 0.125}
                                  << qint64(6);
    // Five seats of chance 1e-9 each: a tail of 1e-45 that taking anything
    // from 1 would lose.
    QTest::newRow("a tail far below the rest") << Chances(5, 1e-9) << qint64(5);
}

// Every bin and every tail of the counted distribution against every outcome
// of the same trials.
void TestChances::exactCounts() {
    QFETCH(Chances, chances);
    QFETCH(qint64, top);
    const std::vector<double> want = everyOutcome(chances, top);
    const std::vector<double> got = byTrials(chances, top);
    double total = 0;
    for (qint64 j = 0; j <= top; ++j) {
        COMPARE_NEAR(got[size_t(j)], want[size_t(j)], 1e-13, 0);
        total += got[size_t(j)];
    }
    COMPARE_NEAR(total, 1.0, 1e-14, 0);
    for (qint64 k = 0; k <= top + 1; ++k) {
        double tail = 0;
        for (qint64 j = k; j <= top; ++j)
            tail += want[size_t(j)];
        COMPARE_NEAR(tailFrom(got, k), std::min(tail, 1.0), 1e-13, 0);
    }
}

void TestChances::longHistories_data() {
    QTest::addColumn<qint64>("trials");
    QTest::addColumn<double>("chance");
    QTest::addColumn<qint64>("top");
    QTest::newRow("two thousand pools of 1 in 1000") << qint64(2000) << 0.001 << qint64(6);
    QTest::newRow("a thousand pools of 3 in 10") << qint64(1000) << 0.3 << qint64(400);
    QTest::newRow("ten thousand coin tosses") << qint64(10000) << 0.5 << qint64(5100);
    QTest::newRow("always seated") << qint64(300) << 1.0 << qint64(300);
    QTest::newRow("always seated, cut short") << qint64(300) << 1.0 << qint64(7);
    QTest::newRow("never in reach") << qint64(300) << 0.0 << qint64(3);
}

// Many trials of one chance: the binomial distribution, whose terms are
// known, cut at the top.
void TestChances::longHistories() {
    QFETCH(qint64, trials);
    QFETCH(double, chance);
    QFETCH(qint64, top);
    const std::vector<double> got = byTrials(Chances(size_t(trials), chance), top);
    const long double p = chance, q = 1 - p;
    auto binomial = [&](qint64 j) -> long double {
        if (p == 0 || q == 0)
            return (p == 0 ? j == 0 : j == trials) ? 1 : 0;
        return std::exp(std::lgamma((long double)trials + 1) - std::lgamma((long double)j + 1)
                        - std::lgamma((long double)(trials - j) + 1) + (long double)j * std::log(p)
                        + (long double)(trials - j) * std::log(q));
    };
    for (qint64 j = 0; j < top; ++j)
        COMPARE_NEAR(got[size_t(j)], double(binomial(j)), 1e-9, 1e-290);
    long double beyond = 0;
    for (qint64 j = top; j <= trials; ++j)
        beyond += binomial(j);
    COMPARE_NEAR(got[size_t(top)], double(beyond), 1e-9, 1e-290);
}

void TestChances::sumOfTwoCounts_data() {
    QTest::addColumn<Chances>("first");
    QTest::addColumn<Chances>("second");
    QTest::addColumn<qint64>("top");
    QTest::newRow("four pools in two runs") << Chances{0.5, 0.5} << Chances{0.2, 0.3} << qint64(3);
    QTest::newRow("sums past the last bin") << Chances{0.9, 0.9, 0.9} << Chances{0.9, 0.8, 0.7, 0.6} << qint64(2);
    QTest::newRow("one run without trials") << Chances{} << Chances{0.4, 0.6, 0.25} << qint64(2);
    QTest::newRow("the other run without trials") << Chances{0.4, 0.6, 0.25} << Chances{} << qint64(4);
    QTest::newRow("cut at the first bin") << Chances{0.4, 0.6} << Chances{0.25} << qint64(0);
    QTest::newRow("certain seats on both sides") << Chances{1.0, 0.5} << Chances{1.0, 0.0, 0.3} << qint64(3);
    QTest::newRow("empty distributions") << Chances{0.5} << Chances{0.5} << qint64(-1);
}

// Two runs of pools counted apart and added up: as if all the pools had been
// one run.
void TestChances::sumOfTwoCounts() {
    QFETCH(Chances, first);
    QFETCH(Chances, second);
    QFETCH(qint64, top);
    const std::vector<double> a = everyOutcome(first, top);
    const std::vector<double> b = everyOutcome(second, top);
    Chances both = first;
    both.insert(both.end(), second.begin(), second.end());
    const std::vector<double> want = everyOutcome(both, top);
    std::vector<double> got(a.size(), -1.0);
    addCounts(a, b, got);
    for (size_t j = 0; j < want.size(); ++j)
        COMPARE_NEAR(got[j], want[j], 1e-13, 0);
}

void TestChances::poissonTerm_data() {
    QTest::addColumn<double>("mean");
    QTest::addColumn<qint64>("count");
    QTest::newRow("none") << 2.5 << qint64(0);
    QTest::newRow("a few") << 2.5 << qint64(3);
    QTest::newRow("a small mean, a count far above") << 1e-3 << qint64(50);
    QTest::newRow("a small mean, a count farther") << 1e-2 << qint64(70);
    QTest::newRow("the last count by products") << 600.0 << qint64(64);
    QTest::newRow("the first count past them") << 600.0 << qint64(65);
    QTest::newRow("a mean past them") << 601.0 << qint64(64);
    QTest::newRow("a mean whose e^-mean underflows") << 760.0 << qint64(64);
    QTest::newRow("around a large mean") << 700.0 << qint64(650);
    QTest::newRow("a long history") << 1e4 << qint64(10000);
}

void TestChances::poissonTerm() {
    QFETCH(double, mean);
    QFETCH(qint64, count);
    COMPARE_NEAR(rules::stats::poissonTerm(mean, count), double(poissonAt(mean, count)), 1e-9, 0);
}

void TestChances::poissonTail_data() {
    QTest::addColumn<double>("mean");
    QTest::addColumn<qint64>("atLeast");
    QTest::addColumn<double>("expected");
    const double m = 2.5;
    QTest::newRow("nothing asked") << m << qint64(0) << 1.0;
    QTest::newRow("less than nothing asked") << m << qint64(-3) << 1.0;
    QTest::newRow("no chance at all") << 0.0 << qint64(1) << 0.0;
    QTest::newRow("a mean below zero") << -1.0 << qint64(2) << 0.0;
    QTest::newRow("one or more") << m << qint64(1) << -std::expm1(-m);
    QTest::newRow("three or more") << m << qint64(3) << 1 - std::exp(-m) * (1 + m + m * m / 2);
    // Far below 1, so 1 less the rest would not find it.
    QTest::newRow("one or more of a tiny mean") << 1e-10 << qint64(1) << -std::expm1(-1e-10);
    QTest::newRow("two or more of a tiny mean") << 1e-10 << qint64(2) << 1e-20 / 2 * (1 - 2 * 1e-10 / 3);
    QTest::newRow("far above the mean") << m << qint64(12) << double(poissonAtLeast(m, 12));
    QTest::newRow("twice the mean of 100") << 100.0 << qint64(200) << double(poissonAtLeast(100, 200));
    QTest::newRow("at a large mean") << 1e6 << qint64(1000000) << double(poissonAtLeast(1e6, 1000000));
    QTest::newRow("five spreads above a large mean") << 1e6 << qint64(1005000) << double(poissonAtLeast(1e6, 1005000));
    QTest::newRow("five spreads below a large mean") << 1e6 << qint64(995000) << double(poissonAtLeast(1e6, 995000));
}

void TestChances::poissonTail() {
    QFETCH(double, mean);
    QFETCH(qint64, atLeast);
    QFETCH(double, expected);
    COMPARE_NEAR(rules::stats::poissonTail(mean, atLeast), expected, 1e-8, 0);
}

void TestChances::poissonLine_data() {
    QTest::addColumn<double>("mean");
    QTest::addColumn<int>("bins");
    QTest::newRow("a mean of none") << 0.0 << 4;
    QTest::newRow("one bin") << 3.0 << 1;
    QTest::newRow("no bins") << 3.0 << 0;
    QTest::newRow("the mode inside") << 2.5 << 6;
    QTest::newRow("the mode past the last bin") << 40.0 << 10;
    QTest::newRow("a tiny mean") << 1e-12 << 3;
    QTest::newRow("a huge mean, few bins") << 1e6 << 3;
    QTest::newRow("a long line around a large mean") << 300.0 << 600;
}

// The Poisson distribution of the mean, cut at the last bin, added to a line
// that already holds one expert's share in each bin.
void TestChances::poissonLine() {
    QFETCH(double, mean);
    QFETCH(int, bins);
    std::vector<double> line(size_t(bins), 0.0);
    addPoisson(mean, line);
    long double below = 0;
    for (int j = 0; j + 1 < bins; ++j) {
        const long double want = mean > 0 ? poissonAt(mean, j) : (j == 0 ? 1 : 0);
        COMPARE_NEAR(line[size_t(j)], double(want), 1e-9, 1e-18);
        below += want;
    }
    if (bins > 0)
        COMPARE_NEAR(line.back(), double(1 - below), 1e-9, 1e-15);
    // A second expert adds to what is there.
    const std::vector<double> once = line;
    addPoisson(mean, line);
    for (size_t j = 0; j < line.size(); ++j)
        QCOMPARE(line[j], once[j] * 2);
}

void TestChances::poissonBoundHolds_data() {
    QTest::addColumn<Chances>("chances");
    QTest::newRow("four pools of different sizes") << Chances{0.5, 0.5, 0.2, 0.3};
    QTest::newRow("one large chance") << Chances{0.9};
    QTest::newRow("twenty pools of 3 in 20") << Chances(20, 0.15);
    QTest::newRow("small and large chances")
        << Chances{1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3, 1.0 / 3, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05, 0.05};
    QTest::newRow("a certain seat") << Chances{1.0, 0.1, 0.1};
    QTest::newRow("no pools") << Chances{};
}

// Wherever the Poisson tail stands in, it lies within the bound of the exact
// tail, at every count.
void TestChances::poissonBoundHolds() {
    QFETCH(Chances, chances);
    double mean = 0, squares = 0;
    for (const double p : chances) {
        mean += p;
        squares += p * p;
    }
    const auto n = qint64(chances.size());
    const std::vector<double> exact = everyOutcome(chances, n + 1);
    const double bound = poissonBound(mean, squares);
    for (qint64 k = 0; k <= n + 1; ++k) {
        double tail = 0;
        for (qint64 j = k; j <= n + 1; ++j)
            tail += exact[size_t(j)];
        const double poisson = rules::stats::poissonTail(mean, k);
        QVERIFY2(
            std::abs(poisson - tail) <= bound + 1e-15,
            qPrintable(QStringLiteral("%1 or more: %2 against %3, bound %4").arg(k).arg(poisson).arg(tail).arg(bound)));
    }
}

void TestChances::normalAtLeast_data() {
    QTest::addColumn<qint64>("atLeast");
    QTest::addColumn<double>("mean");
    QTest::addColumn<double>("sd");
    QTest::addColumn<double>("expected");
    // Half a count below k is the middle of the curve.
    QTest::newRow("at the mean") << qint64(10) << 9.5 << 1.0 << 0.5;
    QTest::newRow("one spread below") << qint64(10) << 10.5 << 1.0 << 0.84134474606854293;
    QTest::newRow("two spreads above") << qint64(25) << 8.5 << 8.0 << 0.022750131948179195;
    // Far out the chance keeps its digits (it is not 1 less the rest).
    QTest::newRow("eight spreads above") << qint64(85) << 4.5 << 10.0 << 6.220960574271785e-16;
}

void TestChances::normalAtLeast() {
    QFETCH(qint64, atLeast);
    QFETCH(double, mean);
    QFETCH(double, sd);
    QFETCH(double, expected);
    COMPARE_NEAR(rules::stats::normalAtLeast(atLeast, mean, sd), expected, 1e-12, 0);
}

void TestChances::betaBinomialTail_data() {
    QTest::addColumn<qint64>("draws");
    QTest::addColumn<qint64>("atLeast");
    QTest::addColumn<qint64>("a");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<double>("expected");
    QTest::newRow("nothing asked") << qint64(5) << qint64(0) << qint64(3) << qint64(4) << 1.0;
    QTest::newRow("more than the draws") << qint64(5) << qint64(6) << qint64(3) << qint64(4) << 0.0;
    QTest::newRow("no draws") << qint64(0) << qint64(1) << qint64(1) << qint64(1) << 0.0;
    // Beta(1, 1): every count of redraws equally likely.
    QTest::newRow("no one else to learn from") << qint64(10) << qint64(4) << qint64(1) << qint64(1) << 7.0 / 11;
    QTest::newRow("every one of many draws")
        << qint64(100000) << qint64(100000) << qint64(1) << qint64(1) << 1.0 / 100001;
    QTest::newRow("half of many draws") << qint64(100000) << qint64(50000) << qint64(1) << qint64(1)
                                        << 50001.0 / 100001;
    QTest::newRow("a few draws") << qint64(8) << qint64(2) << qint64(3) << qint64(7) << urnAtLeast(8, 2, 3, 7);
    QTest::newRow("all of a few draws") << qint64(8) << qint64(8) << qint64(3) << qint64(7) << urnAtLeast(8, 8, 3, 7);
    // 20 redraws of 30 where the others redrew 9 of 80.
    QTest::newRow("an account far above the others")
        << qint64(30) << qint64(20) << qint64(10) << qint64(72) << urnAtLeast(30, 20, 10, 72);
    QTest::newRow("an account like the others")
        << qint64(40) << qint64(10) << qint64(20) << qint64(62) << urnAtLeast(40, 10, 20, 62);
    QTest::newRow("a long tail") << qint64(300) << qint64(40) << qint64(2) << qint64(50) << urnAtLeast(300, 40, 2, 50);
}

void TestChances::betaBinomialTail() {
    QFETCH(qint64, draws);
    QFETCH(qint64, atLeast);
    QFETCH(qint64, a);
    QFETCH(qint64, b);
    QFETCH(double, expected);
    COMPARE_NEAR(rules::stats::betaBinomialTail(draws, atLeast, double(a), double(b)), expected, 1e-9, 0);
}

QTEST_GUILESS_MAIN(TestChances)
#include "test_chances.moc"
