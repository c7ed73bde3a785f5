/*
 * Copies whole files so that a target is only ever its old content or a complete copy. durableCopy
 * picks a free hidden name beside the target, writes and fsyncs the copy there, renames it over
 * the target and syncs the folder. Every failure is thrown as a FileError that carries the text to
 * show and the errno. writeError chooses folder-naming text for a full or read-only disk. The
 * remaining helpers compare two paths by inode, spot database journal names and sweep away old
 * leftover temporaries.
 */
#include "data/FileCopy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace data {

FileError::FileError(const QString& message, int systemError)
    : std::runtime_error(message.toStdString()), m_message(message), m_errno(systemError) {}

// These are the codes writeError words as a disk-level problem rather than one with the file
// itself.
bool FileError::noRoom() const { return m_errno == ENOSPC || m_errno == EDQUOT || m_errno == EROFS; }

namespace {

// The system's reason in words; the engine's and the system's own texts are
// English and never reach the user.
QString reasonOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限，请检查文件和文件夹的权限");
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("文件或文件夹不存在");
    case EISDIR:
        return QStringLiteral("这是一个文件夹");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被其他程序使用");
    case EIO:
        return QStringLiteral("磁盘读写出错");
    default:
        // Any other code is shown only by its number.
        return QStringLiteral("系统错误 %1").arg(error);
    }
}

QString shown(const QString& path) { return QDir::toNativeSeparators(path); }

// A write that the system refused, with its reason.
[[noreturn]] void writeFailed(const QString& to) { throw writeError(to, errno); }

[[noreturn]] void readFailed(const QString& from) {
    // errno is captured before the message is built, because the QString calls that build it may
    // overwrite errno.
    const int e = errno;
    throw FileError(QStringLiteral("无法读取文件“%1”：%2。").arg(shown(from), reasonOf(e)), e);
}

// Flushes a folder's entries (a rename in it) to disk; best effort.
void syncFolder(const QString& folder) {
    // O_DIRECTORY makes the open fail on anything but a folder, and a failed open simply skips the
    // sync.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

FileError writeError(const QString& to, int error) {
    const QString folder = shown(QFileInfo(to).absolutePath());
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return FileError(QStringLiteral("磁盘已满：文件夹“%1”所在的磁盘没有足够的空间，文件没有写成。"
                                        "请腾出磁盘空间或换一个位置。")
                             .arg(folder),
                         error);
    case EROFS:
        return FileError(QStringLiteral("文件夹“%1”所在的磁盘是只读的，无法写入文件。").arg(folder), error);
    default:
        return FileError(QStringLiteral("无法写入文件“%1”：%2。").arg(shown(to), reasonOf(error)), error);
    }
}

int removeStaleLeftovers(const QString& folder, int idleSeconds) {
    // Exactly the names temporaryBeside() and the export's temporary files
    // take: ".<name>.<n>.part" and ".<name>.XXXXXX.tmp".
    static const QRegularExpression kOwn(QStringLiteral("^\\..+\\.(\\d+\\.part|[A-Za-z0-9]{6}\\.tmp)$"));
    // A file last modified at or before this moment counts as abandoned. With the default 600
    // seconds, a file untouched for 11 minutes is removed and one written 5 minutes ago is kept.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-idleSeconds);
    int removed = 0;
    const QFileInfoList found =
        QDir(folder).entryInfoList({QStringLiteral(".*.part"), QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo& info : found) {
        // Symlinks are never removed, even when their names match.
        if (info.isSymLink() || !kOwn.match(info.fileName()).hasMatch())
            continue;
        if (info.lastModified().toUTC() > before)
            continue; // written to lately: a copy may be in progress
        if (QFile::remove(info.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

bool journalName(const QString& target) {
    const QString name = QFileInfo(target).fileName();
    for (const char* suffix : {"-journal", "-wal", "-shm"})
        if (name.endsWith(QLatin1String(suffix), Qt::CaseInsensitive) && name.size() > int(std::strlen(suffix)))
            return true;
    return false;
}

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    // If either stat fails, the answer is false, so two missing paths never count as the same
    // file. stat follows links, so a link and its target compare equal.
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString temporaryBeside(const QString& target) {
    const QFileInfo info(target);
    // The counter starts at 0 and stops at the first free name: if ".a.db.0.part" exists,
    // ".a.db.1.part" is returned.
    for (int i = 0;; ++i) {
        const QString name = info.absolutePath() + QStringLiteral("/.%1.%2.part").arg(info.fileName()).arg(i);
        if (!QFileInfo::exists(name))
            return name;
    }
}

void writeCopy(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        readFailed(from);
    writeCopy(in, to);
}

void writeCopy(QFile& in, const QString& to) {
    const QString from = in.fileName();
    // Rewinding makes the copy start at byte 0 however far the handle has already been read.
    if (!in.seek(0))
        readFailed(from);
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        writeFailed(to);
    // A 1 MiB buffer is left uninitialized because only the bytes just read are ever written out.
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            readFailed(from);
        if (n == 0)
            break;
        // A short write (a full disk): the system's reason is the one to tell.
        if (out.write(buffer.constData(), n) != n)
            writeFailed(to);
    }
    // flush empties Qt's buffer into the descriptor and fsync forces it to disk; both run before
    // close so their failures are still reported.
    if (!out.flush() || ::fsync(out.handle()) != 0)
        writeFailed(to);
    out.close();
}

void renameOver(const QString& from, const QString& to) {
    // std::rename replaces an existing target in one step; syncFolder then makes the new entry
    // durable.
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        writeFailed(to);
    syncFolder(QFileInfo(to).absolutePath());
}

void durableCopy(const QString& from, const QString& to) {
    const QString tmp = temporaryBeside(to);
    // The guard deletes the temporary on any throw. It is dismissed after the rename, once the
    // temporary name no longer exists.
    auto cleanup = qScopeGuard([&] { QFile::remove(tmp); });
    writeCopy(from, tmp);
    renameOver(tmp, to);
    cleanup.dismiss();
}

} // namespace data
