// Sealing texts for members and opening the sealed texts that service answers carry.
#include "e2e/src/device_keys.h"

#include "e2e/src/sealed_body.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/off_loop.h"

#include <QRegularExpression>

namespace velto {

namespace {

// isUnreadable knows these two sentences by their exact wording; provedSender gives unapprovedText
// instead.
const QString olderUnapprovedText1 = QStringLiteral(
    "⚠️ Sent from a device its sender hasn't approved yet, so it isn't shown. They approve it from their other "
    "device (Settings, Approve this device).");
const QString olderUnapprovedText2 = QStringLiteral(
    "⚠️ Sent from a device its sender hasn't approved yet, so it isn't shown. They approve it from their other "
    "device (Settings, Locked messages).");

// Sealed texts lie a few levels down in any answer; a member can nest a field of a line far
// deeper, so the walk keeps its own stack and looks no deeper than this.
constexpr size_t sealedDepthLimit = 64;
// Counted in characters: from 1,048,576 on, prepareOne first decodes the body on the thread pool.
constexpr qsizetype largeSealed = 1024 * 1024;

// groupKeyMessage notes that the surrounding text began with groupKeyMagic. The pattern cuts that
// prefix off, so it could not be told later from the sealed part.
struct Found {
    QString sealed;
    bool groupKeyMessage = false;
};

// Every sealed text in a decoded answer, in order; entries named "bundle" are left to the
// approval flow.
void findSealed(const Json& value, std::vector<Found>& found) {
    static const QRegularExpression pattern(QStringLiteral("BWE2E1 [A-Za-z0-9_-]+"));
    static const std::string magic = VeltoE2e::magic.toStdString();
    // A text is searched; a list or an object is entered, unless it lies too deep.
    json::walk(value, [&](const Json& each, int depth, const std::string* key) {
        if (key && *key == "bundle") return json::Walk::skip;
        // The plain search spares texts without the magic the conversion and the pattern. One text
        // may carry several sealed parts, each with its own entry.
        if (each.is_string() && each.get_ref<const std::string&>().find(magic) != std::string::npos) {
            const QString text = json::toText(each);
            const bool groupKeyMessage = text.startsWith(DeviceKeys::groupKeyMagic);
            for (auto match = pattern.globalMatch(text); match.hasNext();)
                found.push_back({match.next().captured(0), groupKeyMessage});
        }
        // A list at depth 63 is still entered, one at depth 64 is not.
        return size_t(depth) < sealedDepthLimit ? json::Walk::enter : json::Walk::skip;
    });
}

}  // namespace

bool DeviceKeys::isUnreadable(const QString& text) {
    return text == lockedText || text == unprovedText || text == unapprovedText || text == olderUnapprovedText1 ||
           text == olderUnapprovedText2;
}

// Seals for the devices of the member and of the own account, so that the sender can read the text
// too. A member without a list is asked for once more past the remembered answer, because the list
// may have appeared since; after that CannotLockFor is thrown.
QCoro::Task<QString> DeviceKeys::lockFor(qint64 userId, QString text) {
    auto waiting = identity_.waitForKey();
    co_await waiting;
    const qint64 own = identity_.watchedAccount().userId;
    PublicKeyMap devices;
    if (userId != own) {
        auto fetching = identity_.verified(userId);
        auto theirs = co_await fetching;
        if (!theirs) {
            identity_.forgetList(userId);
            auto again = identity_.verified(userId);
            theirs = co_await again;
        }
        if (!theirs) throw CannotLockFor();
        devices = theirs->devices;
    }
    auto fetchingOwn = identity_.verified(own);
    if (auto mine = co_await fetchingOwn)
        for (const auto& [device, key] : mine->devices) devices[device] = key;
    // From here to the sealing there is no co_await, so the pair that was checked is the pair that
    // is used. A wait added in between would need the check again.
    identity_.keyStillHeldFor(own);
    devices[identity_.deviceId()] = identity_.devicePair()->publicKey();
    co_return VeltoE2e::lockText(text, devices, identity_.sender());
}

// Works like lockFor for several readers, with the own account appended. With readers 7, 9, 7 and
// own account 5, the lists of 7, 9 and 5 are asked for once each; one reader without a list makes
// the whole call fail.
QCoro::Task<QString> DeviceKeys::lockForMany(QList<qint64> userIds, QString text) {
    auto waiting = identity_.waitForKey();
    co_await waiting;
    const qint64 own = identity_.watchedAccount().userId;
    userIds.append(own);
    QSet<qint64> done;
    PublicKeyMap devices;
    for (qint64 id : userIds) {
        if (done.contains(id)) continue;
        done.insert(id);
        auto fetching = identity_.verified(id);
        auto list = co_await fetching;
        if (!list && id != own) {
            // A reader left out would find the text locked for good: ask once more, else fail.
            identity_.forgetList(id);
            auto again = identity_.verified(id);
            list = co_await again;
            if (!list) throw CannotLockFor();
        }
        // The own list may be missing, since this device's pair is added below in any case.
        if (list)
            for (const auto& [device, key] : list->devices) devices[device] = key;
    }
    identity_.keyStillHeldFor(own);
    devices[identity_.deviceId()] = identity_.devicePair()->publicKey();
    co_return VeltoE2e::lockText(text, devices, identity_.sender());
}

QCoro::Task<QString> DeviceKeys::lockForGroup(qint64 groupId, QString text) {
    if (!identity_.watching() || identity_.watchedAccount().userId <= 0) throw DeviceKeysError(QStringLiteral("Not signed in."));
    const qint64 a = identity_.watchedAccount().userId;
    auto locking = groups_.lock(a, groupId, std::move(text));
    co_return co_await locking;
}

QCoro::Task<PublicKeyMap> DeviceKeys::groupDevices(qint64 groupId) {
    auto fetching = calls_.group(groupId);
    const Json answer = co_await fetching;
    PublicKeyMap devices;
    if (auto members = json::list(answer, "members")) {
        for (const Json& member : *members) {
            if (!member.is_object() || json::text(member, "status") != u"member") continue;
            const Json* id = json::member(member, "userId");
            if (!id || !json::isInteger(*id)) continue;
            try {
                auto listing = identity_.verified(id->get<qint64>());
                // A member without a list adds no device. Failures other than IdentityChanged pass
                // to the caller, so a set cut short by an error is not returned.
                if (auto list = co_await listing)
                    for (const auto& [device, key] : list->devices) devices[device] = key;
            } catch (const IdentityChanged&) {
                // Left out until the member's new key is accepted.
            }
        }
    }
    auto listingOwn = identity_.verified(identity_.watchedAccount().userId);
    if (auto own = co_await listingOwn)
        for (const auto& [device, key] : own->devices) devices[device] = key;
    if (identity_.devicePair()) devices[identity_.deviceId()] = identity_.devicePair()->publicKey();
    co_return devices;
}

// The remembered list is forgotten first, so the answer is not an old one. A changed identity and
// a failed call both count as no.
QCoro::Task<bool> DeviceKeys::canLockFor(qint64 userId) {
    if (!identity_.watching() || identity_.watchedAccount().userId <= 0) co_return false;
    identity_.forgetList(userId);
    try {
        auto fetching = identity_.verified(userId);
        co_return (co_await fetching).has_value();
    } catch (...) {
        co_return false;
    }
}

QCoro::Task<> DeviceKeys::prepare(const Json& value) {
    std::vector<Found> found;
    findSealed(value, found);
    // The sealed texts were collected above while the caller's value was still at hand. The
    // coroutine gets them and the manager as parameters, which its frame keeps; captures would lie
    // in the lambda object, which is gone when this statement ends.
    return [](DeviceKeys* keys, std::vector<Found> found) -> QCoro::Task<> {
        // Taken one after another, so a group key message earlier in the answer is stored before
        // the later texts that need its key.
        for (const Found& each : found) {
            auto preparing = keys->prepareOne(each.sealed, each.groupKeyMessage);
            co_await preparing;
        }
    }(this, std::move(found));
}

// Opens and proves one sealed text; an error while proving passes on for its first two tries.
QCoro::Task<bool> DeviceKeys::prepareOne(QString sealed, bool groupKeyMessage) {
    if (opened_.has(sealed)) co_return true;
    // A body of megabytes (a device that skipped its own cut) is decoded on the thread pool, so
    // that opening it below reads it decoded and the UI loop goes on meanwhile.
    if (sealed.size() >= largeSealed) {
        auto decoding = offLoop([sealed] { return SealedBody::read(sealed).has_value(); });
        co_await decoding;
    }
    const std::optional<QString> text = unlock(sealed);
    if (!text) {
        // Just the bodies sealed to device keys wait for the search, because it decides by device
        // pairs whether a backup offers anything new.
        if (!VeltoE2e::groupKeyOf(sealed)) {
            opened_.wait(sealed);
            inBackground(QStringLiteral("missing keys"), [this] { return fetchMissingKeys(); });
        }
        co_return false;
    }
    Proof proof;
    try {
        auto proving = provedSender(sealed);
        proof = co_await proving;
    } catch (...) {
        const int tries = opened_.proofFailed(sealed);
        // Tries 1 and 2 pass the error on, and the body can be prepared again later. The third
        // gives up and records unprovedText, so a lasting error does not fail each later prepare.
        if (tries < 3) throw;
        debugLine(QStringLiteral("locked message sender not proved after %1 tries: ").arg(tries) +
                  errorText(std::current_exception()));
        opened_.proofEnded(sealed);
        opened_.failed(sealed, unprovedText);
        co_return false;
    }
    opened_.proofEnded(sealed);
    if (!proof.userId) {
        opened_.failed(sealed, proof.failure);
        co_return false;
    }
    // The sender is stored with the text, and only once proved, so that open can be asked for a
    // text from a given member.
    opened_.remember(sealed, *text, *proof.userId);
    // The key is taken only after the proof, together with the device id of the sealed text,
    // against which the id inside the message can be held.
    if (groupKeyMessage) {
        auto sent = VeltoE2e::senderOf(sealed);
        auto taking = groups_.take(*text, sent ? sent->deviceId : QString());
        co_await taking;
    }
    co_return true;
}

// A group text depends on its one group key. Other texts are tried with this device's pair first
// and then with the pairs the account keys hold for the devices the text was locked for, which
// also opens texts sealed to another device of the account.
std::optional<QString> DeviceKeys::unlock(const QString& sealed) const {
    if (auto group = VeltoE2e::groupKeyOf(sealed)) {
        const std::optional<QString> key = groups_.keyOf(group->groupId, group->senderDeviceId, group->keyId);
        if (!key) return std::nullopt;
        return VeltoE2e::unlockGroup(sealed, *key);
    }
    if (!identity_.devicePair()) return std::nullopt;
    // Each key is one try; a body that no key opens gets one line, with the first try's reason.
    QString whyNot;
    const QString me = identity_.deviceId();
    if (auto text = VeltoE2e::unlockText(sealed, me, *identity_.devicePair(), &whyNot)) return text;
    if (identity_.accountKeys()) {
        QString whyNotAgain;
        for (const QString& device : VeltoE2e::lockedFor(sealed)) {
            for (const DeviceKeyPair& pair : identity_.accountKeys()->pairsFor(device)) {
                // This pair was already tried above.
                if (device == me && pair.publicKey() == identity_.devicePair()->publicKey()) continue;
                if (auto text = VeltoE2e::unlockText(sealed, device, pair, &whyNotAgain)) return text;
            }
        }
    }
    debugLine(QStringLiteral("e2e: locked message not opened on this device: ") + whyNot);
    return std::nullopt;
}

// Tells which account sealed the text. The ids in it are only a claim until one of the keys
// verifies it; a Proof without a userId carries the sentence to show instead.
QCoro::Task<DeviceKeys::Proof> DeviceKeys::provedSender(QString sealed) {
    const auto claimed = VeltoE2e::senderOf(sealed);
    if (!identity_.watching() || !claimed) co_return Proof{std::nullopt, unprovedText};
    const qint64 u = claimed->userId;
    const QString& f = claimed->deviceId;
    if (u == identity_.watchedAccount().userId) {
        // A text of the own account can be proved without the service. The keys of the claimed
        // device come first and those of the other devices last; any of them proves the account,
        // which is what the result states. If none fits, the signed list is asked below.
        std::vector<QByteArray> candidates;
        const QString me = identity_.deviceId();
        if (identity_.devicePair() && f == me) candidates.push_back(identity_.devicePair()->publicKey());
        if (identity_.accountKeys())
            for (const DeviceKeyPair& pair : identity_.accountKeys()->pairsFor(f)) candidates.push_back(pair.publicKey());
        if (identity_.devicePair() && f != me) candidates.push_back(identity_.devicePair()->publicKey());
        if (identity_.accountKeys()) {
            std::set<QString> others;
            for (const auto& [device, pair] : identity_.accountKeys()->devices()) others.insert(device);
            for (const auto& [device, pairs] : identity_.accountKeys()->retired()) others.insert(device);
            others.erase(f);
            for (const QString& device : others)
                for (const DeviceKeyPair& pair : identity_.accountKeys()->pairsFor(device)) candidates.push_back(pair.publicKey());
        }
        for (const QByteArray& key : candidates)
            if (VeltoE2e::verifySender(sealed, key)) co_return Proof{u, QString()};
    }
    try {
        auto keysOf = [&f](const std::optional<SignedDeviceList>& list) {
            std::vector<QByteArray> keys;
            if (!list) return keys;
            // The present key is tried first, then the retired ones from the back of their list.
            if (auto current = list->devices.find(f); current != list->devices.end()) keys.push_back(current->second);
            if (auto retired = list->retired.find(f); retired != list->retired.end())
                keys.insert(keys.end(), retired->second.rbegin(), retired->second.rend());
            return keys;
        };
        auto fetching = identity_.verified(u);
        std::vector<QByteArray> keys = keysOf(co_await fetching);
        // The remembered list may be older than the sending device, so it is fetched once more
        // before the device counts as unlisted.
        if (keys.empty()) {
            identity_.forgetList(u);
            auto again = identity_.verified(u);
            keys = keysOf(co_await again);
        }
        // No key at all means the sender's list does not name the device, which approval can
        // change; keys that do not verify the text give unprovedText.
        if (keys.empty()) co_return Proof{std::nullopt, unapprovedText};
        for (const QByteArray& key : keys)
            if (VeltoE2e::verifySender(sealed, key)) co_return Proof{u, QString()};
        co_return Proof{std::nullopt, unprovedText};
    } catch (const IdentityChanged&) {
        // An answer rather than an error, so prepareOne does not count it as a failed try.
        co_return Proof{std::nullopt, unprovedText};
    }
}

QString DeviceKeys::open(const QString& text, std::optional<qint64> from) const {
    if (!text.startsWith(VeltoE2e::magic)) return text;
    return opened_.open(text, from);
}

// A sealed part after a plain beginning is opened in place: "Re: BWE2E1 abc" keeps "Re: " and
// opens the rest. Lines that start with "BWGRP1 " and lines without the magic come back unchanged.
QString DeviceKeys::openWithin(const QString& line, std::optional<qint64> from) const {
    const qsizetype at = line.indexOf(VeltoE2e::magic);
    if (at == 0) return open(line, from);
    if (at > 0 && !line.startsWith(u"BWGRP1 ")) return line.left(at) + open(line.mid(at), from);
    return line;
}

QCoro::Task<> DeviceKeys::fetchMissingKeys() {
    // One search runs at a time; later callers wait for it. The local copy keeps the Completion
    // alive after keySearch_ is reset.
    if (keySearch_) {
        auto search = keySearch_;
        auto waiting = search->wait();
        co_await waiting;
        co_return;
    }
    const int n = std::min(keySearchFailures_, 5);
    // The wait doubles with each search that found nothing new: 2 minutes after none, then 4, 8,
    // 16 and 32, and from the fifth on 60, since 64 is cut.
    const qint64 waitMinutes = std::min<qint64>(qint64(1) << (n + 1), 60);
    if (Clock::nowUtc() < lastKeySearch_.plusSeconds(waitMinutes * 60)) co_return;
    opened_.trimWaiting();
    // Stamped before the search, so one that throws also holds the next one back.
    lastKeySearch_ = Clock::nowUtc();
    auto search = keySearch_ = std::make_shared<Completion<>>();
    // The manager may go away during the wait, so its members are touched afterwards only if this
    // shared flag still says it is there.
    auto alive = alive_;
    try {
        auto searching = fetchMissingKeysNow();
        co_await searching;
    } catch (...) {
        if (*alive) debugLine(QStringLiteral("missing keys: ") + errorText(std::current_exception()));
    }
    if (*alive && keySearch_ == search) keySearch_.reset();
    // Reached after an error too, or the waiting callers would hang. keySearch_ is cleared before,
    // so a caller that goes on now can start a new search.
    search->complete();
}

QCoro::Task<> DeviceKeys::fetchMissingKeysNow() {
    openedBySearch_ = 0;
    if (!identity_.watching() || !identity_.accountKeys() || !identity_.devicePair()) co_return;
    auto reading = backups_.keptBundle();
    const std::optional<AccountKeys> found = co_await reading;
    // The keys may have changed during the wait, and a backup of another identity is not taken
    // over.
    if (!found || !identity_.accountKeys() ||
        found->identity().publicKey() != identity_.accountKeys()->identity().publicKey())
        co_return;
    auto formsOf = [](const AccountKeys& keys) {
        std::set<QString> forms;
        auto add = [&](const QString& device, const DeviceKeyPair& pair) {
            forms.insert(device + u' ' + VeltoE2e::b64(pair.publicKey()));
        };
        for (const auto& [device, pair] : keys.devices()) add(device, pair);
        for (const auto& [device, pairs] : keys.retired())
            for (const DeviceKeyPair& pair : pairs) add(device, pair);
        return forms;
    };
    const std::set<QString> held = formsOf(*identity_.accountKeys());
    const std::set<QString> offered = formsOf(*found);
    // std::includes needs sorted ranges, which std::set gives. If the device holds A, B and C and
    // the backup offers A and B, nothing is new and the next wait grows; if it offers A and D, the
    // bundle is kept.
    if (std::includes(held.begin(), held.end(), offered.begin(), offered.end())) {
        ++keySearchFailures_;
        co_return;
    }
    keySearchFailures_ = 0;
    auto keeping = identity_.keep(identity_.heldFor(), *found);
    co_await keeping;
    auto opening = openWaiting();
    co_await opening;
}

// Opens the bodies that waited for missing keys; a body that still does not open is dropped.
QCoro::Task<> DeviceKeys::openWaiting() {
    const QStringList bodies = opened_.takeWaiting();
    for (const QString& sealed : bodies) {
        const std::optional<QString> text = unlock(sealed);
        if (!text) continue;
        auto proving = provedSender(sealed);
        const Proof proof = co_await proving;
        if (!proof.userId) {
            opened_.failed(sealed, proof.failure);
            continue;
        }
        opened_.remember(sealed, *text, *proof.userId);
        ++openedBySearch_;
    }
    // Announced once after the loop, not for each body.
    if (openedBySearch_ > 0) {
        ++lateOpened_;
        emit changed();
    }
    refreshBackupLater();
}

// Clears the waiting time so that the search starts at once. If one is already running, it is
// joined and its count is returned.
QCoro::Task<int> DeviceKeys::lookForKeys() {
    if (!keySearch_) {
        lastKeySearch_ = Timestamp();
        keySearchFailures_ = 0;
    }
    auto searching = fetchMissingKeys();
    co_await searching;
    co_return openedBySearch_;
}
}  // namespace velto
