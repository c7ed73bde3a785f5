/*
 * Builds the main window and runs the loading that follows a login. The constructor lays out the
 * menus, the navigation panel, the banner and a stacked area whose screens ScreenHost creates by
 * name. load() opens the description screen, asks the store which tables to read, then reads them
 * on a worker thread through QtConcurrent while showLoading blocks input. When the watcher
 * finishes, tablesRead() installs the result, starts the change watch and emits loaded(). Leaving
 * goes through ExitApplication once; m_exiting then lets closeEvent and the damaged-file path
 * close without asking again.
 */
#include "shell/MDIFrm.h"

#include "rules/DbMessages.h"
#include "shell/ChangeWatch.h"

#include "shell/ExitApplication.h"
#include "shell/FrmAbout.h"
#include "shell/FrmDisMsg.h"
#include "shell/FrmLeft.h"
#include "shell/FrmLogo.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

namespace shell {

MDIFrm::MDIFrm(Session& session, QWidget* parent) : QMainWindow(parent), m_session(session) {
    setObjectName(QStringLiteral("MDIFrm"));
    setWindowTitle(kCaption);

    auto* menuSet = menuBar()->addMenu(QStringLiteral("设置"));
    menuSet->setObjectName(QStringLiteral("menuSet"));
    QAction* chg = menuSet->addAction(QStringLiteral("修改密码"));
    chg->setObjectName(QStringLiteral("menuChgPwd"));
    menuSet->addSeparator();
    QAction* exit = menuSet->addAction(QStringLiteral("退出"));
    exit->setObjectName(QStringLiteral("menuExit"));
    auto* menuHelp = menuBar()->addMenu(QStringLiteral("帮助"));
    menuHelp->setObjectName(QStringLiteral("menuH_A"));
    QAction* aboutAction = menuHelp->addAction(QStringLiteral("关于"));
    aboutAction->setObjectName(QStringLiteral("menuAbout"));
    connect(chg, &QAction::triggered, this, &MDIFrm::changePassword);
    connect(exit, &QAction::triggered, this, &MDIFrm::exitProgram);
    connect(aboutAction, &QAction::triggered, this, &MDIFrm::about);

    auto* central = new QWidget(this);
    auto* row = new QHBoxLayout(central);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_left = new FrmLeft(session, central);
    // The change watch is created here but started only in tablesRead(), after the tables are
    // installed.
    m_watch = new ChangeWatch(session, this);
    row->addWidget(m_left);
    auto* right = new QVBoxLayout();
    right->setSpacing(0);
    right->addWidget(new FrmLogo(central));
    auto* stack = new QStackedWidget(central);
    stack->setObjectName(QStringLiteral("screens"));
    right->addWidget(stack, 1);
    row->addLayout(right, 1);
    setCentralWidget(central);

    // What shows while the tables are read after the login.
    auto* loadingText = new QLabel(QStringLiteral("正在读取专家库，请稍候…"), this);
    loadingText->setObjectName(QStringLiteral("labLoading"));
    m_loadingBar = new QProgressBar(this);
    m_loadingBar->setObjectName(QStringLiteral("loadProgress"));
    m_loadingBar->setRange(0, 0); // moving, as the length of the read is not known
    m_loadingBar->setMaximumWidth(240);
    m_loadingBar->setTextVisible(false);
    statusBar()->addWidget(loadingText);
    statusBar()->addWidget(m_loadingBar);
    // Hidden until showLoading(true) reveals it for the read.
    statusBar()->hide();
    // Connected once here, so the future set by every load() reports to tablesRead().
    connect(&m_reading, &QFutureWatcher<data::TableSet>::finished, this, &MDIFrm::tablesRead);

    m_host = new ScreenHost(session, stack);
    // Registers the description screen, which load(), showHeading() and damagedDatabase() look up
    // by this name.
    m_host->registerScreen(QStringLiteral("frmDisMsg"), [](Session& s) { return new FrmDisMsg(s); });
    connect(m_left, &FrmLeft::headingChosen, this, &MDIFrm::showHeading);
    connect(m_left, &FrmLeft::changePasswordRequested, this, &MDIFrm::changePassword);
    connect(m_left, &FrmLeft::exitRequested, this, &MDIFrm::exitProgram);
    // The default size. resizeEvent then sets the left panel's width from it.
    resize(1280, 820);
}

MDIFrm::~MDIFrm() {
    // The reading thread uses the store: it ends before the window does.
    m_reading.waitForFinished();
}

void MDIFrm::load() {
    // The navigation state is reset to Limits at level 1 before any screen opens.
    m_session.navState = NavState::Limits;
    m_session.navLevel = 1;
    setWindowTitle(kCaption);
    data::DataStore& s = m_session.store;
    data::TableSet set;
    try {
        m_left->load();
        m_host->open(QStringLiteral("frmDisMsg"));
        // startAfterLogin() runs on the GUI thread. A DbError from it or from the two calls before
        // it goes to loadFailed, and in that case loaded() is not emitted.
        set = s.startAfterLogin();
    } catch (const data::DbError& e) {
        loadFailed(e);
        return;
    }
    // Reading a large register takes a moment: the window is there at once,
    // says it is reading, and takes input when the tables are in.
    showLoading(true);
    // The lambda captures the store by reference and moves the set in. It returns the set, so
    // result() hands it back on the GUI thread. The destructor waits for this thread, so the store
    // is not left in use by it.
    m_reading.setFuture(QtConcurrent::run([&s, set = std::move(set)]() mutable {
        s.readTables(set);
        return set;
    }));
}

void MDIFrm::tablesRead() {
    showLoading(false);
    data::DataStore& s = m_session.store;
    try {
        // Installing, starting the watch and the write check all sit in the try block, so a
        // DbError from any of them goes to loadFailed.
        s.install(m_reading.result());
        m_watch->start();
        // Said at once, not at the first save that would fail.
        if (const QString problem = s.writeProblem(); !problem.isEmpty())
            m_session.prompter.critical(problem);
    } catch (const data::DbError& e) {
        loadFailed(e);
    }
    // Emitted after success and after a reported failure alike.
    Q_EMIT loaded();
}

void MDIFrm::loadFailed(const data::DbError& e) {
    // A damaged file takes the restore-or-exit path. Any other failure is shown as a summary line
    // followed by its detail.
    if (e.damaged())
        damagedDatabase(e);
    else
        m_session.prompter.critical(rules::describe(e) + QStringLiteral("\n") + rules::describeDetail(e));
}

void MDIFrm::showLoading(bool on) {
    m_loading = on;
    centralWidget()->setEnabled(!on);
    menuBar()->setEnabled(!on);
    m_loadingBar->setVisible(on);
    statusBar()->setVisible(on);
    // The override cursor is set once per showLoading(true) and removed by the matching
    // showLoading(false), so calls must come in pairs.
    if (on)
        QApplication::setOverrideCursor(Qt::BusyCursor);
    else
        QApplication::restoreOverrideCursor();
}

void MDIFrm::damagedDatabase(const data::DbError& e) {
    // Nothing more is written to the file (the store refuses every piece of
    // work); the administrator may put a backup in its place at once.
    const QString text = data::DataStore::kDamagedText + QStringLiteral("\n（%1）").arg(rules::describeDetail(e));
    // The restore is offered only to an Administrator, and only when the description screen was
    // already opened, that is, when load() got past m_host->open.
    if (m_session.role == Administrator && m_host->find(QStringLiteral("frmDisMsg"))) {
        if (m_session.prompter.ask(text + QStringLiteral("\n\n是否现在用备份文件更新专家库？选“否”退出程序。"))) {
            // Accepting opens the import and export screen in the DataInOut state and returns
            // without ending the program.
            m_host->open(QStringLiteral("frmDataInOut"), NavState::DataInOut);
            return;
        }
    } else {
        m_session.prompter.critical(text + QStringLiteral("\n请管理员用备份文件更新专家库。"));
    }
    // m_exiting is set before endProgram, so the close that follows does not ask ExitApplication
    // again. endProgram may be empty, in which case nothing more happens here.
    m_exiting = true;
    if (m_session.endProgram)
        m_session.endProgram();
}

void MDIFrm::showHeading(int index) {
    // The cast yields null if the screen could not be opened or is of another type, and then the
    // heading is skipped.
    if (auto* panel = qobject_cast<FrmDisMsg*>(m_host->open(QStringLiteral("frmDisMsg"))))
        panel->showGroup(index);
}

void MDIFrm::changePassword() { m_host->runDialog(QStringLiteral("frmChangePwd"), this); }

void MDIFrm::about() {
    FrmAbout box(this);
    box.exec();
}

void MDIFrm::exitProgram() {
    if (m_exiting)
        return;
    // If the user does not confirm, m_exiting stays false and a later exit asks again.
    m_exiting = ExitApplication(m_session);
    if (m_exiting)
        close();
}

void MDIFrm::closeEvent(QCloseEvent* e) {
    if (!m_exiting)
        m_exiting = ExitApplication(m_session);
    if (m_exiting)
        e->accept();
    else
        e->ignore();
}

void MDIFrm::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    // The left panel takes a fifth of the width but never less than 200 px: 256 px at 1280, and
    // 200 px at 800.
    m_left->setFixedWidth(qMax(200, width() / 5));
}

} // namespace shell
