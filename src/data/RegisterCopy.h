#pragma once
// Moving the whole register between two databases, whichever engine each one
// is: the file and a PostgreSQL server, in either direction. The source is
// read in one consistent state, the target written in one transaction, and
// nothing is committed before the rows written read back exactly as read.

#include "data/Database.h"

#include <QString>
#include <vector>

namespace data {

// What a table holds: its rows, and the SHA-256 of their values in read
// order (each value written with its length first, so that no two different
// tables give the same text to hash). A NULL reads as the empty text, as it
// does everywhere in the system.
struct TableDigest {
    QString table;
    qsizetype rows = 0;
    QString sha256; // lower-case hex
    bool operator==(const TableDigest&) const = default;
};

// The digest of every table of the register the database has: the fifteen,
// and those a later version added when it holds them.
std::vector<TableDigest> digestOf(Database& db);

// Creates the tables of `from` in `to`, which must hold none of them, and
// copies every row (the lookups included; schema_version with the source's
// version). `from` is read in one snapshot, `to` written in one transaction
// that commits only when digestOf(to) equals digestOf(from); otherwise it
// throws DbError and `to` is as it was. Gives the digests that agreed.
std::vector<TableDigest> copyRegister(Database& from, Database& to);

// Replaces every row of the register in `to`, which must have the tables of
// `from` already, by the rows of `from`: one transaction on `to`, under the
// numbering lock of each table, committed only when the digests agree.
// `from` must hold every table `to` has. A failure throws DbError and leaves
// `to` as it was.
void replaceRegister(Database& from, Database& to);

} // namespace data
