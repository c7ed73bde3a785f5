#include "data/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace data {

AppPaths::AppPaths(QString folder) : m_folder(QDir::cleanPath(std::move(folder))) {}

AppPaths AppPaths::ofExecutable() { return AppPaths(QCoreApplication::applicationDirPath()); }

AppPaths AppPaths::ofDatabase(const QString& databaseFile) {
    const QFileInfo info(databaseFile);
    AppPaths paths(info.absolutePath());
    paths.m_database = info.fileName();
    return paths;
}

QString AppPaths::file(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

QString databaseKey() {
    const QByteArray env = qgetenv("QUORVA_DB_KEY");
    return env.isEmpty() ? QStringLiteral("142729") : QString::fromLocal8Bit(env);
}

} // namespace data
