#include "Templates.h"

#include <xlsxwriter.h>

namespace templates {

bool writeImportTemplate(const QString& path) {
    lxw_workbook* wb = workbook_new(path.toLocal8Bit().constData());
    if (!wb)
        return false;
    workbook_add_worksheet(wb, nullptr);
    return workbook_close(wb) == LXW_NO_ERROR;
}

} // namespace templates
