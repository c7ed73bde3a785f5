#include "rules/LoginRules.h"

#include "data/Passwords.h"

#include <QElapsedTimer>
#include <algorithm>

namespace rules::login {

namespace {
const QString kUserName = QStringLiteral("User_name");
const QString kPassword = QStringLiteral("Password");

qint64 steadyMs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

// A well-formed hash of no account's password, for user names that match no
// account: checking against it costs what checking a real one costs.
const QString& dummyHash() {
    static const QString hash = data::hashPassword(QStringLiteral("no account has this password"));
    return hash;
}
} // namespace

Gate::Gate(Clock clock, Verifier verify)
    : m_clock(clock ? std::move(clock) : Clock(steadyMs)),
      m_verify(verify ? std::move(verify) : Verifier(data::verifyPassword)) {
    // Made before the first try, so that try costs one check whatever the
    // name: made during it, an unknown name would cost two.
    dummyHash();
}

qint64 Gate::waitMs() const { return std::max<qint64>(0, m_blockedUntil - m_clock()); }

void Gate::failed() {
    ++m_failures;
    if (m_failures < kFreeFailures)
        return;
    const int doublings = std::min(m_failures - kFreeFailures, 16);
    m_blockedUntil = m_clock() + std::min<qint64>(kLongestWaitMs, qint64(1000) << doublings);
}

Result<LoggedIn> Gate::login(const data::CachedTable& accounts, const QString& user, const QString& password) {
    if (const qint64 wait = waitMs(); wait > 0)
        return Outcome::refused(QStringLiteral("登录失败次数过多，请在%1秒后再试。").arg((wait + 999) / 1000),
                                QStringLiteral("password"));
    if (user.isEmpty())
        return Outcome::refused(QStringLiteral("请输入用户名！"), QStringLiteral("user"));
    if (password.isEmpty())
        return Outcome::refused(QStringLiteral("请输入密码！"), QStringLiteral("password"));

    const int colUser = accounts.column(kUserName);
    const int colHash = accounts.column(kPassword);
    bool known = false;
    for (qsizetype r = 0; r < accounts.count(); ++r) {
        if (accounts.at(r, colUser) != user)
            continue;
        known = true;
        if (!m_verify(password, accounts.at(r, colHash)))
            continue;
        m_failures = 0;
        m_blockedUntil = 0;
        LoggedIn in;
        in.account = accounts.value(r, QStringLiteral("Id"));
        bool ok = false;
        const int role = accounts.value(r, QStringLiteral("Limits")).trimmed().toInt(&ok);
        in.role = ok ? role : -1;
        return in;
    }
    if (!known)
        m_verify(password, dummyHash()); // the same cost as a wrong password
    failed();
    return Outcome::forbidden(QStringLiteral("用户名和密码不正确，请重新输入！"), QStringLiteral("user"));
}

} // namespace rules::login
