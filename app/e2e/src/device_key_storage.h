#pragma once
// The key manager's entries in the secure store, per account: this device's key pair and the
// key it last published, the account's key bundle, the identities seen of other members, the
// group keys and an own backup PIN. Read as the account reads the store: a missing or blank
// value, "null", "undefined" and a read error read as none.
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class SecureStore;

class DeviceKeyStorage {
public:
    explicit DeviceKeyStorage(SecureStore& store) : store_(store) {}

    QCoro::Task<std::optional<QString>> text(QString key);
    QCoro::Task<> write(QString key, QString value);
    QCoro::Task<> remove(QString key);

    static QString pairKey(qint64 a);
    static QString publishedKey(qint64 a);
    static QString accountKey(qint64 a);
    static QString seenKey(qint64 a, qint64 member);
    static QString groupKeysKey(qint64 a);
    static QString backupPinKey(qint64 a);

private:
    SecureStore& store_;
};

}  // namespace velto
