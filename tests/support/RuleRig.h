#pragma once
// What the rule tests run on: a real database in a temporary application
// folder with the standard accounts, and a data store over it with every
// cache loaded. No session, no screen, no widget.

#include "TestApp.h"
#include "rules/Actor.h"
#include "rules/Outcome.h"

#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

struct RuleRig {
    TestApp app; // only its folder and database: never started
    std::unique_ptr<data::DataStore> store;

    explicit RuleRig(const std::function<void(sample::Builder&)>& fill = {}) {
        auto b = app.builder();
        TestApp::addStandardUsers(*b);
        if (fill)
            fill(*b);
        b->finish();
        store = std::make_unique<data::DataStore>(app.paths);
        store->LoadAll();
    }

    // Makes every write to `table` fail inside the engine (none when empty).
    void failWrites(const QString& table) const {
        if (!table.isEmpty())
            failWritesTo(app.paths, table);
    }

    // The rows of a table as the file holds them, read through a fresh store.
    QList<QStringList> stored(const data::TableDef& table) const {
        data::DataStore fresh(app.paths);
        return rowsOf(fresh.stored(table));
    }
    // The rows of a table as this store's cache holds them.
    QList<QStringList> cached(const data::TableDef& table) const { return rowsOf(store->cacheOf(table)); }

    static QList<QStringList> rowsOf(const data::CachedTable& t) {
        QList<QStringList> rows;
        for (qsizetype r = 0; r < t.count(); ++r)
            rows << t.row(r);
        return rows;
    }
};

// The rows of some tables, in the file and in the caches, taken before a rule
// runs: a refused or failed rule must leave both as they were.
struct Snapshot {
    Snapshot(const RuleRig& rig, std::initializer_list<const data::TableDef*> tables) : rig(rig), tables(tables) {
        for (const data::TableDef* t : tables)
            rows << rig.cached(*t);
    }
    const QList<QStringList>& of(const data::TableDef& table) const {
        return rows.at(qsizetype(std::find(tables.begin(), tables.end(), &table) - tables.begin()));
    }
    void verifyUnchanged() const {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QCOMPARE(rig.stored(*tables.at(size_t(i))), rows.at(i));
            QCOMPARE(rig.cached(*tables.at(size_t(i))), rows.at(i));
        }
    }

    const RuleRig& rig;
    std::vector<const data::TableDef*> tables;
    QList<QList<QStringList>> rows;
};

// The accounts of the standard users: administrator, project manager and
// company leader.
inline rules::Actor actorOf(const QString& who) {
    if (who == QLatin1String("admin"))
        return {QStringLiteral("0001"), rules::Role::Administrator};
    if (who == QLatin1String("pm"))
        return {QStringLiteral("0002"), rules::Role::ProjectManager};
    return {QStringLiteral("0003"), rules::Role::CompanyLeader};
}

// An outcome in one line, to compare with a table's expectation:
// "done: 增加成功。", "refused(name): 请输入专家姓名！", "forbidden: …",
// "failed: 数据库读写失败。".
inline QString described(const rules::Outcome& o) {
    QString kind;
    switch (o.kind()) {
    case rules::Outcome::Kind::Done:
        kind = QStringLiteral("done");
        break;
    case rules::Outcome::Kind::Refused:
        kind = o.tone() == rules::Outcome::Tone::Critical ? QStringLiteral("forbidden") : QStringLiteral("refused");
        break;
    case rules::Outcome::Kind::Failed:
        kind = QStringLiteral("failed");
        break;
    }
    if (!o.input().isEmpty())
        kind += QStringLiteral("(%1)").arg(o.input());
    return o.message().isEmpty() ? kind : kind + QStringLiteral(": ") + o.message();
}
