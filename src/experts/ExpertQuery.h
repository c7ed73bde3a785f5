#pragma once
// Filters over the cached experts. They return row numbers into the cache
// snapshot they were given; the working lists read the shown values from that
// snapshot on demand, so a filter over the whole register copies nothing.

#include "data/DataStore.h"
#include "lists/WorkingList.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace experts {

using RowNumbers = std::vector<qsizetype>;

inline QString allItem() { return QStringLiteral("全部"); }

// The expert list's filter: names containing `name` (wildcards work, "*" +
// name + "*"), and `status` unless it is "全部". Empty name: every name.
RowNumbers filterExperts(const data::CachedTable& experts, const QString& name, const QString& status);

// The twelve criteria of the advanced search, in their order.
enum Criterion {
    CName, CStatus, CNature, CStar, CSex, CDegree, CArea, CProvince, CCategory, CEvalType, CIndustry, CTitle,
    CriterionCount
};
// A criterion text that no expert meets (the search starts with it everywhere).
inline QString noRecord() { return QStringLiteral("NoRecord"); }
// Criteria texts by number; an empty text sets no criterion. CStar holds the
// chosen level "0".."4" (one star and above .. five stars); CName the name
// part; the others the text or code an expert's field must equal.
RowNumbers searchExperts(const data::CachedTable& experts, const QStringList& criteria);
// The expert_msg field a criterion compares.
QString criterionField(int criterion);

// The rows of the expert list and the search: Id, Name, Sex, province name,
// field of work, title name, Status, Is_temp, star_number.
lists::WorkingList expertWorkingList(const data::DataStore& store, RowNumbers rows);

// The cached link_pro_appraise rows of an expert, in cache order.
RowNumbers participationLinks(const data::CachedTable& links, const QString& expertId);
// The participation rows: project Id, name, section, creation time, creator's
// name, manager, department name, status. Links to projects not in the cache
// give no row.
lists::WorkingList participationList(const data::DataStore& store, const QString& expertId);

} // namespace experts
