#pragma once
// The member's own profile as GET "/api/user" gives it. The profile screens show it and keep
// it as the per-account document "profile" (toJson, read back with fromJson).
#include "account/src/services/account_password.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

struct ServerProfile {
    std::optional<QString> publicHandle;
    std::optional<QString> publicNickname;
    QList<AccountPassword> passwords;
    bool pictureSet = false;
    std::optional<QString> email1;
    std::optional<QString> phone1;
    std::optional<QString> question1;
    bool phoneVerified = false;
    bool emailVerified = false;
    std::optional<int> preferredColour;  // 0 to 15
    QString pictureVisibility = QStringLiteral("everyone");
    QString lastOnlineVisibility = QStringLiteral("zavevid");
    QString deviceOnlineVisibility = QStringLiteral("zavevid");
    bool routeZavevidBroadcasts = false;
    bool isModerator = false;

    // Never fails: anything but an object reads as the empty profile.
    static ServerProfile fromJson(const Json& value);
    Json toJson() const;
};

}  // namespace velto
