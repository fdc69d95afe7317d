/*
 * Keeps each running share in `shares_` under its server message id, and that map decides whether
 * a share still counts. Timers and position fixes lead to `push`, whose answer updates the chat
 * line or ends the share. Because requests suspend, a share can be stopped or replaced while one
 * is under way, so `push` and `end` ask `holds` before they touch the line or the map. Stops that
 * fail go to `unconfirmedStops_`, which `resume` and `push` respect and a timer works through.
 */
#include "chat_advanced/src/location/live_location_sharer.h"

#include "account/src/services/mutual_locations.h"
#include "account/src/services/velto_account.h"
#include "api_client/src/api_exception.h"
#include "chat_advanced/src/location/live_location_pace.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <algorithm>
#include <vector>

namespace velto {

using std::chrono::seconds;

namespace {

// Shares until stopped carry a far end from the service; only nearer ends get a timer.
constexpr qint64 enderHorizonSeconds = 20 * 24 * 3600;

// Takes an id written as a number or as text: 42 and "42" both give 42, while "4x" gives none.
std::optional<qint64> idOf(const Json& value) {
    if (json::isInteger(value)) return value.get<qint64>();
    if (!value.is_string()) return std::nullopt;
    bool ok = false;
    const qint64 id = json::toText(value).toLongLong(&ok);
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// With either status the service has nothing left to stop or update, so it ends a share and
// settles a stop just as a success would.
bool endsTheLine(const ApiException& error) { return error.status == 409 || error.status == 404; }

}  // namespace

struct LiveLocationSharer::Share {
    QString key;
    QString lineId;
    qint64 messageId = 0;
    std::optional<LocationFix> latest;
    MovingSpeed speed;
    // When the service last took a fix, or when the share started. A failed push leaves it alone,
    // so the next tick tries again instead of waiting out a whole pause.
    Timestamp pushedAt;
    // True until the first answer says otherwise, so a new share starts at the full pace.
    bool watched = true;
    int links = 0;
    bool pushing = false;
    Timer ticker;
    Timer ender;
    std::unique_ptr<LocationWatch> positions;
};

LiveLocationSharer::LiveLocationSharer(LiveShareHost& host, LiveLocationPace* pace, QObject* parent)
    : Listenable(parent), host_(host), pace_(pace) {}

LiveLocationSharer::~LiveLocationSharer() {
    for (auto& [id, share] : shares_) cancel(*share);
}

namespace {
LiveLocationSharer* inPlace = nullptr;
}

void LiveLocationSharer::use(LiveLocationSharer* sharer) { inPlace = sharer; }

namespace {

// The app's chat engine, account and mutual agreements.
class AppShareHost final : public LiveShareHost {
public:
    VeltoChat& chat() override { return VeltoChat::instance(); }
    QString token() const override {
        return VeltoAccount::instance().deviceToken();
    }
    void reloadAgreements() override {
        startTask(QStringLiteral("mutual locations"), [] () -> QCoro::Task<> { co_await MutualLocations::instance().load(); }());
    }
};

}  // namespace

LiveLocationSharer& LiveLocationSharer::instance() {
    if (inPlace) return *inPlace;
    static AppShareHost host;
    static LiveLocationSharer* sharer = new LiveLocationSharer(host, &LiveLocationPace::instance());
    return *sharer;
}

void LiveLocationSharer::cancel(Share& share) {
    share.ticker.cancel();
    share.ender.cancel();
    share.positions.reset();
}

// Compares the pointer and not just the id: a restarted line has the same id but a new Share, and
// the old one must not pass for it.
bool LiveLocationSharer::holds(const std::shared_ptr<Share>& share) const {
    const auto found = shares_.find(share->messageId);
    return found != shares_.end() && found->second == share;
}

// At 10 m/s by speed a watched share gets 10 s and an unwatched one max(10, 120) = 120 s. A chosen
// 300 s stays 300 s either way. One direct link is enough to count as watched.
seconds LiveLocationSharer::everyFor(const Share& share) const {
    const seconds every = pace_ ? pace_->every(share.speed.current()) : LiveLocationPace::bySpeed(share.speed.current());
    if (share.watched || share.links > 0) return every;
    return std::max(every, unwatchedAtLeast);
}

void LiveLocationSharer::start(const QString& key, const ChatLine& line, std::optional<LocationFix> first) {
    if (!line.location || !line.location->liveUntil || line.serverId <= 0) return;
    // A restart drops the old share from the map before the new one goes in. A push of the old
    // share that is still waiting then fails `holds` and leaves the line alone.
    if (const auto running = shares_.find(line.serverId); running != shares_.end()) {
        const std::shared_ptr<Share> old = running->second;
        shares_.erase(running);
        cancel(*old);
    }
    auto share = std::make_shared<Share>();
    share->key = key;
    share->lineId = line.id;
    share->messageId = line.serverId;
    share->latest = first;
    if (first) share->speed.add(*first);
    const Timestamp now = Clock::nowUtc();
    // The line was just sent with `first`, so the next push waits a full pause. Without a first
    // fix, a push is started at the end of this method.
    share->pushedAt = now;
    shares_[line.serverId] = share;

    // The timers are stored in the share itself; a strong pointer in their callbacks would be a
    // cycle that keeps the share alive after it has left the map.
    const std::weak_ptr<Share> weak = share;
    share->ticker = Timer::periodic(
        tick,
        [this, weak] {
            const std::shared_ptr<Share> share = weak.lock();
            if (!share) return;
            // Sends even when the device reports no new fixes. The second of slack makes up for
            // `pushedAt` being set when the answer comes: at a 10 s pace, a tick 9.7 s after it
            // still sends instead of waiting for the next one, 5 s later.
            if (Clock::nowUtc() >= share->pushedAt.plusSeconds((everyFor(*share) - seconds(1)).count()))
                startTask(QStringLiteral("live location"), push(share));
        },
        this);
    const Timestamp until = *line.location->liveUntil;
    if (until < now.plusSeconds(enderHorizonSeconds)) {
        // An end already past gives a delay of 0, so the share ends as soon as the timer fires.
        // The longest delay is just under 20 days, 1,728,000,000 ms.
        const auto after = std::chrono::milliseconds(std::max<qint64>(0, until.millis() - now.millis()));
        share->ender = Timer::singleShot(
            after,
            [this, weak] {
                if (const std::shared_ptr<Share> share = weak.lock()) end(share);
            },
            this);
    }
    // Watched only once the share is in `shares_`, so a fix that comes at once finds it there and
    // its push is not turned away.
    share->positions = DeviceLocation::watch();
    connect(share->positions.get(), &LocationWatch::fixed, this, [this, weak](const LocationFix& fix) {
        if (const std::shared_ptr<Share> share = weak.lock()) take(share, fix);
    });
    connect(share->positions.get(), &LocationWatch::problem, this,
            [](const LocationProblem& problem) { debugLine(QStringLiteral("live location: ") + problem.message); });
    connect(share->positions.get(), &LocationWatch::failed, this,
            [](const QString& error) { debugLine(QStringLiteral("live location: ") + error); });
    emit changed();

    // With no first fix the service gets a position right away. With one, only a friend chat,
    // whose key starts with "u", needs its agreements reloaded.
    if (!first) {
        startTask(QStringLiteral("live location"), push(share));
    } else if (key.startsWith(u'u')) {
        host_.reloadAgreements();
    }
}

// Each fix is kept and counted into the speed even when no push is due, so the next push sends the
// newest position.
void LiveLocationSharer::take(const std::shared_ptr<Share>& share, const LocationFix& fix) {
    share->latest = fix;
    share->speed.add(fix);
    if (Clock::nowUtc() >= share->pushedAt.plusSeconds(everyFor(*share).count()))
        startTask(QStringLiteral("live location"), push(share));
}

QCoro::Task<> LiveLocationSharer::push(std::shared_ptr<Share> share) {
    // A tick and a fix can both ask for a push; `pushing` lets only one run at a time. Every way
    // out below has to clear it, or the share would never send again.
    if (share->pushing || !holds(share)) co_return;
    share->pushing = true;
    if (!share->latest) {
        auto locating = attempt(guarded(this, DeviceLocation::current(false)));
        const Attempt<LocationFix> located = co_await locating;
        if (located) {
            share->latest = *located;
            share->speed.add(*located);
        } else if (const std::optional<LocationProblem> problem = located.failureAs<LocationProblem>()) {
            debugLine(QStringLiteral("live location: ") + problem->message);
        } else {
            debugLine(QStringLiteral("live location: ") + errorText(located.failure()));
        }
        // Tests `latest` and not the result of the request, because the position stream may have
        // delivered a fix while this one was awaited. Without any fix a later tick or fix tries
        // again.
        if (!share->latest) {
            share->pushing = false;
            co_return;
        }
    }
    const LocationFix fix = *share->latest;
    LocationUpdate update;
    update.accuracy = fix.accuracy;
    update.speed = share->speed.current();
    update.avgSpeed = share->speed.average();
    VeltoChat& chat = host_.chat();
    auto posting = attempt(guarded(this, chat.messageService().updateLocation(share->messageId, fix.latitude, fix.longitude,
                                                                              host_.token(), update)));
    const Attempt<MessageLocation> answer = co_await posting;
    if (answer) {
        // Counted from the answer, not from the sending, so a slow service stretches the interval.
        share->pushedAt = Clock::nowUtc();
        share->watched = answer->watched;
        // The answer to a push of a share that ended meanwhile (stopped, replaced) would bring
        // back a line the member stopped: only a running share's answer is merged.
        if (holds(share) && !unconfirmedStops_.contains(share->messageId))
            setLocation(share->key, share->lineId, [&](const ChatLocation& location) { return location.withServer(*answer); });
        // The answer merged above already shows the line as ended, so `end` need not mark it
        // again.
        if (!answer->live) end(share, false);
    } else if (const std::optional<ApiException> error = answer.failureAs<ApiException>()) {
        // A refusal brings no location to merge, so here `end` marks the line itself. Other errors
        // are only logged and the share runs on.
        if (endsTheLine(*error)) end(share);
        else debugLine(QStringLiteral("live location: ") + error->message);
    } else {
        debugLine(QStringLiteral("live location: ") + errorText(answer.failure()));
    }
    share->pushing = false;
}

// The timers and the stream go in any case, but map and line are touched only while this very
// share is held. A second call, or one for a replaced share, therefore changes nothing else.
void LiveLocationSharer::end(const std::shared_ptr<Share>& share, bool markIt) {
    cancel(*share);
    if (!holds(share)) return;
    shares_.erase(share->messageId);
    emit changed();
    if (markIt) markEnded(share->key, share->lineId);
}

void LiveLocationSharer::setLocation(const QString& key, const QString& lineId,
                                     const std::function<ChatLocation(const ChatLocation&)>& change) {
    host_.chat().updateLine(key, lineId, [&](const ChatLine& line) -> std::optional<ChatLine> {
        // A line without a location is left unchanged.
        if (!line.location) return std::nullopt;
        ChatLineChanges changes;
        changes.location = change(*line.location);
        return line.copyWith(changes);
    });
}

void LiveLocationSharer::markEnded(const QString& key, const QString& lineId) {
    const Timestamp now = Clock::nowUtc();
    setLocation(key, lineId, [now](const ChatLocation& location) { return location.ended(now); });
}

// Key and line are taken by value because they are used again after the request, when the caller's
// own may be gone.
QCoro::Task<> LiveLocationSharer::stop(QString key, ChatLine line) {
    if (!line.location || line.serverId <= 0) co_return;
    const qint64 id = line.serverId;
    // The share goes before the request is sent, so no further position is pushed while the
    // service answers.
    if (const auto running = shares_.find(id); running != shares_.end()) {
        const std::shared_ptr<Share> share = running->second;
        shares_.erase(running);
        cancel(*share);
        emit changed();
    }
    auto stopping = attempt(guarded(this, host_.chat().messageService().stopLocation(id, host_.token())));
    const Attempt<MessageLocation> answer = co_await stopping;
    if (answer) {
        unconfirmedStops_.erase(id);
        setLocation(key, line.id, [&](const ChatLocation& location) { return location.withServer(*answer); });
    } else if (const std::optional<ApiException> error = answer.failureAs<ApiException>(); error && endsTheLine(*error)) {
        unconfirmedStops_.erase(id);
        markEnded(key, line.id);
    } else {
        // Noted before the line is marked, so a `resume` from here on skips the line and a late
        // answer to a push is not merged into it.
        unconfirmedStops_[id] = {key, line.id};
        markEnded(key, line.id);
        retryStops();
        // The caller learns of the failure, and the step below, which ends everything with this
        // friend, is not reached.
        std::rethrow_exception(answer.failure());
    }
    // In a friend chat the stop covers the whole chat: without ids, `endedWith` ends the other
    // running shares there too and reloads the agreements.
    if (const Conversation* conversation = host_.chat().conversation(key);
        conversation && conversation->userId() > 0 && conversation->groupId() == 0)
        endedWith(conversation->userId());
}

void LiveLocationSharer::retryStops() {
    if (unconfirmedStops_.empty()) {
        stopRetry_.cancel();
        return;
    }
    // One timer serves all pending stops. A stop added while it runs joins the next round, so its
    // first retry can come sooner than a full period.
    if (stopRetry_.isActive()) return;
    stopRetry_ = Timer::periodic(
        stopRetryEvery,
        [this] {
            if (unconfirmedStops_.empty()) {
                stopRetry_.cancel();
                return;
            }
            for (const auto& [id, where] : unconfirmedStops_)
                if (!stopsUnderWay_.contains(id)) startTask(QStringLiteral("live location"), retryStop(id));
        },
        this);
}

QCoro::Task<> LiveLocationSharer::retryStop(qint64 messageId) {
    stopsUnderWay_.insert(messageId);
    auto stopping = attempt(guarded(this, host_.chat().messageService().stopLocation(messageId, host_.token())));
    const Attempt<MessageLocation> stopped = co_await stopping;
    const std::optional<ApiException> refusal = stopped.failureAs<ApiException>();
    // A success, 404 or 409 settles the stop; anything else leaves it in the map for the next
    // round. The line was marked ended when the stop failed, so it needs no change here.
    if (stopped || (refusal && endsTheLine(*refusal))) unconfirmedStops_.erase(messageId);
    else if (refusal) debugLine(QStringLiteral("live location: stop: ") + refusal->message);
    else debugLine(QStringLiteral("live location: stop: ") + errorText(stopped.failure()));
    stopsUnderWay_.erase(messageId);
    if (unconfirmedStops_.empty()) stopRetry_.cancel();
}

void LiveLocationSharer::endedWith(qint64 userId, const std::optional<std::set<qint64>>& messageIds) {
    if (userId < 1) return;
    const QString key = Conversation::keyFor(userId);
    // No set means every id, an empty set means none.
    const auto listed = [&](qint64 id) { return !messageIds || messageIds->contains(id); };
    // Collected first because `end` erases from `shares_`, which would break the loop over it.
    std::vector<std::shared_ptr<Share>> ending;
    for (const auto& [id, share] : shares_)
        if (share->key == key && listed(id)) ending.push_back(share);
    for (const std::shared_ptr<Share>& share : ending) end(share);

    // Covers live lines that have no share running here, such as the friend's own. Their ids are
    // gathered before any is marked, as marking changes the conversation being read.
    const Timestamp now = Clock::nowUtc();
    QStringList stillLive;
    if (const Conversation* conversation = host_.chat().conversation(key)) {
        for (const ChatLine& line : conversation->lines())
            if (line.serverId >= 1 && line.location && line.location->isLive(now) && listed(line.serverId))
                stillLive.append(line.id);
    }
    for (const QString& lineId : stillLive) markEnded(key, lineId);
    host_.reloadAgreements();
}

// False hands the message on to the next taker, also when the notice cannot be read or its "how"
// is not "ended".
bool LiveLocationSharer::takeEnded(const ServerMessage& message, bool mine) {
    if (!message.body.startsWith(endNotice)) return false;
    const std::optional<Json> notice = json::parse(message.body.mid(endNotice.size()).toUtf8());
    if (!notice || !notice->is_object()) return false;
    if (json::text(*notice, "how") != QLatin1String("ended")) return false;
    qint64 person = message.fromUserId;
    // A notice from the member's own device names the friend under "with", since its sender is the
    // member. If that is missing, the person is 0: `endedWith` does nothing, yet the notice still
    // counts as taken.
    if (mine) {
        const Json* with = json::member(*notice, "with");
        person = with ? idOf(*with).value_or(0) : 0;
    }
    std::set<qint64> ids;
    // Entries that are not ids are skipped and the rest still count.
    if (const Json* listed = json::member(*notice, "messageIds"); listed && listed->is_array())
        for (const Json& item : *listed)
            if (const auto id = idOf(item)) ids.insert(*id);
    endedWith(person, ids);
    return true;
}

void LiveLocationSharer::resume() {
    const Timestamp now = Clock::nowUtc();
    // The engine's changes call this often, so most calls end here. The time is stored before the
    // scan, so changes set off by the starts below do not scan again.
    if (now < lastResume_.plusSeconds(resumeEvery.count())) return;
    lastResume_ = now;
    // Lines are copied out first, so that nothing started below can disturb the loop over the
    // conversations.
    std::vector<std::pair<QString, ChatLine>> starting;
    for (const Conversation& conversation : host_.chat().conversationsByKey()) {
        if (conversation.groupId() > 0 || conversation.userId() <= 0 || !conversation.key().startsWith(u'u')) continue;
        const ChatLine* line = conversation.myLiveLocation(now);
        if (!line || line->serverId <= 0 || shares_.contains(line->serverId) || unconfirmedStops_.contains(line->serverId))
            continue;
        starting.emplace_back(conversation.key(), *line);
    }
    // Started without a first fix, so each share asks the device for its position and pushes it at
    // once.
    for (const auto& [key, line] : starting) start(key, line);
}

std::optional<QString> LiveLocationSharer::keyOf(qint64 messageId) const {
    const auto found = shares_.find(messageId);
    return found == shares_.end() ? std::nullopt : std::optional<QString>(found->second->key);
}

std::optional<LiveLocationSharer::Now> LiveLocationSharer::nowOf(qint64 messageId) {
    const auto found = shares_.find(messageId);
    // A share that has no fix yet gives none, just like an unknown id.
    if (found == shares_.end() || !found->second->latest) return std::nullopt;
    Share& share = *found->second;
    return Now{*share.latest, share.speed.current(), share.speed.average()};
}

void LiveLocationSharer::linked(qint64 messageId, bool up) {
    const auto found = shares_.find(messageId);
    if (found == shares_.end()) return;
    int& links = found->second->links;
    // Held between 0 and 99: a closing without a matching opening leaves 0, so the next opening
    // still counts as one link.
    links = std::clamp(links + (up ? 1 : -1), 0, maxLinks);
}

bool LiveLocationSharer::anyWatched() const {
    return std::any_of(shares_.begin(), shares_.end(),
                       [](const auto& entry) { return entry.second->watched || entry.second->links > 0; });
}

}  // namespace velto
