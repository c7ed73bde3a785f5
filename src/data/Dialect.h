#pragma once
// The statements that differ between the file and the server engine, in one
// place: the numeric order of identifiers, the test for an identifier made
// of digits, the lock a saving piece of work takes before it numbers new
// rows, and the catalogue queries.

#include "data/Database.h"
#include "data/Engine.h"

#include <QStringList>

namespace data::dialect {

// ORDER BY terms that sort the quoted column by its leading number (a text
// without one as 0), ties by the text itself, byte-wise.
QString numericOrder(Dialect d, const QString& column);
// A condition that holds when the column, trimmed, is made of digits only.
QString digitsOnly(Dialect d, const QString& column);
// The column's leading number as an integer expression.
QString numberOf(Dialect d, const QString& column);

// Serialises the numbering of new rows of `table` between connections until
// the transaction ends (the file's BEGIN IMMEDIATE already does).
void lockForNumbering(Database& db, const QString& table);

bool tableExists(Database& db, const QString& table);
// About how many rows the table holds, found without reading them (the
// file's highest row number, the server's planner estimate); 0 when unknown.
// Only for reserving room: never a count to show.
qsizetype rowEstimate(Database& db, const QString& table);
// The table's field names in their order; empty when it does not exist.
QStringList columnsOf(Database& db, const QString& table);

} // namespace data::dialect
