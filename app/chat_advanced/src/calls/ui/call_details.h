#pragma once
// The sheet of a call line: what the line says, the facts of the call in labelled rows, and call
// back, copy the call's id and delete the line from this device.
#include "chat_simple/src/models/chat_line.h"
#include "chat_ui/src/extensions/chat_handle.h"

#include <QString>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

struct CallDetailRow {
    QString icon;
    QString title;
    QString value;
};

// The rows for a call line in a chat of that name (empty when the chat is not found).
std::vector<CallDetailRow> callDetailRows(const ChatLine& line, const QString& chatName);

// The sheet's content; it closes with "call", "copy" or "delete", or nothing.
QWidget* callDetailsContent(const ChatLine& line, const QString& chatName, bool callBack, QWidget* parent);

// Shows the sheet for a call line and runs what it closes with; nothing for a line without a call.
QCoro::Task<> showCallDetails(QWidget* context, ChatHandle handle, ChatLine line);

}  // namespace velto
