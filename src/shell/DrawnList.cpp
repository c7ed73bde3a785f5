/*
 * Builds the nine-text drawn-expert row of one expert by picking his expert_msg values by field
 * name and turning the province and category codes into their lookup names.
 */
#include "shell/DrawnList.h"

#include "data/ValueHelpers.h"

namespace shell {

QStringList drawnRow(const data::DataStore& store, const QStringList& values) {
    const data::TableDef& t = data::tables::expertMsg;
    // QStringList::value gives an empty text for any index outside the list, so a short values
    // list yields empty cells rather than an out-of-range read.
    auto v = [&](const char* field) { return values.value(t.fieldIndex(QString::fromLatin1(field))); };
    return {v("Id"),
            v("Name"),
            v("Sex"),
            data::nameAtCode(store.resourceProvince, v("province_id")),
            data::nameAtCode(store.expertType, v("type_Id"), 1),
            v("cong_shi_zhuanye"),
            v("Is_temp"),
            v("Telephone"),
            v("Mobile")};
}

} // namespace shell
