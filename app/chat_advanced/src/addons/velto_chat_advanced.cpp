#include "chat_advanced/src/addons/velto_chat_advanced.h"

#include "account/src/services/mutual_locations.h"
#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_advanced/src/addons/location/live_location_pace_card.h"
#include "chat_advanced/src/addons/velto_share_in.h"
#include "chat_advanced/src/addons/video_edit_actions.h"
#include "chat_advanced/src/addons/video_sends.h"
#include "chat_advanced/src/location/live_location_pace.h"
#include "chat_advanced/src/location/live_location_sharer.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"

namespace velto {

namespace {

bool installedOnce = false;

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

}  // namespace

void VeltoChatAdvanced::install() {
    if (installedOnce) return;
    installedOnce = true;
    VideoSends::instance().install();
    VeltoChatExtensions::Hooks& seam = VeltoChatExtensions::hooks;
    seam.attachTool = attachTool();
    // This platform has no photo library to show recent media from.
    seam.recentMediaRows = [](QWidget*, const ChatHandle&, std::function<void(std::function<void(QWidget*)>)>) -> QWidget* {
        return nullptr;
    };
    seam.photosTool = photosTool();
    seam.composerTools.push_back(cameraTool());
    for (ChatMessageAction& action : selfVideoEditActions()) seam.messageActions.push_back(std::move(action));
    VeltoShareIn::installSendShared();
    MutualLocations::hooks.endLiveShares = [](qint64 userId) { LiveLocationSharer::instance().endedWith(userId); };
    LiveLocationPace::instance().load();
    seam.settingsCards.push_back([](QWidget* parent, const QString& key) { return liveLocationPaceCard(parent, key); });
}

bool VeltoChatAdvanced::installed() { return installedOnce; }

}  // namespace velto
