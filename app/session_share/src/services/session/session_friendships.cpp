/*
 * Turns seats met in a session into stored friends by two exchanges: an automatic offer and
 * acceptance, and a request that one member writes and the other answers. Frames go out through
 * the room, and the overloads of take() handle what comes back, with offered_ and requested_
 * telling an awaited answer from a stray one. Both exchanges note the peer's key and user id per
 * seat and end in befriend(), which stores the record and, with accounts on both sides, confirms
 * it on the service. offerFriendship() and sendFriendRequest() send nothing without an account.
 */
#include "session_share/src/services/session/session_friendships.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <utility>

namespace velto {

namespace {

// Offers, requests and replies carry the device id behind this prefix, so a device key has one
// form whichever frame brings it.
const QString deviceKeyPrefix = QStringLiteral("device:");

// Base64 of more bytes than a request picture may have.
constexpr qsizetype photoTextLimit = (SessionFriendships::friendPhotoLimit + 2) / 3 * 4;

// A friend frame's key: the number it gives, else its device key.
template <class Frame>
QString keyOf(const Frame& frame) {
    return frame.number.isEmpty() ? frame.deviceKey : frame.number;
}

std::optional<QByteArray> photoOf(const QString& text) {
    // The length is tested first, so an oversized text is never decoded: 614400 bytes make 204800
    // groups of three, hence at most 819200 characters.
    if (text.isEmpty() || text.size() > photoTextLimit) return std::nullopt;
    // Aborting on errors makes damaged Base64 count as no picture; the default option would skip
    // the bad characters and yield other bytes.
    const QByteArray::FromBase64Result decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.size() > SessionFriendships::friendPhotoLimit)
        return std::nullopt;
    return decoded.decoded;
}

// Stores the friend, then confirms on the service when there is an account on both sides.
QCoro::Task<> keepFriend(QPointer<TrustedContacts> trusted, TrustedContact record,
                         std::shared_ptr<Zavevidhips> friendships, std::shared_ptr<int> pending) {
    // Read before the next line moves the record away, because confirm() needs it after the wait.
    const qint64 userId = record.userId;
    auto remembering = trusted->remember(std::move(record));
    co_await remembering;
    if (!friendships) co_return;
    // This task holds the counter too, so it stays valid if the SessionFriendships object goes
    // first. It falls on both ways out: a throw that skipped the decrement would leave
    // pendingConfirmations() above zero for good.
    ++*pending;
    try {
        auto confirming = friendships->confirm(userId);
        co_await confirming;
    } catch (...) {
        --*pending;
        throw;
    }
    --*pending;
}

}  // namespace

SessionFriendships::SessionFriendships(SessionRoom& room, const QObject* owner, Setup setup)
    : room_(room), owner_(owner), setup_(std::move(setup)) {}

SessionFrame::FriendOffer SessionFriendships::offerTo(const QString& to, bool accept) const {
    return {.accept = accept,
            .from = room_.ownSeatId(),
            .to = to,
            .name = setup_.name,
            .deviceKey = deviceKeyPrefix + setup_.deviceId,
            .userId = ownUserId()};
}

void SessionFriendships::offerFriendship(const QString& seat) {
    // Without an account the seat is not marked, so a call made after logging in still sends the
    // offer.
    if (room_.isClosed() || ownUserId() < 1 || seat.isEmpty() || offered_.contains(seat)) return;
    // The mark stops a second offer to this seat, and it also lets take() believe the acceptance
    // that answers this one.
    offered_.insert(seat);
    room_.tell(seat, offerTo(seat, false));
}

// Trimming comes before cutting, so leading spaces do not use up the limit, and a name of nothing
// but blanks falls through to the participant's.
QString SessionFriendships::friendName(const QString& name, const QString& sender, const QString& unknown) const {
    const QString own = name.trimmed().left(SessionRoom::nameLimit);
    if (!own.isEmpty()) return own;
    if (const Participant* peer = room_.seats().find(sender); peer && !peer->name.isEmpty()) return peer->name;
    return unknown;
}

// When A offers to B, B accepts and sends its own offer; A befriends B on the acceptance and
// accepts B's offer, on which B befriends A. The exchange ends there, because an acceptance is not
// answered and offerFriendship() does nothing for a seat already offered.
void SessionFriendships::take(const SessionFrame::FriendOffer& frame, const QString& sender) {
    const QString key = keyOf(frame);
    if (key.isEmpty()) return;
    const qint64 userId = frame.userId;
    // Learned even when this device is logged out or the person was unfriended, since isFriend()
    // and unfriend() look the seat up by this key. A later frame from the same seat replaces the
    // entry.
    learnedKeys_.insert(sender, LearnedKey{key, userId});
    // Someone unfriended gets neither an acceptance nor an offer back; otherwise meeting again
    // would restore the friendship on its own. A written request is not held back by this.
    const bool unfriended = setup_.trusted && setup_.trusted->wasUnfriended(userId, key);
    if (ownUserId() > 0 && !unfriended) {
        if (!frame.accept) {
            room_.tell(sender, offerTo(sender, true));
            offerFriendship(sender);
        } else if (offered_.contains(sender)) {
            // An acceptance counts only as the answer to this device's own offer.
            befriend(key, friendName(frame.name, sender, QStringLiteral("Someone")), userId);
        }
    }
    room_.redraw();
}

void SessionFriendships::befriend(const QString& key, const QString& name, qint64 userId) {
    QPointer<TrustedContacts> trusted = setup_.trusted;
    if (key.isEmpty() || !trusted) return;
    const qint64 own = ownUserId();
    // The same account on another device is not a friend. Testing for 1 or more matters because
    // two logged-out devices both have id 0 and would otherwise pass for one account.
    if (userId >= 1 && userId == own) return;
    const QDateTime now = Clock::nowLocal();
    TrustedContact record;
    // Takes the key as it came, which may be a device key and not a number.
    record.number = key;
    record.name = name;
    record.userId = userId;
    record.lastSeen = now;
    record.appOpen = true;
    record.isFriend = true;
    record.zaveviDince = now;
    // The record is stored either way; only the confirmation depends on both ids. With ids 42 and
    // 0 the service pointer is null, and keepFriend() returns once the record is remembered.
    startTask(QStringLiteral("session friend"),
              keepFriend(trusted, std::move(record), userId > 0 && own > 0 ? setup_.friendships : nullptr,
                         pendingConfirmations_));
}

std::optional<QString> SessionFriendships::whyNoFriendRequests() const {
    if (ownUserId() < 1) return noFriendRequestsSentence;
    return std::nullopt;
}

bool SessionFriendships::sendFriendRequest(const QString& text, const std::optional<QByteArray>& photo,
                                          const Participant& participant) {
    const QString trimmed = text.trimmed();
    const qint64 own = ownUserId();
    if (trimmed.isEmpty() || room_.isClosed() || own < 1) return false;
    const QString picture = photo && !photo->isEmpty() ? QString::fromLatin1(photo->toBase64()) : QString();
    // Marked before sending, because take() accepts a reply only from a seat in this set. Two
    // requests to one person leave a single mark, which the first reply uses up.
    requested_.insert(participant.id);
    room_.tell(participant.id, SessionFrame::FriendRequest{.from = room_.ownSeatId(),
                                                     .to = participant.id,
                                                     .name = setup_.name,
                                                     .text = trimmed,
                                                     .photo = picture,
                                                     .deviceKey = deviceKeyPrefix + setup_.deviceId,
                                                     .userId = own});
    return true;
}

SessionFrame::FriendRequest SessionFriendships::bounded(SessionFrame::FriendRequest frame) {
    frame.text = frame.text.left(friendTextLimit);
    frame.name = frame.name.left(SessionRoom::nameLimit);
    // Dropped whole, as Base64 cut short would no longer give the same picture; the request still
    // goes on with its text.
    if (frame.photo.size() > photoTextLimit) frame.photo.clear();
    return frame;
}

void SessionFriendships::take(const SessionFrame::FriendRequest& frame, const QString& sender) {
    // A newer request replaces an unanswered one. The seat is taken from `sender` and not from
    // frame.from, so the answer goes back to where the frame came from.
    friendRequest_ = SessionFriendRequest{
        .from = sender,
        .name = friendName(frame.name, sender, sender == Seating::hubSeat ? QStringLiteral("The host") : QStringLiteral("Someone")),
        .text = frame.text.left(friendTextLimit),
        .photo = photoOf(frame.photo),
        .number = frame.number,
        .deviceKey = frame.deviceKey,
        .userId = frame.userId};
    room_.redraw();
}

void SessionFriendships::answerFriendRequest(bool accepted) {
    if (!friendRequest_ || room_.isClosed()) return;
    // Taken out before anything else runs, so a second call finds no request and returns: one
    // request gives at most one record and one reply.
    const SessionFriendRequest request = *std::exchange(friendRequest_, std::nullopt);
    // A friend made by request is known by the key it gave, as one made by an offer is.
    if (accepted && !request.key().isEmpty()) learnedKeys_.insert(request.from, LearnedKey{request.key(), request.userId});
    if (accepted) befriend(request.key(), request.name, request.userId);
    // A refusal is sent as well, since any reply clears the asker's mark for this seat.
    room_.tell(request.from, SessionFrame::FriendReply{.from = room_.ownSeatId(),
                                                 .to = request.from,
                                                 .name = setup_.name,
                                                 .accepted = accepted,
                                                 .deviceKey = deviceKeyPrefix + setup_.deviceId,
                                                 .userId = ownUserId()});
    room_.redraw();
}

void SessionFriendships::take(const SessionFrame::FriendReply& frame, const QString& sender) {
    // Only the seat this device asked answers, and only once: anything else would let any
    // participant make this device record, and confirm, a friend it never asked.
    if (!requested_.remove(sender)) {
        debugLine(QStringLiteral("session: a friend reply nobody asked for, from ") + sender);
        return;
    }
    SessionFriendReply reply{
        .name = friendName(frame.name, sender, sender == Seating::hubSeat ? QStringLiteral("The host") : QStringLiteral("Someone")),
        .accepted = frame.accepted,
        .number = frame.number,
        .deviceKey = frame.deviceKey,
        .userId = frame.userId};
    if (reply.accepted && !reply.key().isEmpty()) learnedKeys_.insert(sender, LearnedKey{reply.key(), reply.userId});
    if (reply.accepted) befriend(reply.key(), reply.name, reply.userId);
    friendReply_ = std::move(reply);
    room_.redraw();
}

void SessionFriendships::clearFriendReply() {
    if (room_.isClosed() || !friendReply_) return;
    friendReply_.reset();
    room_.redraw();
}

std::optional<QString> SessionFriendships::whyNotOnServer(const SessionFriendRequest& request) const {
    // The other side is checked first, so when both are logged out the sentence speaks of the
    // other person's app.
    if (request.userId < 1)
        return request.name + QStringLiteral("'s app isn't logged in, so the friendship is kept on this device only.");
    if (ownUserId() > 0) return std::nullopt;
    return QStringLiteral("This device isn't logged in, so the friendship is kept on this device only until you log in.");
}

qint64 SessionFriendships::userIdOf(const Participant& participant) const {
    // A seat with nothing learned gives a default entry with id 0, which leads to the announced
    // id.
    const qint64 learned = learnedKeys_.value(participant.id).userId;
    return learned > 0 ? learned : participant.userId;
}

bool SessionFriendships::isFriend(const Participant& participant) const {
    if (!setup_.trusted) return false;
    return setup_.trusted->isFriend(learnedKeys_.value(participant.id).key, userIdOf(participant));
}

QCoro::Task<> SessionFriendships::unfriend(Participant participant) {
    QPointer<TrustedContacts> trusted = setup_.trusted;
    if (!trusted) co_return;
    // The records here follow the service even if the session ends meanwhile; only the notice
    // needs the controller.
    auto told = guardedCallback(owner_, [this] {
        if (!room_.isClosed()) room_.redraw();
    });
    // Key and id are read before the first wait. After it the controller may be gone, so what
    // follows uses only locals and the guarded callback.
    const LearnedKey learned = learnedKeys_.value(participant.id);
    const qint64 userId = userIdOf(participant);
    // The service goes first: if the removal throws, the caller gets the error and the local
    // record is still in place.
    if (userId > 0 && ownUserId() > 0) {
        std::shared_ptr<Zavevidhips> friendships = setup_.friendships;
        auto removing = friendships->remove(userId);
        co_await removing;
    }
    // `trusted` is tested again because the store may have been destroyed during the wait.
    if (!learned.key.isEmpty() && trusted) {
        auto unfriending = trusted->unfriend(learned.key);
        co_await unfriending;
    }
    told();
}

// pendingConfirmations_ is left alone: tasks still running will lower it, and zeroing it here
// would take it below zero.
void SessionFriendships::reset() {
    learnedKeys_.clear();
    offered_.clear();
    requested_.clear();
    friendRequest_.reset();
    friendReply_.reset();
}

}  // namespace velto
