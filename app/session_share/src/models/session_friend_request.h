#pragma once
// A request to be friends that another device sent in a session, as the member answers it, and
// the answer to one this device sent.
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

    // The identity the friendship is recorded under: the number, else the device key.
    QString key() const { return number.isEmpty() ? deviceKey : number; }

    bool operator==(const SessionFriendRequest&) const = default;
};

struct SessionFriendReply {
    QString name{};
    bool accepted = false;
    QString number{};
    QString deviceKey{};
    qint64 userId = 0;

    QString key() const { return number.isEmpty() ? deviceKey : number; }

    bool operator==(const SessionFriendReply&) const = default;
};

}  // namespace velto
