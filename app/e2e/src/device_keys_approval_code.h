#pragma once
// The code a new device shows ("BWAPPROVE1 ...") so that a device that holds the account's keys
// can add it to the account's device list and send it the keys. The device key manager makes
// and reads it; the approval screens show and scan it.
#include "toolkit_core/src/timestamp.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace velto {

struct DeviceApprovalCode {
    static const QString magic;  // "BWAPPROVE1 "

    qint64 userId = 0;
    QString deviceId;
    QByteArray publicKey;
    Timestamp at;

    QString encode() const;
    static std::optional<DeviceApprovalCode> decode(const QString& text);
    // Lives 15 minutes and may be up to 5 minutes ahead of the reader's clock.
    bool isCurrent(Timestamp now) const;
};

}  // namespace velto
