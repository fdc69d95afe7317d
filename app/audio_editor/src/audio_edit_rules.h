#pragma once
// The audio editor's rules that need no screen: millisecond ranges, the time and setting
// texts, zooming, the work folder's name and the output settings as its draft keeps them.
#include "media/src/player_texts.h"
#include "toolkit_core/src/json_value.h"

#include <QString>
#include <optional>

namespace velto {

// A stretch of a recording in whole milliseconds, start <= end.
struct MsRange {
    qint64 start = 0;
    qint64 end = 0;
    qint64 length() const { return end - start; }
    bool operator==(const MsRange&) const = default;
};

// Halves away from zero, as every rounding of the editor.
qint64 roundMs(double value);

// FNV-1a 64 over the path's UTF-8, in unsigned lower-case hexadecimal: the work folder's name.
QString workFingerprint(const QString& path);

// What is heard while previewing and put on the whole sound by Done.
struct OutputSettings {
    double volume = 1.0;
    double speed = 1.0;
    bool keepPitch = true;
    double semitones = 0.0;
    bool operator==(const OutputSettings&) const = default;

    bool isDefault() const { return volume == 1 && speed == 1 && semitones == 0; }
    // The draft's values, held to their ranges; missing ones take their defaults.
    static OutputSettings fromDraft(const Json& draft);

    // 1×, 1.5×, 0.75×.
    static QString speedLabel(double speed);
    // "As recorded", "+1 semitone", "−3 semitones".
    static QString pitchLabel(double semitones);
};
// 100% · 1× · As recorded.
QString outputSubtitle(const OutputSettings& settings);

// The view after "Zoom in" (0.5) or "Zoom out" (2), around the view's middle.
MsRange zoomedView(MsRange view, double factor, qint64 lengthMs);
// The overview strip's new view for a tap or drag at x of a strip `width` wide.
MsRange overviewView(double x, double width, MsRange view, qint64 lengthMs);

}  // namespace velto
