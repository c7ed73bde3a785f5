/*
 * Makes the six expert screens known to the host under their form names, each as a factory that
 * builds a new screen for a session. All the screens except the new-expert screen share one
 * ExpertsContext. That shared context is how the list, the search, the details and the modify
 * screen pass the chosen expert Ids to one another.
 */
#include "experts/screens/ExpertsScreens.h"

#include "experts/screens/FrmCanYuPro.h"
#include "experts/screens/FrmExpertList.h"
#include "experts/screens/FrmExpertListDis.h"
#include "experts/screens/FrmExpertListUpd.h"
#include "experts/screens/FrmNewExpert.h"
#include "experts/screens/FrmSearchExpert.h"
#include "shell/ScreenHost.h"

namespace experts {

void registerExpertsScreens(shell::ScreenHost& host) {
    // The chosen experts the screens hand one another live as long as the host.
    auto context = std::make_shared<ExpertsContext>();
    // This is the only screen built without the context.
    host.registerScreen(QStringLiteral("frmNewExpert"), [](shell::Session& s) { return new FrmNewExpert(s); });
    // Every other factory captures the same context pointer, so a choice made on one screen is
    // read on the next.
    host.registerScreen(QStringLiteral("frmExpertListUpd"),
                        [context](shell::Session& s) { return new FrmExpertListUpd(s, context); });
    host.registerScreen(QStringLiteral("frmExpertList"),
                        [context](shell::Session& s) { return new FrmExpertList(s, context); });
    host.registerScreen(QStringLiteral("frmExpertListDis"),
                        [context](shell::Session& s) { return new FrmExpertListDis(s, context); });
    host.registerScreen(QStringLiteral("frmCanYuPro"),
                        [context](shell::Session& s) { return new FrmCanYuPro(s, context); });
    host.registerScreen(QStringLiteral("frmSearchExpert"),
                        [context](shell::Session& s) { return new FrmSearchExpert(s, context); });
}

} // namespace experts
