/*
 * Registers the FrmDataInOut screen with the screen host under the name frmDataInOut.
 */
#include "transfer/TransferScreens.h"

#include "shell/ScreenHost.h"
#include "transfer/FrmDataInOut.h"

namespace transfer {

void registerTransferScreens(shell::ScreenHost& host) {
    // The explicit return type makes the factory yield shell::Screen* rather than FrmDataInOut*,
    // building a new screen on each call.
    host.registerScreen(QStringLiteral("frmDataInOut"),
                        [](shell::Session& s) -> shell::Screen* { return new FrmDataInOut(s); });
}

} // namespace transfer
