/*
 * Creates a new database, either a file or an empty server, with every table at the newest
 * version, the delivered lookup rows and expert types, and a first administrator. createSchema()
 * serves both routes inside the caller's transaction. createDatabase() deletes the file on any
 * failure. createServerDatabase() locks and re-checks login_pwd before creating anything.
 * hasSchema() compares an existing database's columns with the definitions up to a given version.
 */
#include "data/NewDatabase.h"

#include "data/Dialect.h"

#include "data/Migrations.h"
#include "data/Passwords.h"
#include "data/Schema.h"
#include "data/ValueHelpers.h"

#include <QFile>
#include <QHash>

namespace data {

// The index of a name in its list becomes its stored code, so reordering a list would change the
// codes given to new files. A table without delivered rows gets an empty list.
const QStringList& deliveredLookupNames(const QString& table) {
    static const QHash<QString, QStringList> rows{
        {QStringLiteral("resource_type"),
         {QStringLiteral("全部"), QStringLiteral("工程类"), QStringLiteral("货物类"), QStringLiteral("服务类"),
          QStringLiteral("咨询类")}},
        {QStringLiteral("resource_industry"),
         {QStringLiteral("全部"), QStringLiteral("建筑工程"), QStringLiteral("市政工程"), QStringLiteral("公路工程"),
          QStringLiteral("水利工程"), QStringLiteral("电力工程"), QStringLiteral("通信工程"),
          QStringLiteral("机电设备"), QStringLiteral("信息技术"), QStringLiteral("医疗设备"),
          QStringLiteral("环境保护"), QStringLiteral("工程造价"), QStringLiteral("财务审计"), QStringLiteral("法律"),
          QStringLiteral("其他")}},
        {QStringLiteral("resource_zhicheng"),
         {QStringLiteral("全部"), QStringLiteral("教授级高级工程师"), QStringLiteral("高级工程师"),
          QStringLiteral("工程师"), QStringLiteral("助理工程师"), QStringLiteral("教授"), QStringLiteral("副教授"),
          QStringLiteral("研究员"), QStringLiteral("副研究员"), QStringLiteral("高级经济师"), QStringLiteral("经济师"),
          QStringLiteral("高级会计师"), QStringLiteral("会计师"), QStringLiteral("律师"), QStringLiteral("其他")}},
        {QStringLiteral("resource_degree"),
         {QStringLiteral("全部"), QStringLiteral("博士研究生"), QStringLiteral("硕士研究生"),
          QStringLiteral("大学本科"), QStringLiteral("大学专科"), QStringLiteral("中专"), QStringLiteral("其他")}},
        {QStringLiteral("resource_assessbiaoxian"),
         {QStringLiteral("全部"), QStringLiteral("优秀"), QStringLiteral("良好"), QStringLiteral("一般"),
          QStringLiteral("较差"), QStringLiteral("差")}},
        {QStringLiteral("resource_area"),
         {QStringLiteral("全部"), QStringLiteral("华北"), QStringLiteral("华东"), QStringLiteral("东北"),
          QStringLiteral("中南"), QStringLiteral("西南"), QStringLiteral("西北")}},
        // Grouped by area at the fixed positions 1-5, 6-12, 13-15, 16-20,
        // 21-25, 26-30; 海南 of 中南 came later and is row 31 (see provinceRows).
        {QStringLiteral("resource_province"),
         {QStringLiteral("全部"), QStringLiteral("北京"),   QStringLiteral("天津"), QStringLiteral("河北"),
          QStringLiteral("山西"), QStringLiteral("内蒙古"), QStringLiteral("上海"), QStringLiteral("江苏"),
          QStringLiteral("浙江"), QStringLiteral("安徽"),   QStringLiteral("福建"), QStringLiteral("江西"),
          QStringLiteral("山东"), QStringLiteral("辽宁"),   QStringLiteral("吉林"), QStringLiteral("黑龙江"),
          QStringLiteral("河南"), QStringLiteral("湖北"),   QStringLiteral("湖南"), QStringLiteral("广东"),
          QStringLiteral("广西"), QStringLiteral("重庆"),   QStringLiteral("四川"), QStringLiteral("贵州"),
          QStringLiteral("云南"), QStringLiteral("西藏"),   QStringLiteral("陕西"), QStringLiteral("甘肃"),
          QStringLiteral("青海"), QStringLiteral("宁夏"),   QStringLiteral("新疆"), QStringLiteral("海南")}},
    };
    // The empty list is static so that the returned reference stays valid.
    static const QStringList none;
    auto it = rows.constFind(table);
    return it == rows.constEnd() ? none : *it;
}

const QStringList& deliveredExpertTypes() {
    static const QStringList types{QStringLiteral("技术专家"), QStringLiteral("经济专家"), QStringLiteral("法律专家")};
    return types;
}

// The newest version is written at once because the tables created here already include every
// later addition, so a migration finds nothing pending on this file.
void createSchema(Database& db) {
    for (const TableDef* t : tables::all())
        db.exec(t->createSql());
    for (const TableDef* t : tables::added())
        db.exec(t->createSql());
    createFileGuards(db);
    // A new file is written at the newest version; no migration runs on it.
    db.exec(tables::schemaVersion.createSql());
    writeVersion(db, newestVersion());
    for (const TableDef* t : tables::all()) {
        if (!t->lookup)
            continue;
        // Each row's code comes from its index in the delivered list. "全部" takes index 0, and 海南,
        // the 32nd province, takes 31, the same row that migration 6 adds to older files.
        const int width = (t == &tables::resourceType || t == &tables::resourceIndustry) ? 4 : 2;
        const QStringList& names = deliveredLookupNames(t->name);
        Statement st = db.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (?, ?)").arg(t->name));
        for (qsizetype i = 0; i < names.size(); ++i) {
            st.bindAll({PositionCode(i, width), names.at(i)}).run();
            // Reset lets the one prepared statement be bound again for the next row.
            st.reset();
        }
    }
    // Expert types start at position 1 because this list has no "全部" entry at 0.
    Statement types = db.prepare(QStringLiteral("INSERT INTO resource_expert_type VALUES (?, ?, ' ')"));
    for (qsizetype i = 0; i < deliveredExpertTypes().size(); ++i) {
        types.bindAll({PositionCode(i + 1, 4), deliveredExpertTypes().at(i)}).run();
        types.reset();
    }
}

namespace {
void writeFirstAdministrator(Database& db, const FirstAdministrator& admin) {
    // The department, the user and the login all take "0001"; the user row repeats it in its fifth
    // column.
    const QString id = QStringLiteral("0001");
    db.prepare(QStringLiteral("INSERT INTO org_department VALUES (?, ?, ' ', ' ')"))
        .bindAll({id, ClipText(admin.departmentName.trimmed(), 100)})
        .run();
    // Sex and title are not asked for: blank until someone enters them.
    db.prepare(QStringLiteral("INSERT INTO org_user VALUES (?, ?, ' ', ' ', ?, ' ', ' ', ' ', ' ', ' ')"))
        .bindAll({id, ClipText(admin.staffName.trimmed(), 100), id})
        .run();
    // The password is trimmed before hashing, and each name is trimmed and clipped to 100 by
    // ClipText.
    db.prepare(QStringLiteral("INSERT INTO login_pwd VALUES (?, ?, ?, '0')"))
        .bindAll({id, ClipText(admin.userName.trimmed(), 100), hashPassword(admin.password.trimmed())})
        .run();
}
} // namespace

void createDatabase(const QString& path, const QString& key, const FirstAdministrator& admin) {
    // An existing path is refused before opening, so the removal below is aimed only at a file
    // this call made.
    if (QFile::exists(path))
        throw DbError(DbError::Reason::FileExists, {}, path);
    try {
        Database db(path, key, true);
        Transaction tx(db);
        createSchema(db);
        writeFirstAdministrator(db, admin);
        tx.commit();
    } catch (...) {
        QFile::remove(path);
        throw;
    }
}

// A server counts as empty when it lacks login_pwd, the same test migrateServer() uses to skip it.
bool serverIsEmpty(const QString& url) {
    Database db = Database::server(url);
    return !dialect::tableExists(db, tables::loginPwd.name);
}

void createServerDatabase(const QString& url, const FirstAdministrator& admin) {
    Database db = Database::server(url);
    Transaction tx(db);
    // Two programs starting on one empty server: the second waits, then finds the tables.
    dialect::lockForNumbering(db, tables::schemaVersion.name);
    // Checked under the lock: a program that waited finds the first one's tables and throws
    // instead of creating them twice.
    if (dialect::tableExists(db, tables::loginPwd.name))
        throw DbError(DbError::Reason::ServerHasRegister, {}, url);
    createSchema(db);
    writeFirstAdministrator(db, admin);
    tx.commit();
}

bool hasSchema(Database& db, QString* problem, int version) {
    // The tables every version holds, then those a later version added, as
    // far as the file's own version goes: the records' table with the 22
    // fields of version 3, and all of them from version 4.
    std::vector<std::pair<const TableDef*, qsizetype>> wanted;
    for (const TableDef* t : tables::all())
        wanted.emplace_back(t, qsizetype(t->fields.size()));
    if (version >= 3) {
        // A version-3 file holds only the first 22 draw_record fields; version 4 added the rest.
        wanted.emplace_back(&tables::drawRecord, version >= 4 ? qsizetype(tables::drawRecord.fields.size()) : 22);
        wanted.emplace_back(&tables::projectBidder, qsizetype(tables::projectBidder.fields.size()));
    }
    for (const auto& [t, count] : wanted) {
        const QStringList found = dialect::columnsOf(db, t->name);
        const QStringList fields = t->fieldNames().mid(0, count);
        // Only the leading columns are compared, so extra columns after them pass, but a missing,
        // renamed or reordered column fails. A table that is missing gives no columns and is
        // reported as missing.
        if (found.mid(0, fields.size()) != fields) {
            // `problem` may be null when only the yes or no answer is wanted.
            if (problem)
                *problem = found.isEmpty() ? QStringLiteral("缺少数据表 %1").arg(t->name)
                                           : QStringLiteral("数据表 %1 的字段不符").arg(t->name);
            return false;
        }
    }
    return true;
}

} // namespace data
