#include "rules/ReportExport.h"

namespace rules::reports {

ExportName checkExportName(const data::AppPaths& paths, const QString& typed) {
    ExportName out;
    QString name = typed.trimmed();
    if (name.isEmpty())
        return out;
    if (!name.endsWith(QStringLiteral(".xlsx")))
        name += QStringLiteral(".xlsx");
    out.name = name;
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral(".."))) {
        out.verdict = ExportName::PathRefused;
        return out;
    }
    for (const QString& t : {data::AppPaths::projectTemplateName(), data::AppPaths::importTemplateName(),
                             data::AppPaths::databaseName()}) {
        if (name.compare(t, Qt::CaseInsensitive) == 0) {
            out.verdict = ExportName::TemplateRefused;
            return out;
        }
    }
    out.verdict = ExportName::Ok;
    out.path = paths.file(name);
    return out;
}

Result<ExportName> exportTarget(const data::AppPaths& paths, const QString& typed) {
    const ExportName n = checkExportName(paths, typed);
    switch (n.verdict) {
    case ExportName::Empty:
        return Outcome::refused(QString());
    case ExportName::PathRefused:
        return Outcome::forbidden(QStringLiteral("文件名“%1”不能包含路径，请只输入文件名！").arg(n.name));
    case ExportName::TemplateRefused:
        return Outcome::forbidden(QStringLiteral("新文件名不能和模板文件名相同！"));
    case ExportName::Ok:
        break;
    }
    return n;
}

} // namespace rules::reports
