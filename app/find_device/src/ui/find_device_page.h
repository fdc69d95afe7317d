#pragma once
// "Find Your Device": the member's own devices, or during a locate session a friend's. The
// devices are listed newest seen first and filtered by how long ago they were seen; each ticked
// device opens its card with its facts, its small map and its commands; the ticked devices that
// have a place share the big map. Commands are followed to their end and leave notes on the
// card; listening fetches and plays a device's clips as they become ready. In a friend's
// session nothing tells where their devices are.
#include "find_device/src/find_records.h"
#include "find_device/src/locate_zavevid.h"
#include "find_device/src/ui/find_device_services.h"
#include "find_device/src/ui/find_device_words.h"
#include "find_device/src/ui/find_sections.h"
#include "toolkit_core/src/timestamp.h"
#include "ui/src/page_frame.h"

#include <QByteArray>
#include <QHash>
#include <QPointer>
#include <QSet>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QStackedWidget;

namespace velto {

class MediaPlayer;
class WidgetTimer;

class FindDevicePage : public PageFrame {
    Q_OBJECT
public:
    static inline const QString ownTitle = QStringLiteral("Find Your Device");
    static inline const QString seenDaysKey = QStringLiteral("velto_find_device.seen_days");
    static inline const QString loudPingVolumeKey = QStringLiteral("velto_find_device.loud_ping_volume");
    static constexpr std::chrono::milliseconds followEvery{1500};
    static constexpr std::chrono::milliseconds pollEvery{2000};
    static constexpr std::chrono::seconds playAtMost{20};
    static constexpr int photosKept = 4;
    static constexpr int notesKept = 3;

    FindDevicePage(FindDeviceServices services, QString title, bool friendsSwitch, std::optional<LocateRequest> session,
                   QWidget* parent = nullptr);
    ~FindDevicePage() override;

    // Pushes the page for the member's own devices, or for a friend's in that session.
    static QCoro::Task<> openOwn(const QWidget* context, FindDeviceServices services = FindDeviceServices::app());
    static QCoro::Task<> openSession(const QWidget* context, LocateRequest session, FindDeviceServices services = FindDeviceServices::app());

    const std::optional<QList<FoundDevice>>& devices() const { return devices_; }
    const QSet<qint64>& ticked() const { return ticked_; }
    int seenDays() const { return seenDays_; }
    bool ownDevices() const { return !session_; }
    // The notes of a device's card, newest first.
    QList<find_words::Note> notesOf(qint64 deviceId) const;
    int photosOf(qint64 deviceId) const;
    // The devices again, as a pull on the list asks.
    QCoro::Task<> load();
    void toggle(qint64 deviceId);
    void setSeenDays(int days);

private:
    struct DevicePhoto {
        QByteArray bytes;
        bool back = false;
        Timestamp receivedAt;
    };
    struct DeviceClip {
        QByteArray bytes;
        qint64 seq = 0;
        Timestamp receivedAt;
        QString path;  // where the clip was written to be played
    };
    struct DeviceState {
        std::optional<FindAsk> current;
        QPointer<WidgetTimer> follow;
        bool pinging = false;
        bool sending = false;  // a command is on its way to the service
        bool cantReach = false;
        QList<find_words::Note> notes;
        std::optional<QString> address;
        std::optional<QString> addressKey;
        bool mapOpen = false;
        QList<DevicePhoto> photos;
        std::optional<FindAsk> listenAsk;
        QPointer<WidgetTimer> poll;
        qint64 lastSeq = -1;
        int clipCount = 0;
        std::optional<Timestamp> listenStarted;
        QList<QString> playQueue;  // files of clips waiting to be played
        std::unique_ptr<MediaPlayer> queuePlayer;
        bool playing = false;
        QList<DeviceClip> clips;
        std::unique_ptr<MediaPlayer> replayPlayer;
        std::optional<qint64> replaying;
        bool photoWaitNoted = false;
        std::optional<Timestamp> askedAt;

        bool listening() const { return listenAsk && !listenAsk->over(); }
        bool busy() const { return current && !current->over() && !photoWaitNoted; }
    };

    DeviceState& of(qint64 deviceId);
    std::optional<FoundDevice> deviceById(qint64 deviceId) const;
    QString titleOf(qint64 deviceId) const;
    void note(qint64 deviceId, const QString& text, bool ok);
    bool stillShown() const;

    // Shell and list (find_device_page.cpp).
    void buildShell(bool friendsSwitch);
    void showSide(bool friends);
    void redraw();
    void tick();
    void loadDays();
    void lookUpAddress(const FoundDevice& device);
    QWidget* seenCard(QWidget* parent);
    QWidget* deviceRow(const FoundDevice& device, QWidget* parent);
    std::vector<FindSection> cardSections(const FoundDevice& device);
    QWidget* mapFold(const FoundDevice& device, QWidget* parent);
    QWidget* facts(const FoundDevice& device, QWidget* parent);
    QWidget* notesView(qint64 deviceId, QWidget* parent);
    QWidget* bigMap(const QList<FoundDevice>& placed, QWidget* parent);
    QWidget* sessionBanner(QWidget* parent);
    QWidget* footnote(QWidget* parent);
    QCoro::Task<QList<FoundDevice>> devicesNow();
    QCoro::Task<FindAsk> askNow(qint64 deviceId, QString command, std::optional<double> volume, bool wait);
    QCoro::Task<FindAsk> followNow(qint64 askId);

    // Commands (find_device_commands.cpp).
    QStringList areaShows(const FoundDevice& device);
    QWidget* commandArea(const FoundDevice& device, QWidget* parent);
    QWidget* buttons(const FoundDevice& device, QWidget* parent);
    QWidget* ringing(const FoundDevice& device, QWidget* parent);
    QWidget* cantReach(const FoundDevice& device, QWidget* parent);
    QWidget* photoStrip(qint64 deviceId, QWidget* parent);
    QCoro::Task<> send(qint64 deviceId, QString command, std::optional<double> volume = std::nullopt, bool wait = false);
    void follow(qint64 deviceId, qint64 askId);
    QCoro::Task<> followTick(qint64 deviceId, qint64 askId);
    void ended(qint64 deviceId, const FindAsk& ask);
    QCoro::Task<> fetchPhoto(qint64 deviceId, qint64 askId, bool back);
    QCoro::Task<> openPhoto(DevicePhoto photo);
    QCoro::Task<> loudPing(qint64 deviceId);
    QCoro::Task<> ping(qint64 deviceId);
    QCoro::Task<std::optional<std::chrono::milliseconds>> friendPing(qint64 deviceId);
    void run(const QString& area, std::function<QCoro::Task<>()> work);

    // Listening (find_device_listening.cpp).
    QWidget* listeningPanel(const FoundDevice& device, QWidget* parent);
    QWidget* clipStrip(qint64 deviceId, QWidget* parent);
    QCoro::Task<> startListen(qint64 deviceId);
    void pollListen(qint64 deviceId, qint64 askId);
    QCoro::Task<> pollTick(qint64 deviceId, qint64 askId);
    void endListen(qint64 deviceId, const FindAsk& ask);
    QCoro::Task<> playNext(qint64 deviceId);
    QCoro::Task<> stopListen(qint64 deviceId);
    QCoro::Task<> playClip(qint64 deviceId, DeviceClip clip);
    void disposeListen(DeviceState& state);
    QString writeClip(qint64 deviceId, qint64 seq, const QByteArray& bytes);

    FindDeviceServices services_;
    std::optional<LocateRequest> session_;
    std::optional<QList<FoundDevice>> devices_;
    std::optional<QString> loadError_;
    QSet<qint64> ticked_;
    bool firstPickDone_ = false;
    std::map<qint64, std::unique_ptr<DeviceState>> states_;
    WidgetTimer* ticker_ = nullptr;
    int seenDays_ = 7;
    bool friendsPane_ = false;
    QStringList clipFiles_;

    QStackedWidget* sides_ = nullptr;
    QWidget* pane_ = nullptr;
    QStackedWidget* bodyStates_ = nullptr;
    QWidget* waiting_ = nullptr;
    FindSections* column_ = nullptr;
    FindSections* deviceList_ = nullptr;
    QWidget* listCard_ = nullptr;
};

}  // namespace velto
