/*
 * Runs a draw from preparation to its sealed records, and writes the other record kinds: removals,
 * fills, saves and temporary experts. A random draw or roll follows a fixed order. prepareDraw
 * builds the pool and the program's seed, commitDraw stores a Commit with the pool and seed
 * hashes, and drawCommitted keys the stream from seed, pool hash and witness value. For a random
 * draw it then seats and picks alternates; recordShown writes the shown result, and confirmDraw or
 * discardDraw writes a record naming it. A manual pick skips all of that and is recorded once,
 * when confirmed. Each write goes through appendRecord, and all writes except recordSaved and
 * recordTemporary pass through anchored, which appends the new chain head to the anchor log;
 * PendingDraw carries open, commitId, shownId, the stream and the rows drawn between calls.
 */
#include "draws/rules/DrawRules.h"

#include "draws/rules/AnchorLog.h"
#include "experts/rules/ExpertLog.h"
#include "experts/rules/ExpertRules.h"
#include "data/ValueHelpers.h"
#include "rules/Attempt.h"

#include <sodium.h>

#include <QSet>

namespace rules::draws {

namespace {
const data::TableDef& kTable = data::tables::drawRecord;

// This clock stays empty until setRecordClock sets it; recordNow then uses the current local time.
std::function<QDateTime()>& recordClock() {
    static std::function<QDateTime()> clock;
    return clock;
}
// The time a record written now is stamped with.
QDateTime recordNow() { return recordClock() ? recordClock()() : QDateTime::currentDateTime(); }

// Numbers the record, links it to the last one the file holds and seals it.
void appendRecord(data::Work& work, DrawRecord& record) {
    // id and prevHash must be set before computeHash, since both are among the hashed values.
    // Setting them afterwards would store a record whose Hash does not match its own fields.
    record.id = work.nextId(kTable);
    const QStringList last = work.lastRow(kTable);
    // When the table is empty, the chain starts from 64 zeros.
    record.prevHash = last.isEmpty() ? chainStart() : last.value(kTable.fieldIndex(QStringLiteral("Hash")));
    record.hash = record.computeHash();
    work.insert(kTable, record.values());
}

bool mayRoll(const PendingDraw& d) {
    // A roll may move only while it is open, keyed, not yet recorded as shown, and has a nonempty
    // pool. Otherwise rollTick and rollStop return -1.
    return d.open && d.record.kind == DrawKind::Roll && d.stream && d.shownId.isEmpty() && !d.pool.rows.empty();
}

bool isDraw(DrawKind k) { return k == DrawKind::Manual || k == DrawKind::Random || k == DrawKind::Roll; }

// The project's earlier draws, by Id.
QStringList earlierDraws(const data::DataStore& store, const DrawTarget& target) {
    QStringList ids;
    // Collects, in table order, the Ids of manual, random and roll records that the owner accepts
    // for the target. confirmDraw lists them in a manual pick's earlier field.
    const RecordOwner owner(store, target);
    for (const DrawRecord& r : allRecords(store))
        if (isDraw(r.kind) && owner.owns(r))
            ids << r.id;
    return ids;
}

DrawRecord recordFor(const Actor& actor, const DrawTarget& target, DrawKind kind, const QDateTime& now) {
    DrawRecord r;
    r.projectId = target.projectId;
    // A saved project is identified by its Id alone. The draft token is kept only while the
    // project has no Id.
    r.draft = target.projectId.isEmpty() ? target.draft : QString();
    r.time = data::storedTime(now);
    r.operatorId = actor.account;
    r.kind = kind;
    return r;
}

// A done outcome carrying the anchor log's warning, if any, as its message.
Outcome anchored(const data::DataStore& store, const Outcome& written) {
    // A failed or refused write is passed back unchanged. After a stored write, a problem
    // appending the anchor becomes the message of a done outcome, because the record is already in
    // the database.
    if (!written.ok())
        return written;
    const QString warning = anchorHead(store);
    return warning.isEmpty() ? written : Outcome::done(warning);
}

// Writes log rows for `ids` and `record` in one piece of work.
Outcome writeWithLog(data::DataStore& store, const QStringList& ids, const QString& event, DrawRecord& record) {
    return anchored(store,
                    experts::writeLog(store, ids, event, [&](data::Work& work) { appendRecord(work, record); }));
}

// Writes `record` alone; `failure` names what could not be recorded.
Outcome writeRecord(data::DataStore& store, DrawRecord& record, const QString& failure) {
    const Outcome written = attempt([&] {
        data::Work work(store);
        appendRecord(work, record);
        work.commit();
        return Outcome::done();
    });
    // On failure the message becomes `failure`, while the database detail of the attempt is kept.
    if (written.failed())
        return Outcome::failed(failure, written.detail());
    return anchored(store, written);
}

// A record that follows the draw `d` and names it.
DrawRecord followUp(const PendingDraw& d, DrawKind kind, const QString& named) {
    // Project, draft and operator are copied from the draw rather than from the current actor.
    // Only the time is new.
    DrawRecord r;
    r.projectId = d.record.projectId;
    r.draft = d.record.draft;
    r.time = data::storedTime(recordNow());
    r.operatorId = d.record.operatorId;
    r.kind = kind;
    r.earlier = {named};
    return r;
}

// Text typed into a record (a witness, a reason) as the record keeps it: one
// line of at most 255 bytes, without the characters that hide themselves. It
// is cleaned before the record is sealed, so the hash covers what is stored.
QString typedText(const QString& typed) {
    return data::fitToLimit(data::keptText(typed, data::TextKind::Line).trimmed(), 255);
}

// Only random draws and rolls go through commitment, showing and a follow-up record. A manual pick
// is recorded whole when confirmed.
bool committed(const PendingDraw& d) { return d.record.kind == DrawKind::Random || d.record.kind == DrawKind::Roll; }

// A confirmation refused because chosen experts left the register or were
// stopped since the draw was shown (another program replaced the register,
// deleted or stopped them): the draw ends, and its record says why, so a
// new draw from the register as it now stands is the only way on.
Outcome refusedTaking(data::DataStore& store, PendingDraw& d, const std::vector<experts::Unavailable>& gone,
                      const Outcome& refusal) {
    const QString note = QStringLiteral("确认时专家已不在专家库中或已不是启用状态：%1").arg(experts::unavailableList(gone));
    // The draw is closed before anything is written, so it cannot be confirmed again whether or
    // not the Discard record gets stored.
    d.open = false;
    QString recorded;
    // The Discard names the shown record, or else the commitment. Without a commitment there is
    // nothing in the chain to name, so nothing is written.
    if (committed(d) && !d.commitId.isEmpty()) {
        DrawRecord record = followUp(d, DrawKind::Discard, d.shownId.isEmpty() ? d.commitId : d.shownId);
        record.outcome = kDiscarded;
        record.note = data::fitToLimit(note, 2000);
        const Outcome written = writeRecord(store, record, QStringLiteral("未能记录被放弃的抽取。"));
        recorded = written.ok() ? QStringLiteral("本次抽取已作废，抽取记录 %1 记下了原因。").arg(record.id)
                                : written.message();
    } else {
        recorded = QStringLiteral("本次抽取已作废。");
    }
    return Outcome::refused(refusal.message() + QStringLiteral("\n") + recorded + QStringLiteral("请重新抽取。"));
}
} // namespace

void setRecordClock(std::function<QDateTime()> clock) { recordClock() = std::move(clock); }

// Returns an empty text when the chain has no record or appendAnchor reports no problem. Otherwise
// it returns the problem plus a line saying the record itself is stored.
QString anchorHead(const data::DataStore& store) {
    const std::optional<ChainHead> head = chainHead(store.drawRecord);
    if (!head)
        return {};
    const QString problem = appendAnchor(anchorLogPath(store), *head);
    return problem.isEmpty() ? QString()
                             : problem + QStringLiteral("\n抽取记录已保存在数据库中；请检查锚点文件所在的磁盘或共享文件夹。");
}

PendingDraw prepareDraw(const data::DataStore& store, const Actor& actor, const DrawTarget& target,
                        const QStringList& seated, const DrawRequest& request, const SeedSource& seeds,
                        const QDateTime& now) {
    PendingDraw d;
    d.experts = store.expertMsg;
    const Avoidance avoidance = avoidanceFor(target, seated, request.recentDays);
    d.pool = buildPool(store, request.conditions, target, avoidance, now);
    DrawRecord& r = d.record;
    r = recordFor(actor, target, request.kind, now);
    r.conditions = describeConditions(store, request.conditions);
    // The avoidance text is described together with the pool, so it can state how many candidates
    // each rule excluded.
    r.avoidance = describeAvoidance(avoidance, d.pool);
    r.pool = d.pool.ids;
    // The hash covers the pool's Ids in the order built. The commitment publishes it before any
    // seed is used.
    r.poolHash = poolHashOf(r.pool);
    d.open = true;
    if (request.kind == DrawKind::Manual) {
        // A manual pick offers every candidate as a possible seat and needs no seed.
        d.seatRows = d.pool.rows;
        return d;
    }
    const Seed seed = seeds ? seeds() : freshSeed();
    // The seed is kept in ownSeed, but the commitment publishes only its hash; the seed itself is
    // revealed with the draw.
    r.ownSeed = seedHex(seed);
    r.seedHash = seedHashOf(seed);
    if (request.kind == DrawKind::Random) {
        r.wanted = request.wanted;
        // A negative count of alternates becomes zero. wanted is taken as requested.
        r.alternates = qMax<qint64>(0, request.alternates);
    }
    return d;
}

Outcome commitDraw(data::DataStore& store, PendingDraw& d) {
    // Nothing is written for a manual pick, a closed draw, or one already committed, so repeated
    // calls never add a second commitment.
    if (!d.open || !committed(d) || !d.commitId.isEmpty())
        return Outcome::done();
    DrawRecord commitment = d.record;
    commitment.kind = DrawKind::Commit;
    commitment.pool.clear(); // its hash binds it; the draw's record holds it
    commitment.ownSeed.clear(); // revealed by the draw only
    // The note names the kind committed to, and the report shows it in the 类型 cell.
    commitment.note = kindText(d.record.kind);
    const Outcome written = writeRecord(store, commitment, QStringLiteral("未能记录抽取承诺，本次抽取没有进行。"));
    if (written.ok())
        d.commitId = commitment.id;
    else if (written.failed())
        d.open = false;
    return written;
}

// Builds the text shown before the draw. It is taken from the draw's own record, so the hashes
// match what the commitment stored, and the count comes from the pool that the commitment left
// out.
QString commitmentText(const PendingDraw& d) {
    const DrawRecord& r = d.record;
    QStringList lines;
    lines << QStringLiteral("抽取承诺（记录 %1）").arg(d.commitId);
    lines << QStringLiteral("时间：%1    操作员：%2").arg(r.time, r.operatorId);
    lines << QStringLiteral("项目：%1").arg(r.projectId.isEmpty() ? QStringLiteral("未保存的新项目") : r.projectId);
    lines << QStringLiteral("抽取类型：%1").arg(kindText(r.kind));
    if (r.kind == DrawKind::Random)
        lines << QStringLiteral("抽取个数：%1    备选个数：%2").arg(r.wanted).arg(r.alternates);
    lines << QStringLiteral("候选人数：%1").arg(r.pool.size());
    lines << QStringLiteral("候选名单散列值：%1").arg(r.poolHash);
    lines << QStringLiteral("程序种子的散列值：%1").arg(r.seedHash);
    return lines.join(QLatin1Char('\n'));
}

bool keyDraw(PendingDraw& d, const QString& witness, const QString& witnessName) {
    DrawRecord& r = d.record;
    // The witness texts are cleaned before the key is derived, so the key and the sealed record
    // use the same text.
    r.witness = typedText(witness);
    r.witnessName = typedText(witnessName);
    const std::optional<Seed> own = seedFromHex(r.ownSeed);
    // No key results when ownSeed is not valid hex or streamKey gives none. The caller then
    // reports a failure, and nothing more is drawn.
    const std::optional<Seed> key = own ? streamKey(*own, r.poolHash, r.witness) : std::nullopt;
    if (!key)
        return false;
    r.seed = seedHex(*key);
    d.stream = std::make_shared<DrawStream>(*key);
    // A roll draws nothing here; each rollTick takes its next number from the stream.
    if (r.kind == DrawKind::Roll)
        return true;
    const auto n = qint64(d.pool.rows.size());
    // When wanted reaches the pool size, no number is drawn and there are no alternates. For
    // example, with 4 candidates and wanted 5, all 4 are seated in register order.
    if (r.wanted >= n) {
        // Everyone is seated, in register order; nothing is left to draw.
        d.seatRows = d.pool.rows;
        r.result = d.pool.ids;
        return true;
    }
    // Each position indexes pool.rows and pool.ids alike. The first `wanted` positions become
    // seats and the rest alternates. For example, with wanted 2 and alternates 1, positions 0 and
    // 1 of the order are seated and position 2 is the first alternate.
    const std::vector<std::int64_t> order = drawPositions(n, r.wanted + r.alternates, *d.stream);
    for (size_t i = 0; i < order.size(); ++i) {
        const qsizetype row = d.pool.rows[size_t(order[i])];
        (qint64(i) < r.wanted ? d.seatRows : d.alternateRows).push_back(row);
        r.result << d.pool.ids.at(qsizetype(order[i]));
    }
    return true;
}

Outcome drawCommitted(data::DataStore& store, PendingDraw& d, const QString& witness, const QString& witnessName) {
    if (!d.open || !committed(d) || d.commitId.isEmpty() || d.drawn())
        return Outcome::done();
    // Set before keying, so that the shown record names its commitment.
    d.record.earlier = {d.commitId};
    if (!keyDraw(d, witness, witnessName))
        return Outcome::failed(QStringLiteral("无法由种子得出本次抽取的密钥。"));
    return recordShown(store, d);
}

Outcome recordShown(data::DataStore& store, PendingDraw& d) {
    // Writes only for an open, committed, drawn draw not yet shown. A roll still running waits
    // here until it is stopped.
    if (!d.open || !committed(d) || !d.drawn() || !d.shownId.isEmpty())
        return Outcome::done();
    if (d.record.kind == DrawKind::Roll && d.record.stopped.isEmpty())
        return Outcome::done();
    DrawRecord record = d.record;
    record.outcome = kShown;
    const Outcome written = writeRecord(store, record, QStringLiteral("未能记录本次抽取的结果。"));
    // The draw's record becomes the shown one, with its Id and outcome, and confirmDraw and
    // discardDraw refer to it.
    if (!written.failed()) {
        d.shownId = record.id;
        d.record = record;
    }
    return written;
}

PendingDraw makeDraw(data::DataStore& store, const Actor& actor, const DrawTarget& target, const QStringList& seated,
                     const DrawRequest& request, const SeedSource& seeds, const QDateTime& now,
                     const QString& witness) {
    // Runs the committed path in one go, with no witness name. If the commitment fails, the draw
    // comes back closed. For a manual pick, both later steps do nothing.
    PendingDraw d = prepareDraw(store, actor, target, seated, request, seeds, now);
    if (commitDraw(store, d).failed())
        return d;
    drawCommitted(store, d, witness, {});
    return d;
}

qsizetype rollTick(PendingDraw& d) {
    const auto n = qint64(d.pool.rows.size());
    if (!mayRoll(d))
        return -1;
    // Every tick draws a fresh index below the pool size and adds one to ticks. The stopped Id is
    // therefore the ticks-th number taken from the stream.
    d.rollIndex = qsizetype(d.stream->below(n));
    ++d.record.ticks;
    return d.rollIndex;
}

qsizetype rollStop(PendingDraw& d) {
    // Nothing rolls on a closed draw, a list or a random draw: it keeps what it holds.
    if (!mayRoll(d))
        return -1;
    // Stopping before any tick draws one number first, so a stopped roll always has ticks of at
    // least 1.
    if (d.rollIndex < 0)
        rollTick(d);
    d.record.stopped = d.pool.ids.at(d.rollIndex);
    d.record.result = {d.record.stopped};
    // A roll seats exactly one expert. Setting wanted to 1 makes seats() return the stopped Id and
    // leaves no alternates.
    d.record.wanted = 1;
    d.seatRows = {d.pool.rows[size_t(d.rollIndex)]};
    return d.rollIndex;
}

Outcome confirmDraw(data::DataStore& store, PendingDraw& d, const DrawnList& picked) {
    if (picked.empty())
        return Outcome::refused(QStringLiteral("请您至少选择一条记录！"));
    // A committed draw that was discarded or already confirmed cannot be taken again.
    if (committed(d) && !d.open)
        return Outcome::refused(QStringLiteral("本次抽取已经结束，请重新抽取。"));
    // A stopped roll is recorded as shown first, if it was not yet.
    if (committed(d) && d.shownId.isEmpty())
        if (const Outcome shown = recordShown(store, d); shown.failed())
            return shown;
    // Still unshown after the attempt means a roll not yet stopped, or a draw not yet made.
    if (committed(d) && d.shownId.isEmpty())
        return Outcome::refused(QStringLiteral("请先完成本次抽取。"));
    DrawRecord record;
    if (committed(d)) {
        record = followUp(d, DrawKind::Confirm, d.shownId);
        record.outcome = kConfirmed;
        record.chosen = idsOf(picked);
    } else {
        // A manual pick is its own record: result equals chosen, and earlier lists the project's
        // earlier draws.
        record = d.record;
        record.outcome = kConfirmed;
        record.chosen = idsOf(picked);
        record.earlier = earlierDraws(store, {record.projectId, record.draft, {}, {}});
        record.result = record.chosen;
    }
    std::vector<experts::Unavailable> gone;
    // writeTakenLog stores the log rows and the record in one piece of work. It fills `gone` with
    // chosen experts it found no longer available.
    const Outcome written = anchored(store, experts::writeTakenLog(
                                                store, record.chosen, QStringLiteral("被抽取"),
                                                [&](data::Work& work) { appendRecord(work, record); }, &gone));
    // Only a successful write ends the draw. A manual pick then keeps the record as written, with
    // its Id and hash.
    if (written.ok()) {
        if (!committed(d))
            d.record = record;
        d.open = false;
    }
    // Any unavailable expert turns the result into a refusal that also ends the draw with a
    // recorded reason.
    if (!gone.empty())
        return refusedTaking(store, d, gone, written);
    return written;
}

Outcome discardDraw(data::DataStore& store, PendingDraw& d, const QString& reason) {
    // Leaving a manual pick, an uncommitted draw or an ended one only closes it; nothing is
    // recorded.
    if (!d.open || !committed(d) || d.commitId.isEmpty()) {
        d.open = false;
        return Outcome::done();
    }
    // A roll left running is stopped where it stands, and a stopped roll is
    // recorded as shown, before it is left.
    if (d.record.kind == DrawKind::Roll && d.drawn() && d.record.ticks > 0) {
        if (d.record.stopped.isEmpty())
            rollStop(d);
        recordShown(store, d);
    }
    DrawRecord record = followUp(d, DrawKind::Discard, d.shownId.isEmpty() ? d.commitId : d.shownId);
    record.outcome = kDiscarded;
    record.note = reason;
    // Once recorded, or once the attempt failed, the draw is no longer shown.
    d.open = false;
    return writeRecord(store, record, QStringLiteral("未能记录被放弃的抽取。"));
}

const QStringList& removalReasons() {
    static const QStringList reasons{QStringLiteral("专家谢绝参加"), QStringLiteral("无法联系"),
                                     QStringLiteral("应当回避")};
    return reasons;
}

Outcome removeDrawn(data::DataStore& store, const Actor& actor, const DrawTarget& target, DrawnList& drawn,
                    qsizetype row, const QString& reason) {
    // A row outside the list does nothing.
    if (row < 0 || row >= qsizetype(drawn.size()))
        return Outcome::done();
    // The reason is cleaned first, so one made only of spaces or hidden characters counts as no
    // reason.
    if (typedText(reason).isEmpty())
        return Outcome::refused(QStringLiteral("请选择或填写删除的原因。"));
    DrawRecord record = recordFor(actor, target, DrawKind::Removal, recordNow());
    record.chosen = {drawn[size_t(row)].id};
    record.note = typedText(reason);
    record.outcome = kConfirmed;
    const Outcome written = writeWithLog(store, record.chosen, QStringLiteral("被删除"), record);
    // The expert leaves the list only after the record and the log rows are stored.
    if (written.ok())
        drawn.erase(drawn.begin() + row);
    return written;
}

std::optional<NextAlternate> nextAlternate(const data::DataStore& store, const DrawTarget& target,
                                           const DrawnList& drawn) {
    const std::vector<DrawRecord> records = allRecords(store);
    const RecordOwner owner(store, target);
    // Draws taken onto a project: confirmed in their own record (the first
    // format) or by a "确认" record naming them.
    QSet<QString> confirmed;
    // Confirm records of every project are gathered here; the owner check below keeps the source
    // to this project.
    for (const DrawRecord& r : records)
        if (r.kind == DrawKind::Confirm)
            confirmed.insert(r.earlier.value(0));
    const DrawRecord* source = nullptr;
    // The loop keeps the last match in table order, so the most recent confirmed random draw with
    // alternates is the source.
    for (const DrawRecord& r : records)
        if (r.kind == DrawKind::Random && (r.outcome == kConfirmed || confirmed.contains(r.id)) && owner.owns(r)
            && !r.alternateIds().isEmpty())
            source = &r;
    if (!source)
        return std::nullopt;
    qint64 used = 0;
    // Fill records keep the alternate's place in wanted, and the search starts after the highest
    // place used. For example, with places 1 and 3 used, it starts at 4, so a skipped place 2 is
    // not offered again.
    for (const DrawRecord& r : records)
        if (r.kind == DrawKind::Fill && r.earlier.value(0) == source->id)
            used = qMax(used, r.wanted);
    QSet<QString> seated;
    for (const DrawnExpert& e : drawn)
        seated.insert(e.id);
    const QStringList alternates = source->alternateIds();
    // Places count from 1, so place 1 is alternates.at(0).
    for (qint64 place = used + 1; place <= alternates.size(); ++place) {
        const QString id = alternates.at(qsizetype(place - 1));
        if (seated.contains(id))
            continue;
        // Only an alternate whose register status is exactly 启用 can fill a seat.
        if (store.expertMsg.lookup(QStringLiteral("Id"), id, QStringLiteral("Status")) != QStringLiteral("启用"))
            continue;
        return NextAlternate{source->id, place, id};
    }
    return std::nullopt;
}

Result<DrawnExpert> fillFromAlternate(data::DataStore& store, const Actor& actor, const DrawTarget& target,
                                      DrawnList& drawn) {
    const std::optional<NextAlternate> next = nextAlternate(store, target, drawn);
    if (!next)
        return Outcome::refused(QStringLiteral("没有可以递补的备选专家。"));
    DrawRecord record = recordFor(actor, target, DrawKind::Fill, recordNow());
    record.wanted = next->place;
    record.result = {next->expertId};
    record.chosen = {next->expertId};
    record.earlier = {next->recordId};
    record.outcome = kConfirmed;
    record.note = QStringLiteral("抽取记录 %1 的第 %2 名备选").arg(next->recordId).arg(next->place);
    const Outcome written =
        anchored(store, experts::writeTakenLog(store, record.chosen, QStringLiteral("被抽取"),
                                               [&](data::Work& work) { appendRecord(work, record); }));
    if (!written.ok())
        return written;
    const qsizetype r = store.expertMsg.find(QStringLiteral("Id"), next->expertId);
    const DrawnExpert expert =
        r >= 0 ? DrawnExpert::of(store, store.expertMsg.row(r)) : DrawnExpert{.id = next->expertId};
    drawn.push_back(expert);
    return {expert, QStringLiteral("已由备选专家 %1 递补。").arg(expert.name)};
}

void recordSaved(data::Work& work, const data::DataStore& store, const QString& operatorId, const QString& draft,
                 const QString& projectId, const QStringList& seated) {
    DrawRecord record = recordFor(Actor{operatorId, Role::ProjectManager}, {projectId, {}, {}, {}}, DrawKind::Saved,
                                  recordNow());
    // Draws made while the project was unsaved carry the draft token and no project Id. Each such
    // record's Id is added to earlier, in table order. An empty draft claims none.
    for (const DrawRecord& r : allRecords(store))
        if (!draft.isEmpty() && r.projectId.isEmpty() && r.draft == draft)
            record.earlier << r.id;
    // The note keeps the draft token, which links the saved project back to the records it claims.
    record.note = draft;
    record.chosen = seated;
    record.outcome = kConfirmed;
    appendRecord(work, record);
}

// Writes into the caller's work, so the record is committed together with whatever else that work
// holds.
void recordTemporary(data::Work& work, const Actor& actor, const DrawTarget& target, const QString& expertId) {
    DrawRecord record = recordFor(actor, target, DrawKind::Temporary, recordNow());
    record.result = {expertId};
    record.chosen = {expertId};
    record.outcome = kConfirmed;
    appendRecord(work, record);
}

Outcome seatTemporaryExpert(data::DataStore& store, const Actor& actor, const DrawTarget& target,
                            const experts::ExpertEntry& entry, DrawnList& drawn) {
    return anchored(store, experts::addTemporaryExpert(store, actor, entry, drawn,
                                                       [&](data::Work& work, const QString& id) {
                                                           // The record is written inside addTemporaryExpert's
                                                           // work, under the Id given to the new expert.
                                                           recordTemporary(work, actor, target, id);
                                                       }));
}

std::vector<DrawRecord> allRecords(const data::DataStore& store) { return allRecords(store.drawRecord); }

// Every row is parsed; rows of an unknown kind read as manual picks.
std::vector<DrawRecord> allRecords(const data::CachedTable& t) {
    std::vector<DrawRecord> out;
    out.reserve(size_t(t.count()));
    for (qsizetype r = 0; r < t.count(); ++r)
        out.push_back(DrawRecord::fromValues(t.row(r)));
    return out;
}

std::vector<DrawRecord> projectRecords(const data::DataStore& store, const DrawTarget& target) {
    return projectRecords(store.drawRecord, target);
}

// Keeps table order, so the last element is the project's most recent record.
std::vector<DrawRecord> projectRecords(const data::CachedTable& records, const DrawTarget& target) {
    const RecordOwner owner(records, target);
    std::vector<DrawRecord> out;
    for (const DrawRecord& r : allRecords(records))
        if (owner.owns(r))
            out.push_back(r);
    return out;
}

void mergeDrawn(DrawnList& target, const DrawnList& picked) {
    for (const DrawnExpert& expert : picked) {
        // Matches by Id. A picked expert already in the list replaces that entry in place, keeping
        // its position; new experts go at the end.
        auto same = std::find_if(target.begin(), target.end(), [&](const DrawnExpert& t) { return t.id == expert.id; });
        if (same != target.end())
            *same = expert;
        else
            target.push_back(expert);
    }
}

Result<qsizetype> drawCount(const data::DataStore& store, const QString& typed) {
    bool number = false;
    const qsizetype wanted = typed.toLongLong(&number);
    // An empty or non-numeric text asks for a count, and zero or less is forbidden. So is a count
    // above the number of register rows, for example "12" with 10 experts.
    if (typed.isEmpty() || !number)
        return Outcome::refused(QStringLiteral("请输入抽取个数！"), kCountInput);
    if (wanted < 1)
        return Outcome::forbidden(QStringLiteral("抽取个数至少为1。"), kCountInput);
    if (wanted > store.expertMsg.count())
        return Outcome::forbidden(QStringLiteral("抽取个数已超过本数据库所存的专家人数。"), kCountInput);
    return wanted;
}

} // namespace rules::draws
