#pragma once
// The sheet of the chats list's "New chat" button: pills that start a group or a circle or add a
// friend, then one list of the circles to open and every friend to start a chat with, whose
// rows are painted as they come into view. It only chooses: it
// closes with a code, and the chats page acts on the code once the sheet is gone.
#include "chat_services/src/chats/chats_order.h"

#include <QList>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

class QListView;

namespace velto {

class NewChatRows;

namespace newChatAnswer {
inline constexpr qint64 newGroup = -1;
inline constexpr qint64 addFriend = -2;
inline constexpr qint64 newCircle = -3;
// A friend picked answers their user id, above 0; a circle picked answers -100 minus its id.
inline constexpr qint64 circle(qint64 circleId) { return -100 - circleId; }
inline std::optional<qint64> circleOf(qint64 answer) {
    return answer < -99 ? std::optional<qint64>(-answer - 100) : std::nullopt;
}
}  // namespace newChatAnswer

class NewChatSheet : public QWidget {
    Q_OBJECT
public:
    explicit NewChatSheet(QList<ListedFriend> friends, QWidget* parent = nullptr);
    ~NewChatSheet() override;
    // The pills' labels, left to right.
    QStringList pills() const;
    // The circles' names as listed.
    QStringList circles() const;
    // Closes the sheet with the code.
    void answer(qint64 code);

private:
    void redrawCircles();

    NewChatRows* rows_;
    QListView* list_;
};

// The friends by their label in lower case, as the sheet lists them.
QList<ListedFriend> newChatFriends(QList<ListedFriend> friends);
// The sheet's code, or none when dismissed.
QCoro::Task<std::optional<qint64>> askNewChat(const QWidget* context, QList<ListedFriend> friends);

}  // namespace velto
