#include "data/AppPaths.h"

#include <QCoreApplication>
#include <QDir>

namespace data {

AppPaths::AppPaths(QString folder) : m_folder(QDir::cleanPath(std::move(folder))) {}

AppPaths AppPaths::ofExecutable() { return AppPaths(QCoreApplication::applicationDirPath()); }

QString AppPaths::file(const QString& name) const { return m_folder + QLatin1Char('/') + name; }

QString databaseKey() {
    const QByteArray env = qgetenv("QUORVA_DB_KEY");
    return env.isEmpty() ? QStringLiteral("142729") : QString::fromLocal8Bit(env);
}

} // namespace data
