#pragma once
// A named thread inside a conversation, the built-in thread ids every subsystem shares, and
// the tests that tell threads between the member's own devices.
#include "platform/src/json.h"

#include <QColor>
#include <optional>

namespace velto {

struct ChatThread {
    static const QString disappearing;   // "disappearing"
    static const QString system;         // "system"
    static const QString veltoLocate;    // "velto-locate"
    static const QString accountSecurity;  // "account-security"
    static const QString otherDevices;   // "other-devices"
    static const QString thisDeviceNote;

    QString id{};
    QString name{};

    Json toJson() const;
    // None unless "id" is a non-empty text and "name" a text.
    static std::optional<ChatThread> fromJson(const Json& value);
    // A steady colour made from the id.
    QColor colour() const;

    static bool betweenDevices(const QString& id);
    // Ids of older stores: "devices-<a>-<b>".
    static bool isOldDeviceThread(const QString& id);
    static bool isLocateKind(const Json& value);

    bool operator==(const ChatThread&) const = default;
};

}  // namespace velto
