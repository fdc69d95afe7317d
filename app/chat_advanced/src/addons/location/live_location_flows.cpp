/*
 * Leads the member through sharing, viewing and stopping live locations in chats. A share runs in
 * a fixed order: choose a length, find the device's place, send it as a chat line, then give that
 * line to LiveLocationSharer, which cannot start without it. Lengths are minutes, with 0 for a
 * single location and a negative number for no end; an empty choice ends the flow. Failures are
 * sorted by type, because a LocationProblem from the device can open another way to go on, while a
 * refusal from the server is simply told. Failed attempts to share back are counted per line in
 * one table for the whole process.
 */
#include "chat_advanced/src/addons/location/live_location_flows.h"

#include "account/src/services/appear_offline.h"
#include "account/src/ui/appear_offline_pills.h"
#include "api_client/src/api_exception.h"
#include "chat_advanced/src/location/live_location_sharer.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/line_media/chat_location_dialog.h"
#include "chat_ui/src/lines/location_request.h"
#include "places/src/device_location.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/friendly_error.h"
#include "words/src/velto_when.h"

#include <QHash>
#include <QLabel>
#include <QPointer>

namespace velto::liveflows {

namespace {

// Failed attempts to share back, by the id of the line they answer. The table lives in memory, so
// a restart of the app begins the count again.
QHash<QString, int>& tryCounts() {
    static QHash<QString, int> counts;
    return counts;
}

QString lengthWords(qint64 minutes) {
    switch (minutes) {
    case 15: return QStringLiteral("Share live for 15 minutes");
    case 60: return QStringLiteral("Share live for 1 hour");
    case 480: return QStringLiteral("Share live for 8 hours");
    case 1440: return QStringLiteral("Share live for 24 hours");
    default: return QStringLiteral("Share live until I stop");
    }
}

bool isLength(qint64 minutes) { return std::find(std::begin(lengths), std::end(lengths), minutes) != std::end(lengths); }

void banner(const QWidget* context, const QString& text, BannerOptions options = {}) {
    if (context) NotificationBar::show(context, text, options);
}

// A friend chat: not a group, not "self" or "here", with a friend.
const Conversation* friendChat(VeltoChat& chat, const QString& key) {
    const Conversation* conversation = chat.conversation(key);
    if (!conversation || conversation->groupId() > 0 || conversation->userId() <= 0 || !key.startsWith(u'u')) return nullptr;
    return conversation;
}

// The fallback "them" fits the sentences this is put into, such as "Stopped sharing your location
// with them.", for an unknown chat and a blank name alike.
QString nameOr(VeltoChat& chat, const QString& key) {
    const Conversation* conversation = chat.conversation(key);
    if (!conversation) return QStringLiteral("them");
    const QString name = chat.nameOf(*conversation);
    return name.trimmed().isEmpty() ? QStringLiteral("them") : name;
}

// True when the case was dealt with: a request sent, or the member chose not to appear online.
QCoro::Task<bool> askForTheirs(QWidget* context, ChatHandle handle, VeltoChat& chat) {
    const Conversation* conversation = friendChat(chat, handle.key);
    // False sends the caller back to telling the location problem: there is no friend to ask, or
    // their live location is already here.
    if (!conversation || conversation->theirLiveLocation(Clock::nowUtc())) co_return false;
    // The id and the name are taken before the first wait, and the conversation is not touched
    // after it, since the pointer belongs to the chat and may not outlast a wait.
    const qint64 userId = conversation->userId();
    const QString name = chat.nameOf(*conversation);
    QPointer<QWidget> page(context);
    auto asking = appearOnlineFirst(context, userId, QStringLiteral("ask for their location"), name, AppearOffline::instance());
    // The member declined, which settles the matter, so the caller adds no message about the
    // location.
    if (!co_await asking) co_return true;
    ChatSendOptions now;
    now.now = true;
    auto sending = chat.send(handle.key, LocationRequest::text, now);
    if (!co_await sending) co_return false;
    if (handle.say) handle.say(QStringLiteral("Couldn't get your location, so you asked for theirs."));
    co_return true;
}

// Asks the member to turn on precise location where the device reports an approximate one;
// this platform never reports it, so nothing is asked.
void preciseFirst() {}

// The key and the line come by value because this is a coroutine: it holds its own copies however
// long the report takes.
QCoro::Task<std::optional<ChatLocation>> reportUnable(QString key, ChatLine line, qint64 count, VeltoChat& chat) {
    auto reporting = chat.voiceAndLocations().locationUnable(key, line, count);
    co_return co_await reporting;
}

}  // namespace

// This platform has no app settings to open: the dialog has "OK" only.
QCoro::Task<> tellShareBack(const QWidget* context, QString title, QString text) {
    VeltoDialogParts dialog{.title = std::move(title)};
    dialog.icon = DialogIcon{.glyph = QStringLiteral("location_off")};
    dialog.content = [text](QWidget* parent) -> QWidget* { return VeltoDialogFrame::words(text, parent); };
    dialog.actions = {DialogAction::closing(QStringLiteral("OK"), DialogButtonKind::filled, true)};
    auto telling = veltoDialog(context, std::move(dialog));
    co_await telling;
}

// An unknown line gives 0 and is not entered in the table.
int shareBackTries(const QString& lineId) { return tryCounts().value(lineId); }

// Gives 0 for a single location, the minutes for a timed share, a negative number for one without
// end, or nothing when no choice was made. `isHere` leaves out the live rows and `liveOnly` the
// single one, so setting both would leave an empty menu.
QCoro::Task<std::optional<qint64>> chooseLength(const QWidget* context, std::optional<qint64> inUse, bool isHere, bool liveOnly) {
    VeltoMenuSheetParts parts;
    parts.title = QStringLiteral("Share your location");
    if (!liveOnly) {
        VeltoMenuItem once;
        once.icon = QStringLiteral("my_location");
        once.title = isHere ? QStringLiteral("Keep where you are now") : QStringLiteral("Send current location once");
        once.value = qint64(0);
        parts.items.push_back(once);
    }
    if (!isHere) {
        for (const qint64 minutes : lengths) {
            VeltoMenuItem live;
            live.icon = minutes < 0 ? QStringLiteral("all_inclusive") : QStringLiteral("share_location");
            live.title = lengthWords(minutes);
            live.value = minutes;
            // While a length is in use the others stay visible but cannot be chosen: with 60 in
            // use, just the 1 hour row is enabled, and the reason below tells why.
            live.enabled = !inUse || *inUse == minutes;
            parts.items.push_back(live);
        }
        parts.footer = QStringLiteral("Keeps sharing with the app closed. Stop it any time from the message.");
        if (inUse) parts.reason = QStringLiteral("To change the length, stop and share again.");
    }
    ShowMenuSheet menu;
    menu.builder = [parts](QWidget* parent) { return new VeltoMenuSheet(parts, parent); };
    auto choosing = showVeltoMenuSheet<qint64>(context, menu);
    co_return co_await choosing;
}

QCoro::Task<> runLiveLocation(QWidget* context, ChatHandle handle) {
    VeltoChat& chat = handle.chat ? *handle.chat : VeltoChat::instance();
    const Conversation* conversation = chat.conversation(handle.key);
    // Their live location comes first: while they share one, the tool opens it, and it offers to
    // share only when there is none.
    if (const ChatLine* theirs = conversation ? conversation->theirLiveLocation(Clock::nowUtc()) : nullptr) {
        auto opening = openChatLocation(context, *theirs, chat);
        co_await opening;
        co_return;
    }
    auto sharing = shareMyLocation(context, handle);
    co_await sharing;
}

QCoro::Task<> shareMyLocation(QWidget* context, ChatHandle handle) {
    VeltoChat& chat = handle.chat ? *handle.chat : VeltoChat::instance();
    const bool isHere = handle.key == QLatin1String("here");
    auto choosing = guarded(context, chooseLength(context, std::nullopt, isHere, false));
    const std::optional<qint64> minutes = co_await choosing;
    if (!minutes) co_return;
    preciseFirst();
    // From here on 0 is a single location; positive and negative lengths are both live.
    const bool live = *minutes != 0;
    if (handle.say)
        handle.say(live ? QStringLiteral("Finding where you are, to share it live\u2026") : QStringLiteral("Finding where you are\u2026"));
    // The steps run inside attempt, so a failure comes back as a value and is sorted below. The
    // lambda refers to locals of this function, which holds because it is awaited here before they
    // end.
    auto sharing = attempt([&]() -> QCoro::Task<> {
        auto locating = guarded(context, DeviceLocation::current());
        const LocationFix fix = co_await locating;
        // Read after the place was found, so words typed during the search go along as the
        // caption.
        const QString caption = handle.composerText ? handle.composerText->text().trimmed() : QString();
        auto sending = guarded(context, chat.voiceAndLocations().sendLocation(handle.key, fix.latitude, fix.longitude, fix.accuracy, caption, *minutes));
        const std::optional<ChatLine> sent = co_await sending;
        // A send that throws does not reach this line, so the words stay in the composer.
        if (!caption.isEmpty() && handle.composerText) handle.composerText->setText(QString());
        if (live && sent) {
            // The sharer follows the line that was sent, so a single location, or a send that gave
            // no line back, starts nothing.
            LiveLocationSharer::instance().start(handle.key, *sent, fix);
            if (const auto map = VeltoChatHooks::zavevidMapAction(context)) {
                BannerOptions options;
                options.action = *map;
                banner(context, QStringLiteral("Sharing live until you stop. They can watch on their Map."), options);
            }
        }
    });
    const Attempt<> shared = co_await sharing;
    // Empty both after a success and after a failure of another kind; the branch below tells the
    // two apart.
    const std::optional<LocationProblem> failed = shared.failureAs<LocationProblem>();
    if (!failed) {
        if (shared || !handle.say) co_return;
        if (const std::optional<ApiException> refused = shared.failureAs<ApiException>()) handle.say(refused->message);
        else handle.say(QStringLiteral("The location was not sent. ") + friendlyError(shared.failure()));
        co_return;
    }
    // A blocked location is handled by its own hook and ends here, without asking for the friend's
    // place instead.
    if (failed->blocked) {
        VeltoChatHooks::sayBlocked(context, failed->message);
        co_return;
    }
    // The device could not give a place, so the member may ask for the friend's. The problem
    // itself is told only when that came to nothing.
    auto asking = guarded(context, askForTheirs(context, handle, chat));
    if (!co_await asking && handle.say) handle.say(failed->message);
}

// Returns a copy of the line, so a caller can keep it across waits while the conversation changes.
std::optional<ChatLine> theirLiveLocation(qint64 userId, VeltoChat& chat) {
    if (userId < 1) return std::nullopt;
    const Conversation* conversation = chat.conversation(Conversation::keyFor(userId));
    const ChatLine* line = conversation ? conversation->theirLiveLocation(Clock::nowUtc()) : nullptr;
    return line ? std::optional<ChatLine>(*line) : std::nullopt;
}

QCoro::Task<> openTheirLiveLocation(QWidget* context, qint64 userId) {
    VeltoChat& chat = VeltoChat::instance();
    const std::optional<ChatLine> line = theirLiveLocation(userId, chat);
    if (!line) {
        banner(context, QStringLiteral("They are not sharing a live location now."));
        co_return;
    }
    // The map needs coordinates and its hook to be set. A withheld location, or an app without
    // that hook, opens the chat's own location view.
    if (!line->location->withheld && VeltoChatHooks::hooks.openZavevidMap) {
        VeltoChatHooks::hooks.openZavevidMap(context, QPointF(line->location->latitude, line->location->longitude), false);
        co_return;
    }
    auto opening = openChatLocation(context, *line, chat);
    co_await opening;
}

// Handles a withheld location of theirs that came after a request for it: the member can see it
// without sharing back. True means that it is no longer withheld; with false the caller goes on to
// the usual exchange.
QCoro::Task<bool> seeAnsweredRequest(QString key, ChatLine line, VeltoChat& chat) {
    const Conversation* conversation = friendChat(chat, key);
    if (!conversation || line.fromMe || !line.location || !line.location->withheld) co_return false;
    // No report goes out to a friend from whom the member hides being online.
    if (AppearOffline::instance().hidesFrom(conversation->userId())) co_return false;
    if (!LocationRequest::askedBefore(conversation->lines(), line.at)) co_return false;
    // Reports the full number of tries at once, so an answered request counts as if the attempts
    // were used up.
    auto reporting = reportUnable(key, line, tries, chat);
    const std::optional<ChatLocation> answer = co_await reporting;
    co_return answer && !answer->withheld;
}

// Gives true when the member can see their location at the end, which is not the same as having
// shared: a share that went out still gives false if theirs stays withheld.
QCoro::Task<bool> shareLocationBack(QWidget* context, QString key, ChatLine line, VeltoChat& chat) {
    const QString name = nameOr(chat, key);
    QPointer<QWidget> page(context);
    auto answered = seeAnsweredRequest(key, line, chat);
    if (co_await answered) co_return true;
    // The page may have closed during the wait, and the menu below needs it.
    if (!page) co_return false;
    const qint64 theirs = line.location ? line.location->liveMinutes : 0;
    // The member has to match the friend's length. Where 480 is one of `lengths`, a friend's share
    // of 480 minutes leaves just the 8 hours row enabled; a single location or a number that is
    // not on the list leaves the choice free.
    const std::optional<qint64> inUse = theirs != 0 && isLength(theirs) ? std::optional<qint64>(theirs) : std::nullopt;
    auto choosing = guarded(context, chooseLength(context, inUse, false, true));
    const std::optional<qint64> minutes = co_await choosing;
    if (!minutes || *minutes == 0) co_return false;
    preciseFirst();
    banner(context, QStringLiteral("Finding where you are, to share it live with ") + name + QStringLiteral("\u2026"));
    auto sharing = attempt([&]() -> QCoro::Task<bool> {
        auto locating = guarded(context, DeviceLocation::current());
        const LocationFix fix = co_await locating;
        auto sending = guarded(context, chat.voiceAndLocations().sendLocation(key, fix.latitude, fix.longitude, fix.accuracy, QString(), *minutes));
        const std::optional<ChatLine> sent = co_await sending;
        if (!sent) co_return false;
        LiveLocationSharer::instance().start(key, *sent, fix);
        // A share that worked wipes the earlier failures for this line.
        tryCounts().remove(line.id);
        // Their line is read again because the copy held here was fetched before the member
        // shared, and may still say withheld.
        auto rereading = guarded(context, chat.voiceAndLocations().freshLocation(key, line));
        const std::optional<ChatLocation> fresh = co_await rereading;
        co_return fresh && !fresh->withheld;
    });
    const Attempt<bool> shared = co_await sharing;
    if (shared) co_return *shared;
    const std::optional<LocationProblem> failed = shared.failureAs<LocationProblem>();
    // A refusal or a failed connection is told but not counted; only a device that cannot give its
    // place uses up a try.
    if (!failed) {
        if (const std::optional<ApiException> refused = shared.failureAs<ApiException>()) banner(context, refused->message);
        else banner(context, QStringLiteral("Your location was not shared. ") + friendlyError(shared.failure()));
        co_return false;
    }
    // A line not yet in the table starts at 0, so its first failure counts as 1. With `tries` at
    // 3, the first two failures leave 2 and 1, and the third sends the report below.
    const int count = ++tryCounts()[line.id];
    // Not an exact match, because the count stays when the report brings no location; the next
    // failure then reports again.
    if (count >= tries) {
        auto reporting = guarded(context, reportUnable(key, line, count, chat));
        const std::optional<ChatLocation> answer = co_await reporting;
        if (answer && !answer->withheld) {
            // Their location is open now, so the count has done its work.
            tryCounts().remove(line.id);
            auto telling = guarded(context, tellShareBack(context, QStringLiteral("You can see theirs"),
                                                          QStringLiteral("Your location could not be shared, so you see theirs anyway. ") +
                                                              name + QStringLiteral(" is told.")));
            co_await telling;
            co_return true;
        }
    }
    // Once the tries are used up there is no number left to show, hence the other wording.
    const QString left =
        count < tries ? QStringLiteral("Tries left: %1 of %2.").arg(tries - count).arg(tries) : QStringLiteral("Try once more.");
    auto telling = guarded(context, tellShareBack(context, QStringLiteral("Your location could not be shared"),
                                                  failed->message + QStringLiteral("\n\nIf your device does not support locations, "
                                                                                   "you must attempt 3 times to see their location. ") +
                                                      left));
    co_await telling;
    co_return false;
}

// Gives nothing when the share runs, or else the sentence to show the member. The failures are
// turned into words here, so the caller has one result to look at.
QCoro::Task<std::optional<QString>> startLiveForMutual(QObject* context, qint64 userId, VeltoChat& chat) {
    const QString key = chat.conversationWith(userId).key();
    const QString name = nameOr(chat, key);
    const QString opening = QStringLiteral("Your yes is saved, but your location is not being sent to ") + name;
    LiveLocationSharer& sharer = LiveLocationSharer::instance();
    if (const ChatLine* mine = chat.conversation(key)->myLiveLocation(Clock::nowUtc()); mine && mine->serverId > 0) {
        // A live line exists already, so no second one is sent; the sharer just takes it up again
        // if it is not following it. A line without a server id does not count and leads to a new
        // share.
        if (!sharer.isSharing(mine->serverId)) sharer.start(key, *mine);
        co_return std::nullopt;
    }
    try {
        if (context) preciseFirst();
        auto locating = DeviceLocation::current();
        const LocationFix fix = co_await locating;
        // -1 is the length without an end: this share runs until it is stopped.
        auto sending = chat.voiceAndLocations().sendLocation(key, fix.latitude, fix.longitude, fix.accuracy, QString(), -1);
        const std::optional<ChatLine> sent = co_await sending;
        if (!sent) co_return opening + QStringLiteral(" yet.");
        sharer.start(key, *sent, fix);
        co_return std::nullopt;
    } catch (const LocationProblem& problem) {
        co_return opening + QStringLiteral(" until you allow it. ") + problem.message;
    } catch (const ApiException& error) {
        co_return opening + QStringLiteral(". ") + error.message;
    } catch (...) {
        co_return opening + QStringLiteral(". ") + friendlyError(std::current_exception());
    }
}

// Shares one place with several friends for the same length. The people in `leave` are kept out of
// the list, and so are groups.
QCoro::Task<bool> shareLiveLocationWith(QWidget* context, QSet<qint64> leave, VeltoChat& chat) {
    PickableChatsOptions options;
    options.groups = false;
    options.leave = leave;
    const std::vector<PickableChat> candidates = pickableChats(chat, options);
    if (candidates.empty()) {
        banner(context, QStringLiteral("Everyone you chat with already sees your live location."));
        co_return false;
    }
    auto picking = guarded(context, pickChats(context, QStringLiteral("Next"), candidates, QStringLiteral("Share your live location with\u2026")));
    const std::optional<std::vector<PickableChat>> chosen = co_await picking;
    std::vector<PickableChat> picked;
    if (chosen)
        for (const PickableChat& one : *chosen)
            if (one.userId > 0) picked.push_back(one);
    if (picked.empty()) co_return false;
    auto choosing = guarded(context, chooseLength(context, std::nullopt, false, true));
    const std::optional<qint64> minutes = co_await choosing;
    if (!minutes || *minutes == 0) co_return false;
    preciseFirst();
    banner(context, QStringLiteral("Finding where you are\u2026"));
    std::vector<QString> reached;
    auto sharing = attempt([&]() -> QCoro::Task<> {
        // The place is found once, before the loop, so the people picked get the same starting
        // point and the member waits for the device a single time.
        auto locating = guarded(context, DeviceLocation::current());
        const LocationFix fix = co_await locating;
        for (const PickableChat& person : picked) {
            const QString key = chat.conversationWith(person.userId).key();
            auto sending = guarded(context, chat.voiceAndLocations().sendLocation(key, fix.latitude, fix.longitude, fix.accuracy, QString(), *minutes));
            const std::optional<ChatLine> sent = co_await sending;
            // A send that gives no line back skips this person and goes on to the next; only those
            // in `reached` count for the closing banner and the result.
            if (!sent) continue;
            LiveLocationSharer::instance().start(key, *sent, fix);
            reached.push_back(nameOr(chat, key));
        }
    });
    if (const Attempt<> shared = co_await sharing; !shared) {
        if (const std::optional<LocationProblem> problem = shared.failureAs<LocationProblem>()) {
            // A blocked location goes to the hook made for it; other device problems need just
            // their message.
            if (problem->blocked) VeltoChatHooks::sayBlocked(context, problem->message);
            else banner(context, problem->message);
        } else if (const std::optional<ApiException> refused = shared.failureAs<ApiException>()) {
            banner(context, refused->message);
        } else {
            banner(context, QStringLiteral("Your location was not shared. ") + friendlyError(shared.failure()));
        }
        co_return false;
    }
    if (!reached.empty())
        logForCircles(picked, QStringLiteral("location"),
                      *minutes < 0 ? QStringLiteral("Shared my live location with each")
                                   : QStringLiteral("Shared my live location with each for ") + VeltoMinutes::words(double(*minutes)));
    if (reached.empty()) banner(context, QStringLiteral("Your location was not shared."));
    else if (reached.size() == 1) banner(context, QStringLiteral("Sharing your location live with ") + reached.front() + u'.');
    else banner(context, QStringLiteral("Sharing your location live with %1 more people.").arg(reached.size()));
    co_return !reached.empty();
}

// True means that nothing is shared with this person now, including when nothing was shared to
// begin with. False means that the member kept the share or the server refused to stop it.
QCoro::Task<bool> stopLiveLocationWith(QWidget* context, qint64 userId, VeltoChat& chat) {
    const QString key = Conversation::keyFor(userId);
    const Conversation* conversation = chat.conversation(key);
    const ChatLine* mine = conversation ? conversation->myLiveLocation(Clock::nowUtc()) : nullptr;
    if (!mine) {
        banner(context, QStringLiteral("You are not sharing a live location with them now."));
        co_return true;
    }
    // Copied before the question opens, because `mine` points into the conversation, which can
    // change while the member decides.
    const ChatLine line = *mine;
    const QString name = nameOr(chat, key);
    VeltoConfirmParts parts;
    parts.words = QStringLiteral("They no longer see where you are. Everyone else you share with still does.");
    parts.icon = QStringLiteral("location_off");
    parts.confirmLabel = QStringLiteral("Stop sharing");
    parts.destructive = true;
    auto asking = guarded(context, veltoConfirm(context, QStringLiteral("Stop sharing with ") + name + u'?', parts));
    if (!co_await asking) co_return false;
    try {
        auto stopping = guarded(context, LiveLocationSharer::instance().stop(key, line));
        // Only refusals from the server are turned into a banner here; other failures pass on to
        // the caller.
        co_await stopping;
    } catch (const ApiException& error) {
        banner(context, error.message);
        co_return false;
    }
    banner(context, QStringLiteral("Stopped sharing your location with ") + name + u'.');
    co_return true;
}

ChatMessageAction stopSharingAction() {
    ChatMessageAction action;
    action.icon = QStringLiteral("location_off");
    action.label = QStringLiteral("Stop sharing location");
    action.shows = [](const ChatHandle&, const ChatLine& line) {
        // The action appears on the member's own lines alone, once the server has given the line
        // an id and while the share still runs, so it goes away when the time is up.
        return line.fromMe && line.serverId > 0 && line.location && line.location->isLive(Clock::nowUtc());
    };
    action.run = [](QWidget*, const ChatHandle& handle, const ChatLine& line) -> QCoro::Task<> {
        // The handle comes by reference, and the menu that passed it may be gone after the wait,
        // so a copy is kept for the words said at the end.
        const ChatHandle kept = handle;
        try {
            auto stopping = LiveLocationSharer::instance().stop(kept.key, line);
            co_await stopping;
            if (kept.say) kept.say(QStringLiteral("Stopped sharing your location."));
        } catch (const ApiException& error) {
            if (kept.say) kept.say(error.message);
        }
    };
    return action;
}

}  // namespace velto::liveflows
