#include "transfer/TransferScreens.h"

#include "shell/ScreenHost.h"

namespace transfer {

void registerTransferScreens(shell::ScreenHost& host) {
    (void)host;
}

} // namespace transfer
