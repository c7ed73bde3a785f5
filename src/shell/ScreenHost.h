#pragma once
// Screen switching: the one way a function screen is opened. A screen is
// created and loaded on first use, stays alive, and is brought to the front
// (and activated) every time it is opened.

#include "shell/Navigation.h"
#include "shell/Screen.h"

#include <QHash>
#include <QObject>
#include <QStackedWidget>
#include <functional>

namespace shell {

class ScreenHost : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<Screen*(Session&)>;
    using DialogRunner = std::function<void(Session&, QWidget* parent)>;

    ScreenHost(Session& session, QStackedWidget* stack);

    void registerScreen(const QString& name, Factory factory);
    void registerDialog(const QString& name, DialogRunner runner);

    // Sets the navigation state (Keep keeps it), loads the screen on first
    // use, brings it to the front and runs its activation.
    Screen* open(const QString& name, NavState navState = NavState::Keep);
    void runDialog(const QString& name, QWidget* parent);

    Screen* find(const QString& name) const; // loaded screens only
    Screen* current() const;
    QList<Screen*> loaded() const;
    void closeAll();
    QStackedWidget* stack() const { return m_stack; }

Q_SIGNALS:
    void screenOpened(shell::Screen* screen);

private:
    Session& m_session;
    QStackedWidget* m_stack;
    QHash<QString, Factory> m_factories;
    QHash<QString, DialogRunner> m_dialogs;
    QHash<QString, Screen*> m_loaded;
};

} // namespace shell
