#include "shell/ChangeWatch.h"

#include "shell/Controls.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

namespace shell {

ChangeWatch::ChangeWatch(Session& session, QObject* parent) : QObject(parent), m_session(session) {
    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("changeWatchTimer"));
    m_timer->setInterval(kIntervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] { look(); });
}

void ChangeWatch::start() {
    listen();
    m_timer->start();
}

void ChangeWatch::listen() {
    data::DataStore& store = m_session.store;
    if (!store.onServer())
        return;
    store.startListening();
    const int socket = store.listenSocket();
    if (socket == m_socket && m_notifier)
        return;
    delete m_notifier;
    m_socket = socket;
    if (socket < 0)
        return;
    m_notifier = new QSocketNotifier(qintptr(socket), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] { look(); });
}

bool ChangeWatch::look() {
    // A question or a report is open over a screen: its rows must not move
    // under it. The timer looks again shortly.
    if (QApplication::activeModalWidget())
        return false;
    data::DataStore& store = m_session.store;
    try {
        const QStringList tables = store.changesOfOthers();
        listen(); // the listening connection may have been made anew
        if (tables.isEmpty())
            return false;
        const BusyPointer busy;
        store.catchUp(tables);
        return true;
    } catch (const data::DbError&) {
        return false; // the next action tells what went wrong
    }
}

} // namespace shell
