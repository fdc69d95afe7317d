/*
 * Registers the chat add-ons by filling static hook structures that the conversation page, the
 * member page and other modules read. Lists such as composer tools, menu items and settings cards
 * are appended to, so the order of the calls in install() is the order of the entries; single
 * slots are assigned and replace what they held. The small builders return filled values whose
 * callbacks capture nothing and look up the engine when they run. Bar actions are the exception to
 * call order: addBarAction() sorts them by a fixed rank. A process-wide flag lets the wiring run
 * once.
 */
#include "chat_advanced/src/addons/velto_chat_advanced.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/ui/appear_offline_pills.h"
#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_advanced/src/addons/chat_changes.h"
#include "chat_advanced/src/addons/chat_delay_sounds.h"
#include "chat_advanced/src/addons/dictation.h"
#include "chat_advanced/src/addons/location/live_location_flows.h"
#include "chat_advanced/src/addons/message_actions.h"
#include "chat_advanced/src/addons/profile_share.h"
#include "chat_advanced/src/addons/ui/link_previews.h"
#include "chat_advanced/src/addons/ui/live_location_pace_card.h"
#include "chat_advanced/src/addons/ui/recording_cards.h"
#include "chat_advanced/src/addons/ui/snapshot_screens.h"
#include "chat_advanced/src/addons/velto_share_in.h"
#include "chat_advanced/src/addons/video_edit_actions.h"
#include "chat_advanced/src/addons/video_sends.h"
#include "chat_advanced/src/location/install_live_location.h"
#include "chat_advanced/src/location/live_location_pace.h"
#include "chat_advanced/src/location/live_location_sharer.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "platform/src/public_address_guard.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_action.h"

#include <algorithm>
#include <iterator>

namespace velto {

namespace {

// Set at the start of install() and not cleared again, so installed() already answers true while
// the wiring is still running.
bool installedOnce = false;

// VELTO_LINKS_LOOPBACK_PORT=<port> lets links reach 127.0.0.1 on that one port, for window tests
// whose pages are served on this machine; every other loopback or private address stays refused.
void allowLoopbackLinksForTests() {
    // An unset variable reads as an empty string, for which toInt leaves `whole` false, so nothing
    // is added. "8080" passes; "80x", "0" and "65536" do not.
    bool whole = false;
    const int port = qEnvironmentVariable("VELTO_LINKS_LOOPBACK_PORT").toInt(&whole);
    if (whole && port > 0 && port < 65536)
        PublicAddressGuard::allowances.push_back({QStringLiteral("127.0.0.1"), port});
}

ChatComposerTool attachTool() {
    ChatComposerTool tool;
    tool.icon = QStringLiteral("attach_file");
    tool.hint = QStringLiteral("Photos and videos from the phone, or files");
    tool.label = QStringLiteral("Attach file");
    tool.run = [](QWidget* context, const ChatHandle& handle) { return runAttach(context, handle); };
    return tool;
}

ChatComposerTool photosTool() {
    ChatComposerTool tool;
    tool.icon = QStringLiteral("photo_library");
    tool.hint = QStringLiteral("Photos and videos");
    tool.label = QStringLiteral("Photos and videos");
    tool.run = [](QWidget* context, const ChatHandle& handle) { return pickPhotos(context, handle); };
    return tool;
}

ChatComposerTool cameraTool() {
    ChatComposerTool tool;
    tool.icon = QStringLiteral("photo_camera");
    tool.hint = QStringLiteral("Take a photo or video");
    tool.label = QStringLiteral("Camera");
    tool.beforePickers = true;
    // Absent until the camera page or video notes can be had.
    tool.shows = [](const ChatHandle&) { return cameraOffered(); };
    tool.run = [](QWidget* context, const ChatHandle& handle) { return runCamera(context, handle); };
    return tool;
}

ChatComposerTool liveLocationTool() {
    ChatComposerTool tool;
    tool.icon = QStringLiteral("share_location");
    tool.hint = QStringLiteral("Their live location, or send yours once or live");
    tool.label = QStringLiteral("Live location");
    tool.run = [](QWidget* context, const ChatHandle& handle) { return liveflows::runLiveLocation(context, handle); };
    return tool;
}

// Runs the same flow as the composer tool above, so a change in runLiveLocation reaches both
// entries. The `action` value is what barRank() reads to place the button; liveLocation gives rank
// 3.
ChatMenuItem liveLocationBarAction() {
    ChatMenuItem item;
    item.icon = QStringLiteral("share_location");
    item.label = QStringLiteral("Live location");
    item.action = VeltoAction::liveLocation;
    item.run = [](QWidget* context, const ChatHandle& handle) { return liveflows::runLiveLocation(context, handle); };
    return item;
}

// Records a video note through the page's own starter, which asks first.
ChatMenuItem videoNoteBarAction() {
    ChatMenuItem item;
    item.icon = QStringLiteral("videocam");
    item.label = QStringLiteral("Video note");
    item.action = VeltoAction::videoMessage;
    // `run` below calls startVideoMessage without testing it, so it relies on this check: a handle
    // without a starter, or the "self" chat, must not offer the action.
    item.shows = [](const ChatHandle& handle) {
        return handle.startVideoMessage && handle.key != QLatin1String("self");
    };
    item.run = [](QWidget*, const ChatHandle& handle) { return handle.startVideoMessage(true); };
    return item;
}

// Lower ranks stand further forward in the bar. The listed actions get their index, 0 to 3, and
// everything else gets 4, the length of the list, so unlisted actions share the last place.
int barRank(const ChatMenuItem& item) {
    static const VeltoAction order[] = {VeltoAction::call, VeltoAction::videoMessage, VeltoAction::voiceNote,
                                        VeltoAction::liveLocation};
    for (int rank = 0; rank < int(std::size(order)); ++rank)
        if (item.action == order[rank]) return rank;
    return int(std::size(order));
}

// Adds to the seam that install() is filling and also sets slots of the member page, the mutual
// locations and the live line arrival. The callbacks run long after this function has returned, so
// they must not capture `seam` or other locals by reference.
void installLiveLocationFlows(VeltoChatExtensions::Hooks& seam) {
    seam.composerTools.push_back(liveLocationTool());
    VeltoChatAdvanced::addBarAction(liveLocationBarAction());
    VeltoChatHooks::hooks.shareMyLocation = [](QWidget* context, ChatHandle handle) {
        return liveflows::shareMyLocation(context, std::move(handle));
    };
    // This lambda is a coroutine, so its parameters are taken by value: they live in its frame and
    // stay valid while it is suspended. A captured value would live in the lambda object instead.
    VeltoChatHooks::hooks.shareLocationBack = [](QWidget* context, QString key, ChatLine line) -> QCoro::Task<> {
        auto sharing = liveflows::shareLocationBack(context, std::move(key), std::move(line), VeltoChat::instance());
        co_await sharing;
    };
    MemberPageHooks::hooks.openLiveLocation = [](QWidget* context, qint64 userId) {
        return liveflows::openTheirLiveLocation(context, userId);
    };
    // The member page needs only yes or no, so the optional location is reduced to whether it
    // holds a value.
    MemberPageHooks::hooks.hasLiveLocation = [](qint64 userId) {
        return liveflows::theirLiveLocation(userId, VeltoChat::instance()).has_value();
    };
    MutualLocations::hooks.startLiveShare = [](QObject* page, qint64 userId) {
        return liveflows::startLiveForMutual(page, userId, VeltoChat::instance());
    };
    // The page arrives as a QObject; qobject_cast gives null when it is not a widget, and that
    // null is passed on.
    MutualLocations::hooks.askAppearOnline = [](QObject* page, qint64 userId, QString action, QString name) {
        return appearOnlineFirst(qobject_cast<QWidget*>(page), userId, std::move(action), std::move(name), AppearOffline::instance());
    };
    MutualLocations::hooks.endLiveShares = [](qint64 userId) { LiveLocationSharer::instance().endedWith(userId); };
    LiveLineArrival::answered = [](const QString& key, const ChatLine& line) {
        // The callback itself cannot await, so it starts a task. The inner lambda takes key and
        // line by value because the references given to the callback may end when it returns,
        // while the task goes on.
        startTask(QStringLiteral("live location answer"), [](QString key, ChatLine line) -> QCoro::Task<> {
            auto seeing = liveflows::seeAnsweredRequest(std::move(key), std::move(line), VeltoChat::instance());
            co_await seeing;
        }(key, line));
    };
    LiveLocationPace::instance().load();
    seam.settingsCards.push_back([](QWidget* parent, const QString& key) { return liveLocationPaceCard(parent, key); });
}

}  // namespace

void VeltoChatAdvanced::install() {
    if (installedOnce) return;
    // Set before the wiring, so a call to install() from within it would return at once instead of
    // adding the entries twice.
    installedOnce = true;
    allowLoopbackLinksForTests();
    VideoSends::instance().install();
    // Must stay a reference: entries pushed into a copy would never reach the static hooks that
    // the page reads.
    VeltoChatExtensions::Hooks& seam = VeltoChatExtensions::hooks;
    seam.attachTool = attachTool();
    // This platform has no photo library to show recent media from.
    seam.recentMediaRows = [](QWidget*, const ChatHandle&, std::function<void(std::function<void(QWidget*)>)>) -> QWidget* {
        return nullptr;
    };
    seam.photosTool = photosTool();
    MemberProfilePage::hooks.cards.push_back([](QWidget* parent, qint64 userId) { return profileNotificationsCard(parent, userId); });
    MemberPageHooks::hooks.chatListenable = &ChatChanges::instance();
    MemberPageHooks::hooks.shareProfileInChats = [](QWidget* context, qint64 userId, QString text) {
        return shareProfileInChats(context, userId, std::move(text), VeltoChat::instance());
    };
    seam.composerTools.push_back(delayedTool());
    seam.composerTools.push_back(cameraTool());
    VeltoShareIn::installSendShared();
    seam.chatMenuItems.push_back(autoDelayMenuItem());
    seam.settingsCards.push_back([](QWidget* parent, const QString& key) { return autoDelayCard(parent, key); });
    seam.chatMenuItems.push_back(messageSoundMenuItem());
    seam.settingsCards.push_back([](QWidget* parent, const QString& key) { return messageSoundCard(parent, key); });
    addBarAction(videoNoteBarAction());
    // The place of this call counts, since it appends to the same lists. Composer tools end up as
    // delayed, camera, live location, dictate, and the live location pace card follows the auto
    // delay and message sound cards.
    installLiveLocationFlows(seam);
    seam.composerTools.push_back(dictateTool());
    VeltoChatHooks::hooks.recordingCard = selfRecordingCard;
    // The entries are moved out of the list that the call returned, in its order, and the
    // stop-sharing action comes after them.
    for (ChatMessageAction& action : advancedMessageActions()) seam.messageActions.push_back(std::move(action));
    seam.messageActions.push_back(liveflows::stopSharingAction());
    for (ChatSendOption& option : advancedSendOptions()) seam.sendOptions.push_back(std::move(option));
    VeltoChat::hooks.autoDelayFor = autoDelayFor;
    // The slot passes only the chat keys, so the lambda adds the engine, looked up when the sound
    // is due rather than at install time.
    VeltoChat::hooks.newsSound = [](const QStringList& keys) { playNewsSound(keys, VeltoChat::instance()); };
    seam.bubbleDecorations.push_back(linkPreviewDecoration);
    for (ChatMenuItem& item : exportMenuItems()) seam.chatMenuItems.push_back(std::move(item));
    seam.fileOpeners.push_back(openSnapshotFile);
}

bool VeltoChatAdvanced::installed() { return installedOnce; }

// Finds the first placed action with a higher rank and inserts before it, or at the end when there
// is none. With call (0) and live location (3) in the bar, a video note (1) lands between them.
// The strict comparison puts an equal rank after those already there. This works only while the
// bar is sorted, so code that pushes into barActions directly would upset the order.
void VeltoChatAdvanced::addBarAction(ChatMenuItem item) {
    std::vector<ChatMenuItem>& bar = VeltoChatExtensions::hooks.barActions;
    // Taken before the insert, because `item` is moved from there.
    const int rank = barRank(item);
    const auto after = std::find_if(bar.begin(), bar.end(), [rank](const ChatMenuItem& placed) { return barRank(placed) > rank; });
    bar.insert(after, std::move(item));
}

}  // namespace velto
