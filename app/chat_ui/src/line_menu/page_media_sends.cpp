/*
 * Runs the two media flows a chat page lends to other views, recording a video note and handling
 * an edited picture, and installs the page as the one those views call. Both flows are coroutines
 * that start from a hook and end quietly while it is empty. The page can close during any wait, so
 * they hold it in a QPointer and look at it again before touching it. Registration writes the
 * static owner slots of the line views, and release clears a slot only for the page that still
 * owns it.
 */
#include "chat_ui/src/line_menu/page_media_sends.h"

#include "chat_services/src/transcripts/video_captions.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_picker/line_copies.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/line_media/album_viewer.h"
#include "chat_ui/src/line_menu/line_actions.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "media/src/ui/media_viewer_page.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QPointer>

namespace velto {

namespace {

// A handle without a chat of its own falls back to the shared engine.
VeltoChat& engineOf(const ChatHandle& handle) { return handle.chat ? *handle.chat : VeltoChat::instance(); }

void say(const ChatHandle& handle, const QString& text) {
    if (handle.say) handle.say(text);
}

// Gives the cues as one JSON array in text form, or nothing when no cues are held for the line, so
// the recorder can tell missing captions from an empty list.
std::optional<QString> captionsOf(const ChatLine& line) {
    const std::optional<VideoCaptions::Cues> cues = VideoCaptions::instance().of(line);
    if (!cues) return std::nullopt;
    Json list = Json::array();
    for (const TimedWords& cue : *cues) list.push_back(cue.toJson());
    return QString::fromStdString(list.dump());
}

}  // namespace

// The steps and the answered line are taken by value because the coroutine outlives the call that
// started it. The order matters: consent to show online, then the confirmation, then the answered
// video's bytes, then recording, so a refusal or a failed load ends the flow before the recorder
// opens.
QCoro::Task<> sendVideoNote(QWidget* page, VideoNoteSteps steps, std::optional<ChatLine> answering, bool confirm) {
    if (!VeltoChatHooks::hooks.recordVideoMessage) co_return;
    QPointer<QWidget> shown(page);
    if (steps.mayShowOnline) {
        const bool may = co_await steps.mayShowOnline(QStringLiteral("send a video message"));
        if (!may || !shown) co_return;
    }
    if (confirm && steps.confirmRecording) {
        const bool yes = co_await steps.confirmRecording();
        if (!yes || !shown) co_return;
    }
    std::optional<QByteArray> answered;
    std::optional<QString> captions;
    if (answering) {
        try {
            answered = co_await lineMediaBytes(*answering);
        } catch (...) {
            if (shown) say(steps.handle, lineProblem(std::current_exception()));
            co_return;
        }
        if (!shown) co_return;
        captions = captionsOf(*answering);
    }
    const std::optional<QByteArray> recorded = co_await VeltoChatHooks::hooks.recordVideoMessage(page, answered, captions);
    // This is the last point where a closed page stops the note. From here the send runs to its
    // end without the page, and `shown` only guards the scrolling and the messages.
    if (!recorded || !shown) co_return;
    const QString key = steps.handle.key;
    SendInProgress sending = PageMediaSends::hooks.startVideoNote ? PageMediaSends::hooks.startVideoNote(key) : SendInProgress{};
    // Ends the progress display at most once. The success path calls it before its last steps, and
    // if one of those throws, the catch calls it again and finds `done` already empty.
    auto finish = [&sending] {
        if (sending.done) sending.done();
        sending.done = {};
    };
    if (steps.toBottom) steps.toBottom();
    const QByteArray bytes = *recorded;
    try {
        const QString name = co_await VeltoChatExtensions::videoMessageName(bytes);
        FileSendOptions options;
        options.replyTo = answering;
        options.onProgress = sending.progress;
        const std::optional<ChatLine> sent = co_await engineOf(steps.handle).files().sendAttachment(key, bytes, name, options);
        finish();
        if (shown && steps.toBottom) steps.toBottom();
        // Transcription needs the line's server id, so a send that gave no line, or one whose id
        // is not above 0, starts none.
        if (sent && sent->serverId > 0 && PageMediaSends::hooks.transcribeSent) PageMediaSends::hooks.transcribeSent(key, sent->serverId, bytes);
    } catch (...) {
        finish();
        if (shown) say(steps.handle, QStringLiteral("Your video note did not go: ") + lineProblem(std::current_exception()));
    }
}

bool isJpeg(const QByteArray& bytes) {
    // The cast is needed because a plain char may be signed, in which case the byte 255 would read
    // as -1 and not match.
    return bytes.size() > 2 && quint8(bytes[0]) == 255 && quint8(bytes[1]) == 216;
}

QString editedPictureName(const QString& name, const QByteArray& edited) {
    // Only a dot after the first character counts as the start of an extension: "a.b.png" edited
    // to a JPEG becomes "a.b_edited.jpg", while ".png" keeps its whole name and becomes
    // ".png_edited.jpg".
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString stem = dot > 0 ? name.left(dot) : name;
    return stem + QStringLiteral("_edited.") + (isJpeg(edited) ? QStringLiteral("jpg") : QStringLiteral("png"));
}

QCoro::Task<> editPicture(QWidget* context, ChatHandle handle, QByteArray bytes, QString name) {
    if (!VeltoChatHooks::hooks.editPicture) co_return;
    QPointer<QWidget> shown(context);
    const std::optional<QByteArray> edited = co_await VeltoChatHooks::hooks.editPicture(context, bytes);
    if (!edited || !shown) co_return;
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Edited picture");
    VeltoMenuItem send;
    send.icon = QStringLiteral("send");
    send.colour = FixedRoles::actions.chat;
    send.title = QStringLiteral("Send in this chat");
    send.value = QStringLiteral("send");
    VeltoMenuItem keep;
    keep.icon = QStringLiteral("save");
    keep.colour = FixedRoles::actions.pin;
    keep.title = QStringLiteral("Save, copy or share");
    keep.value = QStringLiteral("keep");
    menu.items = {send, keep};
    const std::optional<QString> chosen = co_await showVeltoMenuSheet<QString>(context, menu);
    // Closing the sheet without a choice drops the edited picture.
    if (!chosen || !shown) co_return;
    const QString editedName = editedPictureName(name, *edited);
    if (*chosen == QLatin1String("send")) {
        const std::optional<ChatLine> sent = co_await engineOf(handle).files().sendAttachment(handle.key, *edited, editedName);
        if (shown) say(handle, sent ? QStringLiteral("Edited picture sent.") : QStringLiteral("The picture was not sent."));
        co_return;
    }
    const QString mime = isJpeg(*edited) ? QStringLiteral("image/jpeg") : QStringLiteral("image/png");
    if (Navigator* navigator = Navigator::of(context)) {
        // The route's builder gets its own copy of the picture, since `edited` lives in this
        // coroutine and is gone once it finishes.
        const QByteArray picture = *edited;
        navigator->open(PageRoute::of([editedName, picture, mime] {
            return new PictureViewerPage(editedName, QString(), picture, mime);
        }));
    }
}

void registerPageMediaViews(QWidget* page, ChatHandle handle, std::function<void(const ChatLine& line)> answerVideoNote) {
    LineVideoNoteOpener::owner = page;
    LineVideoNoteOpener::open = std::move(answerVideoNote);
    if (!VeltoChatHooks::hooks.editPicture) return;
    LinePictureEditor::owner = page;
    // A plain lambda that hands the handle on by copy, so the running coroutine owns its handle
    // and clearing `edit` meanwhile does not take it away.
    LinePictureEditor::edit = [handle = std::move(handle)](QWidget* context, QByteArray bytes, QString name) {
        return editPicture(context, handle, std::move(bytes), std::move(name));
    };
}

void releasePageMediaViews(const QWidget* page) {
    // If page A registers and then page B, releasing A finds B as owner and leaves B's callbacks
    // in place. The two slots are checked separately because their owners can differ.
    if (LineVideoNoteOpener::owner == page) {
        LineVideoNoteOpener::owner = nullptr;
        LineVideoNoteOpener::open = {};
    }
    if (LinePictureEditor::owner == page) {
        LinePictureEditor::owner = nullptr;
        LinePictureEditor::edit = {};
    }
}

}  // namespace velto
