/*
 * Specialises the list-and-edit screen for staff members. A department pick-list above the list
 * filters which staff rows are shown. The frame's sex, department and title pick-lists are filled
 * from fixed values and from the store's caches. fillChoices fills them at load. activate refills
 * only the two department lists, and only when the departments' Ids or names differ from the
 * signature taken at the last fill; it then redraws. shownRows answers the department and title
 * columns with names instead of stored values.
 */
#include "org/screens/FrmSetMan.h"

#include "data/ValueHelpers.h"
#include "org/rules/OrgRules.h"
#include "shell/Controls.h"

#include <QHBoxLayout>

namespace org {

namespace {

const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");
const QString kDepartId = QStringLiteral("depart_id");
const QString kZhicheng = QStringLiteral("Zhicheng_id");

// Flattens the departments into Id, Name, Id, Name and so on, so an added, removed, reordered or
// renamed department makes two signatures compare unequal.
QStringList departmentSignature(const data::CachedTable& departments) {
    QStringList out;
    for (qsizetype r = 0; r < departments.count(); ++r)
        out << departments.value(r, kId) << departments.value(r, kName);
    return out;
}

ListEditTable staff() {
    ListEditTable t;
    t.screen = QStringLiteral("frmSetMan");
    t.title = QStringLiteral("员工设置");
    t.records = &data::tables::orgUser;
    t.kind = QStringLiteral("员工");
    t.deleteNote = QStringLiteral("\n此员工的登录账户（如有）也将一并删除。");
    t.header = QStringLiteral(
        "  序号       姓名       性别    年龄      所属部门        职称        电话号码          手机号码              操作");
    t.columnStretch = {2, 3, 2, 2, 4, 4, 4, 4};
    EditField title = EditField::choice("title", "Zhicheng_id", "comZhiCheng", "labZhiCheng", "职称", 1, 1);
    // The title list leaves out the catch-all position 0, so the stored
    // position p is entry p - 1.
    title.entryOf = [](const QComboBox& titles, const QString& stored) {
        const qsizetype position = data::codeNumber(stored);
        // Example: a stored position of 3 with five entries gives entry 2. A position of 0, or one
        // beyond the count, gives -1, which leaves the pick-list with no entry chosen.
        return position >= 1 && position <= titles.count() ? int(position - 1) : -1;
    };
    t.fields = {
        EditField::text("name", "Name", "txtName", "labName", "姓名", 0, 0),
        EditField::choice("sex", "Sex", "comSex", "labSex", "性别", 0, 1),
        EditField::text("age", "Age", "txtAge", "labAge", "年龄", 0, 2),
        EditField::choice("department", "depart_id", "comSelPart", "labPart", "所属部门", 1, 0),
        title,
        EditField::text("telephone", "Telephone", "txtTel", "labTel", "电话", 1, 2),
        EditField::text("mobile", "Mobile", "txtMobile", "labMobile", "手机号码", 2, 0),
        EditField::text("email", "Email", "txtMail", "labMail", "电子邮件", 2, 1),
        EditField::text("address", "Address", "txtAddr", "labAddr", "住址", 2, 2),
    };
    t.pairStretch = {1, 1, 1};
    t.buttonRow = 3;
    t.buttonColumn = 5;
    t.emptiesTexts = true;
    // Only deleting the staff member being modified ends the modification.
    t.anyDeletionEndsModify = false;
    t.save = [](data::DataStore& store, const QString& id, const QStringList& loaded, const FieldValues& v) {
        // Reads one input's trimmed value; an input name missing from the map yields an empty
        // string.
        auto value = [&](const char* input) { return v.value(QString::fromLatin1(input)); };
        const rules::org::StaffMember m{value("name"),       value("sex"),   value("age"),
                                        value("department"), value("title"), value("telephone"),
                                        value("mobile"),     value("email"), value("address")};
        return id.isEmpty() ? rules::org::addStaff(store, m) : rules::org::modifyStaff(store, id, m, loaded);
    };
    t.remove = &rules::org::deleteStaff;
    return t;
}

} // namespace

FrmSetMan::FrmSetMan(shell::Session& s, QWidget* parent) : ListEditScreen(s, staff(), parent) {
    auto* choose = new QHBoxLayout();
    choose->addWidget(shell::namedLabel(QStringLiteral("labSelPart"), QStringLiteral("选择部门："), this));
    m_comPart = shell::namedChoice(QStringLiteral("comPart"), this);
    m_comPart->setMinimumWidth(220);
    choose->addWidget(m_comPart);
    choose->addStretch(1);
    // Above the list.
    body()->insertLayout(0, choose);
    // Index 1 is directly after the chooser row, so the gap sits between the chooser and the list.
    body()->insertSpacing(1, 6);

    // Choosing another department only redraws the list; a modification in progress and the typed
    // inputs are left as they are.
    connect(m_comPart, &QComboBox::currentIndexChanged, this, [this] { render(); });
}

void FrmSetMan::fillChoices() {
    {
        shell::ChoiceFiller sex(choice(QStringLiteral("comSex")));
        for (const QString& s : {QStringLiteral("男"), QStringLiteral("女")})
            sex.add(s, s);
        sex.select({}, false);
    }
    {
        // Every title but the catch-all row at position 0.
        const data::CachedTable& titles = store().resourceZhicheng;
        shell::ChoiceFiller fill(choice(QStringLiteral("comZhiCheng")));
        // Starting at row 1 puts cache row r at entry r - 1, the pairing that the title field's
        // entryOf assumes.
        for (qsizetype r = 1; r < titles.count(); ++r)
            fill.add(titles.value(r, kName), titles.value(r, kId));
        fill.select({}, false);
    }
    fillDepartmentChoices();
}

void FrmSetMan::activate() {
    // Departments are kept on their own screen; when they changed meanwhile,
    // offer them as they are now (the staff list names them too).
    if (departmentSignature(store().orgDepartment) != m_shownDepartments) {
        fillDepartmentChoices();
        render();
    }
}

void FrmSetMan::fillDepartmentChoices() {
    const data::CachedTable& departments = store().orgDepartment;
    QComboBox* selPartBox = choice(QStringLiteral("comSelPart"));
    // Both current choices are read before the fillers replace the entries, so the same
    // departments can be chosen again afterwards.
    const QString shown = m_comPart->currentData().toString();
    const QString editing = selPartBox->currentData().toString();
    shell::ChoiceFiller part(m_comPart);
    shell::ChoiceFiller selPart(selPartBox);
    for (qsizetype r = 0; r < departments.count(); ++r) {
        part.add(departments.value(r, kName), departments.value(r, kId));
        selPart.add(departments.value(r, kName), departments.value(r, kId));
    }
    part.select(shown, true);
    selPart.select(editing, false);
    // Recording the signature here lets activate skip the refill until the departments change
    // again.
    m_shownDepartments = departmentSignature(departments);
}

lists::WorkingList FrmSetMan::shownRows() const {
    const QString departmentId = m_comPart->currentData().toString();
    const QString departmentName = m_comPart->currentText();
    // Both caches are copied into locals that the row lambda captures by value, so the cells are
    // read from the records as they were when the list was built.
    const data::CachedTable staff = store().orgUser;
    const data::CachedTable titles = store().resourceZhicheng;
    std::vector<qsizetype> rows;
    // With no department chosen (empty Id), no rows are shown, rather than all staff.
    if (!departmentId.isEmpty())
        for (qsizetype r = 0; r < staff.count(); ++r)
            if (staff.value(r, kDepartId) == departmentId)
                rows.push_back(r);
    // Field of each list column. Columns 4 and 5 have none, because the lambda answers them with
    // the department name and the title name.
    static const QStringList fields{kId,       kName,     QStringLiteral("Sex"),       QStringLiteral("Age"),
                                    QString(), QString(), QStringLiteral("Telephone"), QStringLiteral("Mobile")};
    const qsizetype count = qsizetype(rows.size());
    // The count is taken before rows is moved into the lambda, since rows is empty after the move.
    return lists::WorkingList(count, [=, rows = std::move(rows)](qsizetype i, int c) {
        const qsizetype r = rows[size_t(i)];
        // Every shown row belongs to the chosen department, so its name is the chooser's text.
        if (c == 4)
            return departmentName;
        if (c == 5)
            return data::nameAtCode(titles, staff.value(r, kZhicheng));
        return staff.value(r, fields.value(c));
    });
}

} // namespace org
