#pragma once
// That the camera is recording, for the member and for the rest of the app: RecordingNow is
// the app-wide record of the pages recording with the camera now (the call ringer and the chat
// add-ons listen to it), RecordingPill the red pill with the running time over a recording's
// preview, and ReactionStopButton the wide red "STOP" under a reaction or selfie recording.
#include "toolkit/src/fixed_roles.h"
#include "toolkit_core/src/listenable.h"
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

namespace velto {

class RecordingNow {
public:
    // A page says it records (on) or stopped; a page closed while recording must say it stopped.
    static void set(const QObject* page, bool on);
    // True while any page records; listeners are told only when that changes.
    static ValueNotifier<bool>& camera();
};

// "mm:ss" with at least two digits of minutes: 00:05, 12:34, 100:05.
QString recordingClock(std::chrono::milliseconds elapsed);

class RecordingPill : public QWidget {
    Q_OBJECT
public:
    static inline const QRgb red = FixedRoles::media.recording.rgba();
    RecordingPill(bool recording, std::chrono::milliseconds elapsed, QWidget* parent = nullptr);
    QString text() const { return text_; }
    // Whether the pill flashes (it does while not recording).
    bool isFlashing() const { return !recording_; }

private:
    bool recording_;
    QString text_;
};

class ReactionStopButton : public QWidget {
    Q_OBJECT
public:
    ReactionStopButton(bool recording, std::function<void()> onStop, std::optional<QString> caption = std::nullopt,
                       QWidget* parent = nullptr);
    QString caption() const { return caption_; }
    QWidget* button() const { return button_; }

private:
    QString caption_;
    QWidget* button_;
};

}  // namespace velto
