#pragma once
// The two engines behind Database and Statement: the encrypted file
// (SQLCipher) and a PostgreSQL server (libpq). Nothing outside the data layer
// includes this header; everything above sees Database and Statement only.

#include "data/Database.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <memory>

namespace data {

class Cursor {
public:
    virtual ~Cursor() = default;
    virtual void bind(int index, const QString& value) = 0; // 1-based
    virtual bool step() = 0;
    virtual void reset() = 0;
    virtual int columnCount() const = 0;
    virtual QString columnName(int col) const = 0;
    virtual QString text(int col) const = 0;
    // The column's UTF-8 bytes, valid until the next step; a null view for NULL.
    virtual QByteArrayView utf8(int col) const = 0;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    virtual std::unique_ptr<Cursor> prepare(const QString& sql) = 0;
    virtual void exec(const QString& sql) = 0;
    virtual qsizetype changes() const = 0;
    // Opens a transaction that may write: the file takes its write lock at
    // once; the server waits for locks where identifiers are allocated.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() = 0; // never throws
    virtual bool asAccount() const { return false; }
    // The server's password verifier (see Database::passwordVerifier).
    virtual QString passwordVerifier(const QString& user, const QString& password);
};

// A connection that listens for the server's change announcements.
class Listener {
public:
    virtual ~Listener() = default;
    virtual int socket() const = 0; // -1 when the connection is gone
    // The payloads that arrived; throws DbError (kind Lost) when the
    // connection broke.
    virtual QStringList take() = 0;
};

std::unique_ptr<Connection> openFile(const QString& path, const QString& key, bool create);
// Encrypts the file at `path`, opened with `key`, under `newKey` instead (the
// file's salt stays). Whether it took shows only when the file is opened
// again. Throws DbError.
void rekeyFile(const QString& path, const QString& key, const QString& newKey);
std::unique_ptr<Listener> openListener(const QString& url, const ServerAccount& account, const QString& channel);
std::unique_ptr<Connection> openServer(const QString& url, const ServerAccount& account = {});

} // namespace data
