/*
 * Names the secure store's entries and passes reads, writes and removals on to it. A caller builds
 * a name with one of the static functions and hands it to text(), write() or remove(), which take
 * any name as it is.
 */
#include "e2e/src/device_key_storage.h"

#include "platform/src/secure_store.h"
#include "platform/src/secure_text.h"

namespace velto {

QCoro::Task<std::optional<QString>> DeviceKeyStorage::text(QString key) {
    auto reading = secureText(store_, key);
    co_return co_await reading;
}

QCoro::Task<> DeviceKeyStorage::write(QString key, QString value) {
    auto writing = store_.write(key, value);
    co_await writing;
}

QCoro::Task<> DeviceKeyStorage::remove(QString key) {
    auto removing = store_.remove(key);
    co_await removing;
}

QString DeviceKeyStorage::pairKey(qint64 a) { return QStringLiteral("velto_e2e.device_key.") + QString::number(a); }
QString DeviceKeyStorage::publishedKey(qint64 a) { return QStringLiteral("velto_e2e.published.") + QString::number(a); }
QString DeviceKeyStorage::accountKey(qint64 a) { return QStringLiteral("velto_e2e.account_keys.") + QString::number(a); }
QString DeviceKeyStorage::seenKey(qint64 a, qint64 member) {
    // The dot keeps the two numbers apart: account 1 with member 23 ends in "1.23", account 12
    // with member 3 in "12.3". Without it both would share one entry.
    return QStringLiteral("velto_e2e.seen.") + QString::number(a) + u'.' + QString::number(member);
}
QString DeviceKeyStorage::groupKeysKey(qint64 a) { return QStringLiteral("velto_e2e.group_keys.") + QString::number(a); }
QString DeviceKeyStorage::backupPinKey(qint64 a) { return QStringLiteral("velto_e2e.backup_pin.") + QString::number(a); }

}  // namespace velto
