#pragma once
// An expert drawn for a project, as the project screens list him and the
// project report prints him: his Id and the eight texts shown for him, codes
// already turned into names.

#include "data/DataStore.h"
#include "data/ValueHelpers.h"

#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <vector>

namespace rules {

struct DrawnExpert {
    QString id{};
    QString name{};
    QString sex{};
    QString province{}; // name of the province
    QString category{}; // name of the expert category
    QString fieldOfWork{}; // cong_shi_zhuanye
    QString nature{}; // Is_temp: "正式" or "临时"
    QString telephone{};
    QString mobile{};

    bool operator==(const DrawnExpert&) const = default;

    // The nine texts in list order: Id, name, sex, province, category, field
    // of work, nature, telephone, mobile.
    QStringList cells() const { return {id, name, sex, province, category, fieldOfWork, nature, telephone, mobile}; }

    // The drawn expert of an expert's 31 expert_msg values; codes that name no
    // lookup row give an empty name.
    static DrawnExpert of(const data::DataStore& store, const QStringList& expertValues) {
        const data::TableDef& t = data::tables::expertMsg;
        auto v = [&](const char* field) { return expertValues.value(t.fieldIndex(QString::fromLatin1(field))); };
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
};

// The drawn-expert list of a project screen, in the order drawn.
using DrawnList = std::vector<DrawnExpert>;

// The Ids of a list, in its order.
inline QStringList idsOf(const DrawnList& list) {
    QStringList ids;
    ids.reserve(qsizetype(list.size()));
    for (const DrawnExpert& e : list)
        ids << e.id;
    return ids;
}

// The project a draw is for.
struct DrawTarget {
    QString projectId{}; // empty while the project is not saved
    QString draft{}; // the unsaved project's token
    QString client{}; // the project's client (业主)
    QStringList bidders{}; // the bidding companies typed on the project
};

// A draw's seed, and where seeds come from: the operating system, unless a
// test injects them.
using Seed = std::array<std::uint8_t, 32>;
using SeedSource = std::function<Seed()>;

// A fresh token for an unsaved project: 32 hexadecimal digits.
QString newDraft();

} // namespace rules
