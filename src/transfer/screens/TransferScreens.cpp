/*
 * Registers FrmDataInOut with the screen host under frmDataInOut, the object name its constructor
 * gives it.
 */
#include "transfer/screens/TransferScreens.h"

#include "shell/ScreenHost.h"
#include "transfer/screens/FrmDataInOut.h"

namespace transfer {

void registerTransferScreens(shell::ScreenHost& host) {
    host.registerScreen(QStringLiteral("frmDataInOut"),
                        [](shell::Session& s) -> shell::Screen* { return new FrmDataInOut(s); });
}

} // namespace transfer
