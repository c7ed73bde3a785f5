#pragma once
// Backup and replacement of ProSys.mdb as a whole file, and the durable file
// copy they and the template download use. Nothing here shows a window.

#include <QDateTime>
#include <QString>
#include <stdexcept>

namespace transfer {

// A failure of a file operation, with the Chinese text to show.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message);
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// True when both paths name the same existing file (links included).
bool sameFile(const QString& a, const QString& b);

// Copies `from` to `to`: written beside `to` under a temporary name, flushed to
// disk and then renamed over it, so `to` is either the old file or the whole
// copy. Throws FileError.
void durableCopy(const QString& from, const QString& to);

// Throws FileError naming the reason when `path` is not a database of this
// system: it must open with `key` and hold the fifteen tables with their fields.
void checkDatabaseFile(const QString& path, const QString& key);

// Copies the database at `database` to `target` as a consistent file: the
// database is opened and closed first, so that a piece of work interrupted
// earlier is rolled back, and no connection is open while it is copied.
// Throws FileError (also when `target` is the database itself).
void backupDatabase(const QString& database, const QString& key, const QString& target);

struct Replacement {
    bool changed = false; // false when `chosen` is the database itself
    QString keptAs; // where the replaced database was kept
};

// Replaces the database at `database` by a copy of `chosen` after checking
// it. The copy is made beside the database and flushed, the current file is
// kept beside it as ProSys_更新前备份_<time>.mdb, and the copy is renamed over
// the database in one step: there is always a whole database under its name.
// Throws FileError; the database is then unchanged.
Replacement replaceDatabase(const QString& database, const QString& key, const QString& chosen,
                            const QDateTime& now = QDateTime::currentDateTime());

} // namespace transfer
