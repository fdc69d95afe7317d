#pragma once
// This device's battery: its level and whether it charges, read from the system, and a signal
// when the charging state or the level moves. UPower on the system bus gives them where it runs
// (its display device, with its own change signals); without it the power-supply folder is
// read. A computer without a battery reads none, and then nothing is reported or shared.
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

    // None when there is no battery; a known level may come with an unknown state.
    virtual std::optional<BatteryReading> read() const = 0;

signals:
    void changed();

protected:
    BatteryState() = default;
};

// The batteries under a power-supply folder (/sys/class/power_supply on Linux): every entry of
// type "Battery" with a readable level, except those of attached devices (scope "Device"). The
// level is their mean weighted by each one's full energy (or charge), or the plain mean of their
// percentages when one of them tells neither. The system tells of no changes there, so a reading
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

// UPower's display device (the batteries taken together), kept up to date by its
// PropertiesChanged signal. Not present means no battery.
class UPowerBattery : public BatteryState {
    Q_OBJECT
public:
    UPowerBattery();
    ~UPowerBattery() override;

    // Whether UPower is on the system bus (running, or started on demand).
    static bool available();

    std::optional<BatteryReading> read() const override { return last_; }

private slots:
    void look();

private:
    std::optional<BatteryReading> last_;
};

}  // namespace velto
