#pragma once
// "Find Your Device": the member's own devices, or during a locate session a friend's. The
// devices are listed newest seen first and filtered by how long ago they were seen; each ticked
// device opens its card with its facts, its small map, its commands (`FindDeviceCommands`) and
// its notes; the ticked devices that have a place share the big map. Listening to a device
// (`FindDeviceListening`) fetches and plays its clips as they become ready. In a friend's
// session nothing tells where their devices are.
#include "find_device/src/find_records.h"
#include "find_device/src/locate_zavevid.h"
#include "find_device/src/ui/find_card_host.h"
#include "find_device/src/ui/find_device_commands.h"
#include "find_device/src/ui/find_device_listening.h"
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

class WidgetTimer;

class FindDevicePage : public PageFrame, private FindCardHost {
    Q_OBJECT
public:
    static inline const QString ownTitle = QStringLiteral("Find Your Device");
    static inline const QString seenDaysKey = QStringLiteral("velto_find_device.seen_days");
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
    bool ownDevices() const override { return !session_; }
    // The notes of a device's card, newest first.
    QList<find_words::Note> notesOf(qint64 deviceId) const;
    int photosOf(qint64 deviceId) const { return commands_.photosOf(deviceId); }
    // The devices again, as a pull on the list asks.
    QCoro::Task<> load();
    void toggle(qint64 deviceId);
    void setSeenDays(int days);

private:
    struct DeviceState {
        QList<find_words::Note> notes;
        std::optional<QString> address;
        std::optional<QString> addressKey;
        bool mapOpen = false;
    };

    DeviceState& of(qint64 deviceId);
    // What the command area and the listening ask of the page.
    QWidget& page() override { return *this; }
    std::optional<FoundDevice> deviceById(qint64 deviceId) const override;
    QString titleOf(qint64 deviceId) const override;
    void note(qint64 deviceId, const QString& text, bool ok) override;
    void redraw() override;
    void reload() override;
    QCoro::Task<FindAsk> askNow(qint64 deviceId, QString command, std::optional<double> volume, bool wait) override;
    QCoro::Task<FindAsk> followNow(qint64 askId) override;
    bool stillShown() const;
    void run(const QString& area, std::function<QCoro::Task<>()> work);

    // Shell and list (find_device_page.cpp).
    void buildShell(bool friendsSwitch);
    void showSide(bool friends);
    void tick();
    // The page while the devices are not read yet, or could not be.
    void showWaiting();
    // The page's cards around the device list, and the list's rows and the ticked devices' cards.
    std::vector<FindSection> pageSections(Timestamp now);
    void showDevices(const QList<FoundDevice>& shown, Timestamp now);
    void loadDays();
    void lookUpAddress(const FoundDevice& device);
    QWidget* seenCard(QWidget* parent);
    QWidget* deviceRow(const FoundDevice& device, QWidget* parent);
    std::vector<FindSection> cardSections(const FoundDevice& device);
    QWidget* mapFold(const FoundDevice& device, QWidget* parent);
    QWidget* facts(const FoundDevice& device, QWidget* parent);
    QWidget* notesView(qint64 deviceId, QWidget* parent);
    QWidget* bigMap(const QList<FoundDevice>& placed, QWidget* parent);
    QWidget* footnote(QWidget* parent);
    QCoro::Task<QList<FoundDevice>> devicesNow();

    FindDeviceServices services_;
    std::optional<LocateRequest> session_;
    std::optional<QList<FoundDevice>> devices_;
    std::optional<QString> loadError_;
    QSet<qint64> ticked_;
    bool firstPickDone_ = false;
    std::map<qint64, std::unique_ptr<DeviceState>> states_;
    WidgetTimer* ticker_ = nullptr;
    FindDeviceListening listening_;
    FindDeviceCommands commands_;
    int seenDays_ = 7;
    bool friendsPane_ = false;

    QStackedWidget* sides_ = nullptr;
    QWidget* pane_ = nullptr;
    QStackedWidget* bodyStates_ = nullptr;
    QWidget* waiting_ = nullptr;
    FindSections* column_ = nullptr;
    FindSections* deviceList_ = nullptr;
    QWidget* listCard_ = nullptr;
};

}  // namespace velto
