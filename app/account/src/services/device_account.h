#pragma once
// Which account this device is signed in to: the account id, the service's number for this
// device, the device's bearer token and the account key that signs it in again without a
// password. The signed-in account holds one; the account store keeps it across restarts.
#include <QString>
#include <QtGlobal>

namespace velto {

struct DeviceAccount {
    qint64 userId = 0;
    qint64 deviceId = 0;
    QString deviceToken;  // empty when not known
    QString userKey;      // empty when not known

    DeviceAccount withUserKey(const QString& key) const {
        DeviceAccount copy = *this;
        copy.userKey = key;
        return copy;
    }

    bool operator==(const DeviceAccount&) const = default;
};

}  // namespace velto
