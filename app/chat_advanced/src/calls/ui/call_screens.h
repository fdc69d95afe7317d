#pragma once
// What the call screens reach of the rest of the app: the call engine, the appear-online
// question, the chats (a chat's friend, sending a line, removing one here) and the member's
// nickname; and the slots that later parts fill (how the last call connected, voicemail, the
// way to a member). Tests put their own sources in place.
#include "chat_advanced/src/calls/call_route.h"
#include "toolkit_core/src/hooks.h"

#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class VeltoCalls;

// How the last call to a member connected, and whether a check of the way runs now.
struct CallRouteFacts {
    std::optional<CallRoute> route{};
    bool checking = false;
};

// The chat a call action or a call line belongs to.
struct CallChat {
    qint64 userId = 0;   // the friend, 0 without one
    qint64 groupId = 0;  // above 0 for a group chat
    QString name;        // the chat's name
};

struct CallScreens {
    struct Hooks {
        std::function<CallRouteFacts(qint64 userId)> routeOf;
        // Records and sends a voice note to the member; no voicemail is offered while it is empty.
        std::function<QCoro::Task<>(const QWidget* context, qint64 userId)> leaveVoicemail;
        // Finds the way to a member before a call, without waiting (it decides whether a check is due).
        std::function<void(qint64 userId)> probeRoute;
        // Calls `then` whenever what routeOf answers may have changed, while `owner` lives.
        std::function<void(QObject* owner, std::function<void()> then)> onRouteChange;
        VELTO_HOOK_FIELDS(routeOf, leaveVoicemail, probeRoute, onRouteChange)
    };
    static inline Hooks hooks;

    struct Sources {
        std::function<VeltoCalls&()> calls;
        // True when `action` ("answer", "reply", "call them") may go ahead towards the member.
        std::function<QCoro::Task<bool>(const QWidget* context, qint64 userId, QString action, QString name)>
            appearOnlineFirst;
        std::function<QCoro::Task<>(qint64 userId, QString text)> sendText;
        std::function<std::optional<CallChat>(const QString& chatKey)> chat;
        std::function<void(const QString& chatKey, const QString& lineId)> removeHere;
        std::function<std::optional<QString>()> nickname;
        // The app's: the engine singleton, the chat engine and the account.
        static Sources app();
    };
    static Sources& sources();
    static VeltoCalls& calls() { return sources().calls(); }
};

}  // namespace velto
