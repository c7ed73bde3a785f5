#pragma once
// Changes to the expert register: adding an expert, adding a temporary expert
// drawn at once for a project, changing an expert and deleting experts, each
// with the rights it needs and in one piece of work.

#include "data/DataStore.h"
#include "rules/Actor.h"
#include "rules/DrawnExpert.h"
#include "experts/rules/ExpertFields.h"
#include "rules/Outcome.h"

#include <QStringList>

#include <functional>

namespace rules::experts {

// Administrators may change and delete experts; project managers may add them.
bool mayChangeExperts(const Actor& actor);
bool mayAddExperts(const Actor& actor);
inline QString noRightText() { return QStringLiteral("您没有此操作的权限！"); }

// The input a refusal about the expert's name names.
inline const QString kNameInput = QStringLiteral("name");

// The choices the editor requires: status, nature (not for a temporary
// expert, whose nature is fixed), sex, and the province once an area is
// chosen. Refused with "请选择专家状态！" and the like, about the list's object
// name. The other lists may stay empty.
Outcome checkChoices(const ExpertEntry& entry, bool temporary);

// Every save of an entry checks, after the right and the name: the
// choices above when the entry comes from the editor; the texts' lengths; the birth date (a date, see rules::birthDateProblem), the
// graduation date (a date not in the future) and the mobile number (see
// rules::mobileProblem), each refused about its box's object name; and
// that the entry does not describe another expert of the register by the
// import's rule (same name and mobile number, or same name, birth date and
// company), refused naming that expert's Id (input kNameInput).

// Stores the entry as a new expert numbered above every expert Id ever
// named (the register, projects, the log and the draw records: see
// data::Work::nextExpertId), so that no Id of someone deleted is given to
// another person: done with "增加成功。专家“<name>”的编号为 <Id>。".
// Forbidden without the right; refused without a name (input kNameInput)
// or for the checks above.
Outcome addExpert(data::DataStore& store, const Actor& actor, const ExpertEntry& entry);

// The same for a temporary expert ("临时" whatever the entry says), stored
// together with his "被抽取" log row, and what `alsoWrite` writes for him
// (the draw record that seats him), or not at all; he then joins `drawn`,
// the drawn-expert list of the project being edited.
using AlsoWrite = std::function<void(data::Work&, const QString& expertId)>;
Outcome addTemporaryExpert(data::DataStore& store, const Actor& actor, const ExpertEntry& entry, DrawnList& drawn,
                           const AlsoWrite& alsoWrite = {});

// Stores the entry over the expert `id` (registration date today): done with
// "修改成功。". Forbidden without the right or
// when the expert is no longer stored ("没有匹配的记录！"); refused without a
// name.
// `loaded` is the expert's row as the editor showed it: when someone else
// saved the expert since, nothing is written and the edit is refused with
// kChangedByOthers (the register is read anew). Empty: no such check.
Outcome modifyExpert(data::DataStore& store, const Actor& actor, const QString& id, const ExpertEntry& entry,
                     const QStringList& loaded = {});

// Whether the experts `ids` may be deleted, checked before the user is asked
// to confirm: forbidden without the right, refused when none is chosen.
Outcome checkDeletion(const Actor& actor, const QStringList& ids);
// Deletes the experts and all their evaluation links, all of them or none;
// their log rows stay. Forbidden ("没有匹配的记录！") when one of them is no
// longer stored, when the register and the links are read anew, so the list
// shows what the file holds.
Outcome deleteExperts(data::DataStore& store, const Actor& actor, const QStringList& ids);

} // namespace rules::experts
