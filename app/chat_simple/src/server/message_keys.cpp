/*
 * Forwards the sealing and opening of message texts to DeviceKeys, adding no checks or state, so
 * failures there reach the caller as they are.
 */
#include "chat_simple/src/server/message_keys.h"

#include "e2e/src/device_keys.h"

namespace velto {

QCoro::Task<QString> DeviceKeysSeal::lockFor(qint64 userId, QString text) {
    auto locking = keys_.lockFor(userId, std::move(text));
    co_return co_await locking;
}

QCoro::Task<QString> DeviceKeysSeal::lockForGroup(qint64 groupId, QString text) {
    auto locking = keys_.lockForGroup(groupId, std::move(text));
    co_return co_await locking;
}

QString DeviceKeysSeal::open(const QString& text, std::optional<qint64> from) const { return keys_.open(text, from); }

QString DeviceKeysSeal::openWithin(const QString& line, std::optional<qint64> from) const {
    return keys_.openWithin(line, from);
}

// Asks a static function of DeviceKeys, so the answer depends on the text and not on keys_.
bool DeviceKeysSeal::isUnreadable(const QString& text) const { return DeviceKeys::isUnreadable(text); }

}  // namespace velto
