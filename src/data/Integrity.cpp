#include "data/Integrity.h"

namespace data {

QString integrityProblem(Database& db) {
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

} // namespace data
