/*
 * Implements the login account rules over the loginPwd table, whose row Id is the staff member's
 * org_user Id. checkAccount holds the shared checks, and grantAccount and changeOwnAccount run it
 * before their own. Each write runs in one data::Work that commits only at its end; on a server
 * the login role is also created, dropped or given its password through data::server calls on that
 * work's database.
 */
#include "org/rules/OrgAccountRules.h"

#include "data/Passwords.h"
#include "data/ServerRoles.h"
#include "data/ValueHelpers.h"
#include "org/rules/OrgRules.h"
#include "rules/Attempt.h"
#include "rules/Validation.h"

namespace rules::org {

namespace {

const QString kId = QStringLiteral("Id");
const QString kUserName = QStringLiteral("User_name");

Outcome nameInUse() {
    return Outcome::forbidden(QStringLiteral("此用户名已被使用，请输入新的用户名。"), QStringLiteral("user"));
}

} // namespace

// The checks run in a fixed order and the first failure is returned, so an empty user name is
// reported before an empty password; all values are trimmed first, so a password of blanks counts
// as empty.
Outcome checkAccount(const AccountInput& input) {
    const QString user = input.user.trimmed();
    const QString password = input.password.trimmed();
    const QString confirmation = input.confirmation.trimmed();
    if (user.isEmpty())
        return Outcome::refused(QStringLiteral("请输入用户名！"), QStringLiteral("user"));
    if (password.isEmpty())
        return Outcome::refused(QStringLiteral("请输入密码！"), QStringLiteral("password"));
    if (confirmation.isEmpty())
        return Outcome::refused(QStringLiteral("请输入确认密码！"), QStringLiteral("confirmation"));
    if (confirmation != password)
        return Outcome::refused(QStringLiteral("密码与确认密码不一致！"), QStringLiteral("confirmation"));
    if (Outcome strong = checkNewPassword(user, password); !strong.ok())
        return strong;
    // The user name is refused, not cut; by the message's own wording, two Chinese characters and
    // three letters count 2×2+3 = 7 bytes against the limit.
    const int limit = data::tables::loginPwd.byteLimitOf(kUserName);
    if (data::byteLength(user) > limit)
        return Outcome::refused(
            QStringLiteral("用户名不能超过%1个字节（一个汉字算两个字节），请输入较短的用户名。").arg(limit),
            QStringLiteral("user"));
    return Outcome::done();
}

Outcome grantAccount(data::DataStore& store, const Grant& grant) {
    if (grant.staff.isEmpty())
        return Outcome::refused(QStringLiteral("请选择员工！"), QStringLiteral("staff"));
    if (Outcome checked = checkAccount(grant.account); !checked.ok())
        return checked;
    const QString user = grant.account.user.trimmed();
    const QString staffName = store.orgUser.lookup(kId, grant.staff, QStringLiteral("Name"));
    const data::CachedTable& accounts = store.loginPwd;
    // An account's Id is the staff Id, so a second account for the same person is found here; both
    // lookups read the cached table.
    if (accounts.find(kId, grant.staff) >= 0)
        return Outcome::refused(staffName + QStringLiteral("已经有权限了，请先删除其权限再增加。"));
    if (accounts.find(kUserName, user) >= 0)
        return nameInUse();
    return attempt([&] {
        data::Work work(store);
        const QString password = grant.account.password.trimmed();
        // On a server the row keeps a single blank as its password and the server holds the real
        // one; elsewhere the row holds the hash. The role is stored as its number in text.
        if (store.onServer()) {
            work.insert(data::tables::loginPwd, {grant.staff, user, QStringLiteral(" "), QString::number(grant.role)});
            data::server::putAccount(work.database(), user, password, grant.role);
        } else {
            work.insert(data::tables::loginPwd,
                        {grant.staff, user, data::hashPassword(password), QString::number(grant.role)});
        }
        work.commit();
        return Outcome::done(staffName + QStringLiteral("的权限已成功被设置为：") + grant.roleName);
    });
}

bool removeAccount(data::Work& work, const data::DataStore& store, const QString& id) {
    // The user name is read before the row is removed, because the server role is dropped by that
    // name afterwards; a blank name skips the server call.
    const QString user = store.loginPwd.lookup(kId, id, kUserName).trimmed();
    if (work.remove(data::tables::loginPwd, {{kId, id}}) == 0)
        return false;
    if (store.onServer() && !user.isEmpty())
        data::server::dropAccount(work.database(), user);
    return true;
}

Outcome revokeAccount(data::DataStore& store, const QString& id) {
    return attempt([&] {
        data::Work work(store);
        if (!removeAccount(work, store, id))
            return noMatchingRecord();
        work.commit();
        return Outcome::done();
    });
}

Outcome changeOwnAccount(data::DataStore& store, const Actor& actor, const AccountInput& input) {
    if (Outcome checked = checkAccount(input); !checked.ok())
        return checked;
    const QString user = input.user.trimmed();
    const data::CachedTable& accounts = store.loginPwd;
    // Every row is scanned, so the actor's own row may keep the typed name while any other account
    // holding it is refused.
    for (qsizetype r = 0; r < accounts.count(); ++r)
        if (accounts.value(r, kUserName) == user && accounts.value(r, kId) != actor.account)
            return nameInUse();
    const QString password = input.password.trimmed();
    if (store.onServer()) {
        if (user != accounts.lookup(kId, actor.account, kUserName).trimmed())
            return Outcome::refused(
                QStringLiteral("在数据库服务器上不能修改自己的用户名。需要新用户名时，请管理员删除此账户后重新设置。"),
                QStringLiteral("user"));
        return attempt([&] {
            data::Work work(store);
            data::server::changeOwnPassword(work.database(), password);
            work.commit();
            // After the commit the store logs in with the new password, so later connections still
            // succeed; with no stored account there is nothing to switch.
            if (!store.account().empty())
                store.useAccount({store.account().user, password});
            return Outcome::done(QStringLiteral("修改成功。"));
        });
    }
    return attempt([&] {
        data::Work work(store);
        if (work.update(data::tables::loginPwd, {{kId, actor.account}},
                        {{kUserName, user}, {QStringLiteral("Password"), data::hashPassword(password)}})
            == 0)
            return noMatchingRecord();
        work.commit();
        return Outcome::done(QStringLiteral("修改成功。"));
    });
}

} // namespace rules::org
