#pragma once
// What the project screens write and the rows they show: saving a project
// with its drawn experts, completing an unfinished one, logging draws and
// removals, and the project rows of the list and the search.

#include "data/DataStore.h"
#include "lists/WorkingList.h"
#include "shell/Session.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace projects {

inline const QString kDrawn = QStringLiteral("被抽取");
inline const QString kRemoved = QStringLiteral("被删除");
inline const QString kLogError = QStringLiteral("系统错误。\n可能由于专家详细日志表中记录太多，请及时清理没用的记录。");

// Row of an expert in the register cache by its Id, or -1. The register is
// kept in numeric Id order, so this is a binary search.
qsizetype findExpertRow(const data::CachedTable& experts, const QString& id);

// Stores a new project (the eleven values after Id) and one link row per drawn
// expert in one piece of work, then reloads the project and link caches.
// Returns the new project's Id. Throws data::DbError.
QString saveNewProject(data::DataStore& store, const QStringList& values, const rules::DrawnList& drawn);

// Marks a stored project "完成" and adds the link rows, in one piece of work.
// False (and nothing written) when the project is no longer stored.
bool completeProject(data::DataStore& store, const QString& projectId, const rules::DrawnList& drawn);

// Writes one log row per expert in one piece of work, then appends the rows
// to the cached log. Returns the rows written. Throws data::DbError.
std::vector<QStringList> writeLogRows(data::DataStore& store, const QStringList& expertIds, const QString& event);

// Names of staff and departments by Id, for showing many project rows.
struct NameIndex {
    QHash<QString, QString> staff;
    QHash<QString, QString> departments;
    static NameIndex of(const data::DataStore& store);
};

// Project search criteria; an empty text does not filter.
struct ProjectCriteria {
    QString name; // matched as *name*
    QString section; // *section*
    QString client; // *client*
    QString creatorName; // *creator*
    QString departmentId; // equal
    QString status; // equal
};

// Row numbers of the cached projects that meet the criteria, in cache order.
std::vector<qsizetype> findProjects(const data::DataStore& store, const NameIndex& names, const ProjectCriteria& c);

// The project rows as the lists show them: Id, name, section, creation date,
// creator name, manager, department name, status, and with `newStatus` the
// new-status column.
lists::WorkingList projectRows(const data::DataStore& store, std::vector<qsizetype> rows, bool newStatus);

// The experts stored for a project (details screen): Id, name, sex, province,
// field of work, title, status, nature, stars; link order, unknown experts skipped.
std::vector<QStringList> projectExperts(const data::DataStore& store, const QString& projectId);

} // namespace projects
