#pragma once
// Writers of the two template workbooks installed beside the program.

#include <QString>

namespace templates {
// Each writes its workbook to `path`; false (with a message on stderr) on failure.
bool writeProjectTemplate(const QString& path); // ProExpert_Plate.xlsx
bool writeImportTemplate(const QString& path); // ExpertMsg_Plate.xlsx
} // namespace templates
