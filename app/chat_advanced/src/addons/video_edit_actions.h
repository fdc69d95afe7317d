#pragma once
// The chat's own-video edit actions: "Edit video" and "Quick edit" on a video line of the
// member's own-devices chat whose file is on this device open the media editor or the simple
// video editor on that file, and an edited copy goes into the same chat as a new video line.
// The editors come through start-up slots; an action whose editor is missing is not offered.
#include "chat_ui/src/extensions/chat_items.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class VideoEditActions {
public:
    struct Hooks {
        // The simple video editor: the edited copy's path, the same path when unchanged, or none.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString path)> editVideo;
        // The media editor: the saved file's path, or none.
        std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString path)> editVideoAdvanced;
        VELTO_HOOK_FIELDS(editVideo, editVideoAdvanced)
    };
    static inline Hooks hooks;
};

// The message actions that edit the member's own videos.
std::vector<ChatMessageAction> selfVideoEditActions();

// Whether "Quick edit" is offered on the line: the member's own video line in the own-devices
// chat, with its file on this device.
bool canEditVideo(const ChatHandle& handle, const ChatLine& line);
// The same for "Edit video", which opens the media editor.
bool canEditVideoAdvanced(const ChatHandle& handle, const ChatLine& line);

// "<name without its extension> (edited)<the edited file's extension>"; "Video" for a name
// that leaves nothing, ".mp4" when the edited file has no extension.
QString editedVideoName(const QString& attachmentName, const QString& editedPath);

}  // namespace velto
