#pragma once
// Silent online checks ("Check if online"): pinging a friend's device from their chat and
// showing when it answered, pinging one of the member's own devices so that it reports in to
// find-device, and answering pings by themselves, while the app runs (the chat engine's takers)
// and from a background push. A nonce is answered once, however often its ping arrives.
#include "account/src/services/device_account.h"
#include "platform/src/json.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timestamp.h"

#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class MessageKeys;
class MessageService;
class Preferences;
class VeltoChat;
struct ServerMessage;

// What the pings need of the app around them.
class SecretPingsHost {
public:
    // The signed-in account, none when signed out.
    virtual std::optional<DeviceAccount> account() = 0;
    // A service client of its own (10 s time-out) for pings outside the engine.
    virtual std::unique_ptr<ApiClient> ownClient() = 0;
    // What a background push needs before the app has loaded: this install's device id, the
    // stored account, and the stored appear-offline answer (account id, member id).
    virtual QCoro::Task<> loadDeviceId() = 0;
    virtual QCoro::Task<std::optional<DeviceAccount>> storedAccount() = 0;
    virtual QCoro::Task<bool> hiddenStored(qint64 accountId, qint64 userId) = 0;

protected:
    ~SecretPingsHost() = default;
};

class VeltoSecretPings {
public:
    static inline const QString answeredKey = QStringLiteral("velto_chat.secret_pings_answered");
    static constexpr qsizetype answeredKept = 50;

    struct Setup {
        VeltoChat* chat = nullptr;
        Preferences* prefs = nullptr;
        // Seals and opens for the service clients of its own.
        MessageKeys* keys = nullptr;
    };

    // The host outlives the pings.
    VeltoSecretPings(Setup setup, SecretPingsHost& host);
    static VeltoSecretPings& instance();

    // Hook slots set at start-up: a friend's device answered (user id, the answer's extras);
    // the extras of this device's answer for an asker; how this device reports in when one of
    // the member's own devices pinged it (with the device token).
    struct Hooks {
        std::function<void(qint64 userId, const Json& extras)> onAnswer;
        std::function<Json(qint64 userId)> batteryAnswer;
        std::function<QCoro::Task<>(QString deviceToken)> ownPingAnswer;
        VELTO_HOOK_FIELDS(onAnswer, batteryAnswer, ownPingAnswer)
    };
    static inline Hooks hooks;

    // None when sent, else the sentence for the member.
    QCoro::Task<std::optional<QString>> send(QString chatKey, qint64 userId);
    QCoro::Task<std::optional<QString>> sendToOwn(qint64 deviceId);
    // The engine's takers of control lines from others and from own devices.
    bool take(const ServerMessage& message);
    bool takeOwn(const ServerMessage& message);
    // True when the push was a silent ping or answer and needs nothing more.
    QCoro::Task<bool> answerFromPush(Json data);

private:
    QCoro::Task<> answer(qint64 userId, QString nonce, QString token, MessageService& via,
                         std::function<Json(qint64)> extrasHook);
    QCoro::Task<> answerOwn(QString nonce, QString token, std::function<QCoro::Task<>(QString)> hook);
    bool firstTime(const QString& nonce);
    QString token() const;

    Setup setup_;
    SecretPingsHost& host_;
    // The nonces of pings whose send is still waiting for the service, with when their answer
    // came: a friend's phone may answer before the ping's line is there.
    QHash<QString, std::optional<Timestamp>> asking_;
};

}  // namespace velto
