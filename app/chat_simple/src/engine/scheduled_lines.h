#pragma once
// Scheduled and delayed lines: merging the service's list of waiting messages into the chats,
// following each due line every 30 s until the service sent or dropped it, and the actions on a
// waiting line (edit, cancel, send now, merge several into one).
#include "chat_simple/src/engine/account_session.h"
#include "chat_simple/src/engine/chat_events.h"
#include "chat_simple/src/engine/chat_send_options.h"
#include "chat_simple/src/engine/conversation_book.h"
#include "chat_simple/src/engine/sync_state.h"
#include "chat_simple/src/server/message_transport.h"
#include "toolkit_core/src/coalesced_run.h"
#include "toolkit_core/src/timers.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>
#include <set>

namespace velto {

class LineSender;

class ScheduledLines {
public:
    // What the lines need of the engine around them.
    // Lines are followed only while `sync` runs; a line sent now goes through `lines`, which
    // owns this part. Answers that come back after sign-out change nothing.
    ScheduledLines(ConversationBook& book, ScheduledCalls& service, AccountSession& account, ChatEvents& events, const SyncState& sync,
                   LineSender& lines)
        : book_(book), service_(service), account_(account), events_(events), sync_(sync), lines_(lines) {}

    // Merges the service's list (one pass at a time) and follows due lines from then on.
    QCoro::Task<> merge();
    // Asks the service about every due line once.
    QCoro::Task<> followDue();

    QCoro::Task<bool> cancel(QString key, QString lineId);
    QCoro::Task<bool> edit(QString key, QString lineId, QString text);
    QCoro::Task<> sendNow(QString key, QString lineId);
    // Joins the texts of these lines by send time into `keepId`; how many others were taken in.
    QCoro::Task<int> mergeLines(QString key, QStringList lineIds, QString keepId);

private:
    void armCheck();
    QCoro::Task<> mergeOnce();
    // Adds a listed line not held here yet, or takes a changed text or time into the one that is;
    // whether a line changed.
    bool takeListed(const PendingScheduled& pending);
    void addListed(const Conversation& conversation, const PendingScheduled& pending);
    // Removes the waiting lines known before the listing that it no longer holds.
    bool dropCancelled(const std::set<qint64>& known, const std::set<qint64>& listedIds, Timestamp now);

    ConversationBook& book_;
    ScheduledCalls& service_;
    AccountSession& account_;
    ChatEvents& events_;
    const SyncState& sync_;
    LineSender& lines_;
    Timer checkTimer_;
    CoalescedRun mergeRun_{[this] { return mergeOnce(); }};
};

}  // namespace velto
