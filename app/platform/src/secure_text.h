#pragma once
// The one way secrets (the account's, the device keys') are read from and written to secure
// storage. A read never fails (a broken store reads as nothing); a write fails when the value
// could not be stored. Empty, "null" and "undefined" values read as absent, as older writers
// left them.
#include "platform/src/secure_store.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

QCoro::Task<std::optional<QString>> secureText(SecureStore& store, QString key);
QCoro::Task<> secureWrite(SecureStore& store, QString key, QString value);

// Whether a failure of the secure storage could be mended so that a retry may succeed. Nothing
// on this platform can mend it.
bool repairSecureStorage(const std::exception& failure);

}  // namespace velto
