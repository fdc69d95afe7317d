#pragma once
// A social login linked to the account, as the service lists it; linking one answers the same
// record without the provider.
#include "platform/src/json.h"

#include <QList>
#include <QString>
#include <optional>

namespace velto {

struct SocialLogin {
    QString provider;
    std::optional<qint64> id;
    std::optional<QString> email;

    // None unless an object with a text "provider".
    static std::optional<SocialLogin> fromJson(const Json& value);
};

struct LinkedSocial {
    std::optional<QString> email;
    std::optional<qint64> id;
};

}  // namespace velto
