#pragma once
// The account key bundle: every private key the account's devices share (identity pair,
// each device's current and earlier pairs, group sender keys). The device key manager keeps it
// in secure storage, hands it to a newly approved device and backs it up. Immutable: every
// change makes a new bundle.
#include "e2e/src/device_key_pair.h"

#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <vector>

namespace velto {

class AccountKeys {
public:
    using Pairs = std::map<QString, DeviceKeyPair>;
    using RetiredPairs = std::map<QString, std::vector<DeviceKeyPair>>;
    using GroupKeys = std::map<QString, QString>;

    AccountKeys() = default;
    AccountKeys(DeviceKeyPair identity, Pairs devices, GroupKeys groups = {}, RetiredPairs retired = {})
        : identity_(std::move(identity)), devices_(std::move(devices)), groups_(std::move(groups)),
          retired_(std::move(retired)) {}

    static std::optional<AccountKeys> decode(const QByteArray& bytes);
    QByteArray encode() const;

    const DeviceKeyPair& identity() const { return identity_; }
    const Pairs& devices() const { return devices_; }
    // Keyed by group id, sending device id and key id joined with ".".
    const GroupKeys& groups() const { return groups_; }
    const RetiredPairs& retired() const { return retired_; }

    // The pair becomes the device's current one; a different old pair is retired once.
    AccountKeys withDevice(const QString& deviceId, const DeviceKeyPair& pair) const;
    // The union with another bundle of the same identity; this bundle wins.
    AccountKeys mergedWith(const AccountKeys& other) const;
    // The current pair (when there is one), then the retired ones, oldest first.
    std::vector<DeviceKeyPair> pairsFor(const QString& deviceId) const;

private:
    AccountKeys retire(const QString& deviceId, const DeviceKeyPair& pair) const;

    DeviceKeyPair identity_;
    Pairs devices_;
    GroupKeys groups_;
    RetiredPairs retired_;
};

}  // namespace velto
