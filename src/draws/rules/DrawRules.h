#pragma once
// Draws as pieces of work: a draw is prepared in memory (pool, seed, result),
// then either confirmed, when its log rows and its record are written in one
// piece of work, or discarded, when its record is written marked so. Removals
// with a reason, seats filled from alternates and the saving of a new project
// are recorded in the same chain.

#include "data/DataStore.h"
#include "rules/Actor.h"
#include "draws/rules/DrawPool.h"
#include "draws/rules/DrawRecord.h"
#include "draws/rules/DrawStream.h"
#include "rules/DrawnExpert.h"
#include "rules/Outcome.h"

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

// A draw shown to the operator and not yet confirmed or discarded.
struct PendingDraw {
    DrawRecord record{}; // everything but Id, chosen, outcome and hashes
    Pool pool{};
    data::CachedTable experts{}; // the register the rows belong to
    std::vector<qsizetype> seatRows{}; // what the list shows: seats, or every candidate of a manual pick
    std::vector<qsizetype> alternateRows{};
    bool open = false; // true until confirmed or discarded
    // A roll's own stream; the roll draws from it tick by tick.
    std::shared_ptr<DrawStream> stream{};
    qsizetype rollIndex = -1; // pool position shown last
};

// Builds the pool and, for a random draw, draws `wanted` seats and then
// `alternates` alternates in one stream: when there are no more candidates
// than seats, all are seated in register order and none is an alternate.
// A roll only gets its seed and pool here; rollTick() draws.
PendingDraw prepareDraw(const data::DataStore& store, const Actor& actor, const DrawTarget& target,
                        const QStringList& seated, const DrawRequest& request, const SeedSource& seeds,
                        const QDateTime& now = QDateTime::currentDateTime());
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
// record (outcome kConfirmed, chosen = their Ids, earlier = the project's
// earlier draws) in one piece of work. Refused when none is picked; failed
// with the log error when it cannot be written (the draw stays open).
Outcome confirmDraw(data::DataStore& store, PendingDraw& draw, const DrawnList& picked);
// Records an open random draw or roll that was not confirmed (outcome
// kDiscarded); a manual list or a closed draw writes nothing.
Outcome discardDraw(data::DataStore& store, PendingDraw& draw);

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

// Records that the unsaved project of `draft` was saved as `projectId`, in
// the piece of work that saves it: the record claims the draft's records.
void recordSaved(data::Work& work, const data::DataStore& store, const QString& operatorId, const QString& draft,
                 const QString& projectId);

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
