#pragma once
// Brings the caches in line with what other programs save: on the server,
// the moment it announces their commits (a notifier on the listening
// connection's socket); on the file, by a look at its change counter every
// few seconds. The store announces what it read through its notifier, and
// the screens redraw from that.

#include "shell/Session.h"

#include <QObject>
#include <QPointer>

class QSocketNotifier;
class QTimer;

namespace shell {

class ChangeWatch : public QObject {
    Q_OBJECT
public:
    explicit ChangeWatch(Session& session, QObject* parent = nullptr);
    void start();
    // One look now: reads what others changed; false when nothing changed
    // (or a dialog is open, when it waits).
    bool look();

    static constexpr int kIntervalMs = 3000;

private:
    void listen();

    Session& m_session;
    QTimer* m_timer = nullptr;
    QPointer<QSocketNotifier> m_notifier;
    int m_socket = -1;
};

} // namespace shell
