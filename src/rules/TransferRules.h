#pragma once
// The upload of an expert register as the screen runs it: the sheet read and
// checked, then (after the screen's question) the register replaced in one
// piece of work. Each step says how it went as an outcome with the text to
// show; nothing is changed unless the whole register is written.

#include "rules/Outcome.h"
#include "rules/TransferImport.h"

namespace rules::transfer {

using Records = std::vector<QStringList>;

// Reads the import rows of the sheet at `path`: done with the records;
// refused when `progress` stopped it; forbidden when the sheet holds no
// expert; failed with the reason when the file cannot be read or a row has a
// bad code.
Result<Records> readRegister(const QString& path, const ImportStamp& stamp, const ImportProgress& progress = {});

// Replaces every expert by `records`: done without a message, after which the
// register shows no experts until the next start; refused when `progress`
// stopped it; failed when the database failed. In both cases the old
// register stays as it was.
Outcome uploadRegister(data::DataStore& store, const Records& records, const ImportProgress& progress = {});

} // namespace rules::transfer
