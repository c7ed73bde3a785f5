#pragma once
// The one way every part of the program learns that the database changed.
// The store tells it after each of its own commits, after the whole database
// was replaced, and when it found what other programs changed; by the time
// `changed` is emitted the store's caches already hold the new rows, so a
// screen that redraws from the signal shows them.

#include <QObject>
#include <QStringList>

namespace data {

class ChangeNotifier : public QObject {
    Q_OBJECT
public:
    // Who made the change.
    enum class Source {
        Own, // a piece of work of this program
        Others, // other programs sharing the database
        Replaced, // the whole database was replaced (a restore, a new connection)
    };
    Q_ENUM(Source)

    using QObject::QObject;

    // Emits `changed`; the store calls it once its caches are in line.
    void announce(const QStringList& tables, Source source) { Q_EMIT changed(tables, source); }

Q_SIGNALS:
    // The tables (by name) whose cached rows changed.
    void changed(const QStringList& tables, data::ChangeNotifier::Source source);
};

} // namespace data
