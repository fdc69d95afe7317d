#pragma once
// An account's published list of device keys, signed by the account's identity pair, with the
// earlier keys of its devices (at most 40). Senders seal for the devices of a list that
// verifies; the device key manager builds, publishes, fetches and trusts lists.
#include "e2e/src/device_key_pair.h"
#include "e2e/src/velto_e2e.h"
#include "platform/src/json.h"

#include <QByteArray>
#include <QString>
#include <initializer_list>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace velto {

// Device id to its earlier public keys, oldest first. Devices keep the order in which they were
// added (a read list keeps its JSON order), so that trimming a long list drops the keys of the
// device retired longest ago, not of the device whose id sorts first.
class RetiredKeyMap {
public:
    using Entry = std::pair<QString, std::vector<QByteArray>>;
    using iterator = std::vector<Entry>::iterator;
    using const_iterator = std::vector<Entry>::const_iterator;

    RetiredKeyMap() = default;
    RetiredKeyMap(std::initializer_list<Entry> entries);

    // The device's keys; a device not there yet is added last, with no keys.
    std::vector<QByteArray>& operator[](const QString& deviceId);
    iterator find(const QString& deviceId);
    const_iterator find(const QString& deviceId) const;
    // Throws std::out_of_range for a device that is not there.
    const std::vector<QByteArray>& at(const QString& deviceId) const;
    iterator erase(iterator at) { return entries_.erase(at); }
    void clear() { entries_.clear(); }
    bool empty() const { return entries_.empty(); }

    iterator begin() { return entries_.begin(); }
    iterator end() { return entries_.end(); }
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }

    bool operator==(const RetiredKeyMap&) const = default;

private:
    std::vector<Entry> entries_;
};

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
