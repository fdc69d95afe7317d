#pragma once
// Who seals a text: the signed-in account, this device's id and its key pair. The device key
// manager builds one for every seal; it is never stored.
#include "e2e/src/device_key_pair.h"

#include <QString>

namespace velto {

struct LockSender {
    qint64 userId = 0;
    QString deviceId;
    DeviceKeyPair pair;
};

}  // namespace velto
