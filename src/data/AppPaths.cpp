#include "data/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace data {

AppPaths::AppPaths(QString folder) : m_folder(QDir::cleanPath(std::move(folder))) {}

AppPaths AppPaths::ofExecutable() {
    const QString here = QCoreApplication::applicationDirPath();
    AppPaths paths(here);
    // Decided by the files on disk rather than by the prefix the program was
    // built for, so that a package unpacked under another root (or installed
    // with another prefix) finds its own share folder.
    const QString shared = installedTemplateFolder(here);
    if (QFileInfo::exists(paths.file(projectTemplateName()))
        || !QFileInfo::exists(shared + QLatin1Char('/') + projectTemplateName()))
        return paths;
    paths.m_folder = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    paths.m_templateFolder = QDir::cleanPath(shared);
    QDir().mkpath(paths.m_folder);
    return paths;
}

QString AppPaths::installedTemplateFolder(const QString& executableFolder) {
    return QDir::cleanPath(executableFolder + QStringLiteral("/../share/quorva"));
}

bool AppPaths::isTemplateName(const QString& name) {
    return name == projectTemplateName() || name == importTemplateName();
}

AppPaths AppPaths::ofDatabase(const QString& databaseFile) {
    const QFileInfo info(databaseFile);
    AppPaths paths(info.absolutePath());
    paths.m_database = info.fileName();
    return paths;
}

QString AppPaths::file(const QString& name) const {
    return (isTemplateName(name) ? m_templateFolder : m_folder) + QLatin1Char('/') + name;
}

QString databaseKey() {
    const QByteArray env = qgetenv("QUORVA_DB_KEY");
    return env.isEmpty() ? defaultDatabaseKey() : QString::fromLocal8Bit(env);
}

QString defaultDatabaseKey() { return QStringLiteral("142729"); }

} // namespace data
