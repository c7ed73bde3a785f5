/*
 * Builds the drawing screen's candidate list as a WorkingList whose cells are computed only when
 * asked for. List row i maps through `rows` to a row of `experts`, and coded columns are turned
 * into names through the store's category, evaluation, industry and province tables.
 */
#include "draws/screens/CandidateList.h"

#include "data/ValueHelpers.h"

namespace draws {

using data::CachedTable;

lists::WorkingList candidateList(const data::DataStore& store, const CachedTable& experts,
                                 std::shared_ptr<const std::vector<qsizetype>> rows) {
    // The lambda captures these table values and the shared row list by value, so it stays usable
    // after this function returns.
    const CachedTable e = experts;
    const CachedTable types = store.expertType;
    const CachedTable evals = store.resourceType;
    const CachedTable industries = store.resourceIndustry;
    const CachedTable provinces = store.resourceProvince;
    const qsizetype count = qsizetype(rows->size());
    return lists::WorkingList(count, [=](qsizetype row, int col) -> QString {
        const qsizetype r = (*rows)[size_t(row)];
        switch (col) {
        case 0:
            return e.value(r, QStringLiteral("Id"));
        case 1:
            return e.value(r, QStringLiteral("Name"));
        case 2:
            return data::nameAtCode(types, e.value(r, QStringLiteral("type_Id")), 1);
        case 3:
            return data::nameAtCode(evals, e.value(r, QStringLiteral("resource_type_Id")));
        case 4:
            return data::nameAtCode(industries, e.value(r, QStringLiteral("resource_industry_Id")));
        case 5:
            return data::nameAtCode(provinces, e.value(r, QStringLiteral("province_id")));
        case 6:
            return e.value(r, QStringLiteral("Is_temp"));
        case 7:
            return e.value(r, QStringLiteral("Mobile"));
        case 8:
            return e.value(r, QStringLiteral("star_number"));
        // Any column number past 8 reads as empty text.
        default:
            return QString();
        }
    });
}

} // namespace draws
