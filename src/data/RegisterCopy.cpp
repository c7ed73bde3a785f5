#include "data/RegisterCopy.h"

#include "data/DataStore.h"
#include "data/Dialect.h"
#include "data/Integrity.h"
#include "data/Migrations.h"
#include "data/Schema.h"

#include <QCryptographicHash>

namespace data {

namespace {

// Holds one consistent state of `db` while it is read: a read transaction on
// the file (writers wait for it), a repeatable-read snapshot on the server.
// Nothing is written through it; it is always rolled back.
class ReadSnapshot {
public:
    explicit ReadSnapshot(Database& db) : m_db(db) {
        if (db.inTransaction())
            throw DbError(DbError::Reason::SnapshotBusy);
        db.exec(db.onServer() ? QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY")
                              : QStringLiteral("BEGIN"));
        // The file takes its read lock, the server its snapshot, at the first read.
        try {
            db.prepare(QStringLiteral("SELECT 1")).run();
        } catch (...) {
            end();
            throw;
        }
    }
    ~ReadSnapshot() { end(); }
    ReadSnapshot(const ReadSnapshot&) = delete;
    ReadSnapshot& operator=(const ReadSnapshot&) = delete;

private:
    void end() noexcept {
        try {
            m_db.exec(QStringLiteral("ROLLBACK"));
        } catch (const DbError&) {
            // A connection that is gone has no transaction left either.
        }
    }
    Database& m_db;
};

// The register's tables `db` holds: the fifteen and the added ones present.
std::vector<const TableDef*> tablesOf(Database& db) {
    std::vector<const TableDef*> list = tables::all();
    for (const TableDef* t : tables::added())
        if (hasTable(db, *t))
            list.push_back(t);
    return list;
}

// The whole table in read order; rows equal in their order fields follow
// their values byte-wise, so both engines give the rows in one order.
QString digestSql(const TableDef& table, const Database& db) {
    const Dialect d = db.dialect();
    QString sql = table.selectSql(d, db.asAccount());
    for (const QString& field : table.fieldNames())
        sql += d == Dialect::Server ? QStringLiteral(", \"%1\" COLLATE \"C\"").arg(field)
                                    : QStringLiteral(", \"%1\"").arg(field);
    return sql;
}

class Digester {
public:
    explicit Digester(const TableDef& table) : m_hash(QCryptographicHash::Sha256) { m_digest.table = table.name; }
    void add(const Statement& row, int width) {
        for (int c = 0; c < width; ++c) {
            const QByteArray value = row.text(c).toUtf8();
            m_hash.addData(QByteArray::number(value.size()) + ':');
            m_hash.addData(value);
        }
        ++m_digest.rows;
    }
    TableDigest result() {
        m_digest.sha256 = QString::fromLatin1(m_hash.result().toHex());
        return m_digest;
    }

private:
    QCryptographicHash m_hash;
    TableDigest m_digest;
};

TableDigest digestTable(Database& db, const TableDef& table) {
    Digester digester(table);
    Statement st = db.prepare(digestSql(table, db));
    while (st.step())
        digester.add(st, int(table.fields.size()));
    return digester.result();
}

// Copies the rows of `table` from `from` into `to` with one prepared
// statement, and gives the digest of what it read.
TableDigest copyRows(Database& from, Database& to, const TableDef& table) {
    const int width = int(table.fields.size());
    QStringList marks;
    for (int c = 0; c < width; ++c)
        marks << QStringLiteral("?");
    Statement write = to.prepare(QStringLiteral("INSERT INTO \"%1\" VALUES (%2)").arg(table.name, marks.join(',')));
    Statement read = from.prepare(digestSql(table, from));
    Digester digester(table);
    while (read.step()) {
        for (int c = 0; c < width; ++c)
            write.bind(c + 1, read.text(c));
        write.run();
        write.reset();
        digester.add(read, width);
    }
    return digester.result();
}

// The rows of every table of `list` from `from` into `to` (inside its
// transaction); throws when what `to` then holds differs from what was read.
std::vector<TableDigest> copyAndCompare(Database& from, Database& to, const std::vector<const TableDef*>& list) {
    std::vector<TableDigest> out;
    for (const TableDef* t : list) {
        const TableDigest read = copyRows(from, to, *t);
        const TableDigest written = digestTable(to, *t);
        if (!(read == written))
            throw DbError(DbError::Reason::CopyMismatch,
                          {t->name, QString::number(read.rows), QString::number(written.rows)},
                          read.sha256 + QLatin1Char(' ') + written.sha256);
        out.push_back(read);
    }
    return out;
}

void requireTables(Database& db, const std::vector<const TableDef*>& list, DbError::Reason refusal) {
    for (const TableDef* t : list)
        if (!hasTable(db, *t))
            throw DbError(refusal, {t->name});
}

} // namespace

std::vector<TableDigest> digestOf(Database& db) {
    std::vector<TableDigest> out;
    for (const TableDef* t : tablesOf(db))
        out.push_back(digestTable(db, *t));
    return out;
}

std::vector<TableDigest> copyRegister(Database& from, Database& to) {
    ReadSnapshot snapshot(from);
    requireTables(from, tables::all(), DbError::Reason::SourceTableMissing);
    const bool versioned = hasTable(from, tables::schemaVersion);
    const int version = knownVersion(from);
    const std::vector<const TableDef*> list = tablesOf(from);

    Transaction tx(to);
    // A program starting on the same empty server creates its tables under this lock.
    dialect::lockForNumbering(to, tables::schemaVersion.name);
    std::vector<const TableDef*> present = tables::all();
    present.insert(present.end(), tables::added().begin(), tables::added().end());
    present.push_back(&tables::schemaVersion);
    for (const TableDef* t : present)
        if (hasTable(to, *t))
            throw DbError(DbError::Reason::TargetNotEmpty, {t->name});
    for (const TableDef* t : list)
        to.exec(t->createSql());
    if (versioned) {
        to.exec(tables::schemaVersion.createSql());
        writeVersion(to, version);
    }
    std::vector<TableDigest> digests = copyAndCompare(from, to, list);
    // A new file holds what every file holds beside the register: the failed
    // logins' table, empty (the counts guarded the database copied from),
    // and the records' triggers.
    createFileGuards(to);
    tx.commit();
    return digests;
}

void replaceRegister(Database& from, Database& to) {
    ReadSnapshot snapshot(from);
    Transaction tx(to);
    const std::vector<const TableDef*> list = tablesOf(to);
    for (const TableDef* t : list)
        dialect::lockForNumbering(to, t->name);
    requireTables(from, list, DbError::Reason::ReplacementTableMissing);
    const int fromVersion = knownVersion(from);
    const int toVersion = knownVersion(to);
    if (fromVersion != toVersion)
        throw DbError(DbError::Reason::VersionsDiffer, {QString::number(fromVersion), QString::number(toVersion)});
    QStringList names;
    // A file's sealed records are refused to every piece of work but this
    // one, which replaces them all and puts the guard back before it commits.
    unguardRecords(to);
    for (const TableDef* t : list) {
        to.exec(QStringLiteral("DELETE FROM \"%1\"").arg(t->name));
        names << t->name;
    }
    copyAndCompare(from, to, list);
    guardRecords(to);
    // Other programs on the server reload every table, as after their own
    // start; the announcement is part of the transaction.
    if (to.onServer())
        to.prepare(QStringLiteral("SELECT pg_notify(?, ?)"))
            .bindAll({DataStore::changeChannel(), QStringLiteral("replace|") + names.join(QLatin1Char(','))})
            .run();
    tx.commit();
}

} // namespace data
