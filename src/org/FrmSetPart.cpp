/*
 * Builds the department screen as a table description handed to the shared list-and-edit screen.
 * The description gives four list columns with [修改] and [删除], three text fields keyed name, manage
 * and memo, and the rules that save and delete. The save callback sends an empty Id to
 * addDepartment and any other Id to modifyDepartment. Deletion goes to deleteDepartment, which
 * refuses while staff still belong to the department.
 */
#include "org/FrmSetPart.h"

#include "rules/OrgRules.h"

namespace org {

namespace {

ListEditTable departments() {
    using Kind = EditField::Kind;
    ListEditTable t;
    t.screen = QStringLiteral("frmSetPart");
    t.title = QStringLiteral("部门设置");
    t.records = &data::tables::orgDepartment; // columns Id, Name, Manage, Memo are its first four fields
    t.list.columns = 4;
    t.list.op1 = QStringLiteral("[修改]");
    t.list.op2 = QStringLiteral("[删除]");
    t.list.header = QStringLiteral(
        "   序号        部门名           部门主管                                备注                                  操作");
    t.list.stretch = {1, 3, 3, 6};
    t.fields = {
        {QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("txtPartName"), QStringLiteral("labPartName"),
         QStringLiteral("部门名"), Kind::Text, 0, 0},
        {QStringLiteral("manage"), QStringLiteral("Manage"), QStringLiteral("txtManage"), QStringLiteral("labManage"),
         QStringLiteral("部门主管"), Kind::Text, 0, 1},
        {QStringLiteral("memo"), QStringLiteral("Memo"), QStringLiteral("txtMemo"), QStringLiteral("labMemo"),
         QStringLiteral("备注"), Kind::Text, 1, 0, 2},
    };
    t.pairStretch = {1, 1};
    t.buttonRow = 1;
    t.buttonColumn = 4;
    // The text boxes keep what was typed after a save.
    t.emptiesTexts = false;
    t.anyDeletionEndsModify = false;
    // The keys read from `v` are the first members of the field entries above, so renaming one
    // there needs the same change here.
    t.save = [](data::DataStore& store, const QString& id, const FieldValues& v) {
        const rules::org::Department d{v.value(QStringLiteral("name")), v.value(QStringLiteral("manage")),
                                       v.value(QStringLiteral("memo"))};
        return id.isEmpty() ? rules::org::addDepartment(store, d) : rules::org::modifyDepartment(store, id, d);
    };
    t.remove = &rules::org::deleteDepartment;
    return t;
}

} // namespace

FrmSetPart::FrmSetPart(shell::Session& s, QWidget* parent) : ListEditScreen(s, departments(), parent) {}

} // namespace org
