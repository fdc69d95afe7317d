#pragma once
// Keeps the chat engine's conversations in the chat store file: a burst of changes is written
// once, a moment after its first change, one write at a time, and the file is read back once,
// at the first start, into the conversation book. The head of the file holds the account, the
// sync's cursor, whether the service drops repeated sends, the lines' marks and the lines
// removed here; those are read back into their parts.
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_store.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/line_marks.h"
#include "chat_simple/src/engine/sync_state.h"
#include "platform/src/json.h"
#include "toolkit_core/src/coalesced_run.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>
#include <string_view>

namespace velto {

class LineSender;

class StoreKeeper {
public:
    // Timers stop with `owner`.
    StoreKeeper(ConversationBook& book, QString path, AccountSession& account, ChatEvents& events, SyncState& cursor,
                LineMarks& marks, LineSender& sender, QObject* owner);

    const QString& path() const { return store_.path(); }
    // Schedules a write of everything, unless one is already waiting for its time.
    void keep();
    // Writes a waiting write now (after the one under way).
    QCoro::Task<> keepNow();
    bool waiting() const { return timer_.isActive(); }
    bool pending() const { return timer_.isActive() || writes_.isRunning(); }
    // Reads the file back into the book the first time; later calls complete once that read has.
    QCoro::Task<> readBack();
    // Drops a waiting write and lets one under way end (a write never fails).
    QCoro::Task<> endWrites();
    // Deletes the file and forgets what it held.
    void forget();

    // The head's readers: a missing field is 0 or empty, as is a list of the wrong type; a
    // number that is no whole number throws.
    static qint64 integerField(const Json& head, std::string_view key);
    static const Json& listField(const Json& head, std::string_view key);

private:
    Json head() const;
    // Takes the parts' fields back from a head of this account; a mistyped field counts as missing.
    void takeHead(const Json& head);
    QCoro::Task<> write();
    QCoro::Task<> restore();
    QCoro::Task<> keepUnreadable(QString error);
    void merge(ChatStore::Read read);
    void mergeOlderForm(const Json& threads);

    ConversationBook& book_;
    AccountSession& account_;
    ChatEvents& events_;
    SyncState& cursor_;
    LineMarks& marks_;
    LineSender& sender_;
    QObject* owner_;
    ChatStore store_;
    bool readAsked_ = false;
    SharedRun<void> restored_{true};
    Timer timer_;
    CoalescedRun writes_{[this] { return write(); }};
};

}  // namespace velto
