/*
 * Turns a typed workbook name into a target path in the application folder. It refuses names that
 * are paths or that match the template or database files, and asks before overwriting.
 * checkExportName decides without any dialog; askExportPath wraps it with the input box and the
 * messages.
 */
#include "reports/ExportName.h"

#include <QFile>

namespace reports {

ExportName checkExportName(const data::AppPaths& paths, const QString& typed) {
    ExportName out;
    QString name = typed.trimmed();
    if (name.isEmpty())
        return out;
    // For example, "aa" becomes "aa.xlsx".
    if (!name.endsWith(QStringLiteral(".xlsx")))
        name += QStringLiteral(".xlsx");
    out.name = name;
    // name is set before this check so the refusal message can quote it. A name with a separator
    // or ".." would not stay a plain file name in the folder.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QStringLiteral(".."))) {
        out.verdict = ExportName::PathRefused;
        return out;
    }
    // The comparison ignores case, so a name equal to a template's or the database's in any case
    // is refused.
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

QString askExportPath(shell::Session& session) {
    const auto typed =
        session.prompter.input(QStringLiteral("请输入Excel文件名（例如：aa.xlsx）："), kExportCaption, QString());
    // A cancelled input box gives no value and ends the export without a message, as does a blank
    // name below.
    if (!typed)
        return QString();
    const ExportName n = checkExportName(session.store.paths(), *typed);
    switch (n.verdict) {
    case ExportName::Empty:
        return QString();
    case ExportName::PathRefused:
        session.prompter.critical(QStringLiteral("文件名“%1”不能包含路径，请只输入文件名！").arg(n.name));
        return QString();
    case ExportName::TemplateRefused:
        session.prompter.critical(QStringLiteral("新文件名不能和模板文件名相同！"));
        return QString();
    case ExportName::Ok:
        break;
    }
    // Declining the overwrite question ends the export with the empty text.
    if (QFile::exists(n.path)
        && !session.prompter.ask(n.name + QStringLiteral("文件已经存在，是否覆盖？"), kExportCaption))
        return QString();
    return n.path;
}

} // namespace reports
