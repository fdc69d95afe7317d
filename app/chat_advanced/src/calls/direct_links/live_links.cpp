/*
 * Passes live location fixes between two members over a data channel, either showing the peer's
 * share or serving the member's own. The viewing side runs from review() through view() and
 * offerView() to waitForAnswer(); the serving side starts with an offer in heard() and runs
 * through answerView(). Both meet in setUpChannel() and opened(), after which each side proves its
 * DTLS fingerprints before fixes are sent or shown. Links stay in viewing_ by server id, or in
 * serving_ by peer and server id, until close() removes them, sets the retry time and shuts the
 * connection.
 */
#include "chat_advanced/src/calls/direct_links/live_links.h"

#include "api_client/src/api_client.h"
#include "api_client/src/api_exception.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <utility>

namespace velto {

// One connection, seen from either side. close() moves channel and connection out, so both are
// null on a closed link. timer serves in turn as the limit for opening, the limit for the proof
// and the delay after a bye; ticker repeats the viewer's heartbeat or the serving side's fix.
struct LiveLinks::Link {
    QString id;
    qint64 serverId = 0;
    qint64 peer = 0;
    QString chatKey;
    QString lineId;
    bool viewing = false;
    std::shared_ptr<RtcPeerConnection> connection;
    std::shared_ptr<RtcDataChannel> channel;
    bool opened = false;
    bool closed = false;
    bool fed = false;
    // The DTLS fingerprints of this side's description and of the one it was given; whether
    // the peer's proof was read and whether it counted.
    QString localPrint;
    QString remotePrint;
    bool checkingProof = false;
    bool peerProved = false;
    // A fix that arrived while the peer's proof was still being opened.
    std::optional<Json> earlyFix;
    // Refreshed by each message that arrives; tooQuiet() measures the silence from it.
    Timestamp heardAt = Clock::nowUtc();
    Timer timer;
    Timer ticker;
    // The time stamp of the last fix, -1 before the first.
    qint64 lastFix = -1;
    QString lastSpeeds;

    // Peer 42 and share 482 give "42:482", so a viewer has one served link per share.
    QString servingKey() const { return QString::number(peer) + u':' + QString::number(serverId); }
};

namespace {

// The wait grows from 30 s to 60 s to 120 s and stays there: after 5 earlier failures the shift is
// still held at 2, which gives 120.
std::chrono::seconds failureWait(int failuresBefore) {
    return std::chrono::seconds(std::min(30 * (1 << std::min(failuresBefore, 2)), 120));
}

// Speeds are compared as texts with one decimal, so 1.26 and 1.31 are both "1.3" and do not count
// as a change.
QString speedText(const std::optional<double>& speed) { return speed ? QString::number(*speed, 'f', 1) : QStringLiteral("null"); }

// The server id a link id carries: "l", the id, "-" and the random part in base 36; 0 for an
// id of another form.
qint64 serverIdOf(const QString& linkId) {
    // Eighteen digits always fit a qint64, and six base 36 digits are enough for the random part,
    // which view() draws below 2^30. An id such as "l482-z" gives 482.
    static const QRegularExpression form(QStringLiteral("^l(\\d{1,18})-[0-9a-z]{1,6}$"));
    const QRegularExpressionMatch match = form.match(linkId);
    return match.hasMatch() ? match.captured(1).toLongLong() : 0;
}

QString textOf(const Json& probe, std::string_view key) {
    const Json* value = json::member(probe, key);
    return value && value->is_string() ? json::toText(*value) : QString();
}

// The first "a=fingerprint:" of a description, its hash name in lower case; empty without one.
QString fingerprintOf(const QString& sdp) {
    static const QRegularExpression line(QStringLiteral("^a=fingerprint:([^\r\n]+)"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(sdp);
    if (!match.hasMatch()) return QString();
    const QString value = match.captured(1).simplified();
    const qsizetype space = value.indexOf(u' ');
    // Only the hash name is lowered: "SHA-256 AB:CD" becomes "sha-256 AB:CD", so prints that
    // differ just in the case of that name compare equal in checkProof().
    return space < 0 ? value : value.left(space).toLower() + value.mid(space);
}

}  // namespace

// The host, chats and shares are held by reference and have to outlive this object.
LiveLinks::LiveLinks(LiveLinkHost& host, LiveLinkChats& chats, LiveLinkShares& shares, QObject* parent)
    : QObject(parent), host_(host), chats_(chats), shares_(shares) {}

// Handlers are removed before closing, because they capture this and could otherwise call into an
// object being destroyed. No bye is sent, and neither the chats nor the shares are told.
LiveLinks::~LiveLinks() {
    std::vector<std::shared_ptr<Link>> links;
    for (const auto& [serverId, link] : viewing_) links.push_back(link);
    for (const auto& [key, link] : serving_) links.push_back(link);
    for (const auto& link : links) {
        link->closed = true;
        if (link->channel) {
            link->channel->onOpen = nullptr;
            link->channel->onClose = nullptr;
            link->channel->onMessage = nullptr;
            link->channel->close();
        }
        if (link->connection) {
            link->connection->onIceConnectionStateChange = nullptr;
            link->connection->close();
        }
    }
}

void LiveLinks::start() {
    // A second start() keeps the running timer instead of restarting its period.
    if (lookAround_.isActive()) return;
    lookAround_ = Timer::periodic(lookAroundEvery, [this] { lookAround(); }, this);
}

bool LiveLinks::fed(qint64 serverId) const {
    const auto found = viewing_.find(serverId);
    return found != viewing_.end() && found->second->fed;
}

// A hold whose time has passed counts as none, so entries need not be removed when they run out.
std::optional<Timestamp> LiveLinks::retryAt(qint64 serverId) const {
    const auto found = retryAt_.find(serverId);
    if (found == retryAt_.end() || found->second <= Clock::nowUtc()) return std::nullopt;
    return found->second;
}

void LiveLinks::lookAround() {
    review();
    sharesChanged();
    const bool inFront = host_.inFront();
    // While a share is watched and the app is not in front, signals waiting at the service are
    // collected on this timer.
    if (shares_.anyWatched() && !inFront)
        startOwnedTask(this, QStringLiteral("live link fetch"), [this] { return host_.fetch(); });
}

// Dropping the holds and failure counts lets review() open the waiting links at once; links that
// are already open and still wanted stay.
void LiveLinks::refreshed() {
    retryAt_.clear();
    failures_.clear();
    review();
}

// Compares the links wanted now with those in viewing_, closes the surplus and opens what is
// missing. When signed out, not in front or without peer connections, the wanted set stays empty,
// so the viewing links close by the same path as for a share that went away.
void LiveLinks::review() {
    struct Want {
        QString chatKey, lineId;
        qint64 peer = 0;
    };
    std::map<qint64, Want> wanted;
    const bool inFront = host_.inFront();
    const bool signedIn = host_.signedIn();
    if (!unavailable_ && inFront && signedIn) {
        for (const QString& key : chats_.shownChats()) {
            const std::optional<ShownChat> chat = chats_.chat(key);
            // Only one-to-one chats qualify: a group id of 1 or more, or a missing user, rules a
            // chat out.
            if (!chat || chat->groupId >= 1 || chat->userId <= 0) continue;
            if (host_.hidesFrom(chat->userId)) continue;
            const std::optional<ChatLine>& line = chat->theirLive;
            if (!line || !line->location || line->location->withheld || line->serverId <= 0) continue;
            wanted[line->serverId] = Want{key, line->id, chat->userId};
        }
    }
    // Collected first, because close() erases from viewing_ and would invalidate the iterator of a
    // loop over it.
    std::vector<std::shared_ptr<Link>> unwanted;
    for (const auto& [serverId, link] : viewing_)
        if (!wanted.contains(serverId)) unwanted.push_back(link);
    for (const auto& link : unwanted) close(link, false, true);
    for (const auto& [serverId, want] : wanted) {
        if (viewing_.contains(serverId) || retryAt(serverId)) continue;
        view(serverId, want.chatKey, want.peer, want.lineId);
    }
}

void LiveLinks::view(qint64 serverId, QString chatKey, qint64 peer, QString lineId) {
    auto link = std::make_shared<Link>();
    link->id = QStringLiteral("l") + QString::number(serverId) + u'-' +
               QString::number(QRandomGenerator::system()->bounded(1 << 30), 36);
    link->serverId = serverId;
    link->peer = peer;
    link->chatKey = std::move(chatKey);
    link->lineId = std::move(lineId);
    link->viewing = true;
    // The link and its waiter are entered before the task starts, so another review() does not
    // open a second link and an early answer finds its waiter.
    viewing_[serverId] = link;
    answers_[link->id] = std::make_shared<Completion<Json>>();
    startOwnedTask(this, QStringLiteral("live link"), [this, link] { return runView(link); });
}

std::shared_ptr<RtcPeerConnection> LiveLinks::connect() {
    std::shared_ptr<RtcPeerConnection> connection = host_.connection();
    // From then on review() wants no links and heard() drops offers.
    if (!connection) unavailable_ = true;
    return connection;
}

// Turns a failure of offerView() into a closed link with a retry time. A 404 sets the fixed
// holdAfterUnknown wait in place of the growing one from failureWait(); other failures use the
// growing one.
QCoro::Task<> LiveLinks::runView(std::shared_ptr<Link> link) {
    auto offering = attempt(offerView(link));
    const Attempt<> offered = co_await offering;
    if (offered) co_return;
    if (const std::optional<ApiException> error = offered.failureAs<ApiException>()) {
        close(link, true, false, error->status == 404 ? std::optional(holdAfterUnknown) : std::nullopt);
    } else {
        debugLine(QStringLiteral("live link: ") + errorText(offered.failure()));
        close(link, true);
    }
}

// The viewer's half of the handshake. The link can be closed during a wait, which is why closed is
// read again before the offer is sent and after the answer has come.
QCoro::Task<> LiveLinks::offerView(std::shared_ptr<Link> link) {
    link->connection = connect();
    if (!link->connection || link->closed) {
        if (link->connection) link->connection->close();
        close(link, !link->connection);
        co_return;
    }
    // The channel has to exist before createOffer(), or the offer would have no data section to
    // negotiate.
    setUpChannel(link);
    auto offering = guarded(this, link->connection->createOffer({}));
    const RtcSessionDescription offer = co_await offering;
    auto gathering = guarded(this, host_.gather(link->connection, offer));
    const auto [sdp, lan] = co_await gathering;
    if (link->closed) co_return;
    link->localPrint = fingerprintOf(sdp);
    auto sending = guarded(this, host_.send(link->peer, link->id, QStringLiteral("live"), sdp, lan));
    co_await sending;
    auto waiting = guarded(this, waitForAnswer(link));
    const std::optional<Json> answer = co_await waiting;
    if (!answer || link->closed) {
        close(link, true);
        co_return;
    }
    // Set before the remote description is applied, since the channel may open from then on and
    // sendProof() needs both prints.
    link->remotePrint = fingerprintOf(textOf(*answer, "sdp"));
    auto setting = guarded(this, link->connection->setRemoteDescription(
                                     RtcSessionDescription{QStringLiteral("answer"), textOf(*answer, "sdp")}));
    co_await setting;
    const Json* lan2 = json::member(*answer, "lan");
    auto adding = guarded(this, host_.addLan(link->connection, lan2 ? *lan2 : Json()));
    co_await adding;
    if (!link->closed && !link->opened && !link->timer.isActive()) {
        // The callback holds the link weakly; with a strong pointer the link would keep itself
        // alive through its own timer.
        std::weak_ptr<Link> weak = link;
        link->timer = Timer::singleShot(openWithin, [this, weak] {
            if (auto l = weak.lock(); l && !l->opened) close(l, true);
        }, this);
    }
}

// Waits in rounds of fetchEvery and fetches after a round that brought nothing, so the answer may
// come over the socket or by a fetch. The deadline is checked at the start of a round, so the wait
// can run past it by one round and its fetch.
QCoro::Task<std::optional<Json>> LiveLinks::waitForAnswer(std::shared_ptr<Link> link) {
    const Timestamp deadline = Clock::nowUtc().plusMillis(std::chrono::milliseconds(answerWithin).count());
    // A copy of the pointer is kept because close() completes the waiter and erases it from the
    // table; the loop then ends, and closed makes the result empty.
    std::shared_ptr<Completion<Json>> waiter = answers_.contains(link->id) ? answers_[link->id] : nullptr;
    while (waiter && !waiter->isCompleted() && !link->closed) {
        if (Clock::nowUtc() >= deadline) co_return std::nullopt;
        try {
            auto waiting = waiter->wait(fetchEvery);
            co_await waiting;
        } catch (const TimeoutException&) {
        }
        if (!waiter->isCompleted() && !link->closed) {
            auto fetching = guarded(this, host_.fetch());
            co_await fetching;
        }
    }
    if (!waiter || !waiter->isCompleted() || link->closed) co_return std::nullopt;
    auto taking = waiter->wait();
    const Json answer = co_await taking;
    answers_.erase(link->id);
    co_return answer;
}

void LiveLinks::heard(const Json& probe) {
    const QString id = textOf(probe, "id");
    const QString type = textOf(probe, "type");
    if (type == QLatin1String("live-answer")) {
        const auto found = answers_.find(id);
        // An answer that arrives twice completes the waiter once; a later copy or one for an
        // unknown id is dropped.
        if (found != answers_.end() && !found->second->isCompleted()) found->second->complete(probe);
        return;
    }
    if (type != QLatin1String("live")) return;
    const qint64 viewer = ApiClient::asInt(json::member(probe, "from")).value_or(0);
    const qint64 serverId = serverIdOf(id);
    // An offer that fails one of the conditions from here on is dropped without a reply, so the
    // viewer's wait for an answer runs out.
    if (viewer <= 0 || serverId <= 0 || unavailable_) return;
    const std::optional<QString> key = shares_.keyOf(serverId);
    if (!key) return;
    // The member's own line of that share.
    const std::optional<ShownChat> chat = chats_.chat(*key);
    QString lineId;
    if (chat)
        for (const ChatLine& line : chat->lines)
            if (line.fromMe && line.serverId == serverId) lineId = line.id;
    if (lineId.isEmpty()) return;
    // The share has to be in the one-to-one chat with the viewer: for viewer 42 the key must be
    // "u42".
    if (*key != QStringLiteral("u") + QString::number(viewer)) return;
    if (host_.hidesFrom(viewer)) return;
    if (!mayView(viewer, *key, lineId)) return;
    auto link = std::make_shared<Link>();
    link->id = id;
    link->serverId = serverId;
    link->peer = viewer;
    link->chatKey = *key;
    link->lineId = lineId;
    if (const auto old = serving_.find(link->servingKey()); old != serving_.end()) {
        // The relay hands a probe on over the socket and again in the next fetch: the same
        // one again leaves its link be.
        if (old->second->id == id) return;
        const std::shared_ptr<Link> previous = old->second;  // closing takes it out of the table
        close(previous);
    }
    serving_[link->servingKey()] = link;
    startOwnedTask(this, QStringLiteral("live link answer"), [this, link, probe] { return serve(link, probe); });
}

// The viewer may look only if a live share of their own lasted past the start of this one. With
// this share begun at 12:00, theirs until 12:15 counts and one that ended at 11:50 does not.
// Without an end time, the time of their line is compared instead.
bool LiveLinks::mayView(qint64 viewer, const QString& chatKey, const QString& lineId) const {
    const std::optional<ShownChat> chat = chats_.chat(chatKey);
    if (!chat || chat->userId != viewer) return false;
    std::optional<Timestamp> began;
    for (const ChatLine& line : chat->lines)
        if (line.fromMe && line.id == lineId) began = line.at;
    if (!began) return false;
    const Timestamp now = Clock::nowUtc();
    for (const ChatLine& line : chat->lines) {
        if (line.fromMe || !line.location || line.at > now) continue;
        const ChatLocation& place = *line.location;
        if (place.liveMinutes == 0 && !place.liveUntil) continue;
        if (place.liveUntil.value_or(line.at) > *began) return true;
    }
    return false;
}

QCoro::Task<> LiveLinks::serve(std::shared_ptr<Link> link, Json offer) {
    auto answering = attempt(answerView(link, std::move(offer)));
    if (const Attempt<> answered = co_await answering; !answered) {
        debugLine(QStringLiteral("live link answer: ") + errorText(answered.failure()));
        // No failed flag is needed, because close() reads it only for viewing links; a served link
        // has no retry time.
        close(link);
    }
}

// The serving half of the handshake, in the order WebRTC asks for: the offer is applied first,
// then its candidates are added and the answer is made from it.
QCoro::Task<> LiveLinks::answerView(std::shared_ptr<Link> link, Json offer) {
    link->connection = connect();
    if (!link->connection || link->closed) {
        if (link->connection) link->connection->close();
        close(link);
        co_return;
    }
    setUpChannel(link);
    link->remotePrint = fingerprintOf(textOf(offer, "sdp"));
    auto setting = guarded(this, link->connection->setRemoteDescription(
                                     RtcSessionDescription{QStringLiteral("offer"), textOf(offer, "sdp")}));
    co_await setting;
    const Json* lan = json::member(offer, "lan");
    auto adding = guarded(this, host_.addLan(link->connection, lan ? *lan : Json()));
    co_await adding;
    auto answering = guarded(this, link->connection->createAnswer());
    const RtcSessionDescription answer = co_await answering;
    auto gathering = guarded(this, host_.gather(link->connection, answer));
    const auto [sdp, mine] = co_await gathering;
    if (link->closed) co_return;
    // Known before the answer is sent. The viewer cannot connect without that answer, so both
    // prints are there when the channel opens.
    link->localPrint = fingerprintOf(sdp);
    auto sending = guarded(this, host_.send(link->peer, link->id, QStringLiteral("live-answer"), sdp, mine));
    co_await sending;
    if (!link->closed && !link->opened && !link->timer.isActive()) {
        std::weak_ptr<Link> weak = link;
        link->timer = Timer::singleShot(openWithin, [this, weak] {
            if (auto l = weak.lock(); l && !l->opened) close(l);
        }, this);
    }
}

void LiveLinks::setUpChannel(const std::shared_ptr<Link>& link) {
    RtcDataChannelInit init;
    // With negotiated set and a fixed id, each side creates the channel itself and no event
    // announces it; both sides have to use the same id.
    init.negotiated = true;
    init.id = channelId;
    link->channel = link->connection->createDataChannel(channelLabel, init);
    std::weak_ptr<Link> weak = link;
    link->channel->onOpen = [this, weak] {
        if (auto l = weak.lock()) opened(l);
    };
    link->channel->onClose = [this, weak] {
        // The end counts as a failure only when no fix was taken in; a viewing link that had
        // delivered gets the againAfterEnd wait.
        if (auto l = weak.lock()) close(l, !l->fed);
    };
    link->channel->onMessage = [this, weak](const QString& text) {
        if (auto l = weak.lock()) received(l, text);
    };
    link->connection->onIceConnectionStateChange = [this, weak](RtcIceConnectionState state) {
        if (state != RtcIceConnectionState::failed && state != RtcIceConnectionState::closed) return;
        if (auto l = weak.lock()) close(l, !l->fed);
    };
    // A channel that opened before onOpen was set would not report it; opened() ignores a second
    // call.
    if (link->channel->readyState() == RtcDataChannelState::open) opened(link);
}

// Replaces the limit for opening with the one for the proof and starts the proof exchange on both
// sides. Silence is measured from here, so the time spent connecting does not count.
void LiveLinks::opened(const std::shared_ptr<Link>& link) {
    if (link->opened || link->closed) return;
    link->opened = true;
    link->heardAt = Clock::nowUtc();
    std::weak_ptr<Link> weak = link;
    link->timer = Timer::singleShot(proofWithin, [this, weak] {
        if (auto l = weak.lock(); l && !l->peerProved) close(l, true);
    }, this);
    startOwnedTask(this, QStringLiteral("live link proof"), [this, link] { return sendProof(link); });
    if (link->viewing) {
        // This heartbeat has no branch of its own in received(); its arrival refreshes heardAt,
        // which keeps the serving side from closing the link as too quiet.
        say(link, Json{{"t", "w"}});
        link->ticker = Timer::periodic(heartbeatEvery, [this, weak] {
            if (auto l = weak.lock(); l && !tooQuiet(l)) say(l, Json{{"t", "w"}});
        }, this);
    }
}

// Seals the link id and both fingerprints for the peer. With a print missing nothing is sent, and
// the peer closes the link when its proofWithin limit runs out.
QCoro::Task<> LiveLinks::sendProof(std::shared_ptr<Link> link) {
    if (link->localPrint.isEmpty() || link->remotePrint.isEmpty()) co_return;
    const Json proof{{"id", link->id.toStdString()}, {"mine", link->localPrint.toStdString()},
                     {"yours", link->remotePrint.toStdString()}};
    auto sealing = attempt([&] { return guarded(this, host_.seal(link->peer, QString::fromUtf8(json::dump(proof)))); });
    const Attempt<QString> sealed = co_await sealing;
    if (!sealed) {
        debugLine(QStringLiteral("live link: ") + errorText(sealed.failure()));
        close(link, true);
    } else if (!link->closed) {
        say(link, Json{{"t", "id"}, {"s", sealed->toStdString()}});
    }
}

// The peer's proof counts when it opens as sealed by the peer, names this link, and its two
// fingerprints are this side's two the other way round; a swapped description fails it.
QCoro::Task<> LiveLinks::checkProof(std::shared_ptr<Link> link, QString sealed) {
    // Only the first proof is read: checkingProof stays set, so a further one is ignored whatever
    // came of the first.
    if (link->checkingProof || link->peerProved) co_return;
    link->checkingProof = true;
    std::optional<QString> text;
    if (!sealed.isEmpty()) {
        auto opening = attempt([&] { return guarded(this, host_.unseal(link->peer, sealed)); });
        const Attempt<std::optional<QString>> opened = co_await opening;
        if (opened) text = *opened;
        else debugLine(QStringLiteral("live link: ") + errorText(opened.failure()));
    }
    if (link->closed) co_return;
    const std::optional<Json> proof = text ? json::parse(text->toUtf8()) : std::nullopt;
    // If the viewer's print is A and the serving side's is B, the viewer sends A as "mine" and B
    // as "yours", and the serving side compares A with remotePrint and B with localPrint. Empty
    // prints are ruled out first, since a missing field also reads as an empty text and would
    // match.
    const bool counts = proof && proof->is_object() && !link->localPrint.isEmpty() && !link->remotePrint.isEmpty() &&
                        textOf(*proof, "id") == link->id && textOf(*proof, "mine") == link->remotePrint &&
                        textOf(*proof, "yours") == link->localPrint;
    if (counts) proved(link);
    else close(link, true);
}

// Ends the proof limit and then parts by side: the viewer shows a fix held back during the check,
// while the serving side reports the link, sends a first fix at once and repeats it at each pulse.
void LiveLinks::proved(const std::shared_ptr<Link>& link) {
    link->peerProved = true;
    link->timer.cancel();
    if (link->viewing) {
        if (std::optional<Json> early = std::exchange(link->earlyFix, std::nullopt)) takeFix(link, *early);
        return;
    }
    std::weak_ptr<Link> weak = link;
    shares_.linked(link->serverId, true);
    sendFix(link);
    link->ticker = Timer::periodic(pulseEvery, [this, weak] {
        auto l = weak.lock();
        if (!l || tooQuiet(l)) return;
        // Looked up anew at each pulse, so a share that ended or a peer who is now hidden from
        // stops the fixes and gets a bye.
        const bool sharing = shares_.isSharing(l->serverId);
        const bool hidden = host_.hidesFrom(l->peer);
        if (sharing && !hidden) sendFix(l);
        else close(l, false, true);
    }, this);
}

// Closes the link before returning true, so a caller has to leave it alone then. A silence of
// exactly quietAfter is still accepted.
bool LiveLinks::tooQuiet(const std::shared_ptr<Link>& link) {
    if (Clock::nowUtc().millis() - link->heardAt.millis() <= std::chrono::milliseconds(quietAfter).count()) return false;
    close(link, !link->fed);
    return true;
}

void LiveLinks::sendFix(const std::shared_ptr<Link>& link) {
    const std::optional<LiveLocationSharer::Now> now = shares_.nowOf(link->serverId);
    if (!now) return;
    // "n" is the time of the fix and "age" how old it is by this device's clock. The viewer
    // subtracts the age from its own clock, so a fix sent 5 s after it was taken is dated 5000 ms
    // back even when the two clocks differ.
    const qint64 at = now->fix.at.millis();
    if (link->lastFix < 0) link->lastFix = at;
    Json fix{{"t", "fix"}, {"n", at}, {"age", Clock::nowUtc().millis() - at}, {"lat", now->fix.latitude},
             {"lng", now->fix.longitude}};
    if (now->fix.accuracy) fix["acc"] = *now->fix.accuracy;
    if (now->speed) fix["spd"] = *now->speed;
    if (now->avgSpeed) fix["avg"] = *now->avgSpeed;
    say(link, fix);
}

void LiveLinks::say(const std::shared_ptr<Link>& link, const Json& message) {
    // A message for a channel that is gone or not yet open is dropped, not queued.
    if (!link->channel || link->channel->readyState() != RtcDataChannelState::open) return;
    try {
        link->channel->send(QString::fromUtf8(json::dump(message)));
    } catch (...) {
        debugLine(QStringLiteral("live link: ") + errorText(std::current_exception()));
    }
}

void LiveLinks::received(const std::shared_ptr<Link>& link, const QString& text) {
    if (link->closed) return;
    // Set before the text is parsed, so an unreadable message also counts as a sign of life.
    link->heardAt = Clock::nowUtc();
    const std::optional<Json> message = json::parse(text.toUtf8());
    if (!message || !message->is_object()) return;
    const QString kind = textOf(*message, "t");
    if (kind == QLatin1String("bye")) close(link);
    else if (kind == QLatin1String("id"))
        startOwnedTask(this, QStringLiteral("live link proof"), [this, link, sealed = textOf(*message, "s")] {
            return checkProof(link, sealed);
        });
    else if (kind == QLatin1String("fix") && link->viewing) {
        // The serving side can send a fix while its proof is still being opened here; the latest
        // such fix waits for proved(). A fix that comes before any proof is dropped.
        if (link->peerProved) takeFix(link, *message);
        else if (link->checkingProof) link->earlyFix = *message;
    }
}

void LiveLinks::takeFix(const std::shared_ptr<Link>& link, const Json& fix) {
    const std::optional<double> lat = json::number(fix, "lat");
    const std::optional<double> lng = json::number(fix, "lng");
    const std::optional<qint64> n = json::integer(fix, "n");
    if (!lat || !lng || !n) return;
    const std::optional<double> spd = json::number(fix, "spd");
    const std::optional<double> avg = json::number(fix, "avg");
    const QString speeds = speedText(spd) + u'/' + speedText(avg);
    // Pulses repeat the last fix while no new one is there; the same time and speeds end here
    // without touching the chat.
    if (*n == link->lastFix && speeds == link->lastSpeeds) return;
    link->lastFix = *n;
    link->lastSpeeds = speeds;
    // A negative age becomes 0 and a larger one ageAtMost, so the fix is dated neither in the
    // future nor further back than that limit.
    const qint64 age = std::clamp<qint64>(json::integer(fix, "age").value_or(0), 0, ageAtMost);
    const Timestamp at = Clock::nowUtc().plusMillis(-age);
    const std::optional<ShownChat> chat = chats_.chat(link->chatKey);
    if (!chat) return;
    const bool holds = std::any_of(chat->lines.begin(), chat->lines.end(), [&](const ChatLine& line) { return line.id == link->lineId; });
    if (!holds) return;
    // From here on the link counts as having worked, so its end clears the failure count instead
    // of raising it.
    link->fed = true;
    const std::optional<double> acc = json::number(fix, "acc");
    chats_.updateLine(link->chatKey, link->lineId, [&](const ChatLine& line) -> std::optional<ChatLine> {
        // Checked inside the update, on the line as it is then: a withheld location or one that is
        // no longer live does not get the new position.
        if (!line.location || line.location->withheld || !line.location->isLive(Clock::nowUtc())) return std::nullopt;
        ChatLine changed = line;
        ChatLocation place = *line.location;
        place.latitude = *lat;
        place.longitude = *lng;
        // An accuracy of 12.6 is stored as 13. A fix without one clears the old value, which
        // belonged to another position.
        place.accuracy = acc ? std::optional<qint64>(std::llround(*acc)) : std::nullopt;
        place.updatedAt = at;
        place.speed = spd;
        place.avgSpeed = avg;
        place.withheld = false;
        changed.location = place;
        return changed;
    }, false);
}

void LiveLinks::sharesChanged() {
    // Gathered first for the same reason as in review(): close() erases from serving_.
    std::vector<std::shared_ptr<Link>> ended;
    for (const auto& [key, link] : serving_) {
        const bool sharing = shares_.isSharing(link->serverId);
        if (!sharing || host_.hidesFrom(link->peer)) ended.push_back(link);
    }
    for (const auto& link : ended) close(link, false, true);
}

void LiveLinks::close(const std::shared_ptr<Link>& link, bool failed, bool sayBye, std::optional<std::chrono::seconds> retryWait) {
    // Handlers, timers and resumed tasks may each try to close the same link; the first call does
    // the work and later ones end here.
    if (link->closed) return;
    // The bye has to go out before the channel is moved out of the link below, because say() sends
    // through link->channel.
    if (sayBye) say(link, Json{{"t", "bye"}});
    link->closed = true;
    link->timer.cancel();
    link->ticker.cancel();
    const Timestamp now = Clock::nowUtc();
    if (link->viewing) {
        // Erased only if the table still holds this very link, so that closing an old link cannot
        // remove another one under the same key.
        if (const auto found = viewing_.find(link->serverId); found != viewing_.end() && found->second == link) viewing_.erase(found);
        if (const auto waiter = answers_.find(link->id); waiter != answers_.end()) {
            // Completing the waiter wakes waitForAnswer(), which sees closed and discards the
            // empty object.
            if (!waiter->second->isCompleted()) waiter->second->complete(Json::object());
            answers_.erase(waiter);
        }
        if (!failed || link->fed) {
            failures_.erase(link->serverId);
            retryAt_[link->serverId] = now.plusMillis(std::chrono::milliseconds(againAfterEnd).count());
        } else {
            // A third failure in a row finds 2 here, stores 3 and waits 120 s. A given retryWait
            // replaces the wait, but the failure is still counted.
            const int before = failures_.contains(link->serverId) ? failures_[link->serverId] : 0;
            failures_[link->serverId] = before + 1;
            const std::chrono::seconds wait = retryWait.value_or(failureWait(before));
            retryAt_[link->serverId] = now.plusMillis(std::chrono::milliseconds(wait).count());
        }
        // The last fix goes into the stored chat.
        if (link->fed)
            chats_.updateLine(link->chatKey, link->lineId, [](const ChatLine& line) -> std::optional<ChatLine> { return line; }, true);
    } else {
        if (const auto found = serving_.find(link->servingKey()); found != serving_.end() && found->second == link) serving_.erase(found);
        // Pairs with linked(true) in proved(), so a link that was never proved is not reported as
        // ended.
        if (link->peerProved) shares_.linked(link->serverId, false);
    }
    // The channel and the connection go once the bye had its moment.
    std::shared_ptr<RtcDataChannel> channel = std::move(link->channel);
    std::shared_ptr<RtcPeerConnection> connection = std::move(link->connection);
    if (channel) {
        // With the handlers gone, closing the channel does not call back into this object.
        channel->onOpen = nullptr;
        channel->onClose = nullptr;
        channel->onMessage = nullptr;
    }
    if (connection) connection->onIceConnectionStateChange = nullptr;
    // The lambda shares ownership of both objects until it has run, and the separate try blocks
    // let the connection close even when closing the channel throws.
    auto shut = [channel, connection] {
        try {
            if (channel) channel->close();
        } catch (...) {
        }
        try {
            if (connection) connection->close();
        } catch (...) {
        }
    };
    if (sayBye) link->timer = Timer::singleShot(byeBeforeClose, shut, this);
    else shut();
}

}  // namespace velto
