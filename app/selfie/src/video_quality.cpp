/*
 * Turns the member's choice of quality into the names, texts and camera settings that belong to
 * it, and holds the current choice for the whole process. load brings it in from the preferences
 * and set changes and stores it.
 */
#include "selfie/src/video_quality.h"

#include "platform/src/preferences.h"

namespace velto {

// These names are what the preferences hold: with one changed, a choice stored earlier no longer
// matches in load and reads as saver.
QString VideoQuality::name(Value value) {
    switch (value) {
    case saver: return QStringLiteral("saver");
    case standard: return QStringLiteral("standard");
    case high: return QStringLiteral("high");
    }
    return {};
}

QString VideoQuality::label(Value value) {
    switch (value) {
    case saver: return QStringLiteral("Data saver");
    case standard: return QStringLiteral("Standard");
    case high: return QStringLiteral("High");
    }
    return {};
}

// The sizes follow from the two bit rates below and must change with them: high is 1,596,000 bits
// a second, 11.97 MB a minute.
QString VideoQuality::description(Value value) {
    switch (value) {
    case saver: return QStringLiteral("240p, about 2.5 MB a minute");
    case standard: return QStringLiteral("480p, about 5 MB a minute");
    case high: return QStringLiteral("720p, about 12 MB a minute");
    }
    return {};
}

ResolutionPreset VideoQuality::preset(Value value) {
    switch (value) {
    case saver: return ResolutionPreset::low;
    case standard: return ResolutionPreset::medium;
    case high: return ResolutionPreset::high;
    }
    // Reached only by a number outside the enum, which gets saver's settings.
    return ResolutionPreset::low;
}

int VideoQuality::frameRate(Value value) {
    switch (value) {
    case saver: return 20;
    case standard: return 24;
    case high: return 30;
    }
    return 20;
}

int VideoQuality::videoBitRate(Value value) {
    switch (value) {
    case saver: return 300'000;
    case standard: return 600'000;
    case high: return 1'500'000;
    }
    return 300'000;
}

int VideoQuality::audioBitRate(Value value) {
    switch (value) {
    case saver: return 32'000;
    case standard: return 64'000;
    case high: return 96'000;
    }
    return 32'000;
}

ValueNotifier<VideoQuality::Value>& VideoQuality::current() {
    static ValueNotifier<Value> value(saver);
    return value;
}

void VideoQuality::load(Preferences& preferences) {
    const QString stored = preferences.getText(preferenceKey).value_or(QString());
    // Stays saver when nothing is stored or no name matches; the comparison is exact, so "High"
    // does not match.
    Value chosen = saver;
    for (Value value : {saver, standard, high})
        if (name(value) == stored) chosen = value;
    current().setValue(chosen);
}

void VideoQuality::set(Value value, Preferences& preferences) {
    current().setValue(value);
    preferences.setText(preferenceKey, name(value));
}

}  // namespace velto
