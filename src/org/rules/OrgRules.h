#pragma once
// The organisation's records: departments, staff and expert categories. Each
// rule checks the typed values, writes in one piece of work (the caches
// follow its commit) and returns what the screen shows. A refusal's input() is
// the name of the input member it is about ("name", "sex", ...). Texts are
// taken as typed; the rules trim them.

#include "data/DataStore.h"
#include "rules/Outcome.h"

namespace rules::org {

// The refusal when the row to change or delete is gone from the file.
Outcome noMatchingRecord();

// ---- departments ------------------------------------------------------------

struct Department {
    QString name;
    QString manage; // the department head
    QString memo;
};

// Adds a department with the next Id; its name must be new. Done with
// "<name>增加成功。".
Outcome addDepartment(data::DataStore& store, const Department& department);
// Changes the department `id`; its name must be its own or new. Done with
// "<name>修改成功。".
// `loaded`: the row as the screen showed it; refused with kChangedByOthers when
// someone else saved it since (empty: no such check).
Outcome modifyDepartment(data::DataStore& store, const QString& id, const Department& department,
                         const QStringList& loaded = {});
// Deletes a department that no staff member belongs to.
Outcome deleteDepartment(data::DataStore& store, const QString& id);

// ---- staff ------------------------------------------------------------------

struct StaffMember {
    QString name;
    QString sex;
    QString age;
    QString department; // org_department Id
    QString title; // resource_zhicheng Id
    QString telephone;
    QString mobile;
    QString email;
    QString address;
};

// The ages a staff member's age may give.
inline constexpr int kMinStaffAge = 16;
inline constexpr int kMaxStaffAge = 100;

// Every save of a staff member requires name, sex, age, department and
// title, in this order ("请输入姓名！" ...), then checks: sex "男" or "女",
// the age a whole number from kMinStaffAge to kMaxStaffAge, and the mobile
// number, when given, a real one (stored without the blanks and dashes
// typed in it); each refusal names the field and is about its input.

// Adds a staff member with the next Id ("增加成功。").
Outcome addStaff(data::DataStore& store, const StaffMember& member);
// Changes the staff member `id` ("修改成功。").
// `loaded`: the row as the screen showed it; refused with kChangedByOthers when
// someone else saved it since (empty: no such check).
Outcome modifyStaff(data::DataStore& store, const QString& id, const StaffMember& member,
                    const QStringList& loaded = {});
// Deletes the staff member together with his login account, if he has one:
// both go or neither.
Outcome deleteStaff(data::DataStore& store, const QString& id);

// ---- expert categories ------------------------------------------------------

struct Category {
    QString name;
    QString memo;
};

// Adds a category with the next Id, so at the last position ("增加成功。").
// Names need not be unique.
Outcome addCategory(data::DataStore& store, const Category& category);
// Changes the category `id` ("修改成功。").
// `loaded`: the row as the screen showed it; refused with kChangedByOthers when
// someone else saved it since (empty: no such check).
Outcome modifyCategory(data::DataStore& store, const QString& id, const Category& category,
                       const QStringList& loaded = {});
// Deletes a category no expert belongs to. Experts name their category by
// its 1-based position in Id order, so every later category's experts move
// one code down with it. The check reads the experts from the file, not
// from a cache that may not yet show what another program saved.
Outcome deleteCategory(data::DataStore& store, const QString& id);

} // namespace rules::org
