#include "data/Rekey.h"

#include "data/Engine.h"
#include "data/FileCopy.h"
#include "data/Integrity.h"

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace data {

namespace {

// A free name beside the file for the file as it was.
QString keptPath(const QString& path, const QDateTime& now) {
    const QFileInfo info(path);
    const QString stamp = now.toString(QStringLiteral("yyyyMMdd_HHmmss"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    auto named = [&](int n) {
        const QString counted = n < 2 ? stamp : QStringLiteral("%1_%2").arg(stamp).arg(n);
        return info.absolutePath()
               + QStringLiteral("/%1_旧密钥_%2%3").arg(info.completeBaseName(), counted, suffix);
    };
    QString kept = named(1);
    for (int n = 2; QFileInfo::exists(kept); ++n)
        kept = named(n);
    return kept;
}

// Whether the file opens with `key`; a wrong key is an answer, any other
// failure is thrown.
bool opensWith(const QString& path, const QString& key) {
    try {
        Database db(path, key);
        return true;
    } catch (const DbError& e) {
        if (e.reason() != DbError::Reason::FileUnusable)
            throw;
    }
    return false;
}

// The copy at `copy`, re-keyed from `key` to `newKey`, holds what `digests`
// say and nothing else opens it.
void checkRekeyed(const QString& copy, const QString& key, const QString& newKey,
                  const std::vector<TableDigest>& digests) {
    static const QString kCopy = QStringLiteral("换成新密钥的副本");
    if (opensWith(copy, key))
        throw FileError(QStringLiteral("%1仍能用原来的密钥打开。").arg(kCopy));
    if (!opensWith(copy, newKey))
        throw FileError(QStringLiteral("%1不能用新的密钥打开。").arg(kCopy));
    Database db(copy, newKey);
    const QString problem = integrityProblem(db);
    if (!problem.isEmpty())
        throw FileError(QStringLiteral("%1已损坏（%2）。").arg(kCopy, problem));
    const std::vector<TableDigest> held = digestOf(db);
    if (held == digests)
        return;
    size_t i = 0;
    while (i < held.size() && i < digests.size() && held[i] == digests[i])
        ++i;
    const QString table = i < digests.size() ? digests[i].table : held[i].table;
    throw FileError(QStringLiteral("%1中的数据表 %2 与专家数据库不一致。").arg(kCopy, table));
}

} // namespace

Rekeyed rekeyDatabaseFile(const QString& path, const QString& key, const QString& newKey, const QDateTime& now) {
    Rekeyed done;
    done.keptAs = keptPath(path, now);
    const QString incoming = temporaryBeside(path);
    const QString keptPart = temporaryBeside(done.keptAs);
    auto cleanup = qScopeGuard([&] {
        QFile::remove(incoming);
        QFile::remove(incoming + QStringLiteral("-journal"));
        QFile::remove(keptPart);
    });
    // Declared before the connection so that it is closed after it: the
    // file's locks last as long as every handle of it stays open.
    QFile held(path);
    Database db(path, key);
    if (!held.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("无法读取文件“%1”：%2").arg(path, held.errorString()));
    Transaction lock(db); // writes nothing: keeps other programs' writes out
    done.digests = digestOf(db);
    writeCopy(held, incoming);
    rekeyFile(incoming, key, newKey);
    checkRekeyed(incoming, key, newKey, done.digests);
    writeCopy(held, keptPart);
    renameOver(keptPart, done.keptAs);
    try {
        renameOver(incoming, path);
    } catch (const FileError&) {
        QFile::remove(done.keptAs);
        throw;
    }
    cleanup.dismiss();
    return done;
}

} // namespace data
