/*
 * Sends copies of one chat line to the picked targets and, for a move, then files or removes the
 * original. copyOrMoveLine is the way in: it refuses what may not be copied, lists the targets,
 * waits for the picker and passes the picks to carryOut, which fetches the media once and calls
 * sendCopyOf for each copy. sendCopyOf wraps sendCopyTo and compares the chat's lines before and
 * after to notice a copy that was turned down. The original is touched only after the copies have
 * been tried, and the outcome comes back as one sentence for the handle to say.
 */
#include "chat_ui/src/chat_picker/line_copies.h"

#include "api_client/src/api_exception.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_picker/chat_picker_page.h"
#include "ui/src/dialogs/velto_text_dialog.h"
#include "ui/src/friendly_error.h"

#include <QPointer>
#include <QSet>

namespace velto {

namespace {

bool theirSelfie(const ChatLine& line) { return !line.fromMe && line.attachment && line.attachment->isSelfie(); }

// A handle without its own engine falls back to the shared instance.
VeltoChat& engineOf(const ChatHandle& handle) { return handle.chat ? *handle.chat : VeltoChat::instance(); }

// Does nothing while the hook is empty, so the callers need no check of their own.
void carry(const QString& key, const ChatLine& line, qint64 copyId) {
    if (LineCopies::hooks.carryTranscript) LineCopies::hooks.carryTranscript(key, line, copyId);
}

// "Could not move it: " and why.
QString failedWords(std::exception_ptr error, bool move) {
    QString why;
    // Rethrowing is the way to sort a stored exception by type. An ApiException gives its own
    // message field, and anything that is no std::exception goes to friendlyError. A move that
    // fails with "timeout" reads "Could not move it: timeout".
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& failure) {
        why = failure.message;
    } catch (const std::exception& failure) {
        why = QString::fromUtf8(failure.what());
    } catch (...) {
        why = friendlyError(error);
    }
    return QStringLiteral("Could not ") + (move ? QStringLiteral("move") : QStringLiteral("copy")) + QStringLiteral(" it: ") + why;
}

// A new thread of this chat, named by the member, as a target.
QCoro::Task<std::optional<PickableChat>> newThreadTarget(QWidget* context, VeltoChat* chat, QString key) {
    AskTextOptions options;
    options.hint = QStringLiteral("Its name");
    options.okLabel = QStringLiteral("Make it");
    options.kind = VeltoTextKind::name;
    const std::optional<QString> name = co_await askText(context, QStringLiteral("New thread"), options);
    // A cancelled or empty name gives no target, and the picker then stays open.
    if (!name || name->isEmpty()) co_return std::nullopt;
    // Looked up only after the dialog has closed, so no conversation pointer is held across the
    // wait.
    const Conversation* conversation = chat->conversation(key);
    if (!conversation) co_return std::nullopt;
    // The name and user id are copied out before the thread is added, so the pointer is not used
    // after that change.
    const QString chatName = chat->nameOf(*conversation);
    const qint64 userId = conversation->userId();
    const ChatThread thread = chat->threads().add(key, *name);
    // The target keeps the chat's own key, which is what lets carryOut refile the line on a move
    // instead of copying it.
    co_return PickableChat{key, chatName + QStringLiteral(" \u203A ") + thread.name, userId, {}, thread};
}

// "A, B" of the targets' titles.
QString titlesOf(const std::vector<PickableChat>& targets) {
    QStringList titles;
    for (const PickableChat& target : targets) titles << target.title;
    return titles.join(QStringLiteral(", "));
}

// The copy targets sent to, then the refile or the removal a move ends with; the sentence to say.
// Only the targets that got a copy are named as done; a move takes the line away only when every
// copy went.
QCoro::Task<QString> carryOut(VeltoChat* chat, ChatHandle handle, ChatLine line, bool move, std::vector<PickableChat> picked) {
    std::optional<PickableChat> refile;
    std::vector<PickableChat> copies;
    // On a move, the first target in the line's own chat becomes the refile and the rest are
    // copies. Moving out of chat K with K#1, K#2 and M picked refiles to K#1 and copies to K#2 and
    // M. A plain copy has no refile, so its own chat is a target like the others.
    for (const PickableChat& target : picked) {
        if (move && !refile && target.key == handle.key)
            refile = target;
        else
            copies.push_back(target);
    }
    std::vector<PickableChat> went;
    std::vector<PickableChat> missed;
    std::exception_ptr lastFailure;
    if (!copies.empty()) {
        // Fetched once and shared by all the copies. A failure here leaves carryOut before
        // anything is sent or moved.
        const std::optional<QByteArray> bytes = co_await copyBytesOf(line);
        for (const PickableChat& target : copies) {
            bool sent = false;
            try {
                sent = co_await sendCopyOf(*chat, line, target, bytes);
            } catch (...) {
                // One failed target does not stop the ones after it; only the last failure is
                // kept, for the case where nothing went.
                lastFailure = std::current_exception();
            }
            (sent ? went : missed).push_back(target);
        }
    }
    // Nothing went and something failed: say why.
    if (went.empty() && lastFailure && !refile) std::rethrow_exception(lastFailure);
    const QString missedWords = missed.empty() ? QString()
                                               : (move ? QStringLiteral(" Not moved to ") : QStringLiteral(" Not copied to ")) +
                                                     titlesOf(missed) + QLatin1Char('.');
    // The refile moves the line itself, so no deletion follows, even when some of the other copies
    // were missed. The targets that did get a copy are named after it.
    if (refile) {
        const bool taken = co_await chat->threads().moveTo(handle.key, line.id, refile->thread);
        std::vector<PickableChat> moved{*refile};
        moved.insert(moved.end(), went.begin(), went.end());
        co_return QStringLiteral("Moved to ") + titlesOf(moved) + (taken ? QStringLiteral(".") : QStringLiteral(" on this device.")) +
            missedWords;
    }
    const QString names = titlesOf(went);
    if (!move) {
        if (went.empty()) co_return QStringLiteral("Nothing was copied.");
        co_return QStringLiteral("Copied to ") + names + QStringLiteral(".") + missedWords;
    }
    if (went.empty()) co_return QStringLiteral("Nothing was moved.");
    // One missed target is enough to keep the original: with A sent and B missed, the sentence
    // says copied to A, not copied to B.
    if (!missed.empty())
        co_return QStringLiteral("Copied to ") + names + QStringLiteral(". Not copied to ") + titlesOf(missed) +
            QStringLiteral(", so the original stays.");
    // My own line is deleted through the engine, which can answer that it was not; the sentence
    // then says copied instead of moved.
    if (line.fromMe) {
        const bool gone = co_await chat->edits().deleteLine(handle.key, line.id);
        if (gone) co_return QStringLiteral("Moved to ") + names + QStringLiteral(".");
        co_return QStringLiteral("Copied to ") + names + QStringLiteral(". The original stays: they already read it.");
    }
    // Someone else's line is only removed from this side, as the sentence says.
    chat->removeHere(handle.key, {line.id});
    co_return QStringLiteral("Moved to ") + names + QStringLiteral(". They keep theirs.");
}

QSet<QString> lineIdsOf(const VeltoChat& chat, const QString& key) {
    // A chat the engine does not hold gives an empty set, so lines that appear in it later all
    // count as new.
    QSet<QString> ids;
    if (const Conversation* conversation = chat.conversation(key))
        for (const ChatLine& held : conversation->lines()) ids.insert(held.id);
    return ids;
}

// Whether the newest of my lines in the chat that was not there before was turned down.
bool newCopyFailed(const VeltoChat& chat, const QString& key, const QSet<QString>& before) {
    const Conversation* conversation = chat.conversation(key);
    if (!conversation) return false;
    // Each match overwrites the one before, so the last new line of mine decides; this relies on
    // lines() running from oldest to newest. With no new line the optional stays empty and does
    // not equal failed.
    std::optional<ChatStatus> newest;
    for (const ChatLine& held : conversation->lines())
        if (held.fromMe && !before.contains(held.id)) newest = held.status;
    return newest == ChatStatus::failed;
}

}  // namespace

QCoro::Task<std::optional<QByteArray>> lineMediaBytes(ChatLine line, bool voice) {
    if (!LineCopies::hooks.mediaBytes) co_return std::nullopt;
    co_return co_await LineCopies::hooks.mediaBytes(std::move(line), voice);
}

QString placeOf(const VeltoChat& chat, const QString& key, const ChatLine& line) {
    // Builds the same form as PickableChat::id(), so the result can go into leaveOut. A line of
    // chat "k" in made thread "t1" gives "k#t1"; if none of its thread ids is known to the
    // conversation, the plain key is given.
    const Conversation* conversation = chat.conversation(key);
    if (!conversation || !conversation->inMadeThread(line)) return key;
    for (const QString& threadId : line.threads)
        if (conversation->threadById(threadId)) return key + QStringLiteral("#") + threadId;
    return key;
}

QCoro::Task<> copyOrMoveLine(QWidget* context, ChatHandle handle, ChatLine line, bool move) {
    auto say = [handle](const QString& text) {
        if (handle.say) handle.say(text);
    };
    if (theirSelfie(line)) {
        say(move ? QStringLiteral("Their selfie cannot be moved.") : QStringLiteral("Their selfie cannot be copied."));
        co_return;
    }
    VeltoChat* chat = &engineOf(handle);
    // The widget can be destroyed while the picker is open; the QPointer then turns null and the
    // run ends without copying.
    QPointer<QWidget> watched(context);
    // Read before the targets are listed: listing them may add the Yourself chats.
    const Conversation* conversation = chat->conversation(handle.key);
    // Only a chat with a friend gets the new thread entry: groups and both Yourself chats are
    // ruled out, and so is a conversation without a user id.
    const bool friendChat = conversation && conversation->groupId() < 1 && !conversation->isSelf() &&
                            !conversation->isHere() && conversation->userId() >= 1;
    PickableChatsOptions options;
    options.yourself = true;
    options.threads = true;
    // The place the line already sits in is not offered. For a line in a thread that is the thread
    // alone, so its chat stays a target and a move there takes the line out of the thread.
    options.leaveOut = {placeOf(*chat, handle.key, line)};
    std::vector<PickableChat> targets = pickableChats(*chat, options);
    std::optional<NewThreadEntry> newThread;
    if (friendChat) {
        const QString key = handle.key;
        newThread = NewThreadEntry{QStringLiteral("New thread in this chat\u2026"),
                                   [chat, key](QWidget* where) { return newThreadTarget(where, chat, key); }};
    }
    const QString action = move ? QStringLiteral("Move") : QStringLiteral("Copy");
    const QString title = move ? QStringLiteral("Move to") : QStringLiteral("Copy to");
    const std::optional<std::vector<PickableChat>> picked =
        co_await pickChats(context, action, std::move(targets), title, std::move(newThread));
    if (!watched || !picked || picked->empty()) co_return;
    say(move ? QStringLiteral("Moving\u2026") : QStringLiteral("Copying\u2026"));
    QString said;
    // Failures from fetching, sending or moving end here as a sentence, so the member hears an
    // outcome after "Moving…" or "Copying…".
    try {
        said = co_await carryOut(chat, handle, line, move, *picked);
    } catch (...) {
        said = failedWords(std::current_exception(), move);
    }
    say(said);
}

QCoro::Task<std::optional<QByteArray>> copyBytesOf(ChatLine line) {
    // A line without a server id has no media to fetch. If it has an attachment or voice note,
    // sendCopyTo then sends nothing, while plain text still goes.
    if (line.serverId == 0) co_return std::nullopt;
    if (line.attachment) co_return co_await lineMediaBytes(line, false);
    if (line.audio) co_return co_await lineMediaBytes(line, true);
    co_return std::nullopt;
}

QCoro::Task<std::optional<qint64>> sendCopyTo(VeltoChat& chat, ChatLine line, PickableChat target,
                                              std::optional<QByteArray> bytes, qint64 addTo) {
    // A picture, video or voice note goes with its media or not at all, never as its caption.
    if ((line.attachment || line.audio) && !bytes) co_return std::nullopt;
    // The result is dropped: the call is made for its effect on the engine, since the picker also
    // offers friends who have no conversation yet.
    if (target.userId > 0) chat.conversationWith(target.userId);
    const QString key = target.key;
    qint64 copyId = 0;
    if (line.attachment && bytes) {
        FileSendOptions options;
        options.caption = line.text;
        options.addTo = addTo;
        const std::optional<ChatLine> copy = co_await chat.files().sendAttachment(key, *bytes, line.attachment->name, options);
        if (!copy) co_return std::nullopt;
        copyId = copy->serverId;
        // After the check at the top, this branch means a line without media: a location if it has
        // one, otherwise its text. Blank text sends nothing.
        carry(key, line, copyId);
    } else if (!line.audio || !bytes) {
        if (!line.location) {
            if (line.text.trimmed().isEmpty()) co_return std::nullopt;
            ChatSendOptions options;
            options.thread = target.thread;
            options.addTo = addTo;
            const std::optional<ChatLine> copy = co_await chat.send(key, line.text, options);
            if (!copy) co_return std::nullopt;
            // Sent into the thread already.
            co_return copy->serverId;
        }
        const ChatLocation place = *line.location;
        std::optional<double> accuracy;
        if (place.accuracy) accuracy = double(*place.accuracy);
        // A live location goes as the place it showed last.
        const std::optional<ChatLine> copy = co_await chat.voiceAndLocations().sendLocation(key, place.latitude, place.longitude, accuracy, line.text);
        if (!copy) co_return std::nullopt;
        copyId = copy->serverId;
    } else {
        const ChatAudio voice = *line.audio;
        copyId = co_await chat.voiceAndLocations().sendVoiceNote(key, *bytes, QStringLiteral("voice-note.m4a"), voice.seconds, voice.title, line.text);
        // The engine answers 0 when it had no such chat: nothing went.
        if (copyId == 0) co_return std::nullopt;
        carry(key, line, copyId);
    }
    // The sends for files, voice notes and locations are given no thread, so the copy is looked up
    // by its server id and filed afterwards. A copy with id 0 cannot be found this way and stays
    // in the main chat.
    if (target.thread && copyId != 0) {
        if (const Conversation* into = chat.conversation(key)) {
            for (const ChatLine& held : into->lines()) {
                if (held.serverId != copyId) continue;
                // The id is copied before the wait and the loop ends right after it, because the
                // lines may change while moveTo runs.
                const QString heldId = held.id;
                co_await chat.threads().moveTo(key, heldId, target.thread);
                break;
            }
        }
    }
    co_return copyId;
}

QCoro::Task<bool> sendCopyOf(VeltoChat& chat, ChatLine line, PickableChat target, std::optional<QByteArray> bytes) {
    if (target.userId > 0) chat.conversationWith(target.userId);
    const QString key = target.key;
    // Must be read before sending, or the new copy would count as an old line and its failure
    // would go unnoticed.
    const QSet<QString> before = lineIdsOf(chat, key);
    const std::optional<qint64> sent = co_await sendCopyTo(chat, std::move(line), std::move(target), std::move(bytes));
    // The engine keeps a copy the service turned down as a failed line of that chat: it did not go.
    co_return sent.has_value() && !newCopyFailed(chat, key, before);
}

}  // namespace velto
