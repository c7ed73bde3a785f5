#pragma once
// A logged-in application with the expert screens registered, and small
// helpers to reach the paged list and the stored experts.

#include "TestApp.h"
#include "experts/screens/ExpertsScreens.h"
#include "lists/PagedList.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

namespace fixture {

inline const QString kAdmin = QStringLiteral("0001");
inline const QString kManager = QStringLiteral("0002");
inline const QString kLeader = QStringLiteral("0003");

inline void start(TestApp& app, sample::Builder& b, const QString& account = kAdmin) {
    b.finish();
    app.start(account);
    experts::registerExpertsScreens(app.host());
}

inline lists::PagedList* pagedList(QObject* screen) { return screen->findChild<lists::PagedList*>(); }

// The shown column `array` (2..n) of every row of the list, page by page
// through the working list (not only the page on screen).
inline QStringList column(QObject* screen, int col) {
    QStringList out;
    const lists::WorkingList& list = pagedList(screen)->list();
    for (qsizetype r = 0; r < list.count(); ++r)
        out << list.cell(r, col);
    return out;
}

// Types into a text box. (QTest's key clicks take ASCII only; these screens
// read the box when a button is clicked.)
inline void enter(QObject* root, const QString& name, const QString& text) {
    auto* box = child<QLineEdit>(root, name);
    QVERIFY(box);
    box->selectAll();
    box->insert(text);
}

inline QComboBox* combo(QObject* root, const QString& name) { return child<QComboBox>(root, name); }

// The stored expert (fresh from the file, not from the cache).
inline QStringList storedExpert(TestApp& app, const QString& id) {
    data::DataStore fresh(app.paths);
    fresh.catchUp({data::tables::expertMsg.name});
    const qsizetype r = fresh.expertMsg.find(QStringLiteral("Id"), id);
    return r < 0 ? QStringList() : fresh.expertMsg.row(r);
}

inline QString field(const QStringList& row, const char* name) {
    return row.value(data::tables::expertMsg.fieldIndex(QString::fromLatin1(name)));
}

} // namespace fixture
