#pragma once
// Thin RAII layer over the engines: one connection, prepared statements with
// bound parameters, transactions. The connection is the encrypted file
// (SQLCipher) or a PostgreSQL server (libpq); nothing above this layer sees
// either C API.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>
#include <stdexcept>

namespace data {

// Any failure of the engine: open, key, prepare, step. `what()` is English for
// the log; `message()` is the Chinese text a screen may show.
class DbError : public std::runtime_error {
public:
    // What kind of failure it is, where the engine says so.
    enum class Kind {
        Other,
        Damaged,
        Busy,
        ReadOnly,
        Full,
        Conflict, // the server gave up a transaction (serialization failure, deadlock): try it again
        Lost, // the connection to the server is gone
    };

    DbError(const QString& message, const QString& detail = {}, Kind kind = Kind::Other);
    const QString& message() const { return m_message; }
    const QString& detail() const { return m_detail; }
    Kind kind() const { return m_kind; }
    // The file is damaged: nothing more may be written to it.
    bool damaged() const { return m_kind == Kind::Damaged; }

private:
    QString m_message;
    QString m_detail;
    Kind m_kind;
};

class Cursor;
class Connection;

// Which engine a connection speaks to; the few statements that differ
// between them are chosen by it (see Dialect.h).
enum class Dialect { File, Server };

class Statement {
public:
    explicit Statement(std::unique_ptr<Cursor> cursor);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;

    Statement& bind(int index, const QString& value); // 1-based
    Statement& bindAll(const QStringList& values);
    bool step(); // true while a row is available
    void run(); // step to completion, ignoring rows
    void reset(); // ready to bind and run again
    int columnCount() const;
    QString columnName(int col) const;
    QString text(int col) const; // NULL reads as the empty text
    // The column's UTF-8 bytes, valid until the next step; null for NULL.
    QByteArrayView utf8(int col) const;

private:
    std::unique_ptr<Cursor> m_cursor;
};

class Database {
public:
    // Opens (and creates when `create`) the encrypted file with the key.
    // Throws DbError with a clear message when the file is missing, the key
    // is wrong or the file is not a database.
    Database(const QString& path, const QString& key, bool create = false);
    // Connects to the PostgreSQL server of a libpq connection string or
    // service ("service=quorva", "postgresql://host/db", "host=... dbname=...").
    // Throws DbError with a clear message when the server cannot be reached.
    static Database server(const QString& url);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;
    Database(Database&& other) noexcept;

    Statement prepare(const QString& sql);
    void exec(const QString& sql);
    qsizetype changes() const;
    void begin();
    void commit();
    void rollback();
    bool inTransaction() const { return m_inTx; }
    Dialect dialect() const;
    bool onServer() const;

private:
    explicit Database(std::unique_ptr<Connection> connection);
    std::unique_ptr<Connection> m_conn;
    bool m_inTx = false;
};

// Scope guard: begins a transaction and rolls it back unless committed.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    void commit();

private:
    Database& m_db;
    bool m_done = false;
};

} // namespace data
