/*
 * Gives fixed answers to the battery questions and decides from them whether transcribing may go
 * on, asking for the level first and for the background restriction only if the level does not
 * settle it.
 */
#include "battery/src/battery_saver.h"

namespace velto {

QCoro::Task<std::optional<int>> BatterySaver::level() { co_return std::nullopt; }

QCoro::Task<std::optional<bool>> BatterySaver::unrestricted() { co_return std::nullopt; }

QString BatterySaver::unrestrictedSteps(bool backgroundOff) {
    return QString(backgroundOff ? QStringLiteral("Background use is off") : QStringLiteral("Battery is set to Optimized")) +
           QStringLiteral(", so Android may hold the app back while it is put away. Tap Open battery settings, then App "
                          "battery usage (or Battery), then tap the words \"Allow background usage\" (not the switch "
                          "beside them) and choose Unrestricted.");
}

QCoro::Task<bool> BatteryCheck::allowsTranscribing() {
    const std::optional<int> level = co_await BatterySaver::level();
    // A level of 10 ends here with true, while 9 goes on to the second question, where an empty
    // answer counts as restricted.
    if (!level || *level > 9) co_return true;
    co_return (co_await BatterySaver::unrestricted()).value_or(false);
}

}  // namespace velto
