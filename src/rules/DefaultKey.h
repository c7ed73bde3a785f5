#pragma once
// The reminder to change the published default key of the database file.
// The key's six digits are in the README: a file still under them is open to
// anyone who copies it, and only an administrator can change the key
// (quorva-admin rekey).

#include "data/DataStore.h"
#include "rules/Actor.h"

#include <QString>

namespace rules::login {

// What an account of `role` is told after logging in to `store`: the
// reminder for an administrator on a file whose key is the default; empty
// for everyone else, on a file under another key and on a server (whose
// register has no file key).
QString defaultKeyReminder(const data::DataStore& store, Role role);

} // namespace rules::login
