#pragma once
// "Find my devices": the owner's side lists the member's devices, sends a command to one,
// follows it to its end and fetches the photo and clips it made, and pings an own device
// silently; the answering side tells the service what this device answers, answers pushed
// commands once per id, reports in when an own device pinged it, and swallows the chat's
// find-device control lines. This platform has no pushes and no find-device channel handler:
// it offers no commands and never reports its place on its own.
#include "account/src/services/device_account.h"
#include "find_device/src/find_records.h"
#include "platform/src/json.h"
#include "toolkit_core/src/timestamp.h"

#include <QByteArray>
#include <QObject>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class AppLifecycle;
class GeolocationSource;
class Preferences;
enum class AppLifecycleState;

// An extension for pushed command kinds beyond the built-in ones; none in this program.
struct FindAnswerer {
    QString kind;
};

// What the service needs of the app around it.
class FindDeviceHost {
public:
    // The signed-in account, none when signed out.
    virtual std::optional<DeviceAccount> account() = 0;
    // A fresh service client (10 s) for the answers that run outside the signed-in app.
    virtual std::unique_ptr<ApiClient> ownClient() = 0;
    // What a background push needs before anything has loaded.
    virtual QCoro::Task<> loadDeviceId() = 0;
    virtual QCoro::Task<std::optional<DeviceAccount>> storedAccount() = 0;
    // Sends a silent ping to one of the member's own devices; the sentence when it failed.
    virtual QCoro::Task<std::optional<QString>> sendToOwn(qint64 deviceId) = 0;

protected:
    ~FindDeviceHost() = default;
};

class VeltoFindDevice : public QObject {
    Q_OBJECT
public:
    static inline const QString findKey = QStringLiteral("velto_find_device.find");
    static inline const QString ringKey = QStringLiteral("velto_find_device.ring");
    static inline const QString answeredKey = QStringLiteral("velto_find_device.answered");
    static constexpr qsizetype answeredKept = 50;
    static constexpr std::chrono::seconds silentPingWait{30};
    static constexpr std::chrono::milliseconds silentPingPoll{1500};

    struct Setup {
        Preferences* prefs = nullptr;
        AppLifecycle* lifecycle = nullptr;
        GeolocationSource* geolocation = nullptr;  // the app's when null
    };

    // The host outlives the service.
    VeltoFindDevice(Setup setup, FindDeviceHost& host, std::unique_ptr<ApiClient> client);
    ~VeltoFindDevice() override;
    static VeltoFindDevice& instance();

    static inline std::vector<FindAnswerer> answerers;

    bool findOn() const { return findOn_; }
    bool ringOn() const { return ringOn_; }
    // What this device answers for its owner: nothing on this platform.
    QStringList commands() const { return {}; }

    // The owner's side; service failures and malformed answers reach the caller.
    QCoro::Task<QList<FoundDevice>> devices();
    QCoro::Task<FindAsk> ask(qint64 deviceId, QString command, std::optional<double> volume = std::nullopt,
                             bool wait = false);
    QCoro::Task<FindAsk> follow(qint64 commandId);
    // The bytes when the service answered 200, else none.
    QCoro::Task<std::optional<QByteArray>> photo(qint64 commandId);
    QCoro::Task<std::optional<QByteArray>> recordingClip(qint64 commandId, qint64 seq);
    struct Recordings {
        bool over = false;
        QList<qint64> seqs;
    };
    // Never throws: a failure reads as not over, with nothing new.
    QCoro::Task<Recordings> recordingsReady(qint64 commandId, qint64 after);
    // How long the device took to show itself, none after 30 s; throws the ping's sentence as a
    // std::runtime_error when it could not be sent.
    QCoro::Task<std::optional<std::chrono::milliseconds>> silentPing(FoundDevice device);
    static void openDndAccess();

    // The payload of an owner command.
    static Json payloadFor(const QString& command, std::optional<double> volume, bool wait);

    // The answering side. Once per process, when a member is signed in: follows the app's
    // return to the front, loads the switches and tells the service what this device answers.
    // Start-up gives the chat engine its takers and the silent pings their own-ping answer.
    void start();
    QCoro::Task<> report();
    // The background push entry: false unless the push is a find-device command.
    QCoro::Task<bool> answerFromPush(Json data);
    // The foreground push entry.
    void pushed(Json data);
    // One of the member's own devices pinged this one: show the service that it is there.
    QCoro::Task<> answerOwnPing(QString deviceToken);
    // A chat line that is a find-device control line, never shown.
    static bool signal(const QString& text);

signals:
    void changed();

private:
    QCoro::Task<> answer(Json data, QString deviceToken, ApiClient& client);
    QCoro::Task<bool> followLead(QString kind, QString id, QString deviceToken, ApiClient& client);
    QCoro::Task<bool> take(ApiClient& client, QString deviceToken, QString id);
    QCoro::Task<Json> carryOut(QString kind, QString id, bool findOn, QString deviceToken, ApiClient& client);
    QCoro::Task<Json> ring(QString id);
    QCoro::Task<> postResult(ApiClient& client, const QString& token, const QString& id, Json body);
    QCoro::Task<std::optional<QString>> sendPlaceWith(ApiClient& client, QString token);
    QCoro::Task<> sendPlaceOnItsOwn(QString token);
    bool firstTime(const QString& id);
    QCoro::Task<> syncFind();
    QCoro::Task<> cameBack();
    void load();
    void lifecycleChanged(AppLifecycleState state);
    QString token() const;
    QCoro::Task<std::optional<QByteArray>> fetchBytes(QString path, QString area);

    Setup setup_;
    FindDeviceHost& host_;
    std::unique_ptr<ApiClient> client_;
    std::unique_ptr<ApiClient> bytesClient_;
    bool started_ = false;
    bool findOn_ = false;
    bool ringOn_ = true;
};

}  // namespace velto
