#pragma once
// What the rule tests look at: the kind of an outcome, and every cached row
// of a store or of the file (read by a store of its own), to show that a
// refused or failed rule left both as they were.

#include "data/DataStore.h"
#include "rules/Outcome.h"

#include <QStringList>

// "done", "refused" (information), "forbidden" (critical refusal) or "failed".
inline QString kindOf(const rules::Outcome& o) {
    if (o.ok())
        return QStringLiteral("done");
    if (o.failed())
        return QStringLiteral("failed");
    return o.tone() == rules::Outcome::Tone::Critical ? QStringLiteral("forbidden") : QStringLiteral("refused");
}

// Every row of every cache, each led by its table's name.
inline QStringList cachedRows(data::DataStore& st) {
    QStringList out;
    for (const data::TableDef* t : data::tables::all()) {
        const data::CachedTable& cache = st.cacheOf(*t);
        for (qsizetype r = 0; r < cache.count(); ++r)
            out << t->name + QLatin1Char('|') + cache.row(r).join(QLatin1Char('|'));
    }
    return out;
}

// The same rows as the file holds them now.
inline QStringList fileRows(const data::AppPaths& paths) {
    data::DataStore fresh(paths);
    fresh.LoadAll();
    return cachedRows(fresh);
}
