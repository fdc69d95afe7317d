#pragma once
// How often a live-location share sends where the member is: a fixed pause the member chose
// on the chat settings page, or by speed (a minute while still, down to 10 s while driving).
// One choice for every chat, kept in the preferences.
#include "toolkit_core/src/listenable.h"

#include <QString>
#include <chrono>
#include <optional>
#include <vector>

namespace velto {

class Preferences;

class LiveLocationPace : public Listenable {
    Q_OBJECT
public:
    static inline const QString preferenceKey = QStringLiteral("velto_chat.live_location_every");

    // Null: the app's preferences.
    explicit LiveLocationPace(Preferences* preferences = nullptr, QObject* parent = nullptr);
    static LiveLocationPace& instance();

    // The fixed paces the member may choose, shortest first.
    static const std::vector<std::chrono::seconds>& allowed();

    // Reads the preference once per run; a value that is not an allowed pace reads as by speed.
    void load();
    // The chosen fixed pace, none for by speed.
    std::optional<std::chrono::seconds> every() const { return every_; }
    // The pause between two fixes for a current speed in metres per second.
    std::chrono::seconds every(std::optional<double> speed) const;
    // Only none or an allowed pace is taken.
    void choose(std::optional<std::chrono::seconds> pace);

    // "By speed", "Every 10 seconds", "Every minute", "Every 2 minutes".
    static QString words(std::optional<std::chrono::seconds> pace);
    static std::chrono::seconds bySpeed(std::optional<double> speed);

private:
    Preferences& preferences() const;

    Preferences* preferences_;
    std::optional<std::chrono::seconds> every_;
    bool loaded_ = false;
};

}  // namespace velto
