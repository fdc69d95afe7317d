#pragma once
// The group records that the chat engine and the group screens read: a group with its members,
// an open invitation, who received and read one group message, and the three group kinds.
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QList>
#include <optional>

namespace velto {

class GroupKind {
public:
    static const QString open;           // "open"
    static const QString moderated;      // "moderated"
    static const QString announcements;  // "announcements"
    // The value when it is one of the three kinds, else "open".
    static QString of(const Json& value);
};

struct GroupMember {
    qint64 userId = 0;
    std::optional<QString> publicNickname{};
    std::optional<QString> publicPin{};
    QString role = QStringLiteral("member");    // "admin" or "member"
    QString status = QStringLiteral("member");  // "invited" or "member"
    bool owner = false;

    // None unless the user id is above 0.
    static std::optional<GroupMember> fromJson(const Json& value);
};

struct GroupInfo {
    qint64 id = 0;
    QString name{};
    QString kind = GroupKind::open;
    std::optional<QString> welcome{};
    std::optional<QString> pictureHash{};
    QString role = QStringLiteral("member");
    bool owner = false;
    qint64 memberCount = 0;
    QList<GroupMember> members{};

    // None unless the id is above 0.
    static std::optional<GroupInfo> fromJson(const Json& value);
    bool iAmStaff() const { return role == QLatin1String("admin") || owner; }
};

struct GroupInvitation {
    qint64 groupId = 0;
    QString name{};
    qint64 memberCount = 0;

    static std::optional<GroupInvitation> fromJson(const Json& value);
};

struct GroupMessageInfo {
    struct Member {
        qint64 userId = 0;
        std::optional<QString> publicNickname{};
        std::optional<QString> publicPin{};
        std::optional<Timestamp> deliveredAt{};
        std::optional<Timestamp> readAt{};
    };
    Timestamp sentAt{};
    QList<Member> members{};

    // None unless the answer's "groupId" is at least 1.
    static std::optional<GroupMessageInfo> fromJson(const Json& value);
};

namespace groupjson {
// A text that is not blank after trimming (kept untrimmed), else none.
std::optional<QString> text(const Json& object, std::string_view key);
// An integer as it is, another number truncated, a decimal text parsed; else 0.
qint64 integer(const Json& object, std::string_view key);
}  // namespace groupjson

}  // namespace velto
