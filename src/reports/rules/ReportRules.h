#pragma once
// The writes of the evaluation and log screens: archiving a project (grades,
// comments, stars and "已归档" in one piece of work) and deleting rows of the
// expert log.

#include "data/DataStore.h"
#include "rules/Outcome.h"

#include <QStringList>
#include <vector>

namespace rules::reports {

// The status of an archived project.
inline QString archivedStatus() { return QStringLiteral("已归档"); }

// One drawn expert of a project with the values given to him at archiving.
struct Evaluation {
    QString linkUserId; // User_Id of the link row
    QString expertId; // empty when the expert is no longer registered
    QString name;
    QString grade; // "01", "02", ...
    QString star; // "1".."5", empty when his rating is none of the five
    QString comment;
};

// The project's drawn experts in link order, with their stored grades
// ("01" when none), comments and the position of their star rating.
std::vector<Evaluation> evaluations(const data::DataStore& store, const QString& projectId);

// Whether the project may be opened for archiving: it must exist and its
// experts must have been drawn.
Outcome checkArchivable(const data::DataStore& store, const QString& projectId);

// The first evaluation without a comment, -1 when every expert has one.
qsizetype firstUnevaluated(const std::vector<Evaluation>& evaluations);

struct ArchiveInput {
    QString projectId;
    std::vector<Evaluation> evaluations;
};

// Stores every grade and comment, the stars of the experts still registered
// and the status "已归档", or nothing: refused (input "comment") while an
// expert has no comment, forbidden when a row is gone. Reloads the link,
// expert and project caches; done with "归档成功。".
Outcome archiveProject(data::DataStore& store, const ArchiveInput& input);

// Deletion of log rows by Id: refused without any row (asked before the
// confirmation), forbidden when a row is gone (then none is deleted).
// Reloads the log cache; done without a message.
Outcome checkLogDeletion(const QStringList& ids);
Outcome deleteLogRows(data::DataStore& store, const QStringList& ids);

} // namespace rules::reports
