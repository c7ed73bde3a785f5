#pragma once
// Whether a database file is sound: every page reads back (with the key) and
// SQLite's own integrity check finds nothing wrong; and what it holds.

#include "data/CachedTable.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <vector>

namespace data {

// What is wrong with the database, in the engine's words; empty when sound.
QString integrityProblem(Database& db);
// The same in words for the user ("有的数据页无法读取", "完整性检查发现 3 处错误");
// empty when sound. The engine's own words stay in integrityProblem().
QString damageText(Database& db);

// The tables a database of `version` holds: the fifteen, then those later
// versions added as far as its version goes (the draw records and the
// bidders from version 3; on a file, the failed logins from version 5).
std::vector<const TableDef*> tablesOfVersion(int version, Dialect dialect);
// The names of those tables `db` lacks, in that order.
QStringList missingTables(Database& db, int version);

// The number of rows of `table` as the file holds them (not as a cache shows).
qsizetype rowCount(Database& db, const TableDef& table);

// Whether the file has `table`: a file of an older version lacks the tables
// later versions added until its migration runs.
bool hasTable(Database& db, const TableDef& table);

// Every row of `table` as the file holds it, in read order: what a loader
// of the store reads, without the migration an open through the store runs.
CachedTable readTable(Database& db, const TableDef& table);

// The values of `fields` (names of the schema's fields of `table`) of every
// row, in the table's read order, each row's values in the order given: for
// a file of an older version, whose table lacks fields later versions added
// but holds these. A name the table lacks throws UnknownField.
std::vector<QStringList> readFields(Database& db, const TableDef& table, const QStringList& fields);
// Every row of `table` as readTable() gives it, from a file of any version:
// the fields the table does not hold yet (added by a later version) read as
// empty.
CachedTable readHeldTable(Database& db, const TableDef& table);

} // namespace data
