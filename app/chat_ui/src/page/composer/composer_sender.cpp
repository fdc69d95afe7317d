/*
 * Carries out what the Send button and its menu ask for: text, delayed text, attachments, selfies,
 * selfie videos, edits, pokes and selfie requests. It keeps little itself, working on the page
 * state that it shares with the composer, and adds the running video camera, its timer and a flag
 * for an early stop. send picks one path from that state. The text paths copy the text and the
 * reply first, empty the box through takeText, then wait for the engine and put the words back if
 * it throws. Waits are tied to the sender through guarded, because the page can close during any
 * of them.
 */
#include "chat_ui/src/page/composer/composer_sender.h"

#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/extensions/selfie_camera.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/page/cards/request_cards.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "chat_ui/src/page/tray/pick_delay.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/guarded_work.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/friendly_error.h"

#include <QWidget>

namespace velto {

namespace {

// The time in milliseconds keeps names apart: a selfie taken at 1700000000000 becomes
// selfie-send-1700000000000.jpg.
QString selfieName(const QString& prefix, const QString& extension) {
    return prefix + QString::number(Clock::nowUtc().millis()) + extension;
}

// Holds the camera by value, so it lives until closing has finished even if the sender has let go
// of it. Errors are swallowed: by now there is nothing left to do with the camera.
QCoro::Task<> closeQuietly(std::shared_ptr<SelfieCamera> camera) {
    try {
        co_await camera->close();
    } catch (...) {
    }
}

// The recording is dropped.
QCoro::Task<> stopAndClose(std::shared_ptr<SelfieCamera> camera) {
    try {
        co_await camera->stopVideo();
    } catch (...) {
    }
    co_await closeQuietly(camera);
}

}  // namespace

ComposerSender::ComposerSender(ChatPageState& state, ChatHandle handle, QWidget* box)
    : QObject(&state), state_(state), handle_(std::move(handle)), box_(box) {}

// A video still recording when the page goes is stopped and dropped.
ComposerSender::~ComposerSender() {
    videoTimer_.cancel();
    if (videoCamera_) startTask(QStringLiteral("selfie video"), stopAndClose(std::move(videoCamera_)));
}

void ComposerSender::say(const QString& text) {
    if (handle_.say) handle_.say(text);
}

bool ComposerSender::friendChat() const { return state_.page.isFriend(); }

bool ComposerSender::selfieVideoOffered() const {
    return state_.composer->selfieVideo() && VeltoChatHooks::hooks.selfieVideoCamera && friendChat();
}

// A self-destructing reply goes to the disappearing thread, whatever thread the page shows.
// Otherwise the open thread is looked up in the conversation, and without a thread or a
// conversation the message goes out with none.
std::optional<ChatThread> ComposerSender::threadFor() const {
    if (state_.replyTo && state_.replySelfDestructs) return ChatThread{ChatThread::disappearing, QStringLiteral("Disappearing")};
    const Conversation* conversation = state_.chat.conversation(state_.key);
    if (state_.threadId && conversation) return conversation->threadById(*state_.threadId);
    return std::nullopt;
}

// Empties the box and drops the reply, so callers must copy state_.replyTo into their options
// before calling this. Called first, the message would go out as no reply at all.
QString ComposerSender::takeText(bool trimmed) {
    const QString text = state_.composerText->text();
    state_.composerText->clear();
    state_.replyTo.reset();
    state_.redraw();
    return trimmed ? text.trimmed() : text;
}

// Words typed meanwhile are never overwritten.
void ComposerSender::putBack(const QString& text) {
    if (state_.composerText->text().isEmpty()) state_.composerText->setText(text);
}

// The order of the checks is the order of precedence: an edit in progress, then waiting
// attachments, then a selfie video, then text. The first that applies handles the press alone.
QCoro::Task<> ComposerSender::send(std::optional<std::chrono::milliseconds> delay, bool hidden) {
    if (state_.editing) {
        co_await saveEdit(*state_.editing);
        co_return;
    }
    if (!state_.composer->pending().empty()) {
        co_await sendAttached(hidden);
        co_return;
    }
    if (selfieVideoOffered()) {
        co_await selfieVideoSend();
        co_return;
    }
    const bool hide = hidden || state_.composer->secure();
    const QString text = state_.composerText->text();
    // Blanks count as nothing, yet a text that passes is sent with its outer blanks, as takeText
    // is later told not to trim.
    if (text.trimmed().isEmpty()) co_return;
    const std::optional<ChatThread> thread = threadFor();

    // A delayed message takes no selfie, since the picture would show now and not the moment of
    // sending.
    if (state_.composer->selfie() && VeltoChatHooks::hooks.selfieCamera && !delay && friendChat()) {
        const std::shared_ptr<SelfieCamera> camera = VeltoChatHooks::hooks.selfieCamera();
        state_.selfieCamera = camera;
        std::optional<QByteArray> picture;
        std::exception_ptr failure;
        try {
            picture = co_await camera->take();
        } catch (...) {
            // The error is stored and thrown again further down because C++ does not allow
            // co_await inside a catch block, and the camera has to be closed first. The box has
            // not been emptied yet, so the words are still there.
            failure = std::current_exception();
        }
        // A selfie taken after the page closed is dropped; the words stay in the draft.
        auto closing = guarded(this, closeQuietly(camera));
        co_await closing;
        state_.selfieCamera.reset();
        if (failure) std::rethrow_exception(failure);
        // Without a picture the code goes on below and sends the text alone.
        if (picture) {
            co_await sendWithSelfie(text, *picture);
            co_return;
        }
        say(QStringLiteral("No selfie: the camera did not take one. Sent without it."));
    }

    ChatSendOptions options;
    options.replyTo = state_.replyTo;
    // The audience belongs to a reply; a message that answers nothing goes out with an empty one.
    options.audience = state_.replyTo ? state_.replyAudience : QString();
    options.hidden = hide;
    options.delay = delay;
    options.thread = thread;
    takeText(false);
    auto sending = attempt([&] { return guarded(this, state_.chat.send(state_.key, text, options)); });
    // attempt turns a throw into a value, so the failure can be handled here after the wait.
    if (const Attempt<std::optional<ChatLine>> sent = co_await sending; !sent) {
        // The engine keeps a refused line as failed; anything it throws must not lose the words.
        putBack(text);
        say(friendlyError(sent.failure()));
    }
}

QCoro::Task<> ComposerSender::sendWithSelfie(QString text, QByteArray picture) {
    FileSendOptions options;
    options.caption = text;
    options.replyTo = state_.replyTo;
    takeText(false);
    // Copied before the wait, so that the picture is kept under the chat it was sent to.
    const QString key = state_.key;
    VeltoChat& chat = state_.chat;
    auto sending = attempt([&] {
        return guarded(this, chat.files().sendAttachment(key, picture, selfieName(QStringLiteral("selfie-send-"), QStringLiteral(".jpg")),
                                                         options));
    });
    const Attempt<std::optional<ChatLine>> line = co_await sending;
    if (!line) {
        putBack(text);
        // Two kinds of failure part here: a throw puts the words back and tells the member, while
        // an empty line without a throw simply leaves no copy to keep.
        say(friendlyError(line.failure()));
    } else if (*line) {
        chat.downloads().keepOwnCopy(key, **line, picture);
    }
}

QCoro::Task<> ComposerSender::sendAttached(bool hidden) {
    // takePending hands the files over, and the shared pointer keeps them alive for both
    // callbacks, which can run after this line's scope has moved on to waiting for the upload.
    auto files = std::make_shared<std::vector<PendingAttachment>>(state_.composer->takePending());
    if (files->empty()) co_return;
    const std::optional<ChatLine> replyTo = state_.replyTo;
    const QString caption = takeText(true);
    if (files->size() == 1) say(QStringLiteral("Sending\u2026"));

    std::vector<AlbumUpload> uploads;
    std::vector<std::optional<QByteArray>> previews;
    for (const PendingAttachment& file : *files) {
        uploads.push_back(AlbumUpload::of(file.name, file.bytes));
        // One entry per upload, in the same order. A video gets an empty one, as its bytes are no
        // picture to preview.
        previews.push_back(isAlbumVideo(file.name) ? std::nullopt : std::optional<QByteArray>(file.bytes));
    }
    ChatAlbumOptions options;
    options.caption = caption;
    options.hidden = hidden || state_.composer->secure();
    options.replyTo = replyTo;
    // The failure callback depends on this. It puts back everything from the failed file on, which
    // is right only if none of the later ones are still sent.
    options.stopOnFailure = true;
    options.onSent = [files](int index, const ChatLine&) {
        const PendingAttachment& file = files->at(size_t(index));
        if (file.onSent) file.onSent(true);
    };
    const auto failed = guardedCallback(this, [this, files, caption](int index, std::exception_ptr error) {
        say(files->at(size_t(index)).name + QStringLiteral(" was not sent: ") + friendlyError(error));
        // Files before index have gone, so they stay out. If the third of four fails, index is 2
        // and files 2 and 3 return to the composer.
        state_.composer->attach(std::vector<PendingAttachment>(files->begin() + index, files->end()));
        // The caption returns only when the very first file failed, and not over words typed
        // meanwhile.
        if (index == 0 && state_.composerText->text().isEmpty()) state_.composerText->setText(caption);
    });
    co_await sendChatAlbum(state_.chat, state_.key, std::move(uploads), failed, std::move(previews), std::move(options));
}

// Makes one button start and stop the recording: not filming starts it, filming stops and sends
// it, and a press in between is remembered in stopWhenStarted_.
QCoro::Task<> ComposerSender::selfieVideoSend() {
    if (state_.composer->filming()) {
        // A second Send while the camera starts stops the recording once it has started.
        if (state_.composer->filmStarting()) {
            stopWhenStarted_ = true;
            co_return;
        }
        co_await stopSelfieVideo();
        co_return;
    }
    co_await startSelfieVideo();
}

QCoro::Task<> ComposerSender::stopSelfieVideo() {
    // Cancelled first, so the time limit cannot fire during the waits below and ask for a second
    // stop.
    videoTimer_.cancel();
    std::optional<QByteArray> video;
    // Moving the pointer out leaves videoCamera_ empty. The destructor then finds nothing to stop,
    // and the next recording asks the hook for a new camera.
    if (std::shared_ptr<SelfieCamera> camera = std::move(videoCamera_)) {
        try {
            video = co_await camera->stopVideo();
        } catch (...) {
        }
        auto closing = guarded(this, closeQuietly(camera));
        co_await closing;
    }
    state_.composer->setFilming(false);
    // A failed stop and a camera that returned nothing look the same here. The box has not been
    // touched, so the words stay.
    if (!video) {
        say(QStringLiteral("Nothing was recorded."));
        co_return;
    }
    // Read after the recording, so changes made to the text while filming go along as the caption.
    const QString text = state_.composerText->text();
    FileSendOptions options;
    options.caption = text;
    options.replyTo = state_.replyTo;
    takeText(false);
    say(QStringLiteral("Sending the selfie video\u2026"));
    const QString key = state_.key;
    VeltoChat& chat = state_.chat;
    auto sending = attempt([&] {
        return guarded(this, chat.files().sendAttachment(key, *video, selfieName(QStringLiteral("selfie-video-"), QStringLiteral(".mp4")),
                                                         options));
    });
    const Attempt<std::optional<ChatLine>> line = co_await sending;
    if (!line) {
        putBack(text);
        say(friendlyError(line.failure()));
    } else if (*line) {
        chat.downloads().keepOwnCopy(key, **line, *video);
    }
}

QCoro::Task<> ComposerSender::startSelfieVideo() {
    if (state_.composerText->text().trimmed().isEmpty()) {
        say(QStringLiteral("Write your message first: the selfie video goes with it."));
        if (box_) box_->setFocus();
        co_return;
    }
    if (!VeltoChatHooks::hooks.selfieVideoCamera) co_return;
    if (!videoCamera_) videoCamera_ = VeltoChatHooks::hooks.selfieVideoCamera();
    const std::shared_ptr<SelfieCamera> camera = videoCamera_;
    state_.composer->setFilming(true);
    // Both flags are set before the first wait. A second Send during the start then finds
    // filmStarting and does not start another recording.
    state_.composer->setFilmStarting(true);
    // A sender gone meanwhile closed its camera on its way out.
    auto starting = attempt([&] { return guarded(this, camera->startVideo()); });
    if (const Attempt<> started = co_await starting; !started) {
        // The camera is closed in a task of its own, through the local pointer, so the member gets
        // the reason without waiting for it.
        const QString why = friendlyError(started.failure());
        startTask(QStringLiteral("selfie video"), closeQuietly(camera));
        videoCamera_.reset();
        say(QStringLiteral("The selfie video did not start. ") + why);
        state_.composer->setFilming(false);
        state_.composer->setFilmStarting(false);
        co_return;
    }
    state_.composer->setFilmStarting(false);
    videoTimer_ = Timer::singleShot(
        selfieVideoLimit,
        [this] {
            // The recording may have ended by another way before the limit; then there is nothing
            // to stop.
            if (!state_.composer->filming()) return;
            say(QStringLiteral("A minute: the selfie video stops and goes."));
            startOwnedTask(this, QStringLiteral("selfie video"), [this] { return selfieVideoSend(); });
        },
        this);
    // Comes after filmStarting was switched off, so selfieVideoSend now takes its stopping branch.
    // The flag is lowered first, or it would cut the next recording short as well.
    if (stopWhenStarted_) {
        stopWhenStarted_ = false;
        co_await selfieVideoSend();
    }
}

// The line comes by value because stopEdit resets state_.editing, the very object it was copied
// from. Errors and refusals leave both the edit and the typed words in place; only success or an
// unchanged text ends the edit.
QCoro::Task<> ComposerSender::saveEdit(ChatLine line) {
    const QString text = state_.composerText->text();
    if (text.trimmed().isEmpty()) {
        say(QStringLiteral("A message cannot be emptied: delete it instead."));
        co_return;
    }
    if (text == line.text) {
        stopEdit();
        co_return;
    }
    // Both conditions are needed for the scheduled store; a line that fails either is edited as an
    // ordinary message.
    const bool delayed = line.status == ChatStatus::scheduled && line.extras().scheduledId > 0;
    auto editing = attempt([&] {
        return guarded(this, delayed ? state_.chat.scheduled().edit(state_.key, line.id, text)
                                     : state_.chat.edits().edit(state_.key, line.id, text));
    });
    const Attempt<bool> made = co_await editing;
    if (!made) {
        say(friendlyError(made.failure()));
        co_return;
    }
    // No error was thrown, but the edit came too late: a delayed message has been sent, or an
    // ordinary one has been seen.
    if (!*made) {
        say(delayed ? QStringLiteral("Too late: it has gone.") : QStringLiteral("Too late: they have seen it."));
        co_return;
    }
    stopEdit();
    say(QStringLiteral("Edited."));
}

void ComposerSender::stopEdit() {
    state_.editing.reset();
    state_.redraw();
    state_.composerText->clear();
}

// Built afresh on each call from the page and the hooks installed at that time. A chat that is
// neither a friend's nor "here" gets just "Send later"; a friend's chat with both selfie hooks
// gets all four entries, in the order they are added.
std::vector<ChatSendOption> ComposerSender::waysToSend() {
    std::vector<ChatSendOption> ways;
    if (!state_.page.isHere()) {
        ChatSendOption later;
        later.icon = QStringLiteral("schedule");
        later.label = QStringLiteral("Send later");
        later.needsText = true;
        later.run = guardedWork(this, [this](QWidget* context, const ChatHandle&) { return sendLater(context); });
        ways.push_back(later);
    }
    if (!friendChat()) return ways;
    ChatSendOption poke;
    poke.icon = QStringLiteral("touch_app");
    poke.label = QStringLiteral("Poke");
    poke.run = guardedWork(this, [this](QWidget*, const ChatHandle&) { return this->poke(); });
    ways.push_back(poke);
    if (VeltoChatHooks::hooks.takeSelfieCountdown) {
        ChatSendOption ask;
        ask.icon = QStringLiteral("timer_3");
        ask.label = QStringLiteral("Ask for a selfie (3-2-1)");
        ask.run = guardedWork(this, [this](QWidget*, const ChatHandle&) { return askSelfie(false); });
        ways.push_back(ask);
        // The swap takes the member's own selfie at once: it needs the selfie camera.
        if (VeltoChatHooks::hooks.selfieCamera) {
            ChatSendOption swap;
            swap.icon = QStringLiteral("bolt");
            swap.label = QStringLiteral("Swap selfies now");
            swap.run = guardedWork(this, [this](QWidget*, const ChatHandle&) { return askSelfie(true); });
            ways.push_back(swap);
        }
    }
    return ways;
}

QCoro::Task<> ComposerSender::sendLater(QWidget* context) {
    // Refused because the attachment path in send takes no delay: the files would go at once.
    if (!state_.composer->pending().empty()) {
        say(QStringLiteral("Send later works for text only. Remove the attachment first."));
        co_return;
    }
    auto picking = guarded(this, pickDelay(context));
    const std::optional<std::chrono::milliseconds> wait = co_await picking;
    // Closing the picker without a choice sends nothing and leaves the text in the box.
    if (!wait) co_return;
    auto sending = guarded(this, send(wait));
    co_await sending;
}

QCoro::Task<> ComposerSender::poke() {
    auto poking = attempt([&] { return guarded(this, state_.chat.reactions().ping(state_.page.userId)); });
    const Attempt<> poked = co_await poking;
    say(poked ? QStringLiteral("Poked.") : friendlyError(poked.failure()));
}

QCoro::Task<> ComposerSender::askSelfie(bool instant) {
    if (instant) {
        // Takes an instant selfie and sends it as a request for theirs, over the page.
        QWidget* page = handle_.page ? handle_.page() : nullptr;
        if (!page) co_return;
        // A local of the coroutine, so it stays alive until the awaited send is done.
        RequestActions actions(page, handle_, state_.chatName());
        auto sending = guarded(this, actions.sendInstant(std::nullopt));
        co_await sending;
        co_return;
    }
    // The countdown request travels as a ping, like a poke, but with its own words.
    auto asking = attempt([&] { return guarded(this, state_.chat.reactions().ping(state_.page.userId, QStringLiteral("Selfie request"))); });
    const Attempt<> asked = co_await asking;
    say(asked ? QStringLiteral("Selfie countdown request sent.") : friendlyError(asked.failure()));
}

// The returned pointer is not the caller's to delete: the state owns the sender as its parent and
// also finds it through state.sender.
ComposerSender* installComposerSender(ChatPageState& state, ChatHandle handle, QWidget* box) {
    auto* sender = new ComposerSender(state, std::move(handle), box);
    state.sender = sender;
    return sender;
}

}  // namespace velto
