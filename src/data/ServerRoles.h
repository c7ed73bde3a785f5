#pragma once
// The register's accounts and rights on a PostgreSQL server, enforced by the
// server itself. Each account of the program is a login role of the server
// named by its user name and a member of one of three group roles of the
// register (administrator, project manager, company leader); each group has
// the table rights its screens need and no more, the password-hash field of
// the accounts is not readable by any of them, and the draw records only
// take rows that follow the chain. The owner of the database puts all of
// this in place (setUp, through `quorva-admin setup-server`) and is the only
// one who can change history; the program refuses an account's connection
// to a register where it is missing (setupProblem).

#include "data/Database.h"

#include <QString>
#include <QStringList>

namespace data::server {

// The version of the roles and rights setUp puts in place; a register set up
// by an older program is set up again before accounts may work on it.
constexpr int kSetupVersion = 1;

// The register's group roles, named after its database ("quorva_<name>_admin",
// "…_manager", "…_leader"), by the Limits stored for an account (0, 1, 2).
QStringList groupRoles(Database& db);

// One table's rights: the statements each group may run on it.
struct TableRights {
    QString table;
    QString admin, manager, leader; // e.g. "SELECT, INSERT"
};
// The table of rights setUp grants (the README shows it).
const std::vector<TableRights>& rightsTable();

struct SetupReport {
    bool created = false; // the database was empty: the register was made with its first administrator
    int fromVersion = 0, toVersion = 0; // the register's version before and after
    QStringList groups; // the register's group roles (see groupRoles)
    QStringList madeRoles; // accounts that became login roles now, without a password
    QStringList accounts; // every account, as "<user name>（<role>）"
};

// Run as the database's owner (who needs the right to create roles): brings
// the register to the program's version, creates it with the first
// administrator `adminUser` when the database is empty, and puts the group
// roles, the grants, the record guard and the account procedures in place.
// Every account becomes a login role in its group; `adminPassword`, when
// given, becomes the password of `adminUser` (an administrator's account).
// Idempotent; one transaction for the rights.
SetupReport setUp(const QString& url, const QString& adminUser, const QString& adminPassword);

// Empty when an account may work on this register: set up at kSetupVersion
// for the program's version of the register. Otherwise what is missing, for
// the message that names the set-up command. Throws DbError
// (NoRegisterOnServer) when the database holds no register at all.
QString setupProblem(Database& db);

// The account this connection logs in as and its role by its group (-1 when
// it belongs to none of the register's groups).
struct Me {
    QString user;
    int role = -1;
};
Me whoAmI(Database& db);

// Inside an administrator's (or the owner's) piece of work: the login role of
// `user` is created or taken over, put in the group of `limits`, and given
// `password` when one is typed (sent as its SCRAM verifier). A name the
// server uses for a role outside the register is refused.
void putAccount(Database& db, const QString& user, const QString& password, int limits);
// The account leaves its group: it can no longer connect to the register.
void dropAccount(Database& db, const QString& user);
// The connection's own account gets a new password.
void changeOwnPassword(Database& db, const QString& password);

} // namespace data::server
