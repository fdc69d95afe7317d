/*
 * Decides whether a notice is new, hands notices to the platform's facility and registers the push
 * token with the service. Showing, cancelling and the token work catch whatever is thrown and turn
 * it into a debug line, so a caller that awaits them gets a finished task and not an error. Two
 * values outlive the process in the preferences: the noticed list, which firstNotice reads and
 * rewrites, and the last token pair sent, which registerToken compares with. The hooks are looked
 * up at each call, so they may be filled after the object is made.
 */
#include "notifications/src/velto_notifications.h"

#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/debug_line.h"

#include <exception>
#include <stdexcept>

namespace velto {

namespace {

constexpr qint64 noticeKeptMillis = 14LL * 24 * 60 * 60 * 1000;
constexpr int noticesKept = 500;

}  // namespace

VeltoNotifications::VeltoNotifications(Preferences& prefs) : prefs_(prefs) {}

VeltoNotifications& VeltoNotifications::instance() {
    static VeltoNotifications notifications(Preferences::instance());
    return notifications;
}

QCoro::Task<> VeltoNotifications::start(BackgroundHandler) {
    // Where a facility exists it is set up here, once; this platform has none to set up.
    started_ = true;
    co_return;
}

QCoro::Task<> VeltoNotifications::askPermission() {
    // Without push messaging there is no push service to ask, and the facility has no
    // platform part for permission requests here.
    co_return;
}

// Gives no token both when push messaging is missing and when asking for it throws; only the
// second leaves a debug line, so callers need to handle just the empty case.
QCoro::Task<std::optional<QString>> VeltoNotifications::token() {
    if (!hooks.available || !hooks.pushToken) co_return std::nullopt;
    try {
        auto asking = hooks.pushToken();
        co_return co_await std::move(asking);
    } catch (...) {
        debugLine(QStringLiteral("push token: ") + errorText(std::current_exception()));
    }
    co_return std::nullopt;
}

QCoro::Task<> VeltoNotifications::registerToken() {
    try {
        // The device token is checked before the push token is asked for, so a signed-out member
        // causes no request to the push service.
        const QString device = hooks.deviceToken ? hooks.deviceToken() : QString();
        if (!hooks.available || device.isEmpty()) co_return;
        auto asking = token();
        const auto push = co_await std::move(asking);
        if (!push || push->isEmpty()) co_return;
        // Both tokens make up the pair, "p1|d1" for push token p1 and device token d1, so a change
        // of either one, such as a new sign-in, leads to another send.
        const QString pair = *push + QLatin1Char('|') + device;
        if (prefs_.getText(tokenSentKey) == pair) co_return;
        if (!hooks.sendPushToken) throw std::runtime_error("no service client for the push token");
        auto sending = hooks.sendPushToken(*push, device);
        co_await std::move(sending);
        // Stored only once the send has ended without throwing. After a failed send the old pair
        // stays, so the next call differs from it and tries again.
        if (!prefs_.setText(tokenSentKey, pair)) throw std::runtime_error("the sent pair could not be stored");
    } catch (...) {
        debugLine(QStringLiteral("push register: ") + errorText(std::current_exception()));
    }
}

void VeltoNotifications::handToFacility(const PendingNotice&) const {
    if (!facilityReady_) throw std::runtime_error("local notifications are not set up");
}

void VeltoNotifications::handToFacility(const IncomingCallNotice&) const {
    if (!facilityReady_) throw std::runtime_error("local notifications are not set up");
}

void VeltoNotifications::cancelInFacility(int) const {
    if (!facilityReady_) throw std::runtime_error("local notifications are not set up");
}

QCoro::Task<> VeltoNotifications::show(QString title, QString body, QString payload, NoticeOptions options) {
    try {
        // The counter is raised before it is used, so the first notice without an id gets 1. An id
        // given by the caller leaves the counter alone.
        const int id = options.id ? *options.id : ++counter_;
        handToFacility({id, title, body, payload,
                        NoticeChannel::of(hooks.channelId, hooks.channelName, options.silent, options.soundUri)});
    } catch (...) {
        debugLine(QStringLiteral("notification: ") + errorText(std::current_exception()));
    }
    co_return;
}

QCoro::Task<> VeltoNotifications::showIncomingCall(IncomingCallNotice notice) {
    try {
        handToFacility(notice);
    } catch (...) {
        debugLine(QStringLiteral("incoming call notification: ") + errorText(std::current_exception()));
    }
    co_return;
}

QCoro::Task<> VeltoNotifications::cancel(int id) {
    try {
        cancelInFacility(id);
    } catch (...) {
        debugLine(QStringLiteral("notification cancel: ") + errorText(std::current_exception()));
    }
    co_return;
}

// False for every key, so firstNotice decides from its stored list alone.
bool VeltoNotifications::shownNatively(const QString&) const { return false; }

bool VeltoNotifications::firstNotice(const QString& key) {
    if (shownNatively(key)) return false;
    try {
        // A background handler of this app may have written the list since it was read.
        prefs_.reload();
        const qint64 now = Clock::nowUtc().millis();
        QStringList kept;
        for (const auto& entry : prefs_.getTextList(noticedKey).value_or(QStringList())) {
            const auto parts = entry.split(QLatin1Char(' '));
            if (parts.size() != 2) continue;
            bool isNumber = false;
            const qint64 seen = parts[1].toLongLong(&isNumber);
            // An entry exactly 14 days old still counts. Entries that fail this test or the ones
            // above are left out of `kept`, and so vanish at the next write.
            if (!isNumber || now - seen > noticeKeptMillis) continue;
            // Returns without writing, so a repeat does not renew the entry's time: the 14 days
            // run from the first sight.
            if (parts[0] == key) return false;
            kept.append(entry);
        }
        kept.append(key + QLatin1Char(' ') + QString::number(now));
        // New entries go in at the end, so the oldest are at the front: with 501 entries mid(1)
        // drops the first.
        if (kept.size() > noticesKept) kept = kept.mid(kept.size() - noticesKept);
        if (!prefs_.setTextList(noticedKey, kept)) throw std::runtime_error("the noticed list could not be stored");
    } catch (...) {
        debugLine(QStringLiteral("first notice: ") + errorText(std::current_exception()));
    }
    // Also reached after an error: when the list can't be read or stored the notice counts as new,
    // so it may be shown twice but is not lost.
    return true;
}

// An action id with a colon is itself a payload, such as "answer:c1"; one without, such as
// "dismiss", falls back to the notice's own payload.
QString VeltoNotifications::payloadOf(const NoticeResponse& response) {
    return response.actionId.contains(QLatin1Char(':')) ? response.actionId : response.payload;
}

bool VeltoNotifications::opened(const PushData& data) {
    return data.value(QStringLiteral("openedFromNotification")) == QStringLiteral("true");
}

// `key` names the data field that completes the payload: kind "locate", key "request" and a field
// request=r9 give "locate:r9".
QCoro::Task<> VeltoNotifications::showCarried(QString kind, PushData data, QString key) {
    if (opened(data)) co_return;
    const QString title = data.value(QStringLiteral("title"), QStringLiteral("Velto One"));
    const QString body = data.value(QStringLiteral("body"));
    auto showing = show(title, body, kind + QLatin1Char(':') + data.value(key));
    co_await std::move(showing);
}

}  // namespace velto
