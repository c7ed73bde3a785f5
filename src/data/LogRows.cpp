/*
 * Numbers one log row per expert on from the highest identifier the work sees, all rows sharing
 * one timestamp and event.
 */
#include "data/LogRows.h"

#include "data/ValueHelpers.h"

namespace data {

std::vector<QStringList> newLogRows(Work& work, const QStringList& expertIds, const QString& event) {
    std::vector<QStringList> rows;
    qint64 next = work.highestId(tables::linkExpertSeldel) + 1;
    const QString now = storedTime();
    for (const QString& expert : expertIds)
        rows.push_back({QString::number(next++).rightJustified(6, QLatin1Char('0')), expert, now, event});
    return rows;
}

} // namespace data
