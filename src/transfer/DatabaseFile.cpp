#include "transfer/DatabaseFile.h"

#include "data/Database.h"
#include "data/NewDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace transfer {

FileError::FileError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}

namespace {

QString nameOf(const QString& path) { return QFileInfo(path).fileName(); }

QString systemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Flushes a folder's entries (a rename in it) to disk; best effort.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Writes a whole copy of `from` to `tmp` and flushes it to disk.
void writeCopy(const QString& from, const QString& tmp) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法读取文件“%1”：%2").arg(from, in.errorString()));
    QFile out(tmp);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(QStringLiteral("无法写入文件“%1”：%2").arg(tmp, out.errorString()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            throw FileError(QStringLiteral("无法读取文件“%1”：%2").arg(from, in.errorString()));
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n)
            throw FileError(QStringLiteral("无法写入文件“%1”：%2").arg(tmp, out.errorString()));
    }
    if (!out.flush() || ::fsync(out.handle()) != 0)
        throw FileError(QStringLiteral("无法写入文件“%1”：%2").arg(tmp, systemError()));
    out.close();
}

// Renames `from` over `to` in one step (an existing `to` is replaced).
void renameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        throw FileError(QStringLiteral("无法写入文件“%1”：%2").arg(to, systemError()));
    syncFolder(QFileInfo(to).absolutePath());
}

// A name beside `target` for the copy in progress.
QString temporaryBeside(const QString& target) {
    const QFileInfo info(target);
    for (int i = 0;; ++i) {
        const QString name = info.absolutePath() + QStringLiteral("/.%1.%2.part").arg(info.fileName()).arg(i);
        if (!QFileInfo::exists(name))
            return name;
    }
}

// SQLite keeps an interrupted piece of work in "<file>-journal" and rolls it
// back when the file is next opened; opening and closing the database
// settles it, so the file alone is consistent.
QString journalOf(const QString& database) { return database + QStringLiteral("-journal"); }

void settle(const QString& database, const QString& key) { data::Database db(database, key); }

} // namespace

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

void durableCopy(const QString& from, const QString& to) {
    const QString tmp = temporaryBeside(to);
    auto cleanup = qScopeGuard([&] { QFile::remove(tmp); });
    writeCopy(from, tmp);
    renameOver(tmp, to);
    cleanup.dismiss();
}

void checkDatabaseFile(const QString& path, const QString& key) {
    try {
        data::Database db(path, key);
        QString problem;
        if (!data::hasSchema(db, &problem))
            throw FileError(QStringLiteral("文件“%1”不是本系统的专家数据库（%2）。").arg(nameOf(path), problem));
    } catch (const data::DbError& e) {
        throw FileError(e.message());
    }
}

void backupDatabase(const QString& database, const QString& key, const QString& target) {
    if (sameFile(database, target))
        throw FileError(QStringLiteral("不能把专家数据库备份到它自己，请换一个文件名。"));
    try {
        settle(database, key);
    } catch (const data::DbError& e) {
        throw FileError(e.message());
    }
    durableCopy(database, target);
    // A journal left beside an older file of that name belongs to the old file.
    QFile::remove(journalOf(target));
}

Replacement replaceDatabase(const QString& database, const QString& key, const QString& chosen, const QDateTime& now) {
    if (sameFile(database, chosen))
        return {};
    checkDatabaseFile(chosen, key);

    const QFileInfo info(database);
    const QString folder = info.absolutePath();

    // The new file, whole and on disk beside the database, checked again.
    const QString incoming = temporaryBeside(database);
    auto dropIncoming = qScopeGuard([&] { QFile::remove(incoming); });
    writeCopy(chosen, incoming);
    checkDatabaseFile(incoming, key);

    // Keep the current file. A current file that cannot be opened any more is
    // kept as it is, with its journal when it has one.
    try {
        settle(database, key);
    } catch (const data::DbError&) {
    }
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    QString keptAs = folder + QStringLiteral("/ProSys_更新前备份_%1.mdb").arg(stamp);
    for (int i = 2; QFileInfo::exists(keptAs); ++i)
        keptAs = folder + QStringLiteral("/ProSys_更新前备份_%1_%2.mdb").arg(stamp).arg(i);
    durableCopy(database, keptAs);
    if (QFileInfo::exists(journalOf(database))) {
        durableCopy(journalOf(database), journalOf(keptAs));
        // The journal must not meet the new file.
        if (!QFile::remove(journalOf(database)))
            throw FileError(QStringLiteral("无法删除文件“%1”。").arg(journalOf(database)));
    }

    renameOver(incoming, database);
    dropIncoming.dismiss();
    return {true, keptAs};
}

} // namespace transfer
