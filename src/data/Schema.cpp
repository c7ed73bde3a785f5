#include "data/Schema.h"

#include "data/Dialect.h"

namespace data {

int TableDef::byteLimitOf(const QString& field) const {
    const int i = fieldIndex(field);
    return i < 0 ? 0 : fields[size_t(i)].byteLimit;
}

int TableDef::fieldIndex(const QString& field) const {
    for (size_t i = 0; i < fields.size(); ++i)
        if (fields[i].name == field)
            return int(i);
    return -1;
}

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

QString TableDef::createSql() const {
    QStringList cols;
    for (const auto& f : fields)
        cols << QStringLiteral("\"%1\" TEXT").arg(f.name);
    if (!keyFields.isEmpty())
        cols << QStringLiteral("PRIMARY KEY (\"%1\")").arg(keyFields.join(QStringLiteral("\", \"")));
    return QStringLiteral("CREATE TABLE \"%1\" (%2)").arg(name, cols.join(QStringLiteral(", ")));
}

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
TableDef numbered(QString name, std::vector<FieldDef> fields, int width) {
    return TableDef{std::move(name), std::move(fields), {QStringLiteral("Id")}, {QStringLiteral("Id")}, width, false};
}
TableDef lookupTable(QString name) {
    return TableDef{std::move(name),
                    {{QStringLiteral("Id")}, {QStringLiteral("Name")}},
                    {QStringLiteral("Id")},
                    {QStringLiteral("Id")},
                    0,
                    true};
}
} // namespace

#define F(n)                                                                                                           \
    FieldDef { QStringLiteral(n) }
#define FL(n, l)                                                                                                       \
    FieldDef { QStringLiteral(n), l }
#define IDS(n)                                                                                                         \
    FieldDef { QStringLiteral(n), 0, true }
#define SECRET(n)                                                                                                      \
    FieldDef { QStringLiteral(n), 0, false, true }

const TableDef loginPwd{QStringLiteral("login_pwd"),
                        {FL("Id", 10), FL("User_name", 100), SECRET("Password"), FL("Limits", 1)},
                        {QStringLiteral("Id")},
                        {QStringLiteral("Id")},
                        4,
                        false};
const TableDef orgDepartment =
    numbered(QStringLiteral("org_department"), {F("Id"), FL("Name", 100), FL("Manage", 100), FL("Memo", 255)}, 4);
const TableDef orgUser =
    numbered(QStringLiteral("org_user"),
             {F("Id"), FL("Name", 100), FL("Sex", 50), FL("Age", 50), FL("depart_id", 10), FL("Zhicheng_id", 50),
              FL("Telephone", 20), FL("Email", 50), FL("Mobile", 20), FL("Address", 255)},
             4);
const TableDef expertType =
    numbered(QStringLiteral("resource_expert_type"), {F("Id"), FL("Name", 100), FL("Memo", 255)}, 4);
const TableDef expertMsg = numbered(QStringLiteral("expert_msg"),
                                    {F("Id"),
                                     F("Name"),
                                     F("Status"),
                                     F("Is_temp"),
                                     F("star_number"),
                                     F("Sex"),
                                     F("birth_date"),
                                     F("area_id"),
                                     F("province_id"),
                                     F("degree_type_id"),
                                     F("school_name"),
                                     F("graduate_date"),
                                     F("Profession"),
                                     F("Company_name"),
                                     F("Position"),
                                     F("zhicheng_id"),
                                     F("cong_shi_zhuanye"),
                                     F("type_Id"),
                                     F("resource_type_Id"),
                                     F("resource_industry_Id"),
                                     F("Telephone"),
                                     F("Telefax"),
                                     F("Mobile"),
                                     FL("email", 50),
                                     FL("Address", 255),
                                     FL("Zip_code", 10),
                                     FL("Resume", 255),
                                     FL("Main_project", 255),
                                     FL("Zhu_zuo", 255),
                                     FL("creator", 255),
                                     FL("Reg_date", 50)},
                                    6);
const TableDef projectMsg =
    numbered(QStringLiteral("project_msg"),
             {F("Id"), F("Project_name"), F("biaoduan_name"), F("create_time"), F("finish_time"), F("creator"),
              F("Manager"), F("department_id"), F("client_name"), F("Description"), F("Status"), F("NewStatus")},
             4);
const TableDef linkProAppraise{
    QStringLiteral("link_pro_appraise"),
    {F("pro_Id"), F("User_Id"), F("Sel_F_S"), FL("appraise_Id", 10), FL("Appraise_Msg", 255)},
    {},
    {QStringLiteral("pro_Id"), QStringLiteral("User_Id")},
    0,
    false};
const TableDef linkExpertSeldel =
    numbered(QStringLiteral("link_expert_seldel"), {F("Id"), F("User_Id"), F("Time"), F("SelDel")}, 6);
const TableDef resourceType = lookupTable(QStringLiteral("resource_type"));
const TableDef resourceIndustry = lookupTable(QStringLiteral("resource_industry"));
const TableDef resourceZhicheng = lookupTable(QStringLiteral("resource_zhicheng"));
const TableDef resourceDegree = lookupTable(QStringLiteral("resource_degree"));
const TableDef resourceAssess = lookupTable(QStringLiteral("resource_assessbiaoxian"));
const TableDef resourceArea = lookupTable(QStringLiteral("resource_area"));
const TableDef resourceProvince = lookupTable(QStringLiteral("resource_province"));
const TableDef schemaVersion{QStringLiteral("schema_version"), {F("Version")}, {}, {}, 0, false};
// Lists of identifiers are comma-separated; hashes and the seed are lower-case hex.
const TableDef drawRecord =
    numbered(QStringLiteral("draw_record"),
             {F("Id"),         F("pro_Id"),    F("Draft"),     F("Time"),       F("Operator"), F("Kind"),
              F("Conditions"), F("Avoidance"), F("Wanted"),    F("Alternates"), IDS("Pool"),   F("Pool_hash"),
              F("Seed"),       F("Result"),    F("Ticks"),     F("Stopped"),    F("Chosen"),   F("Outcome"),
              F("Earlier"),    F("Note"),      F("Prev_hash"), F("Hash"),       F("Format"),   F("Own_seed"),
              F("Seed_hash"),  F("Witness"),   F("Witness_name")},
             6);
const TableDef projectBidder{QStringLiteral("project_bidder"),
                             {F("pro_Id"), F("Bidders")},
                             {QStringLiteral("pro_Id")},
                             {QStringLiteral("pro_Id")},
                             0,
                             false};

const TableDef loginTry{QStringLiteral("login_try"),
                        {FL("User_name", 100), F("Failures"), F("Wait_until")},
                        {QStringLiteral("User_name")},
                        {},
                        0,
                        false};

#undef F
#undef FL
#undef IDS
#undef SECRET

const std::vector<const TableDef*>& all() {
    static const std::vector<const TableDef*> list{
        &loginPwd,         &orgDepartment,   &orgUser,          &expertType,   &expertMsg,
        &projectMsg,       &linkProAppraise, &linkExpertSeldel, &resourceType, &resourceIndustry,
        &resourceZhicheng, &resourceDegree,  &resourceAssess,   &resourceArea, &resourceProvince};
    return list;
}

const std::vector<const TableDef*>& added() {
    static const std::vector<const TableDef*> list{&drawRecord, &projectBidder};
    return list;
}

const TableDef* byName(const QString& name) {
    for (const TableDef* t : all())
        if (t->name == name)
            return t;
    return nullptr;
}

} // namespace tables

namespace {
const char* const kGuardedEvents[] = {"UPDATE", "DELETE"};
QString triggerName(const char* event) {
    return QStringLiteral("draw_record_no_%1").arg(QString::fromLatin1(event).toLower());
}
} // namespace

void guardRecords(Database& db) {
    if (db.onServer() || !dialect::tableExists(db, tables::drawRecord.name))
        return;
    for (const char* event : kGuardedEvents)
        db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS \"%1\" BEFORE %2 ON \"%3\" "
                               "BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(triggerName(event), QLatin1String(event), tables::drawRecord.name, kAppendOnlyRefusal));
}

void unguardRecords(Database& db) {
    if (db.onServer())
        return;
    for (const char* event : kGuardedEvents)
        db.exec(QStringLiteral("DROP TRIGGER IF EXISTS \"%1\"").arg(triggerName(event)));
}

void createFileGuards(Database& db) {
    if (db.onServer())
        return;
    if (!dialect::tableExists(db, tables::loginTry.name))
        db.exec(tables::loginTry.createSql());
    guardRecords(db);
}

} // namespace data
