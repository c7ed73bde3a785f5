/*
 * Wraps an engine Connection and its Cursors behind Database, Statement and Transaction,
 * forwarding each call to the engine. The one piece of state kept here is whether Database has a
 * transaction open. begin sets it, commit and rollback clear it, and the destructor rolls back
 * while it is still set. Transaction begins in its constructor and rolls back when destroyed
 * unless its commit ran. DbError builds its log text from the reason, facts and detail.
 */
#include "data/Database.h"

#include "data/Engine.h"

namespace data {

// The reason prints as its enum position, so FileMissing with fact "a.db" and detail "no such
// file" reads "database failure 3 [a.db] no such file"; the two-string arg fills %2 with the
// joined facts and %3 with the detail.
DbError::DbError(Reason reason, QStringList facts, QString detail, Kind kind)
    : std::runtime_error(QStringLiteral("database failure %1 [%2] %3")
                             .arg(int(reason))
                             .arg(facts.join(QStringLiteral(", ")), detail)
                             .toStdString()),
      m_reason(reason), m_facts(std::move(facts)), m_detail(std::move(detail)), m_kind(kind) {}

// ---- Statement --------------------------------------------------------------

Statement::Statement(std::unique_ptr<Cursor> cursor) : m_cursor(std::move(cursor)) {}
Statement::~Statement() = default;
Statement::Statement(Statement&& other) noexcept = default;

Statement& Statement::bind(int index, const QString& value) {
    m_cursor->bind(index, value);
    return *this;
}

// values[0] goes to parameter 1, values[1] to parameter 2, and so on; an empty list binds nothing
// and leaves earlier bindings as they were.
Statement& Statement::bindAll(const QStringList& values) {
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
    return *this;
}

bool Statement::step() { return m_cursor->step(); }

// Rows are discarded; the loop ends the first time the cursor reports no row.
void Statement::run() {
    while (step()) {
    }
}

void Statement::reset() { m_cursor->reset(); }
int Statement::columnCount() const { return m_cursor->columnCount(); }
QString Statement::columnName(int col) const { return m_cursor->columnName(col); }
QString Statement::text(int col) const { return m_cursor->text(col); }
QByteArrayView Statement::utf8(int col) const { return m_cursor->utf8(col); }

// ---- Database ---------------------------------------------------------------

Database::Database(const QString& path, const QString& key, bool create) : m_conn(openFile(path, key, create)) {}

Database::Database(std::unique_ptr<Connection> connection) : m_conn(std::move(connection)) {}

Database Database::server(const QString& url) { return Database(openServer(url)); }

Database Database::server(const QString& url, const ServerAccount& account) {
    return Database(openServer(url, account));
}

bool Database::asAccount() const { return m_conn->asAccount(); }

QString Database::passwordVerifier(const QString& user, const QString& password) {
    return m_conn->passwordVerifier(user, password);
}

// Any engine that does not override this fails here, before any statement is sent.
QString Connection::passwordVerifier(const QString&, const QString&) {
    throw DbError(DbError::Reason::StatementFailed, {}, QStringLiteral("only the server keeps password verifiers"));
}

// A moved-from Database has no connection, hence the null check. Connection::rollback is declared
// never to throw, which matters inside a destructor.
Database::~Database() {
    if (m_conn && m_inTx)
        m_conn->rollback();
}

// Clearing the source's flag leaves only the new object responsible for rolling back.
Database::Database(Database&& other) noexcept : m_conn(std::move(other.m_conn)), m_inTx(other.m_inTx) {
    other.m_inTx = false;
}

Dialect Database::dialect() const { return m_conn->dialect(); }
bool Database::onServer() const { return dialect() == Dialect::Server; }

Statement Database::prepare(const QString& sql) { return Statement(m_conn->prepare(sql)); }
void Database::exec(const QString& sql) { m_conn->exec(sql); }
qsizetype Database::changes() const { return m_conn->changes(); }

void Database::begin() {
    m_conn->begin();
    // The flag is set only after the engine's begin returned, so a begin that throws leaves
    // nothing to roll back.
    m_inTx = true;
}

void Database::commit() {
    m_conn->commit();
    // If the engine's commit throws, the flag stays set, so a later rollback or the destructor
    // still undoes the work.
    m_inTx = false;
}

void Database::rollback() {
    // Without an open transaction this does nothing, so calling it twice is harmless.
    if (m_inTx) {
        m_conn->rollback();
        m_inTx = false;
    }
}

Transaction::Transaction(Database& db) : m_db(db) { m_db.begin(); }

Transaction::~Transaction() {
    // A commit that threw never set m_done, so that work is rolled back here too.
    if (!m_done)
        m_db.rollback();
}

void Transaction::commit() {
    m_db.commit();
    m_done = true;
}

} // namespace data
