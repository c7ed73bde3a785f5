#pragma once
// The check of sealed draw records: for each record, its own hash, its link
// to the record before it, the hash of its pool, and for random draws and
// rolls the result rebuilt from the pool and the seed. A record is "一致"
// or the check says exactly what differs.

#include "data/CachedTable.h"
#include "draws/rules/DrawRecord.h"

#include <QStringList>
#include <vector>

namespace rules::draws {

inline const QString kConsistent = QStringLiteral("一致");

struct RecordCheck {
    QString id{};
    QStringList problems{}; // empty when the record is consistent
    bool ok() const { return problems.isEmpty(); }
    QString text() const { return ok() ? kConsistent : problems.join(QStringLiteral("；")); }
};

// What a random draw or roll of `record` gives when replayed from its pool
// and seed; the problems of the replay itself (a malformed seed) are added
// to `problems`.
QStringList replayResult(const DrawRecord& record, QStringList& problems);

// Checks every stored row of the draw_record table (in Id order). Where a
// row is missing from the chain, the row after it says so.
std::vector<RecordCheck> checkRecords(const data::CachedTable& stored);

// A project's experts held to its records: the experts the records seat
// (draws confirmed, fills, temporary experts, less removals) and write to
// the project ("建项" records) against its link rows.
struct PanelCheck {
    QString projectId{};
    QStringList problems{}; // empty when the panel agrees
    // False for a project made before its records were kept (no record
    // names it and no later project lacks them): nothing to hold it to.
    bool covered = true;
    bool ok() const { return problems.isEmpty(); }
};
std::vector<PanelCheck> checkPanels(const data::CachedTable& records, const data::CachedTable& projects,
                                    const data::CachedTable& links);

// The checks of the records whose Id is in `ids`, out of checkRecords().
std::vector<RecordCheck> checksOf(const std::vector<RecordCheck>& all, const QStringList& ids);

} // namespace rules::draws
