#include "account/src/services/shared_sign_in.h"

namespace velto {

std::optional<SharedSignInEntry> SharedSignIn::find() { return std::nullopt; }

void SharedSignIn::publish(qint64 userId, const QString& userKey) {
    if (userId <= 0 || userKey.isEmpty()) return;
    // No shared storage on this platform: nothing to write to.
}

void SharedSignIn::clear(std::optional<qint64>) {}

}  // namespace velto
