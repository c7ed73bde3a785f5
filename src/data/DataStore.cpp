#include "data/DataStore.h"
#include "data/ServerRoles.h"

#include "data/Dialect.h"
#include "data/Engine.h"
#include "data/Integrity.h"
#include "data/Migrations.h"
#include "data/ServerUrl.h"

#include "data/ValueHelpers.h"
#include <QCoreApplication>
#include <QThreadPool>

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <utility>

namespace data {

namespace {
QString checkedField(const TableDef& table, const QString& field) {
    if (table.fieldIndex(field) < 0)
        throw DbError(DbError::Reason::UnknownField, {}, table.name + QLatin1Char('.') + field);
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

RowInserter::RowInserter(const TableDef& table, Statement statement, TableChange& change)
    : m_table(table), m_statement(std::move(statement)), m_change(change) {}

void RowInserter::add(const QStringList& values) {
    QStringList stored;
    for (size_t i = 0; i < m_table.fields.size(); ++i) {
        const QString value = qsizetype(i) < values.size() ? values.at(qsizetype(i)) : QStringLiteral(" ");
        stored << fitToLimit(keptText(value, m_table.fields[i].text), m_table.fields[i].byteLimit);
        m_statement.bind(int(i) + 1, stored.last());
    }
    m_statement.run();
    m_statement.reset();
    if (m_change.rowsOnly)
        m_change.added.push_back(std::move(stored));
}

namespace {
Database openForWriting(DataStore& store) {
    if (store.damaged())
        throw DbError(DbError::Reason::WritingStopped, {}, {}, DbError::Kind::Damaged);
    return store.OpenProSys();
}
} // namespace

// The write lock is held from the start, so no other program commits while
// this piece of work runs: the counter read now is the file as it was.
Work::Work(DataStore& store)
    : m_store(store), m_db(openForWriting(store)), m_tx(m_db), m_versionAtStart(store.fileVersion()) {}

TableChange& Work::touch(const TableDef& table) {
    for (const auto& c : m_changes)
        if (c->table == &table)
            return *c;
    m_changes.push_back(std::make_unique<TableChange>());
    m_changes.back()->table = &table;
    return *m_changes.back();
}

void Work::changed(const TableDef& table, qsizetype rows) {
    if (rows == 0)
        return;
    TableChange& c = touch(table);
    c.rowsOnly = false;
    c.added.clear();
}

RowInserter Work::inserter(const TableDef& table) {
    TableChange& change = touch(table);
    QStringList marks;
    for (size_t i = 0; i < table.fields.size(); ++i)
        marks << QStringLiteral("?");
    return RowInserter(
        table,
        m_db.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table.name, marks.join(QLatin1Char(',')))),
        change);
}

void Work::insert(const TableDef& table, const QStringList& values) { inserter(table).add(values); }

// "f1 = ?, f2 = ?" for the fields set, their values (fitted to the fields)
// appended to `binds`.
QString Work::assignments(const TableDef& table, const Criteria& set, QStringList& binds) {
    QStringList assigns;
    for (const auto& [field, value] : set) {
        assigns << checkedField(table, field) + QStringLiteral(" = ?");
        const FieldDef& def = table.fields[size_t(table.fieldIndex(field))];
        binds << fitToLimit(keptText(value, def.text), def.byteLimit);
    }
    return assigns.join(QStringLiteral(", "));
}

qsizetype Work::update(const TableDef& table, const Criteria& where, const Criteria& set) {
    QStringList binds;
    const QString assigned = assignments(table, set, binds);
    const QString sql =
        QStringLiteral("UPDATE \"%1\" SET %2").arg(table.name, assigned) + whereClause(table, where, binds);
    m_db.prepare(sql).bindAll(binds).run();
    const qsizetype rows = m_db.changes();
    changed(table, rows);
    return rows;
}

EditResult Work::updateExpecting(const TableDef& table, const QString& id, const Criteria& expected,
                                 const Criteria& set) {
    QStringList binds;
    const QString assigned = assignments(table, set, binds);
    QStringList conditions{QStringLiteral("\"Id\" = ?")};
    binds << id;
    for (const auto& [field, value] : expected) {
        conditions << QStringLiteral("COALESCE(%1, '') = ?").arg(checkedField(table, field));
        binds << value;
    }
    m_db.prepare(QStringLiteral("UPDATE \"%1\" SET %2 WHERE %3")
                     .arg(table.name, assigned, conditions.join(QStringLiteral(" AND "))))
        .bindAll(binds)
        .run();
    const qsizetype rows = m_db.changes();
    changed(table, rows);
    if (rows > 0)
        return EditResult::Done;
    Statement there = m_db.prepare(QStringLiteral("SELECT count(*) FROM \"%1\" WHERE \"Id\" = ?").arg(table.name));
    there.bind(1, id);
    return there.step() && there.text(0) != QStringLiteral("0") ? EditResult::Changed : EditResult::Gone;
}

EditResult Work::updateLoaded(const TableDef& table, const QString& id, const QStringList& loaded,
                              const Criteria& set) {
    Criteria expected;
    for (qsizetype i = 1; i < loaded.size() && i < qsizetype(table.fields.size()); ++i)
        expected.push_back({table.fields[size_t(i)].name, loaded.at(i)});
    return updateExpecting(table, id, expected, set);
}

qsizetype Work::remove(const TableDef& table, const Criteria& where) {
    QStringList binds;
    const QString sql = QStringLiteral("DELETE FROM \"%1\"").arg(table.name) + whereClause(table, where, binds);
    m_db.prepare(sql).bindAll(binds).run();
    const qsizetype rows = m_db.changes();
    changed(table, rows);
    return rows;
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

namespace {
// The highest value of `column` of `table` made of digits (trimmed), 0 when
// none: a stray text must not reset a numbering.
qint64 highestNumberIn(Database& db, const TableDef& table, const QString& column) {
    const Dialect d = db.dialect();
    const QString quoted = checkedField(table, column);
    Statement st = db.prepare(QStringLiteral("SELECT MAX(%1) FROM \"%2\" WHERE %3")
                                  .arg(dialect::numberOf(d, quoted), table.name, dialect::digitsOnly(d, quoted)));
    return st.step() ? st.text(0).toLongLong() : 0;
}

// The highest of the comma-separated items of `list` made of digits (spaces
// around an item ignored, as highestNumberIn() trims a value); 0 when none.
// An item of more significant digits than any identifier has is no Id.
qint64 highestListed(QByteArrayView list) {
    qint64 highest = 0;
    const char* p = list.data();
    const char* const end = p + list.size();
    while (p < end) {
        const char* itemEnd = std::find(p, end, ',');
        const char* a = p;
        const char* b = itemEnd;
        while (a < b && *a == ' ')
            ++a;
        while (b > a && b[-1] == ' ')
            --b;
        qint64 n = 0;
        int significant = 0;
        bool digits = a < b;
        for (const char* c = a; digits && c < b; ++c) {
            if (*c < '0' || *c > '9')
                digits = false;
            else if ((significant > 0 || *c != '0') && ++significant > 18)
                digits = false;
            else
                n = n * 10 + (*c - '0');
        }
        if (digits)
            highest = std::max(highest, n);
        if (itemEnd == end)
            break;
        p = itemEnd + 1;
    }
    return highest;
}
} // namespace

qint64 Work::highestId(const TableDef& table) {
    // On the server, two operators numbering rows of one table take turns
    // until their pieces of work end; the file's write lock does this already.
    dialect::lockForNumbering(m_db, table.name);
    return highestNumberIn(m_db, table, QStringLiteral("Id"));
}

QString Work::nextId(const TableDef& table) { return idAfterHighest(table, 1); }

ExpertNumbers Work::expertNumbers() {
    ExpertNumbers numbers;
    numbers.inRegister = highestId(tables::expertMsg);
    qint64& history = numbers.inHistory;
    for (const TableDef* table : {&tables::linkProAppraise, &tables::linkExpertSeldel})
        history = std::max(history, highestNumberIn(m_db, *table, QStringLiteral("User_Id")));
    // The draw records' lists, streamed row by row: a pool may hold thousands
    // of Ids, and only these columns are read.
    const TableDef& records = tables::drawRecord;
    QStringList lists;
    for (const char* field : {"Pool", "Result", "Chosen", "Stopped"})
        lists << checkedField(records, QString::fromLatin1(field));
    Statement st =
        m_db.prepare(QStringLiteral("SELECT %1 FROM \"%2\"").arg(lists.join(QStringLiteral(", ")), records.name));
    while (st.step())
        for (int c = 0; c < int(lists.size()); ++c)
            history = std::max(history, highestListed(st.utf8(c)));
    return numbers;
}

QString Work::nextExpertId() {
    return QString::number(highestExpertNumber() + 1).rightJustified(tables::expertMsg.idWidth, QLatin1Char('0'));
}

void Work::lockRegister() { dialect::lockForNumbering(m_db, tables::expertMsg.name); }

std::vector<QStringList> Work::registerRows(const QStringList& ids) {
    lockRegister();
    std::vector<QStringList> rows;
    if (ids.isEmpty())
        return rows;
    QStringList marks;
    for (qsizetype i = 0; i < ids.size(); ++i)
        marks << QStringLiteral("?");
    const TableDef& t = tables::expertMsg;
    QString sql = QStringLiteral("SELECT %1, %2, %3 FROM \"%4\" WHERE %1 IN (%5) ORDER BY %1")
                      .arg(checkedField(t, QStringLiteral("Id")), checkedField(t, QStringLiteral("Name")),
                           checkedField(t, QStringLiteral("Status")), t.name, marks.join(QStringLiteral(", ")));
    if (m_db.dialect() == Dialect::Server)
        sql += QStringLiteral(" FOR SHARE");
    Statement st = m_db.prepare(sql);
    st.bindAll(ids);
    while (st.step())
        rows.push_back({st.text(0), st.text(1), st.text(2)});
    return rows;
}

QStringList Work::lastRow(const TableDef& table) {
    QStringList cols;
    for (const auto& f : table.fields)
        cols << QStringLiteral("\"%1\"").arg(f.name);
    const Dialect d = m_db.dialect();
    const QString id = QStringLiteral("\"Id\"");
    Statement st = m_db.prepare(
        QStringLiteral("SELECT %1 FROM \"%2\" WHERE %3 ORDER BY %4 DESC LIMIT 1")
            .arg(cols.join(QStringLiteral(", ")), table.name, dialect::digitsOnly(d, id), dialect::numberOf(d, id)));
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
    QStringList touched;
    for (const auto& c : m_changes)
        touched << c->table->name;
    // The announcement is part of the transaction: listeners hear it only
    // when the commit succeeded.
    if (m_db.onServer() && !touched.isEmpty())
        m_db.prepare(QStringLiteral("SELECT pg_notify(?, ?)"))
            .bindAll({DataStore::changeChannel(), m_store.m_token + QLatin1Char('|') + touched.join(QLatin1Char(','))})
            .run();
    m_tx.commit();
    if (!m_changes.empty())
        m_store.committed(m_changes, m_versionAtStart);
}

// ---- DataStore --------------------------------------------------------------

DataStore::DataStore(AppPaths paths, QString key, QString serverUrl)
    : m_paths(std::move(paths)), m_key(std::move(key)), m_serverUrl(std::move(serverUrl)),
      m_notifier(std::make_unique<ChangeNotifier>()),
      m_token(QString::number(QCoreApplication::applicationPid()) + QLatin1Char('.')
              + QString::number(quintptr(this), 16)) {
    emptyCaches();
}

DataStore::~DataStore() = default;

void DataStore::emptyCaches() {
    for (const TableDef* t : tables::all())
        cache(*t) = CachedTable(*t);
    for (const TableDef* t : tables::added())
        cache(*t) = CachedTable(*t);
}

void DataStore::useAccount(const ServerAccount& account) {
    const bool sameUser = account.user == m_account.user && !account.empty();
    m_account = account;
    // A new password of the same account: the open connections stay as
    // they are, new ones use it.
    if (sameUser)
        return;
    m_upToDate = false;
    m_watch.reset();
    m_listener.reset();
}

void DataStore::useServer(const QString& url) {
    m_serverUrl = url;
    m_account = {};
    emptyCaches();
    m_upToDate = false;
    m_damaged = false;
    m_synced = -1;
    m_read = false;
    m_watch.reset();
    m_listener.reset();
}

QString DataStore::describeDatabase() const {
    if (!onServer())
        return QDir::toNativeSeparators(QFileInfo(m_paths.database()).absoluteFilePath());
    return serverLabel(m_serverUrl);
}

Database DataStore::OpenProSys() const {
    if (onServer()) {
        if (m_account.empty()) {
            if (!m_upToDate)
                migrateServer(m_serverUrl);
            m_upToDate = true;
            return connectServer();
        }
        Database db = connectServer();
        if (!m_upToDate) {
            if (const QString problem = server::setupProblem(db); !problem.isEmpty())
                throw DbError(DbError::Reason::ServerSetupNeeded, {problem});
            m_upToDate = true;
        }
        return db;
    }
    if (!m_upToDate) {
        // The old version is kept as ProSys.mdb.v<N>.bak beside the file.
        migrateDatabase(m_paths.database(), m_key);
        m_upToDate = true;
    }
    return Database(m_paths.database(), m_key);
}

CachedTable& DataStore::cache(const TableDef& t) {
    namespace T = tables;
    Caches& c = m_caches;
    const std::pair<const TableDef*, CachedTable*> map[] = {{&T::loginPwd, &c.loginPwd},
                                                            {&T::orgDepartment, &c.orgDepartment},
                                                            {&T::orgUser, &c.orgUser},
                                                            {&T::expertType, &c.expertType},
                                                            {&T::expertMsg, &c.expertMsg},
                                                            {&T::projectMsg, &c.projectMsg},
                                                            {&T::linkProAppraise, &c.linkProAppraise},
                                                            {&T::linkExpertSeldel, &c.linkExpertSeldel},
                                                            {&T::resourceType, &c.resourceType},
                                                            {&T::resourceIndustry, &c.resourceIndustry},
                                                            {&T::resourceZhicheng, &c.resourceZhicheng},
                                                            {&T::resourceDegree, &c.resourceDegree},
                                                            {&T::resourceAssess, &c.resourceAssess},
                                                            {&T::resourceArea, &c.resourceArea},
                                                            {&T::resourceProvince, &c.resourceProvince},
                                                            {&T::drawRecord, &c.drawRecord},
                                                            {&T::projectBidder, &c.projectBidder}};
    for (const auto& [def, cache] : map)
        if (def == &t)
            return *cache;
    throw DbError(DbError::Reason::UnknownTable, {}, t.name);
}

const CachedTable& DataStore::cacheOf(const TableDef& t) const { return const_cast<DataStore*>(this)->cache(t); }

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

namespace {
// A snapshot of a large table takes a while to free (a string per cell): the
// last reference to the old one is dropped on a pool thread, so that a
// reload costs the reader only the reading. Snapshots are immutable and
// their references counted atomically, so any thread may drop one.
void replaceCache(CachedTable& cache, CachedTable fresh) {
    CachedTable old = std::exchange(cache, std::move(fresh));
    if (old.count() * old.columnCount() < 100'000)
        return;
    QThreadPool::globalInstance()->start([old]() mutable { old = CachedTable(); });
}
} // namespace

void DataStore::readForLogin() { reload({tables::loginPwd.name, tables::orgUser.name}); }

CachedTable DataStore::stored(const TableDef& table) const {
    Database db = OpenProSys();
    return readTable(db, table);
}

void DataStore::LoadAfterLogin() {
    TableSet set = startAfterLogin();
    readTables(set);
    install(std::move(set));
}

TableSet DataStore::startAfterLogin() {
    TableSet set;
    reading([&] {
        if (!m_upToDate)
            OpenProSys(); // migrates once, here rather than on the reading thread
        set.version = fileVersion();
    });
    for (const TableDef* t :
         {&tables::orgDepartment, &tables::expertType, &tables::expertMsg, &tables::linkProAppraise,
          &tables::projectMsg, &tables::linkExpertSeldel, &tables::drawRecord, &tables::projectBidder})
        set.tables.emplace_back(t, CachedTable());
    for (const TableDef* t : tables::all())
        if (t->lookup)
            set.tables.emplace_back(t, CachedTable());
    return set;
}

void DataStore::readTables(TableSet& set) const {
    try {
        Database db = onServer() ? connectServer() : Database(m_paths.database(), m_key);
        for (auto& [def, table] : set.tables)
            table = readTable(db, *def);
    } catch (const DbError& e) {
        set.error = e;
    }
}

void DataStore::install(TableSet set) {
    if (set.error) {
        if (set.error->damaged())
            m_damaged = true;
        throw *set.error;
    }
    QStringList names;
    for (auto& [def, table] : set.tables) {
        replaceCache(cache(*def), std::move(table));
        names << def->name;
    }
    m_synced = set.version;
    m_read = true;
    m_notifier->announce(names, ChangeNotifier::Source::Replaced);
}

void DataStore::LoadAll() {
    const qint64 now = fileVersion();
    reload(allTableNames());
    m_synced = now;
    m_notifier->announce(allTableNames(), ChangeNotifier::Source::Replaced);
}

qint64 DataStore::fileVersion() const {
    // The server announces changes itself (see ServerWatch).
    if (onServer())
        return -1;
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
    if (onServer())
        return {}; // told where a save fails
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

bool DataStore::changedElsewhere() const {
    if (m_synced < 0)
        return false;
    const qint64 now = fileVersion();
    return now >= 0 && now != m_synced;
}

void DataStore::startListening() {
    if (!onServer() || m_listener)
        return;
    try {
        m_listener = openListener(m_serverUrl, m_account, changeChannel());
    } catch (const DbError&) {
        m_listener.reset(); // tried again at the next look
    }
}

int DataStore::listenSocket() const { return m_listener ? m_listener->socket() : -1; }

QStringList DataStore::allTableNames() {
    QStringList all;
    for (const auto* list : {&tables::all(), &tables::added()})
        for (const TableDef* t : *list)
            all << t->name;
    return all;
}

QStringList DataStore::changesOfOthers() {
    if (m_stale)
        return allTableNames();
    if (!onServer())
        return changedElsewhere() ? allTableNames() : QStringList();
    QStringList changed;
    if (!m_listener) {
        startListening();
        // Announcements made while nobody listened are lost: read everything.
        return m_listener ? allTableNames() : QStringList();
    }
    try {
        for (const QString& payload : m_listener->take()) {
            const qsizetype bar = payload.indexOf(QLatin1Char('|'));
            if (bar < 0 || payload.left(bar) == m_token)
                continue;
            for (const QString& table : payload.mid(bar + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
                if (!changed.contains(table))
                    changed << table;
        }
    } catch (const DbError&) {
        m_listener.reset();
    }
    return changed;
}

void DataStore::reload(const QStringList& names) {
    if (names.isEmpty())
        return;
    auto wanted = [&](const TableDef* t) { return names.contains(t->name); };
    bool lookups = false;
    m_read = true;
    reading([&] {
        Database db = OpenProSys();
        for (const auto* list : {&tables::all(), &tables::added()})
            for (const TableDef* t : *list) {
                if (!wanted(t))
                    continue;
                if (t->lookup) {
                    lookups = true;
                    continue;
                }
                replaceCache(cache(*t), readTable(db, *t));
            }
        // The lookups are read together, so that their names always agree.
        if (lookups)
            for (const TableDef* t : tables::all())
                if (t->lookup)
                    cache(*t) = readTable(db, *t);
    });
}

void DataStore::catchUp(const QStringList& tables) {
    if (tables.isEmpty())
        return;
    // Read before the tables: a commit made while they load is caught next time.
    const qint64 now = fileVersion();
    reload(tables);
    if (!onServer())
        m_synced = now;
    m_stale = false;
    m_notifier->announce(tables, ChangeNotifier::Source::Others);
}

void DataStore::replaced() {
    // A replaced file was renamed over the old one: connections to the old
    // one must go, and the new one is checked for its version anew.
    m_watch.reset();
    m_listener.reset();
    m_damaged = false;
    m_upToDate = false;
    if (!m_read)
        return; // nothing read yet (the command-line tool): no cache to bring in line
    if (onServer())
        startListening();
    const qint64 now = fileVersion();
    reload(allTableNames());
    m_synced = now;
    m_stale = false;
    m_notifier->announce(allTableNames(), ChangeNotifier::Source::Replaced);
}

namespace {
// Whether `row` comes after `last` in the read order of `table` (numeric,
// the text breaking ties: see TableDef::selectSql), so that a cache may take
// it at its end.
bool readsAfter(const TableDef& table, const QStringList& last, const QStringList& row) {
    for (const QString& field : table.orderFields) {
        const int col = table.column(field);
        bool okA = false, okB = false;
        const qint64 a = last.value(col).trimmed().toLongLong(&okA);
        const qint64 b = row.value(col).trimmed().toLongLong(&okB);
        if (!okA || !okB)
            return false; // not a number: the engine's order is not ours to guess
        if (a != b)
            return b > a;
        const int text = QString::compare(last.value(col), row.value(col));
        if (text != 0)
            return text < 0;
    }
    return false; // the same key: where the engine puts it is not ours to guess
}
} // namespace

void DataStore::committed(const std::vector<std::unique_ptr<TableChange>>& changes, qint64 versionAtStart) {
    // Only this piece of work changed the file since the caches were in
    // line: rows it only added, after the last cached one, are appended;
    // anything else is read anew. On the server, others' changes arrive
    // through their announcements.
    const bool inLine = onServer() || (m_synced >= 0 && versionAtStart == m_synced);
    QStringList names;
    QStringList toRead;
    for (const auto& c : changes) {
        const TableDef& t = *c->table;
        names << t.name;
        // Only the cached tables have rows to append to (not the version record).
        const bool cached = allTableNames().contains(t.name);
        bool append = cached && inLine && c->rowsOnly && !t.lookup && !t.orderFields.isEmpty();
        if (append) {
            const CachedTable& now = cache(t);
            QStringList last = now.count() > 0 ? now.row(now.count() - 1) : QStringList();
            for (const QStringList& row : c->added) {
                if (!last.isEmpty() && !readsAfter(t, last, row)) {
                    append = false;
                    break;
                }
                last = row;
            }
        }
        if (!append && cached)
            toRead << t.name;
        else if (append && !c->added.empty())
            replaceCache(cache(t), cache(t).appended(c->added));
    }
    try {
        reload(toRead);
        if (!onServer() && m_synced >= 0 && versionAtStart == m_synced)
            m_synced = fileVersion();
    } catch (const DbError&) {
        // The commit stands: the caches are read again at the next look.
        m_stale = true;
    }
    m_notifier->announce(names, ChangeNotifier::Source::Own);
}

} // namespace data
