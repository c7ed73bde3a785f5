/*
 * Fills a new database with known rows, and writes the seeded demo register. The Builder removes
 * any file at the path, or connects to a server. It opens one transaction and creates the schema.
 * The add methods then insert rows whose Ids come from per-table counters. finish() commits, and
 * on a server it also creates a login role for each account. writeSample drives a Builder from one
 * mt19937 seeded by the options, then calls finish(). It then opens a DataStore on the result and
 * runs each planned project's draw through the draw rules. The experts seated by each draw are
 * written as link rows, together with their saved records.
 */
#include "sample/SampleData.h"

#include "draws/rules/AnchorLog.h"
#include "draws/rules/DrawRules.h"

#include "sample/SampleDraws.h"

#include "data/AppPaths.h"
#include "data/DataStore.h"
#include "data/NewDatabase.h"
#include "data/Passwords.h"
#include "data/Schema.h"
#include "data/ServerRoles.h"
#include "data/ValueHelpers.h"

#include <QDate>
#include <QFile>
#include <QScopeGuard>
#include <random>

namespace sample {

using namespace data;

Builder::Builder(const QString& dbPath, bool deliveredExpertTypes)
    : Builder(dbPath, databaseKey(), deliveredExpertTypes) {}

// The comma expression removes any file at dbPath before the Database is built on that path, so
// each Builder starts from a new file. The result of the removal is ignored.
Builder::Builder(const QString& dbPath, const QString& key, bool deliveredExpertTypes)
    : Builder((QFile::remove(dbPath), Database(dbPath, key, true)), deliveredExpertTypes) {}

std::unique_ptr<Builder> Builder::onServer(const QString& url, bool deliveredExpertTypes) {
    // new is used because this constructor is private. The URL is stored afterwards so that
    // finish() knows to set up the server.
    auto made = std::unique_ptr<Builder>(new Builder(Database::server(url), deliveredExpertTypes));
    made->m_serverUrl = url;
    return made;
}

Builder::Builder(Database db, bool deliveredExpertTypes) {
    m_db = std::make_unique<Database>(std::move(db));
    // The transaction opens before the schema is created, so the schema and every added row are
    // committed together by finish().
    m_db->begin();
    createSchema(*m_db);
    if (deliveredExpertTypes)
        m_types = data::deliveredExpertTypes().size();
    else
        m_db->exec(QStringLiteral("DELETE FROM resource_expert_type"));
}

Builder::~Builder() = default;

void Builder::insert(const QString& table, const Fields& f, const Fields& defaults) {
    const TableDef* def = tables::byName(table);
    QStringList values;
    // Values follow the column order of the table definition. Each comes from f, else from
    // defaults, else is a single space. All are bound as strings.
    for (const FieldDef& field : def->fields)
        values << f.value(field.name, defaults.value(field.name, QStringLiteral(" ")));
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i)
        marks << QStringLiteral("?");
    m_db->prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table, marks.join(QLatin1Char(','))))
        .bindAll(values)
        .run();
}

QString Builder::insertNumbered(const QString& table, int width, qsizetype& counter, const Fields& f,
                                const Fields& defaults) {
    Fields all = f;
    // An Id given in f is used as is and does not advance the counter. Otherwise the counter is
    // incremented first, so the first generated Id is PositionCode(1, width).
    if (!all.contains(QStringLiteral("Id")))
        all.insert(QStringLiteral("Id"), PositionCode(++counter, width));
    insert(table, all, defaults);
    return all.value(QStringLiteral("Id"));
}

QString Builder::addDepartment(const QString& name, const Fields& f) {
    Fields all = f;
    // Inserting replaces any Name in f, so the argument always wins.
    all.insert(QStringLiteral("Name"), name);
    return insertNumbered(QStringLiteral("org_department"), 4, m_dept, all, {});
}

QString Builder::addStaff(const QString& name, const QString& departmentId, const Fields& f) {
    Fields all = f;
    all.insert(QStringLiteral("Name"), name);
    all.insert(QStringLiteral("depart_id"), departmentId);
    return insertNumbered(
        QStringLiteral("org_user"), 4, m_staff, all,
        {{QStringLiteral("Sex"), QStringLiteral("男")}, {QStringLiteral("Zhicheng_id"), QStringLiteral("01")}});
}

void Builder::addAccount(const QString& staffId, const QString& userName, const QString& password,
                         const QString& limits) {
    insert(QStringLiteral("login_pwd"),
           {{QStringLiteral("Id"), staffId},
            {QStringLiteral("User_name"), userName},
            {QStringLiteral("Password"), hashPassword(password, m_cheapHashes)},
            {QStringLiteral("Limits"), limits}},
           {});
    // The plain password is kept for finish(), which gives each account a server role. A
    // non-numeric limits value becomes 0.
    m_accounts.push_back({userName, password, limits.toInt()});
}

QString Builder::addUser(const QString& name, const QString& userName, const QString& password, const QString& limits,
                         const QString& departmentId) {
    const QString id = addStaff(name, departmentId);
    addAccount(id, userName, password, limits);
    return id;
}

QString Builder::addExpertType(const QString& name, const QString& memo) {
    return insertNumbered(QStringLiteral("resource_expert_type"), 4, m_types,
                          {{QStringLiteral("Name"), name}, {QStringLiteral("Memo"), memo}}, {});
}

Fields Builder::expertDefaults() {
    // Reg_date is taken when this is called, not when the Builder is made.
    return {{QStringLiteral("Status"), QStringLiteral("启用")},
            {QStringLiteral("Is_temp"), QStringLiteral("正式")},
            {QStringLiteral("star_number"), QStringLiteral("★★★★★")},
            {QStringLiteral("Sex"), QStringLiteral("男")},
            {QStringLiteral("area_id"), QStringLiteral("01")},
            {QStringLiteral("province_id"), QStringLiteral("01")},
            {QStringLiteral("degree_type_id"), QStringLiteral("01")},
            {QStringLiteral("zhicheng_id"), QStringLiteral("01")},
            {QStringLiteral("type_Id"), QStringLiteral("0001")},
            {QStringLiteral("resource_type_Id"), QStringLiteral("0001")},
            {QStringLiteral("resource_industry_Id"), QStringLiteral("0001")},
            {QStringLiteral("Reg_date"), storedDate()}};
}

QString Builder::addExpert(const QString& name, const Fields& f) {
    Fields all = f;
    all.insert(QStringLiteral("Name"), name);
    // Expert Ids are six wide; departments, staff, categories and projects use four.
    return insertNumbered(QStringLiteral("expert_msg"), 6, m_experts, all, expertDefaults());
}

QString Builder::addProject(const QString& name, const Fields& f) {
    Fields all = f;
    all.insert(QStringLiteral("Project_name"), name);
    return insertNumbered(QStringLiteral("project_msg"), 4, m_projects, all,
                          {{QStringLiteral("create_time"), storedDate()},
                           {QStringLiteral("creator"), QStringLiteral("0002")},
                           {QStringLiteral("department_id"), QStringLiteral("0001")},
                           {QStringLiteral("Status"), QStringLiteral("进行中")},
                           {QStringLiteral("NewStatus"), QStringLiteral("完成")}});
}

void Builder::addLink(const QString& projectId, const QString& expertId, const Fields& f) {
    Fields all = f;
    all.insert(QStringLiteral("pro_Id"), projectId);
    all.insert(QStringLiteral("User_Id"), expertId);
    // Link rows have no numbered Id. Sel_F_S defaults unless f sets it.
    insert(QStringLiteral("link_pro_appraise"), all, {{QStringLiteral("Sel_F_S"), QStringLiteral("正选")}});
}

QString Builder::addLog(const QString& expertId, const QString& time, const QString& selDel) {
    return insertNumbered(
        QStringLiteral("link_expert_seldel"), 6, m_logs,
        {{QStringLiteral("User_Id"), expertId}, {QStringLiteral("Time"), time}, {QStringLiteral("SelDel"), selDel}},
        {});
}

void Builder::finish() {
    // m_db is reset below, so a second call does nothing.
    if (!m_db)
        return;
    m_db->commit();
    m_db.reset();
    if (m_serverUrl.isEmpty())
        return;
    // On a server the register is set up as its owner would, and each
    // account becomes a login role with its password.
    data::server::setUp(m_serverUrl, {}, {});
    // A new connection is needed because m_db was closed above. All the accounts go in one
    // transaction.
    Database db = Database::server(m_serverUrl);
    Transaction tx(db);
    for (const Account& a : m_accounts)
        data::server::putAccount(db, a.user, a.password, a.limits);
    tx.commit();
}

// ---- demo data --------------------------------------------------------------

namespace {
// Pools that pick draws from to make names, employers and specialties.
const QStringList kSurnames{QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"),
                            QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("赵"), QStringLiteral("黄"),
                            QStringLiteral("周"), QStringLiteral("吴"), QStringLiteral("徐"), QStringLiteral("孙"),
                            QStringLiteral("胡"), QStringLiteral("朱"), QStringLiteral("高"), QStringLiteral("林"),
                            QStringLiteral("何"), QStringLiteral("郭"), QStringLiteral("马"), QStringLiteral("罗")};
const QStringList kGiven{QStringLiteral("伟"),   QStringLiteral("芳"),   QStringLiteral("娜"),   QStringLiteral("敏"),
                         QStringLiteral("静"),   QStringLiteral("磊"),   QStringLiteral("强"),   QStringLiteral("军"),
                         QStringLiteral("洋"),   QStringLiteral("勇"),   QStringLiteral("艳"),   QStringLiteral("杰"),
                         QStringLiteral("涛"),   QStringLiteral("明"),   QStringLiteral("超"),   QStringLiteral("秀英"),
                         QStringLiteral("建华"), QStringLiteral("志强"), QStringLiteral("海燕"), QStringLiteral("国庆"),
                         QStringLiteral("晓东"), QStringLiteral("丽娟"), QStringLiteral("文博")};
const QStringList kCompanies{QStringLiteral("市建筑设计研究院"), QStringLiteral("省交通规划设计院"),
                             QStringLiteral("理工大学"),         QStringLiteral("水利水电勘测设计院"),
                             QStringLiteral("电力设计院"),       QStringLiteral("会计师事务所"),
                             QStringLiteral("律师事务所"),       QStringLiteral("信息技术有限公司")};
const QStringList kFields{QStringLiteral("结构设计"),   QStringLiteral("道路桥梁"), QStringLiteral("给排水"),
                          QStringLiteral("电气自动化"), QStringLiteral("工程造价"), QStringLiteral("软件工程"),
                          QStringLiteral("财务管理"),   QStringLiteral("合同法")};
} // namespace

void writeSample(const QString& dbPath, const Options& o, const QString& serverUrl) {
    // Every random value comes from this single engine, so the same seed and options give the same
    // data. Adding or moving any call to pick or between shifts every later value.
    std::mt19937 rng(o.seed);
    auto pick = [&](const QStringList& list) { return list.at(qsizetype(rng() % quint32(list.size()))); };
    // Inclusive at both ends: between(1, 30) gives 1 to 30. hi must not be below lo.
    auto between = [&](int lo, int hi) { return lo + int(rng() % quint32(hi - lo + 1)); };

    const std::unique_ptr<Builder> made =
        serverUrl.isEmpty() ? std::make_unique<Builder>(dbPath) : Builder::onServer(serverUrl);
    Builder& b = *made;
    const QString office =
        b.addDepartment(QStringLiteral("综合办公室"), {{QStringLiteral("Manage"), QStringLiteral("王主任")}});
    const QString bids =
        b.addDepartment(QStringLiteral("招标代理部"), {{QStringLiteral("Manage"), QStringLiteral("李经理")}});
    b.addDepartment(QStringLiteral("工程咨询部"), {{QStringLiteral("Memo"), QStringLiteral("造价与咨询")}});
    b.addUser(QStringLiteral("系统管理员"), QStringLiteral("admin"), o.password, QStringLiteral("0"), office);
    const QString pm = b.addUser(QStringLiteral("张明"), QStringLiteral("pm"), o.password, QStringLiteral("1"), bids);
    b.addUser(QStringLiteral("赵总"), QStringLiteral("leader"), o.password, QStringLiteral("2"), office);
    // A staff member with no account.
    b.addStaff(QStringLiteral("刘芳"), bids, {{QStringLiteral("Sex"), QStringLiteral("女")}});

    // Codes are drawn from 1 up to one less than the number of delivered names in each lookup.
    const int degrees = int(deliveredLookupNames(QStringLiteral("resource_degree")).size()) - 1;
    const int titles = int(deliveredLookupNames(QStringLiteral("resource_zhicheng")).size()) - 1;
    const int types = int(deliveredLookupNames(QStringLiteral("resource_type")).size()) - 1;
    const int industries = int(deliveredLookupNames(QStringLiteral("resource_industry")).size()) - 1;
    const int categories = int(data::deliveredExpertTypes().size());

    for (qsizetype i = 0; i < o.experts; ++i) {
        const int province = between(1, 30);
        // A braced initializer list is evaluated left to right, so the random draws for one expert
        // happen in the order written. school_name and Company_name each call pick separately.
        Fields f{{QStringLiteral("Status"), i % 17 == 5 ? QStringLiteral("停用") : QStringLiteral("启用")},
                 {QStringLiteral("Is_temp"), i % 13 == 7 ? QStringLiteral("临时") : QStringLiteral("正式")},
                 {QStringLiteral("star_number"), starRatings().at(between(0, 4))},
                 {QStringLiteral("Sex"), i % 3 == 0 ? QStringLiteral("女") : QStringLiteral("男")},
                 {QStringLiteral("birth_date"),
                  QStringLiteral("%1-%2").arg(between(1950, 1985)).arg(between(1, 12), 2, 10, QLatin1Char('0'))},
                 {QStringLiteral("area_id"), PositionCode(areaOfProvince(province), 2)},
                 {QStringLiteral("province_id"), PositionCode(province, 2)},
                 {QStringLiteral("degree_type_id"), PositionCode(between(1, degrees), 2)},
                 {QStringLiteral("school_name"), pick(kCompanies).endsWith(QStringLiteral("大学"))
                                                     ? QStringLiteral("理工大学")
                                                     : QStringLiteral("建筑大学")},
                 {QStringLiteral("Profession"), pick(kFields)},
                 {QStringLiteral("Company_name"), pick(kCompanies)},
                 {QStringLiteral("zhicheng_id"), PositionCode(between(1, titles), 2)},
                 {QStringLiteral("cong_shi_zhuanye"), pick(kFields)},
                 {QStringLiteral("type_Id"), PositionCode(between(1, categories), 4)},
                 {QStringLiteral("resource_type_Id"), PositionCode(between(1, types), 4)},
                 {QStringLiteral("resource_industry_Id"), PositionCode(between(1, industries), 4)},
                 {QStringLiteral("Telephone"), QStringLiteral("010-%1").arg(between(60000000, 89999999))},
                 {QStringLiteral("Mobile"), QStringLiteral("13%1").arg(between(100000000, 999999999))},
                 {QStringLiteral("email"), QStringLiteral("expert%1@example.cn").arg(i + 1)},
                 {QStringLiteral("creator"), QStringLiteral("系统管理员")}};
        // The name is drawn after the fields, so it also consumes the engine in a fixed place.
        b.addExpert(pick(kSurnames) + pick(kGiven), f);
    }

    struct Planned {
        ProjectDraws draws;
        bool archived = false;
    };
    std::vector<Planned> planned;
    const QDateTime start(QDate(2026, 1, 5), QTime(9, 0));
    for (qsizetype p = 0; p < o.projects; ++p) {
        // With no experts, nothing is drawn. Otherwise one roll in six (a 0 from 0 to 5) gives 0
        // seats, and any other roll gives 3 to 7 seats, capped at the register size. The second
        // roll only happens when the first isn't 0. With 2 experts and a roll of 5, drawn is 2.
        const qsizetype drawn = o.experts ? qMin<qsizetype>(o.experts, between(0, 5) == 0 ? 0 : between(3, 7)) : 0;
        // Withdrawal is tested first. p = 4 is withdrawn and p = 3 archived. p = 31 matches both
        // tests and is withdrawn.
        const QString status =
            p % 9 == 4 ? QStringLiteral("已撤项") : (p % 7 == 3 ? QStringLiteral("已归档") : QStringLiteral("进行中"));
        const QString client = QStringLiteral("市公共资源交易中心");
        const QString id =
            b.addProject(QStringLiteral("%1年第%2批设备采购项目").arg(2026).arg(p + 1),
                         {{QStringLiteral("biaoduan_name"), QStringLiteral("第%1标段").arg(p % 3 + 1)},
                          {QStringLiteral("create_time"), storedDate(start.date().addDays(p * 3))},
                          {QStringLiteral("creator"), pm},
                          {QStringLiteral("Manager"), QStringLiteral("张明")},
                          {QStringLiteral("department_id"), bids},
                          {QStringLiteral("client_name"), client},
                          {QStringLiteral("Status"), status},
                          {QStringLiteral("NewStatus"), drawn ? QStringLiteral("完成") : QStringLiteral("未完成")}});
        // A project with no seats keeps NewStatus 未完成 and gets no draw.
        if (!drawn)
            continue;
        ProjectDraws d;
        d.projectId = id;
        d.number = p + 1;
        d.client = client;
        d.seats = drawn;
        // Even projects get one alternate and odd ones get two.
        d.alternates = 1 + p % 2;
        // A large register is drawn from as offices do: one specialty, and
        // in the largest one province, so a record's pool stays a list a
        // person can read.
        if (o.experts > 2000)
            d.conditions.industry = PositionCode(1 + p % industries, 4);
        if (o.experts > 20000)
            d.conditions.province = PositionCode(1 + p % 30, 2);
        // The first projects show every way a seat is taken; the others a
        // plain draw.
        const DrawStory stories[] = {DrawStory::Discarded, DrawStory::RemovedAndFilled, DrawStory::LastByRoll,
                                     DrawStory::LastByHand, DrawStory::DraftThenSaved};
        // Counts projects already planned, not p, so a project skipped for having no seats takes
        // no story. The first five planned projects get the five stories in order.
        const size_t made = planned.size();
        d.story = made < std::size(stories) ? stories[made] : DrawStory::Plain;
        // One hour after 09:00 on the day of the project's create_time, which is p*3 days after
        // start.
        d.when = start.addDays(p * 3).addSecs(3600);
        planned.push_back({d, status == QStringLiteral("已归档")});
    }
    // The rows must be committed before the DataStore below opens the same database.
    b.finish();

    // The draws, by the rules, in project order; then each project's link
    // rows: the experts seated on it. A project that found no candidate
    // (a tiny register, everyone drawn lately) has none.
    data::DataStore store(serverUrl.isEmpty() ? AppPaths::ofDatabase(dbPath) : AppPaths(), databaseKey(), serverUrl);
    store.LoadAll();
    keepAnchorsIn(rules::draws::anchorLogPath(store));
    // forgetAnchors runs however writeSample leaves this scope.
    auto forget = qScopeGuard([] { forgetAnchors(); });
    const rules::Actor actor{pm, rules::Role::ProjectManager};
    for (const Planned& p : planned) {
        // Each draw gets the options' seed, so the draws are as repeatable as the rows.
        const rules::DrawnList seated = drawProject(store, actor, p.draws, o.seed);
        // The experts written to the project, with the record that says so.
        dated(store, p.draws.when.addSecs(1800), [&] {
            Work work(store);
            if (seated.empty())
                work.update(tables::projectMsg, {{QStringLiteral("Id"), p.draws.projectId}},
                            {{QStringLiteral("NewStatus"), QStringLiteral("未完成")}});
            for (const rules::DrawnExpert& e : seated) {
                // Only archived projects get a score from 1 to 5 and a remark; the others get
                // spaces. The score draws on the same engine, so it depends on how many experts
                // were seated before.
                const bool graded = p.archived;
                work.insert(tables::linkProAppraise,
                            {p.draws.projectId, e.id, QStringLiteral("正选"),
                             graded ? PositionCode(between(1, 5), 2) : QStringLiteral(" "),
                             graded ? QStringLiteral("评标认真，意见中肯。") : QStringLiteral(" ")});
            }
            // The saved record goes into the same Work as the link rows and is committed with
            // them.
            rules::draws::recordSaved(work, store, actor.account, {}, p.draws.projectId, rules::idsOf(seated));
            work.commit();
            return rules::Outcome::done();
        });
    }
}

} // namespace sample
