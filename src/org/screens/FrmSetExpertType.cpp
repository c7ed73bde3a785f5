/*
 * Builds the table that turns the shared list-and-edit screen into the expert-category screen. Two
 * text inputs feed rules::org::addCategory when no record is chosen, and modifyCategory for the
 * record picked by "[修改]". Each row's "[删除]" goes to deleteCategory.
 */
#include "org/screens/FrmSetExpertType.h"

#include "org/rules/OrgRules.h"

namespace org {

namespace {

ListEditTable categories() {
    ListEditTable t;
    t.screen = QStringLiteral("frmSetExpertType");
    t.title = QStringLiteral("专家类别设置");
    t.records = &data::tables::expertType; // columns Id, Name, Memo are its fields
    t.kind = QStringLiteral("专家类别");
    t.header = QStringLiteral(
        "    序号         专家类别                                        简述                                          操作");
    // One stretch per list column: ListEditScreen takes the list's column count from the size of
    // this list, so the list has three columns.
    t.columnStretch = {1, 4, 7};
    t.fields = {
        EditField::text("name", "Name", "txtName", "labName", "专家类别", 0, 0),
        EditField::text("memo", "Memo", "txtMemo", "labMemo", "简述", 1, 0, 2),
    };
    // Two caption/input pairs per frame row. The memo on row 1 spans both pairs, and cmdAddUpd
    // takes column 4 of that row, to the right of the four columns the two pairs use.
    t.pairStretch = {1, 2};
    t.buttonRow = 1;
    t.buttonColumn = 4;
    t.emptiesTexts = true;
    // A pending "修改" showed a record whose place in the list has changed.
    t.anyDeletionEndsModify = true;
    t.save = [](data::DataStore& store, const QString& id, const QStringList& loaded, const FieldValues& v) {
        const rules::org::Category c{v.value(QStringLiteral("name")), v.value(QStringLiteral("memo"))};
        return id.isEmpty() ? rules::org::addCategory(store, c) : rules::org::modifyCategory(store, id, c, loaded);
    };
    t.remove = &rules::org::deleteCategory;
    return t;
}

} // namespace

FrmSetExpertType::FrmSetExpertType(shell::Session& s, QWidget* parent) : ListEditScreen(s, categories(), parent) {}

} // namespace org
