#pragma once
// The two bands above the lines of a conversation: the pinned strip, which tells that lines
// are pinned and leads to them, and the thread row, which names the open thread and leads to
// the others; with the "Pinned" sheet and the threads sheet behind them (also reached from
// the chat menu).
#include "chat_simple/src/models/conversation.h"

#include <QPointer>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class ChatPageView;

// The pinned lines of the whole conversation, newest first, whatever thread is open.
std::vector<ChatLine> pinnedLines(const Conversation& conversation);

// The strip, or none when nothing is pinned.
QWidget* pinnedStrip(ChatPageView& page, const Conversation& conversation, QWidget* parent);
// What the strip shows, to know it by; empty when nothing is pinned.
QString pinnedStripKey(const Conversation& conversation);
// Nothing pinned: a banner; one: a jump to it; several: the "Pinned" sheet.
QCoro::Task<> showPins(QPointer<ChatPageView> page);

// The row naming the open thread (On This Device: its fixed thread).
QWidget* threadRow(ChatPageView& page, const Conversation* conversation, QWidget* parent);
// What the row shows, to know it by.
QString threadRowKey(ChatPageView& page, const Conversation* conversation, const QWidget* context);
// The threads sheet, and what the choice leads to: another thread, a new one, a new name.
QCoro::Task<> showThreads(QPointer<ChatPageView> page);

}  // namespace velto
