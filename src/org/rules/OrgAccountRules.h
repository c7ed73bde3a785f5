#pragma once
// Login accounts: the checks on a typed user name and password, granting an
// account with a role to a staff member, revoking one, and a user changing
// his own name and password. Passwords are stored only as hashes. A
// refusal's input() names the member of the input it is about ("user",
// "password", "confirmation", "staff"). Texts are taken as typed; the rules
// trim them.

#include "data/DataStore.h"
#include "rules/Actor.h"
#include "rules/Outcome.h"

namespace rules::org {

struct AccountInput {
    QString user;
    QString password;
    QString confirmation;
};

// Required values, a matching confirmation, a password that
// rules::checkNewPassword takes (8 characters at least, not the user name)
// and a user name that fits its
// field (a name cut to fit would never match what its owner types at
// login). Done without a message when all is well.
Outcome checkAccount(const AccountInput& input);

struct Grant {
    QString staff; // org_user Id; empty when none is chosen
    int role = 0; // the Limits stored: 0 administrator, 1 project manager, 2 company leader
    QString roleName; // as offered, for the success message
    AccountInput account;
};

// Gives the staff member an account, once: his second is refused, and so is
// a user name in use. Done with "<staff name>的权限已成功被设置为：<role name>".
// On a server the account is a login role in the role's group, its
// password kept by the server.
Outcome grantAccount(data::DataStore& store, const Grant& grant);
// Deletes the account `id`.
Outcome revokeAccount(data::DataStore& store, const QString& id);
// Inside a piece of work: removes the account `id`; on a server its login
// role also leaves the register's groups, so it can no longer connect.
// False when there was none.
bool removeAccount(data::Work& work, const data::DataStore& store, const QString& id);

// The actor's own account gets the user name and password typed; the name
// may be his own but no other account's. Done with "修改成功。". On a server
// the server keeps the password (the store logs in with the new one from
// now on), and a login role cannot rename itself: a new name is refused.
Outcome changeOwnAccount(data::DataStore& store, const Actor& actor, const AccountInput& input);

} // namespace rules::org
