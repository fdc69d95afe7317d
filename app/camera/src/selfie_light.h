#pragma once
// The screen light of the camera page: a computer's webcam has no flash, so the screen around
// the picture turns white (or a warm or cool white) and lights the member's face. This keeps
// its stored level, last level and tone, its colour, and the window that the white leaves onto
// the picture.
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;

struct LightSetting {
    double level = 1.0;      // 0..1, 0 is off
    double lastLevel = 1.0;  // 0.01..1, what turning it on again restores
    double tone = -0.55;     // -1 warm .. 0 white .. 1 cool

    bool operator==(const LightSetting&) const = default;
};

class SelfieLight {
public:
    static inline const QString levelKey = QStringLiteral("camera.lightLevel");
    static inline const QString lastKey = QStringLiteral("camera.lightLast");
    static inline const QString toneKey = QStringLiteral("camera.lightTone");
    static constexpr QRgb white = 0xFFFFFFFF;
    static constexpr QRgb warm = 0xFFFFA957;
    static constexpr QRgb cool = 0xFFC9DAFF;

    // The stored values, each held to its range; absent ones at their defaults.
    static QCoro::Task<LightSetting> load(Preferences& preferences);
    // Level, last level, tone, in that order; a failed write leaves one debug line.
    static QCoro::Task<> save(Preferences& preferences, LightSetting light);
    // White blended towards the cool tint for a positive tone, the warm one for a negative.
    static QColor colour(double tone);
};

namespace WhiteBars {

// The rectangle bounding the elliptical window, for a display `area`, a picture of size
// `shown` centred in it and the light's level.
QRectF hole(QSizeF area, QSizeF shown, double level);
// The part of the ellipse bounded by `rect` that lies inside a display of size `area` centred
// on the same point.
double shownArea(QSizeF area, QRectF rect);

}  // namespace WhiteBars

}  // namespace velto
