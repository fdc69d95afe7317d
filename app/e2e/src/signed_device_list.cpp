/*
 * Builds, reads, writes and checks a signed list of device keys, and works out which earlier keys
 * the next list carries along. A new list takes its retired keys from retiredAfter, then create
 * signs them together with the devices; on the reading side fromJson only decodes, and verifies
 * must still be called to check the signature. Signing and checking both go through signedText, so
 * a change to its lines makes signatures over the old text fail.
 */
#include "e2e/src/signed_device_list.h"

#include "e2e/src/crypto.h"
#include "e2e/src/gives_nothing.h"
#include "e2e/src/integrity_labels.h"

#include <algorithm>
#include <stdexcept>

namespace velto {

namespace {

// None covers both a value that is no string and a string that is not base64, so callers need a
// single check.
std::optional<QByteArray> decodedString(const Json& value) {
    if (!value.is_string()) return std::nullopt;
    return VeltoE2e::unb64(json::toText(value));
}

bool holds(const std::vector<QByteArray>& keys, const QByteArray& key) {
    return std::any_of(keys.begin(), keys.end(), [&](const QByteArray& k) { return crypto::sameBytes(k, key); });
}

// One entry that is no array, or one key that does not decode, rejects the whole map: dropping
// just the bad key would change the signed text, and the signature would then fail without a clear
// reason.
std::optional<RetiredKeyMap> readRetired(const Json& value) {
    RetiredKeyMap retired;
    for (auto it = value.begin(); it != value.end(); ++it) {
        if (!it.value().is_array()) return std::nullopt;
        std::vector<QByteArray> keys;
        for (const auto& entry : it.value()) {
            auto key = decodedString(entry);
            if (!key) return std::nullopt;
            keys.push_back(*key);
        }
        retired[QString::fromStdString(it.key())] = std::move(keys);
    }
    return retired;
}

}  // namespace

RetiredKeyMap::RetiredKeyMap(std::initializer_list<Entry> entries) {
    for (const Entry& entry : entries) (*this)[entry.first] = entry.second;
}

std::vector<QByteArray>& RetiredKeyMap::operator[](const QString& deviceId) {
    // The search is linear because entries stay in insertion order, which a sorted map would lose.
    // Adding a device may move the vector's storage, so a reference or iterator obtained earlier
    // must not be used after that.
    auto found = find(deviceId);
    if (found != entries_.end()) return found->second;
    return entries_.emplace_back(deviceId, std::vector<QByteArray>{}).second;
}

RetiredKeyMap::iterator RetiredKeyMap::find(const QString& deviceId) {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == deviceId; });
}

RetiredKeyMap::const_iterator RetiredKeyMap::find(const QString& deviceId) const {
    return std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.first == deviceId; });
}

const std::vector<QByteArray>& RetiredKeyMap::at(const QString& deviceId) const {
    const auto found = find(deviceId);
    if (found == entries_.end()) throw std::out_of_range("no retired keys for that device");
    return found->second;
}

SignedDeviceList SignedDeviceList::create(const PublicKeyMap& devices, const DeviceKeyPair& identity,
                                          const RetiredKeyMap& retired, qint64 userId, qint64 version) {
    SignedDeviceList list;
    // A device without keys adds no line to the signed text, so it is left out of the list as
    // well.
    for (const auto& [id, keys] : retired)
        if (!keys.empty()) list.retired[id] = keys;
    list.devices = devices;
    list.userId = userId;
    list.version = version;
    list.identity = identity.publicKey();
    // Signs over list.retired, the filtered copy, and list.identity, the same values that verifies
    // later feeds into signedText.
    list.signature = VeltoE2e::sign(signedText(userId, version, devices, list.identity, list.retired), identity);
    return list;
}

std::optional<SignedDeviceList> SignedDeviceList::fromJson(const Json& value) {
    try {
        auto userId = json::integer(value, "userId");
        auto version = json::integer(value, "version");
        const Json* devices = json::member(value, "devices");
        auto identity = json::optionalText(value, "identity");
        auto signature = json::optionalText(value, "signature");
        // The "retired" member is not required here: toJson leaves it out when there are no
        // retired keys, and a missing one reads as an empty map.
        if (!userId || !version || !identity || !signature || !devices || !devices->is_object())
            return e2eGivesNothing("device list", "members missing or mistyped");
        SignedDeviceList list;
        list.userId = *userId;
        list.version = *version;
        auto identityKey = VeltoE2e::unb64(*identity);
        auto signatureBytes = VeltoE2e::unb64(*signature);
        if (!identityKey || !signatureBytes) return e2eGivesNothing("device list", "not base64");
        list.identity = *identityKey;
        list.signature = *signatureBytes;
        for (auto it = devices->begin(); it != devices->end(); ++it) {
            auto key = decodedString(it.value());
            if (!key) return e2eGivesNothing("device list", "a device key does not decode");
            list.devices[QString::fromStdString(it.key())] = *key;
        }
        if (const Json* retired = json::member(value, "retired"); retired && retired->is_object()) {
            auto keys = readRetired(*retired);
            if (!keys) return e2eGivesNothing("device list", "a retired key does not decode");
            list.retired = std::move(*keys);
        }
        return list;
    } catch (const std::exception& error) {
        return e2eGivesNothing("device list", error.what());
    }
}

RetiredKeyMap SignedDeviceList::retiredAfter(const std::optional<SignedDeviceList>& previous,
                                             const PublicKeyMap& devices) {
    // Starts from the previous map so that devices already in it keep their place; devices retired
    // now for the first time are appended after them, which is the order the trimming below relies
    // on.
    RetiredKeyMap retired = previous ? previous->retired : RetiredKeyMap();
    if (previous) {
        for (const auto& [id, key] : previous->devices) {
            auto now = devices.find(id);
            // An unchanged key is not retired. A device that is gone and a device with a new key
            // both fall through, and their old key is kept.
            if (now != devices.end() && crypto::sameBytes(now->second, key)) continue;
            auto& keys = retired[id];
            // The key may already be there if the device went back to an earlier key and has now
            // left it again; it is not stored twice.
            if (!holds(keys, key)) keys.push_back(key);
        }
    }
    // A key in current use must not also count as retired. If a device goes from key A to B and
    // back to A, A is taken out of its retired keys here and B stays.
    for (const auto& [id, current] : devices) {
        auto found = retired.find(id);
        if (found == retired.end()) continue;
        auto& keys = found->second;
        const QByteArray& key = current;
        keys.erase(std::remove_if(keys.begin(), keys.end(), [&](const QByteArray& k) { return crypto::sameBytes(k, key); }),
                   keys.end());
    }
    // Removes devices left without keys by the step above and counts the rest. The trimming loop
    // needs this, since it takes the first key of the first entry without looking whether there is
    // one.
    std::size_t total = 0;
    for (auto it = retired.begin(); it != retired.end();) {
        if (it->second.empty()) {
            it = retired.erase(it);
        } else {
            total += it->second.size();
            ++it;
        }
    }
    // Drops one key per pass, the oldest of the first device. With 42 keys and a first device
    // holding one, the first pass removes that device and the second takes the oldest key of the
    // next, leaving 40.
    while (total > std::size_t(maxRetired)) {
        auto first = retired.begin();
        first->second.erase(first->second.begin());
        if (first->second.empty()) retired.erase(first);
        --total;
    }
    return retired;
}

Json SignedDeviceList::toJson() const {
    Json devicesJson = Json::object();
    for (const auto& [id, key] : devices) devicesJson[id.toStdString()] = VeltoE2e::b64(key).toStdString();
    Json object = {{"userId", userId},
                   {"version", version},
                   {"identity", VeltoE2e::b64(identity).toStdString()},
                   {"signature", VeltoE2e::b64(signature).toStdString()}};
    object["devices"] = std::move(devicesJson);
    if (!retired.empty()) {
        Json retiredJson = Json::object();
        for (const auto& [id, keys] : retired) {
            Json list = Json::array();
            for (const auto& key : keys) list.push_back(VeltoE2e::b64(key).toStdString());
            retiredJson[id.toStdString()] = std::move(list);
        }
        object["retired"] = std::move(retiredJson);
    }
    return object;
}

bool SignedDeviceList::verifies(qint64 expectedUserId) const {
    // The list's own userId is what gets signed, so a valid list of another user would pass the
    // signature check; this comparison turns it away.
    if (userId != expectedUserId) return false;
    return VeltoE2e::verify(signedText(userId, version, devices, identity, retired), signature, identity);
}

QByteArray SignedDeviceList::signedText(qint64 userId, qint64 version, const PublicKeyMap& devices,
                                        const QByteArray& identity, const RetiredKeyMap& retired) {
    // The signed text names devices in UTF-16 code-unit order: std::map over QString iterates so,
    // and the retired devices, kept in the order they were added, are sorted for it.
    QStringList lines{QString::fromLatin1(labels::bytes(labels::deviceList)), QString::number(userId),
                      QString::number(version), VeltoE2e::b64(identity)};
    // A list for user 7, version 3 gives the label, "7", "3" and the identity on lines of their
    // own, then one "id key" line per device, then one "retired id key" line per retired key.
    for (const auto& [id, key] : devices) lines.append(id + QLatin1Char(' ') + VeltoE2e::b64(key));
    std::vector<const RetiredKeyMap::Entry*> sorted;
    for (const auto& entry : retired) sorted.push_back(&entry);
    // Sorts pointers, so the map keeps its own order. Only devices are sorted: the keys of one
    // device stay oldest first, and swapping two of them changes the signed text.
    std::sort(sorted.begin(), sorted.end(), [](const auto* x, const auto* y) { return x->first < y->first; });
    for (const auto* entry : sorted)
        for (const auto& key : entry->second)
            lines.append(QStringLiteral("retired ") + entry->first + QLatin1Char(' ') + VeltoE2e::b64(key));
    return lines.join(QLatin1Char('\n')).toUtf8();
}

}  // namespace velto
