/*
 * Writes rows to the draw and removal log, each batch in one piece of work that is committed only
 * after the log rows and whatever the caller's `more` adds. writeTakenLog first reads the register
 * inside that same work and refuses, writing nothing, when any expert is missing or not "启用"; the
 * Unavailable list it builds is also turned into the refusal text here. Both writers go through
 * logged, which keeps a database failure's own message only when its kind is known.
 */
#include "experts/rules/ExpertLog.h"

#include "data/ValueHelpers.h"
#include "rules/Attempt.h"

#include <QHash>
#include <optional>

namespace rules::experts {

void addLogRows(data::Work& work, const QStringList& expertIds, const QString& event) {
    const data::TableDef& log = data::tables::linkExpertSeldel;
    // Numbers continue from the highest stored identifier, zero-padded to the table's width:
    // highest 41, width 6 and two experts give "000042" and "000043".
    qint64 next = work.highestId(log) + 1;
    const QString now = data::storedTime();
    data::RowInserter insert = work.inserter(log);
    for (const QString& expert : expertIds)
        insert.add({QString::number(next++).rightJustified(log.idWidth, QLatin1Char('0')), expert, now, event});
}

namespace {
// Runs `write` as one piece of work; a failure of the database keeps its
// cause when it is one the user can act on.
Outcome logged(const std::function<Outcome()>& write) {
    // Set in the catch, and the error is rethrown, so attempt still turns it into a failed outcome
    // while the kind survives for the check below.
    std::optional<data::DbError::Kind> kind;
    const Outcome written = attempt([&] {
        try {
            return write();
        } catch (const data::DbError& e) {
            kind = e.kind();
            throw;
        }
    });
    // Success, or a DbError whose kind is not Other, is passed on; a failure with no DbError seen,
    // or one of kind Other, gets kLogError with attempt's detail.
    if (!written.failed() || (kind && *kind != data::DbError::Kind::Other))
        return written;
    return Outcome::failed(kLogError, written.detail());
}

const QString kEnabled = QStringLiteral("启用");
} // namespace

Outcome writeLog(data::DataStore& store, const QStringList& expertIds, const QString& event,
                 const std::function<void(data::Work&)>& more) {
    return logged([&] {
        data::Work work(store);
        addLogRows(work, expertIds, event);
        if (more)
            more(work);
        // Reached only when no step above threw.
        work.commit();
        return Outcome::done();
    });
}

std::vector<Unavailable> unavailableExperts(data::Work& work, const data::DataStore& store, const QStringList& ids) {
    QHash<QString, QStringList> held;
    for (QStringList& row : work.registerRows(ids))
        held.insert(row.at(0), std::move(row));
    std::vector<Unavailable> out;
    for (const QString& id : ids) {
        const auto it = held.constFind(id);
        if (it == held.cend()) {
            const qsizetype r = store.expertMsg.find(QStringLiteral("Id"), id);
            out.push_back({id, r >= 0 ? store.expertMsg.value(r, QStringLiteral("Name")).trimmed() : QString(), true, {}});
        } else if (it->at(2).trimmed() != kEnabled) {
            out.push_back({id, it->at(1).trimmed(), false, it->at(2).trimmed()});
        }
    }
    return out;
}

QString unavailableList(const std::vector<Unavailable>& experts) {
    QStringList parts;
    for (const Unavailable& u : experts) {
        const QString why = u.gone ? QStringLiteral("已不在专家库中")
                                   : QStringLiteral("已%1").arg(u.status.isEmpty() ? QStringLiteral("停用") : u.status);
        parts << (u.name.isEmpty() ? QStringLiteral("%1（%2）").arg(u.id, why)
                                   : QStringLiteral("%1（%2，%3）").arg(u.name, u.id, why));
    }
    return parts.join(QStringLiteral("、"));
}

QString unavailableText(const std::vector<Unavailable>& experts) {
    return QStringLiteral("以下专家已不在专家库中或已不是启用状态，不能参加评标：\n%1").arg(unavailableList(experts));
}

Outcome writeTakenLog(data::DataStore& store, const QStringList& expertIds, const QString& event,
                      const std::function<void(data::Work&)>& more, std::vector<Unavailable>* refusedOnes) {
    return logged([&] {
        data::Work work(store);
        if (std::vector<Unavailable> gone = unavailableExperts(work, store, expertIds); !gone.empty()) {
            const QString text = unavailableText(gone);
            if (refusedOnes)
                *refusedOnes = std::move(gone);
            return Outcome::refused(text);
        }
        addLogRows(work, expertIds, event);
        if (more)
            more(work);
        work.commit();
        return Outcome::done();
    });
}

} // namespace rules::experts
