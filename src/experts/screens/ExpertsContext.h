#pragma once
// What the expert screens hand one another besides the navigation state: the
// expert chosen in the list (for the details or the modify screen) and the one
// chosen in the advanced search; and the index of the register that the list
// and the search filter through. One context per screen host.

#include "experts/rules/ExpertQuery.h"
#include "shell/Navigation.h"

#include <QString>
#include <memory>

namespace experts {

using rules::experts::ExpertIndex;

struct ExpertsContext {
    QString fromList; // "[查看]" in the expert list
    QString fromSearch; // "[查看]" in the advanced search
    QString toModify; // "[修改]" in the expert list

    // The expert the detail screens show in a navigation state: the list's
    // view states, or the search's; any other state shows none.
    QString shownIn(shell::NavState navState) const {
        if (navState == shell::NavState::ExpertListView || navState == shell::NavState::ExpertListViewProjects)
            return fromList;
        if (navState == shell::NavState::SearchExpertView || navState == shell::NavState::SearchExpertViewProjects)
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
