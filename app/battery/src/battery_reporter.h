#pragma once
// Sends this device's battery level to the service while anybody may see it: at start, every
// 300 s, when the battery changes and on each return to the foreground; an unchanged level goes
// again only after 600 s. Runs once for the whole process and never stops.
#include "toolkit_core/src/timestamp.h"

#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace velto {

class ApiClient;
class AppLifecycle;
class BatteryShares;
class BatteryState;
class Preferences;
class Timer;
class VeltoAccount;
enum class AppLifecycleState;

class BatteryReporter : public QObject {
    Q_OBJECT
public:
    struct Services {
        VeltoAccount& account;
        BatteryShares& shares;
        BatteryState& battery;
        Preferences& prefs;
        AppLifecycle& lifecycle;
    };
    struct Report {
        int percent = 0;
        bool charging = false;
        Timestamp at;
    };

    BatteryReporter(Services services, std::unique_ptr<ApiClient> api);
    ~BatteryReporter() override;
    static BatteryReporter& instance();

    bool started() const { return started_; }
    // Whether the member's own other devices see it too; set outside the app only.
    bool shareWithSelf() const { return shareWithSelf_; }
    // The last report the service took, none before the first.
    const std::optional<Report>& lastReport() const { return last_; }

    // Once per process; later calls do nothing.
    void start();
    // One attempt; failures end in a debug line.
    QCoro::Task<> report(bool force = false);
    void lifecycleChanged(AppLifecycleState state);

signals:
    void changed();

private:
    void reportLater(bool force);
    QCoro::Task<> loadThenReport();
    QString token() const;

    Services services_;
    std::unique_ptr<ApiClient> api_;
    bool started_ = false;
    bool shareWithSelf_ = false;
    std::optional<Report> last_;
    bool toldNoReading_ = false;  // the missing reading is said once, until one comes
    std::unique_ptr<Timer> every_;
};

}  // namespace velto
