/*
 * Gives this device its key pair for the signed-in account and keeps the account's key bundle and
 * signed device list in step with it. watch() must come first; from then on each account change
 * runs check(), which loads or makes the pair, publishes it and settles the identity. devicePair_
 * and heldFor_ say which account's pair is in memory, checkedFor_ which account was settled in
 * full, and accountKeys_ holds the bundle. Other members' lists pass through verified(), which
 * compares them with what was seen before. The methods are coroutines, so this state can change
 * across a co_await and is tested again where that matters.
 */
#include "e2e/src/device_identity.h"

#include "e2e/src/device_keys_errors.h"
#include "e2e/src/velto_e2e.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <algorithm>

namespace velto {

// Starts no work: nothing runs until watch() supplies the account.
DeviceIdentity::DeviceIdentity(DeviceKeyStorage& storage, DeviceKeysCalls& calls, OpenedTexts& opened, GroupKeys& groups,
                               KeyManagerEvents& events)
    : storage_(storage), calls_(calls), opened_(opened), groups_(groups), events_(events),
      ready_(std::make_shared<Completion<>>()) {}

// Only the first call counts. The flag is set before accountChanged(), which does nothing without
// it.
void DeviceIdentity::watch(std::function<KeysAccount()> account) {
    if (watching_) return;
    watching_ = true;
    account_ = std::move(account);
    accountChanged();
}

void DeviceIdentity::accountChanged() {
    if (!watching_) return;
    events_.inBackground(QStringLiteral("device key"), [this] { return check(); });
}

// The decimal text of the id, the form in which bundles and device lists are keyed.
QString DeviceIdentity::deviceId() const { return QString::number(watchedAccount().deviceId); }

// Needs a pair in memory, because devicePair_ is dereferenced untested; waitForKey() throws when
// there is none.
LockSender DeviceIdentity::sender() const { return LockSender{watchedAccount().userId, deviceId(), *devicePair_}; }

// Reports only real changes, so the repeated calls while settling do not notify again.
void DeviceIdentity::setNeedsApproval(bool value) {
    if (needsApproval_ == value) return;
    needsApproval_ = value;
    events_.keysChanged();
}

void DeviceIdentity::setKeyProblem(std::optional<QString> value) {
    if (keyProblem_ == value) return;
    keyProblem_ = std::move(value);
    events_.keysChanged();
}

// An unfinished completion is left in place because callers may be waiting on it; only a finished
// one is replaced, so that the next account gets its own wait.
void DeviceIdentity::resetReady() {
    if (ready_->isCompleted()) ready_ = std::make_shared<Completion<>>();
}

QCoro::Task<> DeviceIdentity::ready() {
    // The local copy keeps this completion alive if resetReady() swaps the member during the wait.
    auto ready = ready_;
    auto waiting = ready->wait();
    co_await waiting;
}

// A missing or unreadable stored pair is replaced by a new one. It is written before it is
// returned, so a key is never published that a restart could not find again.
QCoro::Task<DeviceKeyPair> DeviceIdentity::keyPair(qint64 accountId) {
    auto reading = storage_.text(DeviceKeyStorage::pairKey(accountId));
    if (auto text = co_await reading) {
        if (auto pair = DeviceKeyPair::decode(*text)) co_return *pair;
    }
    DeviceKeyPair pair = DeviceKeyPair::generate();
    auto writing = storage_.write(DeviceKeyStorage::pairKey(accountId), pair.encode());
    co_await writing;
    co_return pair;
}

QCoro::Task<> DeviceIdentity::check() {
    const qint64 a = watchedAccount().userId;
    if (a > 0) {
        // Skips an account already settled and a check still running. The flag goes up before the
        // first co_await, so two checks cannot interleave; checkSignedIn handles its own
        // exceptions, so it also comes down after a failed check.
        if (a == checkedFor_ || checking_) co_return;
        checking_ = true;
        auto checkingNow = checkSignedIn(a);
        co_await checkingNow;
        checking_ = false;
    } else if (devicePair_) {
        forgetAccount();
    }
}

QCoro::Task<> DeviceIdentity::checkSignedIn(qint64 a) {
    try {
        auto making = keyPair(a);
        DeviceKeyPair pair = co_await making;
        // Only another account, or none held yet, reloads the bundle and group keys. A retry for
        // the same account goes on with what is in memory.
        if (a != heldFor_) {
            opened_.forgetOpened();
            deviceLists_.clear();
            auto reading = keptKeys(a);
            hold(co_await reading);
            auto readingGroups = groups_.readFor(a);
            co_await readingGroups;
        }
        // Set before publishing, so that the device can use its pair even when the calls below
        // fail.
        devicePair_ = pair;
        heldFor_ = a;
        // Device id and public key together, so a change of either publishes again. The note is
        // stored only after the call succeeded; a failed call is therefore repeated at the next
        // check.
        const QString published = deviceId() + u' ' + VeltoE2e::b64(pair.publicKey());
        auto readingPublished = storage_.text(DeviceKeyStorage::publishedKey(a));
        if (co_await readingPublished != published) {
            auto putting = calls_.putDeviceKey(VeltoE2e::b64(pair.publicKey()));
            co_await putting;
            auto writing = storage_.write(DeviceKeyStorage::publishedKey(a), published);
            co_await writing;
        }
        // Those waiting need the pair, not the identity, so they are released before the slower
        // settling.
        ready_->complete();
        auto settling = settleIdentity(pair, a);
        co_await settling;
        // Reached only when everything worked; after a failure the next check() starts over.
        checkedFor_ = a;
        setKeyProblem(std::nullopt);
    } catch (...) {
        const QString text = errorText(std::current_exception());
        debugLine(QStringLiteral("device key: ") + text);
        // A failure after the pair was set is only logged, because the device still has a usable
        // key. Completing ready_ here as well wakes the waiters, who then find out for themselves
        // whether there is a pair.
        if (!devicePair_ || heldFor_ != a) setKeyProblem(text);
        ready_->complete();
    }
}

// Clears what is held in memory and makes no storage call of its own, so the stored pair and
// bundle are found when the same account signs in again.
void DeviceIdentity::forgetAccount() {
    devicePair_.reset();
    heldFor_ = 0;
    hold(std::nullopt);
    groups_.clear();
    checkedFor_ = 0;
    setNeedsApproval(false);
    opened_.forgetOpened();
    deviceLists_.clear();
    resetReady();
    events_.keysChanged();
}

// Three cases: a stored bundle is brought in line with the list; a list without a bundle means
// that this device needs approval; with neither, this device founds the identity with list version
// 1.
QCoro::Task<> DeviceIdentity::settleIdentity(DeviceKeyPair pair, qint64 a) {
    auto readingKept = keptKeys(a);
    std::optional<AccountKeys> kept = co_await readingKept;
    auto readingList = readList(a);
    std::optional<SignedDeviceList> list = co_await readingList;
    if (kept) {
        auto settling = settleWithKept(*kept, list, pair);
        co_await settling;
    } else if (list) {
        setNeedsApproval(true);
    } else {
        // The bundle starts without devices; keep() adds this device's pair.
        AccountKeys bundle(DeviceKeyPair::generate(), {});
        auto putting = putList(bundle, {{deviceId(), pair.publicKey()}}, 1, std::nullopt);
        // When the list is not accepted, the new identity is dropped without being stored and the
        // device asks for approval instead.
        if (!co_await putting) {
            setNeedsApproval(true);
            co_return;
        }
        auto keeping = keep(a, bundle);
        co_await keeping;
        setNeedsApproval(false);
        events_.refreshBackupLater();
    }
}

QCoro::Task<> DeviceIdentity::settleWithKept(AccountKeys kept, std::optional<SignedDeviceList> list, DeviceKeyPair pair) {
    const QString me = deviceId();
    auto own = kept.devices().find(me);
    // A bundle that names this very pair, or none for this device, is held as it is. If it names
    // another pair, keep() makes the present one current, retires the old one and stores the
    // result.
    if (own == kept.devices().end() || own->second.publicKey() == pair.publicKey()) {
        hold(kept);
    } else {
        auto keeping = keep(heldFor_, kept);
        co_await keeping;
    }
    setNeedsApproval(false);
    // Read back because keep() may have added a retired pair that the list must carry too.
    const AccountKeys held = accountKeys_ ? *accountKeys_ : kept;
    bool publish = !list;
    // A list under another identity leaves `publish` false, so it is not overwritten from here.
    // Under the same identity it is published again when this device is missing, has another key,
    // or a retired key is not listed.
    if (list && list->identity == kept.identity().publicKey()) {
        auto listed = list->devices.find(me);
        publish = listed == list->devices.end() || listed->second != pair.publicKey() || listLacksRetired(*list, held);
    }
    if (!publish) co_return;
    PublicKeyMap devices = list ? list->devices : PublicKeyMap{};
    devices[me] = pair.publicKey();
    // Only this device's entry changes and the version goes up by one, so a list at version 4 is
    // followed by 5.
    auto putting = putList(held, devices, list ? list->version + 1 : 1, list);
    co_await putting;
    events_.refreshBackupLater();
}

QCoro::Task<bool> DeviceIdentity::putList(const AccountKeys& keys, PublicKeyMap devices, qint64 version,
                                      std::optional<SignedDeviceList> previous, bool reset) {
    // Retired keys come from the previous list first and are then filled up from the bundle.
    const RetiredKeyMap retired = withHeldRetired(SignedDeviceList::retiredAfter(previous, devices), keys, devices);
    const SignedDeviceList list =
        SignedDeviceList::create(devices, keys.identity(), retired, watchedAccount().userId, version);
    auto putting = calls_.putDeviceList(QString::fromUtf8(json::dump(list.toJson())), reset);
    const bool accepted = co_await putting;
    // The cached own list is dropped whatever the answer, so the next verified() fetches it.
    deviceLists_.erase(watchedAccount().userId);
    co_return accepted;
}

// Adds the bundle's retired public keys until the total over all devices reaches maxRetired. With
// one place left, just one more key goes in and the rest are left out.
RetiredKeyMap DeviceIdentity::withHeldRetired(RetiredKeyMap retired, const AccountKeys& keys,
                                          const PublicKeyMap& devices) {
    int count = 0;
    for (const auto& [device, keyList] : retired) count += int(keyList.size());
    for (const auto& [device, pairs] : keys.retired()) {
        for (const DeviceKeyPair& pair : pairs) {
            if (count >= SignedDeviceList::maxRetired) return retired;
            auto current = devices.find(device);
            // A key that is current for its device is not listed as retired too, and one already
            // listed is not repeated.
            if (current != devices.end() && current->second == pair.publicKey()) continue;
            auto& keyList = retired[device];
            if (std::find(keyList.begin(), keyList.end(), pair.publicKey()) != keyList.end()) continue;
            keyList.push_back(pair.publicKey());
            ++count;
        }
    }
    return retired;
}

// Uses the same two exceptions as withHeldRetired: a current key and a key already listed do not
// count as lacking. Change both methods together.
bool DeviceIdentity::listLacksRetired(const SignedDeviceList& list, const AccountKeys& keys) {
    for (const auto& [device, pairs] : keys.retired()) {
        auto current = list.devices.find(device);
        auto retired = list.retired.find(device);
        for (const DeviceKeyPair& pair : pairs) {
            if (current != list.devices.end() && current->second == pair.publicKey()) continue;
            if (retired != list.retired.end() &&
                std::find(retired->second.begin(), retired->second.end(), pair.publicKey()) != retired->second.end())
                continue;
            return true;
        }
    }
    return false;
}

QCoro::Task<std::optional<SignedDeviceList>> DeviceIdentity::readList(qint64 userId) {
    auto fetching = calls_.deviceList(userId);
    const Json answer = co_await fetching;
    const Json* text = json::member(answer, "list");
    if (!text || !text->is_string()) co_return std::nullopt;
    // The list arrives as a string that holds JSON itself, hence the second parse. A missing list,
    // an unreadable one and one that does not verify for this user all come back as none.
    auto decoded = json::parse(json::toText(*text).toUtf8());
    if (!decoded) co_return std::nullopt;
    auto list = SignedDeviceList::fromJson(*decoded);
    if (!list || !list->verifies(userId)) co_return std::nullopt;
    co_return list;
}

// The answer is cached for listReuse even when it is none, with its age counted from before the
// request.
QCoro::Task<std::optional<SignedDeviceList>> DeviceIdentity::verified(qint64 userId) {
    const Timestamp now = Clock::nowUtc();
    auto cached = deviceLists_.find(userId);
    if (cached != deviceLists_.end() &&
        now < cached->second.at.plusSeconds(std::chrono::seconds(listReuse).count()))
        co_return std::optional<SignedDeviceList>(cached->second.list);  // a copy: QCoro moves from lvalues
    auto reading = readList(userId);
    std::optional<SignedDeviceList> list = co_await reading;
    const qint64 own = watchedAccount().userId;
    if (userId == own) {
        // The own list counts only under the identity held here; without a bundle the answer is
        // none.
        if (!accountKeys_ || !list || list->identity != accountKeys_->identity().publicKey()) list.reset();
    } else if (list) {
        // Throws on a changed identity or an older version. Nothing is cached then, so the next
        // call checks again.
        auto checking = checkSeen(own, userId, *list);
        co_await checking;
    }
    deviceLists_[userId] = ListEntry{now, list};
    co_return list;
}

// The first identity seen for a member is recorded and becomes the measure for later lists. With
// version 4 recorded, a list at 3 throws, 4 passes without a write and 5 is recorded.
QCoro::Task<> DeviceIdentity::checkSeen(qint64 own, qint64 member, SignedDeviceList list) {
    const QString identity = VeltoE2e::b64(list.identity);
    const QString value = identity + u' ' + QString::number(list.version);
    auto reading = storage_.text(DeviceKeyStorage::seenKey(own, member));
    const std::optional<QString> seen = co_await reading;
    if (!seen) {
        auto writing = storage_.write(DeviceKeyStorage::seenKey(own, member), value);
        co_await writing;
        co_return;
    }
    const QStringList parts = seen->split(u' ');
    if (parts[0] != identity) {
        // The event fires once per member, the exception every time until acceptNewIdentity()
        // records the new identity.
        if (changedIdentities_.insert(member).second) events_.keysChanged();
        throw IdentityChanged();
    }
    bool ok = false;
    // A record without a readable version counts as 0.
    const qint64 seenVersion = parts.size() >= 2 ? parts[1].toLongLong(&ok) : 0;
    const qint64 highest = ok ? seenVersion : 0;
    if (list.version < highest) throw DeviceKeysError(QStringLiteral("An old list of their devices was given."));
    if (list.version == highest) co_return;
    auto writing = storage_.write(DeviceKeyStorage::seenKey(own, member), value);
    co_await writing;
}

QCoro::Task<> DeviceIdentity::keep(qint64 a, AccountKeys keys) {
    // Bundles are merged only under the same identity, with the given one winning; under a new
    // identity the held bundle is replaced.
    if (accountKeys_ && accountKeys_->identity().publicKey() == keys.identity().publicKey())
        keys = keys.mergedWith(*accountKeys_);
    // The pair in memory is added only if it belongs to this account.
    if (devicePair_ && heldFor_ == a) keys = keys.withDevice(deviceId(), *devicePair_);
    // Held in memory first and written last, so the keys are usable even if the write fails.
    // Opened texts and cached lists are dropped in between because they may rest on the keys held
    // before.
    hold(keys);
    auto storing = groups_.takeAll(keys.groups());
    co_await storing;
    opened_.forgetOpened();
    deviceLists_.clear();
    const QString stored = QString::fromLatin1(keys.encode().toBase64(QByteArray::Base64UrlEncoding));
    auto writing = storage_.write(DeviceKeyStorage::accountKey(a), stored);
    co_await writing;
}

void DeviceIdentity::hold(std::optional<AccountKeys> keys) {
    accountKeys_ = std::move(keys);
    if (accountKeys_) {
        const QByteArray identity = accountKeys_->identity().publicKey();
        // The own identity stands on both sides, so the code depends on the identity alone and not
        // on the device.
        checkCode_ = VeltoE2e::safetyNumber(identity, identity).left(23);
    } else {
        checkCode_.reset();
    }
    events_.keysChanged();
}

QCoro::Task<std::optional<AccountKeys>> DeviceIdentity::keptKeys(qint64 a) {
    auto reading = storage_.text(DeviceKeyStorage::accountKey(a));
    const std::optional<QString> text = co_await reading;
    if (!text) co_return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::Base64UrlEncoding |
                                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) co_return std::nullopt;
    co_return AccountKeys::decode(*decoded);
}

QCoro::Task<> DeviceIdentity::retryKey() {
    if (!watching_) co_return;
    // check() would skip an account already settled; a check still running is not doubled.
    checkedFor_ = 0;
    auto checking = check();
    co_await checking;
}

// Reads a fresh list, not the cached one, and records its identity and version over the old ones.
// Failed texts are forgotten so that they can be tried again with the accepted identity.
QCoro::Task<> DeviceIdentity::acceptNewIdentity(qint64 userId) {
    if (!watching_) co_return;
    auto reading = readList(userId);
    auto list = co_await reading;
    if (!list) co_return;
    auto writing = storage_.write(DeviceKeyStorage::seenKey(watchedAccount().userId, userId),
                               VeltoE2e::b64(list->identity) + u' ' + QString::number(list->version));
    co_await writing;
    deviceLists_.erase(userId);
    opened_.forgetFailures();
    if (changedIdentities_.erase(userId)) events_.keysChanged();
}

QCoro::Task<std::optional<QString>> DeviceIdentity::safetyNumberWith(qint64 userId) {
    if (!watching_ || !accountKeys_) co_return std::nullopt;
    std::optional<QByteArray> theirs;
    auto reading = storage_.text(DeviceKeyStorage::seenKey(watchedAccount().userId, userId));
    // The recorded identity comes first, so after a change the number still belongs to the old
    // identity until the new one is accepted. Without a record, verified() fetches the list and
    // records it.
    if (auto seen = co_await reading) {
        theirs = VeltoE2e::unb64(seen->split(u' ')[0]);
        if (!theirs) co_return std::nullopt;
    } else {
        auto fetching = verified(userId);
        auto list = co_await fetching;
        if (!list) co_return std::nullopt;
        theirs = list->identity;
    }
    // Tested again because the account may have been left during the waits.
    if (!accountKeys_) co_return std::nullopt;
    co_return VeltoE2e::safetyNumber(accountKeys_->identity().publicKey(), *theirs);
}

// Never returns normally: it starts a retry in the background and throws. A problem already
// recorded is kept, since it may say more than this general text.
void DeviceIdentity::noKey() {
    if (!keyProblem_) setKeyProblem(QStringLiteral("This device has no key yet."));
    events_.inBackground(QStringLiteral("device key"), [this] { return retryKey(); });
    throw DeviceKeysError(QStringLiteral("This device has no key yet."));
}

// After a switch of account, heldFor_ names the old one until the check has run, so the signed-in
// id alone does not prove that the pair fits.
bool DeviceIdentity::holdsKeysFor(qint64 a) const {
    return watching_ && a > 0 && watchedAccount().userId == a && heldFor_ == a && devicePair_;
}

// For use after a wait: returns while the key is still held, and otherwise tells a changed or
// missing sign-in from a missing key.
void DeviceIdentity::keyStillHeldFor(qint64 a) {
    if (holdsKeysFor(a)) return;
    if (!watching_ || a <= 0 || watchedAccount().userId != a) throw DeviceKeysError(QStringLiteral("Not signed in."));
    noKey();
}

QCoro::Task<> DeviceIdentity::waitForKey() {
    if (!watching_ || watchedAccount().userId <= 0) throw DeviceKeysError(QStringLiteral("Not signed in."));
    // Returns at once when another check is running; the wait on ready_, limited by keyWait,
    // covers that case.
    auto checking = check();
    co_await checking;
    if (!devicePair_) {
        auto ready = ready_;
        auto waiting = ready->wait(std::chrono::duration_cast<std::chrono::milliseconds>(keyWait));
        co_await waiting;
    }
    // A pair held for another account counts as no key.
    if (!devicePair_ || heldFor_ != watchedAccount().userId) noKey();
}

// Needs both a bundle and a pair in memory. Group keys come from groups_, which may have gained
// some since the bundle was last stored.
AccountKeys DeviceIdentity::bundleToHandOut() const {
    const AccountKeys withPair = accountKeys_->withDevice(deviceId(), *devicePair_);
    return AccountKeys(withPair.identity(), withPair.devices(), groups_.keys(), withPair.retired());
}

QCoro::Task<> DeviceIdentity::startWithNewKey() {
    const qint64 a = watching_ ? watchedAccount().userId : 0;
    if (a > 0) {
        if (accountKeys_ && devicePair_ && heldFor_ == a) {
            try {
                // The old pair goes into the stored bundle before it is removed, because texts
                // locked for it can be opened with nothing else. A failure here is logged and does
                // not stop the change.
                auto keeping = keep(a, accountKeys_->withDevice(deviceId(), *devicePair_));
                co_await keeping;
            } catch (const std::exception& e) {
                debugLine(QStringLiteral("old device key not kept: ") + QString::fromUtf8(e.what()));
            }
        }
        auto removingPair = storage_.remove(DeviceKeyStorage::pairKey(a));
        co_await removingPair;
        auto removingPublished = storage_.remove(DeviceKeyStorage::publishedKey(a));
        co_await removingPublished;
    }
    // With heldFor_ at 0 the check reloads the bundle, and with the stored pair gone keyPair()
    // makes a new one. settleWithKept() then sees that the bundle names the old pair and retires
    // it.
    devicePair_.reset();
    heldFor_ = 0;
    checkedFor_ = 0;
    auto checking = check();
    co_await checking;
}

QCoro::Task<> DeviceIdentity::startAgain() {
    if (!watching_ || !devicePair_) co_return;
    const qint64 a = watchedAccount().userId;
    // A new identity with no earlier device pairs; keep() does not merge it with the held bundle
    // because the identities differ.
    const AccountKeys bundle(DeviceKeyPair::generate(), {});
    auto reading = readList(a);
    const std::optional<SignedDeviceList> list = co_await reading;
    // The account may have been left during the read, and the next line dereferences the pair.
    if (!devicePair_) co_return;
    // The version continues from the existing list, so 6 is followed by 7, and that list's retired
    // keys are considered as well. This is the one call that sets `reset`.
    auto putting = putList(bundle, {{deviceId(), devicePair_->publicKey()}}, list ? list->version + 1 : 1, list, true);
    co_await putting;
    auto keeping = keep(a, bundle);
    co_await keeping;
    setNeedsApproval(false);
    events_.refreshBackupLater();
}

}  // namespace velto
