#include "data/Database.h"
#include "data/Engine.h"
#include "data/FileCopy.h"
#include "data/Schema.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QScopeGuard>
#include <cerrno>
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

// Whether `key` (or its raw form for `salt`) opens the first page of the
// file, the header only, without the tables: a wrong key fails there as not
// a database; a header that opens but names pages the file lacks is damage.
bool firstPageOpens(const QString& path, const QString& key, const QByteArray& salt) {
    QList<QByteArray> keys{key.toUtf8()};
    if (!salt.isEmpty())
        keys.prepend(rawKeyFor(key, salt));
    for (const QByteArray& k : keys) {
        if (k.isEmpty())
            continue;
        sqlite3* db = nullptr;
        const bool opened =
            sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
        auto close = qScopeGuard([&] { sqlite3_close(db); });
        if (!opened || sqlite3_key(db, k.constData(), int(k.size())) != SQLITE_OK)
            continue;
        const int rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK || (rc & 0xff) == SQLITE_CORRUPT)
            return true;
    }
    return false;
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
    // For the engine's whole-file copies below.
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

FileConnection::FileConnection(const QString& path, const QString& key, bool create) {
    const QFileInfo info(path);
    if (!create && !info.exists())
        throw DbError(DbError::Reason::FileMissing, {info.fileName()});
    if (!create && info.size() == 0)
        throw DbError(DbError::Reason::FileTruncated, {info.fileName()}, {}, DbError::Kind::Damaged);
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
        const QString detail = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close(m_db);
        m_db = nullptr;
        // A database is a whole number of pages (512 bytes at the least):
        // a file that ends inside one was cut short.
        if (info.size() % 512 != 0)
            throw DbError(DbError::Reason::FileTruncated, {info.fileName()}, detail, DbError::Kind::Damaged);
        // The key opens the first page, but the tables' pages fail.
        if (firstPageOpens(path, key, salt))
            throw DbError(DbError::Reason::FileDamaged, {info.fileName()}, detail, DbError::Kind::Damaged);
        throw DbError(DbError::Reason::FileUnusable, {info.fileName()}, detail);
    }
    sqlite3_exec(m_db, "PRAGMA foreign_keys=OFF", nullptr, nullptr, nullptr);
}

std::unique_ptr<Connection> openFile(const QString& path, const QString& key, bool create) {
    return std::make_unique<FileConnection>(path, key, create);
}

void rekeyFile(const QString& path, const QString& key, const QString& newKey) {
    FileConnection(path, key, false).rekey(newKey.toUtf8());
}

// ---- Whole-file copies through the engine ----------------------------------

namespace {

// A step of a backup, tried again while the other side is busy: each try
// waits up to the connections' busy timeout for the lock it needs.
int stepBackup(sqlite3_backup* backup, int pages) {
    int rc = SQLITE_OK;
    for (int tries = 0; tries < 3; ++tries) {
        rc = sqlite3_backup_step(backup, pages);
        if (!busyCode(rc))
            break;
        sqlite3_sleep(20);
    }
    return rc;
}

// A backup that failed writing the new file `to`: the file's failure in
// words; the database read (damaged, busy) as the engine says.
[[noreturn]] void backupFailed(int rc, sqlite3* target, const QString& to) {
    switch (rc & 0xff) {
    case SQLITE_FULL:
        throw writeError(to, ENOSPC);
    case SQLITE_READONLY:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        throw writeError(to, EACCES);
    case SQLITE_IOERR:
        throw writeError(to, EIO);
    default:
        failWith(rc, QString::fromUtf8(sqlite3_errmsg(target)), DbError::Reason::ReadWriteFailed);
    }
}

// A new, empty file at `to` that the engine opens as a database under `key`.
// Created here first, so that a folder that cannot take it is told as a file
// failure with its reason.
FileConnection newFile(const QString& to, const QString& key) {
    QFile file(to);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw writeError(to, errno);
    file.close();
    return FileConnection(to, key, true);
}

// Copies every page of `from` into the new file `to` in one step of the
// online backup, which reads one committed state of `from`.
void copyInto(const QString& to, const QString& key, sqlite3* from) {
    FileConnection target = newFile(to, key);
    sqlite3_backup* backup = sqlite3_backup_init(target.handle(), "main", from, "main");
    if (!backup)
        backupFailed(sqlite3_extended_errcode(target.handle()), target.handle(), to);
    const int rc = stepBackup(backup, -1);
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        backupFailed(rc, target.handle(), to);
}

// The first bytes of the database file as they are on disk, read through the
// connection's own handle (a handle of our own would give up the connection's
// locks when closed). Every commit rewrites them: the change counter is there,
// and the encryption writes the page anew.
QByteArray headerOf(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
        return {};
    QByteArray header(100, '\0');
    if (file->pMethods->xRead(file, header.data(), int(header.size()), 0) != SQLITE_OK)
        return {};
    return header;
}

void removeDatabaseFile(const QString& path) {
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-journal"));
}

} // namespace

void backupFileDatabase(const QString& database, const QString& key, const QString& to) {
    FileConnection source(database, key, false);
    copyInto(to, key, source.handle());
}

void replaceFileDatabase(const QString& database, const QString& key, const QString& source, const QString& keepAt) {
    FileConnection current(database, key, false);
    FileConnection incoming(source, key, false);
    // Holds other programs' writes off while the current content is copied.
    FileConnection holder(database, key, false);
    const QString keptPart = temporaryBeside(keepAt);
    auto dropKept = qScopeGuard([&] {
        removeDatabaseFile(keptPart);
        removeDatabaseFile(keepAt);
    });
    for (int attempt = 0; attempt < 8; ++attempt) {
        // The current content is copied while `holder` keeps other
        // programs from committing (they wait). The lock passes from it to
        // the replacement's own in a moment, when another program may just
        // commit: the header, read under the one lock and again under the
        // other, then differs, and the copy is made again.
        holder.begin();
        auto release = qScopeGuard([&] { holder.rollback(); });
        const QByteArray before = headerOf(current.handle());
        removeDatabaseFile(keptPart);
        copyInto(keptPart, key, current.handle());
        release.dismiss();
        holder.rollback();

        sqlite3_backup* backup = sqlite3_backup_init(current.handle(), "main", incoming.handle(), "main");
        if (!backup)
            fail(current.handle(), DbError::Reason::ReadWriteFailed);
        auto finish = qScopeGuard([&] { sqlite3_backup_finish(backup); });
        // No page yet: this takes the database's write lock, which other
        // programs' reads and writes wait for until the backup is finished.
        int rc = stepBackup(backup, 0);
        if (busyCode(rc))
            continue;
        if (rc != SQLITE_OK && rc != SQLITE_DONE)
            failWith(rc, QString::fromUtf8(sqlite3_errmsg(current.handle())), DbError::Reason::ReadWriteFailed);
        if (before.isEmpty() || headerOf(current.handle()) != before)
            continue; // finishing the backup gives the lock up again
        // The current content is kept under its name before it is replaced.
        renameOver(keptPart, keepAt);
        rc = sqlite3_backup_step(backup, -1);
        finish.dismiss();
        const int finished = sqlite3_backup_finish(backup);
        if (rc != SQLITE_DONE || finished != SQLITE_OK) {
            const int code = rc != SQLITE_DONE ? rc : finished;
            if ((code & 0xff) == SQLITE_FULL)
                throw writeError(database, ENOSPC);
            failWith(code, QString::fromUtf8(sqlite3_errmsg(current.handle())), DbError::Reason::ReadWriteFailed);
        }
        dropKept.dismiss();
        return;
    }
    throw DbError(DbError::Reason::FileBusy, {}, QStringLiteral("other programs kept committing"),
                  DbError::Kind::Busy);
}

} // namespace data
