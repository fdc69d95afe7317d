// The camera's slots: the capture page behind the home screen's Camera place with its share
// sheet's sends, chat picker and save, the post composer's camera and picker, the attach flow's
// camera, the selfie camera of the conversation page with its data-saver test, and the
// face looks of the photo editor.
#include "broadcast/src/ui/broadcast_hooks.h"
#include "camera/src/ui/windows_camera_page.h"
#include "camera_roll/src/camera_settings.h"
#include "chat_advanced/src/addons/attach_choice.h"
#include "chat_advanced/src/addons/velto_share_in.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "face_filters/src/ui/faces_page.h"
#include "ffmpeg/src/attached_video_size.h"
#include "media/src/media_saving.h"
#include "one/src/home/camera_share.h"
#include "one/src/service_wiring.h"
#include "photo_editor/src/photo_editor_faces.h"
#include "platform/src/preferences.h"
#include "selfie/src/live_selfie_camera.h"
#include "selfie/src/ui/picture_reaction_page.h"
#include "selfie/src/ui/selfie_countdown_page.h"
#include "selfie/src/ui/selfie_video_page.h"
#include "selfie/src/ui/selfie_view_page.h"
#include "selfie/src/ui/video_message_page.h"
#include "selfie/src/video_quality.h"
#include "toolkit/src/route_registry.h"

namespace velto {

namespace {

const QString videoType = QStringLiteral("video/mp4");
const QString pictureType = QStringLiteral("image/jpeg");

bool settingsLoaded = false;

// The video quality, the attached-video size and the candid-back-camera switch, read once.
void loadSelfieSettings() {
    settingsLoaded = true;
    Preferences& preferences = Preferences::instance();
    VideoQuality::load(preferences);
    AttachedVideoSize::load(preferences);
    loadCandidBackCamera(preferences);
}

QCoro::Task<std::optional<CapturedMedia>> captureForSharing(QWidget* context) {
    auto capturing = captureWithCamera(context);
    const std::optional<CapturedFile> file = co_await capturing;
    if (!file) co_return std::nullopt;
    co_return CapturedMedia{file->path, file->mimeType == videoType};
}

// The sheet's chat rows and the picker answer a chat by its key, which is all the share needs
// to leave the capture waiting for that chat's page.
QCoro::Task<> shareCapture(QWidget* context, QString chatKey, CapturedMedia media) {
    PickableChat chat;
    chat.key = std::move(chatKey);
    auto sharing = VeltoShareIn::shareFiles(context, std::move(chat), {PickedFile::of(media.path, media.isVideo ? videoType : pictureType)});
    co_await sharing;
}

QCoro::Task<std::optional<QString>> pickChatForCapture(QWidget* context) {
    PickableChatsOptions options;
    options.yourself = true;
    auto picking = pickChats(context, QStringLiteral("Share to"), pickableChats(VeltoChat::instance(), options),
                             QStringLiteral("Share"), std::nullopt, true);
    const std::optional<std::vector<PickableChat>> picked = co_await picking;
    if (!picked || picked->empty()) co_return std::nullopt;
    co_return picked->front().key;
}

QCoro::Task<std::optional<PickedFile>> captureForChat(QWidget* context, bool video, std::optional<std::chrono::seconds> longest) {
    std::optional<std::chrono::milliseconds> limit;
    if (longest) limit = *longest;
    auto capturing = captureWithCamera(context, video, limit);
    const std::optional<CapturedFile> file = co_await capturing;
    if (!file) co_return std::nullopt;
    co_return PickedFile::of(file->path, file->mimeType);
}

// A view-once answer without the member's own picture comes with empty second bytes.
QCoro::Task<> showSelfieOnce(QWidget* context, QByteArray picture, QByteArray second) {
    std::optional<QByteArray> yours;
    if (!second.isEmpty()) yours = std::move(second);
    auto showing = SelfieViewPage::show(context, std::move(picture), std::move(yours));
    co_await showing;
}

// The conversation page hands the answered note's caption cues as a JSON list; cues that do
// not read are left out, and a list that does not read shows no captions.
QCoro::Task<std::optional<QByteArray>> recordVideoNote(QWidget* context, std::optional<QByteArray> answered,
                                                       std::optional<QString> captions) {
    std::optional<QList<TimedWords>> cues;
    if (captions) {
        const Json list = Json::parse(captions->toStdString(), nullptr, false);
        if (list.is_array()) {
            cues.emplace();
            for (const Json& item : list) {
                if (std::optional<TimedWords> cue = TimedWords::fromJson(item)) cues->append(*cue);
            }
        }
    }
    auto recording = VideoMessagePage::record(context, std::move(answered), std::move(cues));
    co_return co_await recording;
}

// attachFacesToPhotoEditor fills both of the editor's face slots; its "Faces" button follows the
// camera's face-filter switch, which starts off.
template <typename Slot>
HookSlot facesAttached(wiring::SlotRef<Slot> ref) {
    Slot* slot = ref.slot;
    return HookSlot{std::move(ref.name), slot, false,
                    [] { attachFacesToPhotoEditor([] { return CameraSettings::instance().faceFilters(); }); },
                    [slot] { return wiring::holds(*slot); }};
}

}  // namespace

SubsystemWiring cameraWiring() {
    using wiring::set;
    return {
        QStringLiteral("camera, selfie and face filters"),
        {
            set(VELTO_SLOT(CameraShare::hooks.capture), captureForSharing),
            set(VELTO_SLOT(CameraShare::hooks.shareFiles), shareCapture),
            set(VELTO_SLOT(CameraShare::hooks.pickChat), pickChatForCapture),
            set(VELTO_SLOT(CameraShare::hooks.saveToGallery), saveToGallery),
            set(VELTO_SLOT(BroadcastHooks::hooks.camera), takeWithCamera),
            set(VELTO_SLOT(BroadcastHooks::hooks.library), pickPicturesAndVideos),
            set(VELTO_SLOT(AttachPicker::hooks.capture),
                captureForChat),
            set(VELTO_SLOT(VeltoChatHooks::hooks.selfieCamera), makeSelfieCamera),
            set(VELTO_SLOT(VeltoChatHooks::hooks.selfieVideoCamera),
                makeSelfieVideoCamera),
            set(VELTO_SLOT(VeltoChatHooks::hooks.takeSelfieCountdown),
                SelfieCountdownPage::take),
            set(VELTO_SLOT(VeltoChatHooks::hooks.showSelfie),
                showSelfieOnce),
            set(VELTO_SLOT(VeltoChatHooks::hooks.showSelfieVideo),
                SelfieVideoPage::show),
            set(VELTO_SLOT(VeltoChatHooks::hooks.showPictureReaction),
                PictureReactionPage::show),
            set(VELTO_SLOT(VeltoChatHooks::hooks.recordVideoMessage),
                recordVideoNote),
            set(VELTO_SLOT(VeltoChatHooks::hooks.dataSaverOn), selfieDataSaverOn),
            wiring::step(QStringLiteral("loadSelfieSettings"), loadSelfieSettings, [] { return settingsLoaded; }),
            facesAttached(VELTO_SLOT(PhotoEditorFaces::hooks.editFaces)),
            facesAttached(VELTO_SLOT(PhotoEditorFaces::hooks.shownTest)),
            wiring::step(QStringLiteral("RouteRegistry::faces"), registerFacesPages,
                         [] { return RouteRegistry::has(facesPages::faces); }),
        }};
}

}  // namespace velto
