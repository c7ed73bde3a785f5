#pragma once
// Creating a new ProSys.mdb: all tables, the delivered rows of the lookup
// tables, and a first administrator. There is no built-in account.

#include "data/Database.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace data {

struct FirstAdministrator {
    QString departmentName;
    QString staffName;
    QString userName;
    QString password;
};

// The delivered rows of a lookup table, position 0 (the catch-all row) first.
const QStringList& deliveredLookupNames(const QString& table);
// The expert categories a new database starts with.
const QStringList& deliveredExpertTypes();

// Creates every table and the delivered rows in an open, empty database, and
// records the newest version; a file also gets its guards (createFileGuards).
void createSchema(Database& db);
// Writes the file at `path` (which must not exist yet) with the first
// administrator, as one piece of work; a failure leaves no file behind.
void createDatabase(const QString& path, const QString& key, const FirstAdministrator& admin);
// The same on a PostgreSQL server whose database holds none of the tables
// yet, in one transaction.
void createServerDatabase(const QString& url, const FirstAdministrator& admin);
// Whether the server's database holds none of the tables (a first start).
bool serverIsEmpty(const QString& url);

// True when `db` has the fifteen tables with their fields in order, and the
// tables and fields later versions added up to `version`, the file's own;
// `problem` names the first missing table or field otherwise. Other tables
// (the version table among them) do not matter.
bool hasSchema(Database& db, QString* problem = nullptr, int version = 1);

} // namespace data
