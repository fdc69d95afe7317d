#pragma once
// What the conversation page sends on behalf of other views: a video note the member records,
// maybe answering someone's video note, shown as a send in progress while it goes up; and a
// picture the member edited, sent in the chat or opened to be saved, copied or shared. The
// recorder and the editor are other features' hooks (VeltoChatHooks).
#include "chat_simple/src/models/chat_line.h"
#include "chat_ui/src/extensions/chat_handle.h"
#include "toolkit_core/src/hooks.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

// One long send the page shows until it ends: its progress (done, total) and its end.
struct SendInProgress {
    std::function<void(qint64 done, qint64 total)> progress;
    std::function<void()> done;
};

class PageMediaSends {
public:
    // Hook slot: shows a video note being sent in the chat until its `done`; the sends in
    // progress fill it, and no bubble shows while it is empty.
    struct Hooks {
        std::function<SendInProgress(const QString& key)> startVideoNote;
        // Hook slot: starts the shared transcription of a sent video note as its sender (chat key,
        // server id, the video's bytes); none is started while it is empty.
        std::function<void(const QString& key, qint64 serverId, const QByteArray& bytes)> transcribeSent;
        VELTO_HOOK_FIELDS(startVideoNote, transcribeSent)
    };
    static inline Hooks hooks;
};

// The page's own steps a video note takes.
struct VideoNoteSteps {
    ChatHandle handle;
    std::function<QCoro::Task<bool>(QString doing)> mayShowOnline;
    // Asks before recording for the chat's person; true to go on.
    std::function<QCoro::Task<bool>()> confirmRecording;
    std::function<void()> toBottom;
};

// Records and sends a video note, answering the line when one is given; nothing while no
// recorder is installed.
QCoro::Task<> sendVideoNote(QWidget* page, VideoNoteSteps steps, std::optional<ChatLine> answering, bool confirm);

// A JPEG has more than 2 bytes and begins with 255, 216; anything else is taken for a PNG.
bool isJpeg(const QByteArray& bytes);
// The name before editing without its last extension, then "_edited." and "jpg" or "png".
QString editedPictureName(const QString& name, const QByteArray& edited);

// The picture editor of the page: edits the picture and sends it in the chat, or opens it to
// be saved, copied or shared; nothing while no editor is installed.
QCoro::Task<> editPicture(QWidget* context, ChatHandle handle, QByteArray bytes, QString name);

// Makes the page the line views' video-note opener (answering a received video note with
// `answerVideoNote`) and, while the picture editor hook is set, their picture editor; the
// newest page wins.
void registerPageMediaViews(QWidget* page, ChatHandle handle, std::function<void(const ChatLine& line)> answerVideoNote);
// Clears those registrations of the page that are still its own.
void releasePageMediaViews(const QWidget* page);

}  // namespace velto
