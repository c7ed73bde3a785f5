#pragma once
// Draws as pieces of work. A random draw or roll is first committed: its
// pool and the hash of the program's fresh seed are recorded ("抽取承诺")
// and shown, so that a witness may then type a public value; the stream's
// key is derived from the three. A draw's record is written the moment its
// result is shown; confirming, discarding, leaving and the program's exit
// are later records that name it. A manual pick is recorded when it is
// confirmed. Removals, seats filled from alternates, temporary experts and
// the experts written to a project are recorded in the same chain, and each
// record written is appended to the anchor log outside the database.

#include "data/DataStore.h"
#include "rules/Actor.h"
#include "draws/rules/DrawPool.h"
#include "draws/rules/DrawRecord.h"
#include "draws/rules/DrawStream.h"
#include "rules/DrawnExpert.h"
#include "rules/Outcome.h"
#include "experts/rules/ExpertFields.h"

#include <functional>

namespace rules::draws {

// Where seeds come from: the operating system, unless a test injects them.
using SeedSource = rules::SeedSource;

struct DrawRequest {
    DrawKind kind = DrawKind::Manual; // Manual, Random or Roll
    draws::DrawConditions conditions{};
    int recentDays = 0;
    qint64 wanted = 0; // seats (random draw)
    qint64 alternates = 0; // alternates (random draw)
};

// A draw being made: committed, shown, and not yet confirmed or discarded.
struct PendingDraw {
    DrawRecord record{}; // the draw's record: everything but Id, chosen, outcome and hashes until written
    Pool pool{};
    QString commitId{}; // the commitment's record, once written
    QString shownId{}; // the draw's record, once written (when its result is shown)

    data::CachedTable experts{}; // the register the rows belong to
    std::vector<qsizetype> seatRows{}; // what the list shows: seats, or every candidate of a manual pick
    std::vector<qsizetype> alternateRows{};
    bool open = false; // true until confirmed or discarded
    // A roll's own stream; the roll draws from it tick by tick.
    std::shared_ptr<DrawStream> stream{};
    qsizetype rollIndex = -1; // pool position shown last
    // The witness's value is in and the stream keyed (a manual pick has none).
    bool drawn() const { return stream != nullptr; }
};

// Builds the pool; for a random draw or roll also takes the program's fresh
// seed and its hash (the seed stays hidden until the draw is shown). Writes
// nothing: commitDraw() records the commitment.
PendingDraw prepareDraw(const data::DataStore& store, const Actor& actor, const DrawTarget& target,
                        const QStringList& seated, const DrawRequest& request, const SeedSource& seeds,
                        const QDateTime& now = QDateTime::currentDateTime());
// Records the commitment of a prepared random draw or roll: the pool's hash
// and the seed's hash, before anyone types the witness's value. Done (with a
// warning when the anchor log could not be written) or failed, when the
// draw cannot go on.
Outcome commitDraw(data::DataStore& store, PendingDraw& draw);
// The text of a commitment as the screen shows and prints it.
QString commitmentText(const PendingDraw& draw);
// Draws a committed draw with the witness's value (may be empty): the key
// of the stream is derived from the program's seed, the pool's hash and the
// value. A random draw draws `wanted` seats and then `alternates` alternates
// in one stream and is recorded at once, as it is shown: when there are no
// more candidates than seats, all are seated in register order and none is
// an alternate. A roll is only keyed here; rollTick() draws and
// recordShown() records it when it stops.
Outcome drawCommitted(data::DataStore& store, PendingDraw& draw, const QString& witness,
                      const QString& witnessName);
// What drawCommitted() does in memory, without recording anything: keys the
// stream and, for a random draw, draws. False when no key can be derived.
bool keyDraw(PendingDraw& draw, const QString& witness, const QString& witnessName);
// Records a stopped roll as shown; nothing for a draw recorded already.
Outcome recordShown(data::DataStore& store, PendingDraw& draw);
// Prepares, commits and draws with the witness's value in one go (tools and
// tests); a roll is then ready to tick.
PendingDraw makeDraw(data::DataStore& store, const Actor& actor, const DrawTarget& target, const QStringList& seated,
                     const DrawRequest& request, const SeedSource& seeds,
                     const QDateTime& now = QDateTime::currentDateTime(), const QString& witness = {});
// The next number of a roll: the pool position now shown; -1 for an empty
// pool, a closed draw or a draw that is no roll.
qsizetype rollTick(PendingDraw& draw);
// Stops a roll: the shown expert (a last number is drawn when none was shown
// yet) becomes the result; -1, and nothing changed, where rollTick() draws
// nothing.
qsizetype rollStop(PendingDraw& draw);

// The input a refusal of the count names.
inline const QString kCountInput = QStringLiteral("count");
// The number of experts a random draw asks for, from the typed text: refused
// when it is not a number, forbidden below 1 or above the number of experts
// in the register (input kCountInput).
Result<qsizetype> drawCount(const data::DataStore& store, const QString& typed);

// Puts the picked experts on a drawn-expert list: one already on it is
// refreshed in its place, the others are added at the end.
void mergeDrawn(DrawnList& target, const DrawnList& picked);
// The operator took `picked` of the draw: their "被抽取" log rows and the
// record in one piece of work; for a manual pick the draw's own record
// (outcome kConfirmed, chosen = their Ids, earlier = the project's earlier
// draws), for a random draw or roll a "确认" record naming the shown draw.
// Refused when none is picked; failed with the log error when it cannot be
// written (the draw stays open).
Outcome confirmDraw(data::DataStore& store, PendingDraw& draw, const DrawnList& picked);
// Why a draw was left without taking anyone, as the "放弃" record says.
inline const QString kDiscardedByOperator = QStringLiteral("重新抽取或放弃");
inline const QString kLeftScreen = QStringLiteral("离开抽取画面");
inline const QString kProgramExit = QStringLiteral("程序退出");
inline const QString kWitnessCancelled = QStringLiteral("未输入监督人数值即取消");
// Records that an open random draw or roll was left (a "放弃" record naming
// the shown draw, or the commitment when nothing was drawn; a roll still
// running is stopped and recorded as shown first); a manual list or a
// closed draw writes nothing.
Outcome discardDraw(data::DataStore& store, PendingDraw& draw, const QString& reason = kDiscardedByOperator);

// The short list of reasons for taking a drawn expert off a project; the
// operator may also type his own.
const QStringList& removalReasons();

// Takes the expert at `row` off `drawn`: his "被删除" log row and a removal
// record with the reason in one piece of work. Refused without a reason.
Outcome removeDrawn(data::DataStore& store, const Actor& actor, const DrawTarget& target, DrawnList& drawn,
                    qsizetype row, const QString& reason);

// The next alternate that may fill a seat: of the project's latest confirmed
// random draw with alternates, the first one after those already used that
// is not seated now and is still enabled in the register.
struct NextAlternate {
    QString recordId{}; // the draw it comes from
    qint64 place = 0; // 1 for the first alternate
    QString expertId{};
};
std::optional<NextAlternate> nextAlternate(const data::DataStore& store, const DrawTarget& target,
                                           const DrawnList& drawn);
// Seats the next alternate: his "被抽取" log row and a fill record in one
// piece of work, then he is added to `drawn`. Refused when none is left.
Result<DrawnExpert> fillFromAlternate(data::DataStore& store, const Actor& actor, const DrawTarget& target,
                                      DrawnList& drawn);

// Records that `seated` were written to the project `projectId` as its
// experts, in the piece of work that writes them: a new project saved from
// the unsaved one of `draft` (the record claims the draft's records), or a
// project completed (empty draft). Call anchorHead() once it is committed.
void recordSaved(data::Work& work, const data::DataStore& store, const QString& operatorId, const QString& draft,
                 const QString& projectId, const QStringList& seated = {});
// The record of a temporary expert created for the project and seated at
// once, in the piece of work that stores him. Call anchorHead() once it is
// committed.
void recordTemporary(data::Work& work, const Actor& actor, const DrawTarget& target, const QString& expertId);
// A temporary expert created for the project of `target` and seated at
// once: stored with his log row and his record in one piece of work (see
// experts::addTemporaryExpert), then anchored.
Outcome seatTemporaryExpert(data::DataStore& store, const Actor& actor, const DrawTarget& target,
                            const experts::ExpertEntry& entry, DrawnList& drawn);
// The clock the records written from now on are stamped with: the system's
// (an empty clock), unless a tool that writes a dated history sets its own
// (quorva-sample), so that each record is sealed with its time once.
void setRecordClock(std::function<QDateTime()> clock);

// Appends the chain's head to the anchor log; the warning to show when it
// could not be written, else empty.
QString anchorHead(const data::DataStore& store);

// The records of a project, in Id order: for a saved project its own and
// those of the unsaved project its saving claimed; for an unsaved one those
// of its token.
std::vector<DrawRecord> projectRecords(const data::DataStore& store, const DrawTarget& target);
std::vector<DrawRecord> projectRecords(const data::CachedTable& records, const DrawTarget& target);
// Every record in the cache (or in a read of the records), in Id order.
std::vector<DrawRecord> allRecords(const data::DataStore& store);
std::vector<DrawRecord> allRecords(const data::CachedTable& records);

using rules::newDraft;

} // namespace rules::draws
