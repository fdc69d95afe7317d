#include "battery/src/battery_state.h"

#include "toolkit_core/src/timers.h"

#include <QDir>
#include <QFile>

namespace velto {

namespace {

QString firstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

PowerState stateOf(const QString& status) {
    if (status == QLatin1String("Charging")) return PowerState::charging;
    if (status == QLatin1String("Full")) return PowerState::full;
    if (status == QLatin1String("Discharging")) return PowerState::discharging;
    if (status == QLatin1String("Not charging")) return PowerState::notCharging;
    return PowerState::unknown;
}

}  // namespace

BatteryState::~BatteryState() = default;

BatteryState& BatteryState::instance() {
    static PowerSupplyBattery* shared = new PowerSupplyBattery();
    return *shared;
}

PowerSupplyBattery::PowerSupplyBattery(QString folder) : folder_(std::move(folder)) {
    last_ = read();
    watch_ = std::make_unique<Timer>(Timer::periodic(std::chrono::seconds(60), [this] { look(); }, this));
}

PowerSupplyBattery::~PowerSupplyBattery() = default;

std::optional<BatteryReading> PowerSupplyBattery::read() const {
    const QDir folder(folder_);
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QString supply = folder.filePath(name);
        if (firstLine(supply + QStringLiteral("/type")) != QLatin1String("Battery")) continue;
        bool number = false;
        const int level = firstLine(supply + QStringLiteral("/capacity")).toInt(&number);
        if (!number) continue;
        const PowerState state = stateOf(firstLine(supply + QStringLiteral("/status")));
        if (state == PowerState::unknown) return std::nullopt;
        return BatteryReading{level, state};
    }
    return std::nullopt;
}

void PowerSupplyBattery::look() {
    const std::optional<BatteryReading> now = read();
    if (now == last_) return;
    last_ = now;
    emit changed();
}

}  // namespace velto
