/*
 * Compares only the file name of the trimmed path, ignoring letter case, with the two template
 * names and the database name.
 */
#include "rules/ReportExport.h"

#include "data/AppPaths.h"

#include <QFileInfo>

namespace rules::reports {

Outcome checkExportFile(const QString& path) {
    const QString name = QFileInfo(path.trimmed()).fileName();
    // A blank path, or one ending in a separator, has no file name and is refused with empty text.
    if (name.isEmpty())
        return Outcome::refused(QString());
    for (const QString& t : {data::AppPaths::projectTemplateName(), data::AppPaths::importTemplateName(),
                             data::AppPaths::databaseName()}) {
        if (name.compare(t, Qt::CaseInsensitive) == 0)
            return Outcome::forbidden(QStringLiteral("新文件名不能和模板文件名相同！"));
    }
    return Outcome::done();
}

} // namespace rules::reports
