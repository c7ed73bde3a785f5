#pragma once
// The failed logins the file keeps per user name as typed (table login_try,
// see Schema.h), so that a restart of the program does not forget them:
// how many failed in a row and until when the next try must wait. Times are
// wall-clock milliseconds since the epoch (UTC): a monotonic clock starts
// again with each run. Every call is its own short transaction on the file;
// each throws DbError when the file cannot be read or written (a read-only
// file, a file without the table), and the caller then counts in memory.

#include "data/DataStore.h"

#include <functional>

namespace data {

struct LoginTry {
    int failures = 0; // in a row
    qint64 waitUntilMs = 0; // UTC milliseconds since the epoch; 0 when none
};

// The name as it is kept: at most the byte length a user name may have,
// so that a pasted text of any length takes one short row.
QString loginTryKey(const QString& user);

// What the file holds for `user`; nothing when it holds no row.
LoginTry readLoginTry(const DataStore& store, const QString& user);
// Counts one more failure of `user` under the write lock, so that two
// programs failing at once both count: the wait is what `waitUntil` gives
// for the new count. Gives what is then stored.
LoginTry countFailedLogin(const DataStore& store, const QString& user,
                          const std::function<qint64(int failures)>& waitUntil);
// Forgets `user`'s failures (a login that succeeded).
void clearLoginTries(const DataStore& store, const QString& user);

} // namespace data
