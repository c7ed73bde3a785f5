#pragma once
// How a failure of the database is told to the user: the one place where the
// situations the data layer reports (data::DbError::Reason) get their words.

#include "data/Database.h"
#include "rules/Outcome.h"

#include <QString>

namespace rules {

// The Chinese text for the failure, naming what it is about.
QString describe(const data::DbError& error);
// What to show under it: the engine's own words; for a failure another one
// caused (a step of a migration), that one's text and words.
QString describeDetail(const data::DbError& error);
// Both, as the failed outcome of a piece of work.
Outcome failureOf(const data::DbError& error);

// The refusal of a database written by a newer program.
QString newerVersionMessage(int version);

} // namespace rules
