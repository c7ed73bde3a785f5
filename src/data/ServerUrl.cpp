/*
 * Parses a libpq connection string with PQconninfoParse into a map of only those keywords that
 * carry a value. Each of the three public functions parses the string afresh and reads that map:
 * one reports why the string cannot be parsed, one checks for a password, and one builds a label
 * that leaves the password out.
 */
#include "data/ServerUrl.h"

#include <QStringList>
#include <libpq-fe.h>

#include <map>

namespace data {

namespace {
// The keywords of a connection string, or nullopt with libpq's complaint.
bool parse(const QString& url, std::map<QString, QString>& out, QString* problem) {
    char* error = nullptr;
    PQconninfoOption* options = PQconninfoParse(url.toUtf8().constData(), &error);
    if (!options) {
        if (problem)
            *problem = QString::fromUtf8(error ? error : "out of memory").trimmed();
        PQfreemem(error);
        return false;
    }
    // Keywords with a null or empty value are left out of the map, so "password=" with nothing
    // after it does not count as holding a password.
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val)
            out[QString::fromUtf8(o->keyword)] = QString::fromUtf8(o->val);
    PQconninfoFree(options);
    return true;
}
} // namespace

QString serverUrlProblem(const QString& url) {
    if (url.trimmed().isEmpty())
        return QStringLiteral("连接字符串是空的。");
    std::map<QString, QString> keys;
    QString problem;
    // The problem is libpq's own message, trimmed of its trailing line break.
    return parse(url, keys, &problem) ? QString() : problem;
}

bool serverUrlHasPassword(const QString& url) {
    std::map<QString, QString> keys;
    return parse(url, keys, nullptr) && keys.count(QStringLiteral("password")) > 0;
}

QString serverLabel(const QString& url) {
    std::map<QString, QString> keys;
    if (!parse(url, keys, nullptr))
        return QStringLiteral("数据库服务器（连接字符串无法识别）");
    auto key = [&](const char* k) {
        auto it = keys.find(QString::fromLatin1(k));
        return it == keys.end() ? QString() : it->second;
    };
    // A service is named alone only when the string gives neither host nor database; otherwise
    // host and database describe it.
    if (!key("service").isEmpty() && key("host").isEmpty() && key("dbname").isEmpty())
        return QStringLiteral("数据库服务 %1").arg(key("service"));
    QString where = key("host").isEmpty() ? QStringLiteral("本机") : key("host");
    // A host beginning with '/' is a socket directory on this machine, so it is shown as 本机.
    // Example: "host=dbhost port=5433 dbname=reg user=ann" gives "数据库服务器 dbhost:5433（ann@reg）".
    if (where.startsWith(QLatin1Char('/')))
        where = QStringLiteral("本机");
    if (!key("port").isEmpty())
        where += QLatin1Char(':') + key("port");
    QString what = key("dbname").isEmpty() ? QStringLiteral("默认数据库") : key("dbname");
    if (!key("user").isEmpty())
        what = key("user") + QLatin1Char('@') + what;
    return QStringLiteral("数据库服务器 %1（%2）").arg(where, what);
}

} // namespace data
