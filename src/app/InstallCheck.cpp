/*
 * Answers the --check-install argument. When it is present, checkInstall finds the folders as a
 * normal start does, probes them, prints one status line to standard output and gives the exit
 * code; otherwise the caller carries on with a normal start.
 */
#include "InstallCheck.h"

#include "data/AppPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QTextStream>

#include <cstdio>

namespace install {

namespace {

int checkInstall() {
    const data::AppPaths paths = data::AppPaths::ofExecutable();
    QStringList problems;
    // The writability probe runs only when the folder could be made. The temporary file is removed
    // when the probe goes out of scope.
    if (!QDir().mkpath(paths.folder()))
        problems << QStringLiteral("cannot create the data folder");
    else if (QTemporaryFile probe(paths.file(QStringLiteral("check-XXXXXX"))); !probe.open())
        problems << QStringLiteral("the data folder is not writable");
    // Each template is looked up through file(), so an installed program checks the share folder
    // rather than the data folder.
    for (const QString& name : {data::AppPaths::projectTemplateName(), data::AppPaths::importTemplateName()}) {
        if (!QFileInfo::exists(paths.file(name)))
            problems << QStringLiteral("missing template %1").arg(name);
    }
    QTextStream out(stdout);
    out << (problems.isEmpty() ? QStringLiteral("ok")
                               : QStringLiteral("FAILED: ") + problems.join(QStringLiteral("; ")))
        << QStringLiteral(" (%1; data %2; templates %3)")
               .arg(paths.installed() ? QStringLiteral("installed") : QStringLiteral("build folder"),
                    QDir::toNativeSeparators(paths.folder()), QDir::toNativeSeparators(paths.templateFolder()))
        << Qt::endl;
    return problems.isEmpty() ? 0 : 1;
}

} // namespace

std::optional<int> checkInstallRequested(const QStringList& arguments) {
    if (!arguments.contains(QStringLiteral("--check-install")))
        return std::nullopt;
    return checkInstall();
}

} // namespace install
