#include "rules/LoginRules.h"

#include "data/Passwords.h"

#include <QDateTime>
#include <algorithm>

namespace rules::login {

namespace {
const QString kUserName = QStringLiteral("User_name");
const QString kPassword = QStringLiteral("Password");

qint64 wallClockMs() { return QDateTime::currentMSecsSinceEpoch(); }

// A well-formed hash of no account's password, for user names that match no
// account: checking against it costs what checking a real one costs.
const QString& dummyHash() {
    static const QString hash = data::hashPassword(QStringLiteral("no account has this password"));
    return hash;
}

// The count that is further along.
const data::LoginTry& ahead(const data::LoginTry& a, const data::LoginTry& b) {
    if (a.failures != b.failures)
        return a.failures > b.failures ? a : b;
    return a.waitUntilMs >= b.waitUntilMs ? a : b;
}
} // namespace

Gate::Gate(Clock clock, Verifier verify)
    : m_clock(clock ? std::move(clock) : Clock(wallClockMs)),
      m_verify(verify ? std::move(verify) : Verifier(data::verifyPassword)) {
    // Made before the first try, so that try costs one check whatever the
    // name: made during it, an unknown name would cost two.
    dummyHash();
}

const data::DataStore* Gate::file() const { return m_store && !m_store->onServer() ? m_store : nullptr; }

data::LoginTry Gate::triesOf(const QString& user) const {
    const data::LoginTry own = m_memory.value(data::loginTryKey(user));
    if (const data::DataStore* store = file()) {
        try {
            return ahead(data::readLoginTry(*store, user), own);
        } catch (const data::DbError&) {
            // Counted in memory.
        }
    }
    return own;
}

qint64 Gate::waitFrom(const data::LoginTry& tries) const {
    const qint64 left = tries.waitUntilMs - m_clock();
    return left > 0 && left <= kLongestWaitMs ? left : 0;
}

qint64 Gate::waitMs(const QString& user) const { return waitFrom(triesOf(user)); }

void Gate::failed(const QString& user, const data::LoginTry& before) {
    const auto waitUntil = [this](int failures) -> qint64 {
        if (failures < kFreeFailures)
            return 0;
        const int doublings = std::min(failures - kFreeFailures, 16);
        return m_clock() + std::min<qint64>(kLongestWaitMs, qint64(1000) << doublings);
    };
    const QString key = data::loginTryKey(user);
    if (const data::DataStore* store = file()) {
        try {
            data::countFailedLogin(*store, user, waitUntil);
            m_memory.remove(key); // the file holds the count
            return;
        } catch (const data::DbError&) {
            // A file that cannot be written: the run counts on from what it knew.
        }
    }
    data::LoginTry& own = m_memory[key];
    own = before;
    ++own.failures;
    own.waitUntilMs = waitUntil(own.failures);
}

void Gate::succeeded(const QString& user, const data::LoginTry& before) {
    m_memory.remove(data::loginTryKey(user));
    if (before.failures == 0)
        return;
    if (const data::DataStore* store = file()) {
        try {
            data::clearLoginTries(*store, user);
        } catch (const data::DbError&) {
            // The login stands; the file keeps the old count until it can be written.
        }
    }
}

Outcome noUserName() { return Outcome::refused(QStringLiteral("请输入用户名！"), QStringLiteral("user")); }

Outcome noPassword() { return Outcome::refused(QStringLiteral("请输入密码！"), QStringLiteral("password")); }

Outcome wrongNameOrPassword() {
    return Outcome::forbidden(QStringLiteral("用户名或密码不正确，请重新输入！"), QStringLiteral("user"));
}

Result<LoggedIn> Gate::login(const data::CachedTable& accounts, const QString& user, const QString& password) {
    if (user.isEmpty())
        return noUserName();
    const data::LoginTry before = triesOf(user);
    if (const qint64 wait = waitFrom(before); wait > 0)
        return Outcome::refused(QStringLiteral("登录失败次数过多，请在%1秒后再试。").arg((wait + 999) / 1000),
                                QStringLiteral("password"));
    if (password.isEmpty())
        return noPassword();

    const int colUser = accounts.column(kUserName);
    const int colHash = accounts.column(kPassword);
    bool known = false;
    for (qsizetype r = 0; r < accounts.count(); ++r) {
        if (accounts.at(r, colUser) != user)
            continue;
        known = true;
        if (!m_verify(password, accounts.at(r, colHash)))
            continue;
        succeeded(user, before);
        LoggedIn in;
        in.account = accounts.value(r, QStringLiteral("Id"));
        bool ok = false;
        const int role = accounts.value(r, QStringLiteral("Limits")).trimmed().toInt(&ok);
        in.role = ok ? role : -1;
        return in;
    }
    if (!known)
        m_verify(password, dummyHash()); // the same cost as a wrong password
    failed(user, before);
    return wrongNameOrPassword();
}

} // namespace rules::login
