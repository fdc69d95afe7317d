/*
 * Changes the member's reactions on a line, reveals hidden lines and sends pings, putting the
 * result in the book before telling events_. A tap shows at once and joins a batch; when the batch
 * is sent, sendTaps reads the line again and passes the member's whole set to react, which asks
 * the service. Lines are looked up again by key and id after a wait, since the book can change
 * meanwhile.
 */
#include "chat_simple/src/engine/line_reactions.h"

#include "api_client/src/device_id.h"
#include "chat_simple/src/engine/lock_target.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"

#include <algorithm>

namespace velto {

namespace {

constexpr qint64 maxTimes = 999999;

ChatLine withReactions(const ChatLine& line, QList<ChatReaction> reactions) {
    ChatLine changed = line;
    changed.reactions = std::move(reactions);
    return changed;
}

}  // namespace

LineReactions::LineReactions(ConversationBook& book, ChatCalls& calls, AccountSession& account, ChatEvents& events,
                             LineReceiver& receiver, const QObject* owner)
    : book_(book),
      calls_(calls),
      account_(account),
      events_(events),
      receiver_(receiver),
      taps_(std::chrono::milliseconds(800), [this](QString key, QString lineId) { return sendTaps(std::move(key), std::move(lineId)); },
            owner) {}

// Replaces the line's whole reaction list with the service's answer. A line with server id 0 is
// left alone; one with a negative id is local only and gets just the member's reactions, without a
// call.
QCoro::Task<> LineReactions::react(QString key, QString lineId, QStringList emojis, QMap<QString, qint64> times) {
    const Conversation* conversation = book_.find(key);
    const ChatLine* line = book_.findLine(key, lineId);
    if (!conversation || !line || line->serverId == 0) co_return;
    QList<ChatReaction> reactions;
    if (line->serverId < 0) {
        // An emoji without an entry in times counts as one.
        for (const QString& emoji : emojis) reactions.append(ChatReaction{account_.me(), emoji, times.value(emoji, 1)});
    } else {
        const MessageTarget to = lockTargetOf(*conversation, account_.me());
        reactions = co_await calls_.setReactions(emojis, line->serverId, times, to, account_.token());
    }
    book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> { return withReactions(held, reactions); });
    events_.notice();
    events_.keep();
}

QCoro::Task<> LineReactions::tapReaction(QString key, QString lineId, QString emoji) {
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line) co_return;
    const qint64 mine = account_.me();
    QList<ChatReaction> others;
    QList<ChatReaction> own;
    // Only the member's own part is changed below, and it goes back behind the others': [mine,
    // friend's] becomes [friend's, mine].
    for (const ChatReaction& reaction : line->reactions) (reaction.userId == mine ? own : others).append(reaction);
    auto tapped = std::find_if(own.begin(), own.end(), [&](const ChatReaction& reaction) { return reaction.emoji == emoji; });
    // Tapping one emoji three times counts 1, 2, 3; further taps stop at maxTimes. Another emoji
    // gets an entry of its own.
    if (tapped == own.end()) own.append(ChatReaction{mine, emoji, 1});
    else tapped->times = std::min(tapped->times + 1, maxTimes);
    book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> { return withReactions(held, others + own); });
    events_.notice();
    auto batch = taps_.tap(key, lineId);
    co_await batch;
}

QCoro::Task<> LineReactions::sendTaps(QString key, QString lineId) {
    const ChatLine* line = book_.findLine(key, lineId);
    // Copied before the wait below, which the line pointer may not outlast.
    const qint64 serverId = line ? line->serverId : 0;
    QStringList emojis;
    QMap<QString, qint64> times;
    if (line) {
        for (const ChatReaction& reaction : line->reactions) {
            if (reaction.userId != account_.me()) continue;
            emojis.append(reaction.emoji);
            times.insert(reaction.emoji, reaction.times);
        }
    }
    auto reacting = attempt([&] { return react(key, lineId, emojis, times); });
    const Attempt<> reacted = co_await reacting;
    if (reacted) co_return;
    // The screen shows the service's reactions again, not the taps it did not take.
    if (serverId > 0) co_await receiver_.refreshReactions(key, serverId);
    // The failure still goes on to whoever awaits this send.
    std::rethrow_exception(reacted.failure());
}

QCoro::Task<> LineReactions::reveal(QString key, QString lineId) {
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line || line->serverId <= 0) co_return;
    const RevealedBody revealed = co_await calls_.reveal(line->serverId, account_.token());
    book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> {
        ChatLine shown = held;
        shown.text = revealed.body;
        // When the service gives no time, the device's clock stands in.
        shown.editExtras().revealedAt = revealed.revealedAt.value_or(Clock::nowUtc());
        return shown;
    });
    events_.notice();
    events_.keep();
    if (receiver_.seenMarks().openKey() == key) co_await receiver_.seenMarks().markSeen(key);
}

QCoro::Task<> LineReactions::ping(qint64 userId, QString body) {
    const SentMessage sent = co_await calls_.sendPing(userId, body, account_.token(), std::nullopt, DeviceId::generate());
    const Conversation& conversation = book_.withMember(userId);
    // The sync may have brought this ping while the call ran; the service id tells, and no second
    // line is added.
    if (sent.id <= 0 || book_.lineByServerId(conversation, sent.id)) co_return;
    ChatLine line;
    // Ping 51 gets the id "s51", the form the receiver also looks for among own lines.
    line.id = QStringLiteral("s") + QString::number(sent.id);
    line.text = body;
    line.at = Clock::nowUtc();
    line.fromMe = true;
    line.status = ChatStatus::sent;
    line.serverId = sent.id;
    line.ping = true;
    book_.add(conversation, line);
    events_.notice();
    events_.keep();
}

}  // namespace velto
