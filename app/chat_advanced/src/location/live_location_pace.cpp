/*
 * Holds one optional pace and falls back to a speed table when it is empty. `load` and `choose`
 * both check against `allowed`, so a stored or chosen pace outside that list never takes effect.
 */
#include "chat_advanced/src/location/live_location_pace.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"

#include <algorithm>

namespace velto {

using std::chrono::seconds;

LiveLocationPace::LiveLocationPace(Preferences* preferences, QObject* parent)
    : Listenable(parent), preferences_(preferences) {}

LiveLocationPace& LiveLocationPace::instance() {
    static LiveLocationPace* pace = new LiveLocationPace();
    return *pace;
}

const std::vector<seconds>& LiveLocationPace::allowed() {
    static const std::vector<seconds> paces{seconds(10), seconds(15), seconds(30), seconds(60), seconds(120), seconds(300)};
    return paces;
}

Preferences& LiveLocationPace::preferences() const { return preferences_ ? *preferences_ : Preferences::instance(); }

void LiveLocationPace::load() {
    if (loaded_) return;
    loaded_ = true;
    const std::optional<qint64> stored = preferences().getInt(preferenceKey);
    // `choose` writes 0 for by speed, so anything below 1 leaves `every_` empty.
    if (!stored || *stored < 1) return;
    const seconds pace(*stored);
    if (std::find(allowed().begin(), allowed().end(), pace) == allowed().end()) return;
    every_ = pace;
    emit changed();
}

seconds LiveLocationPace::bySpeed(std::optional<double> speed) {
    // An unknown speed counts as standing still. Each bound belongs to the faster step: 2.4 m/s
    // gives 30 s, 2.5 gives 15 s and 8 gives 10 s.
    if (!speed || *speed < 0.28) return seconds(60);
    if (*speed < 2.5) return seconds(30);
    if (*speed < 8) return seconds(15);
    return seconds(10);
}

seconds LiveLocationPace::every(std::optional<double> speed) const { return every_ ? *every_ : bySpeed(speed); }

void LiveLocationPace::choose(std::optional<seconds> pace) {
    if (pace && std::find(allowed().begin(), allowed().end(), *pace) == allowed().end()) return;
    every_ = pace;
    // Keeps a later `load` from replacing this choice with the stored one. If the write below
    // fails, the choice still holds for this run.
    loaded_ = true;
    emit changed();
    if (!preferences().setInt(preferenceKey, pace ? pace->count() : 0))
        debugLine(QStringLiteral("live location pace: could not write ") + preferences().path());
}

QString LiveLocationPace::words(std::optional<seconds> pace) {
    if (!pace) return QStringLiteral("By speed");
    const qint64 count = pace->count();
    if (count < 60) return QStringLiteral("Every %1 seconds").arg(count);
    if (count == 60) return QStringLiteral("Every minute");
    // Whole division, exact for the allowed paces: 120 gives 2 and 300 gives 5.
    return QStringLiteral("Every %1 minutes").arg(count / 60);
}

}  // namespace velto
