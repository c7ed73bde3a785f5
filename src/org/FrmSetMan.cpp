/*
 * Sets up the staff screen on the shared list-and-edit screen and adds a department chooser above
 * the list that decides which staff are listed. staff() describes the table, the list's eight
 * columns, the nine edit fields, and the rule calls that save and delete. fillChoices fills the
 * sex, title and both department boxes. activate refills the department boxes only when the
 * department table has changed since they were last filled. shownRows builds the list for the
 * chosen department, showing department and title by name.
 */
#include "org/FrmSetMan.h"

#include "data/ValueHelpers.h"
#include "rules/OrgRules.h"
#include "shell/Controls.h"

#include <QHBoxLayout>

namespace org {

namespace {

const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");
const QString kDepartId = QStringLiteral("depart_id");
const QString kZhicheng = QStringLiteral("Zhicheng_id");

// Flattens every department's Id and Name in table order, so any addition, removal, rename or
// reordering gives a different list.
QStringList departmentSignature(const data::CachedTable& departments) {
    QStringList out;
    for (qsizetype r = 0; r < departments.count(); ++r)
        out << departments.value(r, kId) << departments.value(r, kName);
    return out;
}

ListEditTable staff() {
    using Kind = EditField::Kind;
    ListEditTable t;
    t.screen = QStringLiteral("frmSetMan");
    t.title = QStringLiteral("员工设置");
    t.records = &data::tables::orgUser;
    t.list.columns = 8;
    t.list.op1 = QStringLiteral("[修改]");
    t.list.op2 = QStringLiteral("[删除]");
    t.list.header = QStringLiteral(
        "  序号       姓名       性别    年龄      所属部门        职称        电话号码          手机号码              操作");
    t.list.stretch = {2, 3, 2, 2, 4, 4, 4, 4};
    // The title list leaves out the catch-all position 0, so the stored
    // position p is entry p - 1.
    auto titleEntry = [](const QComboBox& titles, const QString& stored) {
        const qsizetype position = data::codeNumber(stored);
        // For example, a stored position of 3 selects entry 2; position 0, or one past the
        // entries, gives -1.
        return position >= 1 && position <= titles.count() ? int(position - 1) : -1;
    };
    t.fields = {
        {QStringLiteral("name"), kName, QStringLiteral("txtName"), QStringLiteral("labName"), QStringLiteral("姓名"),
         Kind::Text, 0, 0},
        {QStringLiteral("sex"), QStringLiteral("Sex"), QStringLiteral("comSex"), QStringLiteral("labSex"),
         QStringLiteral("性别"), Kind::Choice, 0, 1},
        {QStringLiteral("age"), QStringLiteral("Age"), QStringLiteral("txtAge"), QStringLiteral("labAge"),
         QStringLiteral("年龄"), Kind::Text, 0, 2},
        {QStringLiteral("department"), kDepartId, QStringLiteral("comSelPart"), QStringLiteral("labPart"),
         QStringLiteral("所属部门"), Kind::Choice, 1, 0},
        {QStringLiteral("title"), kZhicheng, QStringLiteral("comZhiCheng"), QStringLiteral("labZhiCheng"),
         QStringLiteral("职称"), Kind::Choice, 1, 1, 1, titleEntry},
        {QStringLiteral("telephone"), QStringLiteral("Telephone"), QStringLiteral("txtTel"), QStringLiteral("labTel"),
         QStringLiteral("电话"), Kind::Text, 1, 2},
        {QStringLiteral("mobile"), QStringLiteral("Mobile"), QStringLiteral("txtMobile"), QStringLiteral("labMobile"),
         QStringLiteral("手机号码"), Kind::Text, 2, 0},
        {QStringLiteral("email"), QStringLiteral("Email"), QStringLiteral("txtMail"), QStringLiteral("labMail"),
         QStringLiteral("电子邮件"), Kind::Text, 2, 1},
        {QStringLiteral("address"), QStringLiteral("Address"), QStringLiteral("txtAddr"), QStringLiteral("labAddr"),
         QStringLiteral("住址"), Kind::Text, 2, 2},
    };
    t.pairStretch = {1, 1, 1};
    t.buttonRow = 3;
    t.buttonColumn = 5;
    t.emptiesTexts = true;
    t.anyDeletionEndsModify = false;
    t.save = [](data::DataStore& store, const QString& id, const FieldValues& v) {
        auto value = [&](const char* input) { return v.value(QString::fromLatin1(input)); };
        const rules::org::StaffMember m{value("name"),       value("sex"),   value("age"),
                                        value("department"), value("title"), value("telephone"),
                                        value("mobile"),     value("email"), value("address")};
        // An empty id adds a new staff member; otherwise the chosen record is modified.
        return id.isEmpty() ? rules::org::addStaff(store, m) : rules::org::modifyStaff(store, id, m);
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
    body()->insertSpacing(1, 6);

    // Choosing another department calls render, so the list follows the chooser.
    connect(m_comPart, &QComboBox::currentIndexChanged, this, [this] { render(); });
}

void FrmSetMan::fillChoices() {
    {
        // Each ChoiceFiller lives in its own block, so its lifetime ends before the next box is
        // filled.
        shell::ChoiceFiller sex(choice(QStringLiteral("comSex")));
        for (const QString& s : {QStringLiteral("男"), QStringLiteral("女")})
            sex.add(s, s);
        sex.select({}, false);
    }
    {
        // Every title but the catch-all row at position 0.
        const data::CachedTable& titles = store().resourceZhicheng;
        shell::ChoiceFiller fill(choice(QStringLiteral("comZhiCheng")));
        // Starting at row 1 keeps the catch-all title out, which is why titleEntry subtracts one
        // from a stored position.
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
    // The selected ids are read before refilling so that each box's selection can be set again by
    // id afterwards.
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
    m_shownDepartments = departmentSignature(departments);
}

lists::WorkingList FrmSetMan::shownRows() const {
    const QString departmentId = m_comPart->currentData().toString();
    const QString departmentName = m_comPart->currentText();
    const data::CachedTable staff = store().orgUser;
    const data::CachedTable titles = store().resourceZhicheng;
    std::vector<qsizetype> rows;
    // With no department id chosen, the list has no rows.
    if (!departmentId.isEmpty())
        for (qsizetype r = 0; r < staff.count(); ++r)
            if (staff.value(r, kDepartId) == departmentId)
                rows.push_back(r);
    // Working-list columns in order: 0 is the hidden Id key, 1 to 3 are name, sex and age, 4 and 5
    // are filled by the lambda below, and 6 and 7 are the two phone numbers.
    static const QStringList fields{kId,       kName,     QStringLiteral("Sex"),       QStringLiteral("Age"),
                                    QString(), QString(), QStringLiteral("Telephone"), QStringLiteral("Mobile")};
    const qsizetype count = qsizetype(rows.size());
    // The lambda holds the staff and title tables by value, together with the matching staff rows,
    // so row i of the list is staff row rows[i].
    return lists::WorkingList(count, [=, rows = std::move(rows)](qsizetype i, int c) {
        const qsizetype r = rows[size_t(i)];
        // Every listed row belongs to the chosen department, so its name is the chooser's text
        // rather than a lookup.
        if (c == 4)
            return departmentName;
        if (c == 5)
            return data::nameAtCode(titles, staff.value(r, kZhicheng));
        return staff.value(r, fields.value(c));
    });
}

} // namespace org
