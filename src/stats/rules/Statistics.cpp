#include "stats/rules/Statistics.h"

#include "data/DataStore.h"
#include "draws/rules/DrawRecord.h"
#include "draws/rules/DrawRules.h"
#include "experts/rules/ExpertFields.h"
#include "reports/rules/ReportRules.h"
#include "stats/rules/Chances.h"
#include "stats/rules/ExpertSlots.h"
#include "stats/rules/FieldText.h"
#include "stats/rules/TwoThreads.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>

namespace rules::stats {

namespace {

using draws::DrawKind;

// An exact tail costs pools × (seats + 1) steps: always counted up to
// kCheapWork, never beyond kMaxWork for one expert or kBudget for all.
constexpr qint64 kCheapWork = 256;
constexpr qint64 kMaxWork = qint64(1) << 24;
constexpr qint64 kBudget = qint64(1) << 26;

// Asks for a text's characters ahead of their use: the texts of a table lie
// all over the heap, and a pass over many of them otherwise waits on each.
inline void prefetch(const QString& text) {
#if defined(__GNUC__)
    __builtin_prefetch(text.constData());
#else
    Q_UNUSED(text);
#endif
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

// A random draw or roll that counts for fairness: its row and day, and its
// seats' slots (from `firstSeat` on); once its pool is read, the chance it
// gave each candidate and where its candidates are: their Ids' values in the
// cache, or, when it has none (a pool written otherwise), their slots in a
// list of their own.
struct PoolDraw {
    qsizetype row;
    int day;
    size_t firstSeat;
    size_t seats;
    double chance = 0;
    std::span<const qint32> values{};
    size_t firstMember = 0;
    size_t members = 0;
};

class Counter {
public:
    Counter(const Sources& sources, const Range& range)
        : m_sources(sources), m_first(int(range.from.toJulianDay())), m_last(int(range.to.toJulianDay())),
          m_experts(sources.experts),
          m_dimensions{
              Dimension{sources.categories, sources.experts.column(QStringLiteral("type_Id")), 1, 0},
              Dimension{sources.specialties, sources.experts.column(QStringLiteral("resource_industry_Id")), 0, 1},
              Dimension{sources.provinces, sources.experts.column(QStringLiteral("province_id")), 0, 1}} {
        for (QDate m(range.from.year(), range.from.month(), 1); m <= range.to; m = m.addMonths(1))
            m_months.push_back(MonthRow{dayText(int(m.toJulianDay()), false)});
        m_firstYear = range.from.year();
        m_firstMonth = range.from.month();
    }

    // What the projects give, read beside the records: each month's projects
    // created and completed, each creator's projects, and the grades of the
    // archived projects created in the range (slot and points for the experts
    // the register holds, link row and points for the others, whose slots are
    // given afterwards).
    struct Projects {
        std::vector<std::pair<qint64, qint64>> months;
        QHash<QString, qint64> creators;
        std::vector<std::pair<qint32, qint32>> graded;
        std::vector<std::pair<qsizetype, qint32>> gradedOthers;
    };

    void countRecords();
    void countPools();
    // What reads only the register and the projects, and so may run beside
    // countRecords(): the projects and their grades, and each register row's
    // groups.
    Projects readProjects() const;
    void readGroups();
    void addProjects(const Projects& projects);
    Statistics result(const Range& range);

private:
    bool inRange(int day) const { return day != kNoDay && day >= m_first && day <= m_last; }
    size_t monthIndex(int day) const {
        int y = 0, m = 0, d = 0;
        QDate::fromJulianDay(day).getDate(&y, &m, &d);
        return size_t((y - m_firstYear) * 12 + m - m_firstMonth);
    }
    MonthRow& monthOf(int day) { return m_months[monthIndex(day)]; }
    OperatorTally& operatorOf(const QString& account) {
        const QString key = account.trimmed();
        auto it = m_operatorIndex.constFind(key);
        if (it == m_operatorIndex.constEnd()) {
            it = m_operatorIndex.insert(key, m_operators.size());
            m_operators.push_back(OperatorTally{key});
        }
        return m_operators[size_t(*it)];
    }
    void seatAll(const QString& ids, int day, MonthRow& month);
    // Seats won in random draws: slot and day.
    using Wins = std::vector<std::pair<qint32, int>>;
    bool addPool(PoolDraw& draw, const qint32* members, size_t n, std::vector<Chance>& chance, Wins& won) const;
    void takeWins(const Wins& won);
    // The experts of `slots`, those who were in a pool.
    std::vector<FairnessRow> fairnessRows(const std::vector<int>& slots);
    void chooseExact(std::vector<FairnessRow>& rows, const std::vector<int>& slots);
    void countExact(std::vector<FairnessRow>& rows, const std::vector<int>& slots);
    void addTrials(size_t from, size_t to, std::vector<double>& counts) const;
    // Where `counts` holds the distribution of a counted slot's seats.
    std::span<double> countOf(std::vector<double>& counts, int slot) const {
        return {counts.data() + m_counted[size_t(slot)], size_t(m_cut[size_t(slot)]) + 1};
    }
    std::vector<HistogramBin> histogram(const std::vector<FairnessRow>& rows, const std::vector<int>& slots);
    void fairness(Fairness& f, const std::vector<int>& slots);
    std::vector<ShareRow> shares(const Dimension& dimension, const std::vector<qint32>& groupOf,
                                 const std::vector<int>& slots);
    std::vector<ExpertRow> expertRows();
    std::vector<OperatorRow> operatorRows();

    const Sources& m_sources;
    int m_first;
    int m_last;
    int m_firstYear = 0;
    int m_firstMonth = 0;
    std::vector<MonthRow> m_months;
    ExpertSlots m_experts;
    std::vector<PoolDraw> m_poolDraws;
    std::vector<qint32> m_seats; // the seats of the pool draws, one draw after the other
    // The slots of the pools not read from the cache's values, one pool
    // after the other, kept for the second look the exact tails need.
    std::vector<qint32> m_members;
    // The distributions of the counts that are counted exactly, each one's
    // from m_counted[slot] on (-1 for the others), cut at m_cut[slot].
    std::vector<qint32> m_counted;
    std::vector<qint32> m_cut;
    std::vector<double> m_counts;
    std::vector<size_t> m_exact; // the rows counted exactly
    qint64 m_countsSize = 0;
    qint64 m_histogramTop = 0;
    qint64 m_randomDraws = 0;
    qint64 m_poolSeats = 0;
    std::vector<std::pair<int, QString>> m_removals;
    // The categories, specialties and provinces the register's rows name.
    std::array<Dimension, 3> m_dimensions;
    // By register row: its row of each dimension's table (-1 for none), and
    // whether the expert is a regular one.
    std::array<std::vector<qint32>, 3> m_groups;
    std::vector<bool> m_regular;
    QHash<QString, qsizetype> m_operatorIndex;
    std::vector<OperatorTally> m_operators;
};

void Counter::seatAll(const QString& ids, int day, MonthRow& month) {
    m_experts.forEachIn(ids, [&](int slot) {
        Tally& t = m_experts.tally[size_t(slot)];
        ++t.seated;
        t.drawnOn(day);
        ++month.seats;
    });
}

// The pools of the random draws and rolls: each expert of a pool had the
// chance seats / pool size, and the seats drawn from that pool are his.
// Pools are read from the cache's values on up to two threads, each over its
// own run of draws with its own sums, put together afterwards; a pool written
// otherwise than the program writes them (an Id the register does not hold,
// blanks) is read afterwards from its text.
void Counter::countPools() {
    const data::CachedTable& t = m_sources.records;
    const int colPool = t.column(QStringLiteral("Pool"));
    struct Part {
        std::vector<Chance> chance;
        Wins won;
        std::vector<size_t> others; // draws read afterwards
        qint64 draws = 0;
    };
    const size_t experts = size_t(m_experts.count());
    auto readPart = [&](size_t from, size_t to, Part& part) {
        part.chance.assign(experts, Chance{});
        std::vector<qint32> slots;
        for (size_t d = from; d < to; ++d) {
            PoolDraw& draw = m_poolDraws[d];
            if (!t.idValues(draw.row, colPool, draw.values) || !m_experts.registerSlots(draw.values, slots)) {
                part.others.push_back(d);
                continue;
            }
            if (addPool(draw, slots.data(), slots.size(), part.chance, part.won))
                ++part.draws;
        }
    };

    // Six digits and a comma for each Id.
    const size_t split =
        halfway(m_poolDraws, [&](const PoolDraw& d) { return qint64(t.at(d.row, colPool).size() + 1) / 7; });
    std::array<Part, 2> parts;
    if (split < m_poolDraws.size()) {
        atOnce([&] { readPart(0, split, parts[0]); }, [&] { readPart(split, m_poolDraws.size(), parts[1]); });
    } else {
        readPart(0, m_poolDraws.size(), parts[0]);
    }

    for (Part& part : parts) {
        if (!part.chance.empty())
            for (size_t s = 0; s < experts; ++s) {
                Chance& c = m_experts.chance[s];
                c.mean += part.chance[s].mean;
                c.squares += part.chance[s].squares;
                c.pools += part.chance[s].pools;
            }
        m_randomDraws += part.draws;
        takeWins(part.won);
    }
    // The pools read afterwards, Id by Id as any text may hold them.
    for (const Part& part : parts)
        for (const size_t d : part.others) {
            PoolDraw& draw = m_poolDraws[d];
            draw.values = {};
            draw.firstMember = m_members.size();
            m_experts.forEachIn(t.at(draw.row, colPool), [&](int slot) { m_members.push_back(slot); });
            Wins won;
            if (addPool(draw, m_members.data() + draw.firstMember, m_members.size() - draw.firstMember,
                        m_experts.chance, won))
                ++m_randomDraws;
            takeWins(won);
        }
}

// Each of the `n` candidates of the draw's pool had the chance seats / n;
// the seats that lie in the pool are won (a seat outside its own pool is left
// out: his count of pools does not move while the pool is added). False for
// an empty pool, which counts for nothing.
bool Counter::addPool(PoolDraw& draw, const qint32* members, size_t n, std::vector<Chance>& chance, Wins& won) const {
    draw.members = n;
    if (n == 0)
        return false;
    draw.chance = double(std::min(draw.seats, n)) / double(n);
    const auto squared = float(draw.chance * draw.chance);
    const qint32* seats = m_seats.data() + draw.firstSeat;
    qint32 before[64];
    const size_t checked = std::min<size_t>(draw.seats, 64);
    for (size_t i = 0; i < checked; ++i)
        before[i] = chance[size_t(seats[i])].pools;
    for (size_t i = 0; i < n; ++i) {
        Chance& c = chance[size_t(members[i])];
        c.mean += draw.chance;
        c.squares += squared;
        ++c.pools;
    }
    for (size_t i = 0; i < draw.seats; ++i) {
        const bool inPool = i < checked ? chance[size_t(seats[i])].pools != before[i]
                                        : std::find(members, members + n, seats[i]) != members + n;
        if (inPool)
            won.emplace_back(seats[i], draw.day);
    }
    return true;
}

void Counter::takeWins(const Wins& won) {
    for (const auto& [slot, day] : won) {
        Tally& tally = m_experts.tally[size_t(slot)];
        ++tally.drawn;
        tally.drawnOn(day);
        ++m_poolSeats;
    }
}

void Counter::countRecords() {
    const data::CachedTable& t = m_sources.records;
    auto col = [&](const char* name) { return t.column(QString::fromLatin1(name)); };
    const int colTime = col("Time"), colOperator = col("Operator"), colKind = col("Kind"), colWanted = col("Wanted"),
              colResult = col("Result"), colStopped = col("Stopped"), colChosen = col("Chosen"),
              colOutcome = col("Outcome"), colEarlier = col("Earlier"), colNote = col("Note");
    // The kinds' texts once, compared row by row.
    QString kinds[draws::kKindCount];
    for (int k = 0; k < draws::kKindCount; ++k)
        kinds[k] = draws::kindText(DrawKind(k));
    auto kindOf = [&](const QString& text) {
        for (int k = 0; k < draws::kKindCount; ++k)
            if (text == kinds[k])
                return DrawKind(k);
        return DrawKind::Manual; // as a record with an unknown kind is read everywhere
    };
    const int colPro = col("pro_Id"), colDraft = col("Draft");
    // Projects (or unsaved ones) drawn for already: a later draw is a redraw.
    QSet<QString> drawnFor;
    const qsizetype rows = t.count();
    constexpr qsizetype kAhead = 12;
    for (qsizetype r = 0; r < rows; ++r) {
        if (r + kAhead < rows)
            for (const int c : {colTime, colKind, colOutcome, colOperator, colEarlier, colChosen, colResult, colWanted})
                prefetch(t.at(r + kAhead, c));
        const int day = dayOf(t.at(r, colTime));
        if (!inRange(day))
            continue;
        const DrawKind kind = kindOf(t.at(r, colKind));
        const QString& outcome = t.at(r, colOutcome);
        const bool confirmed = outcome == draws::kConfirmed;
        const bool hasOperator = !QStringView(t.at(r, colOperator)).trimmed().isEmpty();
        MonthRow& month = monthOf(day);
        switch (kind) {
        case DrawKind::Manual:
        case DrawKind::Random:
        case DrawKind::Roll: {
            const bool discarded = outcome == draws::kDiscarded;
            // A draw written when shown: confirmed or left by a later record.
            const bool shown = outcome == draws::kShown;
            if ((confirmed || discarded || shown) && hasOperator) {
                OperatorTally& op = operatorOf(t.at(r, colOperator));
                ++op.draws;
                op.discarded += discarded ? 1 : 0;
                if (shown) {
                    const QString key = t.at(r, colPro).trimmed().isEmpty() ? QStringLiteral("d:") + t.at(r, colDraft)
                                                                            : QStringLiteral("p:") + t.at(r, colPro);
                    op.redraws += drawnFor.contains(key) ? 1 : 0;
                    drawnFor.insert(key);
                } else {
                    op.redraws += QStringView(t.at(r, colEarlier)).trimmed().isEmpty() ? 0 : 1;
                }
            }
            if (confirmed) {
                ++month.draws;
                seatAll(t.at(r, colChosen), day, month);
            }
            if (kind == DrawKind::Manual || !(confirmed || discarded || shown))
                break;
            // Its pool is read once every record is counted.
            const size_t first = m_seats.size();
            if (kind == DrawKind::Roll) {
                if (!QStringView(t.at(r, colStopped)).trimmed().isEmpty())
                    m_seats.push_back(m_experts.slotOf(t.at(r, colStopped)));
            } else {
                const qint64 wanted = codeOf(t.at(r, colWanted));
                m_experts.forEachIn(t.at(r, colResult), [&](int slot) {
                    if (qint64(m_seats.size() - first) < wanted)
                        m_seats.push_back(slot);
                });
            }
            if (m_seats.size() == first)
                break;
            m_poolDraws.push_back(PoolDraw{r, day, first, m_seats.size() - first});
            break;
        }
        case DrawKind::Confirm:
            ++month.draws;
            seatAll(t.at(r, colChosen), day, month);
            break;
        case DrawKind::Discard:
            // A shown draw left (a commitment left undrawn was no draw).
            if (hasOperator && !t.at(r, colNote).startsWith(draws::kWitnessCancelled))
                ++operatorOf(t.at(r, colOperator)).discarded;
            break;
        case DrawKind::Commit:
        case DrawKind::Temporary:
            break;
        case DrawKind::Fill:
            if (confirmed)
                seatAll(t.at(r, colChosen), day, month);
            break;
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

Counter::Projects Counter::readProjects() const {
    Projects out;
    out.months.resize(m_months.size());
    // Grades are the rows after the catch-all; the first is the best.
    const qint64 grades = m_sources.grades.count() - 1;
    const data::CachedTable& p = m_sources.projects;
    const int colId = p.column(QStringLiteral("Id"));
    const int colCreated = p.column(QStringLiteral("create_time"));
    const int colFinished = p.column(QStringLiteral("finish_time"));
    const int colCreator = p.column(QStringLiteral("creator"));
    const int colStatus = p.column(QStringLiteral("Status"));
    const QString archivedText = reports::archivedStatus();
    QSet<QString> archived;
    for (qsizetype r = 0; r < p.count(); ++r) {
        if (const int created = dayOf(p.at(r, colCreated)); inRange(created)) {
            ++out.months[monthIndex(created)].first;
            if (!QStringView(p.at(r, colCreator)).trimmed().isEmpty())
                ++out.creators[p.at(r, colCreator)];
            if (grades > 0 && p.at(r, colStatus) == archivedText)
                archived.insert(p.at(r, colId));
        }
        if (const int finished = dayOf(p.at(r, colFinished)); inRange(finished))
            ++out.months[monthIndex(finished)].second;
    }
    if (archived.isEmpty())
        return out;
    const data::CachedTable& links = m_sources.gradings;
    const int colPro = links.column(QStringLiteral("pro_Id"));
    const int colExpert = links.column(QStringLiteral("User_Id"));
    const int colGrade = links.column(QStringLiteral("appraise_Id"));
    for (qsizetype r = 0; r < links.count(); ++r) {
        if (!archived.contains(links.at(r, colPro)))
            continue;
        // A grade never given reads as the first, as the evaluation shows it.
        const QStringView text = QStringView(links.at(r, colGrade)).trimmed();
        const qint64 grade = text.isEmpty() ? 1 : codeOf(text);
        if (grade < 1 || grade > grades)
            continue;
        const auto points = qint32(grades + 1 - grade);
        if (const int slot = m_experts.registerSlotOf(links.at(r, colExpert)); slot >= 0)
            out.graded.emplace_back(slot, points);
        else
            out.gradedOthers.emplace_back(r, points);
    }
    return out;
}

void Counter::addProjects(const Projects& projects) {
    for (size_t m = 0; m < m_months.size(); ++m) {
        m_months[m].created += projects.months[m].first;
        m_months[m].completed += projects.months[m].second;
    }
    for (auto it = projects.creators.cbegin(); it != projects.creators.cend(); ++it)
        operatorOf(it.key()).projects += it.value();
    auto grade = [&](int slot, qint32 points) {
        Tally& t = m_experts.tally[size_t(slot)];
        ++t.graded;
        t.points += points;
    };
    for (const auto& [slot, points] : projects.graded)
        grade(slot, points);
    const data::CachedTable& links = m_sources.gradings;
    const int colExpert = links.column(QStringLiteral("User_Id"));
    for (const auto& [row, points] : projects.gradedOthers)
        grade(m_experts.slotOf(links.at(row, colExpert)), points);
}


std::vector<FairnessRow> Counter::fairnessRows(const std::vector<int>& slots) {
    std::vector<FairnessRow> rows;
    rows.reserve(slots.size());
    const data::CachedTable& e = m_sources.experts;
    const int colName = e.column(QStringLiteral("Name"));
    for (const int s : slots) {
        const Chance& c = m_experts.chance[size_t(s)];
        FairnessRow row;
        row.id = m_experts.id(s);
        row.name = m_experts.inRegister(s) ? e.at(s, colName) : QString();
        row.draws = m_experts.tally[size_t(s)].drawn;
        row.expected = c.mean;
        row.pools = c.pools;
        row.poissonBound = poissonBound(c.mean, double(c.squares));
        rows.push_back(std::move(row));
    }
    chooseExact(rows, slots);
    return rows;
}

// Each expert's chance of at least the seats he won. Counted exactly for a
// short history; for a longer one the Poisson tail stands in where it
// settles that he is not flagged; the others are counted exactly, the most
// extreme first, as long as the work allows, and by the normal tail beyond.
// Here the tails that need no count are given, and the others chosen: those
// of short histories are counted as far as the histogram goes.
void Counter::chooseExact(std::vector<FairnessRow>& rows, const std::vector<int>& slots) {
    for (const FairnessRow& r : rows)
        m_histogramTop = std::max(m_histogramTop, r.draws);
    struct Open {
        size_t row;
        double poisson;
    };
    std::vector<Open> open;
    std::vector<size_t>& counted = m_exact;
    m_counted.assign(size_t(m_experts.count()), -1);
    m_cut.assign(size_t(m_experts.count()), 0);
    qint64 size = 0;
    auto count = [&](size_t i, qint64 cut) {
        m_counted[size_t(slots[i])] = qint32(size);
        m_cut[size_t(slots[i])] = qint32(cut);
        size += cut + 1;
        counted.push_back(i);
    };
    for (size_t i = 0; i < rows.size(); ++i) {
        FairnessRow& row = rows[i];
        if (row.pools * (m_histogramTop + 1) <= kCheapWork) {
            count(i, m_histogramTop);
            continue;
        }
        if (row.draws == 0)
            continue;
        if (row.pools * (row.draws + 1) <= kCheapWork) {
            count(i, row.draws);
            continue;
        }
        row.pValue = poissonTail(row.expected, row.draws);
        row.exact = false;
        if (row.pValue - row.poissonBound <= kFlagLevel)
            open.push_back({i, row.pValue});
    }
    std::sort(open.begin(), open.end(), [](const Open& a, const Open& b) { return a.poisson < b.poisson; });
    qint64 work = 0;
    for (const Open& o : open) {
        FairnessRow& row = rows[o.row];
        const qint64 w = row.pools * (row.draws + 1);
        if (w <= kMaxWork && work + w <= kBudget && size + row.draws < std::numeric_limits<qint32>::max()) {
            work += w;
            count(o.row, row.draws);
            continue;
        }
        const Chance& c = m_experts.chance[size_t(slots[o.row])];
        const double sd = std::sqrt(std::max(0.0, c.mean - double(c.squares)));
        row.pValue = sd > 0 ? normalAtLeast(row.draws, row.expected, sd) : 0.0;
    }
    m_countsSize = size;
}

// The distributions chosen, followed along the pools: on two threads, each
// over its own run of draws, when there are enough candidates to share; the
// two halves' counts are then added up, as the distribution of a sum.
void Counter::countExact(std::vector<FairnessRow>& rows, const std::vector<int>& slots) {
    if (m_exact.empty())
        return;
    auto start = [&](std::vector<double>& counts) {
        counts.assign(size_t(m_countsSize), 0.0);
        for (const size_t i : m_exact)
            counts[size_t(m_counted[size_t(slots[i])])] = 1;
    };
    const size_t split = halfway(m_poolDraws, [](const PoolDraw& d) { return qint64(d.members); });
    if (split == m_poolDraws.size()) {
        start(m_counts);
        addTrials(0, split, m_counts);
    } else {
        std::vector<double> second;
        atOnce(
            [&] {
                start(m_counts);
                addTrials(0, split, m_counts);
            },
            [&] {
                start(second);
                addTrials(split, m_poolDraws.size(), second);
            });
        std::vector<double> sum;
        for (const size_t i : m_exact) {
            const std::span<double> a = countOf(m_counts, slots[i]);
            sum.resize(a.size());
            addCounts(a, countOf(second, slots[i]), sum);
            std::copy(sum.begin(), sum.end(), a.begin());
        }
    }
    for (const size_t i : m_exact) {
        FairnessRow& row = rows[i];
        row.pValue = tailFrom(countOf(m_counts, slots[i]), row.draws);
        row.exact = true;
    }
}

// One more trial, of the draw's chance, for each counted candidate of the
// draws [from, to).
void Counter::addTrials(size_t from, size_t to, std::vector<double>& counts) const {
    for (size_t d = from; d < to; ++d) {
        const PoolDraw& draw = m_poolDraws[d];
        const double chance = draw.chance;
        auto add = [&](size_t slot) {
            if (m_counted[slot] >= 0)
                addTrial(countOf(counts, int(slot)), chance);
        };
        if (!draw.values.empty()) {
            for (const qint32 v : draw.values)
                add(size_t(m_experts.registerSlot(v)));
        } else {
            const size_t end = draw.firstMember + draw.members;
            for (size_t i = draw.firstMember; i < end; ++i)
                add(size_t(m_members[i]));
        }
    }
}

std::vector<HistogramBin> Counter::histogram(const std::vector<FairnessRow>& rows, const std::vector<int>& slots) {
    std::vector<HistogramBin> bins;
    if (rows.empty())
        return bins;
    qint64 top = 0;
    for (const FairnessRow& r : rows)
        top = std::max(top, r.draws);
    bins.resize(size_t(top + 1));
    std::vector<double> line(bins.size(), 0.0);
    for (size_t i = 0; i < rows.size(); ++i) {
        const FairnessRow& row = rows[i];
        ++bins[size_t(row.draws)].experts;
        // Exact for a short history, as a Poisson count of the same mean
        // for a longer one.
        const auto slot = size_t(slots[i]);
        if (m_counted[slot] < 0 || m_cut[slot] != top) {
            addPoisson(row.expected, line);
            continue;
        }
        const std::span<const double> f = countOf(m_counts, slots[i]);
        for (size_t j = 0; j < line.size(); ++j)
            line[j] += f[j];
    }
    for (size_t j = 0; j < bins.size(); ++j) {
        bins[j].seats = qint64(j);
        bins[j].expected = line[j];
    }
    return bins;
}

void Counter::readGroups() {
    const data::CachedTable& e = m_sources.experts;
    const int colNature = e.column(QStringLiteral("Is_temp"));
    const QString temporary = experts::temporaryNature();
    for (std::vector<qint32>& g : m_groups)
        g.resize(size_t(e.count()));
    m_regular.resize(size_t(e.count()));
    for (qsizetype r = 0; r < e.count(); ++r) {
        m_regular[size_t(r)] = e.at(r, colNature) != temporary;
        for (size_t d = 0; d < 3; ++d)
            m_groups[d][size_t(r)] = qint32(m_dimensions[d].rowOf(e.at(r, m_dimensions[d].column)));
    }
}

std::vector<ShareRow> Counter::shares(const Dimension& dim, const std::vector<qint32>& groupOf,
                                      const std::vector<int>& slots) {
    const qsizetype unknown = dim.table.count();
    std::vector<GroupTally> groups(size_t(unknown + 1));
    auto groupOfSlot = [&](int slot) {
        const qint32 row = m_experts.inRegister(slot) ? groupOf[size_t(slot)] : -1;
        return size_t(row < 0 ? unknown : row);
    };
    for (int s = 0; s < qsizetype(groupOf.size()); ++s)
        if (m_regular[size_t(s)])
            ++groups[groupOfSlot(s)].experts;
    for (const int s : slots) {
        const Chance& c = m_experts.chance[size_t(s)];
        GroupTally& g = groups[groupOfSlot(s)];
        g.seats += m_experts.tally[size_t(s)].drawn;
        g.expected += c.mean;
        g.variance += std::max(0.0, c.mean - double(c.squares));
    }
    qint64 experts = 0;
    for (const GroupTally& g : groups)
        experts += g.experts;
    std::vector<ShareRow> rows;
    const int colName = dim.table.column(QStringLiteral("Name"));
    for (qsizetype i = 0; i <= unknown; ++i) {
        const GroupTally& g = groups[size_t(i)];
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
        if (sd > 0)
            row.pValue = std::min(1.0, normalAtLeast(g.seats, g.expected, sd));
        else
            row.pValue = double(g.seats) > g.expected + 0.5 ? 0 : 1;
        row.flagged = row.pValue < kFlagLevel;
        rows.push_back(std::move(row));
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
        std::sort(counted.begin(), counted.end());
        QStringList parts;
        for (const auto& [n, reason] : counted)
            parts << QStringLiteral("%1 %2").arg(reason).arg(-n);
        reasons.insert(slot, parts.join(QStringLiteral("；")));
    }

    const data::CachedTable& e = m_sources.experts;
    const int colName = e.column(QStringLiteral("Name"));
    const data::CachedTable& grades = m_sources.grades;
    const qint64 gradeCount = grades.count() - 1;
    const int colGrade = grades.column(QStringLiteral("Name"));
    auto active = [](const Tally& t) { return t.drawn > 0 || t.seated > 0 || t.removed > 0 || t.graded > 0; };
    std::vector<ExpertRow> rows;
    rows.reserve(size_t(std::count_if(m_experts.tally.begin(), m_experts.tally.end(), active)));
    for (int s = 0; s < m_experts.count(); ++s) {
        const Tally& t = m_experts.tally[size_t(s)];
        if (!active(t))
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
        rows.push_back(std::move(row));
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
    const data::CachedTable& accounts = m_sources.accounts;
    const int colId = accounts.column(QStringLiteral("Id"));
    const int colName = accounts.column(QStringLiteral("User_name"));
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
        rows.push_back(std::move(row));
    }
    std::sort(rows.begin(), rows.end(),
              [](const OperatorRow& a, const OperatorRow& b) { return a.account < b.account; });
    return rows;
}

void Counter::fairness(Fairness& f, const std::vector<int>& slots) {
    countExact(f.experts, slots);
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
}

// The fairness rows on this thread, the shares, experts and operators beside
// them; then the exact tails, on two threads of their own.
Statistics Counter::result(const Range& range) {
    Statistics out;
    out.range = range;
    Fairness& f = out.fairness;
    std::vector<int> slots;
    for (int s = 0; s < m_experts.count(); ++s)
        if (m_experts.chance[size_t(s)].pools > 0)
            slots.push_back(s);
    f.randomDraws = m_randomDraws;
    f.seats = m_poolSeats;
    atOnce([&] { f.experts = fairnessRows(slots); },
           [&] {
               f.byCategory = shares(m_dimensions[0], m_groups[0], slots);
               f.bySpecialty = shares(m_dimensions[1], m_groups[1], slots);
               f.byProvince = shares(m_dimensions[2], m_groups[2], slots);
               out.experts = expertRows();
               out.operators = operatorRows();
           });
    fairness(f, slots);
    out.months = std::move(m_months);
    // The rows follow the register, which is in Id order; Ids it no longer
    // holds came after them and are put in place.
    if (m_experts.hasOthers()) {
        auto byId = [](const auto& a, const auto& b) { return idBefore(a.id, b.id); };
        std::stable_sort(f.experts.begin(), f.experts.end(), byId);
        std::stable_sort(out.experts.begin(), out.experts.end(), byId);
    }
    return out;
}

} // namespace

Range defaultRange(const QDate& today) { return Range{today.addMonths(-12).addDays(1), today}; }

QString rangeProblem(const Range& range) {
    if (!range.from.isValid() || !range.to.isValid())
        return QStringLiteral("请选择统计的开始日期和结束日期。");
    if (range.from > range.to)
        return QStringLiteral("开始日期不能晚于结束日期。");
    return {};
}

Sources Sources::of(const data::DataStore& store) {
    return Sources{.experts = store.expertMsg,
                   .categories = store.expertType,
                   .specialties = store.resourceIndustry,
                   .provinces = store.resourceProvince,
                   .grades = store.resourceAssess,
                   .projects = store.projectMsg,
                   .gradings = store.linkProAppraise,
                   .accounts = store.loginPwd,
                   .records = store.drawRecord};
}

Statistics compute(const Sources& sources, const Range& range) {
    if (!rangeProblem(range).isEmpty()) {
        Statistics out;
        out.range = range;
        return out;
    }
    Counter counter(sources, range);
    Counter::Projects projects;
    atOnce([&] { counter.countRecords(); },
           [&] {
               projects = counter.readProjects();
               counter.readGroups();
           });
    counter.countPools();
    counter.addProjects(projects);
    return counter.result(range);
}

Statistics compute(const data::DataStore& store, const Range& range) { return compute(Sources::of(store), range); }

} // namespace rules::stats
