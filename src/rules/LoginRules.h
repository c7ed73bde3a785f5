#pragma once
// The login check. It takes as long for an unknown user name as for a known
// one (the typed password is checked against a stored hash either way), and
// after five failures in a row each further try must wait longer: 1, 2, 4 …
// seconds, at most a minute. The clock and the password check can be
// injected, so tests neither sleep nor hash.

#include "data/CachedTable.h"
#include "rules/Outcome.h"

#include <functional>

namespace rules::login {

struct LoggedIn {
    QString account;
    int role = -1; // -1: an unknown role, which opens only what everyone may open
};

class Gate {
public:
    using Clock = std::function<qint64()>; // milliseconds, monotonic
    using Verifier = std::function<bool(const QString& password, const QString& hash)>;

    static constexpr int kFreeFailures = 5;
    static constexpr qint64 kLongestWaitMs = 60000;

    explicit Gate(Clock clock = {}, Verifier verify = {});

    // Milliseconds until the next try is allowed; 0 when it is.
    qint64 waitMs() const;
    int failuresInARow() const { return m_failures; }

    // Checks the trimmed user name and password against the accounts. Refused
    // with the message to show (and the input to focus: "user" or
    // "password") when they are missing or wrong, or while a wait is running.
    Result<LoggedIn> login(const data::CachedTable& accounts, const QString& user, const QString& password);

private:
    void failed();

    Clock m_clock;
    Verifier m_verify;
    int m_failures = 0;
    qint64 m_blockedUntil = 0;
};

} // namespace rules::login
