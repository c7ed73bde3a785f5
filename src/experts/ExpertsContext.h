#pragma once
// What the expert screens hand one another besides the navigation state: the
// expert chosen in the list (for the details or the modify screen) and the one
// chosen in the advanced search; and the index of the register that the list
// and the search filter through. One context per screen host.

#include "experts/ExpertQuery.h"

#include <QString>
#include <memory>

namespace experts {

struct ExpertsContext {
    QString fromList; // "[查看]" in the expert list (navigation state 7)
    QString fromSearch; // "[查看]" in the advanced search (navigation state 10)
    QString toModify; // "[修改]" in the expert list (navigation state 6)

    // The expert the detail screens show in a navigation state: 7 and 21 come
    // from the list, 10 and 22 from the search; any other state shows none.
    QString shownIn(int navState) const {
        if (navState == 7 || navState == 21)
            return fromList;
        if (navState == 10 || navState == 22)
            return fromSearch;
        return QString();
    }

    // The index of this snapshot of the register, built when it changed.
    const ExpertIndex& indexOf(const data::CachedTable& experts) {
        if (!index || !index->covers(experts))
            index = std::make_shared<const ExpertIndex>(experts);
        return *index;
    }
    std::shared_ptr<const ExpertIndex> index;
};

} // namespace experts
