/*
 * Keeps one sender key per group for this device, plus every key known by group, device and key
 * id. A seal first runs `ensure`, which reuses the current key or makes a new one and posts it to
 * the group's devices; received keys come in through `take` and `takeAll`. Changes to the key map
 * are followed by `keep`, which writes the whole map to storage. Account `a` is checked again
 * after waits, because the signed-in account can change while a coroutine is suspended.
 */
#include "e2e/src/group_keys.h"

#include "e2e/src/device_keys.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

namespace velto {

QCoro::Task<QString> GroupKeys::lock(qint64 a, qint64 groupId, QString text) {
    auto previous = checks_[groupId];
    auto mine = std::make_shared<Completion<>>();
    // Replaced before the first wait, so calls form a chain: with seals A, B and C of one group, B
    // waits for A and C waits for B, not for A.
    checks_[groupId] = mine;
    if (previous) {
        try {
            auto settled = previous->wait();
            co_await settled;
        } catch (...) {
            // Only that it settled matters here.
        }
    }
    try {
        auto ensuring = ensure(a, groupId);
        co_await ensuring;
        // Released before the text is sealed: the next caller then runs its own `ensure` and
        // normally finds the key just made. A failed check is passed on too, but the waiter
        // swallows it and tries for itself.
        mine->complete();
    } catch (...) {
        mine->fail(std::current_exception());
        throw;
    }
    host_.keyStillHeldFor(a);
    const Sender& key = senders_.at(groupId);
    co_return VeltoE2e::lockGroup(text, groupId, key.key, key.id, host_.sender());
}

std::optional<QString> GroupKeys::keyOf(qint64 groupId, const QString& senderDevice, const QString& keyId) const {
    auto key = keys_.find(QString::number(groupId) + u'.' + senderDevice + u'.' + keyId);
    if (key == keys_.end()) return std::nullopt;
    return key->second;
}

QCoro::Task<> GroupKeys::ensure(qint64 a, qint64 groupId) {
    auto checking = host_.check();
    co_await checking;
    host_.keyStillHeldFor(a);
    const Timestamp now = Clock::nowUtc();
    auto current = senders_.find(groupId);
    const qint64 reuse = std::chrono::seconds(DeviceKeys::groupKeyReuse).count();
    // Within the reuse time the group's devices are not even asked for.
    if (current != senders_.end() && now < current->second.at.plusSeconds(reuse)) co_return;
    auto listing = host_.groupDevices(groupId);
    const PublicKeyMap devices = co_await listing;
    host_.keyStillHeldFor(a);
    std::set<QString> ids;
    for (const auto& [device, key] : devices) ids.insert(device);
    // Looked up again because `clear` or `readFor` may have emptied the map during the waits,
    // which would leave the earlier iterator dangling.
    current = senders_.find(groupId);
    // Same devices, same key: only its time is renewed. One device added or gone makes a new key.
    if (current != senders_.end() && current->second.devices == ids) {
        current->second.at = Clock::nowUtc();
        co_return;
    }
    const NewGroupKey key = VeltoE2e::newGroupKey();
    const QString me = host_.deviceId();
    Json message = Json::object();
    message["g"] = groupId;
    message["s"] = me.toStdString();
    message["i"] = key.keyId.toStdString();
    message["k"] = key.key.toStdString();
    const QString sealed = VeltoE2e::lockText(QString::fromUtf8(json::dump(message)), devices, host_.sender());
    // Posted before anything is recorded, so if this throws, no sender key is left that the other
    // devices never received.
    auto posting = calls_.postMessage(QStringLiteral("group:") + QString::number(groupId), DeviceKeys::groupKeyMagic + sealed);
    co_await posting;
    // Only the account that posted the key keeps it.
    host_.keyStillHeldFor(a);
    keys_[QString::number(groupId) + u'.' + me + u'.' + key.keyId] = key.key;
    senders_[groupId] = Sender{Clock::nowUtc(), ids, key.keyId, key.key};
    auto storing = keep();
    co_await storing;
}

QCoro::Task<> GroupKeys::take(QString text, QString senderDevice) {
    try {
        auto decoded = json::parse(text.toUtf8());
        if (!decoded || !decoded->is_object()) throw std::runtime_error("not a JSON object");
        const auto group = json::integer(*decoded, "g");
        const auto device = json::optionalText(*decoded, "s");
        const auto keyId = json::optionalText(*decoded, "i");
        const auto key = json::optionalText(*decoded, "k");
        if (!group || !device || !keyId || !key) throw std::runtime_error("a member is missing");
        // The key is filed under the device named in the message, so a device can only supply keys
        // under its own id.
        if (*device != senderDevice) co_return;
        keys_[QString::number(*group) + u'.' + *device + u'.' + *keyId] = *key;
        auto storing = keep();
        co_await storing;
    } catch (const std::exception& e) {
        debugLine(QStringLiteral("group key: ") + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<> GroupKeys::takeAll(std::map<QString, QString> keys) {
    if (keys.empty()) co_return;
    for (const auto& [name, key] : keys) keys_[name] = key;
    auto storing = keep();
    co_await storing;
}

QCoro::Task<> GroupKeys::keep() {
    const qint64 heldFor = host_.heldFor();
    // With no account to store for, the keys stay in memory only.
    if (heldFor <= 0) co_return;
    Json stored = Json::object();
    for (const auto& [name, key] : keys_) stored[name.toStdString()] = key.toStdString();
    auto writing = host_.writeStoredGroupKeys(heldFor, QString::fromUtf8(json::dump(stored)));
    co_await writing;
}

QCoro::Task<> GroupKeys::readFor(qint64 a) {
    auto reading = host_.readStoredGroupKeys(a);
    const std::optional<QString> text = co_await reading;
    // Cleared only after the read has succeeded; missing or unreadable text then leaves the map
    // empty.
    keys_.clear();
    if (text) {
        auto decoded = json::parse(text->toUtf8());
        if (decoded && decoded->is_object()) {
            for (const auto& [name, key] : decoded->items())
                if (key.is_string()) keys_[QString::fromStdString(name)] = json::toText(key);
        }
    }
    senders_.clear();
}

void GroupKeys::changed(qint64 groupId) {
    auto current = senders_.find(groupId);
    // The device set and key stay, so `ensure` can keep using them if the devices turn out
    // unchanged.
    if (current != senders_.end()) current->second.at = Timestamp();
}

void GroupKeys::clear() {
    keys_.clear();
    senders_.clear();
}

}  // namespace velto
