/*
 * Keeps the friend list in step with the service and answers who a member id belongs to. A refresh
 * goes through reads_ to readList, which waits for the kept file, fetches and sorts the new list,
 * replaces the old one, hands presence, battery and picture values on, and starts a write of the
 * file. Ids that neither a friend nor a friend request explains are looked up by learn and kept as
 * strangers. Calls that change a friendship wait for the service's answer before they touch the
 * list or start a refresh. Other code can run at each co_await, so several methods test afterwards
 * whether the object still exists.
 */
#include "zavevid/src/velto_zavevid.h"

#include "account/src/services/friend_requests.h"
#include "account/src/services/member_name.h"
#include "account/src/services/member_picture_news.h"
#include "account/src/services/member_presences.h"
#include "account/src/services/phone_waker.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "members/src/member_batteries.h"
#include "platform/src/app_folders.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "words/src/public_pin_text.h"
#include "words/src/velto_emoji.h"
#include "zavevid/src/json_text.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <algorithm>

namespace velto {

namespace {

// Friend records from the "zavevid" value: none for absent or null; anything but an array of
// objects fails.
QList<VeltoFriend> friendsFrom(const Json* value) {
    // One bad record throws for the whole list, so a caller keeps the list it had rather than a
    // partial one.
    QList<VeltoFriend> list;
    if (!value || value->is_null()) return list;
    if (!value->is_array()) throw FriendFormatError("zavevid is not a list");
    for (const Json& entry : *value) list.append(VeltoFriend::fromServer(entry));
    return list;
}

// A text that is not blank, trimmed; else none.
std::optional<QString> filled(const Json& object, std::string_view key) {
    // Another kind of value counts as none instead of throwing, so a profile with an odd nickname
    // still yields its pin.
    const Json* value = json::member(object, key);
    if (!value || !value->is_string()) return std::nullopt;
    const QString text = json::toText(*value).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

bool isTrue(const Json& answer, std::string_view key) {
    // Only a JSON true counts: absent, null, 1 and the text "true" give false.
    const Json* value = json::member(answer, key);
    return value && value->is_boolean() && value->get<bool>();
}

QString failureText(const std::exception& failure) { return QString::fromUtf8(failure.what()); }

}  // namespace

const QString VeltoZavevid::kFileName = QStringLiteral("velto_zavevid.json");

// The services are held by reference, so they must outlive this object.
VeltoZavevid::VeltoZavevid(Services services, std::unique_ptr<ApiClient> api, QString filePath)
    : services_(services), api_(std::move(api)), filePath_(std::move(filePath)), reads_([this] { return readList(); }) {
    // Labels fall back to the names on friend requests.
    connect(&services_.requests, &FriendRequests::changed, this, &VeltoZavevid::changed);
}

VeltoZavevid::~VeltoZavevid() = default;

VeltoZavevid& VeltoZavevid::instance() {
    // Allocated once and never deleted, so its destructor does not run among those of other
    // statics at process exit.
    static VeltoZavevid* shared = new VeltoZavevid(
        Services{VeltoAccount::instance(), FriendRequests::instance(), VeltoPins::instance(), PhoneWaker::instance(),
                 AppLifecycle::instance()},
        std::make_unique<ApiClient>(kTimeout), QDir(AppFolders::support()).filePath(kFileName));
    return *shared;
}

QString VeltoZavevid::token() const {
    return services_.account.deviceToken();
}

// The one place that assigns list_. Raising the version with it is what makes byId rebuild its
// index; a direct assignment would leave lookups answering from the old friends.
void VeltoZavevid::setList(QList<VeltoFriend> list) {
    list_ = std::move(list);
    ++listVersion_;
}

std::optional<VeltoFriend> VeltoZavevid::byId(qint64 userId) const {
    // indexedVersion_ starts empty, so the first lookup builds the index even at version 0. Later
    // an index of version 3 serves until setList makes it 4. This const method writes the index,
    // so two threads must not call it at once.
    if (indexedVersion_ != listVersion_) {
        byId_.clear();
        for (const VeltoFriend& friendRecord : list_) {
            // For a repeated id the first record in the list wins.
            if (!byId_.contains(friendRecord.userId)) byId_.insert(friendRecord.userId, friendRecord);
        }
        indexedVersion_ = listVersion_;
    }
    const auto found = byId_.constFind(userId);
    if (found == byId_.constEnd()) return std::nullopt;
    return *found;
}

// The first source that knows the id decides: friend, the two lookups among friend requests, then
// stranger. An id unknown to them all gets an empty KnownStranger, from which MemberName::of makes
// the name.
QString VeltoZavevid::labelOf(qint64 userId) const {
    QString label;
    if (const auto friendRecord = byId(userId)) {
        label = friendRecord->label();
    } else if (const auto request = services_.requests.from(userId)) {
        label = request->name();
    } else if (const auto sent = services_.requests.sentTo(userId)) {
        label = sent->name();
    } else {
        const KnownStranger stranger = strangers_.value(userId);
        label = MemberName::of(stranger.nickname, stranger.pin);
    }
    return VeltoEmoji::colour(label);
}

// Unlike in labelOf, a source without a pin does not end the search: a friend whose record has
// none can still get the pin told by a friend request.
std::optional<QString> VeltoZavevid::pinOf(qint64 userId) const {
    if (const auto friendRecord = byId(userId); friendRecord && friendRecord->publicPin) return friendRecord->publicPin;
    if (const auto request = services_.requests.from(userId); request && request->publicPin) return request->publicPin;
    if (const auto sent = services_.requests.sentTo(userId); sent && sent->publicPin) return sent->publicPin;
    return strangers_.value(userId).pin;
}

// --- the file ---------------------------------------------------------------------------------

QCoro::Task<> VeltoZavevid::restore() {
    // restoring_ is set before the read and stays set, so a later call, even one from a slot of
    // changed(), skips the read and waits on the same completion. restored_ becomes true even when
    // there is no file or reading it failed.
    if (!restoring_) {
        restoring_ = std::make_shared<Completion<>>();
        readFile();
        restored_ = true;
        emit changed();
        restoring_->complete();
    }
    // The local copy shares ownership, so the completion outlives the wait even if this object is
    // destroyed meanwhile.
    auto restoring = restoring_;
    auto waiting = restoring->wait();
    co_await waiting;
}

void VeltoZavevid::readFile() {
    QFile file(filePath_);
    if (!file.exists()) return;
    try {
        if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
        const std::optional<Json> kept = json::parse(file.readAll());
        if (!kept || !kept->is_object()) throw FriendFormatError("the file holds no JSON object");
        // Friends come before strangers: a bad friend record throws here, and then neither part of
        // the file is taken over.
        setList(friendsFrom(json::member(*kept, "zavevid")));
        const Json* strangers = json::member(*kept, "strangers");
        if (!strangers || !strangers->is_object()) return;
        for (const auto& [key, value] : strangers->items()) {
            bool isNumber = false;
            const qint64 userId = QString::fromStdString(key).toLongLong(&isNumber);
            // Keys are ids in decimal text: "42" becomes 42, while "abc" is skipped without losing
            // the other entries. If two keys give the same number, the first stays.
            if (!isNumber || !value.is_object() || strangers_.contains(userId)) continue;
            strangers_.insert(userId, KnownStranger{filled(value, "nickname"), filled(value, "pin")});
        }
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("zavevid kept: ") + failureText(failure));
    }
}

// Waits for the file to be read first: an earlier write would replace what it holds with the still
// empty lists in memory.
QCoro::Task<> VeltoZavevid::keepFile() {
    QPointer<VeltoZavevid> self(this);
    auto restoring = restore();
    co_await restoring;
    if (self) writeFile();
}

// One write of the whole file, on the UI loop: two keeps never interleave in the file.
void VeltoZavevid::writeFile() {
    Json friends = Json::array();
    for (const VeltoFriend& friendRecord : list_) friends.push_back(friendRecord.toJson());
    Json strangers = Json::object();
    for (auto it = strangers_.cbegin(); it != strangers_.cend(); ++it) {
        // A stranger who became a friend is left out, since the friend record names them now; the
        // entry in memory stays.
        if (isFriend(it.key())) continue;
        strangers[QString::number(it.key()).toStdString()] =
            Json{{"nickname", textOrNull(it->nickname)}, {"pin", textOrNull(it->pin)}};
    }
    // Through a ".tmp" file and a rename: a write cut short leaves the old list readable.
    const QByteArray text = json::dump(Json{{"zavevid", friends}, {"strangers", strangers}});
    if (!json::writeFileAtomically(filePath_, text)) debugLine(QStringLiteral("zavevid keep: not written"));
}

// --- refreshing -------------------------------------------------------------------------------

QCoro::Task<> VeltoZavevid::load() {
    auto restoring = restore();
    co_await restoring;
    auto refreshing = refresh();
    co_await refreshing;
}

void VeltoZavevid::startKeepingFresh() {
    // Every read comes through here, so a running timer is left alone; replacing it would put off
    // its next tick.
    if (keepFresh_.isActive()) return;
    keepFresh_ = Timer::periodic(
        kRefreshEvery,
        [this] {
            // The timer keeps ticking in the background and after a sign-out; such ticks end at
            // this test or at the first one in refresh.
            if (services_.lifecycle.state() == AppLifecycleState::resumed) startTask(QStringLiteral("zavevid"), refresh());
        },
        this);
}

// A skipped call completes at once, without waiting for a read in progress, so its caller cannot
// count on a new list.
QCoro::Task<> VeltoZavevid::refresh(bool force) {
    if (!services_.account.signedIn()) co_return;
    // A forced read during a read (a friendship just made) needs an answer from after it.
    if (refreshing_ && !force) co_return;
    // After a good read at 12:00:00, an unforced call at 12:00:14 is skipped and one at 12:00:15
    // reads. Only success sets lastRefresh_, so a failed read starts no such pause.
    if (!refreshing_ && !force && lastRefresh_ && Clock::nowUtc() < lastRefresh_->plusSeconds(kFreshFor.count())) co_return;
    auto reading = reads_.run();
    co_await reading;
}

QCoro::Task<> VeltoZavevid::readList() {
    if (!services_.account.signedIn()) co_return;
    startKeepingFresh();
    QPointer<VeltoZavevid> self(this);
    // Set before the first co_await, so that unforced refreshes arriving while this one waits turn
    // back.
    refreshing_ = true;
    emit changed();
    try {
        // The file goes first: read later, its older list could overwrite the fresh answer.
        auto restoring = restore();
        co_await restoring;
        ApiClient::GetOptions options;
        options.token = token();
        const Json answer = co_await api_->get(QStringLiteral("/api/zavevid"), options);
        if (!self) co_return;
        const Json* raw = json::member(answer, "zavevid");
        // Parsed and sorted apart from list_, so a bad record throws while the old friends are
        // still in place.
        QList<VeltoFriend> list = friendsFrom(raw);
        // Stable: friends whose labels are equal in lower case keep the order of the answer.
        std::stable_sort(list.begin(), list.end(), [](const VeltoFriend& a, const VeltoFriend& b) {
            return a.label().toLower() < b.label().toLower();
        });
        setList(list);
        error_.reset();
        lastRefresh_ = Clock::nowUtc();
        handOn(list, raw);
        startTask(QStringLiteral("zavevid keep"), keepFile());
    } catch (const ApiException& failure) {
        if (!self) co_return;
        // The old list stays, and this text remains until a read succeeds.
        error_ = failure.message;
        debugLine(QStringLiteral("zavevid: ") + failure.message);
    } catch (const std::exception& failure) {
        if (!self) co_return;
        error_ = failureText(failure);
        debugLine(QStringLiteral("zavevid: ") + failureText(failure));
    }
    // Reached after success and caught failures alike: left true, the flag would turn back every
    // later unforced refresh.
    refreshing_ = false;
    emit changed();
    startTask(QStringLiteral("friend requests"), services_.requests.refresh());
}

// Presence, batteries, phone wake-ups and picture news of the fresh list go to the services
// that own them.
void VeltoZavevid::handOn(const QList<VeltoFriend>& list, const Json* raw) {
    MemberPresences::Changes lastOnline, reached;
    QList<qint64> toWake;
    QList<QPair<qint64, std::optional<Timestamp>>> pictures;
    for (const VeltoFriend& friendRecord : list) {
        // A friend without a value still gets an entry, holding none, which tells them apart from
        // somebody not in the list.
        lastOnline.insert(friendRecord.userId, friendRecord.lastOnline);
        reached.insert(friendRecord.userId, friendRecord.lastReached);
        // A friend with no last-reached text at all is not woken, only one whose text is something
        // other than "now".
        if (friendRecord.lastReached && *friendRecord.lastReached != QLatin1String("now")) toWake.append(friendRecord.userId);
        pictures.append({friendRecord.userId, friendRecord.pictureAt});
    }
    MemberPresences::instance().update(lastOnline, reached);
    // Every friend's shared battery reading: a friend who shares none (any more) loses theirs.
    MemberBatteries::Changes batteries;
    // VeltoFriend has no battery field, so the readings come from the raw answer.
    if (raw && raw->is_array()) {
        for (const Json& entry : *raw) {
            const std::optional<qint64> id = entry.is_object() ? json::integer(entry, "userId") : std::nullopt;
            if (!id) continue;
            const Json* battery = json::member(entry, "battery");
            batteries.insert(*id, battery ? MemberBattery::fromJson(*battery) : std::nullopt);
        }
    }
    MemberBatteries::instance().update(batteries);
    if (!toWake.isEmpty()) {
        // The lambda captures nothing on purpose: parameters are copied into the coroutine's
        // frame, while captures would die with the temporary lambda at the end of this statement,
        // perhaps before the wake is done.
        startTask(QStringLiteral("zavevid wake"), [](PhoneWaker& waker, QList<qint64> ids) -> QCoro::Task<> {
            auto waking = waker.wake(std::move(ids));
            co_await waking;
        }(services_.waker, toWake));
    }
    // Only an answer that tells picture times at all says anything about them.
    const bool tellsPictures = raw && raw->is_array() && std::any_of(raw->begin(), raw->end(), [](const Json& entry) {
        // A null counts as told: one friend with "pictureAt": null is enough to pass the whole
        // list on.
        return entry.is_object() && entry.contains("pictureAt");
    });
    if (tellsPictures) MemberPictureNews::instance().changedAt(pictures);
}

QCoro::Task<> VeltoZavevid::learn(qint64 userId) {
    if (userId <= 0) co_return;
    QPointer<VeltoZavevid> self(this);
    auto restoring = restore();
    co_await restoring;
    // Tested after the restore, because the kept file may already name this member. learning_
    // stops a second request for an id while the first is under way.
    if (!self || isFriend(userId) || strangers_.contains(userId) || learning_.contains(userId)) co_return;
    if (services_.requests.from(userId) || services_.requests.sentTo(userId)) co_return;
    if (!services_.account.signedIn()) co_return;
    learning_.insert(userId);
    try {
        ApiClient::GetOptions options;
        options.token = token();
        const Json answer = co_await api_->get(QStringLiteral("/api/users/%1/profile").arg(userId), options);
        if (!self) co_return;
        // Stored even when both texts are none, so a member who has neither is not asked for
        // again.
        strangers_.insert(userId, KnownStranger{filled(answer, "publicNickname"), filled(answer, "publicPin")});
        emit changed();
        startTask(QStringLiteral("zavevid keep"), keepFile());
    } catch (const std::exception& failure) {
        if (!self) co_return;
        debugLine(QStringLiteral("learn %1: ").arg(userId) + failureText(failure));
    }
    // Reached after a failure too, where nothing was stored, so a later call can try again.
    learning_.remove(userId);
}

void VeltoZavevid::clear() {
    setList({});
    strangers_.clear();
    emit changed();
    if (QFile::exists(filePath_)) QFile::remove(filePath_);
}

// --- friendship calls -------------------------------------------------------------------------

QCoro::Task<> VeltoZavevid::remove(qint64 userId) {
    QPointer<VeltoZavevid> self(this);
    auto removing = api_->sendEmpty(QStringLiteral("DELETE"), QStringLiteral("/api/zavevid/%1").arg(userId), token());
    co_await removing;
    if (!self) co_return;
    // A refusal by the service has already left as an exception, so the friend goes from the list
    // only once the service has agreed.
    QList<VeltoFriend> left;
    for (const VeltoFriend& friendRecord : list_) {
        if (friendRecord.userId != userId) left.append(friendRecord);
    }
    setList(left);
    emit changed();
    startTask(QStringLiteral("zavevid keep"), keepFile());
    // A copy, since a handler may change the hooks while it is awaited, which would upset the
    // loop; it also keeps each callable alive until its task ends. The loop uses no member of this
    // object, so it can go on after the object is gone.
    const auto handlers = hooks.removedHandlers;
    for (const auto& handler : handlers) {
        try {
            auto telling = handler(userId);
            co_await telling;
        } catch (const std::exception& failure) {
            debugLine(QStringLiteral("friend removed: ") + failureText(failure));
        }
    }
}

QCoro::Task<> VeltoZavevid::rename(qint64 userId, QString name) {
    const QString trimmed = name.trimmed();
    // " Anna " is sent as "Anna", and a blank name as null rather than as an empty text.
    const Json body{{"displayName", trimmed.isEmpty() ? Json() : Json(trimmed.toStdString())}};
    ApiClient::SendOptions options;
    options.allowEmpty = true;
    auto renaming = api_->send(QStringLiteral("PUT"), QStringLiteral("/api/conversations/%1/settings").arg(userId), body,
                               token(), options);
    co_await renaming;
    auto refreshing = refresh();
    co_await refreshing;
}

QCoro::Task<bool> VeltoZavevid::confirmMutual(qint64 userId) {
    ApiClient::PostOptions options;
    options.token = token();
    const Json body{{"userId", userId}};
    const Json answer = co_await api_->post(QStringLiteral("/api/zavevid/mutual"), body, options);
    // The id is known already, so the answer need not wait for this refresh.
    startTask(QStringLiteral("zavevid"), refresh());
    const bool mutual = isTrue(answer, "mutual");
    if (mutual) FriendRequests::madeFriend(userId, QString());
    co_return mutual;
}

QCoro::Task<bool> VeltoZavevid::confirmMutualByPin(QString pin) {
    ApiClient::PostOptions options;
    options.token = token();
    const Json body{{"pin", pin.trimmed().toStdString()}};
    const Json answer = co_await api_->post(QStringLiteral("/api/zavevid/mutual"), body, options);
    const bool mutual = isTrue(answer, "mutual");
    // Forced and awaited because idByPin searches list_: a new friend is there only after a read
    // that follows the confirmation.
    auto refreshing = refresh(true);
    co_await refreshing;
    if (mutual) FriendRequests::madeFriend(idByPin(pin), QString());
    co_return mutual;
}

QCoro::Task<Json> VeltoZavevid::profileByHandle(QString text) {
    const qsizetype at = text.indexOf(QLatin1Char('@'));
    // Only the first "@" is taken out: "@anna" asks for "anna". The encoding below keeps a "/" or
    // "?" in the text from changing the path.
    if (at >= 0) text.remove(at, 1);
    const QString path = QStringLiteral("/api/users/handle/") + QString::fromLatin1(QUrl::toPercentEncoding(text)) +
                         QStringLiteral("/profile");
    ApiClient::GetOptions options;
    options.token = token();
    const Json answer = co_await api_->get(path, options);
    co_return answer;
}

QCoro::Task<QString> VeltoZavevid::ask(qint64 userId) {
    auto sending = services_.requests.send(userId, QStringLiteral("profile"));
    const QString status = co_await sending;
    // Not reached when sending fails: the exception goes to the caller and no refresh starts.
    startTask(QStringLiteral("zavevid"), refresh());
    co_return status;
}

QCoro::Task<> VeltoZavevid::accept(FriendRequest request) {
    auto accepting = services_.requests.accept(std::move(request));
    co_await accepting;
    startTask(QStringLiteral("zavevid"), refresh());
}

QCoro::Task<> VeltoZavevid::decline(FriendRequest request) {
    auto declining = services_.requests.decline(std::move(request));
    co_await declining;
}

qint64 VeltoZavevid::idByPin(const QString& text) const {
    // Both sides are normalized, so the stored form and the typed one need not be spelled alike.
    // Friends are searched before sent requests, and 0 means nobody was found.
    const QString pin = PublicPinText::normalize(text);
    for (const VeltoFriend& friendRecord : list_) {
        if (friendRecord.publicPin && PublicPinText::normalize(*friendRecord.publicPin) == pin) return friendRecord.userId;
    }
    if (const auto sent = services_.requests.sentToPin(text)) return sent->userId;
    return 0;
}

QCoro::Task<PinOutcome> VeltoZavevid::addByPinTo(QString text) {
    if (!services_.account.signedIn()) co_return PinOutcome{QStringLiteral("Log in first."), 0};
    const QString pin = PublicPinText::normalize(text);
    // Tested before isMine, so that only a well-formed pin is compared with the member's own.
    if (!PublicPinText::isPin(pin)) co_return PinOutcome{QStringLiteral("Give their public pin, like T1001."), 0};
    if (services_.pins.isMine(pin)) co_return PinOutcome{QStringLiteral("That is you."), 0};
    PinOutcome outcome;
    try {
        auto adding = addFoundPin(pin);
        outcome = co_await adding;
    } catch (const ApiException& failure) {
        // A 404 from any call inside addFoundPin reads as an unknown pin: "Nobody has T1001."
        // Other statuses show the service's own message.
        outcome.said = failure.status == 404 ? QStringLiteral("Nobody has ") + pin + QStringLiteral(".") : failure.message;
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("add by pin: ") + failureText(failure));
        outcome.said = QStringLiteral("Could not reach the service.");
    }
    co_return outcome;
}

QCoro::Task<PinOutcome> VeltoZavevid::addFoundPin(QString pin) {
    auto looking = profileByHandle(pin);
    const Json profile = co_await looking;
    // The profile is looked up before anything is sent: an unknown pin has failed by now, and an
    // existing friend gets no new request.
    if (isTrue(profile, "mutualZavevid")) {
        auto refreshing = refresh(true);
        co_await refreshing;
        co_return PinOutcome{QStringLiteral("You are already Velto One friends."), idByPin(pin)};
    }
    auto sending = services_.requests.sendByPin(pin);
    const QString status = co_await sending;
    auto refreshing = refresh(true);
    co_await refreshing;
    const QString said = status == QLatin1String("accepted")
                             ? QStringLiteral("You are Velto One friends now.")
                             : QStringLiteral("Friend request sent. They show as your friend once they say yes.");
    // The read above may have brought the new friend into the list; a request still open can be
    // found among those sent instead.
    co_return PinOutcome{said, idByPin(pin)};
}

QCoro::Task<QString> VeltoZavevid::addByPin(QString text) {
    auto adding = addByPinTo(std::move(text));
    const PinOutcome outcome = co_await adding;
    co_return outcome.said;
}

}  // namespace velto
