#pragma once
// The login on a PostgreSQL server: the server checks the name and password
// (each account is a login role of the server), and the account's role is
// the register group it belongs to there. The wait after failed passwords is
// the server's own (see the README: auth_delay).

#include "data/DataStore.h"
#include "rules/LoginRules.h"
#include "rules/Outcome.h"

namespace rules::login {

// Connects the store as `user` with `password` (both trimmed) and reads the
// accounts and the staff. Refused with the message to show (and the input to
// focus) when a value is missing, the server refuses the name or password,
// or the account belongs to no role of the register; the store then has no
// account. Other failures (the server out of reach, a register not set up
// for accounts) throw DbError.
Result<LoggedIn> logInToServer(data::DataStore& store, const QString& user, const QString& password);

} // namespace rules::login
