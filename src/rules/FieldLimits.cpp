/*
 * Measures the typed text in bytes, as the field would keep it, and refuses it with its caption,
 * the limit and its size when it is over the field's limit.
 */
#include "rules/FieldLimits.h"

#include "data/ValueHelpers.h"

namespace rules {

Outcome checkLength(const data::TableDef& table, const QString& field, const QString& typed, const QString& caption,
                    const QString& input) {
    const data::FieldDef& def = table.fields.at(size_t(table.column(field)));
    // A limit of zero or below means the field's length is not checked.
    if (def.byteLimit <= 0)
        return Outcome::done();
    const int bytes = data::byteLength(data::keptText(typed, def.text));
    if (bytes <= def.byteLimit)
        return Outcome::done();
    return Outcome::refused(QStringLiteral("“%1”最多 %2 个字节（一个汉字算 2 个字节），现在是 %3 个字节，请缩短。")
                                .arg(caption)
                                .arg(def.byteLimit)
                                .arg(bytes),
                            input);
}

} // namespace rules
