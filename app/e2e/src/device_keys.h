#pragma once
// The one end-to-end key manager of the process. It seals every text that leaves for other
// devices (for members and for groups), pre-opens every sealed text that arrives in a service
// answer so that readers open them synchronously, and looks in the key backup for keys a
// sealed text needs. Its parts: this device's identity and the device lists, the group sender
// keys, the key backups and new-device approval. The message service, the chat engine, notes,
// calls and the encryption screens use it.
#include "e2e/src/account_keys.h"
#include "e2e/src/device_identity.h"
#include "e2e/src/device_key_pair.h"
#include "e2e/src/device_key_storage.h"
#include "e2e/src/device_keys_approval_code.h"
#include "e2e/src/device_keys_calls.h"
#include "e2e/src/device_keys_errors.h"
#include "e2e/src/group_keys.h"
#include "e2e/src/key_backups.h"
#include "e2e/src/key_manager_parts.h"
#include "e2e/src/lock_sender.h"
#include "e2e/src/new_device_approval.h"
#include "e2e/src/opened_texts.h"
#include "e2e/src/signed_device_list.h"
#include "e2e/src/velto_e2e.h"
#include "platform/src/json.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <QObject>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class SecureStore;

class DeviceKeys : public QObject, private KeyManagerEvents, private GroupKeysHost {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds groupKeyReuse{120};
    static constexpr int maxOpenedTexts = 4000;
    static constexpr int maxWaitingBodies = 500;

    static const QString lockedText;
    static const QString unprovedText;
    static const QString unapprovedText;
    static const QString groupKeyMagic;  // "BWGKEY1 "

    // Slots that start-up fills; an empty one leaves its part off.
    struct Hooks {
        // The signed-in member's login handle, which the default backup PIN is made of (none
        // without one).
        std::function<QCoro::Task<std::optional<QString>>()> loginHandleOfAccount;
        VELTO_HOOK_FIELDS(loginHandleOfAccount)
    };
    static inline Hooks hooks;

    DeviceKeys(SecureStore& store, DeviceKeysCalls& calls, QObject* parent = nullptr);
    ~DeviceKeys() override;

    // The manager of the process, made on first use over the process-wide secure storage and
    // its own service client; start-up points it at the account with identity().watch().
    static DeviceKeys& instance();

    // This device's identity and the device lists, the group keys, the key backups and the
    // approval of new devices.
    DeviceIdentity& identity() { return identity_; }
    const DeviceIdentity& identity() const { return identity_; }
    GroupKeys& groups() { return groups_; }
    KeyBackups& backups() { return backups_; }
    NewDeviceApproval& approval() { return approval_; }

    // Sealing and opening.
    // Finds the sealed texts in the value before it returns, so the value is only lent: an
    // answer may hold a friend's line of megabytes.
    QCoro::Task<> prepare(const Json& value);
    QString open(const QString& text, std::optional<qint64> from = std::nullopt) const;
    QString openWithin(const QString& line, std::optional<qint64> from = std::nullopt) const;
    static bool isUnreadable(const QString& text);
    QCoro::Task<QString> lockFor(qint64 userId, QString text);
    QCoro::Task<QString> lockForMany(QList<qint64> userIds, QString text);
    QCoro::Task<QString> lockForGroup(qint64 groupId, QString text);
    QCoro::Task<bool> canLockFor(qint64 userId);
    // Looks in the key backup for keys that texts waiting here need; how many opened.
    QCoro::Task<int> lookForKeys();
    // How many key searches opened texts late.
    int lateOpened() const { return lateOpened_; }

    // Work started without waiting (backup refreshes, key searches) that has not ended yet.
    int runningInBackground() const { return background_; }

signals:
    void changed();

private:
    struct Proof {
        std::optional<qint64> userId;
        QString failure;
    };

    // What the identity, the backups and the approvals tell the manager.
    void keysChanged() override { emit changed(); }
    void inBackground(const QString& area, std::function<QCoro::Task<>()> work) override;
    void refreshBackupLater() override;

    // What the group keys need of the identity and the store.
    QCoro::Task<> check() override { return identity_.check(); }
    void keyStillHeldFor(qint64 a) override { identity_.keyStillHeldFor(a); }
    QCoro::Task<PublicKeyMap> groupDevices(qint64 groupId) override;
    QString deviceId() const override { return identity_.deviceId(); }
    LockSender sender() const override { return identity_.sender(); }
    qint64 heldFor() const override { return identity_.heldFor(); }
    QCoro::Task<std::optional<QString>> readStoredGroupKeys(qint64 a) override;
    QCoro::Task<> writeStoredGroupKeys(qint64 a, QString value) override;

    std::optional<QString> unlock(const QString& sealed) const;
    QCoro::Task<Proof> provedSender(QString sealed);
    QCoro::Task<bool> prepareOne(QString sealed, bool groupKeyMessage);
    QCoro::Task<> fetchMissingKeys();
    QCoro::Task<> fetchMissingKeysNow();
    QCoro::Task<> openWaiting();

    DeviceKeyStorage storage_;
    DeviceKeysCalls& calls_;
    OpenedTexts opened_;
    GroupKeys groups_;
    DeviceIdentity identity_;
    KeyBackups backups_;
    NewDeviceApproval approval_;

    // The search for missing keys in the backup.
    Timestamp lastKeySearch_;
    std::shared_ptr<Completion<>> keySearch_;
    int keySearchFailures_ = 0;
    int openedBySearch_ = 0;
    int lateOpened_ = 0;

    int background_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace velto
