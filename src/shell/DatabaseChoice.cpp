/*
 * Decides which server connection string the program uses and whether it may use it. The
 * environment variable takes precedence over the value kept in QSettings, and a string that is
 * empty, does not parse, or contains a password is refused with a Chinese message.
 */
#include "shell/DatabaseChoice.h"

#include "data/DataStore.h"
#include "data/ServerUrl.h"
#include "rules/DbMessages.h"

#include <QSettings>
#include <QStringList>

namespace shell {

namespace {
const QString kUrlKey = QStringLiteral("database/url");
} // namespace

QString environmentServerUrl() { return qEnvironmentVariable(kServerUrlVariable.toLatin1().constData()).trimmed(); }

QString configuredServerUrl() {
    const QString fromEnvironment = environmentServerUrl();
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return QSettings().value(kUrlKey).toString().trimmed();
}

bool storeServerUrl(const QString& url) {
    const QString trimmed = url.trimmed();
    // A string containing a password is never stored, and the caller gets false.
    if (data::serverUrlHasPassword(trimmed))
        return false;
    QSettings settings;
    // An empty string removes the saved key instead of storing an empty value.
    if (trimmed.isEmpty())
        settings.remove(kUrlKey);
    else
        settings.setValue(kUrlKey, trimmed);
    settings.sync();
    // Syncing first means a failed write shows up in status().
    return settings.status() == QSettings::NoError;
}

QString serverUrlRefusal(const QString& url) {
    // The checks run in order (empty, unparseable, has a password), and the first one that fails
    // gives the message.
    if (url.trimmed().isEmpty())
        return QStringLiteral("请输入连接字符串！");
    const QString problem = data::serverUrlProblem(url);
    if (!problem.isEmpty())
        return QStringLiteral("连接字符串无法识别：%1").arg(problem);
    if (data::serverUrlHasPassword(url))
        return QStringLiteral("连接字符串中不能含有密码，请把密码写在 PostgreSQL 的密码文件（~/.pgpass）中。");
    return {};
}

QString configuredServerRefusal() {
    const QString fromEnvironment = environmentServerUrl();
    const QString url = configuredServerUrl();
    // Having no connection string configured at all is not a refusal.
    if (url.isEmpty())
        return {};
    const QString refusal = serverUrlRefusal(url);
    if (refusal.isEmpty())
        return {};
    // The message names where the string came from; it is the environment variable whenever that
    // is set, because configuredServerUrl prefers it.
    const QString where = fromEnvironment.isEmpty() ? QStringLiteral("数据库连接设置中保存的连接字符串")
                                                    : QStringLiteral("环境变量 %1 中的连接字符串").arg(kServerUrlVariable);
    return QStringLiteral("%1不能使用，程序没有连接服务器。\n%2").arg(where, refusal);
}

QString failureText(const data::DbError& error) {
    // The engine indents its hints with tabs: shown as plain lines.
    QStringList lines{rules::describe(error)};
    // Detail lines are trimmed and blank ones are dropped before they are joined under the main
    // description.
    for (const QString& line : rules::describeDetail(error).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    return lines.join(QLatin1Char('\n'));
}

DatabaseLocation DatabaseLocation::of(const data::DataStore& store) {
    return {store.paths().database(), store.key(), store.serverUrl()};
}

} // namespace shell
