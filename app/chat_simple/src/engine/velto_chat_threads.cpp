// Threads of a conversation, transcripts of recordings and titles of voice notes: the member's
// own changes, sent to the service where it keeps them.
#include "chat_simple/src/engine/velto_chat.h"

#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"

#include <random>

namespace velto {

namespace {

constexpr qsizetype titleLength = 100;

// Gives "t-" followed by 16 random hex digits. The generator is static, so it is seeded at the
// first call and later calls continue its sequence.
QString newThreadId() {
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, 15);
    QString id = QStringLiteral("t-");
    for (int i = 0; i < 16; ++i) id.append(QString::number(digit(random), 16));
    return id;
}

// Only threads is set in the changes. The book's conversation is const here, so callers copy its
// list, change the copy and put the result back.
Conversation withThreads(const Conversation& conversation, QList<ChatThread> threads) {
    ConversationChanges changes;
    changes.threads = std::move(threads);
    return conversation.copyWith(changes);
}

}  // namespace

// An unknown key gives an empty target instead of an error, and the transcript calls pass it on as
// it is.
MessageTarget VeltoChat::lockTo(const QString& key) const {
    const Conversation* conversation = book_.find(key);
    if (!conversation) return QString();
    return recipientOf(*conversation);
}

// A blank name becomes "Thread". The new thread is returned even when the key names no
// conversation, but then it has been stored nowhere.
ChatThread VeltoChat::addThread(const QString& key, const QString& name) {
    const QString trimmed = name.trimmed();
    const ChatThread thread{newThreadId(), trimmed.isEmpty() ? QStringLiteral("Thread") : trimmed};
    if (const Conversation* conversation = book_.find(key)) {
        QList<ChatThread> threads = conversation->threads();
        threads.append(thread);
        book_.put(withThreads(*conversation, threads));
        notifyListeners();
        keep();
    }
    return thread;
}

void VeltoChat::renameThread(const QString& key, const QString& threadId, const QString& name) {
    const Conversation* conversation = book_.find(key);
    // A blank name is ignored, so the thread keeps the one it has.
    if (!conversation || name.trimmed().isEmpty()) return;
    QList<ChatThread> threads = conversation->threads();
    for (ChatThread& thread : threads) {
        if (thread.id == threadId) thread = ChatThread{threadId, name.trimmed()};
    }
    book_.put(withThreads(*conversation, threads));
    notifyListeners();
    keep();
}

// True means that the service took the move. False covers three cases: nothing found, a line filed
// only on this side, or a failed request. In the last two the line is moved here all the same. No
// thread means taking the line out of its thread.
QCoro::Task<bool> VeltoChat::moveToThread(QString key, QString lineId, std::optional<ChatThread> thread) {
    const Conversation* conversation = book_.find(key);
    const ChatLine* line = book_.findLine(key, lineId);
    if (!conversation || !line) co_return false;
    const std::optional<QString> threadId = thread ? std::optional<QString>(thread->id) : std::nullopt;
    const bool oneToOne = conversation->groupId() < 1 && !conversation->isSelf() && !conversation->isHere();
    // The service is told only of own lines that it already knows by a server id, in a chat with
    // one other person. Groups, the chat with oneself and conversations kept here are filed
    // locally.
    if (!line->fromMe || line->serverId <= 0 || !oneToOne) {
        refile(key, lineId, threadId);
        co_return false;
    }
    bool taken = true;
    try {
        auto moving = messageService_->moveToThread(line->serverId, threadId, thread ? thread->name : QString(), token());
        co_await moving;
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("move to thread: ") + errorText(std::current_exception()));
        taken = false;
    }
    // Filed by key and line id, not through the pointers found above: the book may have changed
    // during the request, and they may no longer hold.
    refile(key, lineId, threadId);
    co_return taken;
}

void VeltoChat::refile(const QString& key, const QString& lineId, const std::optional<QString>& threadId) {
    if (!book_.find(key)) return;
    book_.putLine(key, lineId, [&](const ChatLine& line) -> std::optional<ChatLine> {
        ChatLine moved = line;
        // A line ends up in one thread or in none, as the new list replaces whatever it had.
        moved.threads = threadId ? QStringList{*threadId} : QStringList();
        return moved;
    });
    notifyListeners();
    keep();
}

bool VeltoChat::setTranscriptOf(const QString& key, qint64 serverId, const QString& text) {
    const Conversation* conversation = book_.find(key);
    // Every unsent line has server id 0: it names none of them.
    if (!conversation || serverId == 0) return false;
    // Lines that already have this text don't match, so repeating a transcript returns false and
    // causes neither a notification nor a write.
    const bool changed = book_.changeLines(
        *conversation, [&](const ChatLine& line) { return line.serverId == serverId && line.transcript != text; },
        [&](const ChatLine& line) -> std::optional<ChatLine> {
            ChatLine written = line;
            written.transcript = text;
            return written;
        });
    if (changed) {
        notifyListeners();
        keep();
    }
    return changed;
}

// The service goes first: if it fails, the exception reaches the caller and the line stays as it
// was. An id of 0 or less isn't sent, and 0 changes nothing here either.
QCoro::Task<> VeltoChat::setTranscript(QString key, qint64 serverId, QString text) {
    if (serverId > 0) {
        auto storing = messageService_->setTranscript(serverId, text, lockTo(key), token());
        co_await storing;
    }
    setTranscriptOf(key, serverId, text);
}

QCoro::Task<TranscriptState> VeltoChat::setTranscriptPiece(QString key, qint64 serverId, QList<Json> cues, qint64 minute,
                                                           QString text, qint64 unit, qint64 units) {
    auto storing = messageService_->setTranscriptPiece(cues, serverId, minute, text, lockTo(key), unit, units, token());
    TranscriptState state = co_await storing;
    // The answer carries the joined text, which replaces the line's transcript. An empty one
    // leaves the present text alone, so a piece without a result can't wipe it.
    if (!state.transcript.isEmpty()) setTranscriptOf(key, serverId, state.transcript);
    co_return state;
}

QCoro::Task<> VeltoChat::resetTranscript(QString key, qint64 serverId) {
    if (serverId > 0) {
        auto resetting = messageService_->resetTranscript(serverId, token());
        co_await resetting;
    }
    setTranscriptOf(key, serverId, QString());
    // Emitted even when no line changed, for instance because the conversation isn't in the book.
    emit transcriptCleared(serverId);
}

void VeltoChat::startJoinPieces(const QString& key, qint64 serverId) {
    // Key and id are copied into the lambda, and joinPieces() takes them by value, because the
    // task outlives this call.
    startOwnedTask(this, QStringLiteral("transcript pieces"), [this, key, serverId] { return joinPieces(key, serverId); });
}

// Runs in the background with nobody waiting for the result, so a failure is only logged and the
// line keeps its text.
QCoro::Task<> VeltoChat::joinPieces(QString key, qint64 serverId) {
    try {
        // The service puts the pieces together; the line takes the whole text so far.
        auto asking = guarded(accountScope_.get(), messageService_->transcriptSoFar(serverId, token()));
        const TranscriptState state = co_await asking;
        if (!state.transcript.isEmpty()) setTranscriptOf(key, serverId, state.transcript);
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        debugLine(QStringLiteral("transcript pieces: ") + errorText(std::current_exception()));
    }
}

QCoro::Task<TranscriptState> VeltoChat::transcriptSoFar(qint64 serverId) {
    auto asking = messageService_->transcriptSoFar(serverId, token());
    co_return co_await asking;
}

QCoro::Task<bool> VeltoChat::renameVoiceNote(QString key, QString lineId, QString title) {
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line || !line->fromMe || !line->audio) co_return false;
    // Trimmed a second time because shortening the title may leave a space at its end.
    QString kept = MessageService::fitBody(title.trimmed(), titleLength).trimmed();
    if (line->serverId > 0) {
        // The refusal is carried out of the catch block because the hook below has to be awaited,
        // which isn't allowed inside one. Errors other than ApiException go straight to the
        // caller.
        std::optional<ApiException> refusal;
        try {
            auto renaming = messageService_->renameVoiceNote(line->serverId, kept, token());
            // The title as the service returns it is what gets stored, even if it differs from the
            // one sent.
            kept = co_await renaming;
        } catch (const ApiException& error) {
            refusal = error;
        }
        if (refusal) {
            // An ordinary refusal gives false with the title unchanged. One that the hook
            // recognises is first reported to appearOfflineRefusedBy and then thrown, so the
            // caller can tell the two apart.
            if (!hooks.isAppearOfflineRefusal || !hooks.isAppearOfflineRefusal(*refusal)) {
                debugLine(QStringLiteral("rename voice note: ") + refusal->message);
                co_return false;
            }
            // Looked up only now, after the request, as the conversation may have gone meanwhile;
            // its user id is then given as 0.
            const Conversation* conversation = book_.find(key);
            if (hooks.appearOfflineRefusedBy) {
                auto remembering = hooks.appearOfflineRefusedBy(conversation ? conversation->userId() : 0);
                co_await remembering;
            }
            throw *refusal;
        }
    }
    book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> {
        // The line is fetched anew after the wait and may no longer have a recording, in which
        // case it goes back unchanged.
        if (!held.audio) return held;
        ChatLine renamed = held;
        renamed.audio = held.audio->copyWith(kept);
        return renamed;
    });
    notifyListeners();
    keep();
    co_return true;
}

}  // namespace velto
