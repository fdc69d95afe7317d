/*
 * Keeps the signed-in member's profile, picture and visibility lists in memory and emits changed
 * when they alter. When the account changes, everything is emptied, the copy kept on the device is
 * shown, and then the service is read. Most edits go through change, which sends the fields and
 * waits for a refresh; picture edits show their result at once and refresh in the background.
 * Reads that store an answer first check that the same account is still followed.
 */
#include "profile/src/velto_profile.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/member_name.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_exception.h"
#include "members/src/member_pictures.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

VeltoProfile::VeltoProfile(VeltoAccount& account, Preferences& prefs, VeltoPins& pins, MemberPictures& pictures)
    : account_(account), prefs_(prefs), pins_(pins), pictures_(pictures) {
    connect(&account_, &VeltoAccount::changed, this, &VeltoProfile::takeUpAccount);
    // The name and first pin shown here come from the pins, so a change there counts as a change
    // of the profile.
    connect(&pins_, &VeltoPins::changed, this, &VeltoProfile::changed);
    takeUpAccount();
}

VeltoProfile::~VeltoProfile() = default;

VeltoProfile& VeltoProfile::instance() {
    // Allocated once and never deleted, so it isn't torn down at exit while other objects may
    // still use it.
    static VeltoProfile* shared =
        new VeltoProfile(VeltoAccount::instance(), Preferences::instance(), VeltoPins::instance(), MemberPictures::instance());
    return *shared;
}

// Zero stands for nobody signed in; the other methods test for it with "< 1" or "> 0".
qint64 VeltoProfile::veltoId() const { return account_.signedIn() ? account_.account()->userId : 0; }

QString VeltoProfile::displayName() const {
    if (veltoId() < 1) return {};
    return MemberName::of(profile_ ? profile_->publicNickname : std::nullopt, pins_.first());
}

std::optional<QString> VeltoProfile::firstPin() const { return pins_.first(); }

QString VeltoProfile::initials() const { return MemberName::initials(profile_ ? profile_->publicNickname : std::nullopt); }

QString VeltoProfile::token() const { return account_.deviceToken(); }

// Everything of the last account goes before anything of the next one is shown.
void VeltoProfile::takeUpAccount() {
    const qint64 id = veltoId();
    // The account's signal can come without a new member; then the loaded profile stays as it is.
    if (id == followed_) return;
    const qint64 old = followed_;
    // Set before changed is emitted, so a listener that leads back here returns at the check
    // above, and restore can compare against it.
    followed_ = id;
    profile_.reset();
    picture_.reset();
    error_.reset();
    pastCache_.clear();
    lists_.clear();
    emit changed();
    // Kept pictures are cleared only when an earlier account is left, and before the next
    // account's restore begins.
    if (old > 0) pictures_.clear();
    if (id > 0) {
        startOwnedTask(this, QStringLiteral("profile"), [this, id]() -> QCoro::Task<> {
            // The kept copy comes first to fill the page while the service is asked. restore
            // catches its own failures, so the refresh follows even when nothing could be
            // restored.
            auto restoring = guarded(this, restore(id));
            co_await restoring;
            auto refreshing = refresh();
            co_await refreshing;
        });
    }
}

QCoro::Task<> VeltoProfile::restore(qint64 id) {
    try {
        const std::optional<Json> kept = KeptJson::read(prefs_, KeptJson::accountKey(id, kKeptName));
        auto reading = guarded(this, pictures_.kept(id));
        std::optional<QByteArray> bytes = co_await reading;
        // A read that finished first, or another account, wins over what was kept.
        if (followed_ != id || profile_) co_return;
        // Kept data that isn't a JSON object is passed over, and the picture is still taken up.
        if (kept && kept->is_object()) profile_ = ServerProfile::fromJson(*kept);
        picture_ = std::move(bytes);
        if (profile_ || picture_) emit changed();
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("profile kept: ") + QString::fromUtf8(error.what()));
    }
}

QCoro::Task<> VeltoProfile::refresh() {
    if (!account_.signedIn()) co_return;
    const qint64 id = veltoId();
    const QString token = this->token();
    // Answers may come back out of order: only the newest refresh's answer counts.
    const quint64 mine = ++refreshes_;
    // If refresh 4 is still waiting when refresh 5 starts, refreshes_ is 5, so the answer to 4 is
    // neither stored nor shown as an error.
    const auto current = [&] { return mine == refreshes_ && veltoId() == id; };
    loading_ = true;
    error_.reset();
    emit changed();
    try {
        auto reading = guarded(this, account_.service().profile(token));
        ServerProfile read = co_await reading;
        std::optional<QByteArray> picture;
        // Tells "no picture" from "picture not read": without a picture set, picture_ is emptied,
        // but after a failed fetch the old one stays. The inner try keeps that failure from losing
        // the profile just read.
        bool pictureRead = true;
        if (read.pictureSet) {
            try {
                auto fetching = guarded(this, account_.service().picture(token, id));
                picture = co_await fetching;
            } catch (const std::exception& error) {
                debugLine(QStringLiteral("profile picture: ") + QString::fromUtf8(error.what()));
                pictureRead = false;
            }
        }
        if (current()) {
            if (pictureRead) picture_ = std::move(picture);
            profile_ = std::move(read);
            KeptJson::write(prefs_, KeptJson::accountKey(id, kKeptName), profile_->toJson());
            rememberPicture(id, picture_);
        }
    } catch (const ApiException& failure) {
        // A refusal by the service is shown in its own words; other failures get kLoadFailed in
        // front.
        if (current()) error_ = failure.message;
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("profile: ") + QString::fromUtf8(failure.what()));
        if (current()) error_ = kLoadFailed + QString::fromUtf8(failure.what());
    }
    if (mine != refreshes_) co_return;  // the newer refresh still runs and tells when it ends
    loading_ = false;
    emit changed();
}

void VeltoProfile::rememberPicture(qint64 id, std::optional<QByteArray> bytes) {
    // Started without waiting, so a slow write doesn't hold up the caller.
    startTask(QStringLiteral("profile picture"), pictures_.remember(id, std::move(bytes)));
}

QCoro::Task<> VeltoProfile::change(Json fields) {
    // A refused update throws here, before the refresh, and reaches the caller with the profile
    // unaltered. A failed refresh afterwards doesn't throw: the change is already saved, and the
    // failure shows through error_.
    auto updating = guarded(this, account_.service().updateUser(token(), std::move(fields)));
    co_await updating;
    auto refreshing = refresh();
    co_await refreshing;
}

QCoro::Task<> VeltoProfile::setNickname(QString text) {
    const QString trimmed = text.trimmed();
    // A blank nickname is sent as null, which differs from an empty text; "  Ana " is sent as
    // "Ana".
    return change(Json{{"public_nickname", trimmed.isEmpty() ? Json() : Json(trimmed.toStdString())}});
}

QCoro::Task<> VeltoProfile::setHandle(QString text) {
    // The first "@" is removed before trimming, so " @ ana" is sent as "ana".
    if (const qsizetype at = text.indexOf(QLatin1Char('@')); at >= 0) text.remove(at, 1);
    return change(Json{{"public_handle", text.trimmed().toStdString()}});
}

QCoro::Task<> VeltoProfile::setPreferredColour(std::optional<int> colour) {
    return change(Json{{"preferred_colour", colour ? Json(*colour) : Json()}});
}

QCoro::Task<> VeltoProfile::setRouteZavevidBroadcasts(bool on) { return change(Json{{"route_zavevid_broadcasts", on}}); }
QCoro::Task<> VeltoProfile::setPictureVisibility(QString mode) { return change(Json{{"picture_visibility", mode.toStdString()}}); }
QCoro::Task<> VeltoProfile::setLastOnlineVisibility(QString mode) {
    return change(Json{{"last_online_visibility", mode.toStdString()}});
}
QCoro::Task<> VeltoProfile::setDeviceOnlineVisibility(QString mode) {
    return change(Json{{"device_online_visibility", mode.toStdString()}});
}

QCoro::Task<> VeltoProfile::setPicture(QByteArray bytes) {
    // The picture is replaced only after the upload succeeds; a failure leaves the old one
    // showing. The method ends without waiting for the refresh, so its caller isn't held up by
    // that read.
    auto uploading = guarded(this, account_.service().uploadPicture(token(), bytes));
    co_await uploading;
    picture_ = bytes;
    emit changed();
    rememberPicture(veltoId(), bytes);
    startTask(QStringLiteral("profile"), refresh());
}

QCoro::Task<> VeltoProfile::removePicture() {
    auto removing = guarded(this, account_.service().removePicture(token()));
    co_await removing;
    picture_.reset();
    emit changed();
    // No bytes tells the kept copy that there is no picture now.
    rememberPicture(veltoId(), std::nullopt);
    startTask(QStringLiteral("profile"), refresh());
}

QCoro::Task<QList<PastPicture>> VeltoProfile::pastPictures() { return account_.service().pastPictures(token()); }

QCoro::Task<std::optional<QByteArray>> VeltoProfile::pastPicture(qint64 id) {
    if (const auto cached = pastCache_.constFind(id); cached != pastCache_.cend()) co_return *cached;
    // The cache belongs to one account, so bytes that arrive after a switch are returned but not
    // stored. An empty answer isn't stored either, and the next call asks again.
    const qint64 account = followed_;
    auto fetching = guarded(this, account_.service().pastPicture(token(), id));
    std::optional<QByteArray> bytes = co_await fetching;
    if (bytes && followed_ == account) pastCache_.insert(id, *bytes);
    co_return bytes;
}

QCoro::Task<> VeltoProfile::usePastPicture(qint64 id) {
    // The bytes are fetched before the choice is sent, so the picture can show at once afterwards.
    // If the service gives none, it appears with the refresh.
    auto fetching = pastPicture(id);
    std::optional<QByteArray> bytes = co_await fetching;
    auto choosing = guarded(this, account_.service().usePastPicture(token(), id));
    co_await choosing;
    pastCache_.remove(id);
    if (bytes) {
        picture_ = bytes;
        emit changed();
        rememberPicture(veltoId(), bytes);
    }
    startTask(QStringLiteral("profile"), refresh());
}

QCoro::Task<> VeltoProfile::deletePastPicture(qint64 id) {
    auto deleting = guarded(this, account_.service().deletePastPicture(token(), id));
    co_await deleting;
    // Reached only when the service has deleted the picture; after a failure the cached bytes
    // stay.
    pastCache_.remove(id);
}

QCoro::Task<> VeltoProfile::loadVisibilityLists() {
    if (!account_.signedIn()) co_return;
    const qint64 id = veltoId();
    auto reading = guarded(this, account_.service().visibilityLists(token()));
    QMap<QString, VisibilityList> lists = co_await reading;
    // The lists are read apart from the profile, and refresh doesn't touch them. They replace the
    // old map whole, unless the account changed during the wait.
    if (veltoId() != id) co_return;
    lists_ = std::move(lists);
    emit changed();
}

QCoro::Task<> VeltoProfile::setVisibilityList(QString key, QString mode, QList<qint64> userIds) {
    auto setting = guarded(this, account_.service().setVisibility(token(), key, mode, userIds));
    VisibilityList list = co_await setting;
    // The service's answer is stored directly because the refresh below reads only the profile,
    // where the chosen mode comes from.
    lists_.insert(key, std::move(list));
    emit changed();
    co_await refresh();
}

}  // namespace velto
