// quorva-templates DIR: writes ProExpert_Plate.xlsx and ExpertMsg_Plate.xlsx into DIR.
#include "Templates.h"

#include "data/AppPaths.h"

#include <QDir>
#include <cstdio>

// Exits 2 on a wrong argument count and 1 if either workbook failed.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorva-templates DIR\n");
        return 2;
    }
    const data::AppPaths paths(QString::fromLocal8Bit(argv[1]));
    QDir().mkpath(paths.folder());
    bool ok = templates::writeProjectTemplate(paths.file(data::AppPaths::projectTemplateName()));
    // The import template is written even after the project template fails, because its call comes
    // before `&& ok`.
    ok = templates::writeImportTemplate(paths.file(data::AppPaths::importTemplateName())) && ok;
    return ok ? 0 : 1;
}
