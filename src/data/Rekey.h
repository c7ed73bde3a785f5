#pragma once
// Changing the key of the encrypted database file. The file in use is never
// written: a copy beside it is encrypted under the new key and takes the
// file's name in one step only after it has been checked.

#include "data/RegisterCopy.h"

#include <QDateTime>
#include <QString>
#include <vector>

namespace data {

struct Rekeyed {
    QString keptAs; // the file as it was, still under the old key
    std::vector<TableDigest> digests; // what the file held, and the new file holds
};

// Puts the file at `path` under `newKey` (not empty, not `key`):
// - the file is opened with `key` and its write lock held to the end, so no
//   other program writes while it is copied;
// - a copy beside it is encrypted under `newKey` and must then open with
//   `newKey` and not with `key`, pass the file check (Integrity.h) and hold
//   the same rows, table by table (digestOf);
// - only then is the file kept as "<name>_旧密钥_<time>.<suffix>" beside it
//   and the copy renamed over it: there is always a whole database under
//   its name.
// Throws FileError or DbError; the file is then unchanged, and neither the
// copy nor the kept file is left behind.
Rekeyed rekeyDatabaseFile(const QString& path, const QString& key, const QString& newKey,
                          const QDateTime& now = QDateTime::currentDateTime());

} // namespace data
