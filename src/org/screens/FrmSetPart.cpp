/*
 * Builds the table that makes the shared list-and-edit screen the department screen. Name, manager
 * and memo text inputs go to addDepartment when nothing is chosen, and to modifyDepartment for the
 * record chosen by "[修改]". Each row's "[删除]" calls deleteDepartment.
 */
#include "org/screens/FrmSetPart.h"

#include "org/rules/OrgRules.h"

namespace org {

namespace {

ListEditTable departments() {
    ListEditTable t;
    t.screen = QStringLiteral("frmSetPart");
    t.title = QStringLiteral("部门设置");
    t.records = &data::tables::orgDepartment; // columns Id, Name, Manage, Memo are its first four fields
    t.kind = QStringLiteral("部门");
    t.header = QStringLiteral(
        "   序号        部门名           部门主管                                备注                                  操作");
    // Four stretches give the list four columns, the column count ListEditScreen derives from this
    // size.
    t.columnStretch = {1, 3, 3, 6};
    t.fields = {
        EditField::text("name", "Name", "txtPartName", "labPartName", "部门名", 0, 0),
        EditField::text("manage", "Manage", "txtManage", "labManage", "部门主管", 0, 1),
        EditField::text("memo", "Memo", "txtMemo", "labMemo", "备注", 1, 0, 2),
    };
    // Two pairs per frame row. The memo on row 1 spans both pairs, and cmdAddUpd takes column 4 of
    // that row, beyond the pairs' four columns.
    t.pairStretch = {1, 1};
    t.buttonRow = 1;
    t.buttonColumn = 4;
    // The text boxes keep what was typed after a save.
    t.emptiesTexts = false;
    // Only deleting the department being modified ends the modification.
    t.anyDeletionEndsModify = false;
    t.save = [](data::DataStore& store, const QString& id, const QStringList& loaded, const FieldValues& v) {
        const rules::org::Department d{v.value(QStringLiteral("name")), v.value(QStringLiteral("manage")),
                                       v.value(QStringLiteral("memo"))};
        return id.isEmpty() ? rules::org::addDepartment(store, d) : rules::org::modifyDepartment(store, id, d, loaded);
    };
    t.remove = &rules::org::deleteDepartment;
    return t;
}

} // namespace

FrmSetPart::FrmSetPart(shell::Session& s, QWidget* parent) : ListEditScreen(s, departments(), parent) {}

} // namespace org
