// The PostgreSQL engine through libpq. Statements are written with "?"
// placeholders like the file engine's; they are sent as $1, $2 ... with every
// value bound as a parameter. Rows stream one at a time (single-row mode), so
// loading a large table does not hold the whole result twice.
#include "data/Database.h"
#include "data/Engine.h"

#include <QByteArray>
#include <QVarLengthArray>
#include <libpq-fe.h>

#include <vector>

namespace data {

namespace {

// Maps a SQLSTATE code to the error kind callers act on. Any code not listed falls to Other, and
// so does the empty state that a missing result gives. For example, "40P01" gives Conflict, and
// "08006" gives Lost through the class-08 prefix test.
DbError::Kind kindOfState(const QByteArray& state) {
    if (state == "40001" || state == "40P01")
        return DbError::Kind::Conflict;
    if (state.startsWith("08") || state == "57P01" || state == "57P02" || state == "57P03")
        return DbError::Kind::Lost;
    if (state == "53100")
        return DbError::Kind::Full;
    if (state == "25006")
        return DbError::Kind::ReadOnly;
    if (state == "55P03")
        return DbError::Kind::Busy;
    if (state == "XX001" || state == "XX002")
        return DbError::Kind::Damaged;
    return DbError::Kind::Other;
}

// The server's failure: what happened where the server says so, else the step
// that failed (`step`).
[[noreturn]] void failServer(PGconn* conn, const PGresult* res, DbError::Reason step) {
    using Reason = DbError::Reason;
    // Without a result, as when a send failed, there is no SQLSTATE. The state then stays empty,
    // and only the connection's message can explain the failure.
    QByteArray state = res ? QByteArray(PQresultErrorField(res, PG_DIAG_SQLSTATE)) : QByteArray();
    QString detail = QString::fromUtf8(res ? PQresultErrorMessage(res) : PQerrorMessage(conn)).trimmed();
    // When a result's own message is empty, the connection's last message is used instead.
    if (detail.isEmpty())
        detail = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    DbError::Kind kind = kindOfState(state);
    // An empty state on a connection that is no longer OK means the link itself broke. That is
    // reported as Lost, not as the step that was running.
    if (state.isEmpty() && PQstatus(conn) != CONNECTION_OK)
        kind = DbError::Kind::Lost;
    // Kinds with a server reason of their own are thrown here. Other and Damaged fall through to
    // the checks on particular states below, and the error keeps that kind.
    switch (kind) {
    case DbError::Kind::Lost:
        throw DbError(Reason::ServerLost, {}, detail, kind);
    case DbError::Kind::Conflict:
        throw DbError(Reason::ServerConflict, {}, detail, kind);
    case DbError::Kind::Busy:
        throw DbError(Reason::ServerBusy, {}, detail, kind);
    case DbError::Kind::ReadOnly:
        throw DbError(Reason::ServerReadOnly, {}, detail, kind);
    case DbError::Kind::Full:
        throw DbError(Reason::ServerFull, {}, detail, kind);
    default:
        break;
    }
    if (state == "42501")
        throw DbError(Reason::NotPermitted, {}, detail, kind);
    // QV001 and QV002 are raised by the draw-record guard and the account procedures set up in
    // ServerRoles.cpp. The primary message field carries their text without libpq's severity
    // prefix, and it becomes the error's argument.
    if (state == "QV001" || state == "QV002") {
        // The register's own guards (draw records, account names) say in
        // their own words what they refused.
        const QByteArray primary = res ? QByteArray(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY)) : QByteArray();
        throw DbError(state == "QV001" ? Reason::RecordRefused : Reason::AccountRefused,
                      {QString::fromUtf8(primary)}, detail, kind);
    }
    if (state == "42P01") {
        // relation "x" does not exist
        const qsizetype a = detail.indexOf(QLatin1Char('"'));
        const qsizetype b = a < 0 ? -1 : detail.indexOf(QLatin1Char('"'), a + 1);
        const QString table = b > a ? detail.mid(a + 1, b - a - 1) : detail;
        throw DbError(Reason::TableMissing, {table}, detail, kind);
    }
    // Any other failure is reported as the step the caller was doing, such as ReadWriteFailed for
    // a statement, with the kind still attached.
    throw DbError(step, {}, detail, kind);
}

// "?" placeholders outside quotes become $1, $2, ...
QByteArray numberedPlaceholders(const QString& sql, int* count) {
    QString out;
    out.reserve(sql.size() + 16);
    int n = 0;
    QChar quote;
    // Inside a quoted run every character is copied, and only the same quote character ends the
    // run. So a '?' in 'a?b' or "col?" stays literal. A doubled quote, as in 'it''s', closes and
    // reopens the run and is copied unchanged.
    for (QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            // Placeholders are numbered from 1 in the order they appear. "a = ? AND b = ?" becomes
            // "a = $1 AND b = $2", with *count set to 2.
            out += QLatin1Char('$') + QString::number(++n);
        } else {
            out += c;
        }
    }
    *count = n;
    return out.toUtf8();
}

class ServerConnection;

// Runs a single statement. Values bound by 1-based index are held as UTF-8 until the first step
// sends the query. After that, rows are fetched one PGresult at a time from the shared connection.
class ServerCursor : public Cursor {
public:
    ServerCursor(ServerConnection& conn, const QString& sql);
    ~ServerCursor() override;

    void bind(int index, const QString& value) override {
        // Indexes run from 1 to the number of '?' found in the statement. A slot left unbound is
        // sent by step as SQL NULL.
        if (index < 1 || index > int(m_values.size()))
            throw DbError(DbError::Reason::StatementFailed, {}, QStringLiteral("parameter %1 out of range").arg(index));
        m_values[size_t(index - 1)] = value.toUtf8();
        m_bound[size_t(index - 1)] = true;
    }
    bool step() override;
    // Drains any rows still pending and forgets every binding, so the next step sends the
    // statement again. Values must be bound again, or they go out as NULL.
    void reset() override {
        finish();
        m_started = false;
        m_done = false;
        for (size_t i = 0; i < m_bound.size(); ++i)
            m_bound[i] = false;
    }
    // With no current row, the count comes from the last result seen. The end-of-command result
    // sets it even for a query that returned no rows.
    int columnCount() const override { return m_row ? PQnfields(m_row) : m_columns; }
    QString columnName(int col) const override { return m_row ? QString::fromUtf8(PQfname(m_row, col)) : QString(); }
    // Only the current single-row result is read, always at row 0. SQL NULL and having no row both
    // give a null QString.
    QString text(int col) const override {
        if (!m_row || PQgetisnull(m_row, 0, col))
            return QString();
        return QString::fromUtf8(PQgetvalue(m_row, 0, col), PQgetlength(m_row, 0, col));
    }
    // The view points into the current PGresult. It is valid only until the next step, reset or
    // finish frees that result.
    QByteArrayView utf8(int col) const override {
        if (!m_row || PQgetisnull(m_row, 0, col))
            return {};
        return QByteArrayView(PQgetvalue(m_row, 0, col), PQgetlength(m_row, 0, col));
    }
    // Reads what is left of the result, so the connection is free again.
    void finish();

private:
    void clearRow() {
        if (m_row)
            PQclear(m_row);
        m_row = nullptr;
    }

    // A reference is kept, so the connection must outlive the cursor; the destructor's finish uses
    // it.
    ServerConnection& m_conn;
    QByteArray m_sql;
    // There is one slot per placeholder. m_bound tells a bound empty string apart from an unbound
    // value, which is sent as NULL.
    std::vector<QByteArray> m_values;
    std::vector<bool> m_bound;
    // The result holding the row being read. It is owned here and freed by clearRow.
    PGresult* m_row = nullptr;
    int m_columns = 0;
    // m_started is set once the query is sent, and m_done once all its results are read. While
    // m_done is set, step returns false.
    bool m_started = false;
    bool m_done = false;
};

// Wraps one libpq connection, which can have only one statement's results pending at a time. It
// records the cursor still streaming in active. Every new statement first calls settle, which
// drains that cursor.
class ServerConnection : public Connection {
public:
    ServerConnection(const QString& url, const ServerAccount& account) : m_asAccount(!account.empty()) {
        // The connection string comes first; the account's name and password
        // override whatever it names, and never become part of it.
        const QByteArray dbname = url.toUtf8(), user = account.user.toUtf8(), password = account.password.toUtf8();
        // libpq reads both arrays up to a null entry, so each ends with nullptr. With
        // expand_dbname set to 1, a "dbname" that is a connection string is expanded, and the keys
        // after it override its settings.
        std::vector<const char*> keys{"dbname"}, values{dbname.constData()};
        if (m_asAccount) {
            keys.insert(keys.end(), {"user", "password"});
            values.insert(values.end(), {user.constData(), password.constData()});
        }
        keys.push_back(nullptr);
        values.push_back(nullptr);
        m_conn = PQconnectdbParams(keys.data(), values.data(), 1);
        // A null handle means libpq could not allocate the connection at all.
        if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) {
            const QString detail = QString::fromUtf8(m_conn ? PQerrorMessage(m_conn) : "out of memory").trimmed();
            // The server answered and refused the account (a wrong password,
            // an unknown name, an account that may not connect): a login
            // failure, not a server out of reach.
            // Without an account, a server that asks for a password was
            // reached all the same.
            const bool refused =
                m_conn
                && (m_asAccount ? PQconnectionUsedPassword(m_conn) || detail.contains(QLatin1String("authentication"))
                                      || detail.contains(QLatin1String("permission denied"))
                                : bool(PQconnectionNeedsPassword(m_conn)));
            // The failed handle is freed here, because the destructor does not run when a
            // constructor throws.
            if (m_conn)
                PQfinish(m_conn);
            m_conn = nullptr;
            if (refused)
                throw DbError(DbError::Reason::ServerLoginRefused, {}, detail);
            // Every other failure to connect is an unreachable server of kind Lost, so callers can
            // treat it as they treat a dropped connection.
            throw DbError(DbError::Reason::ServerUnreachable, {}, detail, DbError::Kind::Lost);
        }
        // All text in this file is converted to and from UTF-8, so the client encoding is set to
        // match.
        PQsetClientEncoding(m_conn, "UTF8");
        // Notices (such as "table does not exist, skipping") are not for the user.
        PQsetNoticeProcessor(
            m_conn, [](void*, const char*) {}, nullptr);
    }
    ~ServerConnection() override {
        if (m_conn)
            PQfinish(m_conn);
    }
    Dialect dialect() const override { return Dialect::Server; }
    std::unique_ptr<Cursor> prepare(const QString& sql) override {
        settle();
        return std::make_unique<ServerCursor>(*this, sql);
    }
    void exec(const QString& sql) override {
        settle();
        // Uses the simple-query protocol without parameters. The sql may hold several statements
        // separated by semicolons, as the role set-up's function script does.
        PGresult* res = PQexec(m_conn, sql.toUtf8().constData());
        checkCommand(res, DbError::Reason::ReadWriteFailed);
    }
    qsizetype changes() const override { return m_changes; }
    void begin() override { exec(QStringLiteral("BEGIN ISOLATION LEVEL READ COMMITTED")); }
    void commit() override { exec(QStringLiteral("COMMIT")); }
    // Drains pending rows, skips the ROLLBACK when the connection is down, and discards the result
    // rather than checking it.
    void rollback() override {
        settle();
        if (PQstatus(m_conn) == CONNECTION_OK)
            PQclear(PQexec(m_conn, "ROLLBACK"));
    }

    bool asAccount() const override { return m_asAccount; }
    // The password is hashed on the client into a SCRAM-SHA-256 verifier for `user`, so the plain
    // password is not put into any statement text.
    QString passwordVerifier(const QString& user, const QString& password) override {
        settle();
        char* made = PQencryptPasswordConn(m_conn, password.toUtf8().constData(), user.toUtf8().constData(),
                                           "scram-sha-256");
        // A null return means libpq could not build the verifier. The connection's error is then
        // raised as a failed statement, or as Lost if the connection is down.
        if (!made)
            failServer(m_conn, nullptr, DbError::Reason::StatementFailed);
        const QString verifier = QString::fromUtf8(made);
        PQfreemem(made);
        return verifier;
    }

    PGconn* handle() const { return m_conn; }
    void setChanges(qsizetype n) { m_changes = n; }
    // The cursor whose rows are still coming; another statement first reads them off.
    ServerCursor* active = nullptr;
    void settle() {
        if (active)
            active->finish();
    }
    // Consumes a command's result: its count of changed rows, or its failure.
    void checkCommand(PGresult* res, DbError::Reason step) {
        // A null result is treated as a fatal error.
        const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
            // failServer always throws. The catch frees the result first and then rethrows the
            // same DbError.
            try {
                failServer(m_conn, res, step);
            } catch (...) {
                PQclear(res);
                throw;
            }
        }
        // PQcmdTuples gives the affected-row count as text, taken from the command tag. For
        // "UPDATE 3" that is 3. It is empty for commands without a count, which toLongLong turns
        // into 0.
        m_changes = QByteArray(PQcmdTuples(res)).toLongLong();
        PQclear(res);
    }

private:
    PGconn* m_conn = nullptr;
    qsizetype m_changes = 0;
    // True when the login used the account's own user and password, not only what the connection
    // string names.
    bool m_asAccount = false;
};

// The number of placeholders fixes the number of parameter slots, and all of them start unbound.
ServerCursor::ServerCursor(ServerConnection& conn, const QString& sql) : m_conn(conn) {
    int count = 0;
    m_sql = numberedPlaceholders(sql, &count);
    m_values.resize(size_t(count));
    m_bound.resize(size_t(count), false);
}

// Drains any pending results, so the shared connection can take the next statement.
ServerCursor::~ServerCursor() { finish(); }

// The first call sends the statement and switches to single-row mode. Each call then takes one
// result. A single-row result becomes the current row, and anything else ends the stream. Once the
// stream has ended, calls return false without touching the server.
bool ServerCursor::step() {
    PGconn* pg = m_conn.handle();
    // The previous row is freed before the next is fetched, so views taken from it become invalid.
    clearRow();
    if (m_done)
        return false;
    if (!m_started) {
        // Another cursor's unread rows are drained first, because libpq cannot send a query while
        // results are still pending.
        m_conn.settle();
        QVarLengthArray<const char*, 32> params;
        QVarLengthArray<int, 32> lengths;
        QVarLengthArray<int, 32> formats;
        for (size_t i = 0; i < m_values.size(); ++i) {
            // Every parameter is sent as text (format 0). A null pointer means SQL NULL, and libpq
            // ignores the lengths of text parameters.
            params.append(m_bound[i] ? m_values[i].constData() : nullptr);
            lengths.append(int(m_values[i].size()));
            formats.append(0);
        }
        // The parameter types are null, so the server infers them. The final 0 asks for results in
        // text form.
        if (!PQsendQueryParams(pg, m_sql.constData(), int(params.size()), nullptr, params.data(), lengths.data(),
                               formats.data(), 0))
            failServer(pg, nullptr, DbError::Reason::ReadWriteFailed);
        // Called right after the send and before any result is read, as libpq requires. Each row
        // then arrives as its own PGRES_SINGLE_TUPLE result.
        PQsetSingleRowMode(pg);
        m_started = true;
        m_conn.active = this;
    }
    // A null result means the command's results are over, and it counts as success.
    PGresult* res = PQgetResult(pg);
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_COMMAND_OK;
    if (st == PGRES_SINGLE_TUPLE) {
        m_row = res;
        m_columns = PQnfields(res);
        return true;
    }
    // The end of the rows, the end of a command, or a failure: read the
    // connection free, then report.
    QByteArray failure;
    PGresult* failed = nullptr;
    if (st == PGRES_FATAL_ERROR || st == PGRES_BAD_RESPONSE || st == PGRES_NONFATAL_ERROR)
        failed = res;
    else if (res) {
        // The closing result carries the command tag. An INSERT run through a cursor, with the tag
        // "INSERT 0 1", therefore sets changes() to 1.
        m_conn.setChanges(QByteArray(PQcmdTuples(res)).toLongLong());
        m_columns = PQnfields(res);
        PQclear(res);
    }
    // libpq needs PQgetResult read until it returns null before the connection accepts another
    // command, and this holds after an error too.
    while (PGresult* rest = PQgetResult(pg))
        PQclear(rest);
    m_done = true;
    if (m_conn.active == this)
        m_conn.active = nullptr;
    // A dropped connection fails even without an error result. failServer then sees no state and a
    // bad status, and reports Lost.
    if (failed || PQstatus(pg) != CONNECTION_OK) {
        try {
            failServer(pg, failed, DbError::Reason::ReadWriteFailed);
        } catch (...) {
            // The failed result is freed only after failServer has copied its state and message
            // into the error.
            if (failed)
                PQclear(failed);
            throw;
        }
    }
    return false;
}

// Can be called any number of times. It clears the row, and only if the query was sent but not
// read to the end does it discard the remaining results.
void ServerCursor::finish() {
    clearRow();
    if (m_started && !m_done) {
        while (PGresult* rest = PQgetResult(m_conn.handle()))
            PQclear(rest);
        m_done = true;
    }
    if (m_conn.active == this)
        m_conn.active = nullptr;
}

// Keeps its own connection for notifications, so the LISTEN stays in force apart from the
// connection that runs statements. socket() gives the descriptor to wait on, and take() reads
// whatever has arrived.
class ServerListener : public Listener {
public:
    ServerListener(const QString& url, const ServerAccount& account, const QString& channel)
        : m_conn(url, account) {
        m_conn.exec(QStringLiteral("LISTEN ") + channel);
    }
    int socket() const override { return PQsocket(m_conn.handle()); }
    QStringList take() override {
        PGconn* pg = m_conn.handle();
        // PQconsumeInput reads whatever the socket holds without blocking. A read failure or a
        // closed connection is reported as a lost server.
        if (!PQconsumeInput(pg) || PQstatus(pg) != CONNECTION_OK)
            throw DbError(DbError::Reason::ServerLost, {}, QString::fromUtf8(PQerrorMessage(pg)).trimmed(),
                          DbError::Kind::Lost);
        QStringList out;
        // Each queued notification's payload is collected in the order received and then freed. An
        // empty list means nothing was queued.
        while (PGnotify* n = PQnotifies(pg)) {
            out << QString::fromUtf8(n->extra);
            PQfreemem(n);
        }
        return out;
    }

private:
    ServerConnection m_conn;
};

} // namespace

// The connection is made in the constructor, so a failure to connect throws from here.
std::unique_ptr<Connection> openServer(const QString& url, const ServerAccount& account) {
    return std::make_unique<ServerConnection>(url, account);
}

std::unique_ptr<Listener> openListener(const QString& url, const ServerAccount& account, const QString& channel) {
    return std::make_unique<ServerListener>(url, account, channel);
}

} // namespace data
