#pragma once
// A request to be friends that another device sent in a session, as the member answers it.
#include <QByteArray>
#include <QString>
#include <optional>

namespace velto {

struct SessionFriendRequest {
    QString from{};  // the sender's seat id
    QString name{};
    QString text{};
    std::optional<QByteArray> photo{};
    QString number{};
    QString deviceKey{};
    qint64 userId = 0;

    bool operator==(const SessionFriendRequest&) const = default;
};

}  // namespace velto
