#include "data/Integrity.h"

#include "data/Dialect.h"

#include <cstring>

namespace data {

namespace {
struct Findings {
    QStringList problems; // the engine's lines
    QString unreadable; // the engine's words when a page could not be read
};

Findings integrityFindings(Database& db) {
    Findings found;
    if (db.onServer())
        return found; // the server keeps its own pages sound
    try {
        // cipher_integrity_check checks every page's authentication code where
        // the engine has it; an engine without it answers nothing.
        for (const char* pragma : {"PRAGMA cipher_integrity_check", "PRAGMA integrity_check"}) {
            Statement st = db.prepare(QString::fromLatin1(pragma));
            while (st.step()) {
                const QString line = st.text(0);
                if (line != QLatin1String("ok"))
                    found.problems << line;
            }
        }
        found.problems.removeDuplicates();
    } catch (const DbError& e) {
        // A page that cannot even be read is the plainest damage of all.
        found.unreadable = e.detail().isEmpty() ? QString::fromUtf8(e.what()) : e.detail();
    }
    return found;
}
} // namespace

QString integrityProblem(Database& db) {
    const Findings found = integrityFindings(db);
    return found.unreadable.isEmpty() ? found.problems.mid(0, 3).join(QStringLiteral("；")) : found.unreadable;
}

QString damageText(Database& db) {
    const Findings found = integrityFindings(db);
    if (!found.unreadable.isEmpty())
        return QStringLiteral("有的数据页无法读取");
    if (!found.problems.isEmpty())
        return QStringLiteral("完整性检查发现 %1 处错误").arg(found.problems.size());
    return {};
}

std::vector<const TableDef*> tablesOfVersion(int version, Dialect dialect) {
    std::vector<const TableDef*> list = tables::all();
    if (version >= 3)
        list.insert(list.end(), tables::added().begin(), tables::added().end());
    if (version >= 5 && dialect == Dialect::File)
        list.push_back(&tables::loginTry);
    return list;
}

QStringList missingTables(Database& db, int version) {
    QStringList missing;
    for (const TableDef* table : tablesOfVersion(version, db.dialect()))
        if (!hasTable(db, *table))
            missing << table->name;
    return missing;
}

qsizetype rowCount(Database& db, const TableDef& table) {
    // Table names come from the schema constants, never from outside.
    Statement st = db.prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table.name));
    return st.step() ? st.text(0).toLongLong() : 0;
}

bool hasTable(Database& db, const TableDef& table) { return dialect::tableExists(db, table.name); }

CachedTable readTable(Database& db, const TableDef& table) {
    const auto width = size_t(table.fields.size());
    std::vector<QString> cells;
    cells.reserve(width * size_t(qMax<qsizetype>(dialect::rowEstimate(db, table.name), 16)));
    Statement st = db.prepare(table.selectSql(db.dialect(), db.asAccount()));
    // Codes, flags, states and blanks repeat down a column: a short value
    // met before in its column shares that text instead of a new copy. Each
    // column remembers the last value of each of 64 hash slots, with its
    // bytes as read, so a value is matched without decoding it.
    constexpr size_t kSlots = 64;
    constexpr qsizetype kShort = 24;
    struct Slot {
        QString text;
        char bytes[kShort];
        qsizetype size = -1;
    };
    std::vector<Slot> seen(width * kSlots);
    // Lists of Ids are also read as their values, from the bytes at hand.
    std::vector<IdList> lists;
    std::vector<IdList*> listOf(width, nullptr);
    for (size_t c = 0; c < width; ++c)
        if (table.fields[c].idList)
            lists.emplace_back(int(c));
    for (IdList& list : lists)
        listOf[size_t(list.column())] = &list;
    size_t at = 0;
    while (st.step()) {
        cells.resize(at + width); // within the room reserved, else grows geometrically
        for (size_t c = 0; c < width; ++c) {
            const QByteArrayView bytes = st.utf8(int(c));
            if (listOf[c])
                listOf[c]->add(bytes);
            QString& cell = cells[at + c];
            if (bytes.isNull())
                continue; // NULL reads as the empty text
            if (bytes.isEmpty() || bytes.size() > kShort) {
                cell = QString::fromUtf8(bytes);
                continue;
            }
            Slot& slot = seen[c * kSlots + (qHash(bytes) % kSlots)];
            if (slot.size != bytes.size() || std::memcmp(slot.bytes, bytes.data(), size_t(bytes.size())) != 0) {
                slot.text = QString::fromUtf8(bytes);
                std::memcpy(slot.bytes, bytes.data(), size_t(bytes.size()));
                slot.size = bytes.size();
            }
            cell = slot.text;
        }
        at += width;
    }
    return CachedTable(table, std::move(cells), std::move(lists));
}

std::vector<QStringList> readFields(Database& db, const TableDef& table, const QStringList& fields) {
    // Only the schema's own names reach the statement.
    QStringList cols, order;
    for (const QString& f : fields)
        cols << QStringLiteral("\"%1\"").arg(table.fields[size_t(table.column(f))].name);
    for (const QString& f : table.orderFields)
        order << dialect::numericOrder(db.dialect(), QStringLiteral("\"%1\"").arg(f));
    Statement st = db.prepare(QStringLiteral("SELECT %1 FROM \"%2\" ORDER BY %3")
                                  .arg(cols.join(QStringLiteral(", ")), table.name, order.join(QStringLiteral(", "))));
    std::vector<QStringList> rows;
    while (st.step()) {
        QStringList row;
        for (int c = 0; c < int(fields.size()); ++c)
            row << st.text(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

CachedTable readHeldTable(Database& db, const TableDef& table) {
    const QStringList held = dialect::columnsOf(db, table.name);
    const QStringList all = table.fieldNames();
    QStringList present;
    for (const QString& field : all)
        if (held.contains(field))
            present << field;
    if (present.size() == all.size())
        return readTable(db, table);
    std::vector<QString> cells;
    for (const QStringList& row : readFields(db, table, present))
        for (const QString& field : all)
            cells.push_back(row.value(present.indexOf(field)));
    return CachedTable(table, std::move(cells));
}

} // namespace data
