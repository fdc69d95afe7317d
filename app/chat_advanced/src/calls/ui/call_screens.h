#pragma once
// What the call screens reach of the rest of the app: the call engine, the appear-online
// question, the chats (a chat's friend, sending a line, removing one here) and the member's
// nickname; and the slots that later parts fill (how the last call connected, voicemail, the
// way to a member). Tests put their own host in place.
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

// What the call screens reach of the rest of the app.
class CallScreenHost {
public:
    virtual VeltoCalls& calls() = 0;
    // True when `action` ("answer", "reply", "call them") may go ahead towards the member.
    virtual QCoro::Task<bool> appearOnlineFirst(const QWidget* context, qint64 userId, QString action, QString name) = 0;
    virtual QCoro::Task<> sendText(qint64 userId, QString text) = 0;
    virtual std::optional<CallChat> chat(const QString& chatKey) const = 0;
    virtual void removeHere(const QString& chatKey, const QString& lineId) = 0;
    virtual std::optional<QString> nickname() const = 0;

protected:
    ~CallScreenHost() = default;
};

// The app's: the engine singleton, the chat engine and the account. A test derives from it to
// put its own engine or answers in place.
class AppCallScreenHost : public CallScreenHost {
public:
    virtual ~AppCallScreenHost() = default;

    VeltoCalls& calls() override;
    QCoro::Task<bool> appearOnlineFirst(const QWidget* context, qint64 userId, QString action, QString name) override;
    QCoro::Task<> sendText(qint64 userId, QString text) override;
    std::optional<CallChat> chat(const QString& chatKey) const override;
    void removeHere(const QString& chatKey, const QString& lineId) override;
    std::optional<QString> nickname() const override;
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

    // What the screens read: the app's, unless a test put its own in place (it outlives its
    // use); none puts the app's back.
    static CallScreenHost& host();
    static void use(CallScreenHost* host);
    static VeltoCalls& calls() { return host().calls(); }
};

}  // namespace velto
