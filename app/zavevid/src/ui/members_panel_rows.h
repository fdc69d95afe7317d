#pragma once
// What the members panel lists for a search: the friend requests waiting on the member, the
// mutual friends and the requests the member sent, each with its name and second text, and
// the card's subtitle. Every word of the search must be in a member's name or second text.
#include "account/src/services/friend_request.h"
#include "zavevid/src/velto_friend.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

struct MemberPanelRow {
    enum class Kind { waiting, friendRow, sent };
    Kind kind = Kind::friendRow;
    qint64 userId = 0;
    QString name;
    std::optional<QString> second;
    std::optional<FriendRequest> request;  // for waiting and sent rows

    // The second text and what the row is, joined with " · ".
    QString subtitle() const;
};

struct MemberPanelRows {
    QList<MemberPanelRow> waiting;
    QList<MemberPanelRow> friends;
    QList<MemberPanelRow> sent;
    int allFriends = 0;
    bool searching = false;

    QString subtitle() const;
    bool empty() const { return waiting.isEmpty() && friends.isEmpty() && sent.isEmpty(); }
};

MemberPanelRows membersPanelRows(const QList<VeltoFriend>& friends, const QList<FriendRequest>& incoming,
                                 const QList<FriendRequest>& outgoing, const QString& search);

}  // namespace velto
