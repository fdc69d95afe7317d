/*
 * Builds the two edit actions offered on a video message and runs them. Each action has a test
 * that decides whether it shows and a run function, and both run functions go through one
 * coroutine that finds the file, awaits the chosen editor and sends the result as a new message.
 * The editors are read from the shared static hooks at the moment of use, so an empty slot hides
 * its action. The chat page may close during any of the waits, so the coroutine checks that its
 * widget still exists before using it again.
 */
#include "chat_advanced/src/addons/video_edit_actions.h"

#include "chat_advanced/src/addons/attach_flow.h"
#include "chat_services/src/media/chat_media_store.h"
#include "chat_ui/src/line_media/video_links.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <QFileInfo>
#include <QPointer>

namespace velto {

namespace {

// The extension from the last dot on, when that dot is not the first character.
qsizetype extensionAt(const QString& name) {
    // "clip.mp4" gives 4, while "clip" (-1) and ".hidden" (0) both give -1, so a leading dot
    // counts as part of the name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? dot : -1;
}

using Editor = std::function<QCoro::Task<std::optional<QString>>(QWidget* context, QString path)>;

// The member's own video line in the own-devices chat, with its file on this device.
bool ownVideoHere(const ChatHandle& handle, const ChatLine& line) {
    if (handle.key != QLatin1String("self")) return false;
    if (!line.fromMe || line.notice || !line.attachment || line.attachment->kind != QLatin1String("video")) return false;
    const QString& path = line.attachment->path;
    // The path recorded on the line is tried first; a stale or empty one falls through to the
    // media store, which is asked only for a line with a nonzero server id.
    if (!path.isEmpty() && QFileInfo(path).isFile()) return true;
    return line.serverId != 0 && ChatMediaStore::instance().has(line.serverId);
}

// The pointer to member picks the hook, so both actions share this body. The handle and line are
// taken by value because the coroutine outlives the references its callers were given.
QCoro::Task<> editWith(Editor VideoEditActions::Hooks::*editor, QWidget* context, ChatHandle handle, ChatLine line) {
    QPointer<QWidget> shown(context);
    QString path;
    std::exception_ptr failure;
    try {
        auto finding = ChatFiles::file(line);
        path = co_await finding;
    } catch (...) {
        // Kept for after the catch, so that the check for a closed page comes before anything is
        // said in the chat.
        failure = std::current_exception();
    }
    if (!shown) co_return;
    if (failure) {
        handle.say(QStringLiteral("The video could not be opened: ") + errorText(failure));
        co_return;
    }
    if (path.isEmpty()) {
        handle.say(QStringLiteral("The video is not on this device yet."));
        co_return;
    }
    // A copy of the function, so replacing the hook while the editor is open does not destroy the
    // callable in use.
    const Editor edit = VideoEditActions::hooks.*editor;
    if (!edit) co_return;
    auto editing = edit(context, path);
    const std::optional<QString> edited = co_await editing;
    // Nothing is sent when the page is gone, the editor gave no file, or it gave back the path it
    // was opened with.
    if (!shown || !edited || *edited == path) co_return;
    const QString name = editedVideoName(line.attachment ? line.attachment->name : QString(), *edited);
    auto sending = sendFileNow(context, handle, *edited, name);
    const std::optional<ChatLine> sent = co_await sending;
    if (sent) handle.say(QStringLiteral("Sent to Yourself as a new video."));
}

}  // namespace

bool canEditVideo(const ChatHandle& handle, const ChatLine& line) {
    return VideoEditActions::hooks.editVideo && ownVideoHere(handle, line);
}

bool canEditVideoAdvanced(const ChatHandle& handle, const ChatLine& line) {
    return VideoEditActions::hooks.editVideoAdvanced && ownVideoHere(handle, line);
}

QString editedVideoName(const QString& attachmentName, const QString& editedPath) {
    const qsizetype dot = extensionAt(attachmentName);
    // "trip.mov" edited into "out.mp4" becomes "trip (edited).mp4"; a name of only spaces before
    // its extension trims to nothing and becomes "Video (edited).mp4".
    QString base = (dot > 0 ? attachmentName.left(dot) : attachmentName).trimmed();
    if (base.isEmpty()) base = QStringLiteral("Video");
    const QString editedName = QFileInfo(editedPath).fileName();
    const qsizetype editedDot = extensionAt(editedName);
    return base + QStringLiteral(" (edited)") + (editedDot > 0 ? editedName.mid(editedDot) : QStringLiteral(".mp4"));
}

std::vector<ChatMessageAction> selfVideoEditActions() {
    ChatMessageAction advanced;
    advanced.icon = QStringLiteral("movie");
    advanced.label = QStringLiteral("Edit video");
    advanced.subtitle = QStringLiteral("The advanced editor: a timeline, sounds and photos");
    advanced.shows = canEditVideoAdvanced;
    advanced.run = [](QWidget* context, const ChatHandle& handle, const ChatLine& line) {
        return editWith(&VideoEditActions::Hooks::editVideoAdvanced, context, handle, line);
    };
    ChatMessageAction quick;
    quick.icon = QStringLiteral("content_cut");
    quick.label = QStringLiteral("Quick edit");
    quick.subtitle = QStringLiteral("Trim, mute, words and captions");
    quick.shows = canEditVideo;
    quick.run = [](QWidget* context, const ChatHandle& handle, const ChatLine& line) {
        return editWith(&VideoEditActions::Hooks::editVideo, context, handle, line);
    };
    return {advanced, quick};
}

}  // namespace velto
