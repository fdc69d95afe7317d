#pragma once
// This device's battery: its level and whether it charges, read from the system, and a signal
// when the charging state or the level moves. A computer without a battery reads none, and then
// nothing is reported or shared.
#include <QObject>
#include <QString>
#include <memory>
#include <optional>

namespace velto {

class Timer;

enum class PowerState { charging, full, discharging, notCharging, unknown };

struct BatteryReading {
    int level = 0;  // percent, as the system gives it (not yet clamped)
    PowerState state = PowerState::unknown;

    bool charging() const { return state == PowerState::charging || state == PowerState::full; }
    bool operator==(const BatteryReading&) const = default;
};

class BatteryState : public QObject {
    Q_OBJECT
public:
    ~BatteryState() override;
    // The system's batteries, watched from the first use on.
    static BatteryState& instance();

    // None when there is no battery or its state is unknown.
    virtual std::optional<BatteryReading> read() const = 0;

signals:
    void changed();

protected:
    BatteryState() = default;
};

// The batteries under a power-supply folder (/sys/class/power_supply on Linux): the first entry
// of type "Battery" with a readable capacity. The system tells of no changes there, so a reading
// every 60 s on the project clock stands in for them.
class PowerSupplyBattery : public BatteryState {
    Q_OBJECT
public:
    explicit PowerSupplyBattery(QString folder = QStringLiteral("/sys/class/power_supply"));
    ~PowerSupplyBattery() override;

    std::optional<BatteryReading> read() const override;

private:
    void look();

    QString folder_;
    std::optional<BatteryReading> last_;
    std::unique_ptr<Timer> watch_;
};

}  // namespace velto
