#pragma once
// The Info sheet of a sent line: a spinner while the service is asked, then when it was sent,
// delivered, seen, replied to and edited, or for a group line each member's delivery; and who
// pinned it.
#include "chat_simple/src/models/chat_line.h"
#include "chat_simple/src/server/group_records.h"
#include "chat_simple/src/server/message_call_records.h"

#include <QWidget>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QVBoxLayout;

namespace velto {

class Conversation;
class VeltoChat;

class LineInfoSheet : public QWidget {
    Q_OBJECT
public:
    // `pin` is the pin row's words, none for a line that is not pinned.
    LineInfoSheet(std::optional<QString> pin, QWidget* parent = nullptr);

    void showInfo(const MessageInfo& info);
    // `nameOf` names a member ("You" for the member).
    void showGroupInfo(const GroupMessageInfo& info, const std::function<QString(qint64 userId)>& nameOf);

private:
    void addRow(const QString& title, const QString& value);
    void done();

    QVBoxLayout* rows_ = nullptr;
    QWidget* spinner_ = nullptr;
};

// "Pinned by you", "Pinned by " and the pinner's name, "Pinned"; none when not pinned.
std::optional<QString> pinWords(const VeltoChat& chat, const Conversation& conversation, const ChatLine& line);

// Opens the sheet and asks the service; a failure is said through `sayProblem` and closes it.
QCoro::Task<> showLineInfo(QWidget* context, VeltoChat& chat, const Conversation& conversation, ChatLine line,
                           std::function<void(std::exception_ptr)> sayProblem);

}  // namespace velto
