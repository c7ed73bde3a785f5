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

// Any failure of the engine or of the data layer: open, key, prepare, step,
// versions, copies. It says which situation it is (reason), what that names
// (facts) and the engine's own words (detail); the rules word it for the user
// (rules/DbMessages.h). `what()` is for the log.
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

    // Which situation it is. The facts it names, in order, follow the colon.
    enum class Reason {
        // Either engine.
        StatementFailed, // a statement could not run
        ReadWriteFailed, // a step of reading or writing failed
        TableMissing, // : table
        // The file engine.
        FileMissing, // : file name
        FileUnusable, // wrong key, or not a database of this system: file name
        FileNotOpened, // : file name
        FileTruncated, // the file ends inside a page (cut short, a copy broken off): file name
        FileDamaged, // (: file name, when the file was being opened)
        FileBusy,
        FileReadOnly,
        DiskFull,
        RecordsAppendOnly, // a sealed draw record was to be changed or deleted
        // The server engine.
        ServerUnreachable,
        ServerLost,
        ServerConflict,
        ServerBusy,
        ServerReadOnly,
        ServerFull,
        ServerLoginRefused, // the server refused the account's name and password, or its connection
        NotPermitted, // the server does not let this account do it
        RecordRefused, // the server refused a draw record that does not follow the chain: its reason
        AccountRefused, // the server refused an account's name: its reason
        ServerSetupNeeded, // the server's roles and rights are not in place, or the register is older than the program
        // The store.
        WritingStopped, // the file was found damaged: nothing more is written to it
        UnknownField,
        UnknownTable,
        // Versions and migrations; a failed step has the failure that stopped it as cause().
        VersionUnreadable,
        VersionNewer, // : version
        BackupFailed, // the file could not be copied before its migration: file name
        FileMigrationFailed, // : file name, version of the step, its description (may be empty)
        ServerMigrationFailed, // : version of the step, its description (may be empty)
        // New databases.
        FileExists,
        ServerHasRegister,
        NoRegisterOnServer, // the server database is empty (told at login)
        // Copying a register from one database into another.
        SnapshotBusy, // the source is inside another piece of work
        CopyMismatch, // : table, rows read, rows written
        SourceTableMissing, // : table
        ReplacementTableMissing, // : table
        TargetNotEmpty, // : table
        VersionsDiffer, // : version of the source, version of the target
    };

    DbError(Reason reason, QStringList facts = {}, QString detail = {}, Kind kind = Kind::Other);
    Reason reason() const { return m_reason; }
    const QStringList& facts() const { return m_facts; }
    // The engine's own words, or the technical cause; may be empty.
    const QString& detail() const { return m_detail; }
    Kind kind() const { return m_kind; }
    // The file is damaged: nothing more may be written to it.
    bool damaged() const { return m_kind == Kind::Damaged; }
    // The failure that made this one happen (a step of a migration); null when none.
    const DbError* cause() const { return m_cause.get(); }
    void setCause(const DbError& cause) { m_cause = std::make_shared<const DbError>(cause); }

private:
    Reason m_reason;
    QStringList m_facts;
    QString m_detail;
    Kind m_kind;
    std::shared_ptr<const DbError> m_cause;
};

class Cursor;
class Connection;

// The account a program logs in to the server with: a login role of the
// server, its password held in memory for the run only. Empty: the
// connection string's own user (the owner's tools, the tests' owner).
struct ServerAccount {
    QString user;
    QString password;
    bool empty() const { return user.isEmpty(); }
};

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
    // Throws DbError when the file is missing (FileMissing), the key is wrong
    // or the file is not a database (FileUnusable), or it cannot be opened.
    Database(const QString& path, const QString& key, bool create = false);
    // Connects to the PostgreSQL server of a libpq connection string or
    // service ("service=quorva", "postgresql://host/db", "host=... dbname=...").
    // Throws DbError (ServerUnreachable) when the server cannot be reached.
    static Database server(const QString& url);
    // The same as `account` (its name and password override the string's).
    static Database server(const QString& url, const ServerAccount& account);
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
    // Connected as a program account, not as the database's owner: fields the
    // server keeps from accounts (the file's password hashes) read as blank.
    bool asAccount() const;
    // The SCRAM verifier the server stores for `password` of `user`, made on
    // this side (libpq), so the password itself never travels in a statement.
    QString passwordVerifier(const QString& user, const QString& password);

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
