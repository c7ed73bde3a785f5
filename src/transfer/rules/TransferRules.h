#pragma once
// The upload of an expert register as the screen runs it: the sheet read and
// checked, what the upload would change counted on the file for the screen's
// question, then the register written in one piece of work. Each step says
// how it went as an outcome with the text to show; nothing is changed unless
// the whole register is written.

#include "rules/Outcome.h"
#include "transfer/rules/TransferImport.h"

#include <QDateTime>

namespace rules::transfer {

using Records = std::vector<QStringList>;

// Reads the import rows of the sheet at `path`: done with the records, and
// with a message when rows holding data follow the row whose empty name ended
// the data ("专家数据导入表第 N 行的姓名为空……": they are not imported; the
// screen shows it in its question); refused when `progress` stopped it;
// forbidden when the sheet holds no expert, when its row 1 is not the
// template's headings ("……第 B 列应为“性别”，实际为“工作单位”……") or when
// the file is too large ("专家数据导入表“x.xlsx”太大（300 MB），最大 100 MB。");
// failed with the reason when the file cannot be read, and with the list of
// problems when cells cannot be imported or rows repeat an expert (see
// ImportRows).
Result<Records> readRegister(const QString& path, const ImportStamp& stamp, const ImportProgress& progress = {});

// What uploading `records` would do to the register the file holds now
// (nothing is written); failed when the database cannot be read.
Result<RegisterChange> previewUpload(data::DataStore& store, const Records& records);

// The question asked before the upload: how many experts the sheet holds, how
// many the register holds and what happens to them, then `note` (the message
// readRegister() gave) on a line of its own when there is one.
QString uploadQuestion(const RegisterChange& change, const QString& note = {});

// Makes the register the sheet's (see planRegister()). First the register is
// kept as it is: a copy of the database file beside it as
// ProSys_导入前备份_<time>.mdb, or on a server the register as such a file
// in the application folder. Done with "上传初始专家数据处理完成！\n原来的专家库
// 已保存为：<path>", after which every screen shows the new register; failed
// when the copy cannot be written (nothing else is done then) or the
// database failed; refused when `progress` stopped it. In all these cases
// the old register stays as it was and no copy is left.
Outcome uploadRegister(data::DataStore& store, const Records& records, const ImportProgress& progress = {},
                       const QDateTime& now = QDateTime::currentDateTime());

} // namespace rules::transfer
