/*
 * Keeps each user's failed-login count and wait time in the file's login_try table, keyed by the
 * name clipped to the column's byte limit. countFailedLogin() reads, replaces and commits the row
 * inside one transaction. clearLoginTries() deletes it. Both refuse a damaged store first, and
 * every public call opens its own connection.
 */
#include "data/LoginTries.h"

#include "data/Schema.h"
#include "data/ValueHelpers.h"

#include <QDateTime>

namespace data {

namespace {
const TableDef& table() { return tables::loginTry; }

// The file only: the server has no such table.
Database openTries(const DataStore& store) {
    // A server store is refused before any connection opens.
    if (store.onServer())
        throw DbError(DbError::Reason::TableMissing, {table().name});
    return store.OpenProSys();
}

LoginTry readIn(Database& db, const QString& key) {
    Statement st = db.prepare(
        QStringLiteral("SELECT \"Failures\", \"Wait_until\" FROM \"%1\" WHERE \"User_name\" = ?").arg(table().name));
    st.bind(1, key);
    LoginTry found;
    if (!st.step())
        return found;
    // A negative or non-numeric count reads as 0. An empty or unparsable wait time reads as 0,
    // which means no wait.
    found.failures = qMax(0, st.text(0).trimmed().toInt());
    const QDateTime until = QDateTime::fromString(st.text(1).trimmed(), Qt::ISODateWithMs);
    found.waitUntilMs = until.isValid() ? until.toMSecsSinceEpoch() : 0;
    return found;
}

void removeIn(Database& db, const QString& key) {
    db.prepare(QStringLiteral("DELETE FROM \"%1\" WHERE \"User_name\" = ?").arg(table().name)).bind(1, key).run();
}
} // namespace

QString loginTryKey(const QString& user) {
    return fitToLimit(storableText(user), table().byteLimitOf(QStringLiteral("User_name")));
}

LoginTry readLoginTry(const DataStore& store, const QString& user) {
    Database db = openTries(store);
    return readIn(db, loginTryKey(user));
}

LoginTry countFailedLogin(const DataStore& store, const QString& user,
                          const std::function<qint64(int failures)>& waitUntil) {
    if (store.damaged())
        throw DbError(DbError::Reason::WritingStopped, {}, {}, DbError::Kind::Damaged);
    Database db = openTries(store);
    const QString key = loginTryKey(user);
    Transaction tx(db); // the write lock from here: no count is lost to another program
    LoginTry now = readIn(db, key);
    ++now.failures;
    now.waitUntilMs = waitUntil(now.failures);
    // Deleting and then inserting stores the row whether or not one was there, so a user's first
    // failure is stored as 1.
    removeIn(db, key);
    // A wait of 0 is stored as empty text, which readIn() turns back into 0.
    db.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?, ?)").arg(table().name))
        .bindAll({key, QString::number(now.failures),
                  now.waitUntilMs > 0
                      ? QDateTime::fromMSecsSinceEpoch(now.waitUntilMs, Qt::UTC).toString(Qt::ISODateWithMs)
                      : QString()})
        .run();
    tx.commit();
    return now;
}

void clearLoginTries(const DataStore& store, const QString& user) {
    if (store.damaged())
        throw DbError(DbError::Reason::WritingStopped, {}, {}, DbError::Kind::Damaged);
    Database db = openTries(store);
    removeIn(db, loginTryKey(user));
}

} // namespace data
