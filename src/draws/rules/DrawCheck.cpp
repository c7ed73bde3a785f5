#include "draws/rules/DrawCheck.h"

#include "draws/rules/DrawStream.h"

#include <QHash>
#include <QSet>

namespace rules::draws {

namespace {
QString shortIds(const QStringList& ids) {
    const qsizetype shown = 8;
    QString text = ids.mid(0, shown).join(QLatin1Char(','));
    if (ids.size() > shown)
        text += QStringLiteral("…（共 %1 人）").arg(ids.size());
    return text.isEmpty() ? QStringLiteral("（空）") : text;
}

bool subsetOf(const QStringList& part, const QStringList& whole) {
    const QSet<QString> w(whole.begin(), whole.end());
    for (const QString& id : part)
        if (!w.contains(id))
            return false;
    return true;
}
} // namespace

QStringList replayResult(const DrawRecord& r, QStringList& problems) {
    const std::optional<Seed> seed = seedFromHex(r.seed);
    if (!seed) {
        problems << QStringLiteral("种子“%1”不是 64 位十六进制数").arg(r.seed);
        return {};
    }
    DrawStream stream(*seed);
    const auto n = qint64(r.pool.size());
    if (r.kind == DrawKind::Roll) {
        if (r.ticks <= 0 || n == 0)
            return {};
        qint64 index = 0;
        for (qint64 t = 0; t < r.ticks; ++t)
            index = stream.below(n);
        return {r.pool.at(qsizetype(index))};
    }
    if (r.wanted >= n)
        return r.pool;
    QStringList out;
    for (std::int64_t p : drawPositions(n, r.wanted + r.alternates, stream))
        out << r.pool.at(qsizetype(p));
    return out;
}

std::vector<RecordCheck> checkRecords(const data::CachedTable& stored) {
    std::vector<RecordCheck> out;
    out.reserve(size_t(stored.count()));
    QString previousHash = chainStart();
    qint64 previousId = 0;
    QHash<QString, DrawRecord> byId;
    QHash<QString, qint64> lastFillPlace; // per source draw
    for (qsizetype row = 0; row < stored.count(); ++row) {
        const QStringList values = stored.row(row);
        const DrawRecord r = DrawRecord::fromValues(values);
        RecordCheck c{r.id, {}};
        QStringList& p = c.problems;
        if (hashOfValues(values) != r.hash)
            p << QStringLiteral("记录内容与其散列值不符（记录被修改过）");
        const qint64 number = r.id.toLongLong();
        if (number != previousId + 1)
            p << (previousId == 0
                      ? QStringLiteral("记录链不是从第 1 条开始（前面的记录被删除了）")
                      : QStringLiteral("与前一条记录 %1 之间缺少记录").arg(previousId, 6, 10, QLatin1Char('0')));
        if (r.prevHash != previousHash)
            p << QStringLiteral("与前一条记录的链接不符（前一条记录被修改或删除过）");
        if (!kindOf(values.value(5)))
            p << QStringLiteral("抽取类型“%1”无法识别").arg(values.value(5));

        const bool drawn = r.kind == DrawKind::Random || r.kind == DrawKind::Roll || r.kind == DrawKind::Manual;
        if (drawn && poolHashOf(r.pool) != r.poolHash)
            p << QStringLiteral("候选名单与其散列值不符（候选名单被修改过）");
        if (r.kind == DrawKind::Random || r.kind == DrawKind::Roll) {
            QStringList replayProblems;
            const QStringList replay = replayResult(r, replayProblems);
            p << replayProblems;
            if (replayProblems.isEmpty() && replay != r.result)
                p << QStringLiteral("按种子重算的结果为 %1，记录的结果为 %2").arg(shortIds(replay), shortIds(r.result));
            if (r.kind == DrawKind::Roll && !r.result.isEmpty() && r.stopped != r.result.value(0))
                p << QStringLiteral("停止时显示的编号 %1 与结果 %2 不符").arg(r.stopped, r.result.value(0));
            const QStringList takeable = r.kind == DrawKind::Random ? r.seats() : r.result;
            if (!subsetOf(r.chosen, takeable))
                p << QStringLiteral("选定的专家 %1 不在抽取结果中").arg(shortIds(r.chosen));
        }
        if (r.kind == DrawKind::Manual && !subsetOf(r.chosen, r.pool))
            p << QStringLiteral("选定的专家 %1 不在候选名单中").arg(shortIds(r.chosen));
        if (r.kind == DrawKind::Fill) {
            const QString sourceId = r.earlier.value(0);
            const auto source = byId.constFind(sourceId);
            if (source == byId.constEnd())
                p << QStringLiteral("递补所依据的抽取记录 %1 不存在").arg(sourceId);
            else {
                const QStringList alternates = source->alternateIds();
                const QString expected = alternates.value(qsizetype(r.wanted - 1));
                if (r.wanted < 1 || expected.isEmpty() || r.chosen != QStringList{expected})
                    p << QStringLiteral("递补的专家 %1 不是抽取记录 %2 的第 %3 名备选")
                             .arg(shortIds(r.chosen), sourceId)
                             .arg(r.wanted);
                if (r.wanted <= lastFillPlace.value(sourceId, 0))
                    p << QStringLiteral("备选专家没有按顺序递补");
                lastFillPlace[sourceId] = qMax(lastFillPlace.value(sourceId, 0), r.wanted);
            }
        }
        if (r.kind == DrawKind::Saved)
            for (const QString& id : r.earlier)
                if (!byId.contains(id))
                    p << QStringLiteral("所归属的抽取记录 %1 不存在").arg(id);
        byId.insert(r.id, r);
        previousHash = r.hash;
        previousId = number;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<RecordCheck> checksOf(const std::vector<RecordCheck>& all, const QStringList& ids) {
    const QSet<QString> wanted(ids.begin(), ids.end());
    std::vector<RecordCheck> out;
    for (const RecordCheck& c : all)
        if (wanted.contains(c.id))
            out.push_back(c);
    return out;
}

} // namespace rules::draws
