/*
 * Keeps the signed-in member's friend requests in two sorted lists and announces updates through
 * changed(). A change of account empties the lists, fills them from the kept copy, then starts a
 * refresh and the periodic timer. Timer ticks, pushes, a resume and sent or answered requests lead
 * to refresh() as well, which replaces the lists only when the service's answer differs. userId_
 * names the account the lists belong to, with 0 for nobody, and an answer that arrives after the
 * account has changed is dropped.
 */
#include "account/src/services/friend_requests.h"

#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "api_client/src/api_client.h"
#include "platform/src/preferences.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/tasks.h"

#include <QPointer>
#include <algorithm>

namespace velto {

const QString FriendRequests::kKept = QStringLiteral("friend_requests");

namespace {

// Newest first; requests without a time after all others.
void sortNewestFirst(QList<FriendRequest>& requests) {
    // Two requests without a time compare as equal, and the stable sort then keeps them in the
    // order they came, so the same answer gives the same list again.
    std::stable_sort(requests.begin(), requests.end(), [](const FriendRequest& a, const FriendRequest& b) {
        if (!a.createdAt || !b.createdAt) return a.createdAt.has_value() && !b.createdAt.has_value();
        return *a.createdAt > *b.createdAt;
    });
}

// Entries that fromJson() refuses are dropped one by one, and a missing or non-array member gives
// an empty list. Incoming requests are read with pendingOnly and outgoing ones without it, so
// outgoing_ may hold requests in other states.
QList<FriendRequest> requestsIn(const Json& answer, std::string_view key, bool pendingOnly) {
    QList<FriendRequest> requests;
    const Json* list = json::member(answer, key);
    if (list && list->is_array()) {
        for (const Json& entry : *list) {
            auto request = FriendRequest::fromJson(entry);
            if (request && (!pendingOnly || request->isPending())) requests.append(*request);
        }
    }
    sortNewestFirst(requests);
    return requests;
}

Json listJson(const QList<FriendRequest>& requests) {
    Json list = Json::array();
    for (const FriendRequest& request : requests) list.push_back(request.toJson());
    return list;
}

QString statusOf(const Json& answer) {
    const QString status = json::text(answer, "status");
    return status.isEmpty() ? QStringLiteral("pending") : status;
}

}  // namespace

FriendRequests::FriendRequests(VeltoAccount& account, Preferences& prefs, AppLifecycle& lifecycle)
    : account_(account), prefs_(prefs), lifecycle_(lifecycle) {
    listening_ = connect(&account_, &VeltoAccount::changed, this, &FriendRequests::accountChanged);
}

FriendRequests& FriendRequests::instance() {
    static FriendRequests* shared =
        new FriendRequests(VeltoAccount::instance(), Preferences::instance(), AppLifecycle::instance());
    return *shared;
}

qint64 FriendRequests::signedInId() const { return account_.signedIn() ? account_.account()->userId : 0; }

QString FriendRequests::token() const { return account_.deviceToken(); }

void FriendRequests::start() {
    if (!observing_) {
        observing_ = true;
        lifecycleListener_ = lifecycle_.addListener(this, [this](AppLifecycleState state) { lifecycleChanged(state); });
    }
    // An unchanged id ends accountChanged() early, so a second start() neither reloads nor
    // restarts the timer.
    accountChanged();
}

void FriendRequests::accountChanged() {
    const qint64 id = signedInId();
    if (id == userId_) return;
    // Set before restore() and keep() run, because both build their key from it.
    userId_ = id;
    incoming_.clear();
    outgoing_.clear();
    // Listeners see the empty lists first, so the last account's requests disappear even when
    // nobody is signed in now or the new account has no kept copy.
    emit changed();
    timer_.cancel();
    if (id <= 0) return;
    restore();
    startTask(QStringLiteral("friend requests"), refresh());
    startTimer();
}

void FriendRequests::startTimer() {
    timer_ = Timer::periodic(kRefreshEvery, [this] { startTask(QStringLiteral("friend requests"), refresh()); }, this);
}

void FriendRequests::restore() {
    const std::optional<Json> kept = KeptJson::read(prefs_, KeptJson::accountKey(userId_, kKept));
    if (!kept || !kept->is_object()) return;
    incoming_ = requestsIn(*kept, "incoming", true);
    outgoing_ = requestsIn(*kept, "outgoing", false);
    if (!incoming_.isEmpty() || !outgoing_.isEmpty()) emit changed();
}

void FriendRequests::keep() {
    if (userId_ <= 0) return;
    KeptJson::write(prefs_, KeptJson::accountKey(userId_, kKept),
                    Json{{"incoming", listJson(incoming_)}, {"outgoing", listJson(outgoing_)}});
}

QCoro::Task<> FriendRequests::refresh() {
    const qint64 id = signedInId();
    // No suspension lies between this test and setting loading_, so two calls on one thread cannot
    // both go on.
    if (id <= 0 || loading_) co_return;
    loading_ = true;
    QPointer<FriendRequests> self(this);
    try {
        ApiClient::GetOptions options;
        options.token = token();
        const Json answer = co_await account_.api().get(QStringLiteral("/api/friendrequests"), options);
        // By now the object may be gone or another account signed in. self is tested first because
        // signedInId() reads members, and the id test keeps one account's requests out of
        // another's lists and kept copy.
        if (self && signedInId() == id) {
            QList<FriendRequest> incoming = requestsIn(answer, "incoming", true);
            QList<FriendRequest> outgoing = requestsIn(answer, "outgoing", false);
            // The same answer again changes nothing: screens built from the lists (the chip's
            // panel and the buttons a member is pressing) stay as they are.
            if (incoming != incoming_ || outgoing != outgoing_) {
                incoming_ = std::move(incoming);
                outgoing_ = std::move(outgoing);
                emit changed();
                keep();
            }
        }
    } catch (const ApiException& failure) {
        debugLine(QStringLiteral("friend requests: ") + failure.message);
    } catch (const std::exception& failure) {
        debugLine(QStringLiteral("friend requests: ") + QString::fromUtf8(failure.what()));
    }
    if (self) loading_ = false;
}

std::optional<FriendRequest> FriendRequests::sentTo(qint64 userId) const {
    for (const FriendRequest& request : outgoing_) {
        // outgoing_ may hold answered requests, so the state is tested here; from() needs no such
        // test because incoming_ is filled with pending ones only.
        if (request.userId == userId && request.isPending()) return request;
    }
    return std::nullopt;
}

std::optional<FriendRequest> FriendRequests::from(qint64 userId) const {
    for (const FriendRequest& request : incoming_) {
        if (request.userId == userId) return request;
    }
    return std::nullopt;
}

std::optional<FriendRequest> FriendRequests::sentToPin(const QString& pin) const {
    // Both sides are normalized, so spellings that normalize() makes alike count as the same PIN.
    // A request of any status matches here, unlike in sentTo().
    const QString wanted = VeltoPins::normalize(pin);
    for (const FriendRequest& request : outgoing_) {
        if (request.publicPin && VeltoPins::normalize(*request.publicPin) == wanted) return request;
    }
    return std::nullopt;
}

QCoro::Task<QString> FriendRequests::send(qint64 userId, std::optional<QString> via) {
    Json body{{"userId", userId}};
    if (via) body["via"] = via->toStdString();
    ApiClient::PostOptions options;
    options.token = token();
    const Json answer = co_await account_.api().post(QStringLiteral("/api/friendrequests"), body, options);
    // Started but not awaited, so the caller gets the status without waiting for the lists;
    // sendByPin() awaits its refresh instead.
    startTask(QStringLiteral("friend requests"), refresh());
    const QString status = statusOf(answer);
    if (status == QLatin1String("accepted")) madeFriend(userId, QString());
    co_return status;
}

QCoro::Task<QString> FriendRequests::sendByPin(QString pin) {
    const Json body{{"pin", pin.trimmed().toStdString()}, {"via", "pin"}};
    ApiClient::PostOptions options;
    options.token = token();
    const Json answer = co_await account_.api().post(QStringLiteral("/api/friendrequests"), body, options);
    co_await refresh();
    co_return statusOf(answer);
}

QCoro::Task<> FriendRequests::accept(FriendRequest request) { co_await answer(request, QStringLiteral("accept")); }

QCoro::Task<> FriendRequests::decline(FriendRequest request) { co_await answer(request, QStringLiteral("decline")); }

// The request is taken by value because the coroutine's frame must own it across the awaits; a
// reference could point at the very list entry removed below.
QCoro::Task<> FriendRequests::answer(FriendRequest request, QString how) {
    QPointer<FriendRequests> self(this);
    incoming_.removeIf([&](const FriendRequest& held) { return held.id == request.id; });
    emit changed();
    keep();
    // C++ allows no co_await inside a catch block, so the failure is held here. That lets the
    // refresh run after success and failure alike before the caller gets the failure.
    std::exception_ptr failure;
    try {
        const QString path = QStringLiteral("/api/friendrequests/%1/%2").arg(request.id).arg(how);
        ApiClient::PostOptions options;
        options.token = token();
        co_await account_.api().post(path, Json::object(), options);
        if (how == QLatin1String("accept")) madeFriend(request.userId, request.name());
    } catch (...) {
        failure = std::current_exception();
    }
    if (self) co_await refresh();
    if (failure) std::rethrow_exception(failure);
}

void FriendRequests::pushed(const QString& kind, const QVariantMap& data) {
    // Message pushes cause a refresh too. Otherwise "friend" may stand anywhere in the kind or in
    // the data's own "kind" text, so "friend_accepted" would match.
    if (kind == QLatin1String("message") || kind.contains(QLatin1String("friend")) ||
        data.value(QStringLiteral("kind")).toString().contains(QLatin1String("friend")))
        startTask(QStringLiteral("friend requests"), refresh());
}

void FriendRequests::madeFriend(qint64 userId, const QString& name) {
    if (userId <= 0 || !hooks.onNewFriend) return;
    // A std::exception from the hook ends here, so answer() does not report an accepted request as
    // failed.
    try {
        hooks.onNewFriend(userId, name);
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("new friend: ") + QString::fromUtf8(error.what()));
    }
}

void FriendRequests::lifecycleChanged(AppLifecycleState state) {
    if (state == AppLifecycleState::resumed) {
        startTask(QStringLiteral("friend requests"), refresh());
        // Pausing cancelled the timer. The test avoids replacing one that still runs, and with
        // nobody signed in there is nothing to refresh.
        if (!timer_.isActive() && signedInId() > 0) startTimer();
    } else if (state == AppLifecycleState::paused) {
        timer_.cancel();
    }
}

void FriendRequests::dispose() {
    timer_.cancel();
    if (observing_) lifecycle_.removeListener(lifecycleListener_);
    observing_ = false;
    disconnect(listening_);
}

}  // namespace velto
