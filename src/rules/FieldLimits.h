#pragma once
// Typed text against the field it is stored in: every field has a byte limit
// (a character outside ASCII counts two bytes), and a typed value over it is
// refused with its caption instead of being cut when it is written.

#include "data/Schema.h"
#include "rules/Outcome.h"

#include <QString>

namespace rules {

// Refused, about `input`, when `typed` as the field keeps it (see
// data::keptText) is longer than the field's limit: "“姓名”最多 50 个字节（一个
// 汉字算 2 个字节），现在是 62 个字节，请缩短。"; done when it fits.
Outcome checkLength(const data::TableDef& table, const QString& field, const QString& typed, const QString& caption,
                    const QString& input = {});

} // namespace rules
