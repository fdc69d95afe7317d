/*
 * Turns a line written into the circle's box into private messages to the members, then settles
 * the box. boxChanged finds new lines and starts a runStep for each, which submits sendOn to one
 * serial queue, so the sends of a circle do not overlap. sendOn fixes the member list, lets
 * sendLine copy the head and then its album parts, and reads the shared Send record to choose
 * between emptying the box and marking lines failed. seen_ keeps a line from being queued twice,
 * and album_ carries the ids of the copies from a head to its parts.
 */
#include "chat_ui/src/groups/circle_fan_out.h"

#include "account/src/services/appear_offline.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_picker/line_copies.h"
#include "chat_ui/src/groups/circle_words.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/timers.h"
#include "zavevid/src/velto_circles.h"

#include <chrono>

namespace velto {

namespace {

bool carriesMedia(const ChatLine& line) { return bool(line.attachment) || bool(line.audio); }

// A chat that does not exist yet gives an empty set, so newestNew then takes any line of mine in
// it as new.
QSet<QString> lineIdsOf(const VeltoChat& chat, const QString& key) {
    QSet<QString> ids;
    if (const Conversation* conversation = chat.conversation(key))
        for (const ChatLine& line : conversation->lines()) ids.insert(line.id);
    return ids;
}

// The newest line of mine in the chat that was not there before.
std::optional<ChatLine> newestNew(const VeltoChat& chat, const QString& key, const QSet<QString>& before) {
    const Conversation* conversation = chat.conversation(key);
    if (!conversation) return std::nullopt;
    std::optional<ChatLine> newest;
    // A later match overwrites an earlier one, so this relies on lines() running from oldest to
    // newest.
    for (const ChatLine& line : conversation->lines())
        if (line.fromMe && !before.contains(line.id)) newest = line;
    return newest;
}

QString people(qsizetype count) { return count == 1 ? QStringLiteral("person") : QStringLiteral("people"); }

}  // namespace

std::shared_ptr<CircleFanOut> CircleFanOut::start(Services services, qint64 circleId, std::function<void(QString)> say) {
    // boxChanged has to run after a shared_ptr owns the object: runStep calls shared_from_this,
    // which throws inside a constructor.
    std::shared_ptr<CircleFanOut> fanOut(new CircleFanOut(std::move(services), circleId, std::move(say)));
    // Lines left in the box by an earlier page go out at once.
    fanOut->boxChanged();
    return fanOut;
}

CircleFanOut::CircleFanOut(Services services, qint64 circleId, std::function<void(QString)> say)
    : services_(std::move(services)), circleId_(circleId), say_(std::move(say)) {}

QString CircleFanOut::boxKey() const { return Conversation::circleKey(circleId_); }

void CircleFanOut::boxChanged() {
    const Conversation* box = services_.chat.conversation(boxKey());
    if (!box) return;
    for (const ChatLine& line : box->lines()) {
        // A line that reached nobody waits, marked failed, for the member to send it again.
        if (seen_.contains(line.id) || line.status == ChatStatus::failed) continue;
        // Marked before the task starts, so another change signal while the line waits or is being
        // sent does not queue it again.
        seen_.insert(line.id);
        ++queued_;
        startTask(QStringLiteral("circle send"), runStep(line.id));
    }
}

QCoro::Task<> CircleFanOut::runStep(QString lineId) {
    // Held in the coroutine's frame, so the object lives until this step ends even if the page has
    // let go of its pointer.
    const std::shared_ptr<CircleFanOut> keep = shared_from_this();
    try {
        auto step = chain_.submit<void>([this, lineId]() { return sendOn(lineId); });
        co_await step;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("circle send: ") + QString::fromUtf8(error.what()));
        // Broke off before the line was sent to anyone: it stays for the member to send again.
        if (staged(lineId)) keepFailed({lineId});
    }
    // Reached after success and after a caught failure alike; skipping it would leave idle() false
    // for good.
    --queued_;
}

// Gives a copy rather than a pointer into the box, so callers can hold it across a co_await while
// the box changes.
std::optional<ChatLine> CircleFanOut::staged(const QString& lineId) const {
    const Conversation* box = services_.chat.conversation(boxKey());
    if (!box) return std::nullopt;
    for (const ChatLine& line : box->lines())
        if (line.id == lineId) return line;
    return std::nullopt;
}

QList<ChatLine> CircleFanOut::albumOf(const ChatLine& head) const {
    QList<ChatLine> rest;
    // The serverId check matters: with 0 on both sides, every ordinary line (addTo 0) would pass
    // for a part of this album. A head with server id 7 collects the lines whose addTo is 7.
    if (!head.attachment || head.extras().addTo != 0 || head.serverId == 0) return rest;
    if (const Conversation* box = services_.chat.conversation(boxKey()))
        for (const ChatLine& line : box->lines())
            if (line.id != head.id && line.extras().addTo == head.serverId) rest.append(line);
    return rest;
}

QCoro::Task<> CircleFanOut::sendOn(QString lineId) {
    // Gives way to the event loop first, because boxChanged may still be walking the box's lines
    // when this starts, and the code below can remove some of them.
    co_await delay(std::chrono::milliseconds(0));
    // Looked up afresh, since an album part queued on its own may already have gone out with its
    // head and left the box.
    std::optional<ChatLine> line = staged(lineId);
    if (!line) co_return;
    const std::optional<FriendCircle> circle = services_.circles.byId(circleId_);
    if (!circle || circle->members.isEmpty()) {
        services_.chat.removeHere(boxKey(), {lineId});
        say(QStringLiteral("Not sent: add people to the circle first."));
        co_return;
    }
    // Up to 120 pauses of one second. The line is read again after each, so that what was written
    // to it meanwhile goes into the copies.
    for (int wait = 0; wait < transcriptWaits && hooks.transcriptWriting && hooks.transcriptWriting(*line); ++wait) {
        co_await delay(std::chrono::seconds(1));
        if (std::optional<ChatLine> again = staged(lineId)) line = std::move(again);
    }

    Send send;
    send.members = circle->members;
    for (qint64 member : send.members)
        if (services_.offline.hidesFrom(member)) send.offline.insert(member);
    // With 5 members of whom 2 are hidden from, 3 are reachable; at 0 the progress banner is left
    // out.
    const qsizetype reachable = send.members.size() - send.offline.size();
    if (carriesMedia(*line) && reachable > 0)
        say(QStringLiteral("Sending to each of the ") + QString::number(reachable) + QStringLiteral("\u2026"));

    const ChatLine head = *line;
    try {
        auto sendingHead = sendLine(head, send);
        co_await sendingHead;
        // Gathered only after the head has gone out, so parts that reached the box during that
        // send are included.
        const QList<ChatLine> rest = albumOf(head);
        for (const ChatLine& more : rest) {
            auto sendingMore = sendLine(more, send);
            co_await sendingMore;
        }
    } catch (const std::exception& error) {
        // Whoever was not reached yet counts as not sent to.
        debugLine(QStringLiteral("circle send broke off: ") + QString::fromUtf8(error.what()));
        for (qint64 member : send.members)
            if (!send.sent.contains(member) && !send.offline.contains(member)) send.failed.insert(member);
        if (send.handled.isEmpty()) send.handled.append(head);
    }
    // One delivered line is enough to count a member as reached: someone who got the head but
    // missed a photo is in both sets and leaves failed here.
    send.failed -= send.sent;
    send.offline -= send.sent;
    QList<qint64> got;
    for (qint64 member : send.members)
        if (send.sent.contains(member)) got.append(member);
    QStringList handledIds;
    for (const ChatLine& each : send.handled) handledIds << each.id;
    // Lines stay only if nobody got them and at least one send failed. When everyone was skipped
    // as offline, failed is empty and the lines are removed.
    if (got.isEmpty() && !send.failed.isEmpty())
        keepFailed(handledIds);
    else if (!handledIds.isEmpty())
        services_.chat.removeHere(boxKey(), handledIds);
    // VeltoCircles::log keeps what it cannot send and never fails.
    if (!got.isEmpty()) {
        auto logging = services_.circles.log(circleId_, QStringLiteral("sent"), circleSentWords(send.handled), got);
        co_await logging;
    }
    say(banner(send, got.size()));
}

// Takes the line by value because it must outlast the awaits; send may be a reference since sendOn
// waits for this to finish.
QCoro::Task<> CircleFanOut::sendLine(ChatLine line, Send& send) {
    seen_.insert(line.id);
    // Handled from here on, so that whatever happens to the copies the box is settled for it.
    send.handled.append(line);
    std::optional<QByteArray> bytes;
    try {
        auto reading = copyBytesOf(line);
        bytes = co_await reading;
    } catch (const std::exception& error) {
        debugLine(QStringLiteral("circle send, its bytes: ") + QString::fromUtf8(error.what()));
    }
    // Plain text goes on without bytes. Media whose bytes could not be read is sent to nobody, and
    // each member not skipped counts as failed.
    if (carriesMedia(line) && !bytes) {
        for (qint64 member : send.members)
            if (!send.offline.contains(member)) send.failed.insert(member);
        co_return;
    }
    const QHash<qint64, qint64> heads = album_.value(line.extras().addTo);
    album_[line.serverId] = {};
    for (qint64 member : send.members) {
        if (send.offline.contains(member)) continue;
        const PickableChat chat{Conversation::keyFor(member), services_.members.labelOf(member), member};
        // Taken before the send, so newestNew can tell the line this copy creates from those
        // already in the chat.
        const QSet<QString> before = lineIdsOf(services_.chat, chat.key);
        bool refused = false;
        try {
            auto sending = sendCopyTo(services_.chat, line, chat, bytes, heads.value(member, 0));
            const std::optional<qint64> copy = co_await sending;
            // The engine keeps a copy the service turned down as a failed line of that chat
            // (to be sent again from there) and tells AppearOffline of a refusal.
            const std::optional<ChatLine> made = newestNew(services_.chat, chat.key, before);
            if (copy && (!made || made->status != ChatStatus::failed)) {
                send.sent.insert(member);
                album_[line.serverId][member] = made && made->serverId > 0 ? made->serverId : *copy;
            } else if (copy) {
                // The pause lets word of a refusal reach AppearOffline before hidesFrom is asked;
                // asked too early, a refusal would count as a plain failure.
                co_await delay(std::chrono::milliseconds(0));
                (services_.offline.hidesFrom(member) ? send.offline : send.failed).insert(member);
            } else {
                send.failed.insert(member);
            }
        } catch (const std::exception& error) {
            // Only noted here, because C++ does not allow co_await inside a catch block; refusedBy
            // is awaited after it.
            if (AppearOffline::isRefusal(error)) {
                send.offline.insert(member);
                refused = true;
            } else {
                send.failed.insert(member);
                debugLine(QStringLiteral("circle send to ") + QString::number(member) + QStringLiteral(": ") +
                          QString::fromUtf8(error.what()));
            }
        }
        if (refused) {
            auto remembering = services_.offline.refusedBy(member);
            co_await remembering;
        }
    }
}

void CircleFanOut::keepFailed(const QStringList& lineIds) {
    for (const QString& id : lineIds) {
        // The status changes before the id leaves seen_. The other way round, a change signal from
        // the update could find the line unseen and queue it again.
        services_.chat.updateLine(boxKey(), id, [](const ChatLine& held) -> std::optional<ChatLine> {
            ChatLine failed = held;
            failed.status = ChatStatus::failed;
            return failed;
        });
        // Sent again by the member, it is taken in hand anew.
        seen_.remove(id);
    }
}

void CircleFanOut::say(const QString& text) const {
    if (say_) say_(text);
}

// With 1 reached, 2 offline and none failed it reads "Sent to 1 person, each in your own chat with
// them. 2 skipped: you appear offline to those people."
QString CircleFanOut::banner(const Send& send, qsizetype got) {
    QStringList parts;
    parts << (got > 0 ? QStringLiteral("Sent to ") + QString::number(got) + QLatin1Char(' ') + people(got) +
                            QStringLiteral(", each in your own chat with them.")
                      : QStringLiteral("Not sent to anyone."));
    if (!send.offline.isEmpty())
        parts << QString::number(send.offline.size()) + QStringLiteral(" skipped: you appear offline to ") +
                     (send.offline.size() == 1 ? QStringLiteral("that person") : QStringLiteral("those people")) + QLatin1Char('.');
    if (!send.failed.isEmpty())
        parts << QStringLiteral("Not sent to ") + QString::number(send.failed.size()) + QStringLiteral(": try again later.");
    return parts.join(QLatin1Char(' '));
}

}  // namespace velto
