/*
 * Runs the user rights screen: a role choice above a list of that role's accounts, and a frame
 * that grants an account to a staff member picked by department. load fills the roles once.
 * activate refills the departments from the store, then the staff of the chosen department and the
 * list. The role's index is both the Limits value the list filters on and the role granted.
 * Granting and revoking call the account rules and redraw the list after a success.
 */
#include "org/screens/FrmLimits.h"

#include "data/ValueHelpers.h"
#include "org/screens/Outcomes.h"
#include "org/rules/OrgAccountRules.h"
#include "shell/Controls.h"

#include <QHBoxLayout>

namespace org {

namespace {
const QString kId = QStringLiteral("Id");
const QString kName = QStringLiteral("Name");
} // namespace

FrmLimits::FrmLimits(shell::Session& s, QWidget* parent) : Screen(s, QStringLiteral("frmLimits"), parent) {
    auto* choose = new QHBoxLayout();
    choose->addWidget(shell::namedLabel(QStringLiteral("labSelLimits"), QStringLiteral("选择权限："), this));
    m_comSelLimits = shell::namedChoice(QStringLiteral("comSelLimits"), this);
    m_comSelLimits->setMinimumWidth(160);
    choose->addWidget(m_comSelLimits);
    choose->addStretch(1);
    body()->addLayout(choose);
    body()->addSpacing(6);

    lists::ListConfig cfg;
    cfg.columns = 8;
    cfg.op1 = QStringLiteral("[删除]");
    cfg.header = QStringLiteral(
        "  序号      姓名           用户名       性别     年龄       所属部门           职称            联系电话          操作");
    cfg.stretch = {2, 3, 3, 2, 2, 4, 4, 4};
    m_list = new lists::PagedList(cfg, this);
    body()->addWidget(m_list);

    m_fraAdd = new QGroupBox(QStringLiteral("增加"), this);
    m_fraAdd->setObjectName(QStringLiteral("fraAdd"));
    QGridLayout* grid = shell::fieldGrid(3);
    m_fraAdd->setLayout(grid);
    m_comPart = shell::namedChoice(QStringLiteral("comPart"), m_fraAdd);
    m_comMan = shell::namedChoice(QStringLiteral("comMan"), m_fraAdd);
    m_txtUser = shell::namedEdit(QStringLiteral("txtUser"), m_fraAdd);
    m_txtPwd = shell::namedEdit(QStringLiteral("txtPwd"), m_fraAdd, true);
    m_txtPwdCheck = shell::namedEdit(QStringLiteral("txtPwdCheck"), m_fraAdd, true);
    m_cmdAdd = shell::namedButton(QStringLiteral("cmdAdd"), QStringLiteral("增加"), m_fraAdd);
    shell::addPair(grid, 0, 0, shell::namedLabel(QStringLiteral("labSelPart"), QStringLiteral("选择部门"), m_fraAdd),
                   m_comPart);
    shell::addPair(grid, 0, 1, shell::namedLabel(QStringLiteral("labSelMan"), QStringLiteral("选择员工"), m_fraAdd),
                   m_comMan);
    shell::addPair(grid, 0, 2, shell::namedLabel(QStringLiteral("labUser"), QStringLiteral("用户名"), m_fraAdd),
                   m_txtUser);
    shell::addPair(grid, 1, 0, shell::namedLabel(QStringLiteral("labPwd"), QStringLiteral("密码"), m_fraAdd), m_txtPwd);
    shell::addPair(grid, 1, 1, shell::namedLabel(QStringLiteral("labPwdCheck"), QStringLiteral("确认密码"), m_fraAdd),
                   m_txtPwdCheck);
    grid->addWidget(m_cmdAdd, 1, 5, Qt::AlignRight);
    body()->addWidget(m_fraAdd);
    body()->addStretch(1);

    // A new role redraws the list, a new department refills the staff choice, and a new staff
    // member empties the typed name and passwords.
    connect(m_comSelLimits, &QComboBox::currentIndexChanged, this, [this] { renderAccounts(); });
    connect(m_comPart, &QComboBox::currentIndexChanged, this, [this] { departmentChosen(); });
    connect(m_comMan, &QComboBox::currentIndexChanged, this, [this] { emptyTexts(); });
    connect(m_txtPwdCheck, &QLineEdit::returnPressed, this, [this] { grant(); });
    connect(m_cmdAdd, &QPushButton::clicked, this, [this] { grant(); });
    connect(m_list, &lists::PagedList::operation1, this, [this](qsizetype row) { revoke(row); });
}

void FrmLimits::load() {
    setTitle(QStringLiteral("用户权限设置"));
    shell::ChoiceFiller roles(m_comSelLimits);
    // Each role's item data is its index as text, the same text the Limits column holds, so role 1
    // shows the accounts whose Limits is "1".
    for (int i = 0; i < session.roleNames.size(); ++i)
        roles.add(session.roleNames.at(i), QString::number(i));
    roles.select({}, true);
}

void FrmLimits::activate() {
    {
        const data::CachedTable& departments = store().orgDepartment;
        // Departments are refilled on each activation, so departments saved on another screen
        // appear here.
        shell::ChoiceFiller fill(m_comPart);
        for (qsizetype r = 0; r < departments.count(); ++r)
            fill.add(departments.value(r, kName), departments.value(r, kId));
        fill.select({}, true);
    }
    // ChoiceFiller holds back the choice's signals while filling, so the staff choice is refilled
    // by this explicit call.
    departmentChosen();
    renderAccounts();
}

void FrmLimits::departmentChosen() {
    const QString departmentId = m_comPart->currentData().toString();
    const data::CachedTable& staff = store().orgUser;
    {
        shell::ChoiceFiller fill(m_comMan);
        // With no department chosen the staff choice stays empty, and a grant is then refused for
        // lack of a staff member.
        if (!departmentId.isEmpty())
            for (qsizetype r = 0; r < staff.count(); ++r)
                if (staff.value(r, QStringLiteral("depart_id")) == departmentId)
                    fill.add(staff.value(r, kName), staff.value(r, kId));
        fill.select({}, true);
    }
    emptyTexts();
}

void FrmLimits::emptyTexts() {
    m_txtUser->clear();
    m_txtPwd->clear();
    m_txtPwdCheck->clear();
}

void FrmLimits::renderAccounts() {
    const QString limits = m_comSelLimits->currentData().toString();
    // The tables are copied, and the row lambda captures the copies by value, so the list reads
    // this snapshot when it draws its rows later.
    const data::CachedTable accounts = store().loginPwd;
    const data::CachedTable staff = store().orgUser;
    const data::CachedTable departments = store().orgDepartment;
    const data::CachedTable titles = store().resourceZhicheng;
    // Each shown account with its staff row (-1 when the staff row is gone:
    // the account is still listed so that it can be revoked).
    std::vector<std::pair<qsizetype, qsizetype>> rows;
    // Limits is trimmed before the compare, so a value stored with trailing blanks still matches.
    for (qsizetype r = 0; r < accounts.count(); ++r)
        if (accounts.value(r, QStringLiteral("Limits")).trimmed() == limits)
            rows.emplace_back(r, staff.find(kId, accounts.value(r, kId)));
    const qsizetype count = qsizetype(rows.size());
    m_list->RenderList(lists::WorkingList(count, [=, rows = std::move(rows)](qsizetype i, int c) -> QString {
        const auto [account, person] = rows[size_t(i)];
        switch (c) {
        case 0:
            return accounts.value(account, kId);
        case 1:
            return staff.value(person, kName);
        case 2:
            return accounts.value(account, QStringLiteral("User_name"));
        case 3:
            return staff.value(person, QStringLiteral("Sex"));
        case 4:
            return staff.value(person, QStringLiteral("Age"));
        case 5:
            // Department and title are shown by name: the department through its Id, the title
            // through the code stored in Zhicheng_id.
            return departments.lookup(kId, staff.value(person, QStringLiteral("depart_id")), kName);
        case 6:
            return data::nameAtCode(titles, staff.value(person, QStringLiteral("Zhicheng_id")));
        case 7:
            return staff.value(person, QStringLiteral("Mobile"));
        default:
            return {};
        }
    }));
}

void FrmLimits::grant() {
    // The role passed is the choice's index, matching the item data load gave it, and its text
    // becomes the role name in the success message.
    const rules::org::Grant grant{m_comMan->currentData().toString(),
                                  m_comSelLimits->currentIndex(),
                                  m_comSelLimits->currentText(),
                                  {m_txtUser->text(), m_txtPwd->text(), m_txtPwdCheck->text()}};
    const rules::Outcome outcome = rules::org::grantAccount(store(), grant);
    show(outcome);
    if (!outcome.ok()) {
        InputControls controls = accountControls();
        // grantAccount refuses with input "staff" when no staff member is chosen, so that name is
        // mapped to the staff choice for focus.
        controls.emplace_back(QStringLiteral("staff"), QStringLiteral("comMan"));
        focusRefused(this, outcome, controls);
        return;
    }
    // The typed password is not left standing in the boxes.
    emptyTexts();
    renderAccounts();
}

void FrmLimits::revoke(qsizetype row) {
    const QString id = m_list->list().key(row);
    // The question names the person and the user name from the row's second and third columns.
    const QString question = QStringLiteral("您确定删除%1的用户账户“%2”吗？\n删除后此用户名不能再登录。")
                                 .arg(m_list->list().cell(row, 1).trimmed(), m_list->list().cell(row, 2).trimmed());
    // Declining leaves the account and the list as they are.
    if (!prompter().ask(question, shell::Prompter::Default::No))
        return;
    // The list is redrawn only after a successful revoke; a refusal leaves it unchanged.
    if (show(rules::org::revokeAccount(store(), id)))
        renderAccounts();
}

} // namespace org
