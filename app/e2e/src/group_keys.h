#pragma once
// The group sender keys of the signed-in account: this device's own per group, made anew when
// the group's devices change and handed to each of them in a "BWGKEY1 " message, and the keys
// other devices sent, kept in the secure store. The key manager (device_keys.h) owns it and
// gives it the identity work it needs as a GroupKeysHost.
#include "e2e/src/device_keys_calls.h"
#include "e2e/src/key_manager_parts.h"
#include "e2e/src/lock_sender.h"
#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>

namespace velto {

class GroupKeys {
public:
    GroupKeys(DeviceKeysCalls& calls, GroupKeysHost& host) : calls_(calls), host_(host) {}

    // Seals the text for the group with this device's sender key, made or renewed first; the
    // seals of one group wait for each other.
    QCoro::Task<QString> lock(qint64 a, qint64 groupId, QString text);
    // The key of a group sender's device, none when it is not here.
    std::optional<QString> keyOf(qint64 groupId, const QString& senderDevice, const QString& keyId) const;
    const std::map<QString, QString>& keys() const { return keys_; }

    // A "BWGKEY1 " message that device sent; one that does not read is a debug line.
    QCoro::Task<> take(QString text, QString senderDevice);
    // Keys that came with the account's bundle.
    QCoro::Task<> takeAll(std::map<QString, QString> keys);
    // Reads account `a`'s stored keys in place of the ones held; own sender keys start again.
    QCoro::Task<> readFor(qint64 a);
    // The group's devices are checked again on its next seal.
    void changed(qint64 groupId);
    void clear();

private:
    struct Sender {
        Timestamp at;
        std::set<QString> devices;
        QString id;
        QString key;
    };

    QCoro::Task<> ensure(qint64 a, qint64 groupId);
    QCoro::Task<> keep();

    DeviceKeysCalls& calls_;
    GroupKeysHost& host_;
    std::map<QString, QString> keys_;
    std::map<qint64, Sender> senders_;
    std::map<qint64, std::shared_ptr<Completion<>>> checks_;
};

}  // namespace velto
