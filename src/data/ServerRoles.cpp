/*
 * Prepares a register's server database for several users. Each database gets three group roles,
 * and SECURITY DEFINER procedures create login roles and move them between those groups only. A
 * trigger checks each new draw record against the head of the chain, and per-group table rights
 * are set. setUp creates or migrates the database, then does all of this in one transaction and
 * gives each login_pwd account the group that matches its Limits. setupProblem tells whether this
 * is still needed. whoAmI, putAccount, dropAccount and changeOwnPassword work through the
 * installed procedures.
 */
#include "data/ServerRoles.h"

#include "data/Dialect.h"
#include "data/Migrations.h"
#include "data/NewDatabase.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <algorithm>

namespace data::server {

namespace {

// Holds the set-up version that last ran, so setupProblem can detect a set-up made by an older
// program.
const QString kSetupTable = QStringLiteral("server_setup");
// Full and read-only rights. The read-only set is also granted for tables that rightsTable does
// not list.
const QString kAll = QStringLiteral("SELECT, INSERT, UPDATE, DELETE");
const QString kRead = QStringLiteral("SELECT");

// Doubles any embedded double quote and wraps the whole name, so my"tab becomes "my""tab" as one
// SQL identifier.
QString quoteIdent(const QString& name) {
    QString q = name;
    q.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + q + QLatin1Char('"');
}

// Does the same for string literals: O'Neil becomes 'O''Neil'.
QString quoteLiteral(const QString& text) {
    QString q = text;
    q.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + q + QLatin1Char('\'');
}

// Empty if the query returns no row.
QString currentDatabase(Database& db) {
    Statement st = db.prepare(QStringLiteral("SELECT current_database()"));
    return st.step() ? st.text(0) : QString();
}

// "quorva_<database>_" in letters, digits and underscores; a long or
// non-Latin name is shortened and told apart by a digest of it.
QString groupPrefix(const QString& database) {
    // A replaced character or a name longer than 32 characters brings in the digest. "Experts"
    // stays "experts", while "my-db" becomes "my_db" plus "_" plus 8 hex digits, so it does not
    // share groups with "my_db". The cut keeps the longest group name to 7 + 33 + 1 + 7 = 48
    // characters, inside the server's identifier limit.
    QString plain = database.toLower();
    plain.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    if (plain != database.toLower() || plain.size() > 32)
        plain = plain.left(24) + QLatin1Char('_')
                + QString::fromLatin1(
                    QCryptographicHash::hash(database.toUtf8(), QCryptographicHash::Sha256).toHex().left(8));
    return QStringLiteral("quorva_") + plain + QLatin1Char('_');
}

// Roles are shared by every database on a server, which is why the names carry the database
// prefix. Index 0 is admin, 1 manager and 2 leader, matching Limits 0 to 2 and the GRANT loop in
// the account procedure.
QStringList groupsFor(const QString& database) {
    const QString p = groupPrefix(database);
    return {p + QStringLiteral("admin"), p + QStringLiteral("manager"), p + QStringLiteral("leader")};
}

// Only ordinary tables in the public schema are returned, so views, sequences and other schemas
// get no rights here.
QStringList publicTables(Database& db) {
    Statement st = db.prepare(QStringLiteral("SELECT table_name FROM information_schema.tables WHERE table_schema = "
                                             "'public' AND table_type = 'BASE TABLE' ORDER BY table_name"));
    QStringList names;
    while (st.step())
        names << st.text(0);
    return names;
}

// The fields of `table` but its secret ones, quoted and comma-joined.
QString readableFields(const TableDef& table) {
    QStringList cols;
    for (const FieldDef& f : table.fields)
        if (!f.secret)
            cols << quoteIdent(f.name);
    return cols.join(QStringLiteral(", "));
}

// The guard of the draw records: under the records' numbering lock, a new
// record must carry the next Id, the head's hash as its previous hash, and
// the SHA-256 of its own values (each as "<bytes>:<UTF-8>\n"; the record's
// first format hashes the 21 fields before Hash, later formats every field
// but Hash) as its hash.
QString guardFunctionSql() {
    // SECURITY DEFINER lets the check read the whole chain whatever rights the inserting role has.
    // The fixed search_path stops a caller's own objects from shadowing the ones it uses. The head
    // is the record with the longest, then greatest, Id, because Ids are text: "10" sorts after
    // "9" by length first. With no records yet, the new one must have Id 1 and a previous hash of
    // 64 zeros.
    return QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION quorva_draw_record_guard() RETURNS trigger
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $guard$
DECLARE
    head_id text;
    head_hash text;
    want_id numeric := 1;
    want_prev text := repeat('0', 64);
    vals text[];
    bytes bytea := ''::bytea;
    u bytea;
    v text;
BEGIN
    PERFORM pg_advisory_xact_lock(hashtext('quorva.draw_record'));
    SELECT "Id", "Hash" INTO head_id, head_hash FROM public.draw_record
        ORDER BY length("Id") DESC, "Id" DESC LIMIT 1;
    IF head_id IS NOT NULL THEN
        IF head_id !~ '^[0-9]+$' THEN
            RAISE EXCEPTION USING ERRCODE = 'QV001', MESSAGE = format('记录链末尾的记录 %s 编号无效', head_id);
        END IF;
        want_id := head_id::numeric + 1;
        want_prev := coalesce(head_hash, '');
    END IF;
    IF coalesce(NEW."Id", '') !~ '^[0-9]+$' OR NEW."Id"::numeric <> want_id THEN
        RAISE EXCEPTION USING ERRCODE = 'QV001',
            MESSAGE = format('记录编号 %s 不接在记录链末尾（应为第 %s 条）', NEW."Id", want_id);
    END IF;
    IF coalesce(NEW."Prev_hash", '') <> want_prev THEN
        RAISE EXCEPTION USING ERRCODE = 'QV001',
            MESSAGE = format('记录 %s 的前一条散列值与记录链末尾不符', NEW."Id");
    END IF;
    vals := ARRAY[NEW."Id", NEW."pro_Id", NEW."Draft", NEW."Time", NEW."Operator", NEW."Kind", NEW."Conditions",
                  NEW."Avoidance", NEW."Wanted", NEW."Alternates", NEW."Pool", NEW."Pool_hash", NEW."Seed",
                  NEW."Result", NEW."Ticks", NEW."Stopped", NEW."Chosen", NEW."Outcome", NEW."Earlier", NEW."Note",
                  NEW."Prev_hash"];
    IF coalesce(NEW."Format", '') <> '' THEN
        vals := vals || ARRAY[NEW."Format", NEW."Own_seed", NEW."Seed_hash", NEW."Witness", NEW."Witness_name"];
    END IF;
    FOREACH v IN ARRAY vals LOOP
        u := convert_to(coalesce(v, ''), 'UTF8');
        bytes := bytes || convert_to(length(u)::text || ':', 'UTF8') || u || '\x0a'::bytea;
    END LOOP;
    IF encode(sha256(bytes), 'hex') <> coalesce(NEW."Hash", '') THEN
        RAISE EXCEPTION USING ERRCODE = 'QV001', MESSAGE = format('记录 %s 的散列值与其内容不符', NEW."Id");
    END IF;
    RETURN NEW;
END
$guard$)SQL");
}

// The account procedures, run with the owner's right to manage roles but
// only on roles of the register: an administrator (or the owner) puts an
// account into a group or takes it out; everyone changes his own password.
QString accountFunctionsSql(const QStringList& groups) {
    // The three group names become a quoted array literal, which replaces each %1 in the SQL, so
    // the procedures act only on this database's groups.
    const QString array = QStringLiteral("ARRAY[%1, %2, %3]")
                              .arg(quoteLiteral(groups.at(0)), quoteLiteral(groups.at(1)), quoteLiteral(groups.at(2)));
    // A caller manages accounts when it is a member of the database owner's role or of the admin
    // group. Putting an account grants only the group at 1-based index lim+1 and revokes the other
    // two. It refuses roles with server-wide powers, the owner, the groups and pg_ names, and for
    // a non-owner it also refuses a role outside the groups. Dropping revokes the groups but keeps
    // the login role. Verifiers must be SCRAM-SHA-256.
    return QStringLiteral(R"SQL(
CREATE OR REPLACE FUNCTION quorva_register_member(who oid) RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $m$
    SELECT EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid
                   WHERE m.member = who AND g.rolname = ANY (%1))
$m$;
CREATE OR REPLACE FUNCTION quorva_caller_manages() RETURNS boolean
LANGUAGE sql STABLE SET search_path = pg_catalog, pg_temp AS $m$
    SELECT pg_has_role(session_user, (SELECT datdba FROM pg_database WHERE datname = current_database()), 'MEMBER')
        OR EXISTS (SELECT 1 FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid JOIN pg_roles u ON u.oid = m.member
                   WHERE u.rolname = session_user AND g.rolname = (%1)[1])
$m$;
CREATE OR REPLACE FUNCTION quorva_put_account(account text, verifier text, lim integer) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $put$
DECLARE
    groups text[] := %1;
    r pg_roles%ROWTYPE;
    by_owner boolean := pg_has_role(session_user,
        (SELECT datdba FROM pg_database WHERE datname = current_database()), 'MEMBER');
BEGIN
    IF NOT public.quorva_caller_manages() THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = '只有管理员可以设置账户';
    END IF;
    IF lim IS NULL OR lim NOT BETWEEN 0 AND 2 THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = format('未知的权限 %s', lim);
    END IF;
    SELECT * INTO r FROM pg_roles WHERE rolname = account;
    IF FOUND THEN
        IF r.rolsuper OR r.rolcreaterole OR r.rolcreatedb OR r.rolreplication OR r.rolbypassrls
           OR r.oid = (SELECT datdba FROM pg_database WHERE datname = current_database())
           OR account = ANY (groups) OR account LIKE 'pg\_%' THEN
            RAISE EXCEPTION USING ERRCODE = 'QV002',
                MESSAGE = format('用户名“%s”是数据库服务器上的保留角色，不能用作账户。', account);
        END IF;
        IF NOT by_owner AND NOT public.quorva_register_member(r.oid) THEN
            RAISE EXCEPTION USING ERRCODE = 'QV002',
                MESSAGE = format('用户名“%s”已被数据库服务器上的其他角色使用，请换一个用户名。', account);
        END IF;
    ELSE
        EXECUTE format('CREATE ROLE %I LOGIN', account);
    END IF;
    IF coalesce(verifier, '') <> '' THEN
        IF verifier !~ '^SCRAM-SHA-256\$' THEN
            RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '密码只能以 SCRAM 校验值设置';
        END IF;
        EXECUTE format('ALTER ROLE %I LOGIN PASSWORD %L', account, verifier);
    END IF;
    FOR i IN 1..3 LOOP
        IF i = lim + 1 THEN
            EXECUTE format('GRANT %I TO %I', groups[i], account);
        ELSE
            EXECUTE format('REVOKE %I FROM %I', groups[i], account);
        END IF;
    END LOOP;
END
$put$;
CREATE OR REPLACE FUNCTION quorva_drop_account(account text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $drop$
DECLARE
    groups text[] := %1;
    who oid := (SELECT oid FROM pg_roles WHERE rolname = account);
BEGIN
    IF NOT public.quorva_caller_manages() THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = '只有管理员可以删除账户';
    END IF;
    IF who IS NULL OR NOT public.quorva_register_member(who) THEN
        RETURN;
    END IF;
    FOR i IN 1..3 LOOP
        EXECUTE format('REVOKE %I FROM %I', groups[i], account);
    END LOOP;
END
$drop$;
CREATE OR REPLACE FUNCTION quorva_own_password(verifier text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, public, pg_temp AS $own$
BEGIN
    IF NOT public.quorva_register_member((SELECT oid FROM pg_roles WHERE rolname = session_user)) THEN
        RAISE EXCEPTION USING ERRCODE = '42501', MESSAGE = '此账户不属于专家库';
    END IF;
    IF coalesce(verifier, '') !~ '^SCRAM-SHA-256\$' THEN
        RAISE EXCEPTION USING ERRCODE = '22023', MESSAGE = '密码只能以 SCRAM 校验值设置';
    END IF;
    EXECUTE format('ALTER ROLE %I PASSWORD %L', session_user, verifier);
END
$own$;
)SQL")
        .arg(array);
}

// An empty rights string grants nothing.
void grantTable(Database& db, const QString& table, const QString& rights, const QString& group) {
    if (!rights.isEmpty())
        db.exec(QStringLiteral("GRANT %1 ON TABLE %2 TO %3").arg(rights, quoteIdent(table), quoteIdent(group)));
}

// Rights are rebuilt from scratch on each run. PUBLIC loses its default rights on the database and
// schema. Each table's grants to PUBLIC and to the three groups are revoked and then given again
// from rightsTable, so a right removed there disappears on the next set-up.
void putRights(Database& db, const QStringList& groups) {
    const QString database = currentDatabase(db);
    db.exec(QStringLiteral("REVOKE ALL ON DATABASE %1 FROM PUBLIC").arg(quoteIdent(database)));
    db.exec(QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"));
    for (const QString& g : groups) {
        db.exec(QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %1 TO %2").arg(quoteIdent(database), quoteIdent(g)));
        db.exec(QStringLiteral("GRANT USAGE ON SCHEMA public TO %1").arg(quoteIdent(g)));
    }
    const QString everyone =
        QStringLiteral("PUBLIC, %1, %2, %3").arg(quoteIdent(groups[0]), quoteIdent(groups[1]), quoteIdent(groups[2]));
    for (const QString& table : publicTables(db)) {
        db.exec(QStringLiteral("REVOKE ALL ON TABLE %1 FROM %2").arg(quoteIdent(table), everyone));
        const TableRights* rights = nullptr;
        for (const TableRights& r : rightsTable())
            if (r.table == table)
                rights = &r;
        // A public table missing from rightsTable, such as the set-up version table, is readable
        // by all three groups.
        if (!rights) {
            for (const QString& g : groups)
                grantTable(db, table, kRead, g);
            continue;
        }
        // Column lists limit what a group sees. On login_pwd, managers and leaders can read only
        // Id, User_name and Limits.
        grantTable(db, table, rights->admin, groups[0]);
        grantTable(db, table, rights->manager, groups[1]);
        grantTable(db, table, rights->leader, groups[2]);
    }
    // Every function of the register runs for those it is granted to only.
    db.exec(QStringLiteral("REVOKE ALL ON ALL FUNCTIONS IN SCHEMA public FROM PUBLIC"));
    // Every group may check membership and change its own password, but only admins may put or
    // drop accounts. These GRANTs name the functions, so they must already exist, which setUp
    // ensures by creating them first.
    db.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION quorva_register_member(oid), quorva_caller_manages(), "
                           "quorva_own_password(text) TO %1, %2, %3")
                .arg(quoteIdent(groups[0]), quoteIdent(groups[1]), quoteIdent(groups[2])));
    db.exec(QStringLiteral("GRANT EXECUTE ON FUNCTION quorva_put_account(text, text, integer), "
                           "quorva_drop_account(text) TO %1")
                .arg(quoteIdent(groups[0])));
}

// The count comes back as text, so any value other than "0" means the role exists.
bool roleExists(Database& db, const QString& name) {
    Statement st = db.prepare(QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"));
    st.bind(1, name);
    return st.step() && st.text(0) != QLatin1String("0");
}

// Groups are created only when missing, as NOLOGIN roles, so set-up can run again on the same
// server.
void putGroups(Database& db, const QStringList& groups) {
    for (const QString& g : groups)
        if (!roleExists(db, g))
            db.exec(QStringLiteral("CREATE ROLE %1 NOLOGIN").arg(quoteIdent(g)));
}

// The trigger is dropped and created again, so a rerun replaces it. The index on (length(Id), Id)
// matches the guard's ordering, so the head can be found without sorting the table.
void putGuards(Database& db) {
    db.exec(guardFunctionSql());
    db.exec(QStringLiteral("DROP TRIGGER IF EXISTS quorva_draw_record_guard ON draw_record"));
    db.exec(QStringLiteral("CREATE TRIGGER quorva_draw_record_guard BEFORE INSERT ON draw_record "
                           "FOR EACH ROW EXECUTE FUNCTION quorva_draw_record_guard()"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS draw_record_chain_order ON draw_record (length(\"Id\"), \"Id\")"));
}


// Limits 0, 1 and 2 give the names for administrator, project manager and company leader. Any
// other value gives the unknown-rights text.
QString roleName(int limits) {
    static const QStringList names{QStringLiteral("管理员"), QStringLiteral("项目经理"), QStringLiteral("公司领导")};
    return names.value(limits, QStringLiteral("未知权限"));
}

} // namespace

// Derived from the connected database's name, so every connection to that database computes the
// same three groups.
QStringList groupRoles(Database& db) { return groupsFor(currentDatabase(db)); }

// Each entry gives one table's rights as GRANT privilege text, for admin, manager and leader in
// that order. The list is built on the first call.
const std::vector<TableRights>& rightsTable() {
    // Managers may read and add experts, but may change only their star_number column.
    const QString expertGrades = QStringLiteral("SELECT, INSERT, UPDATE (\"star_number\")");
    static const std::vector<TableRights> list{
        {QStringLiteral("login_pwd"), QStringLiteral("SELECT (\"Id\", \"User_name\", \"Limits\"), INSERT, UPDATE "
                                                     "(\"User_name\", \"Limits\"), DELETE"),
         QStringLiteral("SELECT (\"Id\", \"User_name\", \"Limits\")"),
         QStringLiteral("SELECT (\"Id\", \"User_name\", \"Limits\")")},
        {QStringLiteral("org_department"), kAll, kRead, kRead},
        {QStringLiteral("org_user"), kAll, kRead, kRead},
        {QStringLiteral("resource_expert_type"), kAll, kRead, kRead},
        {QStringLiteral("expert_msg"), kAll, expertGrades, kRead},
        {QStringLiteral("project_msg"), kRead, QStringLiteral("SELECT, INSERT, UPDATE"), kRead},
        {QStringLiteral("link_pro_appraise"), QStringLiteral("SELECT, DELETE"), QStringLiteral("SELECT, INSERT, UPDATE"),
         kRead},
        {QStringLiteral("link_expert_seldel"), QStringLiteral("SELECT, INSERT, DELETE"),
         QStringLiteral("SELECT, INSERT, DELETE"), kRead},
        {QStringLiteral("draw_record"), QStringLiteral("SELECT, INSERT"), QStringLiteral("SELECT, INSERT"), kRead},
        {QStringLiteral("project_bidder"), kRead, QStringLiteral("SELECT, INSERT, DELETE"), kRead},
        {QStringLiteral("resource_type"), kAll, kRead, kRead},
        {QStringLiteral("resource_industry"), kAll, kRead, kRead},
        {QStringLiteral("resource_zhicheng"), kAll, kRead, kRead},
        {QStringLiteral("resource_degree"), kAll, kRead, kRead},
        {QStringLiteral("resource_assess"), kAll, kRead, kRead},
        {QStringLiteral("resource_area"), kAll, kRead, kRead},
        {QStringLiteral("resource_province"), kAll, kRead, kRead},
    };
    return list;
}

namespace {
// The accounts' user names with their Limits, in Id order.
std::vector<std::pair<QString, int>> accountsOf(Database& db) {
    std::vector<std::pair<QString, int>> accounts;
    Statement st = db.prepare(QStringLiteral("SELECT \"User_name\", \"Limits\" FROM login_pwd ORDER BY \"Id\""));
    while (st.step())
        accounts.emplace_back(st.text(0).trimmed(), st.text(1).trimmed().toInt());
    return accounts;
}

// `user` must be one of the register's administrators.
void requireAdministrator(const std::vector<std::pair<QString, int>>& accounts, const QString& user) {
    // The exact pair (user, 0) must be present, so the name must be listed with Limits 0.
    if (std::find(accounts.begin(), accounts.end(), std::pair<QString, int>(user, 0)) == accounts.end())
        throw DbError(DbError::Reason::AccountRefused,
                      {QStringLiteral("“%1”不是专家库中的管理员账户，没有做任何改变。").arg(user)});
}
} // namespace

// On an empty server, a new register is created with adminUser as its first administrator. On an
// existing register, a named adminUser is checked before migration, so a wrong name changes
// nothing. Everything after migration runs in one transaction, so a failure there leaves the
// roles, procedures and rights as they were.
SetupReport setUp(const QString& url, const QString& adminUser, const QString& adminPassword) {
    SetupReport report;
    if (serverIsEmpty(url)) {
        if (adminUser.isEmpty())
            throw DbError(DbError::Reason::NoRegisterOnServer);
        createServerDatabase(url, {QStringLiteral("本单位"), adminUser, adminUser, adminPassword});
        report.created = true;
    } else if (!adminUser.isEmpty()) {
        // Refused before anything changes, the version included.
        Database db = Database::server(url);
        requireAdministrator(accountsOf(db), adminUser);
    }
    const MigrationResult migrated = migrateServer(url);
    report.fromVersion = migrated.from;
    report.toVersion = migrated.to;

    Database db = Database::server(url);
    Transaction tx(db);
    dialect::lockForNumbering(db, tables::schemaVersion.name);
    const QStringList groups = groupRoles(db);
    report.groups = groups;
    putGroups(db, groups);
    // The account procedures are created before putRights, which grants EXECUTE on them by name.
    db.exec(accountFunctionsSql(groups));
    putGuards(db);
    // The new set-up version becomes visible to setupProblem only when the whole transaction
    // commits.
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Version\" TEXT)").arg(kSetupTable));
    db.exec(QStringLiteral("DELETE FROM %1").arg(kSetupTable));
    db.exec(QStringLiteral("INSERT INTO %1 VALUES ('%2')").arg(kSetupTable).arg(kSetupVersion));
    putRights(db, groups);

    // Accounts are read again after migration, inside the transaction, and the administrator is
    // checked once more against them.
    const std::vector<std::pair<QString, int>> accounts = accountsOf(db);
    if (!adminUser.isEmpty())
        requireAdministrator(accounts, adminUser);
    for (const auto& [user, limits] : accounts) {
        if (user.isEmpty())
            continue;
        // Checked before putAccount, which creates missing roles, so made tells which accounts got
        // a new login role.
        const bool made = !roleExists(db, user);
        // Only the named administrator gets a password. Other accounts keep their current one, or,
        // if new, have none and are reported in madeRoles.
        const bool withPassword = user == adminUser && !adminPassword.isEmpty();
        putAccount(db, user, withPassword ? adminPassword : QString(), limits);
        if (made && !withPassword)
            report.madeRoles << user;
        report.accounts << QStringLiteral("%1（%2）").arg(user, roleName(limits));
    }
    tx.commit();
    return report;
}

// Returns an empty string when nothing is missing, and otherwise a message for the user. Only a
// missing login table throws. The checks run in order: register present, schema version current,
// set-up table present, set-up version current.
QString setupProblem(Database& db) {
    if (!dialect::tableExists(db, tables::loginPwd.name))
        throw DbError(DbError::Reason::NoRegisterOnServer);
    try {
        const int version = storedVersion(db);
        if (version < newestVersion())
            return QStringLiteral("专家库的版本 %1 比本程序的 %2 旧").arg(version).arg(newestVersion());
    } catch (const DbError& e) {
        if (e.reason() == DbError::Reason::VersionUnreadable)
            return QStringLiteral("专家库的版本无法读取");
        // Other errors from reading the version pass through unchanged.
        throw;
    }
    if (!dialect::tableExists(db, kSetupTable))
        return QStringLiteral("没有设置账户和权限");
    Statement st = db.prepare(QStringLiteral("SELECT \"Version\" FROM %1").arg(kSetupTable));
    // An empty set-up table reads as version 0.
    const int setUpAt = st.step() ? st.text(0).toInt() : 0;
    if (setUpAt < kSetupVersion)
        return QStringLiteral("账户和权限是旧版本程序设置的");
    return {};
}

// role is the index of the caller's group in groupRoles: 0 admin, 1 manager, 2 leader. It is -1
// when the session user is in none of them, because the NULL subquery reads as an empty string
// that is not in the list. If several groups match, the first by name is used, which is admin.
Me whoAmI(Database& db) {
    const QStringList groups = groupRoles(db);
    Statement st = db.prepare(QStringLiteral(
        "SELECT session_user, (SELECT g.rolname FROM pg_auth_members m JOIN pg_roles g ON g.oid = m.roleid "
        "JOIN pg_roles u ON u.oid = m.member WHERE u.rolname = session_user AND g.rolname IN (?, ?, ?) "
        "ORDER BY g.rolname LIMIT 1)"));
    st.bindAll(groups);
    Me me;
    if (st.step()) {
        me.user = st.text(0);
        me.role = int(groups.indexOf(st.text(1)));
    }
    return me;
}

void putAccount(Database& db, const QString& user, const QString& password, int limits) {
    // The verifier is made on the client for this user. An empty password sends an empty verifier,
    // which the procedure takes as leaving the password unchanged. Limits goes as text and is cast
    // in SQL, since every parameter is sent as text.
    const QString verifier = password.isEmpty() ? QString() : db.passwordVerifier(user, password);
    db.prepare(QStringLiteral("SELECT quorva_put_account(?, ?, CAST(? AS integer))"))
        .bindAll({user, verifier, QString::number(limits)})
        .run();
}

void dropAccount(Database& db, const QString& user) {
    // Only the groups are revoked, through the procedure. The login role itself stays on the
    // server.
    db.prepare(QStringLiteral("SELECT quorva_drop_account(?)")).bind(1, user).run();
}

void changeOwnPassword(Database& db, const QString& password) {
    const Me me = whoAmI(db);
    // The verifier is made for the session user, the role that the procedure alters.
    db.prepare(QStringLiteral("SELECT quorva_own_password(?)")).bind(1, db.passwordVerifier(me.user, password)).run();
}

} // namespace data::server
