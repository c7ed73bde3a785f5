#pragma once
// Changes to projects and their drawn experts: saving a new project with its
// experts, completing one saved without experts, logging experts as drawn or
// removed, the number a random draw asks for, and withdrawing projects. Each
// with its checks and in one piece of work.

#include "data/DataStore.h"
#include "rules/Actor.h"
#include "rules/DrawnExpert.h"
#include "experts/rules/ExpertLog.h"
#include "rules/Outcome.h"

#include <QStringList>

namespace rules::projects {

// What the user is told when the log of draws and removals cannot be written.
using experts::kLogError;
// The inputs refusals name.
inline const QString kNameInput = QStringLiteral("name");

// What the project editor holds, each text trimmed.
struct ProjectEntry {
    QString name{};
    QString section{};
    QString client{};
    QString createTime{};
    QString finishTime{};
    QString status{};
    QString creator{}; // the operator's account; empty when he has no staff name
    QString manager{}; // by name
    QString departmentId{}; // empty when no department is chosen
    QString description{};
    QStringList bidders{}; // the bidding companies, one each, trimmed
    QString draft{}; // the token the project's draws carry while it is unsaved
};

// The bidding companies stored for a project, one per line of the text typed.
QStringList storedBidders(const data::DataStore& store, const QString& projectId);
QStringList biddersOf(const QString& typed);

// The eleven project_msg values after Id: empty texts as " ", no department
// as "0000", and NewStatus "完成" when experts are drawn, else "未完成".
QStringList projectRecord(const ProjectEntry& entry, bool expertsDrawn);

// Stores a new project numbered after the last cached one, one link row per
// drawn expert, its bidding companies, and a record that claims the draws
// made for it while unsaved, in one piece of work (the caches follow the
// commit): done with "增加成功。" and the new project's Id. Refused without a
// name.
Result<QString> saveNewProject(data::DataStore& store, const ProjectEntry& entry, const DrawnList& drawn);

// Completes the stored project `projectId` (shown under `shownName`) with the
// experts drawn for it: NewStatus "完成", their link rows and the bidding
// companies typed on the screen in one piece of work: done with "增加成功。".
// Forbidden
// unless a project manager asks; refused without a name or without a drawn
// expert; forbidden when the project is no longer stored.
Outcome completeProject(data::DataStore& store, const Actor& actor, const QString& projectId, const QString& shownName,
                        const DrawnList& drawn, const QStringList& bidders = {});

// Logs the experts picked in the drawing as "被抽取", one row each, in one
// piece of work. Refused when none is picked; failed with kLogError when the
// log cannot be written.
Outcome logDrawn(data::DataStore& store, const DrawnList& picked);
// Takes the expert at `row` off a drawn-expert list and logs him as
// "被删除"; failed with kLogError (and the list kept) when the log cannot be
// written. A row not on the list changes nothing.
Outcome removeDrawn(data::DataStore& store, DrawnList& drawn, qsizetype row);

// Only project managers complete and withdraw projects.
bool mayManageProjects(const Actor& actor);
inline QString managerOnlyText() { return QStringLiteral("您没有此权限！\n只有项目经理才有操作此项的权限。"); }

// Whether the projects `ids` may be withdrawn, checked before the user is
// asked to confirm: only a project manager, at least one project, and only
// projects he created.
Outcome checkWithdrawal(const data::DataStore& store, const Actor& actor, const QStringList& ids);
// Marks the projects "已撤项", all of them or none; forbidden
// ("没有匹配的记录！") when one is no longer stored, when the projects are
// read anew, so the list shows what the file holds.
Outcome withdrawProjects(data::DataStore& store, const Actor& actor, const QStringList& ids);

} // namespace rules::projects
