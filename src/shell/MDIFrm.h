#pragma once
// The main window: menus, the navigation panel on the left fifth, the banner
// on top, and the function screens in the rest.

#include "shell/ScreenHost.h"
#include "shell/Session.h"

#include <QFutureWatcher>
#include <QMainWindow>

class QProgressBar;

namespace shell {

class FrmLeft;
class FrmDisMsg;
class ChangeWatch;

class MDIFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit MDIFrm(Session& session, QWidget* parent = nullptr);
    ~MDIFrm() override;

    // The main window's load: navigation state and description panel at
    // once, then the caches, read on a worker thread while the window shows
    // that it is reading and takes no input; loaded() follows when they are
    // in (or the failure was told).
    void load();
    bool loading() const { return m_loading; }
    ScreenHost& host() { return *m_host; }
    FrmLeft* navigation() const { return m_left; }
    ChangeWatch* changeWatch() const { return m_watch; }
    void showHeading(int index);
    void changePassword();
    void about();
    void exitProgram();
    // The file was found damaged while loading: offer the restore or end.
    void damagedDatabase(const data::DbError& e);

Q_SIGNALS:
    void loaded();

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void tablesRead();
    void loadFailed(const data::DbError& e);
    void showLoading(bool on);

    Session& m_session;
    QFutureWatcher<data::TableSet> m_reading;
    QProgressBar* m_loadingBar = nullptr;
    bool m_loading = false;
    ScreenHost* m_host;
    FrmLeft* m_left;
    ChangeWatch* m_watch;
    bool m_exiting = false;
};

} // namespace shell
