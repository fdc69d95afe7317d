#pragma once
// Copying a line to other chats, groups and threads, or moving it there: the member picks the
// targets, a copy of the line (its text, picture or file, voice note or location) goes to each,
// and a move then takes the line away from where it was, or files it into a thread of the same
// chat. Everything is said through the chat's handle.
#include "chat_simple/src/models/chat_line.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "chat_ui/src/extensions/chat_handle.h"
#include "toolkit_core/src/hooks.h"

#include <QByteArray>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class VeltoChat;

class LineCopies {
public:
    // Hook slot: the media bytes of a line's attachment, or of its voice note (the chat media
    // store's); copies carry no media while it is empty.
    struct Hooks {
        std::function<QCoro::Task<QByteArray>(ChatLine line, bool voice)> mediaBytes;
        // Hook slot: carries a line's transcript and caption cues over to its copy (target key, the
        // line, the copy's server id); copies go without them while it is empty.
        std::function<void(const QString& key, const ChatLine& line, qint64 copyServerId)> carryTranscript;
        VELTO_HOOK_FIELDS(mediaBytes, carryTranscript)
    };
    static inline Hooks hooks;
};

// The media bytes of a line through `mediaBytes`, none while it is empty; a failure reaches the
// caller.
QCoro::Task<std::optional<QByteArray>> lineMediaBytes(ChatLine line, bool voice = false);

// The place a line sits in: the chat's key, or the key, "#" and its made thread.
QString placeOf(const VeltoChat& chat, const QString& key, const ChatLine& line);

QCoro::Task<> copyOrMoveLine(QWidget* context, ChatHandle handle, ChatLine line, bool move);

// The bytes a copy carries: the attachment's, else the voice note's; none for a line that is not
// on the service or carries neither. A failure to get them reaches the caller.
QCoro::Task<std::optional<QByteArray>> copyBytesOf(ChatLine line);
// One copy of the line to the chat; the copy's server id (0 when it has none), or none when
// nothing was sent.
QCoro::Task<std::optional<qint64>> sendCopyTo(VeltoChat& chat, ChatLine line, PickableChat target,
                                              std::optional<QByteArray> bytes, qint64 addTo = 0);
QCoro::Task<bool> sendCopyOf(VeltoChat& chat, ChatLine line, PickableChat target, std::optional<QByteArray> bytes);

}  // namespace velto
