#include "data/Database.h"
#include "data/Engine.h"
#include "data/Schema.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <openssl/evp.h>
#include <sqlite3.h>

namespace data {

namespace {

DbError::Kind kindOf(int code) {
    switch (code & 0xff) {
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return DbError::Kind::Damaged;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DbError::Kind::Busy;
    case SQLITE_READONLY:
        return DbError::Kind::ReadOnly;
    case SQLITE_FULL:
        return DbError::Kind::Full;
    default:
        return DbError::Kind::Other;
    }
}

// The engine's failure: what happened to the file where the engine says so,
// else the step that failed (`step`).
[[noreturn]] void failWith(int code, const QString& detail, DbError::Reason step) {
    using Reason = DbError::Reason;
    const DbError::Kind kind = kindOf(code);
    static const QString kNoTable = QStringLiteral("no such table: ");
    switch (kind) {
    case DbError::Kind::Damaged:
        throw DbError(Reason::FileDamaged, {}, detail, kind);
    case DbError::Kind::Busy:
        throw DbError(Reason::FileBusy, {}, detail, kind);
    case DbError::Kind::ReadOnly:
        throw DbError(Reason::FileReadOnly, {}, detail, kind);
    case DbError::Kind::Full:
        throw DbError(Reason::DiskFull, {}, detail, kind);
    case DbError::Kind::Other:
    case DbError::Kind::Conflict: // the file engine reports neither
    case DbError::Kind::Lost:
        break;
    }
    if (code == SQLITE_CONSTRAINT_TRIGGER && detail == kAppendOnlyRefusal)
        throw DbError(Reason::RecordsAppendOnly, {}, detail, kind);
    if (detail.startsWith(kNoTable))
        throw DbError(Reason::TableMissing, {detail.mid(kNoTable.size())}, detail, kind);
    throw DbError(step, {}, detail, kind);
}

[[noreturn]] void fail(sqlite3* db, DbError::Reason step) {
    failWith(db ? sqlite3_extended_errcode(db) : SQLITE_ERROR, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString(),
             step);
}

// SQLCipher derives the page key from the passphrase with PBKDF2 (tens of
// milliseconds). Every piece of work opens the file anew, so the derived key
// is kept per (passphrase, file salt) and later connections use the raw-key
// form, which skips the derivation.
constexpr int kKdfIterations = 64000; // SQLCipher 3 default
constexpr int kSaltBytes = 16;

QByteArray fileSalt(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray salt = f.read(kSaltBytes);
    return salt.size() == kSaltBytes ? salt : QByteArray();
}

QByteArray rawKeyFor(const QString& passphrase, const QByteArray& salt) {
    static QMutex mutex;
    static QHash<QByteArray, QByteArray> cache;
    const QByteArray pass = passphrase.toUtf8();
    const QByteArray cacheKey = pass.toHex() + ':' + salt.toHex();
    QMutexLocker lock(&mutex);
    auto it = cache.constFind(cacheKey);
    if (it != cache.constEnd())
        return *it;
    unsigned char out[32];
    if (PKCS5_PBKDF2_HMAC_SHA1(pass.constData(), int(pass.size()),
                               reinterpret_cast<const unsigned char*>(salt.constData()), int(salt.size()),
                               kKdfIterations, sizeof out, out)
        != 1)
        return {};
    QByteArray raw = "x'" + QByteArray(reinterpret_cast<const char*>(out), sizeof out).toHex() + "'";
    cache.insert(cacheKey, raw);
    return raw;
}

bool busyCode(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// The key check: SQLITE_OK, a busy code when other programs held the file
// for their commits past the busy wait, or another code for a wrong key or
// a file that is not a database. A program that commits again and again can
// keep a reader out past one wait while letting it in on the next look, so
// the check looks a few times before the file counts as busy; a busy file is
// never taken for a wrong key.
int tryKey(sqlite3* db, const QByteArray& key) {
    if (sqlite3_key(db, key.constData(), int(key.size())) != SQLITE_OK)
        return SQLITE_ERROR;
    int rc = SQLITE_OK;
    for (int tries = 0; tries < 4; ++tries) {
        rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
        if (!busyCode(rc))
            break;
    }
    return rc;
}

} // namespace

class FileCursor : public Cursor {
public:
    FileCursor(sqlite3* db, const QString& sql) : m_db(db) {
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
            fail(db, DbError::Reason::StatementFailed);
    }
    ~FileCursor() override { sqlite3_finalize(m_stmt); }

    void bind(int index, const QString& value) override {
        const QByteArray utf8 = value.toUtf8();
        if (sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) != SQLITE_OK)
            fail(m_db, DbError::Reason::StatementFailed);
    }
    bool step() override {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        if (rc == SQLITE_DONE)
            return false;
        fail(m_db, DbError::Reason::ReadWriteFailed);
    }
    void reset() override {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    int columnCount() const override { return sqlite3_column_count(m_stmt); }
    QString columnName(int col) const override { return QString::fromUtf8(sqlite3_column_name(m_stmt, col)); }
    QString text(int col) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        if (!p)
            return QString();
        return QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col));
    }
    QByteArrayView utf8(int col) const override {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
        return p ? QByteArrayView(p, sqlite3_column_bytes(m_stmt, col)) : QByteArrayView();
    }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
};

class FileConnection : public Connection {
public:
    FileConnection(const QString& path, const QString& key, bool create);
    ~FileConnection() override {
        if (m_db)
            sqlite3_close_v2(m_db);
    }
    Dialect dialect() const override { return Dialect::File; }
    std::unique_ptr<Cursor> prepare(const QString& sql) override { return std::make_unique<FileCursor>(m_db, sql); }
    void exec(const QString& sql) override {
        char* err = nullptr;
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            const QString detail = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            failWith(sqlite3_extended_errcode(m_db), detail, DbError::Reason::ReadWriteFailed);
        }
    }
    qsizetype changes() const override { return sqlite3_changes(m_db); }
    void begin() override { exec(QStringLiteral("BEGIN IMMEDIATE")); }
    void commit() override { exec(QStringLiteral("COMMIT")); }
    void rollback() override { sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr); }
    // Encrypts every page under `key` in one transaction. SQLCipher answers
    // SQLITE_OK also when a page failed and it rolled back, so only opening
    // the file again tells whether the new key took.
    void rekey(const QByteArray& key) {
        if (sqlite3_rekey(m_db, key.constData(), int(key.size())) != SQLITE_OK)
            fail(m_db, DbError::Reason::ReadWriteFailed);
    }

private:
    sqlite3* m_db = nullptr;
};

FileConnection::FileConnection(const QString& path, const QString& key, bool create) {
    const QFileInfo info(path);
    if (!create && !info.exists())
        throw DbError(DbError::Reason::FileMissing, {info.fileName()});
    if (!create && info.size() == 0)
        throw DbError(DbError::Reason::FileUnusable, {info.fileName()});
    const int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr) != SQLITE_OK) {
        const QString detail = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(DbError::Reason::FileNotOpened, {info.fileName()}, detail);
    }
    sqlite3_busy_timeout(m_db, 5000);

    bool keyed = false;
    const QByteArray salt = create ? QByteArray() : fileSalt(path);
    auto busy = [&](int rc) {
        if (!busyCode(rc))
            return;
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(DbError::Reason::FileBusy, {}, QStringLiteral("the key check found the file busy"),
                      DbError::Kind::Busy);
    };
    if (!salt.isEmpty()) {
        const QByteArray raw = rawKeyFor(key, salt);
        const int rc = raw.isEmpty() ? SQLITE_ERROR : tryKey(m_db, raw);
        busy(rc);
        keyed = rc == SQLITE_OK;
        if (!keyed) {
            // A failed key leaves the connection unusable for another try.
            sqlite3_close(m_db);
            sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, flags, nullptr);
            sqlite3_busy_timeout(m_db, 5000);
        }
    }
    const int rc = keyed ? SQLITE_OK : tryKey(m_db, key.toUtf8());
    busy(rc);
    if (rc != SQLITE_OK) {
        sqlite3_close(m_db);
        m_db = nullptr;
        throw DbError(DbError::Reason::FileUnusable, {info.fileName()});
    }
    sqlite3_exec(m_db, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
}

std::unique_ptr<Connection> openFile(const QString& path, const QString& key, bool create) {
    return std::make_unique<FileConnection>(path, key, create);
}

void rekeyFile(const QString& path, const QString& key, const QString& newKey) {
    FileConnection(path, key, false).rekey(newKey.toUtf8());
}

} // namespace data
