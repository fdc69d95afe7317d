#pragma once
// The chat actions of another member's page, shown inline: the same rows as a chats list row's
// menu, for the chat with that member. The rows that need the chat itself (pin, clear or delete)
// only work when the page was opened from that chat.
#include "chat_simple/src/models/conversation.h"

#include <QWidget>
#include <chrono>

class QLabel;

namespace velto {

class KeyedRowList;

class ChatActionsCard : public QWidget {
    Q_OBJECT
public:
    static inline const QString kNoChat = QStringLiteral("Greyed: no chat with them yet.");
    static inline const QString kNotFromChat = QStringLiteral("Greyed: open their profile from the chat to use them.");
    static constexpr std::chrono::seconds kCheckLimit{8};

    ChatActionsCard(qint64 userId, bool fromChat, QWidget* parent = nullptr);

private:
    // The chat of that member, or a blank one-to-one chat when the engine holds none.
    Conversation chat(bool& exists) const;
    void redraw();
    void redrawSoon();
    void pick(const QString& value);

    qint64 userId_;
    bool fromChat_;
    bool checking_ = true;
    bool redrawPending_ = false;
    KeyedRowList* rows_;
    QLabel* note_;
};

}  // namespace velto
