/*
 * Changes threads and voice note titles by putting an altered copy of the conversation or line
 * into the book, then calling notice() and keep(). Thread lists change only in the book, while
 * moving a line or renaming a voice note may await the service first. The two treat a failed call
 * differently: a move is still made here, a rename is dropped.
 */
#include "chat_simple/src/engine/chat_threads.h"

#include "chat_simple/src/server/message_service.h"
#include "toolkit_core/src/debug_line.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"

#include <random>

namespace velto {

namespace {

constexpr qsizetype titleLength = 100;

QString newThreadId() {
    // One generator, seeded on the first call, serves every id: "t-" and sixteen hex digits, 18
    // characters in all.
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<int> digit(0, 15);
    QString id = QStringLiteral("t-");
    for (int i = 0; i < 16; ++i) id.append(QString::number(digit(random), 16));
    return id;
}

Conversation withThreads(const Conversation& conversation, QList<ChatThread> threads) {
    ConversationChanges changes;
    changes.threads = std::move(threads);
    return conversation.copyWith(changes);
}

}  // namespace

ChatThread ChatThreads::add(const QString& key, const QString& name) {
    const QString trimmed = name.trimmed();
    const ChatThread thread{newThreadId(), trimmed.isEmpty() ? QStringLiteral("Thread") : trimmed};
    // With an unknown key nothing is stored or announced, yet the caller still gets a thread with
    // a fresh id.
    if (const Conversation* conversation = book_.find(key)) {
        QList<ChatThread> threads = conversation->threads();
        threads.append(thread);
        book_.put(withThreads(*conversation, threads));
        events_.notice();
        events_.keep();
    }
    return thread;
}

void ChatThreads::rename(const QString& key, const QString& threadId, const QString& name) {
    const Conversation* conversation = book_.find(key);
    if (!conversation || name.trimmed().isEmpty()) return;
    QList<ChatThread> threads = conversation->threads();
    for (ChatThread& thread : threads) {
        // The id stays as it was: lines hold thread ids, not names, so they remain filed under the
        // renamed thread.
        if (thread.id == threadId) thread = ChatThread{threadId, name.trimmed()};
    }
    book_.put(withThreads(*conversation, threads));
    events_.notice();
    events_.keep();
}

QCoro::Task<bool> ChatThreads::moveTo(QString key, QString lineId, std::optional<ChatThread> thread) {
    const Conversation* conversation = book_.find(key);
    const ChatLine* line = book_.findLine(key, lineId);
    if (!conversation || !line) co_return false;
    const std::optional<QString> threadId = thread ? std::optional<QString>(thread->id) : std::nullopt;
    const bool oneToOne = conversation->groupId() < 1 && !conversation->isSelf() && !conversation->isHere();
    // These lines are filed in the book alone. An own line with server id 0 in a friend chat, for
    // example, moves here and gives false.
    if (!line->fromMe || line->serverId <= 0 || !oneToOne) {
        refile(key, lineId, threadId);
        co_return false;
    }
    auto moving = attempt([&] { return calls_.moveToThread(line->serverId, threadId, thread ? thread->name : QString(), account_.token()); });
    const Attempt<> moved = co_await moving;
    if (!moved) debugLine(QStringLiteral("move to thread: ") + errorText(moved.failure()));
    // Runs whether or not the service took the move; only the result tells the two apart. It looks
    // the line up again by id, as the book may have changed during the wait.
    refile(key, lineId, threadId);
    co_return static_cast<bool>(moved);
}

void ChatThreads::refile(const QString& key, const QString& lineId, const std::optional<QString>& threadId) {
    if (!book_.find(key)) return;
    book_.putLine(key, lineId, [&](const ChatLine& line) -> std::optional<ChatLine> {
        ChatLine moved = line;
        // Replaces the whole list, so a line ends up in one thread or, without an id, in none.
        moved.threads = threadId ? QStringList{*threadId} : QStringList();
        return moved;
    });
    events_.notice();
    events_.keep();
}

QCoro::Task<bool> ChatThreads::renameVoiceNote(QString key, QString lineId, QString title) {
    const ChatLine* line = book_.findLine(key, lineId);
    if (!line || !line->fromMe || !line->audio) co_return false;
    // Trimmed again because the cut can leave a space at the end.
    QString kept = MessageService::fitBody(title.trimmed(), titleLength).trimmed();
    if (line->serverId > 0) {
        std::optional<ApiException> refusal;
        try {
            auto renaming = calls_.renameVoiceNote(line->serverId, kept, account_.token());
            // The title the service answers with, not the one sent, goes into the line.
            kept = co_await renaming;
        } catch (const ApiException& error) {
            // Held until after the handler, since C++ allows no co_await inside a catch block and
            // the hook below has to be awaited.
            refusal = error;
        }
        if (refusal) {
            // An unset hook counts as an ordinary failure: it is logged and gives false, and the
            // line keeps its title.
            if (!hooks_.isAppearOfflineRefusal || !hooks_.isAppearOfflineRefusal(*refusal)) {
                debugLine(QStringLiteral("rename voice note: ") + refusal->message);
                co_return false;
            }
            const Conversation* conversation = book_.find(key);
            if (hooks_.appearOfflineRefusedBy) {
                auto remembering = hooks_.appearOfflineRefusedBy(conversation ? conversation->userId() : 0);
                co_await remembering;
            }
            // Thrown only after the hook has finished, so the caller sees the refusal once it has
            // been passed on.
            throw *refusal;
        }
    }
    book_.putLine(key, lineId, [&](const ChatLine& held) -> std::optional<ChatLine> {
        if (!held.audio) return held;
        ChatLine renamed = held;
        renamed.audio = held.audio->copyWith(kept);
        return renamed;
    });
    events_.notice();
    events_.keep();
    co_return true;
}

}  // namespace velto
