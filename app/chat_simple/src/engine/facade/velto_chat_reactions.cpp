// Reactions, reveal and pokes: the member's own reactions on a line (a whole set at once, or
// tap by tap gathered into one send), revealing a hidden line, and poking a friend.
#include "chat_simple/src/engine/velto_chat.h"

#include "api_client/src/device_id.h"
#include "chat_simple/src/engine/lock_target.h"
#include "toolkit_core/src/clock.h"

#include <algorithm>

namespace velto {

namespace {

// Highest count one member's emoji can reach by tapping: at 999999 a further tap leaves it there.
constexpr qint64 maxTimes = 999999;

// Replaces the whole list, so the caller must pass other members' reactions along if they are to
// stay.
ChatLine withReactions(const ChatLine& line, QList<ChatReaction> reactions) {
    ChatLine changed = line;
    changed.reactions = std::move(reactions);
    return changed;
}

}  // namespace

// Sets the member's reactions as a whole: an emoji left out of the list is taken back. A line with
// server id 0 has nothing to react to at the service yet, and the call ends at once. A negative id
// belongs to a line the service does not know, so its reactions are made here without a call.
QCoro::Task<> VeltoChat::react(QString key, QString lineId, QStringList emojis, QMap<QString, qint64> times) {
    const Conversation* conversation = book_.find(key);
    const ChatLine* line = book_.findLine(key, lineId);
    if (!conversation || !line || line->serverId == 0) co_return;
    QList<ChatReaction> reactions;
    if (line->serverId < 0) {
        // An emoji with no entry in times counts once.
        for (const QString& emoji : emojis) reactions.append(ChatReaction{me(), emoji, times.value(emoji, 1)});
    } else {
        const MessageTarget to = lockTargetOf(*conversation, me());
        // The service's answer, with the other members' reactions in it, becomes what the line
        // shows.
        reactions = co_await calls_->setReactions(emojis, line->serverId, times, to, token());
    }
    // Goes by key and line id, since the pointers taken before the wait may no longer be valid,
    // and changes the line as it is now.
    book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> { return withReactions(held, reactions); });
    notifyListeners();
    keep();
}

// Shows the tap at once and leaves the sending to the batch, which the caller waits for. The line
// must be changed before the batch hears of the tap, because sendTaps reads the counts from the
// line. A heart at 2 tapped three times is shown and sent as 5.
QCoro::Task<> VeltoChat::tapReaction(QString key, QString lineId, QString emoji) {
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line) co_return;
    const qint64 mine = me();
    QList<ChatReaction> others;
    QList<ChatReaction> own;
    // Own reactions are split off so that they alone are counted up; they are put back behind the
    // others'.
    for (const ChatReaction& reaction : line->reactions) (reaction.userId == mine ? own : others).append(reaction);
    auto tapped = std::find_if(own.begin(), own.end(), [&](const ChatReaction& reaction) { return reaction.emoji == emoji; });
    if (tapped == own.end()) own.append(ChatReaction{mine, emoji, 1});
    else tapped->times = std::min(tapped->times + 1, maxTimes);
    book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> { return withReactions(held, others + own); });
    // The screen is told without a write to the store; react calls keep() once the reactions are
    // settled.
    notifyListeners();
    auto batch = taps_.tap(key, lineId);
    co_await batch;
}

// Sends what the line shows now, not a list of single taps. If the line has gone meanwhile, the
// empty set does no harm, because react stops when it finds no line.
QCoro::Task<> VeltoChat::sendTaps(QString key, QString lineId) {
    const ChatLine* line = book_.findLine(key, lineId);
    const qint64 serverId = line ? line->serverId : 0;
    QStringList emojis;
    QMap<QString, qint64> times;
    if (line) {
        for (const ChatReaction& reaction : line->reactions) {
            if (reaction.userId != me()) continue;
            emojis.append(reaction.emoji);
            times.insert(reaction.emoji, reaction.times);
        }
    }
    // The failure is carried out of the handler because C++ does not allow co_await inside a catch
    // block, and the refresh below has to wait.
    std::exception_ptr failure;
    try {
        co_await react(key, lineId, emojis, times);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) co_return;
    // The screen shows the service's reactions again, not the taps it did not take.
    if (serverId > 0) co_await receiver_->refreshReactions(key, serverId);
    std::rethrow_exception(failure);
}

// Fetches the text of a hidden line from the service, which needs a positive server id.
QCoro::Task<> VeltoChat::reveal(QString key, QString lineId) {
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line || line->serverId <= 0) co_return;
    const RevealedBody revealed = co_await calls_->reveal(line->serverId, token());
    book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> {
        ChatLine shown = held;
        shown.text = revealed.body;
        // The time also ends the line's hidden state for markSeen and the preview words, so it
        // must be set even when the service sends none.
        shown.editExtras().revealedAt = revealed.revealedAt.value_or(Clock::nowUtc());
        return shown;
    });
    notifyListeners();
    keep();
    // Has to follow the change above: markSeen passes over lines that are not revealed yet. In a
    // chat that is not open the line stays unseen.
    if (openKey_ == key) co_await markSeen(key);
}

// The conversation is looked up after the send, so a poke that fails leaves no empty chat behind.
QCoro::Task<> VeltoChat::ping(qint64 userId, QString body) {
    const SentMessage sent = co_await calls_->sendPing(userId, body, token(), std::nullopt, DeviceId::generate());
    const Conversation& conversation = conversationWith(userId);
    // The same poke may have reached the book by another way during the wait. Adding it again
    // would show it twice.
    if (sent.id <= 0 || book_.lineByServerId(conversation, sent.id)) co_return;
    ChatLine line;
    // Server id 4711 gives "s4711", the same form fileSent uses for lines the service has
    // numbered.
    line.id = QStringLiteral("s") + QString::number(sent.id);
    line.text = body;
    line.at = Clock::nowUtc();
    line.fromMe = true;
    line.status = ChatStatus::sent;
    line.serverId = sent.id;
    line.ping = true;
    book_.add(conversation, line);
    notifyListeners();
    keep();
}

}  // namespace velto
