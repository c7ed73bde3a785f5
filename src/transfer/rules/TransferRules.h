#pragma once
// The upload of an expert register as the screen runs it: the sheet read and
// checked, what the upload would change counted on the file for the screen's
// question, then the register written in one piece of work. Each step says
// how it went as an outcome with the text to show; nothing is changed unless
// the whole register is written.

#include "rules/Outcome.h"
#include "transfer/rules/TransferImport.h"

namespace rules::transfer {

using Records = std::vector<QStringList>;

// Reads the import rows of the sheet at `path`: done with the records, and
// with a message when rows holding data follow the row whose empty name ended
// the data ("专家数据导入表第 N 行的姓名为空……": they are not imported; the
// screen shows it in its question); refused when `progress` stopped it;
// forbidden when the sheet holds no expert; failed with the reason when the
// file cannot be read or a row has a bad code.
Result<Records> readRegister(const QString& path, const ImportStamp& stamp, const ImportProgress& progress = {});

// What uploading `records` would do to the register the file holds now
// (nothing is written); failed when the database cannot be read.
Result<RegisterChange> previewUpload(data::DataStore& store, const Records& records);

// The question asked before the upload: how many experts the sheet holds, how
// many the register holds and what happens to them, then `note` (the message
// readRegister() gave) on a line of its own when there is one.
QString uploadQuestion(const RegisterChange& change, const QString& note = {});

// Makes the register the sheet's (see planRegister()): done without a
// message, after which every screen shows the new register;
// refused when `progress` stopped it; failed when the database failed. In
// both cases the old register stays as it was.
Outcome uploadRegister(data::DataStore& store, const Records& records, const ImportProgress& progress = {});

} // namespace rules::transfer
