#pragma once
// Database files of a given version for the migration and replacement tests:
// a file from the fixture builder (newest version) turned into an older or a
// newer one, and a look at what a file holds.

#include "data/AppPaths.h"
#include "data/Database.h"
#include "data/Schema.h"

#include <QCryptographicHash>
#include <QFile>

namespace version_fixture {

// Rewrites the version record of the file at `path`: an empty `version`
// removes the version table, which makes it a version-1 file as every file
// was before versions were recorded. A version below 3 also loses the tables
// version 3 added, as such files never had them; a version-3 file lacks the
// record fields version 4 added; a file below version 5 lacks the failed
// logins' table and the records' triggers; below version 6 the provinces
// lack 海南.
inline void setFileVersion(const QString& path, const QString& version) {
    data::Database db(path, data::databaseKey());
    db.exec(QStringLiteral("DROP TABLE IF EXISTS schema_version"));
    if (version.isEmpty() || version.toInt() < 6) // version 6 added 海南
        db.exec(QStringLiteral("DELETE FROM resource_province WHERE \"Id\" = '31'"));
    if (version.isEmpty() || version.toInt() < 5) {
        // Version 5 added the failed logins and the records' triggers.
        db.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(data::tables::loginTry.name));
        data::unguardRecords(db);
    }
    if (version.isEmpty() || version.toInt() < 3)
        for (const data::TableDef* t : data::tables::added())
            db.exec(QStringLiteral("DROP TABLE IF EXISTS \"%1\"").arg(t->name));
    const bool hasRecords = [&db] {
        data::Statement held = db.prepare(
            QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'draw_record'"));
        return held.step() && held.text(0) == QStringLiteral("1");
    }();
    if (version.toInt() == 3 && hasRecords) {
        // The table again with the 22 fields of version 3, rows kept.
        QStringList cols;
        for (const QString& f : data::tables::drawRecord.fieldNames().mid(0, 22))
            cols << QStringLiteral("\"%1\"").arg(f);
        const QString list = cols.join(QStringLiteral(", "));
        db.exec(QStringLiteral("CREATE TABLE draw_record_v3 (%1 TEXT, PRIMARY KEY (\"Id\"))")
                    .arg(cols.join(QStringLiteral(" TEXT, "))));
        db.exec(QStringLiteral("INSERT INTO draw_record_v3 SELECT %1 FROM draw_record").arg(list));
        db.exec(QStringLiteral("DROP TABLE draw_record"));
        db.exec(QStringLiteral("ALTER TABLE draw_record_v3 RENAME TO draw_record"));
    }
    if (version.isEmpty())
        return;
    db.exec(QStringLiteral("CREATE TABLE schema_version (\"Version\" TEXT)"));
    db.prepare(QStringLiteral("INSERT INTO schema_version VALUES (?)")).bind(1, version).run();
}

// A dump of a file's rows ("table|value|value…", tables in schema order) as
// the migration to version 6 leaves it: 海南 after the provinces.
inline QStringList withHainan(QStringList rows) {
    qsizetype last = -1;
    for (qsizetype i = 0; i < rows.size(); ++i)
        if (rows.at(i).startsWith(QStringLiteral("resource_province|")))
            last = i;
    rows.insert(last + 1, QStringLiteral("resource_province|31|海南"));
    return rows;
}

inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The names of the tables in the file, sorted.
inline QStringList tableNames(data::Database& db) {
    data::Statement st =
        db.prepare(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
    QStringList out;
    while (st.step())
        out << st.text(0);
    return out;
}

} // namespace version_fixture
