#include "chat_advanced/src/calls/calls_account.h"

#include "account/src/services/velto_account.h"

namespace velto {

QString signedInDeviceToken() {
    const auto& account = VeltoAccount::instance().account();
    return account ? account->deviceToken : QString();
}

}  // namespace velto
