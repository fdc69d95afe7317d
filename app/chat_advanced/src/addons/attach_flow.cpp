/*
 * Takes a member from choosing an attachment to a sent or waiting one. runAttach and runCamera ask
 * for a choice, attachChosen gets the files, sendPicked sorts them by size, and sendFiles asks for
 * a caption. The bytes then wait in the composer for Send or, when the handle has no composer, go
 * out at once through sendNow. Video notes branch off in attachChosen, and a single file over the
 * limit may be offered as a direct transfer in sendPicked. The handle carries the shared composer
 * text and reply, which must be read before they are cleared.
 */
#include "chat_advanced/src/addons/attach_flow.h"

#include "api_client/src/api_exception.h"
#include "chat_advanced/src/addons/add_on_chat.h"
#include "chat_advanced/src/addons/ui/add_on_colours.h"
#include "chat_advanced/src/addons/ui/attach_screens.h"
#include "chat_advanced/src/addons/uploads.h"
#include "chat_advanced/src/calls/file_beams.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/line_menu/page_media_sends.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"
#include "words/src/velto_when.h"

#include <QPointer>

namespace velto {

namespace {

// One frame of the screen at 60 Hz.
constexpr std::chrono::milliseconds kFrame{16};

// The handle's say callback is optional; without it the message is dropped.
void say(const ChatHandle& handle, const QString& text) {
    if (handle.say) handle.say(text);
}

// The user sentence of a service failure, else the error's own text.
QString failureSentence(std::exception_ptr error) {
    // An exception_ptr cannot be looked into directly, so it is rethrown here to let the catch
    // clauses sort it by type.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        return friendlyError(failure);
    } catch (...) {
        return errorText(error);
    }
}

// The limit itself is still allowed: a file of exactly chatFileLimit bytes is not too big.
bool isTooBig(const PickedFile& file) { return file.size > chatFileLimit; }

// None both when the handle has no such callback and when no line is being replied to.
std::optional<ChatLine> replyOf(const ChatHandle& handle) {
    return handle.replyingTo ? handle.replyingTo() : std::nullopt;
}

void clearReply(const ChatHandle& handle) {
    if (handle.clearReply) handle.clearReply();
}

QString sentName(const PickedFile& file, bool edited) { return edited ? editedPictureName(file.name) : file.name; }

// One file at once under the upload banner: the line it became, or none after saying why not.
QCoro::Task<std::optional<ChatLine>> upload(Uploads& uploads, ChatHandle handle, PickedFile file,
                                            std::optional<QByteArray> bytes, QString name, QString caption,
                                            std::optional<ChatLine> replyTo, bool hidden) {
    // The banner row is opened before the file is read, so every way out below has to call done,
    // or the row would stay on screen.
    const UploadItem item = uploads.add(name);
    try {
        QByteArray data;
        // Bytes passed in win over the file on disk; this is how an edited picture replaces the
        // original.
        if (bytes) {
            data = *bytes;
        } else {
            auto reading = file.bytesToSend();
            data = co_await reading;
        }
        FileSendOptions options;
        options.caption = caption;
        options.replyTo = replyTo;
        options.hidden = hidden;
        options.onProgress = progressByFrames(uploads, item);
        auto sending = engineOf(handle).files().sendAttachment(handle.key, data, name, options);
        const std::optional<ChatLine> line = co_await sending;
        uploads.done(item);
        co_return line;
    } catch (const OwnerGone&) {
        // This handler must stand before the catch-all, which would otherwise swallow OwnerGone
        // and report the file as not sent. Here the row is closed and the exception goes on to the
        // caller without a message.
        uploads.done(item);
        throw;
    } catch (...) {
        // Names the file as the member picked it, not the name an edited copy was to be sent
        // under. The error has to be fetched inside the handler, since std::current_exception() is
        // null outside one.
        say(handle, file.name + QStringLiteral(" was not sent: ") + failureSentence(std::current_exception()));
        uploads.done(item);
    }
    co_return std::nullopt;
}

// The files as one album under one banner row, named by the first.
QCoro::Task<> sendAlbumNow(Uploads& uploads, ChatHandle handle, std::vector<PickedFile> files, QString caption,
                           std::optional<QByteArray> edited, std::optional<ChatLine> replyTo, bool hidden) {
    // The three lists are filled in step, so one index stands for the same file in items, thumbs
    // and names.
    std::vector<AlbumUpload> items;
    std::vector<std::optional<QByteArray>> thumbs;
    QStringList names;
    for (size_t index = 0; index < files.size(); ++index) {
        const PickedFile file = files[index];
        const bool isEdited = index == 0 && edited;
        const QString name = sentName(file, isEdited);
        names << file.name;
        if (isEdited) {
            items.push_back(AlbumUpload::of(name, *edited));
        } else {
            // The read is wrapped in a function, so building the list loads no file; bytes are
            // read when the item's function is called.
            items.push_back(AlbumUpload{name, [file]() -> QCoro::Task<QByteArray> {
                                            auto reading = file.bytesToSend();
                                            co_return co_await reading;
                                        }});
        }
        // A file without edited bytes still gets an empty entry, which keeps the later thumbs at
        // the right index.
        thumbs.push_back(isEdited ? edited : std::nullopt);
    }
    ChatAlbumOptions options;
    options.caption = caption;
    options.hidden = hidden;
    options.replyTo = replyTo;
    // Taking the front needs at least one file. sendFiles turns an empty list away and sendNow
    // handles a single one, so two or more arrive here.
    const UploadItem item = uploads.add(files.front().name);
    // Reports one failed item by its picked name. The handle and names are copied into the
    // callback, and an index outside the list is ignored instead of reading past its end.
    const auto failed = [handle, names](int index, std::exception_ptr error) {
        if (index >= 0 && index < names.size())
            say(handle, names[index] + QStringLiteral(" was not sent: ") + failureSentence(error));
    };
    try {
        auto sending = sendChatAlbum(engineOf(handle), handle.key, std::move(items), failed, std::move(thumbs), options);
        co_await sending;
    } catch (...) {
        // Closes the banner row before passing the error on, since the done call below is skipped
        // when the album throws.
        uploads.done(item);
        throw;
    }
    uploads.done(item);
}

// Starts the upload (one file) or the album (several) and returns at once.
void sendNow(QWidget* context, const ChatHandle& handle, const std::vector<PickedFile>& files, const QString& caption,
             const std::optional<QByteArray>& edited) {
    handle.composerText->setText(QString());
    // The reply must be read before clearReply, or the file would go out without its link to the
    // answered line.
    const std::optional<ChatLine> replyTo = replyOf(handle);
    clearReply(handle);
    Uploads& uploads = Uploads::of(context);
    const bool hidden = handle.composer && handle.composer->secure();
    if (files.size() == 1) {
        const PickedFile file = files.front();
        const ChatHandle chat = handle;
        // Everything is handed over as parameters, because a coroutine keeps its parameters in its
        // own frame. Captures would live in the temporary lambda, which is gone once this
        // statement ends while the upload is still running.
        startTask(QStringLiteral("upload"), [](Uploads& uploads, ChatHandle chat, PickedFile file, std::optional<QByteArray> edited,
                                               QString caption, std::optional<ChatLine> replyTo, bool hidden) -> QCoro::Task<> {
            const QString name = sentName(file, bool(edited));
            auto sending = upload(uploads, chat, file, edited, name, caption, replyTo, hidden);
            const std::optional<ChatLine> line = co_await sending;
            // A refused send gives its words back to a composer that is still empty.
            if (!line && chat.composerText->text().isEmpty()) chat.composerText->setText(caption);
        }(uploads, chat, file, edited, caption, replyTo, hidden));
        return;
    }
    startTask(QStringLiteral("album"), sendAlbumNow(uploads, handle, files, caption, edited, replyTo, hidden));
}

}  // namespace

QCoro::Task<std::optional<QString>> askAttachCaption(QWidget* context, std::vector<PickedFile> files, QString caption) {
    qint64 total = 0;
    // The dialog shows the size of all files together: 2 MB and 3 MB are explained as their sum of
    // 5 MB.
    for (const PickedFile& file : files) total += file.size;
    const bool one = files.size() == 1;
    AskTextOptions options;
    options.label = one ? QStringLiteral("Caption") : QStringLiteral("Caption (goes with the first)");
    options.explain = velto_when::fileSize(total);
    options.initial = caption;
    options.okLabel = QStringLiteral("Attach");
    options.kind = VeltoTextKind::message;
    // An empty caption is a valid answer and goes on to sending. A missing answer is what makes
    // sendFiles stop.
    options.allowEmpty = true;
    // The builder holds its own copy of the files, so it does not matter when the dialog calls it.
    if (!one) options.below = [files](QWidget* parent) -> QWidget* { return new FileThumbnails(files, parent); };
    const QString title = one ? QStringLiteral("Attach ") + files.front().name + QLatin1Char('?')
                              : QStringLiteral("Attach ") + QString::number(files.size()) + QStringLiteral(" files as an album?");
    auto asking = askText(context, title, std::move(options));
    co_return co_await asking;
}

// True for a known conversation with a user and no group: group 0 with user 7 passes, group 3 with
// user 7 does not. A handle whose conversation is null counts as not a friend chat.
bool isFriendChat(const ChatHandle& handle) {
    const Conversation* conversation = handle.conversation();
    return conversation && conversation->groupId() < 1 && conversation->userId() > 0;
}

// Sorts the files into one of three results: a beam for a single oversized file in a friend chat,
// a message about what is too big, or simply the kept files. The message and kept files can come
// together: of five files with two too big, the message speaks of 2 and three are kept.
SizeCheck checkSizes(const std::vector<PickedFile>& files, bool friendChat) {
    SizeCheck check;
    qsizetype tooBig = 0;
    for (const PickedFile& file : files) tooBig += isTooBig(file);
    // A beam comes back alone, with no message and nothing kept, so sendPicked can treat it as a
    // separate road.
    if (files.size() == 1 && tooBig == 1 && friendChat) {
        check.beam = files.front();
        return check;
    }
    // One oversized file that cannot be beamed leaves kept empty, so sendPicked tells the message
    // and stops.
    if (tooBig > 0 && files.size() == 1) {
        const PickedFile& file = files.front();
        check.message = overFiftyMb(QLatin1Char('"') + file.name + QStringLiteral("\" (") + velto_when::fileSize(file.size) +
                                    QStringLiteral(") is")) +
                        QStringLiteral(" In a one-to-one chat it can go directly.");
    } else if (tooBig > 0) {
        check.message = overFiftyMb(QString::number(tooBig) + QStringLiteral(" of them are")) +
                        QStringLiteral(" They were left out. Send one alone to one person to send it directly.");
    }
    // Filtering keeps the picked order, so the first kept file is the one the caption goes with.
    for (const PickedFile& file : files)
        if (!isTooBig(file)) check.kept.push_back(file);
    return check;
}

QCoro::Task<> runAttach(QWidget* context, ChatHandle handle) {
    auto choosing = guarded(context, showAttachSheet(context));
    const std::optional<AttachChoice> choice = co_await choosing;
    // No choice means there is nothing to attach, and the composer has not been touched.
    if (!choice) co_return;
    auto attaching = guarded(context, attachChosen(context, handle, *choice));
    co_await attaching;
}

// Skips the attach sheet and goes on as if Photos and videos had been chosen there.
QCoro::Task<> pickPhotos(QWidget* context, ChatHandle handle) {
    auto attaching = attachChosen(context, std::move(handle), AttachChoice::photos);
    co_await attaching;
}

// Tests the same two hooks that runCamera passes to cameraMenu. Keep them in step, or a camera
// button could lead to an empty menu that is not shown.
bool cameraOffered() { return AttachPicker::canCapture() || bool(VeltoChatHooks::hooks.recordVideoMessage); }

// Depends on its two flags alone: both give three rows, neither gives none. Each row carries its
// AttachChoice in a QVariant, and runCamera asks for that same type back, so a row with another
// value type would not fit.
ShowMenuSheet cameraMenu(bool capture, bool videoNote) {
    ShowMenuSheet menu;
    menu.title = QStringLiteral("Camera");
    if (capture) {
        for (AttachChoice choice : {AttachChoice::takePhoto, AttachChoice::recordVideo}) {
            const AttachChoiceLook look = lookOf(choice);
            menu.items.push_back({.icon = look.icon, .colour = look.colour, .title = look.label,
                                  .value = QVariant::fromValue(choice)});
        }
    }
    if (videoNote) {
        menu.items.push_back({.icon = QStringLiteral("video_call"),
                              .colour = addOnColours::videoNote(),
                              .title = QStringLiteral("Record a video note"),
                              .subtitle = QStringLiteral("A 1-second timer, then it records you. Not shown back: send it, "
                                                         "record again or let it go."),
                              .value = QVariant::fromValue(AttachChoice::videoMessage)});
    }
    return menu;
}

QCoro::Task<> runCamera(QWidget* context, ChatHandle handle) {
    ShowMenuSheet menu = cameraMenu(AttachPicker::canCapture(), bool(VeltoChatHooks::hooks.recordVideoMessage));
    if (menu.items.empty()) co_return;
    auto choosing = guarded(context, showVeltoMenuSheet<AttachChoice>(context, std::move(menu)));
    const std::optional<AttachChoice> choice = co_await choosing;
    if (!choice) co_return;
    auto attaching = guarded(context, attachChosen(context, handle, *choice));
    co_await attaching;
}

QCoro::Task<> attachChosen(QWidget* context, ChatHandle handle, AttachChoice choice) {
    // Must come before the picker: AttachPicker::pick returns an empty list for a video note,
    // which would look like a cancel and end without recording.
    if (choice == AttachChoice::videoMessage) {
        auto recording = guarded(context, sendVideoMessage(context, handle));
        co_await recording;
        co_return;
    }
    // attempt hands a failure back as a value, so a picker that throws becomes a message in the
    // chat. Cancelling gives an empty list instead and ends silently below.
    auto picking = attempt(guarded(context, AttachPicker::pick(context, choice)));
    Attempt<std::vector<PickedFile>> picked = co_await picking;
    if (!picked) {
        say(handle, QStringLiteral("Could not open it: ") + errorText(picked.failure()));
        co_return;
    }
    std::vector<PickedFile> files = std::move(*picked);
    if (files.empty()) co_return;
    auto sending = guarded(context, sendPicked(context, handle, std::move(files)));
    co_await sending;
}

QCoro::Task<> sendPicked(QWidget* context, ChatHandle handle, std::vector<PickedFile> files) {
    if (files.empty()) co_return;
    // The friend chat flag also needs the offerBeam hook. Without it an oversized file gets the
    // too-big message, and the empty hook is not called further down.
    const SizeCheck check = checkSizes(files, isFriendChat(handle) && bool(ChatAttachments::hooks.offerBeam));
    if (check.beam) {
        BeamOffer offer;
        offer.caption = handle.composerText->text().trimmed();
        offer.chatKey = handle.key;
        offer.mime = check.beam->mime;
        offer.name = check.beam->name;
        offer.path = check.beam->path;
        offer.size = check.beam->size;
        offer.replyTo = replyOf(handle);
        auto offering = guarded(context, ChatAttachments::hooks.offerBeam(context, offer));
        const bool started = co_await offering;
        // A direct transfer that did not start leaves the words and the reply in place for another
        // try.
        if (!started) co_return;
        handle.composerText->setText(QString());
        clearReply(handle);
        co_return;
    }
    // Told before the caption dialog opens, so the member knows which files were left out while
    // captioning the rest.
    if (check.message) say(handle, *check.message);
    if (check.kept.empty()) co_return;
    auto sending = guarded(context, sendFiles(context, handle, check.kept));
    co_await sending;
}

QCoro::Task<> sendFiles(QWidget* context, ChatHandle handle, std::vector<PickedFile> files) {
    if (files.empty()) co_return;
    // What is already typed becomes the first suggestion for the caption. It stays in the composer
    // until an answer comes, so cancelling either dialog loses nothing.
    QString caption = handle.composerText->text().trimmed();
    std::optional<QByteArray> edited;
    // A single picture gets the photo dialog, which can also return edited bytes. Several files,
    // or one of another kind, get the plain caption dialog, so edited stays empty for them.
    if (files.size() == 1 && files.front().isImage()) {
        auto asking = guarded(context, askPhoto(context, files.front(), caption));
        const std::optional<PhotoAnswer> answer = co_await asking;
        if (!answer) co_return;
        caption = answer->caption;
        edited = answer->edited;
    } else {
        auto asking = guarded(context, askAttachCaption(context, files, caption));
        const std::optional<QString> answer = co_await asking;
        if (!answer) co_return;
        caption = *answer;
    }
    if (!handle.composer) {
        sendNow(context, handle, files, caption, edited);
        co_return;
    }
    // Reading the files below can take a while, and the composer may be destroyed meanwhile.
    // QPointer turns null in that case, which the check before attach relies on.
    const QPointer<ChatComposerState> composer = handle.composer;
    std::vector<PendingAttachment> pending;
    for (size_t index = 0; index < files.size(); ++index) {
        PendingAttachment file;
        if (index == 0 && edited) {
            file.bytes = *edited;
            file.name = editedPictureName(files[index].name);
        } else {
            // All files are read before one is attached. If the third of five cannot be read, the
            // member is told and none of the five reaches the composer.
            auto reading = attempt(guarded(context, files[index].bytesToSend()));
            Attempt<QByteArray> bytes = co_await reading;
            if (!bytes) {
                say(handle, QStringLiteral("Could not read it: ") + errorText(bytes.failure()));
                co_return;
            }
            file.bytes = std::move(*bytes);
            file.name = files[index].name;
        }
        pending.push_back(std::move(file));
    }
    if (!composer) co_return;
    // Counted before the move, after which the size of pending can no longer be relied on.
    const qsizetype count = qsizetype(pending.size());
    composer->attach(std::move(pending));
    // The caption goes back into the composer as its text, with the cursor after the last
    // character, so it can still be changed before Send.
    handle.composerText->setValue(TextValue{caption, TextSelection::collapsed(int(caption.size()))});
    say(handle, count == 1 ? QStringLiteral("Attached. Press Send to send it.")
                           : QString::number(count) + QStringLiteral(" attached. Press Send to send them."));
}

// Shared files join at the size check, so they get the same limit, beam offer and caption dialog
// as picked ones.
QCoro::Task<> sendSharedFiles(QWidget* context, ChatHandle handle, std::vector<PickedFile> files) {
    auto sending = sendPicked(context, std::move(handle), std::move(files));
    co_await sending;
}

// Thins out progress reports to about one per frame. With reports at 0, 5 and 10 ms, the first is
// told at once, the second is held and then replaced by the third, which is told at about 16 ms. A
// report at 20 ms finds no timer running and is told at once.
std::function<void(qint64, qint64)> progressByFrames(Uploads& uploads, UploadItem item) {
    struct Held {
        std::optional<std::pair<qint64, qint64>> latest;
        Timer frame;
    };
    // A std::function can be copied, so the state sits behind a shared pointer to keep all copies
    // on the same timer and held report.
    auto held = std::make_shared<Held>();
    const auto tell = [&uploads, item](qint64 sent, qint64 total) { uploads.progress(item, sent, total); };
    return [held, tell](qint64 sent, qint64 total) {
        // The last report is not held back. The timer and any held report are dropped first, so an
        // older, lower figure cannot follow the finished one. A total of 0 also lands here, so
        // such reports go through unthinned.
        if (sent >= total) {
            held->frame.cancel();
            held->latest.reset();
            tell(sent, total);
            return;
        }
        if (held->frame.isActive()) {
            held->latest = std::pair(sent, total);
            return;
        }
        tell(sent, total);
        // Reports within the next frame wait for its end; only the latest is told.
        held->frame = Timer::singleShot(kFrame, [weak = std::weak_ptr<Held>(held), tell] {
            const auto alive = weak.lock();
            // Nothing is held when no report came during the frame, so there is nothing to repeat.
            if (!alive || !alive->latest) return;
            const auto [latestSent, latestTotal] = *alive->latest;
            alive->latest.reset();
            tell(latestSent, latestTotal);
        });
    };
}

// Sends without a dialog, caption or reply. An empty name keeps the one PickedFile::of gave. On a
// failure upload tells the chat, and the caller gets none.
QCoro::Task<std::optional<ChatLine>> sendFileNow(QWidget* context, ChatHandle handle, QString path, QString name) {
    PickedFile file = PickedFile::of(path);
    if (!name.isEmpty()) file.name = name;
    auto sending = upload(Uploads::of(context), handle, file, std::nullopt, file.name, QString(), std::nullopt, false);
    co_return co_await sending;
}

QCoro::Task<> sendVideoMessage(QWidget* context, ChatHandle handle) {
    if (!VeltoChatHooks::hooks.recordVideoMessage) co_return;
    auto recording = guarded(context, VeltoChatHooks::hooks.recordVideoMessage(context, std::nullopt, std::nullopt));
    const std::optional<QByteArray> recorded = co_await recording;
    if (!recorded) co_return;
    const QByteArray bytes = *recorded;
    // The sending row opens once there is a recording to send. From here the success path and both
    // handlers must each call done.
    const SendingItem item = ChatSending::instance().start(handle.key);
    try {
        auto naming = VeltoChatExtensions::videoMessageName(bytes);
        const QString name = co_await naming;
        FileSendOptions options;
        // The reply is taken after recording and cleared after the send has returned, so a failed
        // video note leaves it in place.
        options.replyTo = replyOf(handle);
        options.onProgress = [item](qint64 done, qint64 total) { ChatSending::progress(item, done, total); };
        auto sending = engineOf(handle).files().sendAttachment(handle.key, bytes, name, options);
        const std::optional<ChatLine> line = co_await sending;
        clearReply(handle);
        ChatSending::instance().done(item);
        // Transcription needs a line the server has numbered, so a missing line or an id of 0
        // skips it, as does an empty hook.
        if (line && line->serverId > 0 && PageMediaSends::hooks.transcribeSent)
            PageMediaSends::hooks.transcribeSent(handle.key, line->serverId, bytes);
    } catch (const OwnerGone&) {
        // As in upload, OwnerGone is caught first so that it closes the row and travels on without
        // a message in the chat.
        ChatSending::instance().done(item);
        throw;
    } catch (...) {
        ChatSending::instance().done(item);
        say(handle, QStringLiteral("Your video note did not go: ") + failureSentence(std::current_exception()));
    }
}

}  // namespace velto
