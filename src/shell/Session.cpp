/*
 * Builds the state shared for one run. It also maps a navigation state to the drawn-expert list
 * and draw target of the project screen that state belongs to.
 */
#include "shell/Session.h"

#include <QCoreApplication>

namespace shell {

Session::Session(data::DataStore& s, Prompter& p)
    : store(s),
      prompter(p), roleNames{QStringLiteral("管理员"), QStringLiteral("项目经理"), QStringLiteral("公司领导")},
      endProgram([] { QCoreApplication::exit(0); }) {
    targetNew.draft = rules::newDraft();
}

QString Session::operatorName() const {
    // Looks up the Name column of the org_user row whose Id equals the account.
    return store.orgUser.lookup(QStringLiteral("Id"), account, QStringLiteral("Name"));
}

namespace {
// Only these three states select the Upd members; every other state, Limits included, selects the
// New ones.
bool modifying(NavState state) {
    return state == NavState::ProListModify || state == NavState::ProListModifyTemporaryExpert
           || state == NavState::ProListModifyDraw;
}
} // namespace

rules::DrawnList& Session::drawnFor(NavState state) { return modifying(state) ? drawnUpd : drawnNew; }

rules::DrawTarget& Session::targetFor(NavState state) { return modifying(state) ? targetUpd : targetNew; }

} // namespace shell
