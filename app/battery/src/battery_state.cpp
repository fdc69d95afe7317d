/*
 * Turns what the system tells about its batteries into one reading of level and state, by one of
 * two sources. PowerSupplyBattery reads the files afresh at every read() and polls to notice
 * changes, while UPowerBattery asks over D-Bus and hands out the reading it kept. instance() picks
 * the source once. In both, look() compares the new reading with last_ and emits changed() only
 * when they differ.
 */
#include "battery/src/battery_state.h"

#include "toolkit_core/src/timers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

// A file that cannot be opened gives the same empty string as an empty one, so callers treat a
// missing attribute as one that says nothing.
QString firstLine(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

const QString kUPower = QStringLiteral("org.freedesktop.UPower");
const QString kDisplayDevice = QStringLiteral("/org/freedesktop/UPower/devices/DisplayDevice");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

std::optional<double> numberIn(const QString& path) {
    bool number = false;
    const double value = firstLine(path).toDouble(&number);
    if (!number || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A level from the system as a whole percent, clamped to 0..100; none when it is no number.
std::optional<int> percentOf(double level) {
    if (!std::isfinite(level)) return std::nullopt;
    // Clamping comes before rounding, so the result fits an int however large the input: 104.6
    // gives 100 and 79.5 gives 80.
    return int(std::lround(std::clamp(level, 0.0, 100.0)));
}

// Several batteries' states as one: any charging charges the whole, any discharging drains it.
PowerState together(const std::vector<PowerState>& states) {
    // The order of this list is the order of precedence: one battery charging beside one
    // discharging gives charging.
    for (const PowerState wanted : {PowerState::charging, PowerState::discharging, PowerState::notCharging})
        if (std::find(states.begin(), states.end(), wanted) != states.end()) return wanted;
    if (!states.empty() && std::all_of(states.begin(), states.end(), [](PowerState s) { return s == PowerState::full; }))
        return PowerState::full;
    // Reached when full stands only beside unknown states: the whole cannot be called full, but
    // nothing is known to charge or drain either.
    if (std::find(states.begin(), states.end(), PowerState::full) != states.end()) return PowerState::notCharging;
    return PowerState::unknown;
}

PowerState upowerStateOf(uint state) {
    switch (state) {
    case 1: return PowerState::charging;
    case 2:
    case 3: return PowerState::discharging;  // discharging, empty
    case 4: return PowerState::full;
    case 5:
    case 6: return PowerState::notCharging;  // waiting to charge or to discharge
    default: return PowerState::unknown;
    }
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
    // The choice is made at the first call and holds for the life of the process, even if UPower
    // appears or goes away later.
    static BatteryState* shared =
        UPowerBattery::available() ? static_cast<BatteryState*>(new UPowerBattery()) : new PowerSupplyBattery();
    return *shared;
}

PowerSupplyBattery::PowerSupplyBattery(QString folder) : folder_(std::move(folder)) {
    // Read before the timer starts, so the first turn compares with a real reading and does not
    // announce the starting level as a change.
    last_ = read();
    watch_ = std::make_unique<Timer>(Timer::periodic(std::chrono::seconds(60), [this] { look(); }, this));
}

PowerSupplyBattery::~PowerSupplyBattery() = default;

std::optional<BatteryReading> PowerSupplyBattery::read() const {
    const QDir folder(folder_);
    std::vector<PowerState> states;
    double sum = 0;
    double weighted = 0;
    double weights = 0;
    bool everyWeighed = true;
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir supply(folder.filePath(name));
        if (firstLine(supply.filePath(QStringLiteral("type"))) != QLatin1String("Battery")) continue;
        if (firstLine(supply.filePath(QStringLiteral("scope"))) == QLatin1String("Device")) continue;
        const std::optional<double> level = numberIn(supply.filePath(QStringLiteral("capacity")));
        if (!level) continue;
        std::optional<double> full = numberIn(supply.filePath(QStringLiteral("energy_full")));
        if (!full) full = numberIn(supply.filePath(QStringLiteral("charge_full")));
        if (full && *full > 0) {
            weighted += *level * *full;
            weights += *full;
        } else {
            // One battery without a usable full value switches the whole result to the plain mean,
            // since its share of the total is unknown.
            everyWeighed = false;
        }
        sum += *level;
        states.push_back(stateOf(firstLine(supply.filePath(QStringLiteral("status")))));
    }
    // This must come before the division: with no battery found everyWeighed is still true and
    // weights is 0.
    if (states.empty()) return std::nullopt;
    // Batteries at 40 % with a full value of 50 and at 80 % with 10 give (2000 + 800) / 60, so 47;
    // the plain mean would be 60.
    const std::optional<int> level = percentOf(everyWeighed ? weighted / weights : sum / double(states.size()));
    if (!level) return std::nullopt;
    return BatteryReading{*level, together(states)};
}

void PowerSupplyBattery::look() {
    const std::optional<BatteryReading> now = read();
    if (now == last_) return;
    last_ = now;
    emit changed();
}

bool UPowerBattery::available() {
    QDBusConnectionInterface* bus = QDBusConnection::systemBus().interface();
    // There is no interface object when the system bus cannot be reached, and the power-supply
    // folder is used then.
    if (!bus) return false;
    return bus->isServiceRegistered(kUPower).value() || bus->activatableServiceNames().value().contains(kUPower);
}

UPowerBattery::UPowerBattery() {
    // Subscribed before the first look(), so a change between the two is not missed. The slot
    // takes none of the signal's arguments and asks for all properties again.
    QDBusConnection::systemBus().connect(kUPower, kDisplayDevice, kProperties, QStringLiteral("PropertiesChanged"), this,
                                         SLOT(look()));
    look();
}

UPowerBattery::~UPowerBattery() = default;

void UPowerBattery::look() {
    QDBusMessage ask = QDBusMessage::createMethodCall(kUPower, kDisplayDevice, kProperties, QStringLiteral("GetAll"));
    ask.setArguments({QStringLiteral("org.freedesktop.UPower.Device")});
    // This call blocks the calling thread until the reply or an error arrives. An error leaves the
    // reading empty, just as an absent battery does.
    const QDBusReply<QVariantMap> reply = QDBusConnection::systemBus().call(ask);
    std::optional<BatteryReading> now;
    if (reply.isValid() && reply.value().value(QStringLiteral("IsPresent")).toBool()) {
        bool number = false;
        const double level = reply.value().value(QStringLiteral("Percentage")).toDouble(&number);
        if (const std::optional<int> percent = number ? percentOf(level) : std::nullopt)
            now = BatteryReading{*percent, upowerStateOf(reply.value().value(QStringLiteral("State")).toUInt())};
    }
    if (now == last_) return;
    // Stored before the signal goes out, because read() returns last_ and a listener that calls it
    // must get the new reading.
    last_ = now;
    emit changed();
}

}  // namespace velto
