/*
 * Keeps one instance per screen name and one dialog runner per dialog name. A screen is built on
 * its first open by its registered factory, or as a placeholder when the name has none. It is then
 * added to the stacked widget and reused until closeAll. The constructor points the session back
 * at this host, so code holding only the session can still open screens.
 */
#include "shell/ScreenHost.h"

#include "shell/PlaceholderScreen.h"

namespace shell {

ScreenHost::ScreenHost(Session& session, QStackedWidget* stack) : m_session(session), m_stack(stack) {
    m_session.host = this;
}

// QHash::insert replaces an earlier factory of the same name, but a screen already loaded under
// that name stays in use.
void ScreenHost::registerScreen(const QString& name, Factory factory) { m_factories.insert(name, std::move(factory)); }

void ScreenHost::registerDialog(const QString& name, DialogRunner runner) { m_dialogs.insert(name, std::move(runner)); }

Screen* ScreenHost::open(const QString& name, NavState navState) {
    // Every open resets the navigation level to 1, whichever screen it is.
    m_session.navLevel = 1;
    if (navState != NavState::Keep)
        m_session.navState = navState;
    Screen* screen = m_loaded.value(name);
    if (!screen) {
        auto it = m_factories.constFind(name);
        // An unregistered name still opens: its placeholder is cached under that name like a real
        // screen.
        screen = it != m_factories.constEnd() ? (*it)(m_session) : new PlaceholderScreen(m_session, name);
        m_loaded.insert(name, screen);
        m_stack->addWidget(screen);
        // runLoad runs only when the screen is created; runActivate runs on every open, including
        // the first.
        screen->runLoad();
    }
    m_stack->setCurrentWidget(screen);
    screen->runActivate();
    Q_EMIT screenOpened(screen);
    return screen;
}

void ScreenHost::runDialog(const QString& name, QWidget* parent) {
    auto it = m_dialogs.constFind(name);
    if (it != m_dialogs.constEnd())
        (*it)(m_session, parent);
    else
        m_session.prompter.information(QStringLiteral("此功能尚未提供。"));
}

Screen* ScreenHost::find(const QString& name) const { return m_loaded.value(name); }

Screen* ScreenHost::current() const { return qobject_cast<Screen*>(m_stack->currentWidget()); }

QList<Screen*> ScreenHost::loaded() const { return m_loaded.values(); }

void ScreenHost::closeAll() {
    // Every loaded screen gets closing() before any is removed, so none is torn down while another
    // is still being told.
    for (Screen* s : std::as_const(m_loaded))
        s->closing();
    for (Screen* s : std::as_const(m_loaded)) {
        m_stack->removeWidget(s);
        s->deleteLater();
    }
    m_loaded.clear();
}

} // namespace shell
