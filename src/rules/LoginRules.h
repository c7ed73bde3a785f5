#pragma once
// The login check. It takes as long for an unknown user name as for a known
// one (the typed password is checked against a stored hash either way), and
// after five failures in a row of one user name each further try with it
// must wait longer: 1, 2, 4 … seconds, at most a minute. Unknown names are
// counted as known ones are, so the count does not tell them apart either.
// The count is kept in the database file (data/LoginTries.h), so a restart
// of the program does not reset it; where the file cannot be read or
// written (read-only), and on the server, the check counts in memory for
// the run, and a correct password still logs in. The clock and the password
// check can be injected, so tests neither sleep nor hash.

#include "data/CachedTable.h"
#include "data/LoginTries.h"
#include "rules/Outcome.h"

#include <QHash>
#include <functional>

namespace rules::login {

struct LoggedIn {
    QString account;
    int role = -1; // -1: an unknown role, which opens only what everyone may open
};

// The refusals the file's login and the server's share: a user name or a
// password not typed, and a name and password that do not match.
Outcome noUserName();
Outcome noPassword();
Outcome wrongNameOrPassword();

class Gate {
public:
    // Wall-clock milliseconds since the epoch (UTC): a wait kept in the file
    // must mean the same in the next run, which a monotonic clock would not.
    using Clock = std::function<qint64()>;
    using Verifier = std::function<bool(const QString& password, const QString& hash)>;

    static constexpr int kFreeFailures = 5;
    static constexpr qint64 kLongestWaitMs = 60000;

    explicit Gate(Clock clock = {}, Verifier verify = {});

    // Keeps the count in the file of `store` from now on (null: in memory
    // only). A store on the server counts in memory.
    void keepTriesIn(const data::DataStore* store) { m_store = store; }

    // Milliseconds until the next try with `user` is allowed; 0 when it is.
    // A wait longer than the longest (the clock was put back since it was
    // set) is no wait; the count stands.
    qint64 waitMs(const QString& user) const;
    int failuresInARow(const QString& user) const { return triesOf(user).failures; }

    // Checks the trimmed user name and password against the accounts. Refused
    // with the message to show (and the input to focus: "user" or
    // "password") when they are missing or wrong, or while a wait is running.
    Result<LoggedIn> login(const data::CachedTable& accounts, const QString& user, const QString& password);

private:
    // The file, when the count is kept there.
    const data::DataStore* file() const;
    // The count of `user`: the file's, or the run's own where it is ahead
    // (a file that could not be written).
    data::LoginTry triesOf(const QString& user) const;
    qint64 waitFrom(const data::LoginTry& tries) const;
    void failed(const QString& user, const data::LoginTry& before);
    void succeeded(const QString& user, const data::LoginTry& before);

    Clock m_clock;
    Verifier m_verify;
    const data::DataStore* m_store = nullptr;
    QHash<QString, data::LoginTry> m_memory; // by loginTryKey()
};

} // namespace rules::login
