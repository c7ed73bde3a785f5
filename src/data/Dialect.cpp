/*
 * Produces the SQL whose wording depends on the engine, choosing by the Dialect given or by
 * Database::onServer(). numberOf, numericOrder and digitsOnly return text to paste into a
 * statement. The others prepare, bind and step a catalogue query on the Database passed in. On the
 * server, numberOf imitates the file engine's CAST so both engines number and sort rows alike.
 */
#include "data/Dialect.h"

namespace data::dialect {

// Server example: " 42ab" trims to "42ab", the pattern keeps "42", giving 42. For "ab" substring
// yields NULL (NULLIF also catches ''), so COALESCE gives 0. At most 18 digits are taken, which
// always fits a BIGINT.
QString numberOf(Dialect d, const QString& column) {
    if (d == Dialect::File)
        return QStringLiteral("CAST(%1 AS INTEGER)").arg(column);
    // The leading digits, as the file engine's CAST reads them.
    return QStringLiteral("COALESCE(CAST(NULLIF(substring(trim(%1) from '^[0-9]{1,18}'), '') AS BIGINT), 0)")
        .arg(column);
}

QString numericOrder(Dialect d, const QString& column) {
    if (d == Dialect::File)
        return QStringLiteral("%1, %2").arg(numberOf(d, column), column);
    // COLLATE "C" compares tied texts byte by byte, like the file engine's default binary order.
    return QStringLiteral("%1, %2 COLLATE \"C\"").arg(numberOf(d, column), column);
}

QString digitsOnly(Dialect d, const QString& column) {
    if (d == Dialect::File)
        return QStringLiteral("trim(%1) <> '' AND trim(%1) NOT GLOB '*[^0-9]*'").arg(column);
    return QStringLiteral("trim(%1) ~ '^[0-9]+$'").arg(column);
}

void lockForNumbering(Database& db, const QString& table) {
    if (!db.onServer())
        return;
    // The transaction-scoped advisory lock is released when the enclosing transaction ends, so
    // this must run after begin. Each table name, with its fixed prefix, hashes to its own lock
    // key.
    db.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"))
        .bind(1, QStringLiteral("quorva.") + table)
        .run();
}

bool tableExists(Database& db, const QString& table) {
    Statement st = db.prepare(
        db.onServer() ? QStringLiteral("SELECT count(*) FROM information_schema.tables WHERE table_schema = "
                                       "current_schema() AND table_name = ?")
                      : QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?"));
    st.bind(1, table);
    // No row, or a count of "0", means the table is absent.
    return st.step() && st.text(0) != QStringLiteral("0");
}

qsizetype rowEstimate(Database& db, const QString& table) {
    // Table names come from the schema constants, never from outside.
    Statement st =
        db.prepare(db.onServer() ? QStringLiteral("SELECT reltuples::bigint FROM pg_class WHERE oid = to_regclass(?)")
                                 : QStringLiteral("SELECT max(rowid) FROM \"%1\"").arg(table));
    if (db.onServer())
        st.bind(1, QStringLiteral("\"%1\"").arg(table));
    const qint64 n = st.step() ? st.text(0).toLongLong() : 0;
    // Bounded, so that a strange row number cannot ask for absurd room.
    return qsizetype(qBound(qint64(0), n, qint64(10'000'000)));
}

QStringList columnsOf(Database& db, const QString& table) {
    QStringList found;
    if (db.onServer()) {
        Statement st = db.prepare(QStringLiteral("SELECT column_name FROM information_schema.columns WHERE "
                                                 "table_schema = current_schema() AND table_name = ? "
                                                 "ORDER BY ordinal_position"));
        st.bind(1, table);
        while (st.step())
            found << st.text(0);
        return found;
    }
    // Table names come from the schema constants, never from outside.
    Statement st = db.prepare(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
    while (st.step())
        found << st.text(1);
    return found;
}

} // namespace data::dialect
