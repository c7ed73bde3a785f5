// Quorva: starts at the login screen; after a login the main window holds
// every function screen.
#include "AppScreens.h"
#include "InstallCheck.h"

#include "data/AppPaths.h"
#include "data/DataStore.h"
#include "data/FileCopy.h"
#include "shell/AppLook.h"
#include "shell/DatabaseChoice.h"
#include "shell/FrmLogin.h"
#include "shell/FrmNewDatabase.h"
#include "shell/MDIFrm.h"
#include "shell/Prompter.h"
#include "shell/Session.h"
#include "shell/Translations.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorva"));
    QApplication::setApplicationName(QStringLiteral("Quorva"));
    QApplication::setApplicationVersion(QStringLiteral(QUORVA_VERSION));
    if (const auto checked = install::checkInstallRequested(QApplication::arguments()))
        return *checked;
    shell::installQtTranslations(app);
    shell::applyAppLook(app);

    // A server that does not answer is given up after ten seconds, not after
    // the system's much longer network timeout.
    if (!qEnvironmentVariableIsSet("PGCONNECT_TIMEOUT"))
        qputenv("PGCONNECT_TIMEOUT", "10");

    const data::AppPaths paths = data::AppPaths::ofExecutable();
    // Copies and exports stopped half way (the program killed, the power
    // gone) leave hidden files of the database's size beside it.
    data::removeStaleLeftovers(QFileInfo(paths.database()).absolutePath());
    shell::QtPrompter prompter;
    // A connection string holding a password is refused before anything
    // connects, wherever it comes from.
    if (const QString refusal = shell::configuredServerRefusal(); !refusal.isEmpty()) {
        prompter.critical(refusal);
        return 1;
    }
    data::DataStore store(paths, data::databaseKey(), shell::configuredServerUrl());
    shell::Session session(store, prompter);

    // No database file yet: created now, or the program ends. A server left
    // empty or out of reach is told at the login, whose connection dialog
    // can choose another database.
    if (!shell::offerNewDatabase(prompter, shell::DatabaseLocation::of(store)))
        return 0;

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
