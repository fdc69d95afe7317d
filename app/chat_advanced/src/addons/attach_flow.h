#pragma once
// The attach flow: picked files become chat sends. A chat file is at most 50 MB; one bigger file
// in a friend chat is offered as a direct transfer to the friend's device, bigger files elsewhere
// are left out. One picture gets the photo dialog, anything else the caption dialog. On a
// conversation page the files wait in the composer until Send; a handle without a composer
// uploads at once under the upload banner. Every step reports through the handle's say.
#include "chat_advanced/src/addons/attach_choice.h"
#include "chat_advanced/src/addons/picked_file.h"
#include "chat_advanced/src/addons/uploads.h"
#include "chat_ui/src/extensions/chat_handle.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class VeltoChat;
struct ShowMenuSheet;

// The largest file a chat takes: 50 MB, that size itself allowed.
inline constexpr qint64 chatFileLimit = 52'428'800;

// One file offered as a direct transfer to the friend of the chat.
struct BeamOffer {
    QString caption;
    QString chatKey;
    std::optional<QString> mime;
    QString name;
    QString path;
    qint64 size = 0;
    std::optional<ChatLine> replyTo;
};

class ChatAttachments {
public:
    struct Hooks {
        // Asks and, when the member agrees, starts the transfer; true once it started.
        std::function<QCoro::Task<bool>(QWidget* context, BeamOffer offer)> offerBeam;
        VELTO_HOOK_FIELDS(offerBeam)
    };
    static inline Hooks hooks;
};

// What the size rule makes of the picked files.
struct SizeCheck {
    std::optional<PickedFile> beam;  // the one file to offer as a transfer instead
    std::optional<QString> message;  // why files were left out
    std::vector<PickedFile> kept;    // what goes on, in picked order
};
SizeCheck checkSizes(const std::vector<PickedFile>& files, bool friendChat);
// Whether the handle's chat is a one-to-one chat with a friend.
bool isFriendChat(const ChatHandle& handle);

// The composer tools "Attach file", "Photos and videos" and "Camera".
QCoro::Task<> runAttach(QWidget* context, ChatHandle handle);
QCoro::Task<> pickPhotos(QWidget* context, ChatHandle handle);
QCoro::Task<> runCamera(QWidget* context, ChatHandle handle);
// Whether the Camera tool has anything to offer here.
bool cameraOffered();
// The Camera tool's menu: the camera page's photo and video while it can be opened, the video
// note while one can be recorded.
ShowMenuSheet cameraMenu(bool capture, bool videoNote);
// The caption dialog of files other than a single picture; the caption, or none when closed.
QCoro::Task<std::optional<QString>> askAttachCaption(QWidget* context, std::vector<PickedFile> files, QString caption);

// The picker of that choice (or the video note), then sendPicked.
QCoro::Task<> attachChosen(QWidget* context, ChatHandle handle, AttachChoice choice);
// The size rule, then sendFiles.
QCoro::Task<> sendPicked(QWidget* context, ChatHandle handle, std::vector<PickedFile> files);
// The caption dialog, then pending attachments or an upload at once.
QCoro::Task<> sendFiles(QWidget* context, ChatHandle handle, std::vector<PickedFile> files);
// The files shared into a chat: they pass the size rule too, before any is read.
QCoro::Task<> sendSharedFiles(QWidget* context, ChatHandle handle, std::vector<PickedFile> files);
// An upload's progress for its banner row, told at most once a frame: the transport reports
// every 64 KB, and each report repainted the banner. The first report and the last (all sent)
// are told at once; one held back is told when its frame ends.
std::function<void(qint64 sent, qint64 total)> progressByFrames(Uploads& uploads, UploadItem item);
// Uploads the file at `path` at once under `name`, without caption or reply.
QCoro::Task<std::optional<ChatLine>> sendFileNow(QWidget* context, ChatHandle handle, QString path, QString name);
// Records a video note and sends it, while video notes can be recorded.
QCoro::Task<> sendVideoMessage(QWidget* context, ChatHandle handle);

}  // namespace velto
