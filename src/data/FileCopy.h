#pragma once
// Whole-file copies that are never seen half written: the copy is written
// beside the target under a temporary name, flushed to disk and renamed over
// it. Used for the database backups and the template download.

#include <QString>
#include <stdexcept>

class QFile;

namespace data {

// A failure of a file operation, with the Chinese text to show.
class FileError : public std::runtime_error {
public:
    explicit FileError(const QString& message, int systemError = 0);
    const QString& message() const { return m_message; }
    // The system's error number when the system refused (0 otherwise).
    int systemError() const { return m_errno; }
    // The disk is full or read-only: no other program holding the file is to
    // blame, and the user is told only that.
    bool noRoom() const;

private:
    QString m_message;
    int m_errno;
};

// True when both paths name the same existing file (links included).
bool sameFile(const QString& a, const QString& b);

// A free name beside `target` for a copy in progress: ".<name>.<n>.part".
QString temporaryBeside(const QString& target);

// The failure of writing `to` for the system's error number `error`, in words:
// a full disk (noRoom) names the folder that has no room.
FileError writeError(const QString& to, int error);

// Removes from `folder` what copies and exports of this program left behind
// when they were stopped half way: hidden ".<name>.<n>.part" and
// ".<name>.XXXXXX.tmp" files that nothing has written to for `idleSeconds`
// (a copy in progress writes to its file all the time). Nothing else is
// touched. Returns how many were removed; best effort.
int removeStaleLeftovers(const QString& folder, int idleSeconds = 10 * 60);

// Whether `target` is named like the journal of a database ("-journal",
// "-wal", "-shm" after a file's name): a copy under such a name would be
// taken by the engine for a piece of work of that database.
bool journalName(const QString& target);

// Writes a whole copy of `from` to `to` and flushes it to disk. Throws FileError.
void writeCopy(const QString& from, const QString& to);
// The same from a file already open for reading, from its start. A database
// the program holds a lock on is read this way, through a handle kept open
// until its connection is closed: closing any handle of a file gives up every
// lock the process holds on it.
void writeCopy(QFile& from, const QString& to);

// Renames `from` over `to` in one step (an existing `to` is replaced) and
// flushes the folder. Throws FileError.
void renameOver(const QString& from, const QString& to);

// Copies `from` to `to` through a temporary file beside `to`, so `to` is
// either the old file or the whole copy. Throws FileError.
void durableCopy(const QString& from, const QString& to);

// ---- Copies through the engine (FileEngine.cpp) ----------------------------

// Writes a consistent copy of the database file at `database` (opened with
// `key`) to the new file `to`, under the same key, through the engine's
// online backup: it reads one committed state under a read lock, so other
// programs go on reading meanwhile and their commits wait for it. Throws
// DbError when the database cannot be read, FileError when `to` cannot be
// written (noRoom on a full disk).
void backupFileDatabase(const QString& database, const QString& key, const QString& to);

// Replaces the content of the database file at `database` by that of the
// database file `source` (both opened with `key`) through the engine, under
// the database's own write lock: other programs holding it open wait for it
// and then read the new content. First the current content is copied to
// `keepAt` (a new file, through the online backup too); when another program
// commits between that copy and the lock, the copy is made again, so every
// commit is either in `keepAt` or was made on the new content. Throws
// DbError (FileBusy when the lock could not be had) or FileError (for
// `keepAt`); the database is then unchanged and `keepAt` does not exist.
void replaceFileDatabase(const QString& database, const QString& key, const QString& source, const QString& keepAt);

} // namespace data
