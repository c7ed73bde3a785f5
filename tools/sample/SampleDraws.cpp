/*
 * Writes the demo's draw history by running the real draw rules with seeds hashed from the sample
 * seed and with the clock fixed to the demo calendar. drawProject plays one project's story as a
 * chain of steps, each through dated(). dated() pins the record clock, runs the rule, throws on
 * failure, then restamps the new log rows and, when an anchor log is set and records were added,
 * anchors the chain head at the step's time. The one shared state is the anchor-log path, which
 * keepAnchorsIn() sets and which stays empty until then.
 */
#include "sample/SampleDraws.h"

#include "data/ValueHelpers.h"
#include "draws/rules/AnchorLog.h"
#include "draws/rules/DrawRules.h"

#include <QFile>
#include <QScopeGuard>

#include <QCryptographicHash>
#include <cstring>
#include <stdexcept>

namespace sample {

using namespace rules::draws;

// Hashes the text "quorva-sample/<seed>/<project>/<n>" with SHA-256 and keeps the first out.size()
// bytes, so Seed must not exceed the 32-byte digest. For example, seed 1, project 3, n 0 hashes
// "quorva-sample/1/3/0". Any change to a part gives an unrelated seed, and n = -1 is kept for the
// draft id.
Seed drawSeed(quint32 seed, qsizetype project, int n) {
    const QByteArray digest = QCryptographicHash::hash(
        QStringLiteral("quorva-sample/%1/%2/%3").arg(seed).arg(project).arg(n).toUtf8(), QCryptographicHash::Sha256);
    Seed out{};
    std::memcpy(out.data(), digest.constData(), out.size());
    return out;
}

namespace {

// Function-local static, empty until keepAnchorsIn() runs; while it is empty, dateSince() writes
// no anchors.
QString& anchorLog() {
    static QString path;
    return path;
}

// The scratch file sits beside the anchor log with ".scratch" appended, e.g. "a.log" gives
// "a.log.scratch".
QString scratchLog() { return anchorLog() + QStringLiteral(".scratch"); }

// Recent-days avoidance of every demo draw.
const int kRecentDays = 30;

// The rules stamp log rows with the clock, and the demo's history is dated:
// the log rows a step wrote after the first `logs` take the time `when`, and
// when the step wrote draw records (stamped `when` already, see dated()),
// the chain's head is anchored at that time.
void dateSince(data::DataStore& store, qsizetype logs, qsizetype records, const QDateTime& when) {
    // Rows at positions from `logs` onward are taken as the ones the step wrote, so the cached
    // table must list rows in the order they were added.
    const QString time = data::storedTime(when);
    const data::CachedTable& log = store.linkExpertSeldel;
    if (log.count() > logs) {
        // All restamps go into one Work with one commit, and nothing is opened when the step wrote
        // no log row.
        data::Work work(store);
        for (qsizetype r = logs; r < log.count(); ++r)
            work.update(data::tables::linkExpertSeldel, {{QStringLiteral("Id"), log.value(r, QStringLiteral("Id"))}},
                        {{QStringLiteral("Time"), time}});
        work.commit();
    }
    // An anchor needs both new records and a set path, and chainHead() may yield none, in which
    // case nothing is appended.
    if (store.drawRecord.count() > records && !anchorLog().isEmpty())
        if (const std::optional<ChainHead> head = chainHead(store.drawRecord))
            appendAnchor(anchorLog(), *head, when);
}

} // namespace

void keepAnchorsIn(const QString& path) {
    anchorLog() = path;
    // Both files are removed so a new run starts with an empty log rather than adding to an old
    // one.
    QFile::remove(path);
    QFile::remove(scratchLog());
    // The environment variable points at the scratch file, keeping run-time anchors away from the
    // dated log at `path`.
    qputenv("QUORVA_ANCHOR_LOG", scratchLog().toLocal8Bit());
}

// Keeps the anchor log at the chosen path; only the scratch file and the variable go.
void forgetAnchors() {
    QFile::remove(scratchLog());
    qunsetenv("QUORVA_ANCHOR_LOG");
}

void dated(data::DataStore& store, const QDateTime& when, const std::function<rules::Outcome()>& run) {
    // Counts taken before the run mark where this step's rows begin.
    const qsizetype logs = store.linkExpertSeldel.count();
    const qsizetype records = store.drawRecord.count();
    // Each record is sealed once, with its time: the records' table takes no
    // change afterwards.
    setRecordClock([when] { return when; });
    // The guard lives inside the lambda, so the default clock is back before the throw or
    // dateSince(), and also when run() throws itself.
    const rules::Outcome done = [&] {
        auto systemClock = qScopeGuard([] { setRecordClock({}); });
        return run();
    }();
    // A failing step throws before dating, so its log rows are not restamped.
    if (!done.ok())
        throw std::runtime_error(done.text().toStdString());
    dateSince(store, logs, records, when);
}

namespace {
void step(data::DataStore& store, const QDateTime& when, const std::function<rules::Outcome()>& run) {
    dated(store, when, run);
}
} // namespace

rules::DrawnList drawProject(data::DataStore& store, const rules::Actor& actor, const ProjectDraws& project,
                             quint32 seed) {
    int drawn = 0;
    // Each call hands out the next index through `drawn`, so the seed of every draw depends on how
    // many draws came before it in this project.
    const SeedSource seeds = [&] { return drawSeed(seed, project.number, drawn++); };
    QDateTime when = project.when;
    // Moves `when` two minutes on and returns the new time. Steps given `when` directly share the
    // current time.
    auto later = [&] { return when = when.addSecs(120); };

    DrawStory story = project.story;
    // These stories hold the last seat back, so they need two seats at least. A project with one
    // seat falls back to Plain, which is one random draw.
    if ((story == DrawStory::LastByRoll || story == DrawStory::LastByHand) && project.seats < 2)
        story = DrawStory::Plain;
    // The draft id is the first 32 hex characters of seed n = -1; the target then carries the
    // draft and no project id.
    const QString draft =
        story == DrawStory::DraftThenSaved ? seedHex(drawSeed(seed, project.number, -1)).left(32) : QString();
    const DrawTarget target{draft.isEmpty() ? project.projectId : QString(), draft, project.client, {}};

    rules::DrawnList seated;
    // Confirms the rows of `draw` the operator took.
    auto confirm = [&](PendingDraw& draw, const std::vector<qsizetype>& rows) {
        rules::DrawnList picked;
        for (qsizetype row : rows)
            picked.push_back(rules::DrawnExpert::of(store, draw.experts.row(row)));
        // If no row was taken, no step runs and nothing is seated.
        if (picked.empty())
            return;
        step(store, when, [&] { return confirmDraw(store, draw, picked); });
        // `seated` grows in confirm order and is passed to every later draw.
        seated.insert(seated.end(), picked.begin(), picked.end());
    };
    // Each draw is witnessed with a number the sample makes up, as a
    // supervisor's dice would give it.
    int witnessed = 0;
    auto prepare = [&](DrawKind kind, qint64 seats) {
        const DrawRequest request{kind, project.conditions, kRecentDays, seats, project.alternates};
        PendingDraw draw;
        const QString witness =
            kind == DrawKind::Manual ? QString() : QString::number(1 + (project.number * 7 + witnessed++) % 6);
        step(store, when, [&] {
            // makeDraw returns a draw, not an Outcome, so the step reports done itself; the
            // wrapper is what fixes the clock and dates the rows.
            draw = makeDraw(store, actor, target, rules::idsOf(seated), request, seeds, when, witness);
            return rules::Outcome::done();
        });
        return draw;
    };

    if (story == DrawStory::Discarded) {
        // The discarded draw still uses a seed and a witness number, so the confirmed draw after
        // it gets different ones.
        PendingDraw discarded = prepare(DrawKind::Random, project.seats);
        step(store, when, [&] { return discardDraw(store, discarded, kDiscardedByOperator); });
        later();
    }
    const bool lastApart = story == DrawStory::LastByRoll || story == DrawStory::LastByHand;
    PendingDraw random = prepare(DrawKind::Random, lastApart ? project.seats - 1 : project.seats);
    confirm(random, random.seatRows);

    // If the story has no alternate to use, none of the later branches match and the project ends
    // with its random draw.
    if (story == DrawStory::RemovedAndFilled && nextAlternate(store, target, seated)) {
        // Removal and fill come at +2 and +4 minutes, and the removal takes seated position 0 with
        // the first listed reason.
        step(store, later(), [&] { return removeDrawn(store, actor, target, seated, 0, removalReasons().first()); });
        step(store, later(), [&] { return fillFromAlternate(store, actor, target, seated).outcome(); });
    } else if (story == DrawStory::LastByRoll) {
        later();
        PendingDraw roll = prepare(DrawKind::Roll, 1);
        // Ticks number 5 + number % 7, in 5..11; project 3 rolls 8 times. A negative stop leaves
        // the last seat empty.
        for (qsizetype tick = 0; tick < 5 + project.number % 7; ++tick)
            rollTick(roll);
        if (rollStop(roll) >= 0)
            confirm(roll, roll.seatRows);
    } else if (story == DrawStory::LastByHand) {
        later();
        PendingDraw manual = prepare(DrawKind::Manual, 0);
        if (!manual.seatRows.empty())
            confirm(manual, {manual.seatRows[size_t(project.number * 7) % manual.seatRows.size()]});
    } else if (story == DrawStory::DraftThenSaved) {
        step(store, later(), [&] {
            data::Work work(store);
            recordSaved(work, store, actor.account, draft, project.projectId, rules::idsOf(seated));
            work.commit();
            return rules::Outcome::done();
        });
    }
    return seated;
}

} // namespace sample
