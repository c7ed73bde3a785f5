#pragma once
// The anchor log: after every draw record the program appends the chain's
// head, "<Id> <Hash> <time>", to a plain text file outside the database (the
// setting QUORVA_ANCHOR_LOG; by default beside the database file, or in the
// user's data folder for a server). Whoever later changes, deletes or
// reseals records in the database cannot change what the log, a copy of it
// on another disk or a printed report already holds; `quorva-admin
// verify-draws --anchors` holds the chain to it.

#include "data/CachedTable.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace data {
class DataStore;
}

namespace rules::draws {

// A sealed record as the chain holds it: its Id and its hash (the chain's
// head is its last one).
struct ChainHead {
    QString id{};
    QString hash{};
    bool operator==(const ChainHead&) const = default;
};

// The last record of the chain; nullopt when there is none.
std::optional<ChainHead> chainHead(const data::CachedTable& records);

// Where the anchor log of `store` is kept (see above).
QString anchorLogPath(const data::DataStore& store);
// Appends "<Id> <Hash> <yyyy-MM-dd hh:mm:ss>" and a line break to the log at
// `path`, creating it (and its folder) when needed, and flushes it to disk.
// The problem, in the words of a warning, when it could not; else empty.
QString appendAnchor(const QString& path, const ChainHead& head, const QDateTime& when = QDateTime::currentDateTime());
// Appends the comment line "# <yyyy-MM-dd hh:mm:ss> <note>" the same way
// (what happened to the chain, e.g. a replacement someone confirmed); line
// breaks and other control characters in `note` become spaces, so a note
// never adds a line of its own. The problem as above, else empty.
QString appendAnchorNote(const QString& path, const QString& note, const QDateTime& when = QDateTime::currentDateTime());

struct Anchor {
    QString id{};
    QString hash{};
    int line = 0; // its line in the file, from 1
};
struct AnchorList {
    std::vector<Anchor> anchors{};
    QStringList problems{}; // lines that are neither an anchor, a blank line nor a comment (#)
};
// The anchors of a log or of lines typed from paper: "<Id> <Hash>" and
// anything after them, six digits and 64 hex digits.
AnchorList readAnchors(const QString& text);
// Every anchor must still stand in the chain with its hash: the problems,
// one per anchor that does not ("锚点 000012 不在抽取记录中…").
QStringList checkAnchors(const data::CachedTable& records, const std::vector<Anchor>& anchors);

} // namespace rules::draws
