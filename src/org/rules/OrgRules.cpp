/*
 * Implements the department, staff and expert category rules: each public rule checks its input,
 * then writes through saveRow or its own data::Work. saveRow calls write, which inserts under the
 * table's next Id when the Id is empty and otherwise updates the row only while it still holds
 * `loaded`. Only a Done edit is committed; Gone and Changed become refusals. Deleting a category
 * also renumbers the category codes stored with the experts.
 */
#include "org/rules/OrgRules.h"
#include "org/rules/OrgAccountRules.h"

#include "data/ValueHelpers.h"
#include "rules/Attempt.h"
#include "rules/Validation.h"

#include <algorithm>

namespace rules::org {

namespace {

const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");
const QString kMemo = QStringLiteral("Memo");
const QString kTypeId = QStringLiteral("type_Id");

QString savedText(bool modifying) { return modifying ? QStringLiteral("修改成功。") : QStringLiteral("增加成功。"); }

// Inserts `values` (without the Id) under the next Id of `table` in the
// file, or sets them on the row `id` while it still holds `loaded` (the row
// as the screen showed it; empty: whatever it holds).
data::EditResult write(data::Work& work, const data::TableDef& table, const QString& id, const QStringList& values,
                       const QStringList& loaded) {
    if (id.isEmpty()) {
        // The next Id is taken inside the work at insert time, not from anything the screen holds.
        work.insert(table, QStringList{work.nextId(table)} + values);
        return data::EditResult::Done;
    }
    data::Criteria set;
    // Values pair with fields from index 1, since field 0 is the Id: for a department, {name,
    // manage, memo} set Name, Manage and Memo.
    for (qsizetype i = 0; i < values.size(); ++i)
        set.push_back({table.fields[size_t(i + 1)].name, values.at(i)});
    return work.updateLoaded(table, id, loaded, set);
}

// Writes one row in one piece of work; a refused edit reads the table anew,
// so the screen shows what is stored.
Outcome saveRow(data::DataStore& store, const data::TableDef& table, const QString& id, const QStringList& values,
                const QStringList& loaded, const QString& doneText) {
    return attempt([&] {
        data::EditResult edit;
        {
            // The work lives in the inner block, so it has ended before the table is read anew on
            // a Changed result.
            data::Work work(store);
            edit = write(work, table, id, values, loaded);
            if (edit == data::EditResult::Done)
                work.commit();
        }
        if (edit == data::EditResult::Gone)
            return noMatchingRecord();
        if (edit == data::EditResult::Changed) {
            store.catchUp({table.name});
            return Outcome::forbidden(kChangedByOthers);
        }
        return Outcome::done(doneText);
    });
}

// Removes the row `id` of `table`; false when it is gone.
bool removeRow(data::Work& work, const data::TableDef& table, const QString& id) {
    return work.remove(table, {{kId, id}}) > 0;
}

// ---- departments ----

Outcome saveDepartment(data::DataStore& store, const QString& id, const Department& department,
                       const QStringList& loaded) {
    const data::TableDef& table = data::tables::orgDepartment;
    const QString name = department.name.trimmed();
    if (name.isEmpty())
        return Outcome::refused(QStringLiteral("请输入部门名！"), QStringLiteral("name"));
    // Compare what will be stored: a long name is kept cut to its field.
    const QString stored = data::ClipText(name, table.byteLimitOf(kName));
    const data::CachedTable& departments = store.orgDepartment;
    const QString currentName = id.isEmpty() ? QString() : departments.lookup(kId, id, kName);
    // A duplicate is refused when adding, or when modifying to a name other than the row's own;
    // keeping the same name passes. Both sides are compared after clipping, so two long names that
    // share their first limit bytes count as the same.
    if (departments.find(kName, stored) >= 0 && (id.isEmpty() || stored != currentName))
        return Outcome::refused(QStringLiteral("此部门名已经存在，请输入新的部门名！"), QStringLiteral("name"));
    // An empty head or memo is stored as a blank by orBlank; the done text is the stored, possibly
    // clipped, name followed by 增加成功。 or 修改成功。
    return saveRow(store, table, id, {stored, data::orBlank(department.manage), data::orBlank(department.memo)}, loaded,
                   stored + savedText(!id.isEmpty()));
}

// ---- staff ----

Outcome saveStaff(data::DataStore& store, const QString& id, const StaffMember& member, const QStringList& loaded) {
    const struct {
        const QString& value;
        const char* input;
        const char* message;
    } required[] = {
        {member.name, "name", "请输入姓名！"},   {member.sex, "sex", "请输入性别！"},
        {member.age, "age", "请输入年龄！"},     {member.department, "department", "请输入所属部门！"},
        {member.title, "title", "请输入职称！"},
    };
    // The required values are checked in array order, so with both name and age empty the refusal
    // is 请输入姓名！.
    for (const auto& r : required)
        if (r.value.trimmed().isEmpty())
            return Outcome::refused(QString::fromUtf8(r.message), QString::fromLatin1(r.input));
    const struct {
        const QString& value;
        const char* input;
        const char* caption;
        QString problem;
    } typed[] = {
        {member.sex, "sex", "性别", sexProblem(member.sex)},
        {member.age, "age", "年龄", wholeNumberProblem(member.age, kMinStaffAge, kMaxStaffAge)},
        {member.mobile, "mobile", "手机号码", mobileProblem(member.mobile)},
    };
    // Each problem text was computed for all three values before this loop; refuseTyped decides
    // from it whether to refuse, and the first refusal stops the save.
    for (const auto& t : typed)
        if (Outcome checked =
                refuseTyped(QString::fromUtf8(t.caption), t.value, t.problem, QString::fromLatin1(t.input));
            !checked.ok())
            return checked;
    // In the table's field order after the Id; optional values empty are stored as " ".
    return saveRow(store, data::tables::orgUser, id,
                   {member.name.trimmed(), member.sex.trimmed(), member.age.trimmed(), member.department.trimmed(),
                    member.title.trimmed(), data::orBlank(member.telephone), data::orBlank(member.email),
                    data::orBlank(mobileDigits(member.mobile)), data::orBlank(member.address)},
                   loaded, savedText(!id.isEmpty()));
}

// ---- expert categories ----

Outcome saveCategory(data::DataStore& store, const QString& id, const Category& category, const QStringList& loaded) {
    const QString name = category.name.trimmed();
    if (name.isEmpty())
        return Outcome::refused(QStringLiteral("请输入专家类别！"), QStringLiteral("name"));
    return saveRow(store, data::tables::expertType, id, {name, data::orBlank(category.memo)}, loaded,
                   savedText(!id.isEmpty()));
}

} // namespace

Outcome noMatchingRecord() { return Outcome::forbidden(QStringLiteral("没有匹配的记录！")); }

Outcome addDepartment(data::DataStore& store, const Department& department) {
    return saveDepartment(store, QString(), department, {});
}

Outcome modifyDepartment(data::DataStore& store, const QString& id, const Department& department,
                         const QStringList& loaded) {
    return saveDepartment(store, id, department, loaded);
}

Outcome deleteDepartment(data::DataStore& store, const QString& id) {
    // Membership is checked in the staff cache before any work starts.
    if (store.orgUser.find(QStringLiteral("depart_id"), id) >= 0)
        return Outcome::forbidden(QStringLiteral("请先删除此部门内的员工后在删除此部门。"));
    return attempt([&] {
        data::Work work(store);
        if (!removeRow(work, data::tables::orgDepartment, id))
            return noMatchingRecord();
        work.commit();
        return Outcome::done();
    });
}

Outcome addStaff(data::DataStore& store, const StaffMember& member) { return saveStaff(store, QString(), member, {}); }

Outcome modifyStaff(data::DataStore& store, const QString& id, const StaffMember& member, const QStringList& loaded) {
    return saveStaff(store, id, member, loaded);
}

Outcome deleteStaff(data::DataStore& store, const QString& id) {
    return attempt([&] {
        data::Work work(store);
        if (!removeRow(work, data::tables::orgUser, id))
            return noMatchingRecord();
        // The result is ignored: a staff member without an account is still deleted, and one with
        // an account loses it in the same commit.
        removeAccount(work, store, id);
        work.commit();
        return Outcome::done();
    });
}

Outcome addCategory(data::DataStore& store, const Category& category) {
    return saveCategory(store, QString(), category, {});
}

Outcome modifyCategory(data::DataStore& store, const QString& id, const Category& category, const QStringList& loaded) {
    return saveCategory(store, id, category, loaded);
}

Outcome deleteCategory(data::DataStore& store, const QString& id) {
    const qsizetype position = store.expertType.find(kId, id);
    if (position < 0)
        return noMatchingRecord();
    // A category's code is its 1-based position in the cached table, so the row at position 2 has
    // code 3.
    const qsizetype code = position + 1;
    return attempt([&] {
        data::Work work(store);
        qsizetype users = 0;
        std::vector<std::pair<qsizetype, QString>> later; // numeric code, stored text
        // The file's experts are counted by stored type code, and codeNumber turns each stored
        // text into its number. Deleting code 3 with experts at 3, 4 and 5 counts the 3s as users
        // and keeps 4 and 5 for renumbering.
        for (const auto& [stored, rows] : work.countBy(data::tables::expertMsg, kTypeId)) {
            const qsizetype n = data::codeNumber(stored);
            if (n == code)
                users += rows;
            else if (n > code)
                later.emplace_back(n, stored);
        }
        // Any expert still using the category refuses the deletion, and the work ends uncommitted.
        if (users > 0)
            return Outcome::forbidden(
                QStringLiteral("此专家类别下还有%1位专家，请先修改这些专家的专家类别后再删除此类别。").arg(users));
        if (!removeRow(work, data::tables::expertType, id))
            return noMatchingRecord();
        // Every later category moves up one position; its experts follow it.
        // Lowest codes first, so a moved code never meets one still to move.
        std::sort(later.begin(), later.end());
        // Each stored text is matched exactly, so every expert with that code gets the code one
        // lower; with codes 4 and 5, 4 becomes 3 before 5 becomes 4.
        for (const auto& [n, stored] : later)
            work.update(data::tables::expertMsg, {{kTypeId, stored}}, {{kTypeId, data::PositionCode(n - 1, 4)}});
        work.commit();
        return Outcome::done();
    });
}

} // namespace rules::org
