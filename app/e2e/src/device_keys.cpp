// Life cycle, this device's identity, the account's device list and other members' lists.
#include "e2e/src/device_keys.h"

#include "platform/src/secure_store.h"
#include "platform/src/secure_text.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <algorithm>

namespace velto {

const QString DeviceKeys::lockedText =
    QStringLiteral("🔒 Locked for your other devices: it cannot be opened on this one.");
const QString DeviceKeys::unprovedText =
    QStringLiteral("⚠️ This message couldn't be proved to come from its sender, so it isn't shown.");
const QString DeviceKeys::unapprovedText = QStringLiteral(
    "⚠️ Sent from a device its sender hasn't approved yet, so it isn't shown. They approve it from their other "
    "device (Settings › Encryption › Approve a new device).");
const QString DeviceKeys::groupKeyMagic = QStringLiteral("BWGKEY1 ");

DeviceKeys::DeviceKeys(SecureStore& store, DeviceKeysCalls& calls, QObject* parent)
    : QObject(parent), store_(store), calls_(calls), ready_(std::make_shared<Completion<>>()),
      opened_(maxOpenedTexts, maxWaitingBodies, lockedText, unprovedText), groups_(calls, groupKeysEngine()),
      alive_(std::make_shared<bool>(true)) {}

GroupKeys::Engine DeviceKeys::groupKeysEngine() {
    GroupKeys::Engine engine;
    engine.check = [this] { return check(); };
    engine.keyStillHeldFor = [this](qint64 a) { keyStillHeldFor(a); };
    engine.devices = [this](qint64 groupId) { return groupDevices(groupId); };
    engine.deviceId = [this] { return deviceId(); };
    engine.sender = [this] { return sender(); };
    engine.heldFor = [this] { return heldFor_; };
    engine.readStored = [this](qint64 a) { return secureText(groupKeysKey(a)); };
    engine.writeStored = [this](qint64 a, QString value) { return secureWrite(groupKeysKey(a), std::move(value)); };
    return engine;
}

DeviceKeys::~DeviceKeys() { *alive_ = false; }

void DeviceKeys::watch(std::function<KeysAccount()> account) {
    if (watching_) return;
    watching_ = true;
    account_ = std::move(account);
    accountChanged();
}

void DeviceKeys::accountChanged() {
    if (!watching_) return;
    runInBackground(QStringLiteral("device key"), [this] { return check(); });
}

KeysAccount DeviceKeys::signedIn() const { return account_ ? account_() : KeysAccount{}; }

QString DeviceKeys::deviceId() const { return QString::number(signedIn().deviceId); }

LockSender DeviceKeys::sender() const { return LockSender{signedIn().userId, deviceId(), *devicePair_}; }

void DeviceKeys::runInBackground(const QString& area, std::function<QCoro::Task<>()> work) {
    ++background_;
    auto alive = alive_;
    auto run = [](DeviceKeys* self, std::shared_ptr<bool> alive, QString area,
                  std::function<QCoro::Task<>()> work) -> QCoro::Task<> {
        try {
            auto task = work();
            co_await task;
        } catch (...) {
            debugLine(area + QStringLiteral(": ") + errorText(std::current_exception()));
        }
        if (*alive) --self->background_;
    };
    startTask(area, run(this, std::move(alive), area, std::move(work)));
}

void DeviceKeys::setNeedsApproval(bool value) {
    if (needsApproval_ == value) return;
    needsApproval_ = value;
    emit changed();
}

void DeviceKeys::setKeyProblem(std::optional<QString> value) {
    if (keyProblem_ == value) return;
    keyProblem_ = std::move(value);
    emit changed();
}

void DeviceKeys::resetReady() {
    if (ready_->isCompleted()) ready_ = std::make_shared<Completion<>>();
}

QCoro::Task<> DeviceKeys::ready() {
    auto ready = ready_;
    auto waiting = ready->wait();
    co_await waiting;
}

QCoro::Task<std::optional<QString>> DeviceKeys::secureText(QString key) {
    auto reading = velto::secureText(store_, key);
    co_return co_await reading;
}

QCoro::Task<> DeviceKeys::secureWrite(QString key, QString value) {
    auto writing = store_.write(key, value);
    co_await writing;
}

QString DeviceKeys::pairKey(qint64 a) { return QStringLiteral("velto_e2e.device_key.") + QString::number(a); }
QString DeviceKeys::publishedKey(qint64 a) { return QStringLiteral("velto_e2e.published.") + QString::number(a); }
QString DeviceKeys::accountKey(qint64 a) { return QStringLiteral("velto_e2e.account_keys.") + QString::number(a); }
QString DeviceKeys::seenKey(qint64 a, qint64 member) {
    return QStringLiteral("velto_e2e.seen.") + QString::number(a) + u'.' + QString::number(member);
}
QString DeviceKeys::groupKeysKey(qint64 a) { return QStringLiteral("velto_e2e.group_keys.") + QString::number(a); }
QString DeviceKeys::backupPinKey(qint64 a) { return QStringLiteral("velto_e2e.backup_pin.") + QString::number(a); }

QCoro::Task<DeviceKeyPair> DeviceKeys::keyPair(qint64 accountId) {
    auto reading = secureText(pairKey(accountId));
    if (auto text = co_await reading) {
        if (auto pair = DeviceKeyPair::decode(*text)) co_return *pair;
    }
    DeviceKeyPair pair = DeviceKeyPair::generate();
    auto writing = secureWrite(pairKey(accountId), pair.encode());
    co_await writing;
    co_return pair;
}

QCoro::Task<> DeviceKeys::check() {
    const qint64 a = signedIn().userId;
    if (a > 0) {
        if (a == checkedFor_ || checking_) co_return;
        checking_ = true;
        auto checkingNow = checkSignedIn(a);
        co_await checkingNow;
        checking_ = false;
    } else if (devicePair_) {
        forgetAccount();
    }
}

QCoro::Task<> DeviceKeys::checkSignedIn(qint64 a) {
    try {
        auto making = keyPair(a);
        DeviceKeyPair pair = co_await making;
        if (a != heldFor_) {
            opened_.forgetOpened();
            deviceLists_.clear();
            auto reading = keptKeys(a);
            hold(co_await reading);
            auto readingGroups = groups_.readFor(a);
            co_await readingGroups;
        }
        devicePair_ = pair;
        heldFor_ = a;
        const QString published = deviceId() + u' ' + VeltoE2e::b64(pair.publicKey());
        auto readingPublished = secureText(publishedKey(a));
        if (co_await readingPublished != published) {
            auto putting = calls_.putDeviceKey(VeltoE2e::b64(pair.publicKey()));
            co_await putting;
            auto writing = secureWrite(publishedKey(a), published);
            co_await writing;
        }
        ready_->complete();
        auto settling = settleIdentity(pair, a);
        co_await settling;
        checkedFor_ = a;
        setKeyProblem(std::nullopt);
    } catch (...) {
        const QString text = errorText(std::current_exception());
        debugLine(QStringLiteral("device key: ") + text);
        if (!devicePair_ || heldFor_ != a) setKeyProblem(text);
        ready_->complete();
    }
}

void DeviceKeys::forgetAccount() {
    devicePair_.reset();
    heldFor_ = 0;
    hold(std::nullopt);
    groups_.clear();
    checkedFor_ = 0;
    setNeedsApproval(false);
    opened_.forgetOpened();
    deviceLists_.clear();
    resetReady();
    emit changed();
}

QCoro::Task<> DeviceKeys::settleIdentity(DeviceKeyPair pair, qint64 a) {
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
        AccountKeys bundle(DeviceKeyPair::generate(), {});
        auto putting = putList(bundle, {{deviceId(), pair.publicKey()}}, 1, std::nullopt);
        if (!co_await putting) {
            setNeedsApproval(true);
            co_return;
        }
        auto keeping = keep(a, bundle);
        co_await keeping;
        setNeedsApproval(false);
        runInBackground(QStringLiteral("key backup"), [this] { return refreshBackup(); });
    }
}

QCoro::Task<> DeviceKeys::settleWithKept(AccountKeys kept, std::optional<SignedDeviceList> list, DeviceKeyPair pair) {
    const QString me = deviceId();
    auto own = kept.devices().find(me);
    if (own == kept.devices().end() || own->second.publicKey() == pair.publicKey()) {
        hold(kept);
    } else {
        auto keeping = keep(heldFor_, kept);
        co_await keeping;
    }
    setNeedsApproval(false);
    const AccountKeys held = accountKeys_ ? *accountKeys_ : kept;
    bool publish = !list;
    if (list && list->identity == kept.identity().publicKey()) {
        auto listed = list->devices.find(me);
        publish = listed == list->devices.end() || listed->second != pair.publicKey() || listLacksRetired(*list, held);
    }
    if (!publish) co_return;
    PublicKeyMap devices = list ? list->devices : PublicKeyMap{};
    devices[me] = pair.publicKey();
    auto putting = putList(held, devices, list ? list->version + 1 : 1, list);
    co_await putting;
    runInBackground(QStringLiteral("key backup"), [this] { return refreshBackup(); });
}

QCoro::Task<bool> DeviceKeys::putList(const AccountKeys& keys, PublicKeyMap devices, qint64 version,
                                      std::optional<SignedDeviceList> previous, bool reset) {
    const RetiredKeyMap retired = withHeldRetired(SignedDeviceList::retiredAfter(previous, devices), keys, devices);
    const SignedDeviceList list =
        SignedDeviceList::create(devices, keys.identity(), retired, signedIn().userId, version);
    auto putting = calls_.putDeviceList(QString::fromUtf8(json::dump(list.toJson())), reset);
    const bool accepted = co_await putting;
    deviceLists_.erase(signedIn().userId);
    co_return accepted;
}

RetiredKeyMap DeviceKeys::withHeldRetired(RetiredKeyMap retired, const AccountKeys& keys,
                                          const PublicKeyMap& devices) {
    int count = 0;
    for (const auto& [device, keyList] : retired) count += int(keyList.size());
    for (const auto& [device, pairs] : keys.retired()) {
        for (const DeviceKeyPair& pair : pairs) {
            if (count >= SignedDeviceList::maxRetired) return retired;
            auto current = devices.find(device);
            if (current != devices.end() && current->second == pair.publicKey()) continue;
            auto& keyList = retired[device];
            if (std::find(keyList.begin(), keyList.end(), pair.publicKey()) != keyList.end()) continue;
            keyList.push_back(pair.publicKey());
            ++count;
        }
    }
    return retired;
}

bool DeviceKeys::listLacksRetired(const SignedDeviceList& list, const AccountKeys& keys) {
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

QCoro::Task<std::optional<SignedDeviceList>> DeviceKeys::readList(qint64 userId) {
    auto fetching = calls_.deviceList(userId);
    const Json answer = co_await fetching;
    const Json* text = json::member(answer, "list");
    if (!text || !text->is_string()) co_return std::nullopt;
    auto decoded = json::parse(json::toText(*text).toUtf8());
    if (!decoded) co_return std::nullopt;
    auto list = SignedDeviceList::fromJson(*decoded);
    if (!list || !list->verifies(userId)) co_return std::nullopt;
    co_return list;
}

QCoro::Task<std::optional<SignedDeviceList>> DeviceKeys::verified(qint64 userId) {
    const Timestamp now = Clock::nowUtc();
    auto cached = deviceLists_.find(userId);
    if (cached != deviceLists_.end() &&
        now < cached->second.at.plusSeconds(std::chrono::seconds(listReuse).count()))
        co_return std::optional<SignedDeviceList>(cached->second.list);  // a copy: QCoro moves from lvalues
    auto reading = readList(userId);
    std::optional<SignedDeviceList> list = co_await reading;
    const qint64 own = signedIn().userId;
    if (userId == own) {
        if (!accountKeys_ || !list || list->identity != accountKeys_->identity().publicKey()) list.reset();
    } else if (list) {
        auto checking = checkSeen(own, userId, *list);
        co_await checking;
    }
    deviceLists_[userId] = ListEntry{now, list};
    co_return list;
}

QCoro::Task<> DeviceKeys::checkSeen(qint64 own, qint64 member, SignedDeviceList list) {
    const QString identity = VeltoE2e::b64(list.identity);
    const QString value = identity + u' ' + QString::number(list.version);
    auto reading = secureText(seenKey(own, member));
    const std::optional<QString> seen = co_await reading;
    if (!seen) {
        auto writing = secureWrite(seenKey(own, member), value);
        co_await writing;
        co_return;
    }
    const QStringList parts = seen->split(u' ');
    if (parts[0] != identity) {
        if (changedIdentities_.insert(member).second) emit changed();
        throw IdentityChanged();
    }
    bool ok = false;
    const qint64 seenVersion = parts.size() >= 2 ? parts[1].toLongLong(&ok) : 0;
    const qint64 highest = ok ? seenVersion : 0;
    if (list.version < highest) throw DeviceKeysError(QStringLiteral("An old list of their devices was given."));
    if (list.version == highest) co_return;
    auto writing = secureWrite(seenKey(own, member), value);
    co_await writing;
}

QCoro::Task<> DeviceKeys::keep(qint64 a, AccountKeys keys) {
    if (accountKeys_ && accountKeys_->identity().publicKey() == keys.identity().publicKey())
        keys = keys.mergedWith(*accountKeys_);
    if (devicePair_ && heldFor_ == a) keys = keys.withDevice(deviceId(), *devicePair_);
    hold(keys);
    auto storing = groups_.takeAll(keys.groups());
    co_await storing;
    opened_.forgetOpened();
    deviceLists_.clear();
    const QString stored = QString::fromLatin1(keys.encode().toBase64(QByteArray::Base64UrlEncoding));
    auto writing = secureWrite(accountKey(a), stored);
    co_await writing;
}

void DeviceKeys::hold(std::optional<AccountKeys> keys) {
    accountKeys_ = std::move(keys);
    if (accountKeys_) {
        const QByteArray identity = accountKeys_->identity().publicKey();
        checkCode_ = VeltoE2e::safetyNumber(identity, identity).left(23);
    } else {
        checkCode_.reset();
    }
    emit changed();
}

QCoro::Task<std::optional<AccountKeys>> DeviceKeys::keptKeys(qint64 a) {
    auto reading = secureText(accountKey(a));
    const std::optional<QString> text = co_await reading;
    if (!text) co_return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text->toLatin1(), QByteArray::Base64UrlEncoding |
                                                                          QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) co_return std::nullopt;
    co_return AccountKeys::decode(*decoded);
}

QCoro::Task<> DeviceKeys::retryKey() {
    if (!watching_) co_return;
    checkedFor_ = 0;
    auto checking = check();
    co_await checking;
}

QCoro::Task<> DeviceKeys::acceptNewIdentity(qint64 userId) {
    if (!watching_) co_return;
    auto reading = readList(userId);
    auto list = co_await reading;
    if (!list) co_return;
    auto writing = secureWrite(seenKey(signedIn().userId, userId),
                               VeltoE2e::b64(list->identity) + u' ' + QString::number(list->version));
    co_await writing;
    deviceLists_.erase(userId);
    opened_.forgetFailures();
    if (changedIdentities_.erase(userId)) emit changed();
}

QCoro::Task<std::optional<QString>> DeviceKeys::safetyNumberWith(qint64 userId) {
    if (!watching_ || !accountKeys_) co_return std::nullopt;
    std::optional<QByteArray> theirs;
    auto reading = secureText(seenKey(signedIn().userId, userId));
    if (auto seen = co_await reading) {
        theirs = VeltoE2e::unb64(seen->split(u' ')[0]);
        if (!theirs) co_return std::nullopt;
    } else {
        auto fetching = verified(userId);
        auto list = co_await fetching;
        if (!list) co_return std::nullopt;
        theirs = list->identity;
    }
    if (!accountKeys_) co_return std::nullopt;
    co_return VeltoE2e::safetyNumber(accountKeys_->identity().publicKey(), *theirs);
}
}  // namespace velto
