// quorva-admin: checks, backs up, restores and imports the expert database
// from the command line, for offices that schedule these without the
// interface. Needs no display.
#include "AdminCommands.h"

#include <QCoreApplication>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quorva-admin"));
    QCoreApplication::setApplicationVersion(QStringLiteral(QUORVA_VERSION));
    return admin::runCommandLine(QStringLiteral("quorva-admin"), admin::adminCommands(), app.arguments());
}
