#include "data/Integrity.h"

#include "data/Dialect.h"

namespace data {

QString integrityProblem(Database& db) {
    if (db.onServer())
        return {}; // the server keeps its own pages sound
    try {
        QStringList problems;
        // cipher_integrity_check checks every page's authentication code where
        // the engine has it; an engine without it answers nothing.
        for (const char* pragma : {"PRAGMA cipher_integrity_check", "PRAGMA integrity_check"}) {
            Statement st = db.prepare(QString::fromLatin1(pragma));
            while (st.step()) {
                const QString line = st.text(0);
                if (line != QLatin1String("ok"))
                    problems << line;
            }
        }
        problems.removeDuplicates();
        return problems.mid(0, 3).join(QStringLiteral("；"));
    } catch (const DbError& e) {
        // A page that cannot even be read is the plainest damage of all.
        return e.detail().isEmpty() ? e.message() : e.detail();
    }
}

qsizetype rowCount(Database& db, const TableDef& table) {
    // Table names come from the schema constants, never from outside.
    Statement st = db.prepare(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(table.name));
    return st.step() ? st.text(0).toLongLong() : 0;
}

bool hasTable(Database& db, const TableDef& table) { return dialect::tableExists(db, table.name); }

CachedTable readTable(Database& db, const TableDef& table) {
    Statement st = db.prepare(table.selectSql(db.dialect()));
    const auto width = size_t(table.fields.size());
    std::vector<QString> cells;
    cells.reserve(width * 256);
    size_t at = 0;
    while (st.step()) {
        cells.resize(at + width); // grows geometrically
        for (size_t c = 0; c < width; ++c) {
            const QByteArrayView bytes = st.utf8(int(c));
            QString& cell = cells[at + c];
            if (bytes.isNull())
                continue; // NULL reads as the empty text
            // Codes, flags and states repeat down a column: a short value
            // equal to the one above shares its text instead of a new copy.
            if (at >= width && !bytes.isEmpty() && bytes.size() <= 16) {
                const QString& above = cells[at - width + c];
                if (QAnyStringView::equal(QUtf8StringView(bytes), above)) {
                    cell = above;
                    continue;
                }
            }
            cell = QString::fromUtf8(bytes);
        }
        at += width;
    }
    return CachedTable(table, std::move(cells));
}

} // namespace data
