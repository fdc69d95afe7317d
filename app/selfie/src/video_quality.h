#pragma once
// The member's quality for selfie videos, reactions and video notes, chosen on the settings
// page and kept in the preferences; the camera records at its lines, frame rate and bit rates.
// The call engine keeps a quality of its own.
#include "camera/src/camera_port.h"
#include "toolkit_core/src/listenable.h"

#include <QString>

namespace velto {

class Preferences;

class VideoQuality {
public:
    enum Value { saver, standard, high };
    static inline const QString preferenceKey = QStringLiteral("velto_selfie.video_quality");

    static QString name(Value value);
    static QString label(Value value);
    static QString description(Value value);
    static ResolutionPreset preset(Value value);
    static int frameRate(Value value);
    static int videoBitRate(Value value);  // bits per second
    static int audioBitRate(Value value);

    // Saver until the stored choice has been read; listeners hear of every change.
    static ValueNotifier<Value>& current();
    // Reads the stored name; one that names no value reads as saver.
    static void load(Preferences& preferences);
    // Sets the choice at once, then stores its name; a failed write keeps it for this run.
    static void set(Value value, Preferences& preferences);
};

}  // namespace velto
