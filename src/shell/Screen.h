#pragma once
// Base of every function screen: the title, the navigation path, the status
// bar with the login date, and the load/activate cycle that ScreenHost drives.

#include "rules/Outcome.h"
#include "shell/Session.h"

#include <QLabel>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>

namespace shell {

class Screen : public QWidget {
    Q_OBJECT
public:
    Screen(Session& session, const QString& name, QWidget* parent = nullptr);

    // Driven by ScreenHost: runLoad once, runActivate each time it comes to the front.
    void runLoad();
    void runActivate();
    bool isLoaded() const { return m_loaded; }

    // The exit routine asks screens with unsaved work whether to keep it.
    virtual bool hasPendingWork() const { return false; }
    virtual bool savePendingWork() { return true; }
    // The program is ending (the exit routine closes every screen): a screen
    // records what must not be lost, such as a draw still on screen.
    virtual void closing() {}
    // Runs after the navigation panel opened the screen through its entry.
    virtual void enteredFromNavigation() {}
    // The caches changed under the screen (other programs saved rows, the
    // database was replaced, or another screen of this program saved while
    // this one was behind): a screen that lists rows shows them again,
    // keeping what the user typed. Runs when the store's notifier announces
    // such a change while the screen is in front, or when the screen comes
    // to the front after one.
    virtual void othersChanged() {}

protected:
    virtual void load() {}
    virtual void activate() {}

    void setTitle(const QString& title);
    // Replaces the navigation path shown at the top right.
    void setPath(const QString& path);
    // The area between the title and the status bar.
    QVBoxLayout* body() const { return m_body; }
    QStatusBar* statusBar() const { return m_status; }

    // Shows a rule's outcome through the prompter: its message as information,
    // or as an error for a refusal the data forbids and for a failure; nothing
    // for a success without a message. True when the rule did its work.
    bool show(const rules::Outcome& outcome);

    // Runs a piece of work; a database failure is reported to the user and
    // false returned instead of letting the exception leave the handler.
    bool guard(const std::function<void()>& work);
    // Busy pointer and disabled buttons and inputs while a long piece of work runs.
    bool busy(const std::function<void()>& work);

    Session& session;
    data::DataStore& store() const { return session.store; }
    Prompter& prompter() const { return session.prompter; }

private:
    void storeChanged(data::ChangeNotifier::Source source);

    QLabel* m_title = nullptr;
    QLabel* m_path = nullptr;
    QLabel* m_statusText = nullptr;
    QStatusBar* m_status = nullptr;
    QVBoxLayout* m_body = nullptr;
    bool m_loaded = false;
    bool m_changedBehind = false; // a change was announced while another screen was in front
};

} // namespace shell
