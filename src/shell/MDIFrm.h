#pragma once
// The main window: menus, the navigation panel on the left fifth, the banner
// on top, and the function screens in the rest.

#include "shell/ScreenHost.h"
#include "shell/Session.h"

#include <QMainWindow>

namespace shell {

class FrmLeft;
class FrmDisMsg;
class ChangeWatch;

class MDIFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIFrm(Session& session, QWidget* parent = nullptr);

    // The main window's load: navigation state, description panel, caches.
    void load();
    ScreenHost& host() { return *m_host; }
    FrmLeft* navigation() const { return m_left; }
    ChangeWatch* changeWatch() const { return m_watch; }
    void showHeading(int index);
    void changePassword();
    void about();
    void exitProgram();
    // The file was found damaged while loading: offer the restore or end.
    void damagedDatabase(const data::DbError& e);

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    Session& m_session;
    ScreenHost* m_host;
    FrmLeft* m_left;
    ChangeWatch* m_watch;
    bool m_exiting = false;
};

} // namespace shell
