#include "data/FileCopy.h"

#include <QFile>
#include <QFileInfo>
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

bool FileError::noRoom() const { return m_errno == ENOSPC || m_errno == EDQUOT || m_errno == EROFS; }

namespace {

// A write that the system refused, with its reason.
[[noreturn]] void writeFailed(const QString& to) {
    const int e = errno;
    throw FileError(QStringLiteral("无法写入文件“%1”：%2").arg(to, QString::fromLocal8Bit(std::strerror(e))), e);
}

// Flushes a folder's entries (a rename in it) to disk; best effort.
void syncFolder(const QString& folder) {
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool sameFile(const QString& a, const QString& b) {
    struct stat sa {
    }, sb{};
    if (::stat(QFile::encodeName(a).constData(), &sa) != 0 || ::stat(QFile::encodeName(b).constData(), &sb) != 0)
        return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

QString temporaryBeside(const QString& target) {
    const QFileInfo info(target);
    for (int i = 0;; ++i) {
        const QString name = info.absolutePath() + QStringLiteral("/.%1.%2.part").arg(info.fileName()).arg(i);
        if (!QFileInfo::exists(name))
            return name;
    }
}

void writeCopy(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法读取文件“%1”：%2").arg(from, in.errorString()));
    writeCopy(in, to);
}

void writeCopy(QFile& in, const QString& to) {
    const QString from = in.fileName();
    if (!in.seek(0))
        throw FileError(QStringLiteral("无法读取文件“%1”：%2").arg(from, in.errorString()));
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(QStringLiteral("无法写入文件“%1”：%2").arg(to, out.errorString()));
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const qint64 n = in.read(buffer.data(), buffer.size());
        if (n < 0)
            throw FileError(QStringLiteral("无法读取文件“%1”：%2").arg(from, in.errorString()));
        if (n == 0)
            break;
        // A short write (a full disk) leaves QFile with no text of its own:
        // the system's reason is the one to show.
        if (out.write(buffer.constData(), n) != n)
            writeFailed(to);
    }
    if (!out.flush() || ::fsync(out.handle()) != 0)
        writeFailed(to);
    out.close();
}

void renameOver(const QString& from, const QString& to) {
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0)
        writeFailed(to);
    syncFolder(QFileInfo(to).absolutePath());
}

void durableCopy(const QString& from, const QString& to) {
    const QString tmp = temporaryBeside(to);
    auto cleanup = qScopeGuard([&] { QFile::remove(tmp); });
    writeCopy(from, tmp);
    renameOver(tmp, to);
    cleanup.dismiss();
}

} // namespace data
