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

// A free name beside `target` for a copy in progress.
QString temporaryBeside(const QString& target);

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

} // namespace data
