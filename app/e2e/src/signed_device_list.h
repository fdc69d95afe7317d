#pragma once
// An account's published list of device keys, signed by the account's identity pair, with the
// earlier keys of its devices (at most 40). Senders seal for the devices of a list that
// verifies; the device key manager builds, publishes, fetches and trusts lists.
#include "e2e/src/device_key_pair.h"
#include "e2e/src/velto_e2e.h"
#include "platform/src/json.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace velto {

// Device id to its earlier public keys, oldest first.
using RetiredKeyMap = std::map<QString, std::vector<QByteArray>>;

class SignedDeviceList {
public:
    static constexpr int maxRetired = 40;

    qint64 userId = 0;
    qint64 version = 0;
    PublicKeyMap devices;
    RetiredKeyMap retired;
    QByteArray identity;
    QByteArray signature;

    // Throws E2eError when the identity pair cannot sign.
    static SignedDeviceList create(const PublicKeyMap& devices, const DeviceKeyPair& identity,
                                   const RetiredKeyMap& retired, qint64 userId, qint64 version);
    static std::optional<SignedDeviceList> fromJson(const Json& value);
    // The retired keys for the list that follows `previous` with these devices.
    static RetiredKeyMap retiredAfter(const std::optional<SignedDeviceList>& previous, const PublicKeyMap& devices);

    Json toJson() const;
    // Only that this list's own identity signed it, for this user; whether the identity is the
    // one seen before is the device key manager's question.
    bool verifies(qint64 expectedUserId) const;

private:
    static QByteArray signedText(qint64 userId, qint64 version, const PublicKeyMap& devices,
                                 const QByteArray& identity, const RetiredKeyMap& retired);
};

}  // namespace velto
