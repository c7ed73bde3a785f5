// The sealed draws without any screen: the numbers of a draw and their
// replay, the chained records and their check, alternates filling removed
// seats, the avoidance rules, the records a saved project claims, the
// fairness of seats, alternates and the roll, and the migration that adds
// the records' tables.
#include "DrawSeeds.h"
#include "ExpertIds.h"
#include "RuleRig.h"
#include "VersionFixture.h"
#include "data/Dialect.h"
#include "data/Migrations.h"
#include "data/ValueHelpers.h"
#include "draws/rules/DrawCheck.h"
#include "draws/rules/DrawRules.h"
#include "experts/rules/ExpertFields.h"
#include "projects/rules/ProjectRules.h"

#include <QSet>
#include <limits>
#include <numeric>
#include <random>

using namespace rules::draws;
using data::tables::drawRecord;
using data::tables::linkExpertSeldel;
using rules::DrawnExpert;
using rules::DrawnList;
using testing::chiSquare;
using testing::kChi19;

namespace {
// The one actor behind every draw, removal, fill and saved project in these tests; records are
// checked against its account as their operator.
const rules::Actor kPm = actorOf(QStringLiteral("pm"));

// Twenty enabled experts, 000001 to 000020.
void twentyExperts(sample::Builder& b) {
    // Added in this order, the experts get the ids 000001 to 000020, so an id read as a number,
    // minus one, is the expert's 0-based place. PlaceCounts and the fill messages (专家%1) both rely
    // on this.
    for (int i = 1; i <= 20; ++i)
        b.addExpert(QStringLiteral("专家%1").arg(i));
}

// A target that names only a draft token, which is how the tests stand for an unsaved project.
// projectOf below names only a saved project's Id.
DrawTarget draftOf(const QString& token) { return {{}, token, {}, {}}; }
DrawTarget projectOf(const QString& projectId) { return {projectId, {}, {}, {}}; }

// Wanted and alternates default to 0, which is all a roll or a manual list is given in these
// tests.
DrawRequest request(DrawKind kind, qint64 wanted = 0, qint64 alternates = 0) {
    DrawRequest r;
    r.kind = kind;
    r.wanted = wanted;
    r.alternates = alternates;
    return r;
}

// A draw for `target` that takes its seeds from seedNo(seed) on.
PendingDraw prepare(const RuleRig& rig, const DrawTarget& target, const DrawRequest& r, quint64 seed,
                    const QStringList& seated = {}, const QDateTime& now = QDateTime::currentDateTime()) {
    // The seated ids are the experts already on the target, which the draw leaves out and counts
    // under bySeated. The time is passed through so that a test such as recentAvoidance can date a
    // draw in the past.
    return makeDraw(*rig.store, kPm, target, seated, r, testing::seedsFrom(seed), now);
}

// The experts of register rows of a draw, as a project screen lists them.
DrawnList drawnOf(const RuleRig& rig, const PendingDraw& d, const std::vector<qsizetype>& rows) {
    // The rows index d.experts, the register rows of the draw, and not places in d.pool. Callers
    // pass seatRows or alternateRows, or a chosen subset of them for a partial pick.
    DrawnList out;
    for (qsizetype r : rows)
        out.push_back(DrawnExpert::of(*rig.store, d.experts.row(r)));
    return out;
}

// Reads rows as they stand in the file (rig.stored), not as the store caches them, so each test
// sees what was actually written.
std::vector<DrawRecord> storedRecords(const RuleRig& rig) {
    std::vector<DrawRecord> out;
    for (const QStringList& row : rig.stored(drawRecord))
        out.push_back(DrawRecord::fromValues(row));
    return out;
}
QStringList recordIds(const std::vector<DrawRecord>& records) {
    QStringList ids;
    for (const DrawRecord& r : records)
        ids << r.id;
    return ids;
}

// The log rows of the file as "expert event".
QStringList logEvents(const RuleRig& rig) {
    // Column 1 of a link_expert_seldel row is taken as the expert and column 3 as the event,
    // giving lines such as "000003 被抽取" that eventsOf builds on the expected side.
    QStringList out;
    for (const QStringList& row : rig.stored(linkExpertSeldel))
        out << row.at(1) + QLatin1Char(' ') + row.at(3);
    return out;
}
QStringList eventsOf(const QStringList& ids, const QString& event) {
    QStringList out;
    for (const QString& id : ids)
        out << id + QLatin1Char(' ') + event;
    return out;
}

// Every problem the check finds in the file's records, as "<Id> <problem>".
QStringList reported(const RuleRig& rig) {
    // Reloads draw_record before checking, so edits made directly in the file by editStored and
    // deleteStored reach the check.
    rig.store->catchUp({data::tables::drawRecord.name});
    QStringList out;
    // For each record the check gives, a text that does not match its verdict adds a "shown as"
    // line, and each problem adds one line. A clean file therefore gives an empty list, which is
    // what most tests compare against.
    for (const RecordCheck& c : checkRecords(rig.store->drawRecord)) {
        // What the record is shown with: "一致", or its problems in a row.
        if (c.text() != (c.ok() ? kConsistent : c.problems.join(QStringLiteral("；"))))
            out << c.id + QStringLiteral(" shown as ") + c.text();
        for (const QString& p : c.problems)
            out << c.id + QLatin1Char(' ') + p;
    }
    return out;
}

// A list in one text, one item a line, so a failed comparison shows it whole.
QString lines(const QStringList& list) { return list.join(QLatin1Char('\n')); }

// Compares two lists of problems and shows both whole when they differ.
#define COMPARE_LINES(actual, expected)                                                                                \
    QVERIFY2(lines(actual) == lines(expected),                                                                         \
             qPrintable(QStringLiteral("\ngot:\n%1\nexpected:\n%2").arg(lines(actual), lines(expected))))

// `got` with each text that an expected "prefix*" stands for replaced by that
// pattern, so a comparison shows only real differences.
QStringList matched(QStringList got, const QStringList& expected) {
    // Only places present in both lists are compared. An expected "prefix*" replaces the got line
    // when that line starts with the prefix: for example "000002 按种子重算的结果为 000005,…" becomes
    // "000002 按种子重算的结果为 *". Extra or missing lines are left alone, so a count mismatch still
    // fails.
    for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i) {
        const QString& e = expected.at(i);
        if (e.endsWith(QLatin1Char('*')) && got.at(i).startsWith(e.chopped(1)))
            got[i] = e;
    }
    return got;
}

// Changes a record in the file behind the program's back, its triggers
// dropped first.
void editStored(const RuleRig& rig, const QString& id, const QString& field, const QString& value) {
    // Opens the file directly with the database key, bypassing the store. dropRecordGuards runs
    // first because the file's triggers would otherwise stop the UPDATE. The field name is spliced
    // into the SQL text; the value and id are bound.
    data::Database db(rig.app.paths.database(), data::databaseKey());
    dropRecordGuards(db);
    db.prepare(QStringLiteral("UPDATE draw_record SET \"%1\" = ? WHERE \"Id\" = ?").arg(field))
        .bind(1, value)
        .bind(2, id)
        .run();
    // Exactly one row must change, so a wrong id or field name fails here instead of leaving the
    // file untouched and the test passing.
    QCOMPARE(db.changes(), qsizetype(1));
}
void deleteStored(const RuleRig& rig, const QString& id) {
    data::Database db(rig.app.paths.database(), data::databaseKey());
    dropRecordGuards(db);
    db.prepare(QStringLiteral("DELETE FROM draw_record WHERE \"Id\" = ?")).bind(1, id).run();
    QCOMPARE(db.changes(), qsizetype(1));
}
// The column is found through drawRecord.fieldIndex. An unknown id gives an empty string, which
// editedRecordIsReported then requires to differ from the new value.
QString storedValue(const RuleRig& rig, const QString& id, const QString& field) {
    for (const QStringList& row : rig.stored(drawRecord))
        if (row.first() == id)
            return row.value(drawRecord.fieldIndex(field));
    return {};
}

// Twenty experts and a random draw for an unsaved project, confirmed with
// every seat taken: where the tests of removals and alternates start.
struct Seated {
    // Members are built in the order they are declared, so rig (declared first) exists before
    // target, draw, drawn and confirmed use it. draw takes every seat row, and confirmed keeps
    // whether that confirmation succeeded, because a constructor cannot QVERIFY.
    Seated(qint64 seats, qint64 alternates, quint64 seed, const QString& draft = QStringLiteral("d"))
        : target(draftOf(draft)), draw(prepare(rig, target, request(DrawKind::Random, seats, alternates), seed)),
          drawn(drawnOf(rig, draw, draw.seatRows)), confirmed(confirmDraw(*rig.store, draw, drawn).ok()) {}
    data::DataStore& store() { return *rig.store; }
    // Removes entry `row` of drawn. On success drawn loses that entry; the reason must not be
    // blank (see removeAndFillFromAlternates).
    rules::Outcome remove(qsizetype row, const QString& reason) {
        return removeDrawn(*rig.store, kPm, target, drawn, row, reason);
    }
    // Fills a free place from the next usable alternate of the draw, against the same draft target
    // and drawn list.
    rules::Result<DrawnExpert> fill() { return fillFromAlternate(*rig.store, kPm, target, drawn); }

    // Must stay the first data member, since the initialisers of target, draw and drawn read it.
    RuleRig rig{twentyExperts};
    DrawTarget target;
    PendingDraw draw;
    DrawnList drawn;
    bool confirmed;
};

// Twelve records of one unsaved project, one of each kind of entry:
// 000001-000003 a random draw of 3 seats and 2 alternates committed, shown
// and confirmed with every seat taken; 000004-000006 a roll stopped after 5
// numbers, the same; 000007 two experts picked by hand; 000008 the first
// seat removed; 000009 his seat filled by the first alternate; 000010-000012
// a random draw committed, shown and left.
void writeChain(RuleRig& rig) {
    // QVERIFY inside this void helper returns only from the helper, so every caller checks
    // QTest::currentTestFailed() after it. The record ids in the comment above follow from the
    // order of the steps below.
    data::DataStore& store = *rig.store;
    const DrawTarget t = draftOf(QStringLiteral("chain"));
    PendingDraw random = prepare(rig, t, request(DrawKind::Random, 3, 2), 100);
    DrawnList drawn = drawnOf(rig, random, random.seatRows);
    QVERIFY(confirmDraw(store, random, drawn).ok());

    // The roll is given the three confirmed seats as seated, so it cannot show any of them again.
    // With no ticks before rollStop it would show nobody (see rollOnlyWhereItCan), so five ticks
    // come first.
    PendingDraw roll = prepare(rig, t, request(DrawKind::Roll), 101, idsOf(drawn));
    for (int i = 0; i < 5; ++i)
        rollTick(roll);
    QVERIFY(rollStop(roll) >= 0);
    const DrawnList rolled = drawnOf(rig, roll, roll.seatRows);
    QVERIFY(confirmDraw(store, roll, rolled).ok());
    drawn.insert(drawn.end(), rolled.begin(), rolled.end());

    // The manual list again excludes everything drawn so far. Its first two rows become one
    // record, 000007, naming the random draw and the roll as the project's earlier draws.
    PendingDraw manual = prepare(rig, t, request(DrawKind::Manual), 102, idsOf(drawn));
    const DrawnList picked = drawnOf(rig, manual, {manual.seatRows.at(0), manual.seatRows.at(1)});
    QVERIFY(confirmDraw(store, manual, picked).ok());
    drawn.insert(drawn.end(), picked.begin(), picked.end());

    // Row 0 of drawn is the random draw's first seat, so the fill that follows takes that draw's
    // first alternate and names draw 000002.
    QVERIFY(removeDrawn(store, kPm, t, drawn, 0, QStringLiteral("专家谢绝参加")).ok());
    QVERIFY(fillFromAlternate(store, kPm, t, drawn).ok());

    // Committed and shown, then discarded at once: records 000010 to 000012, which leave one
    // open-ended draw in the chain for the edit tests.
    PendingDraw dropped = prepare(rig, t, request(DrawKind::Random, 2), 103, idsOf(drawn));
    QVERIFY(discardDraw(store, dropped).ok());
    QCOMPARE(rig.stored(drawRecord).size(), 12);
}

// A shuffle with a classic slip: each step swaps with a later place only, so
// no candidate is ever left where he stands.
std::vector<std::int64_t> slippedPositions(std::int64_t n, std::int64_t m, DrawStream& stream) {
    // For each i the partner j is in [i+1, n-1], so stream.below gets n-i-1 and needs m < n. With
    // n=20 and m=7, the candidate first in the list can never end up in place 0, and the place
    // counts come out skewed.
    std::vector<std::int64_t> order(static_cast<size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    for (std::int64_t i = 0; i < m; ++i) {
        const std::int64_t j = i + 1 + stream.below(n - i - 1);
        std::swap(order[size_t(i)], order[size_t(j)]);
    }
    // Only the first m places are kept; seats are taken as places 0-2 and alternates as places
    // 3-6.
    order.resize(size_t(m));
    return order;
}

// Counts per candidate (0-based) of the seats, the first and the last
// alternate of draws of 3 seats and 4 alternates out of 20.
struct PlaceCounts {
    // Indexed by an id's numeric value minus one, so it only fits twentyExperts' ids. add needs at
    // least one alternate, since it reads first() and last().
    std::vector<qint64> seats = std::vector<qint64>(20, 0);
    std::vector<qint64> firstAlternate = std::vector<qint64>(20, 0);
    std::vector<qint64> lastAlternate = std::vector<qint64>(20, 0);
    void add(const QStringList& seatIds, const QStringList& alternateIds) {
        for (const QString& id : seatIds)
            ++seats[size_t(id.toInt() - 1)];
        ++firstAlternate[size_t(alternateIds.first().toInt() - 1)];
        ++lastAlternate[size_t(alternateIds.last().toInt() - 1)];
    }
};
// With 20 candidates this gives, per candidate, 20000 × 3 / 20 = 3000 expected seats and 1000
// expected first and last alternate places. The chi-square tests below compare against these
// counts.
constexpr int kFairTrials = 20000;
} // namespace

// Each slot states a rule the draws must keep; the _data slots feed the rows of the slot with the
// same name.
class TestDrawRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The numbers.
    void sameSeedSameDraw_data();
    void sameSeedSameDraw();
    void knownAnswer();
    void recordOfAnEarlierBuildStillChecks();
    void belowStaysInRange_data();
    void belowStaysInRange();
    void belowRejectsTheTopBlock_data();
    void belowRejectsTheTopBlock();
    // Records and the chain.
    void confirmWritesLogAndRecordTogether_data();
    void confirmWritesLogAndRecordTogether();
    void discardRecordsOpenDraws_data();
    void discardRecordsOpenDraws();
    void failedWritesKeepEverything_data();
    void failedWritesKeepEverything();
    void rollOnlyWhereItCan_data();
    void rollOnlyWhereItCan();
    void chainLinksEveryRecord();
    void editedRecordIsReported_data();
    void editedRecordIsReported();
    void deletedRecordIsReported_data();
    void deletedRecordIsReported();
    // Alternates.
    void removeAndFillFromAlternates();
    void nextAlternateSkips_data();
    void nextAlternateSkips();
    void fillClaimingAnotherAlternateIsReported();
    // Avoidance.
    void companyAvoidance_data();
    void companyAvoidance();
    void recentAvoidance_data();
    void recentAvoidance();
    void eachExcludedExpertCountedOnce_data();
    void eachExcludedExpertCountedOnce();
    // Saved projects.
    void savedProjectClaimsItsDraftsRecords();
    void savedProjectKeepsItsUnsavedDraws();
    // Fairness.
    void seatsAndAlternatesAreFair();
    void rollShowsEveryCandidateAlike();
    // The file.
    void versionTwoGainsTheDrawTables();
    void versionThreeKeepsItsRecords();
    // A project's experts held to its records.
    void panelHeldToRecords_data();
    void panelHeldToRecords();
};

// ---- the numbers ------------------------------------------------------------

void TestDrawRules::sameSeedSameDraw_data() {
    // kind is stored as an int because the column takes a plain type and is cast back to DrawKind.
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("wanted");
    QTest::addColumn<qint64>("alternates");
    QTest::addColumn<int>("ticks");
    QTest::newRow("3 seats") << int(DrawKind::Random) << qint64(3) << qint64(0) << 0;
    QTest::newRow("3 seats, 4 alternates") << int(DrawKind::Random) << qint64(3) << qint64(4) << 0;
    // 18 seats and 5 alternates ask for 23 of the 20 experts: all 20 are drawn, and alternates are
    // cut to 20 − 18 = 2.
    QTest::newRow("18 seats, alternates cut to 2") << int(DrawKind::Random) << qint64(18) << qint64(5) << 0;
    // A roll takes no seats or alternates; it is ticked 9 times and then stopped, giving a result
    // of exactly one expert.
    QTest::newRow("roll of 9 numbers") << int(DrawKind::Roll) << qint64(0) << qint64(0) << 9;
}

void TestDrawRules::sameSeedSameDraw() {
    QFETCH(int, kind);
    QFETCH(qint64, wanted);
    QFETCH(qint64, alternates);
    QFETCH(int, ticks);
    RuleRig rig(twentyExperts);
    const DrawRequest r = request(DrawKind(kind), wanted, alternates);
    // A draw, and for a roll the positions it showed tick by tick.
    auto draw = [&](quint64 seed) {
        std::pair<PendingDraw, std::vector<qsizetype>> out{prepare(rig, draftOf(QStringLiteral("d")), r, seed), {}};
        for (int i = 0; i < ticks; ++i)
            out.second.push_back(rollTick(out.first));
        if (ticks)
            rollStop(out.first);
        return out;
    };
    auto [first, shown] = draw(7);
    const auto [again, shownAgain] = draw(7);
    // The program's seed is the one given; the stream's key is derived from
    // it, the pool's hash and the (empty) witness's value.
    QCOMPARE(first.record.ownSeed, seedHex(testing::seedNo(7)));
    QCOMPARE(first.record.seedHash, seedHashOf(testing::seedNo(7)));
    QCOMPARE(first.record.seed, seedHex(*streamKey(testing::seedNo(7), first.record.poolHash, {})));
    QCOMPARE(again.record.result, first.record.result);
    QCOMPARE(again.seatRows, first.seatRows);
    QCOMPARE(again.alternateRows, first.alternateRows);
    QCOMPARE(shownAgain, shown);
    // For the row with 18 seats and 5 alternates this is min(20, 23) = 20 results with 18 seats
    // and min(2, 5) = 2 alternates. A roll always holds 1 result and no alternates.
    QCOMPARE(qint64(first.record.result.size()), ticks ? 1 : qMin<qint64>(20, wanted + alternates));
    QCOMPARE(qint64(first.record.seats().size()), ticks ? 1 : wanted);
    QCOMPARE(qint64(first.alternateRows.size()), ticks ? 0 : qMin<qint64>(20 - wanted, alternates));
    // Turning the result into a set must not shrink it, so no expert is drawn twice.
    QCOMPARE(QSet<QString>(first.record.result.begin(), first.record.result.end()).size(), first.record.result.size());
    // Another seed, another draw: other seats, or a roll that shows others.
    const auto [other, shownOther] = draw(8);
    // A roll's single result can coincide under two seeds, so the test accepts either a different
    // result or a different sequence of shown positions.
    QVERIFY(other.record.result != first.record.result || shownOther != shown);
    QCOMPARE(other.record.ownSeed, seedHex(testing::seedNo(8)));

    // The record as written replays to its own result.
    QVERIFY(confirmDraw(*rig.store, first, drawnOf(rig, first, first.seatRows)).ok());
    DrawRecord written;
    for (const DrawRecord& r : storedRecords(rig))
        if (r.id == first.shownId)
            written = r;
    QStringList problems;
    QCOMPARE(replayResult(written, problems), first.record.result);
    QCOMPARE(problems, QStringList());
    QCOMPARE(written.result, first.record.result);
}

void TestDrawRules::knownAnswer() {
    // Pinned once, and worked out apart from the program from the stream's
    // definition (ChaCha20, IETF variant, keyed by the seed, nonce
    // "LibsodiumDRG", block counter 0, values read little-endian): a change
    // of the stream, of the byte order or of the sampling shows here on any
    // machine, and so does a library that makes another stream.
    DrawStream stream(testing::seedNo(1));
    // Pinned positions in 0..99 for seed 1. recordOfAnEarlierBuildStillChecks stores the same
    // positions as ids 000035, 000087, … (each position plus one).
    QCOMPARE(drawPositions(100, 5, stream), (std::vector<std::int64_t>{34, 86, 78, 70, 90}));
    DrawStream raw(testing::seedNo(1));
    QCOMPARE(raw.next64(), std::uint64_t(0xdf632ac235e19d06));
    // 599 more values after the first, so the next comparison reads the 601st 64-bit value.
    for (int i = 1; i < 600; ++i)
        raw.next64();
    // Past the first block of bytes the stream keeps.
    QCOMPARE(raw.next64(), std::uint64_t(0x9824f6056b90efcb));
}

void TestDrawRules::recordOfAnEarlierBuildStillChecks() {
    // A record as a file keeps it, sealed once apart from the program (each
    // value but Hash as its UTF-8 length, ":", the bytes and a line feed,
    // through SHA-256): a change of how records are sealed or replayed would
    // call every record already in a file edited.
    QStringList pool;
    for (int n = 1; n <= 100; ++n)
        pool << expertId(n);
    // The 22 values a record had before the newer fields existed, in stored order. Seed is
    // seedHex(seedNo(1)), so the five result ids are knownAnswer's positions plus one, and the
    // first two are the chosen seats.
    const QStringList row{"000001",
                          "",
                          "0123456789abcdef0123456789abcdef",
                          "2024-05-06 09:30:00",
                          "0002",
                          "随机抽取",
                          "无",
                          "本项目已选：排除 0 人；回避单位：无；近期已抽取：不限",
                          "3",
                          "2",
                          pool.join(QLatin1Char(',')),
                          "0b49d41fd7c10ad579312b7188cf2715d618685ac37d66ef0205cadcd22629be",
                          seedHex(testing::seedNo(1)),
                          "000035,000087,000079,000071,000091", // positions 34, 86, 78, 70 and 90
                          "0",
                          "",
                          "000035,000087",
                          "已确认",
                          "",
                          "",
                          chainStart(),
                          "8b8096de63433a977e81d8dea1f46ba21bd07b4f8e9301955ac7d2a1c19dcff6"};
    const DrawRecord record = DrawRecord::fromValues(row);
    // Read from a file of today, the fields added since are empty.
    QCOMPARE(record.values().mid(0, 22), row);
    QCOMPARE(record.values().mid(22), QStringList(5, QString()));
    // Both the pool hash and the record hash must come out the same when recomputed from the
    // stored values.
    QCOMPARE(poolHashOf(record.pool), record.poolHash);
    QCOMPARE(record.computeHash(), record.hash);
    // Padded to the current field count, as a table read from the file would hold it, before the
    // check runs on it as a one-row table in memory.
    std::vector<QString> cells(row.begin(), row.end());
    cells.resize(drawRecord.fields.size());
    const std::vector<RecordCheck> checks = checkRecords(data::CachedTable(drawRecord, std::move(cells)));
    QCOMPARE(checks.size(), size_t(1));
    QCOMPARE(checks.front().text(), kConsistent);
}

void TestDrawRules::belowStaysInRange_data() {
    QTest::addColumn<qint64>("n");
    // With n up to 20, 2000 draws are expected to reach every value. For the two huge n the test
    // instead asks that all 2000 values differ and that at least one lies in the upper half, which
    // a generator covering only low values would miss.
    QTest::addColumn<bool>("everyValue"); // every value in range comes up in 2000 draws
    // n = 1 leaves a single possible value, 0, which every call must return.
    QTest::newRow("1") << qint64(1) << true;
    QTest::newRow("2") << qint64(2) << true;
    QTest::newRow("3") << qint64(3) << true;
    QTest::newRow("20") << qint64(20) << true;
    QTest::newRow("2^62 + 1") << (qint64(1) << 62) + 1 << false;
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << false;
}

void TestDrawRules::belowStaysInRange() {
    QFETCH(qint64, n);
    QFETCH(bool, everyValue);
    DrawStream stream(testing::seedNo(3));
    QSet<qint64> seen;
    bool upperHalf = false;
    for (int i = 0; i < 2000; ++i) {
        // Every value must lie in [0, n); the failing value is printed.
        const qint64 v = stream.below(n);
        QVERIFY2(v >= 0 && v < n, qPrintable(QString::number(v)));
        seen.insert(v);
        upperHalf = upperHalf || v >= n / 2;
    }
    if (everyValue)
        QCOMPARE(seen.size(), qsizetype(n));
    else
        QVERIFY(upperHalf && seen.size() == 2000);
}

void TestDrawRules::belowRejectsTheTopBlock_data() {
    QTest::addColumn<qint64>("n");
    QTest::addColumn<bool>("rejects");
    // About a third of all 64-bit values lie above the largest multiple of
    // 2^64 / 3 + 1, a quarter above that of 2^62 + 1.
    QTest::newRow("2^64 / 3 + 1") << qint64(0x5555555555555556) << true;
    QTest::newRow("2^62 + 1") << (qint64(1) << 62) + 1 << true;
    // 2^64 − 1 is a multiple of 3, so only that single value is rejected: practically none in 64
    // draws.
    QTest::newRow("3: practically nothing rejected") << qint64(3) << false;
}

void TestDrawRules::belowRejectsTheTopBlock() {
    QFETCH(qint64, n);
    QFETCH(bool, rejects);
    // The accepted values lie below the largest multiple of n that fits in
    // 64 bits, worked out here in 128 bits.
    const unsigned __int128 two64 = static_cast<unsigned __int128>(1) << 64;
    const auto limit = static_cast<unsigned __int128>(two64 / std::uint64_t(n) * std::uint64_t(n));
    int rejected = 0;
    // For each of 64 seeds, a twin stream on the same seed redoes the rejection by hand: values at
    // or above limit are skipped, and the value kept, taken modulo n, must be what below(n)
    // returns.
    for (quint64 seed = 1; seed <= 64; ++seed) {
        DrawStream stream(testing::seedNo(seed));
        DrawStream twin(testing::seedNo(seed));
        std::uint64_t v = twin.next64();
        // Counts seeds whose first value is rejected. At the rates above about 21 of 64 (a third)
        // or 16 (a quarter) are expected, so the threshold of 5 leaves a wide margin.
        if (v >= limit)
            ++rejected;
        while (v >= limit)
            v = twin.next64();
        QCOMPARE(stream.below(n), qint64(v % std::uint64_t(n)));
        // Exactly the values looked at were used up.
        QCOMPARE(stream.next64(), twin.next64());
    }
    if (rejects)
        QVERIFY2(rejected >= 5, qPrintable(QString::number(rejected)));
    else
        QCOMPARE(rejected, 0);
}

// ---- records and the chain ---------------------------------------------------

void TestDrawRules::confirmWritesLogAndRecordTogether_data() {
    QTest::addColumn<int>("picked"); // seats taken
    // Names the table whose writes rig.failWrites makes fail; an empty name fails nothing.
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("outcome");
    const QString logError = QStringLiteral("failed: ") + rules::projects::kLogError;
    QTest::newRow("two of three seats") << 2 << ""
                                        << "done";
    // Zero seats taken is refused before any write, with the prompt text below.
    QTest::newRow("none taken") << 0 << ""
                                << "refused: 请您至少选择一条记录！";
    QTest::newRow("the record cannot be written") << 3 << "draw_record" << logError;
    QTest::newRow("the log cannot be written") << 3 << "link_expert_seldel" << logError;
}

void TestDrawRules::confirmWritesLogAndRecordTogether() {
    QFETCH(int, picked);
    QFETCH(QString, failing);
    QFETCH(QString, outcome);
    RuleRig rig(twentyExperts);
    // A first draw, confirmed with one seat, fills records 000001 to 000003 and one log line, so
    // the draw under test starts at 000004 and the chain is not empty.
    PendingDraw first = prepare(rig, draftOf(QStringLiteral("d")), request(DrawKind::Random, 3, 1), 11);
    QVERIFY(confirmDraw(*rig.store, first, drawnOf(rig, first, {first.seatRows.front()})).ok());
    PendingDraw d = prepare(rig, draftOf(QStringLiteral("d")), request(DrawKind::Random, 3, 1), 12);
    rig.failWrites(failing);
    // Taken after d is made and the failure set up, so verifyUnchanged shows that a refused or
    // failed confirmation adds nothing to either table.
    const Snapshot before(rig, {&drawRecord, &linkExpertSeldel});

    // The first `picked` seat rows of d, so 0, 2 or 3 of its three seats.
    const DrawnList taken = drawnOf(rig, d, {d.seatRows.begin(), d.seatRows.begin() + picked});
    QCOMPARE(described(confirmDraw(*rig.store, d, taken)), outcome);
    if (outcome != QLatin1String("done")) {
        before.verifyUnchanged();
        QVERIFY(d.open); // the draw can still be confirmed or discarded
        // shownId was already 000005 before confirming and stays so after a failure.
        QCOMPARE(d.shownId, QStringLiteral("000005"));
        return;
    }
    QVERIFY(!d.open);
    // The log keeps the first draw's one seat, then each seat taken now, all as "被抽取".
    QCOMPARE(logEvents(rig),
             eventsOf(QStringList{first.record.seats().front()} + idsOf(taken), QStringLiteral("被抽取")));
    const std::vector<DrawRecord> records = storedRecords(rig);
    // The store's cache must match the file after the write.
    QCOMPARE(rig.cached(drawRecord), rig.stored(drawRecord));
    // Each draw: its commitment, the draw as shown, the confirmation.
    QCOMPARE(records.size(), size_t(6));
    const DrawRecord& shownDraw = records.at(4);
    QCOMPARE(shownDraw.id, QStringLiteral("000005"));
    QCOMPARE(shownDraw.kind, DrawKind::Random);
    QCOMPARE(shownDraw.outcome, kShown);
    QCOMPARE(shownDraw.result, d.record.result);
    QCOMPARE(shownDraw.wanted, qint64(3));
    QCOMPARE(shownDraw.alternates, qint64(1));
    QCOMPARE(shownDraw.pool.size(), qsizetype(20));
    // Each shown draw names its commitment as its earlier record, and the two share one seed hash
    // (checked just below).
    QCOMPARE(shownDraw.earlier, QStringList{"000004"}); // its commitment
    QCOMPARE(records.at(3).kind, DrawKind::Commit);
    QCOMPARE(records.at(3).seedHash, shownDraw.seedHash);
    const DrawRecord& r = records.back();
    QCOMPARE(r.id, QStringLiteral("000006"));
    QCOMPARE(r.draft, QStringLiteral("d"));
    QCOMPARE(r.projectId, QString());
    QCOMPARE(r.operatorId, kPm.account);
    QCOMPARE(r.kind, DrawKind::Confirm);
    QCOMPARE(r.outcome, kConfirmed);
    QCOMPARE(r.chosen, idsOf(taken));
    QCOMPARE(r.earlier, QStringList{"000005"});
    // The confirmation links to the shown draw's hash, and its own hash recomputes from its
    // values.
    QCOMPARE(r.prevHash, shownDraw.hash);
    QCOMPARE(r.hash, r.computeHash());
    COMPARE_LINES(reported(rig), QStringList());
}

void TestDrawRules::discardRecordsOpenDraws_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("ticks");
    QTest::addColumn<bool>("confirmedFirst");
    // -1 marks the cases where discarding writes no record at all.
    QTest::addColumn<int>("results"); // in the discarded record; -1 when none is written
    // A random draw of 3 seats and 2 alternates holds 5 results when discarded.
    QTest::newRow("random draw") << int(DrawKind::Random) << 0 << false << 5;
    QTest::newRow("roll left running") << int(DrawKind::Roll) << 4 << false << 1;
    // A roll never ticked has drawn nothing, so only the commitment and the record that it was
    // left are written.
    QTest::newRow("roll never started") << int(DrawKind::Roll) << 0 << false << 0;
    QTest::newRow("manual list: nothing") << int(DrawKind::Manual) << 0 << false << -1;
    // The draw is confirmed before the discard, so discarding adds no record and the log keeps its
    // 3 confirmed seats.
    QTest::newRow("confirmed already: nothing more") << int(DrawKind::Random) << 0 << true << -1;
}

void TestDrawRules::discardRecordsOpenDraws() {
    QFETCH(int, kind);
    QFETCH(int, ticks);
    QFETCH(bool, confirmedFirst);
    QFETCH(int, results);
    RuleRig rig(twentyExperts);
    PendingDraw d = prepare(rig, draftOf(QStringLiteral("d")), request(DrawKind(kind), 3, 2), 21);
    // Stays -1 unless the roll was ticked, in which case it is the pool position shown last.
    qsizetype shown = -1;
    for (int i = 0; i < ticks; ++i)
        shown = rollTick(d);
    if (confirmedFirst)
        QVERIFY(confirmDraw(*rig.store, d, drawnOf(rig, d, d.seatRows)).ok());
    const qsizetype before = rig.stored(drawRecord).size();
    QVERIFY(discardDraw(*rig.store, d).ok());
    const std::vector<DrawRecord> records = storedRecords(rig);
    if (results < 0) {
        // Nothing was written by the discard: the count is unchanged, and the log holds only the
        // confirmation's lines, if any.
        QCOMPARE(qsizetype(records.size()), before);
        QCOMPARE(logEvents(rig).size(), qsizetype(confirmedFirst ? 3 : 0));
        return;
    }
    QVERIFY(!d.open);
    // The commitment, the draw as shown (unless nothing was drawn), and the
    // record that it was left, naming it.
    const DrawRecord& left = records.back();
    QCOMPARE(left.kind, DrawKind::Discard);
    QCOMPARE(left.outcome, kDiscarded);
    QCOMPARE(left.chosen, QStringList());
    QCOMPARE(left.note, kDiscardedByOperator);
    QCOMPARE(records.front().kind, DrawKind::Commit);
    // With no result there is no shown record, so the discard names the commitment directly.
    if (results == 0) {
        QCOMPARE(records.size(), size_t(2));
        QCOMPARE(left.earlier, QStringList{records.front().id});
    } else {
        QCOMPARE(records.size(), size_t(3));
        const DrawRecord& r = records.at(1);
        QCOMPARE(r.kind, DrawKind(kind));
        QCOMPARE(r.outcome, kShown);
        QCOMPARE(r.result.size(), qsizetype(results));
        // The shown roll keeps how many ticks it ran and, in Stopped, the id of the pool entry
        // shown last.
        QCOMPARE(r.ticks, qint64(ticks));
        if (shown >= 0)
            QCOMPARE(r.stopped, d.pool.ids.at(shown)); // the expert shown last
        QCOMPARE(left.earlier, QStringList{r.id});
    }
    // Discarding writes no log lines, whatever kind of draw it was.
    QCOMPARE(logEvents(rig), QStringList());
    COMPARE_LINES(reported(rig), QStringList());
}

void TestDrawRules::failedWritesKeepEverything_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("outcome");
    const QString logError = QStringLiteral("failed: ") + rules::projects::kLogError;
    // Removal and fill write both a record and a log line, so each is made to fail on either
    // table. A discard writes only a record and has its own failure message.
    QTest::newRow("removal: record") << "remove"
                                     << "draw_record" << logError;
    QTest::newRow("removal: log") << "remove"
                                  << "link_expert_seldel" << logError;
    QTest::newRow("fill: record") << "fill"
                                  << "draw_record" << logError;
    QTest::newRow("fill: log") << "fill"
                               << "link_expert_seldel" << logError;
    QTest::newRow("discard: record") << "discard"
                                     << "draw_record"
                                     << "failed: 未能记录被放弃的抽取。";
}

void TestDrawRules::failedWritesKeepEverything() {
    QFETCH(QString, operation);
    QFETCH(QString, failing);
    QFETCH(QString, outcome);
    // Three seats and two alternates with one seat removed, so a fill has a free place and a
    // further removal has a seat to take.
    Seated s(3, 2, 91);
    QVERIFY(s.confirmed);
    QVERIFY(s.remove(0, removalReasons().at(1)).ok());
    // An open draw for one more seat, leaving out everyone already seated, for the discard case.
    PendingDraw open = prepare(s.rig, s.target, request(DrawKind::Random, 1), 92, idsOf(s.drawn));
    s.rig.failWrites(failing);
    const Snapshot before(s.rig, {&drawRecord, &linkExpertSeldel});
    // Kept so the test can show that a failed operation leaves the drawn list as it was.
    const DrawnList kept = s.drawn;
    rules::Outcome o = rules::Outcome::done();
    if (operation == QLatin1String("remove"))
        o = s.remove(0, removalReasons().at(2));
    else if (operation == QLatin1String("fill"))
        o = s.fill().outcome();
    else
        o = discardDraw(s.store(), open);
    QCOMPARE(described(o), outcome);
    before.verifyUnchanged();
    QCOMPARE(s.drawn, kept);
    // A failed write must also leave no partial record that the check would report.
    COMPARE_LINES(reported(s.rig), QStringList());
}

void TestDrawRules::rollOnlyWhereItCan_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("name"); // the name condition
    QTest::addColumn<bool>("discarded"); // discarded before the stop
    // The name condition here is meant to match no expert, so the roll has an empty pool.
    QTest::newRow("roll over nobody") << int(DrawKind::Roll) << "无此人" << false;
    QTest::newRow("roll discarded before its first number") << int(DrawKind::Roll) << "" << true;
    QTest::newRow("manual list") << int(DrawKind::Manual) << "" << false;
    QTest::newRow("random draw") << int(DrawKind::Random) << "" << false;
}

void TestDrawRules::rollOnlyWhereItCan() {
    // Numbers are drawn tick by tick for an open roll over somebody only:
    // anything else shows nobody and keeps what it holds.
    QFETCH(int, kind);
    QFETCH(QString, name);
    QFETCH(bool, discarded);
    RuleRig rig(twentyExperts);
    DrawRequest r = request(DrawKind(kind), 3, 2);
    r.conditions.name = name;
    PendingDraw d = prepare(rig, draftOf(QStringLiteral("d")), r, 81);
    if (discarded)
        QVERIFY(discardDraw(*rig.store, d).ok());
    const DrawRecord before = d.record;
    // Stop before any tick and tick afterwards must both return -1 and leave the draw's record and
    // its tick count untouched.
    QCOMPARE(rollStop(d), qsizetype(-1));
    QCOMPARE(rollTick(d), qsizetype(-1));
    QCOMPARE(d.record.values(), before.values());
    QCOMPARE(d.record.ticks, qint64(0));
}

void TestDrawRules::chainLinksEveryRecord() {
    RuleRig rig(twentyExperts);
    writeChain(rig);
    if (QTest::currentTestFailed())
        return;
    const std::vector<DrawRecord> records = storedRecords(rig);
    // The first record links to chainStart(); every later one links to the hash of the record
    // before it, and each hash is 64 characters long.
    QString previous = chainStart();
    QStringList kinds;
    for (const DrawRecord& r : records) {
        QCOMPARE(r.prevHash, previous);
        QCOMPARE(r.hash, r.computeHash());
        QCOMPARE(r.hash.size(), qsizetype(64));
        previous = r.hash;
        kinds << kindText(r.kind) + QLatin1Char(' ') + r.outcome;
    }
    // A commitment has an empty outcome, hence the trailing space in "抽取承诺 ". The order follows
    // writeChain step by step.
    QCOMPARE(kinds, (QStringList{"抽取承诺 ", "随机抽取 已显示", "确认 已确认", "抽取承诺 ", "滚动按停 已显示",
                                 "确认 已确认", "手工抽取 已确认", "删除 已确认", "递补 已确认", "抽取承诺 ",
                                 "随机抽取 已显示", "放弃 已放弃"}));
    // Record 000007, the manual pick, names the shown random draw 000002 and the shown roll
    // 000005.
    QCOMPARE(records.at(6).earlier, (QStringList{"000002", "000005"})); // the project's earlier draws
    const std::vector<RecordCheck> checks = checkRecords(rig.store->drawRecord);
    QCOMPARE(checks.size(), records.size());
    for (const RecordCheck& c : checks)
        QCOMPARE(c.text(), QStringLiteral("一致"));
    // checksOf picks out the checks of the ids asked for, here two.
    QCOMPARE(checksOf(checks, {"000002", "000005"}).size(), size_t(2));
    // Its experts are held to the records once it is saved: the roll's and
    // the picks, the removed one's seat taken by the fill.
    QCOMPARE(checkPanels(rig.store->drawRecord, rig.store->projectMsg, rig.store->linkProAppraise).size(),
             size_t(rig.store->projectMsg.count()));
}

void TestDrawRules::editedRecordIsReported_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("field");
    // "<reversed>" is replaced in the test by the stored id list, reversed and joined again.
    QTest::addColumn<QString>("value"); // "<reversed>": the stored list in reverse order
    QTest::addColumn<bool>("resealed"); // the record's Hash recomputed after the edit
    // Lines are in the order the check reports them; a trailing "*" stands for any text that
    // starts with what comes before it.
    QTest::addColumn<QStringList>("problems"); // "<Id> <problem>"; "text*" for any text so beginning
    const QString edited = QStringLiteral("记录内容与其散列值不符（记录被修改过）");
    const QString pool = QStringLiteral("候选名单与其散列值不符（候选名单被修改过）");
    const QString link = QStringLiteral("与前一条记录的链接不符（前一条记录被修改或删除过）");
    const QString replay = QStringLiteral("按种子重算的结果为 *");
    auto at = [](const char* id, const QString& problem) {
        return QString::fromLatin1(id) + QLatin1Char(' ') + problem;
    };
    const QString key = QStringLiteral("抽取密钥不是由程序种子、候选名单散列值和监督人数值得出的");
    // The chain (see writeChain): 000001 commitment, 000002 random draw,
    // 000003 its confirmation; 000004-000006 the same for the roll; 000007
    // the manual pick; 000008 the removal; 000009 the fill; 000010-000012 a
    // random draw committed, shown and left.
    QTest::newRow("pool of a manual pick reordered")
        << "000007"
        << "Pool"
        << "<reversed>" << false << QStringList{at("000007", edited), at("000007", pool)};
    // Reversed, the pool puts other ids at the drawn positions, so the replay differs as well.
    QTest::newRow("pool of a random draw reordered")
        << "000002"
        << "Pool"
        << "<reversed>" << false << QStringList{at("000002", edited), at("000002", pool), at("000002", replay)};
    // A zeroed pool hash breaks the pool check, differs from the commitment's, and no longer
    // yields the stored key.
    QTest::newRow("pool hash") << "000002"
                               << "Pool_hash" << QString(64, QLatin1Char('0')) << false
                               << QStringList{at("000002", edited), at("000002", pool),
                                              at("000002", QStringLiteral("候选名单与承诺 000001 中的不同")),
                                              at("000002", key)};
    QTest::newRow("key of another draw") << "000002"
                                         << "Seed" << seedHex(testing::seedNo(1)) << false
                                         << QStringList{at("000002", edited), at("000002", key), at("000002", replay)};
    // A key that is not 64 hex digits is reported as such instead of being replayed.
    QTest::newRow("key no longer hex") << "000002"
                                       << "Seed"
                                       << "12ab" << false
                                       << QStringList{at("000002", edited), at("000002", key),
                                                      at("000002", QStringLiteral("种子“12ab”不是 64 位十六进制数"))};
    QTest::newRow("program's seed swapped")
        << "000002"
        << "Own_seed" << seedHex(testing::seedNo(1)) << false
        << QStringList{at("000002", edited), at("000002", QStringLiteral("程序种子与承诺 000001 中的种子散列值不符*")),
                       at("000002", key)};
    // The witness value goes into the key, so only the key is reported apart from the edit.
    QTest::newRow("witness's value changed")
        << "000002"
        << "Witness"
        << "6" << false << QStringList{at("000002", edited), at("000002", key)};
    // Only the commitment is edited, but the draw 000002 is the one reported against it, twice.
    QTest::newRow("commitment's seed hash")
        << "000001"
        << "Seed_hash" << QString(64, QLatin1Char('b')) << false
        << QStringList{at("000001", edited), at("000002", QStringLiteral("种子散列值与承诺 000001 中的不同")),
                       at("000002", QStringLiteral("程序种子与承诺 000001 中的种子散列值不符*"))};
    QTest::newRow("draw names no commitment")
        << "000002"
        << "Earlier"
        << "" << false << QStringList{at("000002", edited), at("000002", QStringLiteral("抽取前的承诺记录 （空） 不存在"))};
    // With 3 seats and 2 alternates, reversing 5 ids puts the 2 alternates first. The
    // confirmation's seats and the fill's alternate then no longer match what the result says.
    QTest::newRow("result reordered: alternates become seats")
        << "000002"
        << "Result"
        << "<reversed>" << false
        << QStringList{at("000002", edited), at("000002", replay), at("000003", QStringLiteral("选定的专家 *")),
                       at("000009", QStringLiteral("递补的专家 *"))}; // the fill no longer took the first alternate
    QTest::newRow("seat taken from outside the result")
        << "000003"
        << "Chosen"
        << "999999" << false
        << QStringList{at("000003", edited), at("000003", QStringLiteral("选定的专家 999999 不在抽取记录 000002 的结果中"))};
    QTest::newRow("a draw confirmed twice")
        << "000006"
        << "Earlier"
        << "000002" << false
        << QStringList{at("000006", edited), at("000006", QStringLiteral("抽取记录 000002 已经确认或放弃过")),
                       at("000006", QStringLiteral("选定的专家 *"))};
    // 000011 exists but comes later in the chain, and it is reported as missing or not a shown
    // draw.
    QTest::newRow("confirmation naming a later draw")
        << "000003"
        << "Earlier"
        << "000011" << false
        << QStringList{at("000003", edited),
                       at("000003", QStringLiteral("所指的抽取记录 000011 不存在或不是已显示的抽取"))};
    QTest::newRow("pick from outside the pool")
        << "000007"
        << "Chosen"
        << "999999" << false
        << QStringList{at("000007", edited), at("000007", QStringLiteral("选定的专家 999999 不在候选名单中"))};
    QTest::newRow("roll's shown expert") << "000005"
                                         << "Stopped"
                                         << "999999" << false
                                         << QStringList{
                                                at("000005", edited),
                                                at("000005", QStringLiteral("停止时显示的编号 999999 与结果 *"))};
    QTest::newRow("time") << "000007"
                          << "Time"
                          << "2000-01-01 00:00:00" << false << QStringList{at("000007", edited)};
    // Record 000012 is the discard record; changing its outcome breaks only its hash.
    QTest::newRow("draw left made confirmed")
        << "000012"
        << "Outcome" << kConfirmed << false << QStringList{at("000012", edited)};
    QTest::newRow("shown draw made confirmed")
        << "000011"
        << "Outcome" << kConfirmed << false
        << QStringList{at("000011", edited), at("000011", QStringLiteral("结果“已确认”应为“已显示”"))};
    QTest::newRow("unknown kind") << "000007"
                                  << "Kind"
                                  << "抽签" << false
                                  << QStringList{at("000007", edited),
                                                 at("000007", QStringLiteral("抽取类型“抽签”无法识别"))};
    // A fill's Wanted holds the alternate's place (1 for the first), so 2 names another alternate.
    QTest::newRow("fill's place") << "000009"
                                  << "Wanted"
                                  << "2" << false
                                  << QStringList{at("000009", edited), at("000009", QStringLiteral("递补的专家 *"))};
    QTest::newRow("link to the record before")
        << "000007"
        << "Prev_hash" << chainStart() << false << QStringList{at("000007", edited), at("000007", link)};
    // The edit breaks 000007's own hash and the link in 000008 that points to it.
    QTest::newRow("hash of a middle record")
        << "000007"
        << "Hash" << QString(64, QLatin1Char('a')) << false << QStringList{at("000007", edited), at("000008", link)};
    // The last record has no successor, so only its own hash is reported.
    QTest::newRow("hash of the last record")
        << "000012"
        << "Hash" << QString(64, QLatin1Char('a')) << false << QStringList{at("000012", edited)};
    // With the hash recomputed after the edit, the record itself looks whole and only the next
    // record's link shows it.
    QTest::newRow("edited and resealed: the next record's link")
        << "000007"
        << "Time"
        << "2000-01-01 00:00:00" << true << QStringList{at("000008", link)};
}

void TestDrawRules::editedRecordIsReported() {
    QFETCH(QString, id);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(bool, resealed);
    QFETCH(QStringList, problems);
    RuleRig rig(twentyExperts);
    writeChain(rig);
    if (QTest::currentTestFailed())
        return;
    // The chain must report nothing before the edit, so every problem afterwards comes from the
    // edit.
    COMPARE_LINES(reported(rig), QStringList());
    if (value == QLatin1String("<reversed>")) {
        QStringList list = splitIds(storedValue(rig, id, field));
        std::reverse(list.begin(), list.end());
        value = joinIds(list);
    }
    // The new value must differ; reversing a one-entry list, for example, would leave the record
    // unchanged.
    QVERIFY(value != storedValue(rig, id, field));
    editStored(rig, id, field, value);
    // Reads the edited row back from the file and stores the hash recomputed over it, through a
    // second direct edit.
    if (resealed) {
        QStringList row;
        for (const QStringList& r : rig.stored(drawRecord))
            if (r.first() == id)
                row = r;
        editStored(rig, id, QStringLiteral("Hash"), hashOfValues(row));
    }
    const QStringList got = reported(rig);
    COMPARE_LINES(matched(got, problems), problems);
}

void TestDrawRules::deletedRecordIsReported_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("problems");
    const QString link = QStringLiteral("与前一条记录的链接不符（前一条记录被修改或删除过）");
    // Deleting 000007 leaves a gap between 000006 and 000008 and breaks 000008's link.
    QTest::newRow("a middle record") << "000007"
                                     << QStringList{QStringLiteral("000008 与前一条记录 000006 之间缺少记录"),
                                                    QStringLiteral("000008 ") + link};
    // 000003 loses the draw it confirms, and the fill 000009 loses the draw its alternate came
    // from.
    QTest::newRow("the random draw, which a fill refers to")
        << "000002"
        << QStringList{QStringLiteral("000003 与前一条记录 000001 之间缺少记录"), QStringLiteral("000003 ") + link,
                       QStringLiteral("000003 所指的抽取记录 000002 不存在或不是已显示的抽取"),
                       QStringLiteral("000009 递补所依据的抽取记录 000002 不存在")};
    // Without 000001 the chain starts at its second record, which also loses its commitment.
    QTest::newRow("the first record, a commitment")
        << "000001"
        << QStringList{QStringLiteral("000002 记录链不是从第 1 条开始（前面的记录被删除了）"),
                       QStringLiteral("000002 ") + link, QStringLiteral("000002 抽取前的承诺记录 000001 不存在")};
}

void TestDrawRules::deletedRecordIsReported() {
    QFETCH(QString, id);
    QFETCH(QStringList, problems);
    RuleRig rig(twentyExperts);
    writeChain(rig);
    if (QTest::currentTestFailed())
        return;
    // Guards are dropped for the delete only; the check reads the file afterwards through
    // reported.
    deleteStored(rig, id);
    COMPARE_LINES(reported(rig), problems);
}

// ---- alternates -----------------------------------------------------------------

void TestDrawRules::removeAndFillFromAlternates() {
    Seated s(3, 2, 31);
    QVERIFY(s.confirmed);
    const QStringList seats = s.draw.record.seats();
    const QStringList alternates = s.draw.record.alternateIds();
    // The alternate rows of the draw list the same ids, in the same order, as the record's
    // alternates.
    QCOMPARE(idsOf(drawnOf(s.rig, s.draw, s.draw.alternateRows)), alternates);
    QCOMPARE(alternates.size(), qsizetype(2));

    // A removal needs a reason; a refused one writes nothing.
    {
        const Snapshot before(s.rig, {&drawRecord, &linkExpertSeldel});
        // A reason of only spaces counts as none. It is refused, nothing is written, and the seats
        // stay as they were.
        QCOMPARE(described(s.remove(1, QStringLiteral("  "))), QStringLiteral("refused: 请选择或填写删除的原因。"));
        before.verifyUnchanged();
        QCOMPARE(idsOf(s.drawn), seats);
    }
    // Surrounding spaces are trimmed before the reason is stored as the note.
    QVERIFY(s.remove(1, QStringLiteral(" 无法联系 ")).ok());
    // The removed seat goes and the remaining two keep their order.
    QCOMPARE(idsOf(s.drawn), (QStringList{seats.at(0), seats.at(2)}));
    QCOMPARE(logEvents(s.rig).last(), seats.at(1) + QStringLiteral(" 被删除"));
    DrawRecord removal = storedRecords(s.rig).back();
    QCOMPARE(removal.kind, DrawKind::Removal);
    QCOMPARE(removal.chosen, QStringList{seats.at(1)});
    QCOMPARE(removal.note, QStringLiteral("无法联系"));
    QCOMPARE(removal.draft, QStringLiteral("d"));

    // The alternates take the free seats in their order.
    for (int place = 1; place <= 2; ++place) {
        const QString alternate = alternates.at(place - 1);
        const rules::Result<DrawnExpert> filled = s.fill();
        QVERIFY(filled.ok());
        QCOMPARE(filled.value().id, alternate);
        // The name comes from twentyExperts: the alternate's id read as a number gives "专家N".
        QCOMPARE(filled.outcome().message(), QStringLiteral("已由备选专家 专家%1 递补。").arg(alternate.toInt()));
        QCOMPARE(idsOf(s.drawn).last(), alternate);
        QCOMPARE(logEvents(s.rig).last(), alternate + QStringLiteral(" 被抽取"));
        const DrawRecord fill = storedRecords(s.rig).back();
        QCOMPARE(fill.kind, DrawKind::Fill);
        QCOMPARE(fill.wanted, qint64(place));
        QCOMPARE(fill.chosen, QStringList{alternate});
        QCOMPARE(fill.earlier, QStringList{"000002"}); // the draw as shown, after its commitment
        QCOMPARE(fill.outcome, kConfirmed);
    }
    COMPARE_LINES(reported(s.rig), QStringList());

    // None left: refused, nothing written.
    const Snapshot before(s.rig, {&drawRecord, &linkExpertSeldel});
    const DrawnList kept = s.drawn;
    QCOMPARE(described(s.fill().outcome()), QStringLiteral("refused: 没有可以递补的备选专家。"));
    before.verifyUnchanged();
    QCOMPARE(s.drawn, kept);
}

void TestDrawRules::nextAlternateSkips_data() {
    // Places are 1-based within the draw's three alternates.
    QTest::addColumn<QList<int>>("seated"); // places of alternates already on the list
    QTest::addColumn<QList<int>>("disabled"); // places of alternates disabled in the register
    QTest::addColumn<int>("filled"); // fills made before
    QTest::addColumn<int>("expected"); // the place filled next; 0 when refused
    QTest::newRow("first") << QList<int>{} << QList<int>{} << 0 << 1;
    QTest::newRow("first seated already") << QList<int>{1} << QList<int>{} << 0 << 2;
    QTest::newRow("first disabled") << QList<int>{} << QList<int>{1} << 0 << 2;
    // The first place was used by an earlier fill, the second is already on the list and the third
    // is disabled, so nothing is left to fill with.
    QTest::newRow("first used, second seated, third disabled") << QList<int>{2} << QList<int>{3} << 1 << 0;
    QTest::newRow("all three used") << QList<int>{} << QList<int>{} << 3 << 0;
}

void TestDrawRules::nextAlternateSkips() {
    QFETCH(QList<int>, seated);
    QFETCH(QList<int>, disabled);
    QFETCH(int, filled);
    QFETCH(int, expected);
    // Two seats and three alternates and no removal: fills here add to the list without a seat
    // having been freed.
    Seated s(2, 3, 41);
    QVERIFY(s.confirmed);
    const QStringList alternates = s.draw.record.alternateIds();
    for (int i = 0; i < filled; ++i)
        QVERIFY(s.fill().ok());
    for (int place : seated)
        s.drawn.push_back({.id = alternates.at(place - 1)});
    if (!disabled.isEmpty()) {
        // Disabling goes through a Work on the store and takes effect at commit; the status value
        // is the one the register uses for a disabled expert.
        data::Work work(s.store());
        for (int place : disabled)
            work.update(data::tables::expertMsg, {{QStringLiteral("Id"), alternates.at(place - 1)}},
                        {{QStringLiteral("Status"), QStringLiteral("停用")}});
        work.commit();
    }
    // Asked before the fill and under the same state, so the next alternate named here is the one
    // the fill must then take.
    const std::optional<NextAlternate> next = nextAlternate(s.store(), s.target, s.drawn);
    const rules::Result<DrawnExpert> result = s.fill();
    if (expected == 0) {
        QVERIFY(!next);
        QCOMPARE(described(result.outcome()), QStringLiteral("refused: 没有可以递补的备选专家。"));
        return;
    }
    QVERIFY(next);
    QCOMPARE(next->place, qint64(expected));
    QCOMPARE(next->recordId, QStringLiteral("000002"));
    QCOMPARE(next->expertId, alternates.at(expected - 1));
    QVERIFY(result.ok());
    QCOMPARE(result.value().id, alternates.at(expected - 1));
    // The fill record's Wanted holds the place of the alternate that was taken.
    QCOMPARE(storedRecords(s.rig).back().wanted, qint64(expected));
    COMPARE_LINES(reported(s.rig), QStringList());
}

void TestDrawRules::fillClaimingAnotherAlternateIsReported() {
    Seated s(2, 2, 51);
    QVERIFY(s.confirmed);
    QVERIFY(s.remove(0, removalReasons().at(0)).ok());
    QVERIFY(s.fill().ok());
    const QString second = s.draw.record.alternateIds().at(1);
    // 000001-000003 the draw committed, shown and confirmed; 000004 the
    // removal; 000005 the fill.
    editStored(s.rig, QStringLiteral("000005"), QStringLiteral("Chosen"), second);
    const QStringList problems{QStringLiteral("000005 记录内容与其散列值不符（记录被修改过）"),
                               QStringLiteral("000005 递补的专家 %1 不是抽取记录 000002 的第 1 名备选").arg(second)};
    COMPARE_LINES(reported(s.rig), problems);
}

// ---- avoidance --------------------------------------------------------------------

void TestDrawRules::companyAvoidance_data() {
    QTest::addColumn<QString>("client");
    QTest::addColumn<QStringList>("bidders");
    QTest::addColumn<QStringList>("excluded");
    // The first four companies below differ only in width, case, spaces and bracket form, and all
    // count as the client written here.
    const QStringList abc = expertIds({1, 2, 3, 4});
    QTest::newRow("no client, no bidders") << "" << QStringList{} << QStringList{};
    QTest::newRow("client as stored") << "ABC有限公司(北京)" << QStringList{} << abc;
    QTest::newRow("client in full-width forms") << "ＡＢＣ有限公司（北京）" << QStringList{} << abc;
    QTest::newRow("client in lower case, with spaces") << "  abc 有限公司（北京） " << QStringList{} << abc;
    // "ABC有限公司" without "(北京)" is another company and matches only expert 5.
    QTest::newRow("another company of a like name") << "ABC有限公司" << QStringList{} << expertIds({5});
    QTest::newRow("a bidder") << "" << QStringList{"甲建设集团"} << expertIds({6});
    // The ideographic space is dropped just as an ASCII one is, so expert 6 still matches.
    QTest::newRow("bidder with an ideographic space") << "" << QStringList{"甲建设　集团"} << expertIds({6});
    QTest::newRow("client and two bidders")
        << "ABC有限公司(北京)" << QStringList{"乙咨询公司", "甲建设集团"} << expertIds({1, 2, 3, 4, 6, 7});
    // Blank and space-only names, on either side, never match, so experts 8 and 9 stay in the
    // pool.
    QTest::newRow("blank client and bidders never match") << " " << QStringList{"", "　", " "} << QStringList{};
}

void TestDrawRules::companyAvoidance() {
    QFETCH(QString, client);
    QFETCH(QStringList, bidders);
    QFETCH(QStringList, excluded);
    RuleRig rig([](sample::Builder& b) {
        // Experts 1 to 9 in this order, each with one company name.
        const char* companies[] = {"ABC有限公司(北京)",
                                   "ＡＢＣ有限公司（北京）",
                                   " abc有限公司(北京) ",
                                   "ABC 有限公司 (北京)",
                                   "ABC有限公司",
                                   "甲建设集团",
                                   "乙咨询公司",
                                   " ",
                                   ""};
        for (const char* c : companies)
            b.addExpert(QStringLiteral("专家"), {{QStringLiteral("Company_name"), QString::fromUtf8(c)}});
    });
    const DrawTarget t{{}, QStringLiteral("d"), client, bidders};
    // No conditions, no seated experts and no recent window (0 days): only the company rule can
    // exclude anyone.
    const Pool pool = buildPool(*rig.store, {}, t, avoidanceFor(t, {}, 0), QDateTime::currentDateTime());
    QStringList out;
    // Excluded ids are collected in register order, the same order as in the expected list.
    for (qsizetype r = 0; r < rig.store->expertMsg.count(); ++r)
        if (const QString id = rig.store->expertMsg.at(r, 0); !pool.ids.contains(id))
            out << id;
    QCOMPARE(out, excluded);
    // All 9 experts meet the (empty) conditions; each exclusion is counted under byCompany and
    // nowhere else.
    QCOMPARE(pool.meetingConditions, qsizetype(9));
    QCOMPARE(pool.byCompany, excluded.size());
    QCOMPARE(pool.bySeated + pool.byRecent, qsizetype(0));
}

void TestDrawRules::recentAvoidance_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<QStringList>("excluded");
    // 000010 on a project created 2 days ago, 000011 on one created 4 days
    // ago; 000013 and 000015 drawn for another unsaved project 2 and 4 days
    // ago, 000017 for project 0001 yesterday; nothing kept of the discarded
    // draw; 000012 on the target's own links and 000016 drawn for it.
    QTest::newRow("off") << 0 << QStringList{};
    QTest::newRow("1 day") << 1 << expertIds({17});
    QTest::newRow("3 days") << 3 << expertIds({10, 13, 17});
    QTest::newRow("5 days") << 5 << expertIds({10, 11, 13, 15, 17});
}

void TestDrawRules::recentAvoidance() {
    QFETCH(int, days);
    QFETCH(QStringList, excluded);
    const QDateTime now = QDateTime::currentDateTime();
    const QString today = now.date().toString(QStringLiteral("yyyy-MM-dd"));
    auto daysAgo = [&](int n) { return now.date().addDays(-n).toString(QStringLiteral("yyyy-MM-dd")); };
    RuleRig rig([&](sample::Builder& b) {
        twentyExperts(b);
        b.addProject(QStringLiteral("近"), {{QStringLiteral("create_time"), daysAgo(2)}});
        b.addProject(QStringLiteral("远"), {{QStringLiteral("create_time"), daysAgo(4)}});
        b.addProject(QStringLiteral("本项目"), {{QStringLiteral("create_time"), today}});
        // Links tie experts 10, 11 and 12 to projects 0001, 0002 and 0003, created 2 days ago, 4
        // days ago and today.
        b.addLink(QStringLiteral("0001"), expertId(10));
        b.addLink(QStringLiteral("0002"), expertId(11));
        b.addLink(QStringLiteral("0003"), expertId(12));
    });
    auto pick = [&](const DrawTarget& t, int expert, int ago) {
        // A manual draw dated `ago` days back, confirmed with the one expert's register row.
        PendingDraw d = prepare(rig, t, request(DrawKind::Manual), 1, {}, now.addDays(-ago));
        const qsizetype row = rig.store->expertMsg.find(QStringLiteral("Id"), expertId(expert));
        QVERIFY(confirmDraw(*rig.store, d, drawnOf(rig, d, {row})).ok());
    };
    pick(draftOf(QStringLiteral("other")), 13, 2);
    pick(draftOf(QStringLiteral("other")), 15, 4);
    pick(projectOf(QStringLiteral("0001")), 17, 1);
    pick(projectOf(QStringLiteral("0003")), 16, 1);
    // Drawn a day ago and then discarded, so it must exclude nobody.
    PendingDraw dropped =
        prepare(rig, draftOf(QStringLiteral("other")), request(DrawKind::Random, 19), 2, {}, now.addDays(-1));
    QVERIFY(discardDraw(*rig.store, dropped).ok());
    if (QTest::currentTestFailed())
        return;

    const DrawTarget target = projectOf(QStringLiteral("0003"));
    const Pool pool = buildPool(*rig.store, {}, target, avoidanceFor(target, {}, days), now);
    QStringList out;
    for (int n = 1; n <= 20; ++n)
        if (!pool.ids.contains(expertId(n)))
            out << expertId(n);
    QCOMPARE(out, excluded);
    QCOMPARE(pool.byRecent, excluded.size());
    // Expert 12 is linked to the target itself, so he does not count as recently drawn for it.
    QCOMPARE(recentlyDrawn(*rig.store, target, now.addDays(-days)).contains(expertId(12)), false);
}

void TestDrawRules::eachExcludedExpertCountedOnce_data() {
    QTest::addColumn<bool>("seated");
    QTest::addColumn<bool>("company");
    QTest::addColumn<bool>("recent");
    // Each exclusion is counted once, under the first rule that applies, in the order seated,
    // company, recent.
    QTest::addColumn<QString>("counted"); // bySeated, byCompany, byRecent
    QTest::newRow("seated") << true << false << false << "1 0 0";
    QTest::newRow("company") << false << true << false << "0 1 0";
    QTest::newRow("recent") << false << false << true << "0 0 1";
    // Expert 1 meets all three rules but is counted only as seated.
    QTest::newRow("seated, company and recent") << true << true << true << "1 0 0";
    QTest::newRow("company and recent") << false << true << true << "0 1 0";
}

void TestDrawRules::eachExcludedExpertCountedOnce() {
    QFETCH(bool, seated);
    QFETCH(bool, company);
    QFETCH(bool, recent);
    QFETCH(QString, counted);
    // Expert 1, 甲, works for the client company; expert 2, 乙, meets no rule and is always the only
    // one left in the pool.
    RuleRig rig([](sample::Builder& b) {
        b.addExpert(QStringLiteral("甲"), {{QStringLiteral("Company_name"), QStringLiteral("业主公司")}});
        b.addExpert(QStringLiteral("乙"));
    });
    if (recent) {
        // Another draft picks register row 0, expert 1, today, so he falls inside the 7-day
        // window.
        PendingDraw d = prepare(rig, draftOf(QStringLiteral("other")), request(DrawKind::Manual), 1);
        QVERIFY(confirmDraw(*rig.store, d, drawnOf(rig, d, {0})).ok());
    }
    const DrawTarget t{{}, QStringLiteral("d"), company ? QStringLiteral("业主公司") : QString(), {}};
    const Avoidance a = avoidanceFor(t, seated ? expertIds({1}) : QStringList{}, 7);
    const Pool pool = buildPool(*rig.store, {}, t, a, QDateTime::currentDateTime());
    QCOMPARE(QStringLiteral("%1 %2 %3").arg(pool.bySeated).arg(pool.byCompany).arg(pool.byRecent), counted);
    QCOMPARE(pool.ids, expertIds({2}));
    QCOMPARE(pool.meetingConditions, qsizetype(2));
    // The record names each rule with its count.
    const QString text = describeAvoidance(a, pool);
    QVERIFY2(text.startsWith(QStringLiteral("本项目已选：排除 %1 人").arg(pool.bySeated)), qPrintable(text));
    QVERIFY2(text.endsWith(QStringLiteral("近 7 天内已抽取：排除 %1 人").arg(pool.byRecent)), qPrintable(text));
}

// ---- saved projects -------------------------------------------------------------

void TestDrawRules::savedProjectClaimsItsDraftsRecords() {
    RuleRig rig(twentyExperts);
    data::DataStore& store = *rig.store;
    // Draft A: a random draw taken and a roll discarded; draft B: a pick.
    PendingDraw a1 = prepare(rig, draftOf(QStringLiteral("A")), request(DrawKind::Random, 2), 61);
    const DrawnList drawnA = drawnOf(rig, a1, a1.seatRows);
    QVERIFY(confirmDraw(store, a1, drawnA).ok());
    PendingDraw b1 = prepare(rig, draftOf(QStringLiteral("B")), request(DrawKind::Manual), 62);
    const DrawnList drawnB = drawnOf(rig, b1, {b1.seatRows.back()});
    QVERIFY(confirmDraw(store, b1, drawnB).ok());
    PendingDraw a2 = prepare(rig, draftOf(QStringLiteral("A")), request(DrawKind::Roll), 63, idsOf(drawnA));
    // One tick gives the roll a result, so its discard writes a shown record before the discard
    // record.
    rollTick(a2);
    QVERIFY(discardDraw(store, a2).ok());

    auto save = [&](const QString& name, const QString& draft, const DrawnList& drawn) {
        rules::projects::ProjectEntry e;
        e.name = name;
        e.creator = kPm.account;
        e.draft = draft;
        // saveNewProject returns the new project's Id; the first saved project is 0001.
        return rules::projects::saveNewProject(store, e, drawn).value();
    };
    const QString projectA = save(QStringLiteral("甲"), QStringLiteral("A"), drawnA);
    QCOMPARE(projectA, QStringLiteral("0001"));
    const DrawRecord saved = storedRecords(rig).back();
    // A: 000001-000003 the random draw committed, shown and confirmed,
    // 000005-000007 the roll committed, shown and left; B: 000004 the pick.
    const QStringList ofA{"000001", "000002", "000003", "000005", "000006", "000007"};
    // Saving writes one more record, of kind Saved, that names every record of draft A and the
    // experts written to the project. Its note holds the draft token.
    QCOMPARE(saved.id, QStringLiteral("000008"));
    QCOMPARE(saved.kind, DrawKind::Saved);
    QCOMPARE(saved.projectId, projectA);
    QCOMPARE(saved.earlier, ofA);
    QCOMPARE(saved.chosen, idsOf(drawnA)); // the experts written to it
    QCOMPARE(saved.note, QStringLiteral("A"));
    QCOMPARE(saved.outcome, kConfirmed);
    QCOMPARE(recordIds(projectRecords(store, projectOf(projectA))), ofA + QStringList{"000008"});

    // B is saved second and claims only its own pick; A's records stay as they were.
    const QString projectB = save(QStringLiteral("乙"), QStringLiteral("B"), drawnB);
    QCOMPARE(recordIds(projectRecords(store, projectOf(projectB))), (QStringList{"000004", "000009"}));
    QCOMPARE(recordIds(projectRecords(store, projectOf(projectA))), ofA + QStringList{"000008"});
    // A project that does not exist has no records.
    QCOMPARE(recordIds(projectRecords(store, projectOf(QStringLiteral("0009")))), QStringList());
    QCOMPARE(recordIds(allRecords(store)).size(), qsizetype(9));
    COMPARE_LINES(reported(rig), QStringList());
}

void TestDrawRules::savedProjectKeepsItsUnsavedDraws() {
    // Drawn while unsaved: three seats and two alternates; every seat
    // declined, so the project is saved without experts and finished later.
    Seated s(3, 2, 71, QStringLiteral("A"));
    QVERIFY(s.confirmed);
    data::DataStore& store = s.store();
    const QString declined = s.drawn.front().id;
    // Removing row 0 over and over declines every seat in turn, leaving the drawn list empty
    // before the project is saved.
    while (!s.drawn.empty())
        QVERIFY(s.remove(0, removalReasons().at(0)).ok());
    rules::projects::ProjectEntry e;
    e.name = QStringLiteral("甲");
    e.creator = kPm.account;
    e.draft = QStringLiteral("A");
    QVERIFY(rules::projects::saveNewProject(store, e, s.drawn).ok());
    const DrawTarget project = projectOf(QStringLiteral("0001"));
    const QString firstAlternate = s.draw.record.alternateIds().at(0);

    // Its alternates still fill its seats...
    const rules::Result<DrawnExpert> filled = fillFromAlternate(store, kPm, project, s.drawn);
    QVERIFY2(filled.ok(), qPrintable(filled.outcome().message()));
    QCOMPARE(filled.value().id, firstAlternate);
    // ...its later draws name the draw among its earlier ones...
    PendingDraw later = prepare(s.rig, project, request(DrawKind::Manual), 72, idsOf(s.drawn));
    QVERIFY(confirmDraw(store, later, drawnOf(s.rig, later, {later.seatRows.front()})).ok());
    // The draft's shown draw 000002 is among the earlier records the project's new draw names.
    QVERIFY(storedRecords(s.rig).back().earlier.contains(QStringLiteral("000002")));
    // ...and what it drew itself is no recent draw of another project.
    const QDateTime weekAgo = QDateTime::currentDateTime().addDays(-7);
    // The project's own declined expert is not a recent draw for it, while for another project the
    // alternate it took is one.
    QVERIFY(!recentlyDrawn(store, project, weekAgo).contains(declined));
    QVERIFY(recentlyDrawn(store, projectOf(QStringLiteral("0002")), weekAgo).contains(firstAlternate));
    COMPARE_LINES(reported(s.rig), QStringList());
}

// ---- fairness ---------------------------------------------------------------------

void TestDrawRules::seatsAndAlternatesAreFair() {
    // 20 candidates, 3 seats and 4 alternates, one seed per draw: each
    // candidate takes a seat, the first and the last alternate place alike.
    RuleRig rig(twentyExperts);
    PlaceCounts fair;
    PlaceCounts slipped;
    for (int k = 0; k < kFairTrials; ++k) {
        // A distinct seed for each of the 20000 draws.
        const quint64 seed = 900000 + quint64(k);
        // Drawn in memory: nothing is recorded.
        PendingDraw d = prepareDraw(*rig.store, kPm, draftOf(QStringLiteral("f")), {},
                                    request(DrawKind::Random, 3, 4), testing::seedsFrom(seed));
        // keyDraw with empty arguments keys the draw in memory; every draw must get all 4
        // alternates.
        QVERIFY(keyDraw(d, {}, {}));
        QCOMPARE(d.record.alternateIds().size(), qsizetype(4));
        fair.add(d.record.seats(), d.record.alternateIds());
        // The same streams through a slipped shuffle.
        DrawStream stream(*seedFromHex(d.record.seed));
        QStringList ids;
        for (std::int64_t p : slippedPositions(20, 7, stream))
            ids << d.pool.ids.at(qsizetype(p));
        slipped.add(ids.mid(0, 3), ids.mid(3));
    }
    // Member pointers let one loop test seats, the first alternate and the last alternate alike.
    const std::pair<const char*, std::vector<qint64> PlaceCounts::*> places[] = {
        {"seats", &PlaceCounts::seats},
        {"first alternate", &PlaceCounts::firstAlternate},
        {"last alternate", &PlaceCounts::lastAlternate}};
    for (const auto& [name, counts] : places) {
        const double chi = chiSquare(fair.*counts);
        // Each set of counts must stay under the kChi19 bound, while the same counts from the
        // slipped shuffle must exceed it.
        QVERIFY2(chi < kChi19, qPrintable(QStringLiteral("%1: chi-square %2").arg(name).arg(chi)));
        // The bound has teeth: the slipped shuffle fails it.
        const double biased = chiSquare(slipped.*counts);
        QVERIFY2(biased > kChi19, qPrintable(QStringLiteral("%1: slipped chi-square %2").arg(name).arg(biased)));
    }
}

void TestDrawRules::rollShowsEveryCandidateAlike() {
    // The operator stops the roll after 1 to 30 numbers: whenever he stops,
    // each of the 20 candidates is shown alike.
    RuleRig rig(twentyExperts);
    // A fixed-seed generator picks how many ticks each roll runs, so every run of the test sees
    // the same stops.
    std::mt19937 stops(5);
    std::vector<qint64> fair(20, 0);
    std::vector<qint64> cycling(20, 0);
    for (int k = 0; k < kFairTrials; ++k) {
        PendingDraw d = prepareDraw(*rig.store, kPm, draftOf(QStringLiteral("f")), {}, request(DrawKind::Roll),
                                    testing::seedsFrom(800000 + quint64(k)));
        QVERIFY(keyDraw(d, {}, {}));
        // 1 to 30 ticks.
        const int ticks = 1 + int(stops() % 30);
        for (int t = 0; t < ticks; ++t)
            QVERIFY(rollTick(d) >= 0);
        const qsizetype shown = rollStop(d);
        QCOMPARE(d.record.ticks, qint64(ticks));
        // rollStop returns the pool position shown last; the record keeps the tick count and the
        // id at that position.
        QCOMPARE(d.record.stopped, d.pool.ids.at(shown));
        ++fair[size_t(shown)];
        // The bound has teeth: a display that steps through the list in
        // order from the top, stopped the same way, fails it.
        ++cycling[size_t((ticks - 1) % 20)];
    }
    const double chi = chiSquare(fair);
    QVERIFY2(chi < kChi19, qPrintable(QStringLiteral("chi-square %1").arg(chi)));
    QVERIFY2(chiSquare(cycling) > kChi19, qPrintable(QStringLiteral("cycling chi-square %1").arg(chiSquare(cycling))));
}

// ---- the file ---------------------------------------------------------------------

namespace {
// A demo database of 30 experts and 4 projects in the app's folder.
void writeSmallSample(const TestApp& app) {
    // 30 experts and 4 projects, written straight to the app's database file.
    sample::Options o;
    o.experts = 30;
    o.projects = 4;
    sample::writeSample(app.paths.database(), o);
}
} // namespace

void TestDrawRules::versionTwoGainsTheDrawTables() {
    TestApp app;
    writeSmallSample(app);
    // Marks the file as version 2; the tables added since then must be absent before loading.
    version_fixture::setFileVersion(app.paths.database(), QStringLiteral("2"));
    QStringList before;
    {
        data::Database db(app.paths.database(), data::databaseKey());
        QCOMPARE(data::storedVersion(db), 2);
        for (const data::TableDef* t : data::tables::added())
            QVERIFY(!version_fixture::tableNames(db).contains(t->name));
    }
    // Dumps every row of every table as "table|value|…", or a " is empty" line, so two dumps can
    // be compared line by line.
    auto rowsOf = [&] {
        data::Database db(app.paths.database(), data::databaseKey());
        QStringList out;
        for (const data::TableDef* t : data::tables::all()) {
            data::Statement st = db.prepare(t->selectSql());
            qsizetype n = 0;
            while (st.step()) {
                QStringList row{t->name};
                for (int c = 0; c < st.columnCount(); ++c)
                    row << st.text(c);
                out << row.join(QLatin1Char('|'));
                ++n;
            }
            if (n == 0)
                out << t->name + QStringLiteral(" is empty");
        }
        return out;
    };
    before = rowsOf();
    // Every table must hold rows before the upgrade, so the comparison afterwards covers each of
    // them.
    for (const QString& row : before)
        QVERIFY2(!row.endsWith(QStringLiteral(" is empty")), qPrintable(row));

    data::DataStore store(app.paths);
    // Loading runs the migrations up to the newest version, 6.
    store.LoadAll();
    data::Database db(app.paths.database(), data::databaseKey());
    QCOMPARE(data::storedVersion(db), data::newestVersion());
    QCOMPARE(data::newestVersion(), 6);
    // The rows are the same as before apart from what version 6 adds, which withHainan puts into
    // the expected list.
    QCOMPARE(rowsOf(), version_fixture::withHainan(before)); // version 6 adds 海南
    for (const data::TableDef* t : data::tables::added()) {
        QVERIFY(version_fixture::tableNames(db).contains(t->name));
        QCOMPARE(store.cacheOf(*t).count(), qsizetype(0));
    }
    // The upgrade leaves a copy of the version-2 file next to it.
    QVERIFY(QFile::exists(app.paths.database() + QStringLiteral(".v2.bak")));
    // The new tables take records at once.
    PendingDraw d =
        makeDraw(store, kPm, draftOf(QStringLiteral("d")), {}, request(DrawKind::Random, 2), testing::seedsFrom(1));
    QVERIFY(confirmDraw(store, d, {DrawnExpert::of(store, d.experts.row(d.seatRows.front()))}).ok());
    // A confirmed random draw writes three records into the new table.
    QCOMPARE(store.drawRecord.count(), qsizetype(3)); // commitment, draw, confirmation
}

void TestDrawRules::versionThreeKeepsItsRecords() {
    // A version-3 file: records of the first format (written when confirmed
    // or discarded, no commitment), sealed over their 22 fields, and project
    // 0001's experts as those records seat them.
    TestApp app;
    writeSmallSample(app);
    QStringList pool;
    for (int n = 1; n <= 10; ++n)
        pool << expertId(n);
    std::vector<DrawRecord> chain;
    // Seals each record the way the first format did: format cleared, sequential ids from 000001,
    // all on project 0001, one fixed time, and each linked to the record before it.
    auto seal = [&](DrawRecord r) {
        r.format.clear();
        r.id = QString::number(chain.size() + 1).rightJustified(6, QLatin1Char('0'));
        r.projectId = QStringLiteral("0001");
        r.time = QStringLiteral("2025-06-01 10:00:00");
        r.operatorId = kPm.account;
        r.outcome = kConfirmed;
        r.prevHash = chain.empty() ? chainStart() : chain.back().hash;
        r.hash = r.computeHash();
        chain.push_back(r);
    };
    DrawRecord random;
    random.kind = DrawKind::Random;
    random.pool = pool;
    random.poolHash = poolHashOf(pool);
    // In this format Seed held the stream key directly, so the result replays from seedNo(5)
    // without a separate own seed or commitment.
    random.seed = seedHex(testing::seedNo(5)); // the stream's key itself, as then
    random.wanted = 2;
    random.alternates = 1;
    DrawStream stream(testing::seedNo(5));
    // Three positions out of the 10-expert pool: two seats, then one alternate.
    for (std::int64_t p : drawPositions(10, 3, stream))
        random.result << pool.at(qsizetype(p));
    random.chosen = random.seats();
    seal(random);
    DrawRecord manual;
    manual.kind = DrawKind::Manual;
    manual.pool = pool.mid(5);
    manual.poolHash = poolHashOf(manual.pool);
    // The manual pool is experts 6 to 10; the pick is the first of them not seated by the random
    // draw.
    for (const QString& id : manual.pool)
        if (manual.chosen.isEmpty() && !random.seats().contains(id))
            manual.chosen = manual.result = QStringList{id};
    seal(manual);
    DrawRecord removal;
    removal.kind = DrawKind::Removal;
    removal.chosen = {random.seats().at(0)};
    removal.note = QStringLiteral("专家谢绝参加");
    seal(removal);
    // After the first random seat is removed, the panel holds the second random seat and the
    // manual pick, which are the link rows written for project 0001 below.
    const QStringList panel{random.seats().at(1), manual.chosen.first()};
    {
        data::Database db(app.paths.database(), data::databaseKey());
        dropRecordGuards(db);
        // The sample's own records and project 0001's links are cleared so the file holds only
        // this chain and this panel.
        db.exec(QStringLiteral("DELETE FROM draw_record"));
        db.exec(QStringLiteral("DELETE FROM link_pro_appraise WHERE \"pro_Id\" = '0001'"));
        for (const DrawRecord& r : chain) {
            const QStringList v = r.values();
            // One placeholder per value, so the insert fits whatever number of values values()
            // returns.
            data::Statement st = db.prepare(QStringLiteral("INSERT INTO draw_record VALUES (%1)")
                                                .arg(QStringList(v.size(), QStringLiteral("?")).join(QLatin1Char(','))));
            for (qsizetype i = 0; i < v.size(); ++i)
                st.bind(int(i + 1), v.at(i));
            st.run();
        }
        for (const QString& e : panel)
            db.prepare(QStringLiteral("INSERT INTO link_pro_appraise VALUES ('0001', ?, '正选', ' ', ' ')")).bind(1, e).run();
    }
    version_fixture::setFileVersion(app.paths.database(), QStringLiteral("3"));
    {
        data::Database db(app.paths.database(), data::databaseKey());
        QCOMPARE(data::storedVersion(db), 3);
        // A version-3 draw_record has 22 columns.
        QCOMPARE(data::dialect::columnsOf(db, drawRecord.name).size(), qsizetype(22));
    }

    data::DataStore store(app.paths);
    store.LoadAll();
    data::Database db(app.paths.database(), data::databaseKey());
    QCOMPARE(data::storedVersion(db), data::newestVersion());
    // Every record kept, field by field; the fields added since are empty.
    const std::vector<DrawRecord> kept = allRecords(store);
    QCOMPARE(kept.size(), chain.size());
    // Each record comes back field by field, still sealed over its 22 values, and the check finds
    // them consistent.
    for (size_t i = 0; i < chain.size(); ++i)
        QCOMPARE(kept[i].values(), chain[i].values());
    for (const RecordCheck& c : checkRecords(store.drawRecord))
        QCOMPARE(c.text(), kConsistent);
    // The panel written to 0001 agrees with what the old records seat.
    for (const PanelCheck& p : checkPanels(store.drawRecord, store.projectMsg, store.linkProAppraise))
        QVERIFY2(p.ok(), qPrintable(p.problems.join(QLatin1Char('\n'))));
    // The chain goes on in the current format.
    PendingDraw d = makeDraw(store, kPm, projectOf(QStringLiteral("0001")), panel, request(DrawKind::Random, 1),
                             testing::seedsFrom(9));
    QVERIFY(confirmDraw(store, d, {DrawnExpert::of(store, d.experts.row(d.seatRows.front()))}).ok());
    const std::vector<RecordCheck> all = checkRecords(store.drawRecord);
    QCOMPARE(all.size(), size_t(6));
    for (const RecordCheck& c : all)
        QCOMPARE(c.text(), kConsistent);
    // The first new record, the fourth in all, links to the hash of the last old record.
    QCOMPARE(allRecords(store).at(3).prevHash, chain.back().hash);
}

void TestDrawRules::panelHeldToRecords_data() {
    QTest::addColumn<QString>("change"); // what is done to the project's link rows behind the rules
    // Placeholders stand for ids only known once the project is saved; the test replaces them
    // before comparing.
    QTest::addColumn<QStringList>("problems"); // {S} the first seat, {T} the temporary expert, {X} an outsider
    QTest::newRow("as saved") << "" << QStringList{};
    QTest::newRow("a seat given to another expert")
        << "swap" << QStringList{"项目 0001 的专家名单中有专家 {X}，但没有抽取记录", "项目 0001 记录在案的专家 {S} 不在项目的专家名单中"};
    QTest::newRow("an expert added without a record")
        << "add" << QStringList{"项目 0001 的专家名单中有专家 {X}，但没有抽取记录"};
    QTest::newRow("a recorded seat taken off") << "drop" << QStringList{"项目 0001 记录在案的专家 {S} 不在项目的专家名单中"};
    QTest::newRow("the temporary expert taken off")
        << "dropTemporary" << QStringList{"项目 0001 记录在案的专家 {T} 不在项目的专家名单中"};
}

// A project saved by the rules: two seats drawn at random and a temporary
// expert, each seated by a record, written to it with the record that says
// so. Its link rows changed behind the rules' back no longer agree.
void TestDrawRules::panelHeldToRecords() {
    QFETCH(QString, change);
    QFETCH(QStringList, problems);
    // Two seats and no alternates, confirmed.
    Seated s(2, 0, 81);
    QVERIFY(s.confirmed);
    data::DataStore& store = s.store();
    rules::experts::ExpertEntry temp;
    temp.text[0] = QStringLiteral("临时专家甲");
    // Index 0 is the first choice the form shows, "启用".
    temp.chosen[1] = 0; // "启用", as the form shows first
    // Seating a temporary expert appends him to the drawn list and writes a Temporary record for
    // the draft.
    const rules::Outcome seated = seatTemporaryExpert(store, kPm, s.target, temp, s.drawn);
    QVERIFY2(seated.ok(), qPrintable(seated.text()));
    const QString temporary = s.drawn.back().id;
    const DrawRecord tempRecord = storedRecords(s.rig).back();
    QCOMPARE(tempRecord.kind, DrawKind::Temporary);
    QCOMPARE(tempRecord.chosen, QStringList{temporary});
    QCOMPARE(tempRecord.draft, QStringLiteral("d"));
    rules::projects::ProjectEntry e;
    e.name = QStringLiteral("甲");
    e.creator = kPm.account;
    e.draft = QStringLiteral("d");
    QVERIFY(rules::projects::saveNewProject(store, e, s.drawn).ok());
    // Saving writes a record whose chosen list is every expert on the panel, the temporary one
    // included.
    QCOMPARE(storedRecords(s.rig).back().chosen, idsOf(s.drawn));

    const QString seat = s.drawn.front().id;
    QString outsider;
    // The outsider is the first register expert not on the panel.
    for (qsizetype r = 0; r < store.expertMsg.count() && outsider.isEmpty(); ++r)
        if (const QString id = store.expertMsg.value(r, QStringLiteral("Id")); !idsOf(s.drawn).contains(id))
            outsider = id;
    {
        data::Database db(s.rig.app.paths.database(), data::databaseKey());
        auto set = [&](const QString& sql, const QStringList& values) {
            data::Statement st = db.prepare(sql);
            for (qsizetype i = 0; i < values.size(); ++i)
                st.bind(int(i + 1), values.at(i));
            st.run();
        };
        // These edits go to link_pro_appraise directly; no record is written, so the records and
        // the links disagree afterwards.
        const QString update = QStringLiteral("UPDATE link_pro_appraise SET \"User_Id\" = ? WHERE \"User_Id\" = ?");
        const QString remove = QStringLiteral("DELETE FROM link_pro_appraise WHERE \"User_Id\" = ?");
        if (change == QLatin1String("swap"))
            set(update, {outsider, seat});
        else if (change == QLatin1String("add"))
            set(QStringLiteral("INSERT INTO link_pro_appraise VALUES ('0001', ?, '正选', ' ', ' ')"), {outsider});
        else if (change == QLatin1String("drop"))
            set(remove, {seat});
        else if (change == QLatin1String("dropTemporary"))
            set(remove, {temporary});
    }
    // A fresh store loaded from the file sees the changed links.
    data::DataStore fresh(s.rig.app.paths);
    fresh.LoadAll();
    QStringList got;
    for (const PanelCheck& p : checkPanels(fresh.drawRecord, fresh.projectMsg, fresh.linkProAppraise)) {
        // Every project's panel is covered by records; only the problems differ from case to case.
        QVERIFY(p.covered);
        got << p.problems;
    }
    for (QString& p : problems)
        p.replace(QStringLiteral("{S}"), seat).replace(QStringLiteral("{T}"), temporary).replace(QStringLiteral("{X}"), outsider);
    QCOMPARE(got, problems);
    // The records themselves still agree: the change is in the links.
    for (const RecordCheck& c : checkRecords(fresh.drawRecord))
        QCOMPARE(c.text(), kConsistent);
}

// Runs every private slot of TestDrawRules as a Qt test.
QTEST_MAIN(TestDrawRules)
#include "test_draw_rules.moc"
