/*
 * Verifies the sealed draw log and the project panels built from it. checkRecords reads the
 * records once in table order and checks each only against the records before it: the hash chain,
 * consecutive Ids, the pool hash, the replayed result of random draws and rolls, and the links
 * from commitments, confirmations, discards, fills and saves to earlier records. A shared set of
 * closed Ids lets each commitment and each shown draw be used once. checkPanels works out which
 * experts the records seat and write for each project and compares them with the project's link
 * rows, and checksOf picks checks out of checkRecords' output.
 */
#include "draws/rules/DrawCheck.h"

#include "draws/rules/DrawRules.h"
#include "draws/rules/DrawStream.h"

#include <QHash>
#include <QSet>

namespace rules::draws {

namespace {
// Shows at most 8 Ids, then the total count: 10 Ids give the first 8 and a count of 10, and no Ids
// give a placeholder.
QString shortIds(const QStringList& ids) {
    const qsizetype shown = 8;
    QString text = ids.mid(0, shown).join(QLatin1Char(','));
    if (ids.size() > shown)
        text += QStringLiteral("…（共 %1 人）").arg(ids.size());
    return text.isEmpty() ? QStringLiteral("（空）") : text;
}

// True for an empty `part`; duplicates in either list make no difference, since membership is
// tested through a set.
bool subsetOf(const QStringList& part, const QStringList& whole) {
    const QSet<QString> w(whole.begin(), whole.end());
    for (const QString& id : part)
        if (!w.contains(id))
            return false;
    return true;
}

bool isHex64(const QString& text) { return seedFromHex(text).has_value(); }

// The experts a random draw or roll may seat: a random draw's seats (its
// alternates fill seats later, each by a fill record), a roll's one result.
QStringList takeable(const DrawRecord& r) { return r.kind == DrawKind::Random ? r.seats() : r.result; }

// A random draw or roll of the current format: it names the commitment
// made before it, and its key is derived from the seed that commitment
// promised, the pool and the witness's value.
void checkCommitted(const DrawRecord& r, const QHash<QString, DrawRecord>& byId, QSet<QString>& closed,
                    QStringList& p) {
    // The commitment is the first Id in `earlier`; an empty list gives an empty Id, which is
    // reported as missing.
    const QString commitId = r.earlier.value(0);
    const auto found = byId.constFind(commitId);
    if (found == byId.constEnd() || found->kind != DrawKind::Commit) {
        p << QStringLiteral("抽取前的承诺记录 %1 不存在").arg(commitId.isEmpty() ? QStringLiteral("（空）") : commitId);
        return;
    }
    const DrawRecord& c = *found;
    // Reuse is reported, but the checks go on and the Id stays closed, so every later use is
    // reported as well.
    if (closed.contains(commitId))
        p << QStringLiteral("承诺 %1 已被其他抽取使用或已放弃").arg(commitId);
    closed.insert(commitId);
    if (c.note != kindText(r.kind))
        p << QStringLiteral("承诺 %1 的抽取类型为“%2”").arg(commitId, c.note);
    if (c.projectId != r.projectId || c.draft != r.draft)
        p << QStringLiteral("承诺 %1 属于另一个项目").arg(commitId);
    if (c.poolHash != r.poolHash)
        p << QStringLiteral("候选名单与承诺 %1 中的不同").arg(commitId);
    if (c.seedHash != r.seedHash)
        p << QStringLiteral("种子散列值与承诺 %1 中的不同").arg(commitId);
    if (r.kind == DrawKind::Random && (c.wanted != r.wanted || c.alternates != r.alternates))
        p << QStringLiteral("抽取个数或备选个数与承诺 %1 中的不同").arg(commitId);
    if (r.outcome != kShown)
        p << QStringLiteral("结果“%1”应为“%2”").arg(r.outcome, kShown);
    // Without a parseable program seed neither its hash nor the key can be checked, so the check
    // stops here.
    const std::optional<Seed> own = seedFromHex(r.ownSeed);
    if (!own) {
        p << QStringLiteral("程序种子“%1”不是 64 位十六进制数").arg(r.ownSeed);
        return;
    }
    if (seedHashOf(*own) != c.seedHash)
        p << QStringLiteral("程序种子与承诺 %1 中的种子散列值不符（种子被更换过）").arg(commitId);
    // A key that cannot be derived is reported the same way as a key that differs.
    const std::optional<Seed> key = streamKey(*own, r.poolHash, r.witness);
    if (!key || seedHex(*key) != r.seed)
        p << QStringLiteral("抽取密钥不是由程序种子、候选名单散列值和监督人数值得出的");
}

// A confirmation or discarding: it names a shown draw (or, when discarded,
// a commitment nothing was drawn for) not closed before.
void checkClosing(const DrawRecord& r, const QHash<QString, DrawRecord>& byId, QSet<QString>& closed,
                  QStringList& p) {
    const QString named = r.earlier.value(0);
    const auto found = byId.constFind(named);
    // A draw with an empty format cannot be confirmed or discarded by a closing record.
    const bool shownDraw = found != byId.constEnd() && (found->kind == DrawKind::Random || found->kind == DrawKind::Roll)
                           && !found->format.isEmpty();
    const bool commitment = found != byId.constEnd() && found->kind == DrawKind::Commit;
    // Only a discard may name a commitment directly, closing a commitment for which nothing was
    // drawn.
    if (!shownDraw && !(r.kind == DrawKind::Discard && commitment)) {
        p << QStringLiteral("所指的抽取记录 %1 不存在或不是已显示的抽取").arg(named.isEmpty() ? QStringLiteral("（空）") : named);
        return;
    }
    if (closed.contains(named))
        p << QStringLiteral("抽取记录 %1 已经确认或放弃过").arg(named);
    // Closing shares `closed` with checkCommitted, so a discarded commitment that a later draw
    // names is reported there as already used.
    closed.insert(named);
    if (found->projectId != r.projectId || found->draft != r.draft)
        p << QStringLiteral("所指的抽取记录 %1 属于另一个项目").arg(named);
    if (r.kind == DrawKind::Confirm) {
        if (r.chosen.isEmpty())
            p << QStringLiteral("确认记录没有选定的专家");
        if (!subsetOf(r.chosen, takeable(*found)))
            p << QStringLiteral("选定的专家 %1 不在抽取记录 %2 的结果中").arg(shortIds(r.chosen), named);
    }
}
} // namespace

QStringList replayResult(const DrawRecord& r, QStringList& problems) {
    // The stored key, not the program seed, drives the replay, so the result depends only on
    // fields of this record.
    const std::optional<Seed> seed = seedFromHex(r.seed);
    if (!seed) {
        problems << QStringLiteral("种子“%1”不是 64 位十六进制数").arg(r.seed);
        return {};
    }
    DrawStream stream(*seed);
    const auto n = qint64(r.pool.size());
    if (r.kind == DrawKind::Roll) {
        // A roll with no ticks or an empty pool replays to an empty result.
        if (r.ticks <= 0 || n == 0)
            return {};
        qint64 index = 0;
        // Each tick consumes one value of the stream and only the last is kept: with ticks 3 and a
        // pool of 10, the third value below 10 picks the expert.
        for (qint64 t = 0; t < r.ticks; ++t)
            index = stream.below(n);
        return {r.pool.at(qsizetype(index))};
    }
    // When every candidate is wanted, the whole pool is the result in pool order, the stream is
    // never read and no alternates are drawn.
    if (r.wanted >= n)
        return r.pool;
    QStringList out;
    // drawPositions yields pool positions for the seats followed by the alternates; they are
    // mapped back to Ids in the order given.
    for (std::int64_t p : drawPositions(n, r.wanted + r.alternates, stream))
        out << r.pool.at(qsizetype(p));
    return out;
}

std::vector<RecordCheck> checkRecords(const data::CachedTable& stored) {
    std::vector<RecordCheck> out;
    out.reserve(size_t(stored.count()));
    // The first record must link to chainStart() and carry Id 1, since previousId starts at 0.
    QString previousHash = chainStart();
    qint64 previousId = 0;
    QHash<QString, DrawRecord> byId;
    QHash<QString, qint64> lastFillPlace; // per source draw
    QSet<QString> closed; // commitments drawn or left, and shown draws confirmed or left
    for (qsizetype row = 0; row < stored.count(); ++row) {
        const QStringList values = stored.row(row);
        const DrawRecord r = DrawRecord::fromValues(values);
        RecordCheck c{r.id, {}};
        QStringList& p = c.problems;
        // The hash is recomputed from the row's raw values, so an edited value shows up here.
        if (hashOfValues(values) != r.hash)
            p << QStringLiteral("记录内容与其散列值不符（记录被修改过）");
        const qint64 number = r.id.toLongLong();
        // A gap of several Ids is reported once, on the first record after it; the previous Id is
        // shown padded to six digits.
        if (number != previousId + 1)
            p << (previousId == 0
                      ? QStringLiteral("记录链不是从第 1 条开始（前面的记录被删除了）")
                      : QStringLiteral("与前一条记录 %1 之间缺少记录").arg(previousId, 6, 10, QLatin1Char('0')));
        if (r.prevHash != previousHash)
            p << QStringLiteral("与前一条记录的链接不符（前一条记录被修改或删除过）");
        // The kind is checked from the raw text of column 5, not from r.kind.
        if (!kindOf(values.value(5)))
            p << QStringLiteral("抽取类型“%1”无法识别").arg(values.value(5));

        const bool drawn = r.kind == DrawKind::Random || r.kind == DrawKind::Roll || r.kind == DrawKind::Manual;
        // Records with an empty format are of the first format: they skip the commitment check
        // below, though their result is still replayed.
        const bool current = !r.format.isEmpty();
        if (current && r.format != kFormat)
            p << QStringLiteral("记录格式“%1”无法识别").arg(r.format);
        if (drawn && poolHashOf(r.pool) != r.poolHash)
            p << QStringLiteral("候选名单与其散列值不符（候选名单被修改过）");
        if (r.kind == DrawKind::Random || r.kind == DrawKind::Roll) {
            if (current)
                checkCommitted(r, byId, closed, p);
            QStringList replayProblems;
            const QStringList replay = replayResult(r, replayProblems);
            p << replayProblems;
            // The recorded result is compared only when the replay itself succeeded, so a bad seed
            // gives one problem rather than two.
            if (replayProblems.isEmpty() && replay != r.result)
                p << QStringLiteral("按种子重算的结果为 %1，记录的结果为 %2").arg(shortIds(replay), shortIds(r.result));
            // For a roll, the Id shown when the roll stopped must be its one result.
            if (r.kind == DrawKind::Roll && !r.result.isEmpty() && r.stopped != r.result.value(0))
                p << QStringLiteral("停止时显示的编号 %1 与结果 %2 不符").arg(r.stopped, r.result.value(0));
            if (!subsetOf(r.chosen, takeable(r)))
                p << QStringLiteral("选定的专家 %1 不在抽取结果中").arg(shortIds(r.chosen));
        }
        if (r.kind == DrawKind::Manual && !subsetOf(r.chosen, r.pool))
            p << QStringLiteral("选定的专家 %1 不在候选名单中").arg(shortIds(r.chosen));
        if (r.kind == DrawKind::Commit) {
            if (!isHex64(r.poolHash) || !isHex64(r.seedHash))
                p << QStringLiteral("承诺中的候选名单散列值或种子散列值不是 64 位十六进制数");
            if (r.note != kindText(DrawKind::Random) && r.note != kindText(DrawKind::Roll))
                p << QStringLiteral("承诺的抽取类型“%1”无法识别").arg(r.note);
        }
        if (r.kind == DrawKind::Confirm || r.kind == DrawKind::Discard)
            checkClosing(r, byId, closed, p);
        if (r.kind == DrawKind::Temporary && r.chosen.size() != 1)
            p << QStringLiteral("临时专家记录应当恰好记有一名专家");
        if (r.kind == DrawKind::Fill) {
            const QString sourceId = r.earlier.value(0);
            const auto source = byId.constFind(sourceId);
            if (source == byId.constEnd())
                p << QStringLiteral("递补所依据的抽取记录 %1 不存在").arg(sourceId);
            else {
                const QStringList alternates = source->alternateIds();
                // In a fill record `wanted` is the 1-based place of the alternate: 2 expects the
                // source draw's second alternate, and 0 reads index -1, which gives an empty Id
                // and fails.
                const QString expected = alternates.value(qsizetype(r.wanted - 1));
                if (r.wanted < 1 || expected.isEmpty() || r.chosen != QStringList{expected})
                    p << QStringLiteral("递补的专家 %1 不是抽取记录 %2 的第 %3 名备选")
                             .arg(shortIds(r.chosen), sourceId)
                             .arg(r.wanted);
                // Places must rise per source draw: fills for places 1 then 3 pass, but 3 then 2
                // fail. The maximum is kept even when a fill is flagged, so one bad fill does not
                // hide the next.
                if (r.wanted <= lastFillPlace.value(sourceId, 0))
                    p << QStringLiteral("备选专家没有按顺序递补");
                lastFillPlace[sourceId] = qMax(lastFillPlace.value(sourceId, 0), r.wanted);
            }
        }
        // A save may name only records that appear earlier in the log.
        if (r.kind == DrawKind::Saved)
            for (const QString& id : r.earlier)
                if (!byId.contains(id))
                    p << QStringLiteral("所归属的抽取记录 %1 不存在").arg(id);
        // Inserted only after its own checks, so a record can never meet a reference to itself or
        // to a later record.
        byId.insert(r.id, r);
        previousHash = r.hash;
        previousId = number;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<PanelCheck> checkPanels(const data::CachedTable& records, const data::CachedTable& projects,
                                    const data::CachedTable& links) {
    const std::vector<DrawRecord> all = allRecords(records);
    QHash<QString, QStringList> linked;
    for (qsizetype r = 0; r < links.count(); ++r)
        linked[links.value(r, QStringLiteral("pro_Id")).trimmed()] << links.value(r, QStringLiteral("User_Id")).trimmed();
    // The first project whose experts were written with a record of the
    // current format: every project after it must have records.
    qint64 firstCovered = 0;
    // The smallest positive numeric project Id among current-format saves; non-numeric Ids give 0
    // and are ignored.
    for (const DrawRecord& r : all)
        if (r.kind == DrawKind::Saved && !r.format.isEmpty()) {
            const qint64 n = r.projectId.toLongLong();
            if (n > 0 && (firstCovered == 0 || n < firstCovered))
                firstCovered = n;
        }
    // Each project's records, in Id order: its own and those of the unsaved
    // project its saving claimed.
    QHash<QString, std::vector<const DrawRecord*>> byProject;
    QHash<QString, QStringList> claimedBy;
    // A save claims the records its `earlier` list names, so draws made before the project had an
    // Id count for it.
    for (const DrawRecord& r : all)
        if (r.kind == DrawKind::Saved && !r.projectId.isEmpty())
            for (const QString& e : r.earlier)
                claimedBy[e] << r.projectId;
    for (const DrawRecord& r : all) {
        QStringList owners = claimedBy.value(r.id);
        if (!r.projectId.isEmpty())
            owners << r.projectId;
        // A record that a project both owns and claimed is listed once for it.
        owners.removeDuplicates();
        for (const QString& o : owners)
            byProject[o].push_back(&r);
    }
    std::vector<PanelCheck> out;
    for (qsizetype row = 0; row < projects.count(); ++row) {
        const QString id = projects.value(row, QStringLiteral("Id")).trimmed();
        PanelCheck c{id, {}, true};
        QStringList seated; // in the order seated
        QStringList written;
        QSet<QString> everSeated;
        bool anyRecord = false, currentSave = false;
        // Records are taken in log order, so seatings and removals apply in the order they were
        // made.
        for (const DrawRecord* rec : byProject.value(id)) {
            const DrawRecord& r = *rec;
            anyRecord = true;
            // Draws and manual picks seat their experts only once confirmed; confirmations, fills
            // and temporary experts always seat their chosen experts.
            const bool seats = (r.kind == DrawKind::Manual && r.outcome == kConfirmed)
                               || ((r.kind == DrawKind::Random || r.kind == DrawKind::Roll) && r.outcome == kConfirmed)
                               || r.kind == DrawKind::Confirm || r.kind == DrawKind::Fill
                               || r.kind == DrawKind::Temporary;
            if (seats)
                for (const QString& e : r.chosen) {
                    if (!seated.contains(e))
                        seated << e;
                    everSeated.insert(e);
                }
            // A removal takes an expert off the current list but not off everSeated.
            if (r.kind == DrawKind::Removal)
                for (const QString& e : r.chosen)
                    seated.removeAll(e);
            // Only a current-format save of this very project writes experts; a save reached here
            // through a claim carries another project's Id.
            if (r.kind == DrawKind::Saved && !r.format.isEmpty() && r.projectId == id) {
                currentSave = true;
                for (const QString& e : r.chosen) {
                    if (!written.contains(e))
                        written << e;
                    // The expert must already be seated by earlier records at the time of the
                    // save.
                    if (!seated.contains(e))
                        c.problems << QStringLiteral("项目 %1 的建项记录 %2 写入了专家 %3，但没有抽取记录使其入选")
                                          .arg(id, r.id, e);
                }
            }
        }
        const QStringList held = linked.value(id);
        const QSet<QString> heldSet(held.begin(), held.end());
        // With a current save, the link rows and the written experts must match in both
        // directions.
        if (currentSave) {
            for (const QString& e : held)
                if (!written.contains(e))
                    c.problems << QStringLiteral("项目 %1 的专家名单中有专家 %2，但没有抽取记录").arg(id, e);
            for (const QString& e : written)
                if (!heldSet.contains(e))
                    c.problems << QStringLiteral("项目 %1 记录在案的专家 %2 不在项目的专家名单中").arg(id, e);
        } else if (anyRecord || (firstCovered > 0 && id.toLongLong() > firstCovered)) {
            // Records of the first format (or none where they were due):
            // every expert on the panel must have been seated by a record.
            for (const QString& e : held)
                if (!everSeated.contains(e))
                    c.problems << QStringLiteral("项目 %1 的专家名单中有专家 %2，但没有抽取记录").arg(id, e);
        } else if (!held.isEmpty()) {
            // Only a project that has links, no records and an Id not above firstCovered is
            // uncovered; one with no links stays covered with no problems.
            c.covered = false;
        }
        // Two saves writing the same unseated expert would otherwise give the same message twice.
        c.problems.removeDuplicates();
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<RecordCheck> checksOf(const std::vector<RecordCheck>& all, const QStringList& ids) {
    // The result keeps the order of `all`; Ids with no check are simply left out.
    const QSet<QString> wanted(ids.begin(), ids.end());
    std::vector<RecordCheck> out;
    for (const RecordCheck& c : all)
        if (wanted.contains(c.id))
            out.push_back(c);
    return out;
}

} // namespace rules::draws
