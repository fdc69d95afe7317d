/*
 * Keeps the signed-in account's chosen pictures in memory, backed by two JSON documents in the
 * preferences, and reconciles them with the service. Reads that call ensureLoaded fill choices_
 * and pending_ and start a synchronisation. A user's change goes into choices_ first, is announced
 * through changed() and saved, then sent: a whole new choice through upload, a partial change or a
 * removal through hold and sendPending. synchronise sends what is pending, merges the service's
 * list and uploads choices it has not taken. Coroutines can outlive an account change or this
 * object, so shared state is checked again after a wait.
 */
#include "members/src/chosen_pictures.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/api_exception.h"
#include "api_client/src/server_time.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QPointer>
#include <QSet>
#include <QtConcurrent/QtConcurrentRun>
#include <qcoro/qcorofuture.h>

namespace velto {

const QString ChosenPictures::kDocument = QStringLiteral("chosen_pictures");
const QString ChosenPictures::kPendingDocument = QStringLiteral("chosen_pictures_pending");

namespace {

// A listed choice this much newer than ours is taken as the same choice, so its picture is
// not downloaded again.
constexpr qint64 kSameChoiceMicros = 2 * 1000000;

QString pathOf(qint64 userId) { return QStringLiteral("/api/chosen-pictures/%1").arg(userId); }

}  // namespace

ChosenPictures::ChosenPictures(VeltoAccount& account, Preferences& prefs, MemberPictures& pictures)
    : account_(account), prefs_(prefs), pictures_(pictures) {
    connect(&pictures_, &MemberPictures::changes, this, &ChosenPictures::theirPictureChanged);
}

ChosenPictures::~ChosenPictures() = default;

ChosenPictures& ChosenPictures::instance() {
    static ChosenPictures* shared =
        new ChosenPictures(VeltoAccount::instance(), Preferences::instance(), MemberPictures::instance());
    return *shared;
}

// ---- Reading

PictureBytes ChosenPictures::of(qint64 userId) {
    ensureLoaded();
    const auto it = choices_.constFind(userId);
    if (it == choices_.constEnd() || !it->inUse) return std::nullopt;
    return it->picture;
}

PictureBytes ChosenPictures::kept(qint64 userId) {
    ensureLoaded();
    const auto it = choices_.constFind(userId);
    if (it == choices_.constEnd()) return std::nullopt;
    return it->picture;
}

// Does not load, unlike of and kept: until something has loaded the choices, the answer is false
// for everyone.
bool ChosenPictures::inUse(qint64 userId) const {
    const auto it = choices_.constFind(userId);
    return it != choices_.constEnd() && it->inUse;
}

std::optional<Timestamp> ChosenPictures::chosenAt(qint64 userId) const {
    const auto it = choices_.constFind(userId);
    if (it == choices_.constEnd()) return std::nullopt;
    return it->chosenAt;
}

bool ChosenPictures::theirsIsNew(qint64 userId) {
    const auto it = choices_.constFind(userId);
    if (it == choices_.constEnd() || !it->inUse) return false;
    // With no picture at hand and none known, their fingerprint would be "none" and differ from a
    // stored hash, so a picture not fetched yet would pass for a new one.
    if (!pictures_.now(userId) && !pictures_.known(userId)) return false;
    return theirFingerprint(userId) != it->theirs;
}

std::optional<Timestamp> ChosenPictures::theirsChangedAt(qint64 userId) {
    if (!theirsIsNew(userId)) return std::nullopt;
    return choices_.value(userId).changedAt;
}

bool ChosenPictures::notice(qint64 userId) {
    // With nothing dismissed, the empty optional differs from any fingerprint and the notice
    // shows. Dismissing stores the current fingerprint: after picture A is dismissed the notice
    // stays away, and a change to another new picture B brings it back.
    return theirsIsNew(userId) && choices_.value(userId).dismissed != theirFingerprint(userId);
}

QString ChosenPictures::fingerprintOf(const PictureBytes& bytes) {
    if (!bytes) return QStringLiteral("none");
    return QString::fromLatin1(QCryptographicHash::hash(*bytes, QCryptographicHash::Sha1).toHex());
}

// Hashed once per bytes object and member.
QString ChosenPictures::theirFingerprint(qint64 userId) {
    const PictureBytes own = pictures_.now(userId);
    if (!own) return fingerprintOf(own);
    const auto cached = fingerprints_.constFind(userId);
    // Comparing buffers avoids hashing the bytes on each read. The cache entry holds its own
    // reference to them, so the buffer's address cannot be reused for another picture while the
    // entry stands.
    if (cached != fingerprints_.constEnd() && cached->bytes.isSharedWith(*own)) return cached->fingerprint;
    const QString fingerprint = fingerprintOf(own);
    fingerprints_.insert(userId, Fingerprinted{*own, fingerprint});
    return fingerprint;
}

QByteArray ChosenPictures::shrink(const QByteArray& bytes) {
    QImage image;
    if (!image.loadFromData(bytes)) return bytes;
    // Smaller images are not enlarged: 1000 by 500 becomes 256 by 128, while 200 by 100 keeps its
    // size and is just encoded again as PNG.
    if (std::max(image.width(), image.height()) > kLongestSide)
        image = image.scaled(kLongestSide, kLongestSide, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG") || encoded.isEmpty()) return bytes;
    return encoded;
}

// ---- Loading

QCoro::Task<> ChosenPictures::load() {
    ensureLoaded();
    co_return;
}

void ChosenPictures::ensureLoaded() {
    // Being signed out empties the memory but not the kept documents, as save is not called here;
    // changes still unsent are read back when the same account signs in again. The signal is
    // queued just when there was something to clear, since repeated reads come through here.
    if (!account_.signedIn()) {
        pending_.clear();
        if (!choices_.isEmpty()) {
            choices_.clear();
            notifySoon();
        }
        loadedFor_.reset();
        return;
    }
    const qint64 accountId = account_.account()->userId;
    if (loadedFor_ == accountId) {
        // synchronise stamps lastSync_ as it starts, so a failed attempt also waits out the 300 s,
        // or 300,000,000 microseconds, before a read starts another.
        if (Clock::nowUtc().micros() - lastSync_.micros() > qint64(kSyncEvery.count()) * 1000000)
            startTask(QStringLiteral("chosen pictures"), sync());
        return;
    }
    // synchronise returns at once while loadedFor_ is empty, and save names the documents by it,
    // so it has to be set before the synchronisation below starts.
    loadedFor_ = accountId;
    lastSync_ = Timestamp();
    choices_.clear();
    const std::optional<Json> document = KeptJson::read(prefs_, KeptJson::accountKey(accountId, kDocument));
    if (document && document->is_object()) {
        for (const auto& [key, value] : document->items()) {
            bool isId = false;
            const qint64 userId = QString::fromStdString(key).toLongLong(&isId);
            const std::optional<ChosenPicture> chosen = ChosenPicture::fromJson(value);
            if (isId && chosen) choices_.insert(userId, *chosen);
        }
    }
    pending_.clear();
    const std::optional<Json> pending = KeptJson::read(prefs_, KeptJson::accountKey(accountId, kPendingDocument));
    if (pending && pending->is_object()) {
        for (const auto& [key, value] : pending->items()) {
            bool isId = false;
            const qint64 userId = QString::fromStdString(key).toLongLong(&isId);
            if (!isId || !value.is_object()) continue;
            const Json* fields = json::member(value, "fields");
            pending_.insert(userId, PendingChange{json::flag(value, "remove"), fields && fields->is_object() ? *fields : Json::object()});
        }
    }
    // Reads come from drawing; listeners hear of it once the drawing is over.
    notifySoon();
    startTask(QStringLiteral("chosen pictures"), sync());
}

void ChosenPictures::notifySoon() {
    QMetaObject::invokeMethod(this, &ChosenPictures::changed, Qt::QueuedConnection);
}

void ChosenPictures::save() {
    if (!loadedFor_) return;
    Json document = Json::object();
    for (auto it = choices_.cbegin(); it != choices_.cend(); ++it)
        document[std::to_string(it.key())] = it->toJson();
    KeptJson::write(prefs_, KeptJson::accountKey(*loadedFor_, kDocument), document);
    Json pending = Json::object();
    for (auto it = pending_.cbegin(); it != pending_.cend(); ++it)
        pending[std::to_string(it.key())] = it->remove ? Json{{"remove", true}} : Json{{"fields", it->fields}};
    KeptJson::write(prefs_, KeptJson::accountKey(*loadedFor_, kPendingDocument), pending);
}

QString ChosenPictures::token() const { return account_.deviceToken(); }

bool ChosenPictures::stillLoadedFor(qint64 accountId) const {
    // loadedFor_ alone is not enough: it changes at the next ensureLoaded, so between a sign-out
    // or account switch and that call it still names the former account.
    return loadedFor_ == accountId && account_.signedIn() && account_.account()->userId == accountId;
}

// ---- Synchronising

QCoro::Task<> ChosenPictures::sync() {
    if (auto running = syncing_) {
        auto waiting = running->wait();
        co_await waiting;
        co_return;
    }
    auto done = std::make_shared<Completion<void>>();
    syncing_ = done;
    QPointer<ChosenPictures> self(this);
    try {
        co_await synchronise();
    } catch (const std::exception&) {
        // A synchronisation that fails ends quietly; the next one tries again.
    }
    // Cleared before complete(), so a waiter that resumes and calls sync again starts a new run
    // rather than waiting on the finished one. complete() runs even if this object is gone, which
    // is why done is held locally.
    if (self && syncing_ == done) syncing_.reset();
    done->complete();
}

QCoro::Task<> ChosenPictures::synchronise() {
    if (!loadedFor_ || !account_.signedIn()) co_return;
    const qint64 accountId = *loadedFor_;
    QPointer<ChosenPictures> self(this);
    lastSync_ = Clock::nowUtc();
    // keys() is a copy, so sendPending may remove entries during the loop. Pending changes go
    // first so that the list fetched next can already reflect them; one that fails stays pending
    // and shields its choice from the merge below.
    for (const qint64 userId : pending_.keys()) {
        co_await sendPending(userId, true);
        if (!self || !stillLoadedFor(accountId)) co_return;
    }
    Json answer;
    try {
        ApiGetOptions options;
        options.token = token();
        answer = co_await account_.api().get(QStringLiteral("/api/chosen-pictures"), options);
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || !stillLoadedFor(accountId)) co_return;

    bool changed = false;
    QSet<qint64> seen;
    const std::optional<Json> listed = json::list(answer, "pictures");
    for (const Json& entry : listed.value_or(Json::array())) {
        if (!entry.is_object()) continue;
        const bool took = co_await takeListed(entry, seen);
        if (!self || !stillLoadedFor(accountId)) co_return;
        changed = changed || took;
    }
    for (const qint64 userId : choices_.keys()) {
        // Choices may have gone or gained a pending change during an earlier upload in this loop,
        // hence the fresh look at both hashes. An unlisted choice without updatedAt has not been
        // confirmed as uploaded, so it is sent rather than dropped.
        if (seen.contains(userId) || !choices_.contains(userId) || pending_.contains(userId)) continue;
        if (choices_.value(userId).updatedAt) {
            // Uploaded before and gone from the service: another device removed it.
            choices_.remove(userId);
            changed = true;
            continue;
        }
        co_await upload(userId, true);
        if (!self || !stillLoadedFor(accountId)) co_return;
    }
    if (changed) {
        emit this->changed();
        save();
    }
}

// Whether the listed choice changed the local one.
QCoro::Task<bool> ChosenPictures::takeListed(const Json& listed, QSet<qint64>& seen) {
    const std::optional<qint64> userId = ApiClient::asInt(json::member(listed, "userId"));
    if (!userId) co_return false;
    // Marked before the early returns that follow, so a listed choice whose picture fails to
    // download is not taken for one removed elsewhere.
    seen.insert(*userId);
    // A change the service has not taken yet wins over what it lists.
    if (pending_.contains(*userId)) co_return false;
    const Json* updatedValue = json::member(listed, "updatedAt");
    const Json* chosenValue = json::member(listed, "chosenAt");
    const std::optional<Timestamp> updatedAt = updatedValue ? serverTime(*updatedValue) : std::nullopt;
    const Timestamp chosenAt = (chosenValue ? serverTime(*chosenValue) : std::nullopt).value_or(Clock::nowUtc());
    const std::optional<ChosenPicture> local =
        choices_.contains(*userId) ? std::optional<ChosenPicture>(choices_.value(*userId)) : std::nullopt;

    QByteArray bytes;
    // With ours chosen at 10.0 s and the listed one at 11.5 s, 10.0 is not below 9.5, so our bytes
    // are reused. With the listed one at 13.0 s, 10.0 is below 11.0, so the picture is downloaded.
    if (!local || local->chosenAt.micros() < chosenAt.micros() - kSameChoiceMicros) {
        QPointer<ChosenPictures> self(this);
        try {
            auto fetching = account_.api().getRaw(pathOf(*userId), token());
            const HttpAnswer answer = co_await fetching;
            bytes = answer.body;
        } catch (const std::exception&) {
            co_return false;
        }
        if (!self) co_return false;
    } else {
        bytes = local->picture;
    }
    if (bytes.isEmpty()) co_return false;

    ChosenPicture built;
    built.picture = bytes;
    built.chosenAt = chosenAt;
    built.theirs = json::text(listed, "theirs", QStringLiteral("none"));
    const Json* inUse = json::member(listed, "inUse");
    built.inUse = !(inUse && inUse->is_boolean() && !inUse->get<bool>());
    // This time is not read from the service's entry, so it is carried over from the local choice;
    // otherwise an update would lose it.
    built.changedAt = local ? local->changedAt : std::nullopt;
    built.dismissed = json::optionalText(listed, "dismissed");
    built.updatedAt = updatedAt;
    // Reused bytes share their buffer with the local picture, so an unchanged entry ends here
    // without a signal or a save. A download has a buffer of its own and gets past this check.
    if (local && local->sameAs(built)) co_return false;
    choices_.insert(*userId, built);
    co_return true;
}

QCoro::Task<> ChosenPictures::upload(qint64 userId, bool failQuietly) {
    if (!choices_.contains(userId)) co_return;
    const ChosenPicture sent = choices_.value(userId);
    const Json body{{"picture", sent.picture.toBase64().toStdString()},
                    {"theirs", sent.theirs.toStdString()},
                    {"inUse", sent.inUse},
                    {"dismissed", sent.dismissed ? Json(sent.dismissed->toStdString()) : Json(nullptr)}};
    QPointer<ChosenPictures> self(this);
    try {
        auto sending = account_.api().send(QStringLiteral("PUT"), pathOf(userId), body, token());
        co_await sending;
    } catch (const std::exception&) {
        // Left without updatedAt, so the next synchronisation uploads it again.
        if (failQuietly) co_return;
        throw;
    }
    // The choice may have been replaced or altered while the request ran. Stamping that one would
    // mark as uploaded something the service has not received, so updatedAt is set just when the
    // current choice still equals the copy sent.
    if (!self || !choices_.contains(userId) || !choices_.value(userId).sameAs(sent)) co_return;
    choices_[userId].updatedAt = Clock::nowUtc();
    save();
}

// ---- Changing

QCoro::Task<> ChosenPictures::choose(qint64 userId, QByteArray bytes) {
    co_await load();
    if (!loadedFor_) co_return;
    // The picture is the choice of the account that made it: another signed in meanwhile
    // gets nothing of it.
    const qint64 accountId = *loadedFor_;
    QPointer<ChosenPictures> self(this);
    QFuture<QByteArray> shrinking = QtConcurrent::run([bytes] { return shrink(bytes); });
    const QByteArray small = co_await shrinking;
    if (!self || !stillLoadedFor(accountId)) co_return;
    auto fetching = pictures_.of(userId);
    const PictureBytes own = co_await fetching;
    if (!self || !stillLoadedFor(accountId)) co_return;
    pending_.remove(userId);  // the whole choice goes up, whatever was pending
    ChosenPicture chosen;
    chosen.picture = small;
    chosen.chosenAt = Clock::nowUtc();
    chosen.theirs = fingerprintOf(own);
    choices_.insert(userId, chosen);
    emit changed();
    save();
    co_await upload(userId, false);
}

QCoro::Task<> ChosenPictures::useMine(qint64 userId) { return setInUse(userId, true); }

QCoro::Task<> ChosenPictures::useTheirs(qint64 userId) { return setInUse(userId, false); }

QCoro::Task<> ChosenPictures::setInUse(qint64 userId, bool value) {
    co_await load();
    if (!choices_.contains(userId) || choices_.value(userId).inUse == value) co_return;
    ChosenPicture& chosen = choices_[userId];
    chosen.inUse = value;
    Json body{{"inUse", value}};
    // Going back to the chosen picture accepts their current one as seen: theirs takes its
    // fingerprint, so theirsIsNew turns false, and the changed time goes. The service gets the new
    // fingerprint in the same request.
    if (value) {
        chosen.theirs = theirFingerprint(userId);
        chosen.changedAt.reset();
        body["theirs"] = chosen.theirs.toStdString();
    }
    emit changed();
    hold(userId, PendingChange{false, body});
    co_await sendPending(userId, false);
}

QCoro::Task<> ChosenPictures::dismiss(qint64 userId) {
    if (!choices_.contains(userId)) co_return;
    const QString fingerprint = theirFingerprint(userId);
    choices_[userId].dismissed = fingerprint;
    emit changed();
    Json fields = Json::object();
    fields["dismissed"] = fingerprint.toStdString();
    hold(userId, PendingChange{false, fields});
    co_await sendPending(userId, false);
}

QCoro::Task<> ChosenPictures::remove(qint64 userId) {
    co_await load();
    if (!choices_.remove(userId)) co_return;
    emit changed();
    hold(userId, PendingChange{true, Json::object()});
    co_await sendPending(userId, false);
}

void ChosenPictures::hold(qint64 userId, const PendingChange& change) {
    PendingChange& held = pending_[userId];
    // Fields add up: {"inUse": false} held and then {"dismissed": "none"} gives both in one
    // request, and a repeated field takes the newer value. A removal cannot be mixed with fields,
    // so the later change replaces the earlier one.
    if (change.remove || held.remove) {
        held = change;
    } else {
        held.fields.update(change.fields);
    }
    save();
}

QCoro::Task<> ChosenPictures::sendPending(qint64 userId, bool failQuietly) {
    if (!pending_.contains(userId)) co_return;
    const PendingChange sent = pending_.value(userId);
    QPointer<ChosenPictures> self(this);
    bool taken = true;
    try {
        if (sent.remove) {
            auto removing = account_.api().sendEmpty(QStringLiteral("DELETE"), pathOf(userId), token());
            co_await removing;
        } else {
            auto sending = account_.api().send(QStringLiteral("PUT"), pathOf(userId), sent.fields, token());
            co_await sending;
        }
    } catch (const ApiException& refusal) {
        // A removal the service has no record of is done all the same.
        taken = sent.remove && refusal.status == 404;
        if (!taken && !failQuietly) throw;
    } catch (const std::exception&) {
        if (!failQuietly) throw;
        taken = false;
    }
    // If another change was merged in while this one was under way, say dismissed added to inUse,
    // the entry differs from what was sent and stays pending; clearing it would lose the later
    // part.
    if (!taken || !self || !pending_.contains(userId) || !(pending_.value(userId) == sent)) co_return;
    pending_.remove(userId);
    save();
}

// ---- Their own picture

void ChosenPictures::theirPictureChanged(qint64 userId) {
    if (!choices_.contains(userId)) return;
    ChosenPicture& chosen = choices_[userId];
    // changedAt keeps the first sighting: for a choice made over picture A, a change to B and then
    // to C leaves the time of B. It is cleared when the picture is A again or the choice is not in
    // use, since theirsIsNew is false for both.
    if (theirsIsNew(userId)) {
        if (!chosen.changedAt) {
            chosen.changedAt = Clock::nowUtc();
            save();
        }
    } else if (chosen.changedAt) {
        chosen.changedAt.reset();
        save();
    }
    emit changed();
}

}  // namespace velto
