// This device's group sender keys: made per group, handed to every device of the group in a
// "BWGKEY1 " message, renewed when the group's devices change; and the keys other devices send.
#include "e2e/src/device_keys.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

// Sees to it that this device has a sender key which the group's present devices were sent. A key
// younger than groupKeyReuse serves without asking for the group; an older one goes on if the set
// of device ids is the same and is replaced if it differs. keyStillHeldFor(a) follows the waits
// before the key is made and stored, so that nothing is kept for an account that left meanwhile.
QCoro::Task<> DeviceKeys::ensureGroupKey(qint64 a, qint64 groupId) {
    auto checking = check();
    co_await checking;
    keyStillHeldFor(a);
    const Timestamp now = Clock::nowUtc();
    auto current = groupSenders_.find(groupId);
    const qint64 reuse = std::chrono::seconds(groupKeyReuse).count();
    if (current != groupSenders_.end() && now < current->second.at.plusSeconds(reuse)) co_return;
    auto listing = groupDevices(groupId);
    const PublicKeyMap devices = co_await listing;
    keyStillHeldFor(a);
    std::set<QString> ids;
    for (const auto& [device, key] : devices) ids.insert(device);
    // Looked up again, since groupSenders_ may have changed during the wait and the earlier
    // iterator with it.
    current = groupSenders_.find(groupId);
    if (current != groupSenders_.end() && current->second.devices == ids) {
        current->second.at = Clock::nowUtc();
        co_return;
    }
    const NewGroupKey key = VeltoE2e::newGroupKey();
    const QString me = deviceId();
    Json message = Json::object();
    // takeGroupKey reads these four names on the receiving device, so both sides have to change
    // together.
    message["g"] = groupId;
    message["s"] = me.toStdString();
    message["i"] = key.keyId.toStdString();
    message["k"] = key.key.toStdString();
    const QString sealed = VeltoE2e::lockText(QString::fromUtf8(json::dump(message)), devices, sender());
    // The key is stored only after this post: if it throws, this device does not go on to seal
    // texts with a key the others never got.
    auto posting = calls_.postMessage(QStringLiteral("group:") + QString::number(groupId), groupKeyMagic + sealed);
    co_await posting;
    // Only the account that posted the key keeps it.
    keyStillHeldFor(a);
    // Group 12, device "34" and key id "ab" give the name "12.34.ab", the same form that
    // takeGroupKey builds.
    groupKeys_[QString::number(groupId) + u'.' + me + u'.' + key.keyId] = key.key;
    groupSenders_[groupId] = GroupSender{Clock::nowUtc(), ids, key.keyId, key.key};
    auto storing = keepGroupKeys();
    co_await storing;
}

QCoro::Task<PublicKeyMap> DeviceKeys::groupDevices(qint64 groupId) {
    auto fetching = calls_.group(groupId);
    const Json answer = co_await fetching;
    PublicKeyMap devices;
    if (auto members = json::list(answer, "members")) {
        for (const Json& member : *members) {
            if (!member.is_object() || json::text(member, "status") != u"member") continue;
            const Json* id = json::member(member, "userId");
            if (!id || !json::isInteger(*id)) continue;
            try {
                auto listing = verified(id->get<qint64>());
                if (auto list = co_await listing)
                    for (const auto& [device, key] : list->devices) devices[device] = key;
            } catch (const IdentityChanged&) {
                // Left out until the member's new key is accepted.
            }
        }
    }
    auto listingOwn = verified(signedIn().userId);
    if (auto own = co_await listingOwn)
        for (const auto& [device, key] : own->devices) devices[device] = key;
    // Put in last, so this device's present key wins over the one its list may name.
    if (devicePair_) devices[deviceId()] = devicePair_->publicKey();
    co_return devices;
}

QCoro::Task<> DeviceKeys::takeGroupKey(QString text, QString senderDevice) {
    try {
        auto decoded = json::parse(text.toUtf8());
        if (!decoded || !decoded->is_object()) throw std::runtime_error("not a JSON object");
        const auto group = json::integer(*decoded, "g");
        const auto device = json::optionalText(*decoded, "s");
        const auto keyId = json::optionalText(*decoded, "i");
        const auto key = json::optionalText(*decoded, "k");
        if (!group || !device || !keyId || !key) throw std::runtime_error("a member is missing");
        // A device may hand out keys under its own id only; otherwise it could overwrite the entry
        // of another device.
        if (*device != senderDevice) co_return;
        groupKeys_[QString::number(*group) + u'.' + *device + u'.' + *keyId] = *key;
        auto storing = keepGroupKeys();
        co_await storing;
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("group key: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> DeviceKeys::keepGroupKeys() {
    if (heldFor_ <= 0) co_return;
    Json stored = Json::object();
    for (const auto& [name, key] : groupKeys_) stored[name.toStdString()] = key.toStdString();
    auto writing = secureWrite(groupKeysKey(heldFor_), QString::fromUtf8(json::dump(stored)));
    co_await writing;
}

QCoro::Task<> DeviceKeys::readGroupKeys(qint64 a) {
    auto reading = secureText(groupKeysKey(a));
    const std::optional<QString> text = co_await reading;
    // Cleared before the text is checked, so a missing or broken text leaves the map empty instead
    // of holding the keys from before.
    groupKeys_.clear();
    if (!text) co_return;
    auto decoded = json::parse(text->toUtf8());
    if (!decoded || !decoded->is_object()) co_return;
    for (const auto& [name, key] : decoded->items())
        if (key.is_string()) groupKeys_[QString::fromStdString(name)] = json::toText(key);
}

void DeviceKeys::groupChanged(qint64 groupId) {
    auto current = groupSenders_.find(groupId);
    // The key itself stays. The blank stamp ends its reuse time, so the next ensureGroupKey asks
    // for the devices and renews the key only if they differ.
    if (current != groupSenders_.end()) current->second.at = Timestamp();
}

}  // namespace velto
