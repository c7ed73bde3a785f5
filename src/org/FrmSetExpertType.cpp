/*
 * Describes the expert-category screen to the shared list-and-edit screen. The description gives
 * the table it lists and edits, the list's columns, captions and widths, the name and memo inputs
 * and their places, and the rule calls that add, change and delete a category.
 */
#include "org/FrmSetExpertType.h"

#include "rules/OrgRules.h"

namespace org {

namespace {

ListEditTable categories() {
    using Kind = EditField::Kind;
    ListEditTable t;
    t.screen = QStringLiteral("frmSetExpertType");
    t.title = QStringLiteral("专家类别设置");
    t.records = &data::tables::expertType; // columns Id, Name, Memo are its fields
    t.list.columns = 3;
    t.list.op1 = QStringLiteral("[修改]");
    t.list.op2 = QStringLiteral("[删除]");
    t.list.header = QStringLiteral(
        "    序号         专家类别                                        简述                                          操作");
    // Widths are relative: with 1, 4 and 7, the last column (简述) gets seven times the width of the
    // row number.
    t.list.stretch = {1, 4, 7};
    t.fields = {
        {QStringLiteral("name"), QStringLiteral("Name"), QStringLiteral("txtName"), QStringLiteral("labName"),
         QStringLiteral("专家类别"), Kind::Text, 0, 0},
        {QStringLiteral("memo"), QStringLiteral("Memo"), QStringLiteral("txtMemo"), QStringLiteral("labMemo"),
         QStringLiteral("简述"), Kind::Text, 1, 0, 2},
    };
    t.pairStretch = {1, 2};
    t.buttonRow = 1;
    t.buttonColumn = 4;
    t.emptiesTexts = true;
    // A pending "修改" showed a record whose place in the list has changed.
    t.anyDeletionEndsModify = true;
    t.save = [](data::DataStore& store, const QString& id, const FieldValues& v) {
        const rules::org::Category c{v.value(QStringLiteral("name")), v.value(QStringLiteral("memo"))};
        // An empty id means no record was chosen for modifying, so the values add a new category;
        // otherwise they replace the chosen one.
        return id.isEmpty() ? rules::org::addCategory(store, c) : rules::org::modifyCategory(store, id, c);
    };
    t.remove = &rules::org::deleteCategory;
    return t;
}

} // namespace

FrmSetExpertType::FrmSetExpertType(shell::Session& s, QWidget* parent) : ListEditScreen(s, categories(), parent) {}

} // namespace org
