#pragma once
// The name of an exported workbook: asked with an input box, ".xlsx" added
// when missing, refused when it is a path or a template's name, confirmed
// when it would replace a file.

#include "shell/Session.h"

namespace reports {

inline const QString kExportCaption = QStringLiteral("生成Excel文件");

// Outcome of checking a typed name; `path` is the target in the application folder.
struct ExportName {
    enum Verdict { Ok, Empty, PathRefused, TemplateRefused } verdict = Empty;
    QString name;
    QString path;
};

ExportName checkExportName(const data::AppPaths& paths, const QString& typed);

// Asks for the name and, when the file exists, whether to replace it. Shows
// the refusal messages. Returns the target path, or the empty text when the
// export is not to run.
QString askExportPath(shell::Session& session);

} // namespace reports
