/*
 * Logs a user in by pointing the store at the given account, asking the server who that connection
 * is and, for a non-negative role, loading the login data, then finding the server's user name in
 * the account table. Once the account is set, every refusal or rethrown error clears it again.
 */
#include "rules/ServerLogin.h"

#include "data/ServerRoles.h"

namespace rules::login {

Result<LoggedIn> logInToServer(data::DataStore& store, const QString& user, const QString& password) {
    if (user.isEmpty())
        return noUserName();
    if (password.isEmpty())
        return noPassword();
    store.useAccount({user, password});
    data::server::Me me;
    try {
        data::Database db = store.OpenProSys();
        me = data::server::whoAmI(db);
        if (me.role >= 0)
            store.readForLogin();
    } catch (const data::DbError& e) {
        store.useAccount({});
        // Only a refused login is the user's mistake; any other database error goes up unchanged,
        // after the account is cleared.
        if (e.reason() != data::DbError::Reason::ServerLoginRefused)
            throw;
        return wrongNameOrPassword();
    }
    const qsizetype row = me.role < 0 ? -1 : store.loginPwd.find(QStringLiteral("User_name"), me.user);
    if (row < 0) {
        store.useAccount({});
        return Outcome::forbidden(QStringLiteral("此用户名不是本专家库的账户，请与管理员联系。"), QStringLiteral("user"));
    }
    LoggedIn in;
    in.account = store.loginPwd.value(row, QStringLiteral("Id"));
    in.role = me.role; // the group the server knows, whatever the table says
    return in;
}

} // namespace rules::login
