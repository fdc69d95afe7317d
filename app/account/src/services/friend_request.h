#pragma once
// One friend request as the service describes it: the other member (the sender of an incoming
// request, the receiver of an outgoing one), how it was made and its state.
#include "platform/src/json.h"

#include <QDateTime>
#include <QString>
#include <optional>

namespace velto {

struct FriendRequest {
    qint64 id = 0;
    qint64 userId = 0;
    std::optional<QString> publicNickname;
    std::optional<QString> publicPin;
    QString status = QStringLiteral("pending");
    std::optional<QString> via;
    std::optional<QDateTime> createdAt;  // local time

    QString name() const;
    bool isPending() const { return status == QLatin1String("pending"); }

    // None unless "id" and "userId" read as integers and the user id is above 0.
    static std::optional<FriendRequest> fromJson(const Json& value);
    Json toJson() const;
    bool operator==(const FriendRequest&) const = default;
};

}  // namespace velto
