/*
 * Derives the signed-in state, ids and token from account() afresh on each call, so nothing is
 * cached here. With no account the ids read 0 and the token is empty; signedIn() also needs a
 * device token.
 */
#include "chat_simple/src/engine/account_session.h"

namespace velto {

bool AccountSession::signedIn() const {
    const auto signedInAccount = account();
    return signedInAccount && !signedInAccount->deviceToken.isEmpty();
}

qint64 AccountSession::me() const {
    const auto signedInAccount = account();
    return signedInAccount ? signedInAccount->userId : 0;
}

QString AccountSession::token() const {
    const auto signedInAccount = account();
    return signedInAccount ? signedInAccount->deviceToken : QString();
}

qint64 AccountSession::deviceId() const {
    const auto signedInAccount = account();
    return signedInAccount ? signedInAccount->deviceId : 0;
}

}  // namespace velto
