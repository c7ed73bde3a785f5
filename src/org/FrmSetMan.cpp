#include "org/FrmSetMan.h"

#include "data/ValueHelpers.h"
#include "org/OrgWidgets.h"

#include <QHBoxLayout>

namespace org {

namespace {
const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");
const QString kDepartId = QStringLiteral("depart_id");
const QString kZhicheng = QStringLiteral("Zhicheng_id");

QStringList departmentSignature(const data::CachedTable& departments) {
    QStringList out;
    for (qsizetype r = 0; r < departments.count(); ++r)
        out << departments.value(r, kId) << departments.value(r, kName);
    return out;
}
} // namespace

FrmSetMan::FrmSetMan(shell::Session& s, QWidget* parent) : Screen(s, QStringLiteral("frmSetMan"), parent) {
    auto* choose = new QHBoxLayout();
    choose->addWidget(namedLabel(QStringLiteral("labSelPart"), QStringLiteral("选择部门："), this));
    m_comPart = namedChoice(QStringLiteral("comPart"), this);
    m_comPart->setMinimumWidth(220);
    choose->addWidget(m_comPart);
    choose->addStretch(1);
    body()->addLayout(choose);
    body()->addSpacing(6);

    lists::ListConfig cfg;
    cfg.columns = 8;
    cfg.op1 = QStringLiteral("[修改]");
    cfg.op2 = QStringLiteral("[删除]");
    cfg.header = QStringLiteral(
        "  序号       姓名       性别    年龄      所属部门        职称        电话号码          手机号码              操作");
    cfg.stretch = {2, 3, 2, 2, 4, 4, 4, 4};
    m_list = new lists::PagedList(cfg, this);
    body()->addWidget(m_list);

    m_fraAdd = new QGroupBox(this);
    m_fraAdd->setObjectName(QStringLiteral("fraAdd"));
    auto* grid = new QGridLayout(m_fraAdd);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    m_txtName = namedEdit(QStringLiteral("txtName"), m_fraAdd);
    m_comSex = namedChoice(QStringLiteral("comSex"), m_fraAdd);
    m_comSex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    m_comSex->setCurrentIndex(-1);
    m_txtAge = namedEdit(QStringLiteral("txtAge"), m_fraAdd);
    m_comSelPart = namedChoice(QStringLiteral("comSelPart"), m_fraAdd);
    m_comZhiCheng = namedChoice(QStringLiteral("comZhiCheng"), m_fraAdd);
    m_txtTel = namedEdit(QStringLiteral("txtTel"), m_fraAdd);
    m_txtMobile = namedEdit(QStringLiteral("txtMobile"), m_fraAdd);
    m_txtMail = namedEdit(QStringLiteral("txtMail"), m_fraAdd);
    m_txtAddr = namedEdit(QStringLiteral("txtAddr"), m_fraAdd);
    m_cmdAddUpd = namedButton(QStringLiteral("cmdAddUpd"), QStringLiteral("增加"), m_fraAdd);
    addPair(grid, 0, 0, namedLabel(QStringLiteral("labName"), QStringLiteral("姓名"), m_fraAdd), m_txtName);
    addPair(grid, 0, 1, namedLabel(QStringLiteral("labSex"), QStringLiteral("性别"), m_fraAdd), m_comSex);
    addPair(grid, 0, 2, namedLabel(QStringLiteral("labAge"), QStringLiteral("年龄"), m_fraAdd), m_txtAge);
    addPair(grid, 1, 0, namedLabel(QStringLiteral("labPart"), QStringLiteral("所属部门"), m_fraAdd), m_comSelPart);
    addPair(grid, 1, 1, namedLabel(QStringLiteral("labZhiCheng"), QStringLiteral("职称"), m_fraAdd), m_comZhiCheng);
    addPair(grid, 1, 2, namedLabel(QStringLiteral("labTel"), QStringLiteral("电话"), m_fraAdd), m_txtTel);
    addPair(grid, 2, 0, namedLabel(QStringLiteral("labMobile"), QStringLiteral("手机号码"), m_fraAdd), m_txtMobile);
    addPair(grid, 2, 1, namedLabel(QStringLiteral("labMail"), QStringLiteral("电子邮件"), m_fraAdd), m_txtMail);
    addPair(grid, 2, 2, namedLabel(QStringLiteral("labAddr"), QStringLiteral("住址"), m_fraAdd), m_txtAddr);
    grid->addWidget(m_cmdAddUpd, 3, 5, Qt::AlignRight);
    for (int c : {1, 3, 5})
        grid->setColumnStretch(c, 1);
    body()->addWidget(m_fraAdd);
    body()->addStretch(1);

    connect(m_comPart, &QComboBox::currentIndexChanged, this, [this] { guard([this] { renderStaff(); }); });
    connect(m_list, &lists::PagedList::operation1, this, [this](qsizetype row) { chooseForModify(row); });
    connect(m_list, &lists::PagedList::operation2, this, [this](qsizetype row) { guard([&] { deleteRow(row); }); });
    connect(m_cmdAddUpd, &QPushButton::clicked, this, [this] { guard([this] { addOrModify(); }); });
}

void FrmSetMan::load() {
    setTitle(QStringLiteral("员工设置"));
    {
        // Every title but the catch-all row at position 0.
        const data::CachedTable& titles = store().resourceZhicheng;
        ChoiceFiller fill(m_comZhiCheng);
        for (qsizetype r = 1; r < titles.count(); ++r)
            fill.add(titles.value(r, kName), titles.value(r, kId));
        fill.select({}, false);
    }
    backToAdding();
    fillDepartmentChoices();
    renderStaff();
}

void FrmSetMan::activate() {
    // Departments are kept on their own screen; when they changed meanwhile,
    // offer them as they are now (the staff list names them too).
    if (departmentSignature(store().orgDepartment) != m_shownDepartments) {
        fillDepartmentChoices();
        renderStaff();
    }
}

void FrmSetMan::fillDepartmentChoices() {
    const data::CachedTable& departments = store().orgDepartment;
    const QString shown = m_comPart->currentData().toString();
    const QString editing = m_comSelPart->currentData().toString();
    ChoiceFiller part(m_comPart);
    ChoiceFiller selPart(m_comSelPart);
    for (qsizetype r = 0; r < departments.count(); ++r) {
        part.add(departments.value(r, kName), departments.value(r, kId));
        selPart.add(departments.value(r, kName), departments.value(r, kId));
    }
    part.select(shown, true);
    selPart.select(editing, false);
    m_shownDepartments = departmentSignature(departments);
}

void FrmSetMan::renderStaff() {
    const QString departmentId = m_comPart->currentData().toString();
    const QString departmentName = m_comPart->currentText();
    const data::CachedTable staff = store().orgUser;
    const data::CachedTable titles = store().resourceZhicheng;
    std::vector<qsizetype> rows;
    if (!departmentId.isEmpty())
        for (qsizetype r = 0; r < staff.count(); ++r)
            if (staff.value(r, kDepartId) == departmentId)
                rows.push_back(r);
    static const QStringList fields{kId,       kName,     QStringLiteral("Sex"),       QStringLiteral("Age"),
                                    QString(), QString(), QStringLiteral("Telephone"), QStringLiteral("Mobile")};
    const qsizetype count = qsizetype(rows.size());
    m_list->RenderList(lists::WorkingList(count, [=, rows = std::move(rows)](qsizetype i, int c) {
        const qsizetype r = rows[size_t(i)];
        if (c == 4)
            return departmentName;
        if (c == 5)
            return data::nameAtCode(titles, staff.value(r, kZhicheng));
        return staff.value(r, fields.value(c));
    }));
}

void FrmSetMan::backToAdding() {
    m_modifying = false;
    m_chosenId.clear();
    setEditCaption(m_fraAdd, m_cmdAddUpd, false);
}

void FrmSetMan::emptyTexts() {
    for (QLineEdit* e : {m_txtName, m_txtAge, m_txtTel, m_txtMobile, m_txtMail, m_txtAddr})
        e->clear();
}

void FrmSetMan::chooseForModify(qsizetype row) {
    const data::CachedTable& staff = store().orgUser;
    m_chosenId = m_list->list().key(row);
    m_modifying = true;
    setEditCaption(m_fraAdd, m_cmdAddUpd, true);
    const qsizetype r = staff.find(kId, m_chosenId);
    auto text = [&](const QString& field) { return staff.value(r, field).trimmed(); };
    m_txtName->setText(text(kName));
    m_comSex->setCurrentIndex(m_comSex->findText(text(QStringLiteral("Sex"))));
    m_txtAge->setText(text(QStringLiteral("Age")));
    m_comSelPart->setCurrentIndex(m_comSelPart->findData(text(kDepartId)));
    // The title list leaves out position 0, so position p is entry p - 1.
    const qsizetype title = data::codeNumber(text(kZhicheng));
    m_comZhiCheng->setCurrentIndex(title >= 1 && title <= m_comZhiCheng->count() ? int(title - 1) : -1);
    m_txtTel->setText(text(QStringLiteral("Telephone")));
    m_txtMobile->setText(text(QStringLiteral("Mobile")));
    m_txtMail->setText(text(QStringLiteral("Email")));
    m_txtAddr->setText(text(QStringLiteral("Address")));
}

void FrmSetMan::addOrModify() {
    const QString name = m_txtName->text().trimmed();
    const QString sex = m_comSex->currentText().trimmed();
    const QString age = m_txtAge->text().trimmed();
    const QString department = m_comSelPart->currentText().trimmed();
    const QString title = m_comZhiCheng->currentText().trimmed();
    const struct {
        bool missing;
        const char* message;
        QWidget* focus;
    } required[] = {
        {name.isEmpty(), "请输入姓名！", m_txtName},      {sex.isEmpty(), "请输入性别！", m_comSex},
        {age.isEmpty(), "请输入年龄！", m_txtAge},        {department.isEmpty(), "请输入所属部门！", m_comSelPart},
        {title.isEmpty(), "请输入职称！", m_comZhiCheng},
    };
    for (const auto& check : required)
        if (check.missing) {
            prompter().information(QString::fromUtf8(check.message));
            check.focus->setFocus();
            return;
        }

    using data::ClipText;
    const QString departmentId = m_comSelPart->currentData().toString();
    const QString titleId = m_comZhiCheng->currentData().toString();
    const QStringList values{
        QString(),
        ClipText(name, 100),
        ClipText(sex, 50),
        ClipText(age, 50),
        ClipText(departmentId, 10),
        ClipText(titleId, 50),
        ClipText(m_txtTel->text().trimmed(), 20),
        ClipText(m_txtMail->text().trimmed(), 50),
        ClipText(m_txtMobile->text().trimmed(), 20),
        ClipText(m_txtAddr->text().trimmed(), 255),
    };

    const data::TableDef& table = data::tables::orgUser;
    data::Work work(store());
    if (!m_modifying) {
        QStringList row = values;
        row[0] = data::NextId(store().orgUser, 4);
        work.insert(table, row);
    } else {
        data::Criteria set;
        for (int i = 1; i < values.size(); ++i)
            set.push_back({table.fields[size_t(i)].name, values.at(i)});
        if (work.update(table, {{kId, m_chosenId}}, set) == 0) {
            prompter().critical(QStringLiteral("没有匹配的记录！"));
            return;
        }
    }
    work.commit();

    prompter().information(m_modifying ? QStringLiteral("修改成功。") : QStringLiteral("增加成功。"));
    store().LoadOrgUser();
    renderStaff();
    emptyTexts();
    backToAdding();
}

void FrmSetMan::deleteRow(qsizetype row) {
    const QString id = m_list->list().key(row);
    if (!prompter().ask(QStringLiteral("您确定删除吗？")))
        return;
    // The staff member and his account go together or not at all.
    data::Work work(store());
    if (work.remove(data::tables::orgUser, {{kId, id}}) == 0) {
        prompter().critical(QStringLiteral("没有匹配的记录！"));
        return;
    }
    const bool accountRemoved = work.remove(data::tables::loginPwd, {{kId, id}}) > 0;
    work.commit();
    if (m_modifying && m_chosenId == id) {
        emptyTexts();
        backToAdding();
    }
    store().LoadOrgUser();
    if (accountRemoved)
        store().LoadLoginPwd();
    renderStaff();
}

} // namespace org
