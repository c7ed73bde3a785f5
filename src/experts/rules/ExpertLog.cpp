#include "experts/rules/ExpertLog.h"

#include "data/ValueHelpers.h"
#include "rules/Attempt.h"

namespace rules::experts {

void addLogRows(data::Work& work, const QStringList& expertIds, const QString& event) {
    const data::TableDef& log = data::tables::linkExpertSeldel;
    qint64 next = work.highestId(log) + 1;
    const QString now = data::storedTime();
    data::RowInserter insert = work.inserter(log);
    for (const QString& expert : expertIds)
        insert.add({QString::number(next++).rightJustified(log.idWidth, QLatin1Char('0')), expert, now, event});
}

Outcome writeLog(data::DataStore& store, const QStringList& expertIds, const QString& event,
                 const std::function<void(data::Work&)>& more) {
    const Outcome written = attempt([&] {
        data::Work work(store);
        addLogRows(work, expertIds, event);
        if (more)
            more(work);
        work.commit();
        return Outcome::done();
    });
    return written.failed() ? Outcome::failed(kLogError) : written;
}

} // namespace rules::experts
