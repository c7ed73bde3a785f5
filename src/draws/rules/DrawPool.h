#pragma once
// The candidate pool of a draw: the enabled experts who meet the seven
// conditions, less those the avoidance rules set aside, with how many each
// rule excluded.

#include "data/DataStore.h"
#include "draws/rules/DrawCandidates.h"
#include "rules/DrawnExpert.h"

#include <QDateTime>
#include <QSet>
#include <QStringList>
#include <vector>

namespace rules::draws {

// The project a draw is for (see rules/DrawnExpert.h).
using DrawTarget = rules::DrawTarget;

struct DrawRecord;

// Which records are a project's: a saved project's own and those of the
// unsaved project its saving claimed, or an unsaved project's by its token.
// A project saved after its first draws keeps them, with their alternates.
class RecordOwner {
public:
    RecordOwner(const data::DataStore& store, DrawTarget target);
    // The same over the records of `records` (the cache or a read of them).
    RecordOwner(const data::CachedTable& records, DrawTarget target);
    bool owns(const DrawRecord& record) const;

private:
    DrawTarget m_target;
    QSet<QString> m_claimed; // Ids the project's saving claimed
};

struct Avoidance {
    QStringList companies{}; // client and bidders, as typed; blanks ignored
    int recentDays = 0; // experts drawn for another project within these days; 0 = off
    QStringList seated{}; // experts already seated on this project
};

// A company name as compared: trimmed, full-width forms folded to their
// half-width equivalents (NFKC), letters case-folded, inner spaces dropped.
QString companyKey(const QString& name);

struct Pool {
    std::vector<qsizetype> rows{}; // register rows, in register order
    QStringList ids{}; // their Ids
    qsizetype meetingConditions = 0; // before the avoidance rules
    qsizetype bySeated = 0;
    qsizetype byCompany = 0;
    qsizetype byRecent = 0;
};

// Experts drawn and kept for another project than `target` since `since`:
// the link rows of other projects created since then, and confirmed draws,
// fills and manual picks of other projects recorded since then.
QSet<QString> recentlyDrawn(const data::DataStore& store, const DrawTarget& target, const QDateTime& since);

// The pool: conditions first, then the rules in the order seated, company,
// recent; an expert set aside by one rule is counted there only.
Pool buildPool(const data::DataStore& store, const draws::DrawConditions& conditions, const DrawTarget& target,
               const Avoidance& avoidance, const QDateTime& now);

// The texts a record keeps: the conditions with names for codes ("无" when
// none), and the rules in force with the number each excluded.
QString describeConditions(const data::DataStore& store, const draws::DrawConditions& c);
QString describeAvoidance(const Avoidance& avoidance, const Pool& pool);

// The avoidance of a draw for `target`: its client and bidders, the experts
// already on `seated`, and the recent-days rule.
Avoidance avoidanceFor(const DrawTarget& target, const QStringList& seated, int recentDays);

} // namespace rules::draws
