#pragma once
// This device's identity within the signed-in account: its key pair, the account's key bundle
// when this device holds it, the account's signed device list and the lists of other members
// (trusted on first use, with a check against older versions). It follows the account, settles
// whether this device still waits for approval, and starts over with a new key or a new
// bundle. The key manager (device_keys.h) owns it; sealing, backups and approvals work on it.
#include "e2e/src/account_keys.h"
#include "e2e/src/device_key_pair.h"
#include "e2e/src/device_key_storage.h"
#include "e2e/src/device_keys_calls.h"
#include "e2e/src/group_keys.h"
#include "e2e/src/key_manager_parts.h"
#include "e2e/src/lock_sender.h"
#include "e2e/src/opened_texts.h"
#include "e2e/src/signed_device_list.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timestamp.h"

#include <QString>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <set>

namespace velto {

// The signed-in device as the key manager needs it: user id 0 when nobody is signed in. The
// token is the one the manager's own service calls send.
struct KeysAccount {
    qint64 userId = 0;
    qint64 deviceId = 0;
    QString deviceToken;
};

class DeviceIdentity {
public:
    static constexpr std::chrono::seconds listReuse{120};
    static constexpr std::chrono::seconds keyWait{20};
    // What backups and approvals answer on a device that cannot do them yet.
    static inline const QString signInFirst = QStringLiteral("Sign in first.");
    static inline const QString approvedFirst = QStringLiteral("This device has to be approved first.");

    DeviceIdentity(DeviceKeyStorage& storage, DeviceKeysCalls& calls, OpenedTexts& opened, GroupKeys& groups,
                   KeyManagerEvents& events);

    // Starts following the account (once); `changed` of the account calls accountChanged().
    void watch(std::function<KeysAccount()> account);
    void accountChanged();
    bool watching() const { return watching_; }
    KeysAccount watchedAccount() const { return account_ ? account_() : KeysAccount{}; }
    // Ends once the first check of the signed-in account is over.
    QCoro::Task<> ready();
    QCoro::Task<DeviceKeyPair> keyPair(qint64 accountId);
    QCoro::Task<> retryKey();
    QCoro::Task<> acceptNewIdentity(qint64 userId);
    QCoro::Task<std::optional<QString>> safetyNumberWith(qint64 userId);
    // A new key pair for this device, keeping the old one among the account's retired keys.
    QCoro::Task<> startWithNewKey();
    // A new key bundle for the account, with this device as its only one.
    QCoro::Task<> startAgain();

    bool needsApproval() const { return needsApproval_; }
    const std::optional<QString>& keyProblem() const { return keyProblem_; }
    const std::set<qint64>& changedIdentities() const { return changedIdentities_; }
    const std::optional<QString>& checkCode() const { return checkCode_; }
    const std::optional<DeviceKeyPair>& devicePair() const { return devicePair_; }
    const std::optional<AccountKeys>& accountKeys() const { return accountKeys_; }
    // The account whose keys are held, 0 for none.
    qint64 heldFor() const { return heldFor_; }

    // What sealing, backups and approvals work with.
    QString deviceId() const;
    LockSender sender() const;
    QCoro::Task<> check();
    // Whether account `a` is still the signed-in one and this device holds its key pair. Every
    // wait of a seal or an approval may end after a sign-out or a change of account, which
    // clears the pair, the bundle and the group keys.
    bool holdsKeysFor(qint64 a) const;
    // A seal goes on only while holdsKeysFor(a): else it fails as not signed in, or as a device
    // without a key when the account is the same.
    void keyStillHeldFor(qint64 a);
    QCoro::Task<> waitForKey();
    void setNeedsApproval(bool value);
    // The member's list as the service gives it, when it verifies.
    QCoro::Task<std::optional<SignedDeviceList>> readList(qint64 userId);
    // The member's list, checked against what was seen of them; reused for a while.
    QCoro::Task<std::optional<SignedDeviceList>> verified(qint64 userId);
    void forgetList(qint64 userId) { deviceLists_.erase(userId); }
    QCoro::Task<bool> putList(const AccountKeys& keys, PublicKeyMap devices, qint64 version,
                              std::optional<SignedDeviceList> previous, bool reset = false);
    // Holds and stores the account's bundle, merged with the one held.
    QCoro::Task<> keep(qint64 a, AccountKeys keys);
    // The bundle with this device's pair and the group keys, as it goes to another device.
    AccountKeys bundleToHandOut() const;

private:
    struct ListEntry {
        Timestamp at;
        std::optional<SignedDeviceList> list;
    };

    [[noreturn]] void noKey();
    void setKeyProblem(std::optional<QString> value);
    void resetReady();
    QCoro::Task<> checkSignedIn(qint64 a);
    void forgetAccount();
    QCoro::Task<> settleIdentity(DeviceKeyPair pair, qint64 a);
    QCoro::Task<> settleWithKept(AccountKeys kept, std::optional<SignedDeviceList> list, DeviceKeyPair pair);
    QCoro::Task<> checkSeen(qint64 own, qint64 member, SignedDeviceList list);
    void hold(std::optional<AccountKeys> keys);
    QCoro::Task<std::optional<AccountKeys>> keptKeys(qint64 a);
    static RetiredKeyMap withHeldRetired(RetiredKeyMap retired, const AccountKeys& keys, const PublicKeyMap& devices);
    static bool listLacksRetired(const SignedDeviceList& list, const AccountKeys& keys);

    DeviceKeyStorage& storage_;
    DeviceKeysCalls& calls_;
    OpenedTexts& opened_;
    GroupKeys& groups_;
    KeyManagerEvents& events_;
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
};

}  // namespace velto
