#pragma once
// The one end-to-end key manager of the process. It follows the signed-in account and keeps
// this device's key pair, the account's key bundle (when this device holds it), the account's
// signed device list and the lists of other members (trusted on first use, with a check against
// older versions). It seals every text that leaves for other devices (for members and for
// groups), pre-opens every sealed text that arrives in a service answer so that readers open
// them synchronously, hands out this device's group sender keys, keeps key backups and approves
// new devices of the account. The message service, the chat engine, notes, calls and the
// encryption screens use it.
#include "e2e/src/account_keys.h"
#include "e2e/src/device_key_pair.h"
#include "e2e/src/device_keys_approval_code.h"
#include "e2e/src/device_keys_calls.h"
#include "e2e/src/device_keys_errors.h"
#include "e2e/src/group_keys.h"
#include "e2e/src/opened_texts.h"
#include "e2e/src/lock_sender.h"
#include "e2e/src/signed_device_list.h"
#include "e2e/src/velto_e2e.h"
#include "platform/src/json.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>
#include <utility>

namespace velto {

class SecureStore;

// The signed-in device as the key manager needs it: user id 0 when nobody is signed in. The
// token is the one the manager's own service calls send.
struct KeysAccount {
    qint64 userId = 0;
    qint64 deviceId = 0;
    QString deviceToken;
};

struct KeyBackupState {
    bool kept = false;
    bool ownPin = false;
};

class DeviceKeys : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds listReuse{120};
    static constexpr std::chrono::seconds groupKeyReuse{120};
    static constexpr std::chrono::seconds keyWait{20};
    static constexpr int maxOpenedTexts = 4000;
    static constexpr int maxWaitingBodies = 500;
    static constexpr int maxDevices = 5;

    static const QString lockedText;
    static const QString unprovedText;
    static const QString unapprovedText;
    static const QString groupKeyMagic;  // "BWGKEY1 "

    DeviceKeys(SecureStore& store, DeviceKeysCalls& calls, QObject* parent = nullptr);
    ~DeviceKeys() override;

    // The manager of the process, made on first use over the process-wide secure storage and
    // its own service client; start-up points it at the account with watch().
    static DeviceKeys& instance();
    // Hook slot, filled at start-up: the signed-in member's login handle, which the default
    // backup PIN is made of (none without one).
    static std::function<QCoro::Task<std::optional<QString>>()> loginHandleOfAccount;

    // Starts following the account (once); `changed` of the account calls accountChanged().
    void watch(std::function<KeysAccount()> account);
    void accountChanged();
    KeysAccount watchedAccount() const { return signedIn(); }
    QCoro::Task<> ready();
    QCoro::Task<DeviceKeyPair> keyPair(qint64 accountId);
    QCoro::Task<> retryKey();
    QCoro::Task<> acceptNewIdentity(qint64 userId);
    QCoro::Task<std::optional<QString>> safetyNumberWith(qint64 userId);

    bool needsApproval() const { return needsApproval_; }
    const std::optional<QString>& keyProblem() const { return keyProblem_; }
    const std::set<qint64>& changedIdentities() const { return changedIdentities_; }
    const std::optional<QString>& checkCode() const { return checkCode_; }
    const std::optional<DeviceKeyPair>& devicePair() const { return devicePair_; }
    const std::optional<AccountKeys>& accountKeys() const { return accountKeys_; }
    int lateOpened() const { return lateOpened_; }

    // Sealing and opening.
    QCoro::Task<> prepare(Json value);
    QString open(const QString& text, std::optional<qint64> from = std::nullopt) const;
    QString openWithin(const QString& line, std::optional<qint64> from = std::nullopt) const;
    static bool isUnreadable(const QString& text);
    QCoro::Task<QString> lockFor(qint64 userId, QString text);
    QCoro::Task<QString> lockForMany(QList<qint64> userIds, QString text);
    QCoro::Task<QString> lockForGroup(qint64 groupId, QString text);
    QCoro::Task<bool> canLockFor(qint64 userId);
    QCoro::Task<int> lookForKeys();

    // Group keys.
    void groupChanged(qint64 groupId);
    const std::map<QString, QString>& groupKeys() const { return groups_.keys(); }

    // Backups and new-device approval.
    QCoro::Task<KeyBackupState> backupState();
    QCoro::Task<> saveBackup(QString pin, bool ownPin);
    QCoro::Task<bool> saveDefaultBackup();
    QCoro::Task<> refreshBackup();
    QCoro::Task<std::optional<QString>> restoreBackup(QString pin);
    QCoro::Task<std::optional<QString>> restoreDefaultBackup();
    QCoro::Task<bool> handleLocked();
    static QString defaultPin(qint64 accountId, const QString& loginHandle);
    std::optional<DeviceApprovalCode> approvalCode() const;
    QCoro::Task<std::optional<QString>> approve(QString code);
    QCoro::Task<bool> collect();
    QCoro::Task<> startWithNewKey();
    QCoro::Task<> startAgain();

    // Work started without waiting (backup refreshes, key searches) that has not ended yet.
    int runningInBackground() const { return background_; }

signals:
    void changed();

private:
    struct ListEntry {
        Timestamp at;
        std::optional<SignedDeviceList> list;
    };
    struct Proof {
        std::optional<qint64> userId;
        QString failure;
    };

    KeysAccount signedIn() const;
    QString deviceId() const;
    LockSender sender() const;
    void runInBackground(const QString& area, std::function<QCoro::Task<>()> work);
    void setNeedsApproval(bool value);
    void setKeyProblem(std::optional<QString> value);
    void resetReady();

    // Secure storage, read as the account reads it: a missing or blank value, "null",
    // "undefined" and a read error read as none.
    QCoro::Task<std::optional<QString>> secureText(QString key);
    QCoro::Task<> secureWrite(QString key, QString value);
    static QString pairKey(qint64 a);
    static QString publishedKey(qint64 a);
    static QString accountKey(qint64 a);
    static QString seenKey(qint64 a, qint64 member);
    static QString groupKeysKey(qint64 a);
    static QString backupPinKey(qint64 a);

    // Identity and device lists.
    QCoro::Task<> check();
    QCoro::Task<> checkSignedIn(qint64 a);
    void forgetAccount();
    QCoro::Task<> settleIdentity(DeviceKeyPair pair, qint64 a);
    QCoro::Task<> settleWithKept(AccountKeys kept, std::optional<SignedDeviceList> list, DeviceKeyPair pair);
    QCoro::Task<bool> putList(const AccountKeys& keys, PublicKeyMap devices, qint64 version,
                              std::optional<SignedDeviceList> previous, bool reset = false);
    QCoro::Task<std::optional<SignedDeviceList>> readList(qint64 userId);
    QCoro::Task<std::optional<SignedDeviceList>> verified(qint64 userId);
    QCoro::Task<> checkSeen(qint64 own, qint64 member, SignedDeviceList list);
    QCoro::Task<> keep(qint64 a, AccountKeys keys);
    void hold(std::optional<AccountKeys> keys);
    QCoro::Task<std::optional<AccountKeys>> keptKeys(qint64 a);
    static RetiredKeyMap withHeldRetired(RetiredKeyMap retired, const AccountKeys& keys, const PublicKeyMap& devices);
    static bool listLacksRetired(const SignedDeviceList& list, const AccountKeys& keys);
    AccountKeys bundleToHandOut() const;

    // Sealing and opening.
    QCoro::Task<> waitForKey();
    [[noreturn]] void noKey();
    // Whether account `a` is still the signed-in one and this device holds its key pair. Every
    // wait of a seal or an approval may end after a sign-out or a change of account, which
    // clears the pair, the bundle and the group keys.
    bool holdsKeysFor(qint64 a) const;
    // A seal goes on only while holdsKeysFor(a): else it fails as not signed in, or as a device
    // without a key when the account is the same.
    void keyStillHeldFor(qint64 a);
    std::optional<QString> unlock(const QString& sealed) const;
    QCoro::Task<Proof> provedSender(QString sealed);
    QCoro::Task<bool> prepareOne(QString sealed, bool groupKeyMessage);
    QCoro::Task<> fetchMissingKeys();
    QCoro::Task<> fetchMissingKeysNow();
    QCoro::Task<> openWaiting();

    // Group keys.
    GroupKeys::Engine groupKeysEngine();
    QCoro::Task<PublicKeyMap> groupDevices(qint64 groupId);

    // Backups and approval.
    QCoro::Task<std::optional<QString>> ownDefaultPin();
    QCoro::Task<std::optional<QString>> usablePin(bool ownPin);
    QCoro::Task<bool> approvedBy(const AccountKeys& bundle, const QString& sealed);

    SecureStore& store_;
    DeviceKeysCalls& calls_;
    std::function<KeysAccount()> account_;
    bool watching_ = false;
    bool checking_ = false;
    qint64 checkedFor_ = 0;
    std::optional<DeviceKeyPair> devicePair_;
    qint64 heldFor_ = 0;
    std::optional<AccountKeys> accountKeys_;
    std::shared_ptr<Completion<>> ready_;
    bool needsApproval_ = false;
    std::optional<QString> keyProblem_;
    std::set<qint64> changedIdentities_;
    std::optional<QString> checkCode_;
    std::map<qint64, ListEntry> deviceLists_;

    OpenedTexts opened_;
    Timestamp lastKeySearch_;
    std::shared_ptr<Completion<>> keySearch_;
    int keySearchFailures_ = 0;
    int openedBySearch_ = 0;
    int lateOpened_ = 0;

    GroupKeys groups_;

    int background_ = 0;
    std::shared_ptr<bool> alive_;
};

}  // namespace velto
