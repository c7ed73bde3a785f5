#pragma once
// The name of an exported workbook: ".xlsx" added when missing, refused when
// it is a path or a template's name. Asking for it, and whether to replace an
// existing file, is the screens' (shell/ReportView).

#include "data/AppPaths.h"
#include "rules/Outcome.h"

namespace rules::reports {

// Outcome of checking a typed name; `path` is the target in the application folder.
struct ExportName {
    enum Verdict { Ok, Empty, PathRefused, TemplateRefused } verdict = Empty;
    QString name;
    QString path;
};

ExportName checkExportName(const data::AppPaths& paths, const QString& typed);

// The checked name as a rule: done with the name and target path, refused
// without a message for an empty name (the export ends quietly), forbidden
// with the message to show for a path or a template's name.
Result<ExportName> exportTarget(const data::AppPaths& paths, const QString& typed);

} // namespace rules::reports
