#pragma once
// Shared by the organisation tests: an application over a fresh database,
// the screens of this layer registered, and fresh reads of the file.

#include "TestApp.h"
#include "data/DataStore.h"
#include "org/screens/OrgScreens.h"
#include "shell/ScreenHost.h"

#include <functional>
#include <memory>

using Fill = std::function<void(sample::Builder&)>;

// A started application whose database holds what `fill` adds.
inline std::unique_ptr<TestApp> startApp(const Fill& fill, bool deliveredExpertTypes = true,
                                         const QString& account = QStringLiteral("0001")) {
    auto app = std::make_unique<TestApp>();
    {
        auto b = app->builder(deliveredExpertTypes);
        fill(*b);
        b->finish();
    }
    app->start(account);
    org::registerOrgScreens(app->host());
    app->host().stack()->show();
    return app;
}

inline shell::Screen* openScreen(TestApp& app, const QString& name, shell::NavState state) {
    return app.host().open(name, state);
}

// The table as the file holds it now, read with a store of its own.
inline data::CachedTable readTable(TestApp& app, const data::TableDef& table) {
    data::DataStore fresh(app.paths);
    return fresh.stored(table);
}

inline QStringList columnOf(const data::CachedTable& table, const QString& field) {
    QStringList out;
    for (qsizetype r = 0; r < table.count(); ++r)
        out << table.value(r, field);
    return out;
}

inline ScriptedPrompter::Icon info() { return ScriptedPrompter::Icon::Information; }
inline ScriptedPrompter::Icon critical() { return ScriptedPrompter::Icon::Critical; }

// The last message, as "text|icon" so a mismatch shows both.
inline QString lastShown(const ScriptedPrompter& p) {
    if (p.shown.isEmpty())
        return QStringLiteral("(nothing shown)");
    return p.last().text + QStringLiteral("|") + QString::number(int(p.last().icon));
}
inline QString expectShown(const QString& text, ScriptedPrompter::Icon icon) {
    return text + QStringLiteral("|") + QString::number(int(icon));
}
