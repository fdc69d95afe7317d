#include "session_share/src/services/contact_hasher.h"

#include "e2e/src/velto_e2e.h"
#include "session_share/src/models/base64url.h"

#include <stdexcept>

namespace velto {

QByteArray ContactHasher::newSalt() { return VeltoE2e::randomBytes(saltSize); }

QString ContactHasher::encodeSalt(const QByteArray& salt) { return base64url::encodePadded(salt); }

QByteArray ContactHasher::decodeSalt(const QString& text) {
    auto bytes = base64url::decode(text);
    if (!bytes) throw std::invalid_argument("the salt is not base64url");
    return *bytes;
}

}  // namespace velto
