/*
 * Reads and writes a bundle of key pairs and group keys as a JSON object, and derives changed
 * copies of it. decode gives either a whole bundle or nothing. withDevice, retire and mergedWith
 * leave the object they are called on unchanged and return the result. The first two keep the pair
 * they are given from being both current and retired for a device, and mergedWith adds the other
 * bundle's pairs through them.
 */
#include "e2e/src/account_keys.h"

#include "e2e/src/gives_nothing.h"
#include "platform/src/json.h"

#include <algorithm>

namespace velto {

namespace {

std::optional<DeviceKeyPair> pairOf(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return DeviceKeyPair::decode(json::toText(value));
}

bool holds(const std::vector<DeviceKeyPair>& pairs, const DeviceKeyPair& pair) {
    return std::any_of(pairs.begin(), pairs.end(), [&](const DeviceKeyPair& p) { return p.samePair(pair); });
}

// Bad pairs inside a retired list are dropped; anything but a list of texts fails the bundle.
std::optional<AccountKeys::RetiredPairs> readRetired(const Json& value) {
    AccountKeys::RetiredPairs retired;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_array()) return std::nullopt;
        std::vector<DeviceKeyPair> pairs;
        for (const auto& entry : it.value()) {
            // Checked apart from pairOf, which gives none for both faults: a non-text entry fails
            // the bundle, while a text that does not decode is left out.
            if (!entry.is_string()) return std::nullopt;
            if (auto pair = pairOf(entry)) pairs.push_back(*pair);
        }
        // A device whose pairs were all dropped gets no entry, so no empty list is stored.
        if (!pairs.empty()) retired[QString::fromStdString(it.key())] = std::move(pairs);
    }
    return retired;
}

std::optional<AccountKeys::GroupKeys> readGroups(const Json& value) {
    AccountKeys::GroupKeys groups;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_string()) return std::nullopt;
        groups[QString::fromStdString(it.key())] = json::toText(it.value());
    }
    return groups;
}

}  // namespace

std::optional<AccountKeys> AccountKeys::decode(const QByteArray& bytes) {
    auto value = json::parse(bytes);
    if (!value || !value->is_object()) return e2eGivesNothing("key bundle", "not a JSON object");
    const Json* identityJson = json::member(*value, "identity");
    auto identity = identityJson ? pairOf(*identityJson) : std::nullopt;
    const Json* devicesJson = json::member(*value, "devices");
    if (!identity || !devicesJson || !devicesJson->is_object()) return e2eGivesNothing("key bundle", "no identity or devices");
    Pairs devices;
    for (auto it = devicesJson->begin(); it != devicesJson->end(); ++it) {
        auto pair = pairOf(it.value());
        // Stricter than for retired pairs: one undecodable current pair gives up the whole bundle.
        if (!pair) return e2eGivesNothing("key bundle", "a device pair does not decode");
        devices[QString::fromStdString(it.key())] = *pair;
    }
    RetiredPairs retired;
    // The retired and group parts are optional. Absent or not an object, they count as empty; an
    // object with mistyped contents fails the bundle.
    if (const Json* retiredJson = json::member(*value, "retired"); retiredJson && retiredJson->is_object()) {
        auto read = readRetired(*retiredJson);
        if (!read) return e2eGivesNothing("key bundle", "retired pairs mistyped");
        retired = std::move(*read);
    }
    GroupKeys groups;
    if (const Json* groupsJson = json::member(*value, "groups"); groupsJson && groupsJson->is_object()) {
        auto read = readGroups(*groupsJson);
        if (!read) return e2eGivesNothing("key bundle", "group keys mistyped");
        groups = std::move(*read);
    }
    return AccountKeys(*identity, std::move(devices), std::move(groups), std::move(retired));
}

QByteArray AccountKeys::encode() const {
    Json devices = Json::object();
    for (const auto& [id, pair] : devices_) devices[id.toStdString()] = pair.encode().toStdString();
    Json object = {{"identity", identity_.encode().toStdString()}};
    object["devices"] = std::move(devices);
    // Empty parts are left out, which decode reads back as empty.
    if (!groups_.empty()) {
        Json groups = Json::object();
        for (const auto& [key, value] : groups_) groups[key.toStdString()] = value.toStdString();
        object["groups"] = std::move(groups);
    }
    if (!retired_.empty()) {
        Json retired = Json::object();
        for (const auto& [id, pairs] : retired_) {
            Json list = Json::array();
            for (const auto& pair : pairs) list.push_back(pair.encode().toStdString());
            retired[id.toStdString()] = std::move(list);
        }
        object["retired"] = std::move(retired);
    }
    return json::dump(object);
}

// Makes the pair current and moves a differing former one to the retired list. From current A and
// retired [B], setting B gives [B, A] after the first step and [A] after the second, with B
// current.
AccountKeys AccountKeys::withDevice(const QString& deviceId, const DeviceKeyPair& pair) const {
    RetiredPairs retired = retired_;
    if (auto current = devices_.find(deviceId); current != devices_.end() && !current->second.samePair(pair)) {
        auto& list = retired[deviceId];
        if (!holds(list, current->second)) list.push_back(current->second);
    }
    if (auto found = retired.find(deviceId); found != retired.end()) {
        auto& list = found->second;
        list.erase(std::remove_if(list.begin(), list.end(), [&](const DeviceKeyPair& p) { return p.samePair(pair); }),
                   list.end());
        // The reference named list points into this entry and must not be used after the erase.
        if (list.empty()) retired.erase(found);
    }
    Pairs devices = devices_;
    devices[deviceId] = pair;
    return AccountKeys(identity_, std::move(devices), groups_, std::move(retired));
}

// Leaves the current pair alone. A device with no current pair is accepted, which mergedWith
// relies on when it takes in retired pairs of devices it does not hold yet.
AccountKeys AccountKeys::retire(const QString& deviceId, const DeviceKeyPair& pair) const {
    if (auto current = devices_.find(deviceId); current != devices_.end() && current->second.samePair(pair)) return *this;
    if (auto found = retired_.find(deviceId); found != retired_.end() && holds(found->second, pair)) return *this;
    AccountKeys result = *this;
    result.retired_[deviceId].push_back(pair);
    return result;
}

AccountKeys AccountKeys::mergedWith(const AccountKeys& other) const {
    GroupKeys groups = other.groups_;
    // Written over the other's entries: where both hold a value under one key, this bundle's wins.
    for (const auto& [key, value] : groups_) groups[key] = value;
    AccountKeys result(identity_, devices_, std::move(groups), retired_);
    for (const auto& [id, pairs] : other.retired_)
        for (const auto& pair : pairs) result = result.retire(id, pair);
    // A device both know keeps this bundle's pair: own A against B leaves A current and B retired.
    // A device new to this bundle goes through withDevice, which also takes the pair off the
    // retired list if it was there.
    for (const auto& [id, pair] : other.devices_)
        result = result.devices_.count(id) ? result.retire(id, pair) : result.withDevice(id, pair);
    return result;
}

// The current pair comes first, then the retired ones in their stored order; an unknown device
// gives an empty list.
std::vector<DeviceKeyPair> AccountKeys::pairsFor(const QString& deviceId) const {
    std::vector<DeviceKeyPair> pairs;
    if (auto current = devices_.find(deviceId); current != devices_.end()) pairs.push_back(current->second);
    if (auto found = retired_.find(deviceId); found != retired_.end())
        pairs.insert(pairs.end(), found->second.begin(), found->second.end());
    return pairs;
}

}  // namespace velto
