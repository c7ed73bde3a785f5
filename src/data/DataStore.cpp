#include "data/DataStore.h"

#include "data/Integrity.h"
#include "data/Migrations.h"

#include "data/ValueHelpers.h"
#include <QDir>
#include <QFileInfo>

namespace data {

namespace {
QString checkedField(const TableDef& table, const QString& field) {
    if (table.fieldIndex(field) < 0)
        throw DbError(QStringLiteral("数据库字段不存在。"), table.name + QLatin1Char('.') + field);
    return QStringLiteral("\"%1\"").arg(field);
}

QString whereClause(const TableDef& table, const Criteria& where, QStringList& binds) {
    QStringList parts;
    for (const auto& [field, value] : where) {
        parts << checkedField(table, field) + QStringLiteral(" = ?");
        binds << value;
    }
    return parts.isEmpty() ? QString() : QStringLiteral(" WHERE ") + parts.join(QStringLiteral(" AND "));
}
} // namespace

// ---- Work -------------------------------------------------------------------

RowInserter::RowInserter(const TableDef& table, Statement statement)
    : m_table(table), m_statement(std::move(statement)) {}

void RowInserter::add(const QStringList& values) {
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        const QString value = qsizetype(i) < values.size() ? values.at(qsizetype(i)) : QStringLiteral(" ");
        m_statement.bind(int(i) + 1, fitToLimit(storableText(value), m_table.fields[i].byteLimit));
    }
    m_statement.run();
    m_statement.reset();
}

namespace {
Database openForWriting(const DataStore& store) {
    if (store.damaged())
        throw DbError(DataStore::kDamagedText, {}, DbError::Kind::Damaged);
    return store.OpenProSys();
}
} // namespace

// The write lock is held from the start, so no other program commits while
// this piece of work runs: the counter read now is the file as it was.
Work::Work(const DataStore& store)
    : m_store(store), m_db(openForWriting(store)), m_tx(m_db), m_versionAtStart(store.fileVersion()) {}

RowInserter Work::inserter(const TableDef& table) {
    QStringList marks;
    for (size_t i = 0; i < table.fields.size(); ++i)
        marks << QStringLiteral("?");
    return RowInserter(
        table,
        m_db.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table.name, marks.join(QLatin1Char(',')))));
}

void Work::insert(const TableDef& table, const QStringList& values) { inserter(table).add(values); }

qsizetype Work::update(const TableDef& table, const Criteria& where, const Criteria& set) {
    QStringList assigns;
    QStringList binds;
    for (const auto& [field, value] : set) {
        assigns << checkedField(table, field) + QStringLiteral(" = ?");
        binds << fitToLimit(storableText(value), table.fields[size_t(table.fieldIndex(field))].byteLimit);
    }
    const QString sql = QStringLiteral("UPDATE \"%1\" SET %2").arg(table.name, assigns.join(QStringLiteral(", ")))
                        + whereClause(table, where, binds);
    m_db.prepare(sql).bindAll(binds).run();
    return m_db.changes();
}

qsizetype Work::remove(const TableDef& table, const Criteria& where) {
    QStringList binds;
    const QString sql = QStringLiteral("DELETE FROM \"%1\"").arg(table.name) + whereClause(table, where, binds);
    m_db.prepare(sql).bindAll(binds).run();
    return m_db.changes();
}

qsizetype Work::removeAll(const TableDef& table) { return remove(table, {}); }

std::vector<std::pair<QString, qsizetype>> Work::countBy(const TableDef& table, const QString& field) {
    const QString column = checkedField(table, field);
    Statement st = m_db.prepare(QStringLiteral("SELECT %1, COUNT(*) FROM \"%2\" GROUP BY %1").arg(column, table.name));
    std::vector<std::pair<QString, qsizetype>> out;
    while (st.step())
        out.emplace_back(st.text(0), st.text(1).toLongLong());
    return out;
}

CachedTable Work::read(const TableDef& table) { return readTable(m_db, table); }

qint64 Work::highestId(const TableDef& table) {
    // Only identifiers made of digits count: a stray text must not reset the
    // numbering.
    Statement st = m_db.prepare(QStringLiteral("SELECT MAX(CAST(trim(\"Id\") AS INTEGER)) FROM \"%1\" "
                                               "WHERE trim(\"Id\") <> '' AND trim(\"Id\") NOT GLOB '*[^0-9]*'")
                                    .arg(table.name));
    return st.step() ? st.text(0).toLongLong() : 0;
}

QString Work::nextId(const TableDef& table) { return idAfterHighest(table, 1); }

QStringList Work::lastRow(const TableDef& table) {
    QStringList cols;
    for (const auto& f : table.fields)
        cols << QStringLiteral("\"%1\"").arg(f.name);
    Statement st =
        m_db.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE trim(\"Id\") <> '' AND trim(\"Id\") NOT GLOB "
                                    "'*[^0-9]*' ORDER BY CAST(trim(\"Id\") AS INTEGER) DESC LIMIT 1")
                         .arg(cols.join(QStringLiteral(", ")), table.name));
    QStringList row;
    if (st.step())
        for (int c = 0; c < int(table.fields.size()); ++c)
            row << st.text(c);
    return row;
}

QString Work::idAfterHighest(const TableDef& table, qint64 offset) {
    return QString::number(highestId(table) + offset).rightJustified(table.idWidth, QLatin1Char('0'));
}

void Work::commit() {
    m_tx.commit();
    // Only this piece of work changed the file since the caches were in line:
    // the rule reloads what it wrote, so they stay in line.
    if (m_store.m_synced >= 0 && m_versionAtStart == m_store.m_synced)
        m_store.m_synced = m_store.fileVersion();
}

// ---- DataStore --------------------------------------------------------------

DataStore::DataStore(AppPaths paths, QString key) : m_paths(std::move(paths)), m_key(std::move(key)) {
    for (const TableDef* t : tables::all())
        cacheOf(*t) = CachedTable(*t);
    for (const TableDef* t : tables::added())
        cacheOf(*t) = CachedTable(*t);
}

Database DataStore::OpenProSys() const {
    if (!m_upToDate) {
        // The old version is kept as ProSys.mdb.v<N>.bak beside the file.
        migrateDatabase(m_paths.database(), m_key);
        m_upToDate = true;
    }
    return Database(m_paths.database(), m_key);
}

CachedTable& DataStore::cacheOf(const TableDef& t) {
    namespace T = tables;
    const std::pair<const TableDef*, CachedTable*> map[] = {{&T::loginPwd, &loginPwd},
                                                            {&T::orgDepartment, &orgDepartment},
                                                            {&T::orgUser, &orgUser},
                                                            {&T::expertType, &expertType},
                                                            {&T::expertMsg, &expertMsg},
                                                            {&T::projectMsg, &projectMsg},
                                                            {&T::linkProAppraise, &linkProAppraise},
                                                            {&T::linkExpertSeldel, &linkExpertSeldel},
                                                            {&T::resourceType, &resourceType},
                                                            {&T::resourceIndustry, &resourceIndustry},
                                                            {&T::resourceZhicheng, &resourceZhicheng},
                                                            {&T::resourceDegree, &resourceDegree},
                                                            {&T::resourceAssess, &resourceAssess},
                                                            {&T::resourceArea, &resourceArea},
                                                            {&T::resourceProvince, &resourceProvince},
                                                            {&T::drawRecord, &drawRecord},
                                                            {&T::projectBidder, &projectBidder}};
    for (const auto& [def, cache] : map)
        if (def == &t)
            return *cache;
    throw DbError(QStringLiteral("数据表不存在。"), t.name);
}

const QString DataStore::kDamagedText =
    QStringLiteral("专家数据库文件已损坏，为保护其中的数据，程序不再写入它。请用备份文件更新专家库。");

template <class Read>
void DataStore::reading(Read read) {
    try {
        read();
    } catch (const DbError& e) {
        if (e.damaged())
            m_damaged = true;
        throw;
    }
}

void DataStore::reload(const TableDef& table) {
    reading([&] {
        Database db = OpenProSys();
        cacheOf(table) = readTable(db, table);
    });
}

void DataStore::LoadLoginPwd() { reload(tables::loginPwd); }
void DataStore::LoadOrgDepartment() { reload(tables::orgDepartment); }
void DataStore::LoadOrgUser() { reload(tables::orgUser); }
void DataStore::LoadExpertType() { reload(tables::expertType); }
void DataStore::LoadExpertMsg() { reload(tables::expertMsg); }
void DataStore::LoadLinkProAppraise() { reload(tables::linkProAppraise); }
void DataStore::LoadProjectMsg() { reload(tables::projectMsg); }
void DataStore::LoadLinkExpertSeldel() { reload(tables::linkExpertSeldel); }
void DataStore::LoadDrawRecord() { reload(tables::drawRecord); }
void DataStore::LoadProjectBidder() { reload(tables::projectBidder); }

void DataStore::LoadLookups() {
    reading([&] {
        Database db = OpenProSys();
        for (const TableDef* t : tables::all())
            if (t->lookup)
                cacheOf(*t) = readTable(db, *t);
    });
}

void DataStore::LoadAll() {
    m_expertsHidden = false;
    const qint64 now = fileVersion();
    loadWorkingTables();
    LoadLookups();
    m_synced = now;
}

void DataStore::appendLog(const QStringList& row) { linkExpertSeldel = linkExpertSeldel.appended(row); }

void DataStore::hideExperts() {
    expertMsg = expertMsg.emptied();
    m_expertsHidden = true;
}

qint64 DataStore::fileVersion() const {
    try {
        if (!m_watch)
            m_watch = std::make_unique<Database>(OpenProSys());
        Statement st = m_watch->prepare(QStringLiteral("PRAGMA data_version"));
        return st.step() ? st.text(0).toLongLong() : -1;
    } catch (const DbError&) {
        m_watch.reset();
        return -1;
    }
}

QString DataStore::writeProblem() const {
    const QFileInfo file(m_paths.database());
    try {
        Database db = OpenProSys();
        db.begin();
        db.rollback();
    } catch (const DbError& e) {
        if (e.kind() == DbError::Kind::ReadOnly)
            return QStringLiteral(
                       "专家数据库文件“%1”不能写入（%2），本次运行中的修改都无法保存。请检查文件、文件夹和磁盘的写权限。")
                .arg(QDir::toNativeSeparators(file.absoluteFilePath()), e.detail());
        return {}; // other failures are told where they happen
    }
    // A save also needs to create its journal beside the file.
    const QFileInfo folder(file.absolutePath());
    if (!folder.isWritable())
        return QStringLiteral("专家数据库所在的文件夹“%1”不能写入，本次运行中的修改都无法保存。请检查文件夹的写权限。")
            .arg(QDir::toNativeSeparators(folder.absoluteFilePath()));
    return {};
}

void DataStore::markInSync() { m_synced = fileVersion(); }

bool DataStore::changedElsewhere() const {
    if (m_synced < 0)
        return false;
    const qint64 now = fileVersion();
    return now >= 0 && now != m_synced;
}

void DataStore::loadWorkingTables() {
    LoadLoginPwd();
    LoadOrgUser();
    LoadOrgDepartment();
    LoadExpertType();
    if (!m_expertsHidden)
        LoadExpertMsg();
    LoadLinkProAppraise();
    LoadProjectMsg();
    LoadLinkExpertSeldel();
    LoadDrawRecord();
    LoadProjectBidder();
}

void DataStore::refresh() {
    // Read before the tables: a commit made while they load is caught next time.
    const qint64 now = fileVersion();
    loadWorkingTables();
    m_synced = now;
}

} // namespace data
