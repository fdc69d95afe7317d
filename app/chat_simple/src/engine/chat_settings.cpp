/*
 * Applies a chat's mute, voicemail and delay choices to the conversation book and keeps them in
 * step with the notifications store and the service. Mutes are local: setMuted changes the book,
 * the notifications and the timers, and a timer that runs out comes back through setMuted. Friend
 * settings go to the service first, and its answer is written into the book by keepSettings.
 * followKept restores the timers and voicemail keys from the notifications, so the book should
 * already hold its conversations by then.
 */
#include "chat_simple/src/engine/chat_settings.h"

#include "chat_simple/src/engine/chat_notifications.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

// An end already past gives 0, so its timer is due at once. Part milliseconds are dropped: 2,500
// microseconds left gives 2 ms.
std::chrono::milliseconds leftUntil(Timestamp end) {
    const qint64 micros = end.micros() - Clock::nowUtc().micros();
    return std::chrono::milliseconds(std::max<qint64>(0, micros / 1000));
}

}  // namespace

ChatSettings::ChatSettings(ConversationBook& book, ChatCalls& calls, AccountSession& account, ChatEvents& events,
                           const ChatHooks& hooks, ChatNotifications* notifications, QObject* owner)
    : book_(book),
      calls_(calls),
      notifications_(notifications),
      account_(account),
      events_(events),
      hooks_(hooks),
      owner_(owner) {}

void ChatSettings::followKept() {
    startTask(QStringLiteral("chat mutes"), followMutes());
    if (notifications_) {
        // Inserted directly, not through keepVoicemail, which would write each key back to where
        // it was just read.
        for (const QString& key : notifications_->callsToVoicemail()) voicemailKeys_.insert(key);
    }
}

QCoro::Task<> ChatSettings::setMuted(QString key, bool muted, MuteOptions options) {
    const Conversation* conversation = book_.find(key);
    // A change from the service's marks goes on without a conversation: its end and notice choice
    // are still kept under the key.
    if (!conversation && options.send) co_return;
    std::optional<Timestamp> end;
    // `until` wins over `forHow`, and unmuting ignores both. Muting with neither leaves `end`
    // empty: a mute with no timer.
    if (muted && options.until) end = options.until;
    else if (muted && options.forHow) end = Clock::nowUtc().plusMillis(options.forHow->count());
    // The earlier timer goes first, or a chat muted for one hour and then for eight would be
    // unmuted after the first hour.
    if (auto timer = muteTimers_.find(key); timer != muteTimers_.end()) {
        timer->second.cancel();
        muteTimers_.erase(timer);
    }
    if (end) armMute(key, *end);
    else muteEnds_.remove(key);
    if (conversation) {
        ConversationChanges changes;
        changes.muted = muted;
        book_.put(conversation->copyWith(changes));
        events_.notice();
        events_.keep();
    }
    if (notifications_) notifications_->setMuted(key, muted, end);
    if (options.send && hooks_.markChanged) hooks_.markChanged(QStringLiteral("mute"), key);
}

// Callers cancel the key's earlier timer before this. The expiry uses setMuted's default options,
// so `markChanged` hears of it like a member's own unmute.
void ChatSettings::armMute(const QString& key, Timestamp end) {
    muteEnds_.insert(key, end);
    muteTimers_[key] = Timer::singleShot(leftUntil(end), [this, key] {
        muteTimers_.erase(key);
        startTask(QStringLiteral("chat unmute"), setMuted(key, false));
    }, owner_);
}

// None also for a chat muted without an end.
std::optional<Timestamp> ChatSettings::muteEnd(const QString& key) const {
    const auto end = muteEnds_.constFind(key);
    return end == muteEnds_.cend() ? std::nullopt : std::optional<Timestamp>(*end);
}

QCoro::Task<> ChatSettings::followMutes() {
    if (!notifications_) co_return;
    const QMap<QString, Timestamp> ends = notifications_->muteEnds();
    for (auto it = ends.cbegin(); it != ends.cend(); ++it) {
        const QString key = it.key();
        // An end equal to now counts as over.
        if (!(Clock::nowUtc() < it.value())) {
            co_await setMuted(key, false);
            continue;
        }
        const Conversation* conversation = book_.find(key);
        // The book decides whether a chat is muted; an end kept for an unmuted chat arms nothing.
        if (!conversation || !conversation->fields().muted) continue;
        if (auto timer = muteTimers_.find(key); timer != muteTimers_.end()) timer->second.cancel();
        // Only the timer is missing here, so setMuted, which would also save and report a change,
        // is not used.
        armMute(key, it.value());
    }
}

QCoro::Task<> ChatSettings::setCallsToVoicemail(qint64 userId, bool on, std::optional<qint64> hours) {
    Json changes = Json::object();
    changes["callsToVoicemail"] = on;
    if (on && hours) changes["callsToVoicemailHours"] = *hours;
    co_await setSettings(userId, std::move(changes));
}

// If the service call throws, nothing is changed here.
QCoro::Task<ConversationLimits> ChatSettings::setSettings(qint64 userId, Json changes) {
    const ConversationLimits limits = co_await calls_.setSettings(changes, userId, account_.token());
    keepSettings(userId, limits);
    // The member's own choice of disappearing time stands, whatever the answer says.
    const Json* hours = json::member(changes, "disappearHours");
    // Zero, a negative number or a non-integer leaves the value that keepSettings stored.
    if (hours && hours->is_number_integer() && hours->get<qint64>() > 0) {
        ConversationChanges chosen;
        chosen.disappearHours = hours->get<qint64>();
        book_.put(book_.withMember(userId).copyWith(chosen));
    }
    if (changes.contains("displayName") && hooks_.refreshFriends) startTask(QStringLiteral("friends"), hooks_.refreshFriends());
    co_return limits;
}

QCoro::Task<ConversationLimits> ChatSettings::settings(qint64 userId) {
    const ConversationLimits limits = co_await calls_.settings(userId, account_.token());
    keepSettings(userId, limits);
    co_return limits;
}

void ChatSettings::keepSettings(qint64 userId, const ConversationLimits& limits) {
    const Conversation& conversation = book_.withMember(userId);
    keepVoicemail(conversation.key(), limits.callsToVoicemail);
    if (hooks_.rememberAppearOffline) hooks_.rememberAppearOffline(userId, limits.appearOffline);
    ConversationChanges changes;
    // An answer without a disappearing time or delay keeps the chat's present one; the refusals
    // and their ends are replaced outright.
    changes.disappearHours = limits.disappearHours.value_or(conversation.fields().disappearHours);
    changes.autoDelayMinutes = limits.autoDelayMinutes.value_or(conversation.fields().autoDelayMinutes);
    changes.noMessages = limits.noMessages;
    changes.noCalls = limits.noCalls;
    changes.noPings = limits.noPings;
    changes.refusalEnds = RefusalEnds{limits.noMessagesUntil, limits.noCallsUntil, limits.noPingsUntil};
    book_.put(conversation.copyWith(changes));
    events_.notice();
    events_.keep();
}

void ChatSettings::keepVoicemail(const QString& key, bool on) {
    // An unchanged choice is not written to the notifications again.
    if (voicemailKeys_.contains(key) == on) return;
    if (on) voicemailKeys_.insert(key);
    else voicemailKeys_.remove(key);
    if (notifications_) notifications_->setCallsToVoicemail(key, on);
}

QCoro::Task<> ChatSettings::setAutoDelay(QString key, qint64 minutes) {
    const Conversation* conversation = book_.find(key);
    if (!conversation) co_return;
    ConversationChanges changes;
    changes.autoDelayMinutes = minutes;
    // Both values are taken before the put, so the found pointer is not used once the book has
    // changed. Group 0 with user 42 is a friend chat; group 7 is not, and its delay stays on this
    // device.
    const bool friendChat = conversation->groupId() < 1 && conversation->userId() > 0;
    const qint64 userId = conversation->userId();
    book_.put(conversation->copyWith(changes));
    events_.notice();
    events_.keep();
    if (friendChat) {
        Json setting = Json::object();
        setting["autoDelayMinutes"] = minutes;
        // The local delay already stands if this call throws; a delay in the answer replaces it.
        co_await setSettings(userId, std::move(setting));
    }
}

}  // namespace velto
