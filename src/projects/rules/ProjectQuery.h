#pragma once
// What the project screens read: the register row of a drawn expert, the
// projects that meet the search criteria, and the experts stored for a
// project.

#include "data/DataStore.h"
#include "experts/rules/ExpertQuery.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace rules::projects {

using experts::findExpertRow;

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

// The experts stored for a project (details screen): Id, name, sex, province,
// field of work, title, status, nature, stars; link order, unknown experts skipped.
std::vector<QStringList> projectExperts(const data::DataStore& store, const QString& projectId);

} // namespace rules::projects
