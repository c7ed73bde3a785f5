#pragma once
// Whether a database file is sound: every page reads back (with the key) and
// SQLite's own integrity check finds nothing wrong.

#include "data/Database.h"

namespace data {

// What is wrong with the database, in the engine's words; empty when sound.
QString integrityProblem(Database& db);

} // namespace data
