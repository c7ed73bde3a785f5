#pragma once
// The connection string of a PostgreSQL server as libpq reads it: a URI
// ("postgresql://host/db"), keyword pairs ("host=... dbname=..."), or a
// service of pg_service.conf ("service=quorva"). Passwords belong in libpq's
// password file (~/.pgpass), never here.

#include <QString>

namespace data {

// Why libpq cannot read `url`; empty when it can.
QString serverUrlProblem(const QString& url);
// Whether `url` holds a password (which must not be stored in the settings).
bool serverUrlHasPassword(const QString& url);
// What the user is shown: database, user, host and port (or the service),
// never a password.
QString serverLabel(const QString& url);

} // namespace data
