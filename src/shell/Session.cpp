#include "shell/Session.h"

#include <QCoreApplication>

namespace shell {

Session::Session(data::DataStore& s, Prompter& p)
    : store(s),
      prompter(p), roleNames{QStringLiteral("管理员"), QStringLiteral("项目经理"), QStringLiteral("公司领导")},
      rng(std::random_device{}()), endProgram([] { QCoreApplication::exit(0); }) {}

QString Session::operatorName() const {
    return store.orgUser.lookup(QStringLiteral("Id"), account, QStringLiteral("Name"));
}

rules::DrawnList& Session::drawnFor(NavState state) {
    const bool modifying = state == NavState::ProListModify || state == NavState::ProListModifyTemporaryExpert
                           || state == NavState::ProListModifyDraw;
    return modifying ? drawnUpd : drawnNew;
}

} // namespace shell
