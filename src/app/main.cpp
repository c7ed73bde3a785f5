// Quorva: starts at the login screen; after a login the main window holds
// every function screen.
#include "AppScreens.h"

#include "data/AppPaths.h"
#include "data/DataStore.h"
#include "shell/AppLook.h"
#include "shell/FrmLogin.h"
#include "shell/FrmNewDatabase.h"
#include "shell/MDIFrm.h"
#include "shell/Prompter.h"
#include "shell/Session.h"
#include "shell/Translations.h"

#include <QApplication>
#include <QFile>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quorva"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVA_VERSION));
    shell::installQtTranslations(app);
    shell::applyAppLook(app);

    const data::AppPaths paths = data::AppPaths::ofExecutable();
    data::DataStore store(paths);
    shell::QtPrompter prompter;
    shell::Session session(store, prompter);

    if (!QFile::exists(paths.database())) {
        if (!prompter.ask(QStringLiteral("数据库文件“%1”不存在。\n是否现在建立一个新的数据库？")
                              .arg(data::AppPaths::databaseName())))
            return 0;
        shell::FrmNewDatabase dialog(prompter, paths.database(), store.key());
        if (dialog.exec() != QDialog::Accepted)
            return 0;
    }

    shell::FrmLogin login(session);
    shell::MDIFrm* mainWindow = nullptr;
    QObject::connect(&login, &shell::FrmLogin::loggedIn, [&] {
        mainWindow = new shell::MDIFrm(session);
        mainWindow->setAttribute(Qt::WA_DeleteOnClose);
        registerAllScreens(mainWindow->host());
        mainWindow->show();
        mainWindow->load();
        login.close();
    });
    QObject::connect(&login, &shell::FrmLogin::cancelled, &app, [] { QApplication::exit(0); });
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        login.move(screen->availableGeometry().center() - login.rect().center());
    login.show();
    login.activate();
    return app.exec();
}
