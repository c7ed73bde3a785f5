/*
 * Describes the register's tables as TableDef constants and turns them into SQL. createSql builds
 * a table whose every column is TEXT, selectSql reads a whole table in a fixed order, and the
 * field helpers map a field name to its position or byte limit. The definitions are built from the
 * FieldDef macros and two factory helpers, and all() and added() hand out pointers to them in a
 * fixed order. The last functions create and drop the file's two triggers on draw_record and do
 * nothing on the server.
 */
#include "data/Schema.h"

#include "data/Dialect.h"

namespace data {

// Goes through fieldIndex, so an unknown name and a field without a limit both give 0, and callers
// cannot tell them apart.
int TableDef::byteLimitOf(const QString& field) const {
    const int i = fieldIndex(field);
    return i < 0 ? 0 : fields[size_t(i)].byteLimit;
}

// Linear search in binding order that returns the first field with that exact, case-sensitive
// name.
int TableDef::fieldIndex(const QString& field) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == field)
            return int(i);
    return -1;
}

// Unlike fieldIndex, a missing name is treated as a program fault here and is thrown rather than
// returned as -1.
int TableDef::column(const QString& field) const {
    const int i = fieldIndex(field);
    if (i < 0)
        throw UnknownField(name, field);
    return i;
}

UnknownField::UnknownField(const QString& table, const QString& field)
    : std::logic_error(QStringLiteral("unknown field %1.%2").arg(table, field).toStdString()) {}

QStringList TableDef::fieldNames() const {
    QStringList out;
    for (const auto& f : fields)
        out << f.name;
    return out;
}

// Each field becomes a TEXT column in binding order. A composite key is joined inside one PRIMARY
// KEY clause; for link_pro_appraise that gives PRIMARY KEY ("pro_Id", "User_Id"). schema_version
// has no key fields, so it gets no key clause.
QString TableDef::createSql() const {
    QStringList cols;
    for (const auto& f : fields)
        cols << QStringLiteral("\"%1\" TEXT").arg(f.name);
    if (!keyFields.isEmpty())
        cols << QStringLiteral("PRIMARY KEY (\"%1\")").arg(keyFields.join(QStringLiteral("\", \"")));
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(name, cols.join(QStringLiteral(", ")));
}

// The column list keeps every field in its place, even a blanked secret, so readers can index
// columns by fieldIndex. For login_pwd with blankSecrets set, the third column reads ' ' AS
// "Password".
QString TableDef::selectSql(Dialect dialect, bool blankSecrets) const {
    // Numeric order keeps identifiers in order past "9999"; the text itself
    // breaks ties so equal numbers of different width stay stable.
    QStringList order;
    for (const auto& f : orderFields)
        order << dialect::numericOrder(dialect, QStringLiteral("\"%1\"").arg(f));
    QStringList cols;
    for (const auto& f : fields)
        cols << (blankSecrets && f.secret ? QStringLiteral("' ' AS \"%1\"") : QStringLiteral("\"%1\"")).arg(f.name);
    return QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
        .arg(cols.join(QStringLiteral(", ")), name, order.join(QStringLiteral(", ")));
}

namespace tables {

namespace {
// A numbered table uses Id both as its primary key and as its read order; idWidth is the
// identifier width and lookup is false.
TableDef numbered(QString name, std::vector<FieldDef> fields, int width) {
    return TableDef{std::move(name), std::move(fields), {QStringLiteral("Id")}, {QStringLiteral("Id")}, width, false};
}
// Every lookup table has the same two fields, Id (10 bytes) and Name (255 bytes), keyed and
// ordered by Id, with idWidth 0 and lookup set.
TableDef lookupTable(QString name) {
    return TableDef{std::move(name),
                    {{QStringLiteral("Id"), 10}, {QStringLiteral("Name"), 255}},
                    {QStringLiteral("Id")},
                    {QStringLiteral("Id")},
                    0,
                    true};
}
} // namespace

// One line of at most `l` bytes; several lines; as made (the draw records).
#define FL(n, l)                                                                                                       \
    FieldDef { QStringLiteral(n), l }
// The macros fill FieldDef in declaration order: name, byteLimit, idList, secret, text. FL leaves
// the kind at its Line default.
#define ML(n, l)                                                                                                       \
    FieldDef { QStringLiteral(n), l, false, false, TextKind::Lines }
// EXACT and IDS have byteLimit 0, so their writes are never fitted to a length.
#define EXACT(n)                                                                                                       \
    FieldDef { QStringLiteral(n), 0, false, false, TextKind::Exact }
// Like EXACT, but with idList set, so the cache also keeps the list's values.
#define IDS(n)                                                                                                         \
    FieldDef { QStringLiteral(n), 0, true, false, TextKind::Exact }
// A secret field keeps both a byte limit and exact text, and is read as a blank through an
// account's connection to the server.
#define SECRET(n, l)                                                                                                   \
    FieldDef { QStringLiteral(n), l, false, true, TextKind::Exact }
// A stored date or time, a code or an identifier.
#define SHORT(n) FL(n, 50)

// Written out in full rather than through numbered so that Password can be a SECRET field; the
// key, the read order and the width of 4 match a numbered table.
const TableDef loginPwd{QStringLiteral("login_pwd"),
                        {FL("Id", 10), FL("User_name", 100), SECRET("Password", 255), FL("Limits", 1)},
                        {QStringLiteral("Id")},
                        {QStringLiteral("Id")},
                        4,
                        false};
const TableDef orgDepartment = numbered(QStringLiteral("org_department"),
                                        {FL("Id", 10), FL("Name", 100), FL("Manage", 100), ML("Memo", 255)}, 4);
const TableDef orgUser =
    numbered(QStringLiteral("org_user"),
             {FL("Id", 10), FL("Name", 100), FL("Sex", 50), FL("Age", 50), FL("depart_id", 10), FL("Zhicheng_id", 50),
              FL("Telephone", 20), FL("Email", 50), FL("Mobile", 20), FL("Address", 255)},
             4);
const TableDef expertType =
    numbered(QStringLiteral("resource_expert_type"), {FL("Id", 10), FL("Name", 100), ML("Memo", 255)}, 4);
const TableDef expertMsg = numbered(QStringLiteral("expert_msg"),
                                    {FL("Id", 10),
                                     FL("Name", 50),
                                     FL("Status", 10),
                                     FL("Is_temp", 10),
                                     FL("star_number", 20),
                                     FL("Sex", 10),
                                     SHORT("birth_date"),
                                     FL("area_id", 10),
                                     FL("province_id", 10),
                                     FL("degree_type_id", 10),
                                     FL("school_name", 100),
                                     SHORT("graduate_date"),
                                     FL("Profession", 100),
                                     FL("Company_name", 200),
                                     FL("Position", 100),
                                     FL("zhicheng_id", 10),
                                     FL("cong_shi_zhuanye", 100),
                                     FL("type_Id", 10),
                                     FL("resource_type_Id", 10),
                                     FL("resource_industry_Id", 10),
                                     FL("Telephone", 50),
                                     FL("Telefax", 50),
                                     FL("Mobile", 50),
                                     FL("email", 50),
                                     FL("Address", 255),
                                     FL("Zip_code", 10),
                                     ML("Resume", 255),
                                     ML("Main_project", 255),
                                     ML("Zhu_zuo", 255),
                                     FL("creator", 255),
                                     FL("Reg_date", 50)},
                                    6);
const TableDef projectMsg = numbered(QStringLiteral("project_msg"),
                                     {FL("Id", 10), FL("Project_name", 255), FL("biaoduan_name", 255),
                                      SHORT("create_time"), SHORT("finish_time"), FL("creator", 100),
                                      FL("Manager", 100), FL("department_id", 10), FL("client_name", 255),
                                      ML("Description", 2000), FL("Status", 20), FL("NewStatus", 20)},
                                     4);
// This table has no primary key; its rows are read in order of pro_Id, then User_Id.
const TableDef linkProAppraise{QStringLiteral("link_pro_appraise"),
                               {FL("pro_Id", 10), FL("User_Id", 10), FL("Sel_F_S", 20), FL("appraise_Id", 10),
                                ML("Appraise_Msg", 255)},
                               {},
                               {QStringLiteral("pro_Id"), QStringLiteral("User_Id")},
                               0,
                               false};
const TableDef linkExpertSeldel = numbered(QStringLiteral("link_expert_seldel"),
                                           {FL("Id", 10), FL("User_Id", 10), SHORT("Time"), FL("SelDel", 20)}, 6);
const TableDef resourceType = lookupTable(QStringLiteral("resource_type"));
const TableDef resourceIndustry = lookupTable(QStringLiteral("resource_industry"));
const TableDef resourceZhicheng = lookupTable(QStringLiteral("resource_zhicheng"));
const TableDef resourceDegree = lookupTable(QStringLiteral("resource_degree"));
const TableDef resourceAssess = lookupTable(QStringLiteral("resource_assessbiaoxian"));
const TableDef resourceArea = lookupTable(QStringLiteral("resource_area"));
const TableDef resourceProvince = lookupTable(QStringLiteral("resource_province"));
// It has no key and no order fields.
const TableDef schemaVersion{QStringLiteral("schema_version"), {FL("Version", 10)}, {}, {}, 0, false};
// Lists of identifiers are comma-separated; hashes and the seed are lower-case
// hex. Written as sealed: the texts typed into them (the witness, a removal's
// reason) are fitted by the draw rules before the record is sealed.
const TableDef drawRecord =
    numbered(QStringLiteral("draw_record"),
             {EXACT("Id"),         EXACT("pro_Id"),    EXACT("Draft"),     EXACT("Time"),       EXACT("Operator"),
              EXACT("Kind"),       EXACT("Conditions"), EXACT("Avoidance"), EXACT("Wanted"),    EXACT("Alternates"),
              IDS("Pool"),         EXACT("Pool_hash"), EXACT("Seed"),      EXACT("Result"),     EXACT("Ticks"),
              EXACT("Stopped"),    EXACT("Chosen"),    EXACT("Outcome"),   EXACT("Earlier"),    EXACT("Note"),
              EXACT("Prev_hash"),  EXACT("Hash"),      EXACT("Format"),    EXACT("Own_seed"),   EXACT("Seed_hash"),
              EXACT("Witness"),    EXACT("Witness_name")},
             6);
// The bidding companies of a project, one per line.
const TableDef projectBidder{QStringLiteral("project_bidder"),
                             {FL("pro_Id", 10), ML("Bidders", 4000)},
                             {QStringLiteral("pro_Id")},
                             {QStringLiteral("pro_Id")},
                             0,
                             false};

// Keyed by the user name but with no read order, and it appears in neither all() nor added(), so
// register copies and digests skip it.
const TableDef loginTry{QStringLiteral("login_try"),
                        {FL("User_name", 100), FL("Failures", 10), SHORT("Wait_until")},
                        {QStringLiteral("User_name")},
                        {},
                        0,
                        false};

#undef SHORT
#undef FL
#undef ML
#undef EXACT
#undef IDS
#undef SECRET

// The order is part of the contract: it follows the header's order, with the working tables first
// and the lookups in their load order. The list holds only addresses of the constants above.
const std::vector<const TableDef*>& all() {
    static const std::vector<const TableDef*> list{
        &loginPwd,         &orgDepartment,   &orgUser,          &expertType,   &expertMsg,
        &projectMsg,       &linkProAppraise, &linkExpertSeldel, &resourceType, &resourceIndustry,
        &resourceZhicheng, &resourceDegree,  &resourceAssess,   &resourceArea, &resourceProvince};
    return list;
}

// It holds only the two tables a later version added; callers check each one with hasTable before
// using it.
const std::vector<const TableDef*>& added() {
    static const std::vector<const TableDef*> list{&drawRecord, &projectBidder};
    return list;
}

// Searches only all(), so draw_record, project_bidder, schema_version and login_try all give
// nullptr.
const TableDef* byName(const QString& name) {
    for (const TableDef* t : all())
        if (t->name == name)
            return t;
    return nullptr;
}

} // namespace tables

namespace {
// One trigger is made for each event listed here.
const char* const kGuardedEvents[] = {"UPDATE", "DELETE"};
// For example, "UPDATE" becomes draw_record_no_update. guardRecords and unguardRecords both use
// this name, so a drop always finds the trigger it created.
QString triggerName(const char* event) {
    return QStringLiteral("draw_record_no_%1").arg(QString::fromLatin1(event).toLower());
}
} // namespace

// IF NOT EXISTS makes a repeated call harmless. RAISE(ABORT) stops the offending statement with
// kAppendOnlyRefusal as its message, which the engine reports as RecordsAppendOnly.
void guardRecords(Database& db) {
    if (db.onServer() || !dialect::tableExists(db, tables::drawRecord.name))
        return;
    for (const char* event : kGuardedEvents)
        db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1\" BEFORE %2 ON \"%3\" "
                               "BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(triggerName(event), QLatin1String(event), tables::drawRecord.name, kAppendOnlyRefusal));
}

// There is no table check here, because DROP TRIGGER IF EXISTS is already harmless when the
// trigger or the table is missing.
void unguardRecords(Database& db) {
    if (db.onServer())
        return;
    for (const char* event : kGuardedEvents)
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(triggerName(event)));
}

// The failed logins' table is created only when it is missing, so an existing file keeps its
// counts. The triggers come after it, and only when draw_record exists.
void createFileGuards(Database& db) {
    if (db.onServer())
        return;
    if (!dialect::tableExists(db, tables::loginTry.name))
        db.exec(tables::loginTry.createSql());
    guardRecords(db);
}

} // namespace data
