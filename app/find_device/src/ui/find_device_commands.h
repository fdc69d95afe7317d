#pragma once
// The command area of a device card: the buttons, each command followed to its end and the note
// it leaves, the ringing panel, the loud-ping volume, the silent ping, the can't-reach panel and
// the photos a device sends back. "Listen" is sent from here and followed by the listening.
#include "find_device/src/find_records.h"
#include "find_device/src/ui/find_sections.h"
#include "toolkit_core/src/timestamp.h"

#include <QByteArray>
#include <QPointer>
#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class FindCardHost;
class FindDeviceListening;
class Preferences;
class VeltoFindDevice;
class WidgetTimer;

class FindDeviceCommands {
public:
    static inline const QString loudPingVolumeKey = QStringLiteral("velto_find_device.loud_ping_volume");
    static constexpr std::chrono::milliseconds followEvery{1500};
    static constexpr int photosKept = 4;

    FindDeviceCommands(FindCardHost& host, VeltoFindDevice& find, Preferences& prefs, FindDeviceListening& listening);
    // Stops following the commands still running.
    ~FindDeviceCommands();

    // The device card's command area, drawn again when what it shows changes.
    FindSection areaSection(const FoundDevice& device);
    // The photos the device sent back, when there are any.
    std::optional<FindSection> photoSection(qint64 deviceId);
    int photosOf(qint64 deviceId) const;
    // Whether a command is running on some device, so its card counts the time.
    bool anyRunning() const;

private:
    struct Photo {
        QByteArray bytes;
        bool back = false;
        Timestamp receivedAt;
    };
    struct State {
        std::optional<FindAsk> current;
        QPointer<WidgetTimer> follow;
        bool pinging = false;
        bool sending = false;  // a command is on its way to the service
        bool cantReach = false;
        QList<Photo> photos;
        bool photoWaitNoted = false;
        std::optional<Timestamp> askedAt;

        bool busy() const { return current && !current->over() && !photoWaitNoted; }
    };

    State& of(qint64 deviceId) { return states_[deviceId]; }
    QStringList areaShows(const FoundDevice& device);
    QWidget* commandArea(const FoundDevice& device, QWidget* parent);
    QWidget* buttons(const FoundDevice& device, QWidget* parent);
    QWidget* ringing(const FoundDevice& device, QWidget* parent);
    QWidget* cantReach(const FoundDevice& device, QWidget* parent);
    QWidget* photoStrip(qint64 deviceId, QWidget* parent);
    QCoro::Task<> send(qint64 deviceId, QString command, std::optional<double> volume = std::nullopt, bool wait = false);
    QCoro::Task<> startListen(qint64 deviceId);
    void follow(qint64 deviceId, qint64 askId);
    void ended(qint64 deviceId, const FindAsk& ask);
    QCoro::Task<> fetchPhoto(qint64 deviceId, qint64 askId, bool back);
    QCoro::Task<> openPhoto(Photo photo);
    QCoro::Task<> loudPing(qint64 deviceId);
    QCoro::Task<> ping(qint64 deviceId);
    QCoro::Task<std::optional<std::chrono::milliseconds>> friendPing(qint64 deviceId);
    void run(const QString& area, std::function<QCoro::Task<>()> work);

    FindCardHost& host_;
    QWidget& page_;
    VeltoFindDevice& find_;
    Preferences& prefs_;
    FindDeviceListening& listening_;
    std::map<qint64, State> states_;
};

}  // namespace velto
