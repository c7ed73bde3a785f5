/*
 * Turns the store's cached project, draw record, grade and account tables into statistics for a
 * date range: monthly counts, a fairness test of the random draws per expert, a histogram of
 * seats, seat shares by category, specialty and province, per-expert removal and grade rows, and a
 * comparison of the operators' redraw rates. compute checks the range, then a Counter runs
 * countProjects, countRecords and countGrades in that order, and result builds the rows from what
 * they gathered. Experts gives each expert Id a dense slot, and its chance and tally vectors share
 * those slots. countGrades reads only the archived projects that countProjects found.
 */
#include "rules/Statistics.h"

#include "rules/DrawRecord.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>

namespace rules::stats {

namespace {

using draws::DrawKind;

// Marks a missing or malformed date: inRange rejects it, and as the lowest int it loses every
// std::max in Tally::drawnOn.
constexpr int kNoDay = std::numeric_limits<int>::min();
// Six-digit expert Ids are found by their value in a table of this size.
constexpr int kSixDigits = 1000000;
// Exact tails cost pools × (draws + 1) steps: always taken below the first
// figure, never above the second.
constexpr qint64 kCheapWork = 256;
// 2^24 = 16,777,216 steps; above it the fairness test uses a normal approximation and the
// histogram uses Poisson counts instead of the exact distribution.
constexpr qint64 kMaxWork = qint64(1) << 24;

// Only the ASCII digits count; any other character, full-width digits included, gives -1. The
// caller keeps i inside the text.
int digitAt(QStringView text, qsizetype i) {
    const char16_t c = text[i].unicode();
    return c >= u'0' && c <= u'9' ? int(c - u'0') : -1;
}

// The Julian day of the date "yyyy-MM-dd" a text starts with (after blanks);
// kNoDay when it starts with none.
int dayOf(QStringView text) {
    text = text.trimmed();
    // Text past the date is allowed only if it does not go on with a digit: "2024-01-01 12:00" is
    // read, "2024-01-0123" is not.
    if (text.size() < 10 || text[4] != u'-' || text[7] != u'-' || (text.size() > 10 && digitAt(text, 10) >= 0))
        return kNoDay;
    int v[8];
    constexpr qsizetype at[8] = {0, 1, 2, 3, 5, 6, 8, 9};
    for (int i = 0; i < 8; ++i)
        if ((v[i] = digitAt(text, at[i])) < 0)
            return kNoDay;
    // QDate rejects impossible dates such as month 13 or the 30th of February, which then read as
    // kNoDay.
    const QDate d(v[0] * 1000 + v[1] * 100 + v[2] * 10 + v[3], v[4] * 10 + v[5], v[6] * 10 + v[7]);
    return d.isValid() ? int(d.toJulianDay()) : kNoDay;
}

// "yyyy-MM-dd", or "yyyy-MM" without the day.
QString dayText(int day, bool withDay = true) {
    int y = 0, m = 0, d = 0;
    QDate::fromJulianDay(day).getDate(&y, &m, &d);
    // Fixed width, filled digit by digit without a format call: the year from its last digit back,
    // then the zero-padded month and day, with the day left off for the month labels.
    QString out(withDay ? 10 : 7, QLatin1Char('0'));
    for (int i = 3; i >= 0; --i, y /= 10)
        out[i] = QChar(u'0' + y % 10);
    out[4] = u'-';
    out[5] = QChar(u'0' + m / 10);
    out[6] = QChar(u'0' + m % 10);
    if (withDay) {
        out[7] = u'-';
        out[8] = QChar(u'0' + d / 10);
        out[9] = QChar(u'0' + d % 10);
    }
    return out;
}

// The value of six digits, -1 when one of them is none.
int sixDigitsAt(const QChar* c) {
    int v = 0;
    for (int i = 0; i < 6; ++i) {
        // The unsigned subtraction makes characters below '0' wrap to large values, so the one
        // test d > 9 rejects characters on either side of the digits.
        const unsigned d = unsigned(c[i].unicode()) - u'0';
        if (d > 9)
            return -1;
        v = v * 10 + int(d);
    }
    return v;
}

// The numeric value of a code of digits (after blanks), -1 for anything else.
qint64 codeOf(QStringView text) {
    text = text.trimmed();
    // Nine digits at most, so the value stays below 10^9; blank, longer or non-digit codes are -1,
    // which no caller accepts as a code.
    if (text.isEmpty() || text.size() > 9)
        return -1;
    qint64 v = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int d = digitAt(text, i);
        if (d < 0)
            return -1;
        v = v * 10 + d;
    }
    return v;
}

// What the pools give an expert: the sum of his chances and of their
// squares, the number of pools, and the last pool that held him.
struct Chance {
    // mean is the sum of the expert's chances, his expected number of draws; mean - squares is the
    // variance of that count.
    double mean = 0;
    double squares = 0;
    qint32 pools = 0;
    // The index in m_poolDraws of the last pool that held him; countPoolDraw compares it to tell
    // whether a seat came from the pool being read.
    qint32 lastPool = -1;
};

// What the records and grades say of an expert.
struct Tally {
    // drawn counts seats won from a pool in random draws and rolls; seated counts confirmed seats
    // of any kind; points sums the grade points.
    qint64 drawn = 0;
    qint64 seated = 0;
    qint64 removed = 0;
    qint64 graded = 0;
    qint64 points = 0;
    int lastDay = kNoDay;
    void drawnOn(int day) { lastDay = std::max(lastDay, day); }
};

// Every expert the figures name, by a dense slot: the register's rows first
// (slot = row), then Ids that records name and the register no longer holds.
class Experts {
public:
    // Six-digit Ids are indexed in a table of a million ints, the rest by trimmed text; when Ids
    // repeat, the first register row keeps the slot. m_ids keeps the register text untrimmed.
    explicit Experts(const data::CachedTable& experts) : m_register(experts.count()) {
        m_bySix.assign(kSixDigits, -1);
        const int colId = experts.column(QStringLiteral("Id"));
        m_ids.reserve(size_t(m_register));
        for (qsizetype r = 0; r < m_register; ++r) {
            m_ids.push_back(experts.at(r, colId));
            const QStringView id = QStringView(m_ids.back()).trimmed();
            const int six = id.size() == 6 ? sixDigitsAt(id.data()) : -1;
            if (six >= 0) {
                if (m_bySix[size_t(six)] < 0)
                    m_bySix[size_t(six)] = int(r);
            } else if (!m_byText.contains(id.toString())) {
                m_byText.insert(id.toString(), int(r));
            }
        }
        // chance and tally start at the register's size; add extends them together with m_ids, so
        // one slot indexes all three.
        chance.resize(m_ids.size());
        tally.resize(m_ids.size());
    }

    int count() const { return int(m_ids.size()); }
    bool inRegister(int slot) const { return slot < m_register; }
    const QString& id(int slot) const { return m_ids[size_t(slot)]; }

    // value must be 0 to 999999. An unknown value gets a new slot with its zero-padded Id (123
    // becomes "000123"), and the table entry points at it from then on.
    int slotOfSix(int value) {
        const int s = m_bySix[size_t(value)];
        return s >= 0 ? s : add(QString::number(value).rightJustified(6, QLatin1Char('0')), &m_bySix[size_t(value)]);
    }
    // Six-digit texts go through the table, so "000123" and " 000123 " share a slot; other texts
    // are matched by their trimmed form, and an unknown one gets a new slot.
    int slotOf(QStringView id) {
        id = id.trimmed();
        if (id.size() == 6)
            if (const int six = sixDigitsAt(id.data()); six >= 0)
                return slotOfSix(six);
        const QString text = id.toString();
        const auto it = m_byText.constFind(text);
        if (it != m_byText.constEnd())
            return *it;
        const int s = add(text, nullptr);
        m_byText.insert(text, s);
        return s;
    }

    // Calls f(slot) for each Id of a comma-joined list. Ids of six digits,
    // as the register numbers them, are read without a copy of their text.
    template <class F>
    void forEachIn(QStringView list, F&& f) {
        const QChar* p = list.data();
        const QChar* const end = p + list.size();
        while (p < end) {
            // Fast path: exactly six characters before a comma or the end. Adding 7 skips the
            // comma as well, which ends the loop at the list's end.
            if (end - p >= 6 && (end - p == 6 || p[6] == u',')) {
                if (const int six = sixDigitsAt(p); six >= 0) {
                    f(slotOfSix(six));
                    p += 7;
                    continue;
                }
            }
            // Slow path: the item runs to the next comma and is trimmed; blank items, as in "a,,b"
            // or a trailing comma, are skipped.
            const QChar* q = p;
            while (q < end && *q != u',')
                ++q;
            if (const QStringView id = QStringView(p, q).trimmed(); !id.isEmpty())
                f(slotOf(id));
            p = q + 1;
        }
    }

    std::vector<Chance> chance;
    std::vector<Tally> tally;

private:
    // Appends one entry to each of the three vectors; six, when given, is the million-entry table
    // cell that should name the new slot.
    int add(const QString& id, int* six) {
        const int s = count();
        m_ids.push_back(id);
        chance.emplace_back();
        tally.emplace_back();
        if (six)
            *six = s;
        return s;
    }

    // The register's row count: a slot below it is also an expert_msg row, which lets callers read
    // the name and codes at that row.
    qsizetype m_register;
    std::vector<QString> m_ids;
    std::vector<int> m_bySix;
    QHash<QString, int> m_byText;
};

// The distribution of the number of successes of independent trials with
// the given chances, cut at `top`: entry j < top is the chance of exactly j
// successes, entry `top` the chance of `top` or more. Every entry is a sum of
// products of chances, so a tail far below the others keeps its precision
// (nothing is taken from 1).
std::vector<double> successes(std::span<const double> chances, qint64 top) {
    // Each chance updates the cut distribution in place: the top entry first, from the old f[top -
    // 1], then the others from top - 1 down, so f[j - 1] is still the old value when f[j] uses it.
    // With chances {0.5, 0.5} and top 1, [1, 0] becomes [0.5, 0.5], then [0.25, 0.75]. With top 0
    // the result is [1].
    std::vector<double> f(size_t(top + 1), 0.0);
    f[0] = 1;
    for (const double p : chances) {
        const double q = 1 - p;
        if (top > 0)
            f[size_t(top)] += p * f[size_t(top - 1)];
        for (qint64 j = top - 1; j >= 1; --j)
            f[size_t(j)] = f[size_t(j)] * q + f[size_t(j - 1)] * p;
        if (top > 0)
            f[0] *= q;
    }
    return f;
}

// Chance that a Poisson count of mean `mean` is at least k; its terms are
// taken in log space, so a long history neither overflows nor underflows.
double poissonTail(double mean, qint64 k) {
    // At least zero events is certain; with a zero mean, any positive count is impossible.
    if (k <= 0)
        return 1;
    if (mean <= 0)
        return 0;
    const double logMean = std::log(mean);
    auto term = [&](qint64 j) { return std::exp(-mean + double(j) * logMean - std::lgamma(double(j) + 1)); };
    double sum = 0;
    // Above the mean the terms fall from k onwards; the first is computed in log space, and the
    // rest follow by the ratio mean / (j + 1) until a term no longer changes the sum.
    if (double(k) > mean) {
        double t = term(k);
        for (qint64 j = k; t > sum * 1e-17; ++j) {
            sum += t;
            t *= mean / double(j + 1);
        }
        return std::min(1.0, sum);
    }
    // At or below the mean: one less the terms below k, from k - 1 down.
    double t = term(k - 1);
    // Each step turns term(j) into term(j - 1); j = 0 multiplies by zero and ends the sum. For
    // mean 4 and k 1 only term(0) ≈ 0.0183 is summed, giving ≈ 0.9817.
    for (qint64 j = k - 1; j >= 0 && t > sum * 1e-17; --j) {
        sum += t;
        t *= double(j) / mean;
    }
    return std::clamp(1 - sum, 0.0, 1.0);
}

// The chances of a Poisson count of mean `mean` being 0 .. top - 1, and
// `top` or more in the last entry.
std::vector<double> poissonCounts(double mean, qint64 top) {
    std::vector<double> f(size_t(top + 1), 0.0);
    if (mean <= 0) {
        f[0] = 1;
        return f;
    }
    // From the mode outwards, until the terms no longer count.
    const qint64 mode = qMin<qint64>(qint64(mean), top);
    const double logMean = std::log(mean);
    const double atMode = std::exp(-mean + double(mode) * logMean - std::lgamma(double(mode) + 1));
    double below = 0;
    double t = atMode;
    // The j == mode clause keeps the mode's term even when it is tiny. When the mode equals top,
    // its term is not stored, since the last entry is filled from the rest.
    for (qint64 j = mode; j >= 0 && (t > 1e-18 || j == mode); --j) {
        if (j < top)
            f[size_t(j)] = t;
        below += j < top ? t : 0;
        t *= double(j) / mean;
    }
    // The terms above the mode go up to top - 1 only; what lies at top or beyond goes into the
    // last entry.
    t = atMode * mean / double(mode + 1);
    for (qint64 j = mode + 1; j < top && t > 1e-18; ++j) {
        f[size_t(j)] = t;
        below += t;
        t *= mean / double(j + 1);
    }
    // The last entry is what the stored terms leave; the max keeps rounding from making it
    // negative.
    f[size_t(top)] = std::max(0.0, 1 - below);
    return f;
}

// The upper tail of the standard normal: z = 1.645 gives about 0.05.
double normalTail(double z) { return 0.5 * std::erfc(z / std::sqrt(2.0)); }

double logBeta(double a, double b) { return std::lgamma(a) + std::lgamma(b) - std::lgamma(a + b); }

// Chance of at least k successes in n trials whose common rate is not known
// but Beta(a, b) distributed.
double betaBinomialTail(qint64 n, qint64 k, double a, double b) {
    if (k <= 0)
        return 1;
    if (k > n)
        return 0;
    const double logChooseN = std::lgamma(double(n) + 1);
    const double logNorm = logBeta(a, b);
    auto term = [&](qint64 j) {
        return std::exp(logChooseN - std::lgamma(double(j) + 1) - std::lgamma(double(n - j) + 1)
                        + logBeta(double(j) + a, double(n - j) + b) - logNorm);
    };
    double sum = 0;
    double previous = 0;
    for (qint64 j = k; j <= n; ++j) {
        const double t = term(j);
        sum += t;
        // Past the mode the terms only fall.
        if (t < previous && t <= sum * 1e-17)
            break;
        previous = t;
    }
    return std::min(1.0, sum);
}

// The lookup or category table an expert's code names a row of, as one
// dimension of the share rows.
struct Dimension {
    const data::CachedTable& table;
    int column; // in expert_msg
    int offset; // code c names row c - offset
    qsizetype first; // the first row that is a real choice

    // The row the code names, or -1.
    qsizetype rowOf(QStringView code) const {
        const qint64 c = codeOf(code) - offset;
        return c >= first && c < table.count() ? qsizetype(c) : -1;
    }
};

// experts counts the register's non-temporary experts of the group; seats, expected and variance
// add up the pooled experts' drawn counts, means and mean - squares.
struct GroupTally {
    qint64 experts = 0;
    qint64 seats = 0;
    double expected = 0;
    double variance = 0;
};

struct OperatorTally {
    QString account;
    qint64 projects = 0;
    qint64 draws = 0;
    qint64 discarded = 0;
    qint64 redraws = 0;
};

// A random draw or roll that counts for fairness: its row and the chance it
// gave each candidate.
struct PoolDraw {
    // The draw record row, so exactTails can read its Pool column again; chance is the same for
    // every member of that pool.
    qsizetype row;
    double chance;
};

class Counter {
public:
    // One MonthRow per calendar month, from the first of range.from's month through range.to,
    // labelled "yyyy-MM". A range from November to the next February gives four rows.
    Counter(const data::DataStore& store, const Range& range)
        : m_store(store), m_first(int(range.from.toJulianDay())), m_last(int(range.to.toJulianDay())),
          m_experts(store.expertMsg) {
        for (QDate m(range.from.year(), range.from.month(), 1); m <= range.to; m = m.addMonths(1))
            m_months.push_back(MonthRow{dayText(int(m.toJulianDay()), false)});
        m_firstYear = range.from.year();
        m_firstMonth = range.from.month();
    }

    void countProjects();
    void countRecords();
    void countGrades();
    Statistics result(const Range& range);

private:
    bool inRange(int day) const { return day != kNoDay && day >= m_first && day <= m_last; }
    // Valid only for days in the range: a January day of the second year in that example maps to
    // (1 × 12) + 1 - 11 = 2.
    MonthRow& monthOf(int day) {
        int y = 0, m = 0, d = 0;
        QDate::fromJulianDay(day).getDate(&y, &m, &d);
        return m_months[size_t((y - m_firstYear) * 12 + m - m_firstMonth)];
    }
    // Operators are keyed by their trimmed account and appended in the order they are first met;
    // the hash holds each one's position in m_operators.
    OperatorTally& operatorOf(const QString& account) {
        const QString key = account.trimmed();
        auto it = m_operatorIndex.constFind(key);
        if (it == m_operatorIndex.constEnd()) {
            it = m_operatorIndex.insert(key, m_operators.size());
            m_operators.push_back(OperatorTally{key});
        }
        return m_operators[size_t(*it)];
    }
    void countPoolDraw(qsizetype row, int day, const QString& pool, std::vector<int>& seats);
    void seatAll(const QString& ids, int day, MonthRow& month);
    std::vector<FairnessRow> fairnessRows();
    void exactTails(std::vector<FairnessRow>& rows, const std::vector<int>& slots);
    std::vector<HistogramBin> histogram(const std::vector<FairnessRow>& rows, const std::vector<int>& slots);
    std::vector<ShareRow> shares(const Dimension& dimension, const std::vector<int>& slots);
    std::vector<ExpertRow> expertRows();
    std::vector<OperatorRow> operatorRows();

    const data::DataStore& m_store;
    int m_first;
    int m_last;
    int m_firstYear = 0;
    int m_firstMonth = 0;
    std::vector<MonthRow> m_months;
    Experts m_experts;
    std::vector<PoolDraw> m_poolDraws;
    // Reused for each pool so its storage is kept between pools.
    std::vector<int> m_members; // of the pool being read
    // Seats won from pools, over all random draws and rolls; the denominator of every seat share.
    qint64 m_poolSeats = 0;
    // Chances of the experts whose tail is counted exactly, by slot.
    std::vector<qsizetype> m_gathered;
    std::vector<double> m_chances;
    // One pair (slot, trimmed note) for each expert each removal record names; expertRows sorts
    // and counts them.
    std::vector<std::pair<int, QString>> m_removals;
    // Ids of archived projects created in the range; countGrades reads grades of these projects
    // only.
    QSet<QString> m_archived;
    QHash<QString, qsizetype> m_operatorIndex;
    std::vector<OperatorTally> m_operators;
};

// Creation and completion are counted each by its own date, so a project created before the range
// and finished in it counts only as completed. The creator and the archive status are taken only
// from projects created in the range.
void Counter::countProjects() {
    const data::CachedTable& p = m_store.projectMsg;
    const int colId = p.column(QStringLiteral("Id"));
    const int colCreated = p.column(QStringLiteral("create_time"));
    const int colFinished = p.column(QStringLiteral("finish_time"));
    const int colCreator = p.column(QStringLiteral("creator"));
    const int colStatus = p.column(QStringLiteral("Status"));
    const QString archived = QStringLiteral("已归档");
    for (qsizetype r = 0; r < p.count(); ++r) {
        if (const int created = dayOf(p.at(r, colCreated)); inRange(created)) {
            ++monthOf(created).created;
            if (!p.at(r, colCreator).trimmed().isEmpty())
                ++operatorOf(p.at(r, colCreator)).projects;
            if (p.at(r, colStatus) == archived)
                m_archived.insert(p.at(r, colId));
        }
        if (const int finished = dayOf(p.at(r, colFinished)); inRange(finished))
            ++monthOf(finished).completed;
    }
}

// Used for confirmed manual, random, roll and fill records alike: each Id in the list counts a
// seat, for the expert and for the month.
void Counter::seatAll(const QString& ids, int day, MonthRow& month) {
    m_experts.forEachIn(ids, [&](int slot) {
        Tally& t = m_experts.tally[size_t(slot)];
        ++t.seated;
        t.drawnOn(day);
        ++month.seats;
    });
}

// A random draw or roll: each expert of its pool had the chance seats / pool
// size; the seats it drew from that pool are his draws.
void Counter::countPoolDraw(qsizetype row, int day, const QString& pool, std::vector<int>& seats) {
    if (seats.empty())
        return;
    std::vector<int>& members = m_members;
    members.clear();
    m_experts.forEachIn(pool, [&](int slot) { members.push_back(slot); });
    if (members.empty())
        return;
    // The index this draw takes in m_poolDraws; marking the members with it lets the seat loop
    // below skip seats that came from outside the pool.
    const auto number = qint32(m_poolDraws.size());
    // For 3 seats from a pool of 12 the chance is 0.25 for each member; more seats than members
    // gives a chance of 1.
    const double chance = double(std::min(seats.size(), members.size())) / double(members.size());
    for (const int slot : members) {
        Chance& c = m_experts.chance[size_t(slot)];
        c.mean += chance;
        c.squares += chance * chance;
        ++c.pools;
        c.lastPool = number;
    }
    for (const int slot : seats) {
        if (m_experts.chance[size_t(slot)].lastPool != number)
            continue;
        Tally& t = m_experts.tally[size_t(slot)];
        ++t.drawn;
        t.drawnOn(day);
        ++m_poolSeats;
    }
    // Only draws with both seats and members are kept, and exactTails reads the pools again
    // through these rows.
    m_poolDraws.push_back(PoolDraw{row, chance});
}

void Counter::countRecords() {
    const data::CachedTable& t = m_store.drawRecord;
    auto col = [&](const char* name) { return t.column(QString::fromLatin1(name)); };
    const int colTime = col("Time"), colOperator = col("Operator"), colKind = col("Kind"), colWanted = col("Wanted"),
              colPool = col("Pool"), colResult = col("Result"), colStopped = col("Stopped"), colChosen = col("Chosen"),
              colOutcome = col("Outcome"), colEarlier = col("Earlier"), colNote = col("Note");
    // kinds[int(k)] holds each kind's text, so kindOf maps a record's text back to its kind by
    // position.
    QString kinds[6];
    for (DrawKind k :
         {DrawKind::Manual, DrawKind::Random, DrawKind::Roll, DrawKind::Fill, DrawKind::Removal, DrawKind::Saved})
        kinds[int(k)] = draws::kindText(k);
    auto kindOf = [&](const QString& text) {
        for (int k = 0; k < 6; ++k)
            if (text == kinds[k])
                return DrawKind(k);
        return DrawKind::Manual; // as a record with an unknown kind is read everywhere
    };
    std::vector<int> seats;
    for (qsizetype r = 0; r < t.count(); ++r) {
        const int day = dayOf(t.at(r, colTime));
        if (!inRange(day))
            continue;
        const DrawKind kind = kindOf(t.at(r, colKind));
        const QString& outcome = t.at(r, colOutcome);
        const bool confirmed = outcome == draws::kConfirmed;
        MonthRow& month = monthOf(day);
        switch (kind) {
        case DrawKind::Manual:
        case DrawKind::Random:
        case DrawKind::Roll: {
            const bool discarded = outcome == draws::kDiscarded;
            // An operator is credited only for a decided draw that names an operator; a record
            // naming an earlier one counts as a redraw.
            if ((confirmed || discarded) && !t.at(r, colOperator).trimmed().isEmpty()) {
                OperatorTally& op = operatorOf(t.at(r, colOperator));
                ++op.draws;
                op.discarded += discarded ? 1 : 0;
                op.redraws += t.at(r, colEarlier).trimmed().isEmpty() ? 0 : 1;
            }
            if (confirmed) {
                ++month.draws;
                seatAll(t.at(r, colChosen), day, month);
            }
            // Manual draws give no chance to the pool, and undecided records are left out; a
            // discarded random draw or roll still counts for fairness.
            if (kind == DrawKind::Manual || !(confirmed || discarded))
                break;
            seats.clear();
            // A roll seats the expert it stopped on; a random draw seats the first Wanted experts
            // of its Result. A blank or non-numeric Wanted reads as -1, which leaves no seats and
            // no pool.
            if (kind == DrawKind::Roll) {
                if (!t.at(r, colStopped).trimmed().isEmpty())
                    seats.push_back(m_experts.slotOf(t.at(r, colStopped)));
            } else {
                const qint64 wanted = codeOf(t.at(r, colWanted));
                m_experts.forEachIn(t.at(r, colResult), [&](int slot) {
                    if (qint64(seats.size()) < wanted)
                        seats.push_back(slot);
                });
            }
            countPoolDraw(r, day, t.at(r, colPool), seats);
            break;
        }
        case DrawKind::Fill:
            if (confirmed)
                seatAll(t.at(r, colChosen), day, month);
            break;
        // Removals count for the month whatever their outcome; each expert named gets one removal
        // with the record's note.
        case DrawKind::Removal:
            ++month.removals;
            m_experts.forEachIn(t.at(r, colChosen), [&](int slot) {
                ++m_experts.tally[size_t(slot)].removed;
                m_removals.emplace_back(slot, t.at(r, colNote).trimmed());
            });
            break;
        case DrawKind::Saved:
            break;
        }
    }
}

void Counter::countGrades() {
    // Grades are the rows after the catch-all; the first is the best.
    const qint64 grades = m_store.resourceAssess.count() - 1;
    if (grades <= 0 || m_archived.isEmpty())
        return;
    const data::CachedTable& links = m_store.linkProAppraise;
    const int colPro = links.column(QStringLiteral("pro_Id"));
    const int colExpert = links.column(QStringLiteral("User_Id"));
    const int colGrade = links.column(QStringLiteral("appraise_Id"));
    for (qsizetype r = 0; r < links.count(); ++r) {
        if (!m_archived.contains(links.at(r, colPro)))
            continue;
        // A grade never given reads as the first, as the evaluation shows it.
        const QStringView text = QStringView(links.at(r, colGrade)).trimmed();
        // A blank grade reads as 1; a non-numeric one reads as -1 and, like any code beyond the
        // grades, is skipped.
        const qint64 grade = text.isEmpty() ? 1 : codeOf(text);
        if (grade < 1 || grade > grades)
            continue;
        Tally& t = m_experts.tally[size_t(m_experts.slotOf(links.at(r, colExpert)))];
        ++t.graded;
        t.points += grades + 1 - grade;
    }
}

// Only experts that were in at least one counted pool get a row. poissonBound, (1 - e^-mean) /
// mean × the sum of squared chances, is the margin exactTails subtracts before a Poisson tail may
// settle a row.
std::vector<FairnessRow> Counter::fairnessRows() {
    std::vector<FairnessRow> rows;
    std::vector<int> slots;
    const data::CachedTable& e = m_store.expertMsg;
    const int colName = e.column(QStringLiteral("Name"));
    for (int s = 0; s < m_experts.count(); ++s) {
        const Chance& c = m_experts.chance[size_t(s)];
        if (c.pools == 0)
            continue;
        FairnessRow row;
        row.id = m_experts.id(s);
        row.name = m_experts.inRegister(s) ? e.at(s, colName) : QString();
        row.draws = m_experts.tally[size_t(s)].drawn;
        row.expected = c.mean;
        row.pools = c.pools;
        row.poissonBound = c.mean > 0 ? (1 - std::exp(-c.mean)) / c.mean * c.squares : 0;
        rows.push_back(row);
        slots.push_back(s);
    }
    exactTails(rows, slots);
    return rows;
}

// Decides which tails are counted exactly, gathers those experts' chances in
// one more pass over the pools, and counts the tails.
void Counter::exactTails(std::vector<FairnessRow>& rows, const std::vector<int>& slots) {
    // work is the number of steps successes would take. 20 pools and 3 draws (80 steps) are always
    // counted exactly. With 1000 pools and 5 draws (6000 steps), the Poisson tail less its margin
    // may already exceed kFlagLevel; otherwise the expert is counted exactly unless the work
    // passes kMaxWork.
    m_gathered.assign(size_t(m_experts.count()), -1);
    qsizetype gathered = 0;
    std::vector<size_t> exact;
    for (size_t i = 0; i < rows.size(); ++i) {
        FairnessRow& row = rows[i];
        const qint64 work = row.pools * (row.draws + 1);
        row.exact = true;
        row.pValue = 1;
        if (work > kCheapWork) {
            // With no draws, the chance of at least zero is 1, and no counting is needed.
            if (row.draws == 0)
                continue;
            // The Poisson tail stands in where it settles that the expert is
            // not flagged; the normal one where counting would take too long.
            const double poisson = poissonTail(row.expected, row.draws);
            if (poisson - row.poissonBound > kFlagLevel) {
                row.exact = false;
                row.pValue = poisson;
                continue;
            }
            if (work > kMaxWork) {
                const Chance& c = m_experts.chance[size_t(slots[i])];
                const double sd = std::sqrt(std::max(0.0, c.mean - c.squares));
                row.exact = false;
                // The normal tail uses the variance mean - squares and a continuity correction of
                // one half.
                row.pValue = sd > 0 ? normalTail((double(row.draws) - 0.5 - row.expected) / sd) : 0.0;
                continue;
            }
        }
        // Each exact expert reserves one cell per pool: the first, with 5 pools, takes cells 0 to
        // 4 and the next starts at 5.
        m_gathered[size_t(slots[i])] = gathered;
        gathered += row.pools;
        exact.push_back(i);
    }
    if (exact.empty())
        return;
    // Each gathered expert's chances in one stretch, in the order of the draws.
    m_chances.assign(size_t(gathered), 0.0);
    // The write position of each gathered expert. The pools are read in the same order as in
    // countRecords and name no new Ids, so each expert fills exactly his pools cells.
    std::vector<qsizetype> next = m_gathered;
    const int colPool = m_store.drawRecord.column(QStringLiteral("Pool"));
    for (const PoolDraw& d : m_poolDraws)
        m_experts.forEachIn(m_store.drawRecord.at(d.row, colPool), [&](int slot) {
            if (qsizetype& at = next[size_t(slot)]; at >= 0)
                m_chances[size_t(at++)] = d.chance;
        });
    for (const size_t i : exact) {
        FairnessRow& row = rows[i];
        const std::span<const double> chances(m_chances.data() + m_gathered[size_t(slots[i])], size_t(row.pools));
        // The last entry of the distribution, cut at the observed draws, is the chance of at least
        // that many; the clamp keeps rounding within [0, 1].
        row.pValue = std::clamp(successes(chances, row.draws).back(), 0.0, 1.0);
    }
}

// One bin per seat count from 0 to the highest draws. experts counts who drew that many; expected
// adds every expert's chance of that many, with the last bin holding that many or more. Exact when
// his chances were gathered and the work fits kMaxWork, otherwise the Poisson counts of his mean.
std::vector<HistogramBin> Counter::histogram(const std::vector<FairnessRow>& rows, const std::vector<int>& slots) {
    std::vector<HistogramBin> bins;
    if (rows.empty())
        return bins;
    qint64 top = 0;
    for (const FairnessRow& r : rows)
        top = std::max(top, r.draws);
    bins.resize(size_t(top + 1));
    for (qint64 j = 0; j <= top; ++j)
        bins[size_t(j)].seats = j;
    for (size_t i = 0; i < rows.size(); ++i) {
        const FairnessRow& row = rows[i];
        ++bins[size_t(row.draws)].experts;
        const qsizetype at = m_gathered[size_t(slots[i])];
        const std::vector<double> counts =
            at >= 0 && row.pools * (top + 1) <= kMaxWork
                ? successes(std::span<const double>(m_chances.data() + at, size_t(row.pools)), top)
                : poissonCounts(row.expected, top);
        for (qint64 j = 0; j <= top; ++j)
            bins[size_t(j)].expected += counts[size_t(j)];
    }
    return bins;
}

// One group per row of the table, plus a last "unknown" group for codes that name no real row and
// for Ids outside the register. Temporary experts are left out of the register counts but not out
// of the seats.
std::vector<ShareRow> Counter::shares(const Dimension& dim, const std::vector<int>& slots) {
    const qsizetype unknown = dim.table.count();
    std::vector<GroupTally> groups(size_t(unknown + 1));
    const data::CachedTable& e = m_store.expertMsg;
    const int colNature = e.column(QStringLiteral("Is_temp"));
    const QString temporary = QStringLiteral("临时");
    auto groupOf = [&](int slot) {
        const qsizetype row = m_experts.inRegister(slot) ? dim.rowOf(e.at(slot, dim.column)) : -1;
        return size_t(row < 0 ? unknown : row);
    };
    for (int s = 0; s < e.count(); ++s)
        if (e.at(s, colNature) != temporary)
            ++groups[groupOf(s)].experts;
    for (const int s : slots) {
        const Chance& c = m_experts.chance[size_t(s)];
        GroupTally& g = groups[groupOf(s)];
        g.seats += m_experts.tally[size_t(s)].drawn;
        g.expected += c.mean;
        g.variance += std::max(0.0, c.mean - c.squares);
    }
    qint64 experts = 0;
    for (const GroupTally& g : groups)
        experts += g.experts;
    std::vector<ShareRow> rows;
    const int colName = dim.table.column(QStringLiteral("Name"));
    for (qsizetype i = 0; i <= unknown; ++i) {
        const GroupTally& g = groups[size_t(i)];
        // Groups with no experts, no seats and no expectation are not shown.
        if (g.experts == 0 && g.seats == 0 && g.expected <= 0)
            continue;
        ShareRow row;
        row.name = i == unknown ? QStringLiteral("未知") : dim.table.at(i, colName);
        row.experts = g.experts;
        row.registerShare = experts > 0 ? double(g.experts) / double(experts) : 0;
        row.seats = g.seats;
        row.seatShare = m_poolSeats > 0 ? double(g.seats) / double(m_poolSeats) : 0;
        row.expectedSeats = g.expected;
        const double sd = std::sqrt(g.variance);
        // A normal tail with a continuity correction. With no variance the seats are certain, and
        // only seats more than half a seat above the expectation count as too many.
        if (sd > 0)
            row.pValue = std::min(1.0, normalTail((double(g.seats) - 0.5 - g.expected) / sd));
        else
            row.pValue = double(g.seats) > g.expected + 0.5 ? 0 : 1;
        row.flagged = row.pValue < kFlagLevel;
        rows.push_back(row);
    }
    return rows;
}

std::vector<ExpertRow> Counter::expertRows() {
    // Removal reasons by expert, most frequent first.
    std::sort(m_removals.begin(), m_removals.end());
    QHash<int, QString> reasons;
    for (size_t i = 0; i < m_removals.size();) {
        const int slot = m_removals[i].first;
        std::vector<std::pair<qint64, QString>> counted;
        while (i < m_removals.size() && m_removals[i].first == slot) {
            const QString& reason = m_removals[i].second;
            qint64 n = 0;
            for (; i < m_removals.size() && m_removals[i].first == slot && m_removals[i].second == reason; ++i)
                ++n;
            counted.emplace_back(-n, reason.isEmpty() ? QStringLiteral("未说明原因") : reason);
        }
        // The counts are stored negated, so ascending order puts the most frequent first, with
        // ties by reason text: reasons A twice and B once give "A 2；B 1".
        std::sort(counted.begin(), counted.end());
        QStringList parts;
        for (const auto& [n, reason] : counted)
            parts << QStringLiteral("%1 %2").arg(reason).arg(-n);
        reasons.insert(slot, parts.join(QStringLiteral("；")));
    }

    const data::CachedTable& e = m_store.expertMsg;
    const int colName = e.column(QStringLiteral("Name"));
    const data::CachedTable& grades = m_store.resourceAssess;
    const qint64 gradeCount = grades.count() - 1;
    const int colGrade = grades.column(QStringLiteral("Name"));
    std::vector<ExpertRow> rows;
    for (int s = 0; s < m_experts.count(); ++s) {
        const Tally& t = m_experts.tally[size_t(s)];
        // Experts with nothing in the range get no row.
        if (t.drawn == 0 && t.seated == 0 && t.removed == 0 && t.graded == 0)
            continue;
        ExpertRow row;
        row.id = m_experts.id(s);
        row.name = m_experts.inRegister(s) ? e.at(s, colName) : QString();
        row.drawn = t.drawn;
        row.seated = t.seated;
        row.removed = t.removed;
        row.removalReasons = reasons.value(s);
        row.graded = t.graded;
        if (t.graded > 0) {
            row.averageGrade = double(t.points) / double(t.graded);
            // The nearest grade; a half goes to the lower one.
            const auto points = qint64(std::ceil(row.averageGrade - 0.5));
            row.averageGradeText =
                QStringLiteral("%1（%2）")
                    .arg(QString::number(row.averageGrade, 'f', 1), grades.at(gradeCount + 1 - points, colGrade));
        }
        if (t.lastDay != kNoDay)
            row.lastDrawn = dayText(t.lastDay);
        rows.push_back(row);
    }
    return rows;
}

std::vector<OperatorRow> Counter::operatorRows() {
    qint64 allDraws = 0;
    qint64 allRedraws = 0;
    for (const OperatorTally& o : m_operators) {
        allDraws += o.draws;
        allRedraws += o.redraws;
    }
    QHash<QString, QString> names;
    const data::CachedTable& accounts = m_store.loginPwd;
    const int colId = accounts.column(QStringLiteral("Id"));
    const int colName = accounts.column(QStringLiteral("User_name"));
    // With repeated Ids, the later account row's name wins.
    for (qsizetype r = 0; r < accounts.count(); ++r)
        names.insert(accounts.at(r, colId).trimmed(), accounts.at(r, colName));
    std::vector<OperatorRow> rows;
    for (const OperatorTally& o : m_operators) {
        OperatorRow row;
        row.account = o.account;
        row.name = names.value(o.account);
        row.projects = o.projects;
        row.draws = o.draws;
        row.discarded = o.discarded;
        row.redraws = o.redraws;
        row.redrawShare = o.draws > 0 ? double(o.redraws) / double(o.draws) : 0;
        const qint64 otherDraws = allDraws - o.draws;
        const qint64 otherRedraws = allRedraws - o.redraws;
        if (otherDraws > 0)
            row.pValue =
                betaBinomialTail(o.draws, o.redraws, double(otherRedraws) + 1, double(otherDraws - otherRedraws) + 1);
        row.standsOut = row.pValue < kFlagLevel;
        rows.push_back(row);
    }
    std::sort(rows.begin(), rows.end(),
              [](const OperatorRow& a, const OperatorRow& b) { return a.account < b.account; });
    return rows;
}

// Called once after the three counts: it moves m_months away, and histogram relies on m_gathered
// and m_chances that fairnessRows leaves behind.
Statistics Counter::result(const Range& range) {
    Statistics out;
    out.range = range;
    Fairness& f = out.fairness;
    f.randomDraws = qint64(m_poolDraws.size());
    f.seats = m_poolSeats;
    f.experts = fairnessRows();
    // The same filter in the same slot order as fairnessRows, so slots[i] is the slot of
    // f.experts[i]; this holds only until f.experts is sorted below.
    std::vector<int> slots;
    for (int s = 0; s < m_experts.count(); ++s)
        if (m_experts.chance[size_t(s)].pools > 0)
            slots.push_back(s);
    f.histogram = histogram(f.experts, slots);
    for (FairnessRow& row : f.experts)
        if ((row.flagged = row.pValue < kFlagLevel))
            f.flagged.push_back(row);
    // Most extreme first: by the chance, then by how many spreads above
    // the expectation (for tails too small to tell apart), then by Id.
    auto spreads = [](const FairnessRow& r) { return (double(r.draws) - r.expected) / std::sqrt(r.expected + 1e-12); };
    std::sort(f.flagged.begin(), f.flagged.end(), [&](const FairnessRow& a, const FairnessRow& b) {
        if (a.pValue != b.pValue)
            return a.pValue < b.pValue;
        if (spreads(a) != spreads(b))
            return spreads(a) > spreads(b);
        return a.id < b.id;
    });
    const data::CachedTable& e = m_store.expertMsg;
    // Category codes start at 1 for row 0; specialty and province codes name their own row, and
    // row 0 is not a choice.
    f.byCategory = shares({m_store.expertType, e.column(QStringLiteral("type_Id")), 1, 0}, slots);
    f.bySpecialty = shares({m_store.resourceIndustry, e.column(QStringLiteral("resource_industry_Id")), 0, 1}, slots);
    f.byProvince = shares({m_store.resourceProvince, e.column(QStringLiteral("province_id")), 0, 1}, slots);
    out.experts = expertRows();
    out.operators = operatorRows();
    out.months = std::move(m_months);
    // Ids the register no longer holds come after its rows: put them in place.
    auto byId = [](const auto& a, const auto& b) { return a.id < b.id; };
    // Register order is often already by Id, so the check avoids a sort; the stable sort keeps the
    // order of equal Ids.
    if (!std::is_sorted(f.experts.begin(), f.experts.end(), byId))
        std::stable_sort(f.experts.begin(), f.experts.end(), byId);
    if (!std::is_sorted(out.experts.begin(), out.experts.end(), byId))
        std::stable_sort(out.experts.begin(), out.experts.end(), byId);
    return out;
}

} // namespace

// Twelve months that end today inclusive: they start the day after the same date a year before.
Range defaultRange(const QDate& today) { return Range{today.addMonths(-12).addDays(1), today}; }

QString rangeProblem(const Range& range) {
    if (!range.from.isValid() || !range.to.isValid())
        return QStringLiteral("请选择统计的开始日期和结束日期。");
    if (range.from > range.to)
        return QStringLiteral("开始日期不能晚于结束日期。");
    return {};
}

Statistics compute(const data::DataStore& store, const Range& range) {
    // An invalid range gives empty statistics carrying only the range; rangeProblem holds the
    // message to show.
    if (!rangeProblem(range).isEmpty()) {
        Statistics out;
        out.range = range;
        return out;
    }
    Counter counter(store, range);
    counter.countProjects();
    counter.countRecords();
    // countGrades must follow countProjects, which collects the archived projects it reads.
    counter.countGrades();
    return counter.result(range);
}

} // namespace rules::stats
