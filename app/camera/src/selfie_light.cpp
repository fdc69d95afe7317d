/*
 * Keeps the screen light's setting, turns its tone into a colour and works out which ellipse of
 * the display stays clear of the white. Values are held to their ranges on loading, while saving
 * writes them as given. The window comes from a search: hole tries ellipses of one shape at
 * growing or shrinking sizes, and shownArea measures how much of each lies on the display, until
 * the wanted area is met.
 */
#include "camera/src/selfie_light.h"

#include "platform/src/preferences.h"
#include "toolkit_core/src/debug_line.h"

#include <algorithm>
#include <cmath>

namespace velto {

QCoro::Task<LightSetting> SelfieLight::load(Preferences& preferences) {
    LightSetting light;
    light.level = std::clamp(preferences.getDouble(levelKey).value_or(1.0), 0.0, 1.0);
    light.lastLevel = std::clamp(preferences.getDouble(lastKey).value_or(1.0), 0.01, 1.0);
    light.tone = std::clamp(preferences.getDouble(toneKey).value_or(-0.55), -1.0, 1.0);
    co_return light;
}

QCoro::Task<> SelfieLight::save(Preferences& preferences, LightSetting light) {
    // Each key on its own: one that cannot be written leaves the others their new values.
    const bool level = preferences.setDouble(levelKey, light.level);
    const bool last = preferences.setDouble(lastKey, light.lastLevel);
    const bool tone = preferences.setDouble(toneKey, light.tone);
    if (!level || !last || !tone) debugLine(QStringLiteral("selfie light: the preferences could not be written"));
    co_return;
}

// At -0.55 the blend goes 55 % of the way to warm: green 255 to 169 gives 208, blue 255 to 87
// gives 163, and red stays 255.
QColor SelfieLight::colour(double tone) {
    const double t = std::clamp(tone, -1.0, 1.0);
    if (t == 0) return QColor(white);
    const QColor towards(t > 0 ? cool : warm);
    const double share = std::abs(t);
    auto blend = [share](int from, int to) { return int(std::lround(from + (to - from) * share)); };
    return QColor(blend(255, towards.red()), blend(255, towards.green()), blend(255, towards.blue()),
                  blend(255, towards.alpha()));
}

namespace WhiteBars {

namespace {

QRectF centred(QSizeF area, double width, double height) {
    return QRectF(area.width() / 2 - width / 2, area.height() / 2 - height / 2, width, height);
}

}  // namespace

double shownArea(QSizeF area, QRectF rect) {
    const double a = rect.width() / 2;
    const double b = rect.height() / 2;
    if (a <= 0 || b <= 0) return 0;
    const double x0 = area.width() / 2;
    const double y0 = area.height() / 2;
    const double x = std::min(a, x0);
    // How far from the middle the ellipse crosses the display's top edge. Up to there the edge
    // bounds the area, beyond it the curve does. With a = b = 100 and y0 = 60 that is 80; a
    // display with x0 = 50 cuts it to 50, and the result is the full 4 * 60 * 50 = 12000.
    double leaves = b > y0 ? a * std::sqrt(1 - (y0 * y0) / (b * b)) : 0;
    leaves = std::min(leaves, x);
    // The area under the ellipse's upper half from 0 to u.
    auto under = [a, b](double u) {
        const double root = std::sqrt(std::max(0.0, a * a - u * u));
        return (b / a) * (u / 2 * root + a * a / 2 * std::asin(std::clamp(u / a, -1.0, 1.0)));
    };
    return 4 * (y0 * leaves + under(x) - under(leaves));
}

QRectF hole(QSizeF area, QSizeF shown, double level) {
    const double w = std::max(1.0, std::clamp(shown.width(), 0.0, area.width()));
    const double h = std::max(1.0, std::clamp(shown.height(), 0.0, area.height() * 3 / 4));
    const double root2 = std::sqrt(2.0);
    // An ellipse root 2 times the picture's sides passes exactly through its corners, so at level
    // 0 the whole picture shows. Level 1 leaves half the display white. When the base already
    // shows half or less, every level aims at half.
    const double base = shownArea(area, centred(area, root2 * w, root2 * h));
    const double half = area.width() * area.height() / 2;
    const double target = base > half ? base + (half - base) * std::clamp(level, 0.0, 1.0) : half;
    auto showsAt = [&](double scale) { return shownArea(area, centred(area, w * scale, h * scale)); };
    double lower = 0;
    double upper = root2;
    for (int doublings = 0; doublings < 40 && showsAt(upper) < target; ++doublings) {
        lower = upper;
        upper *= 2;
    }
    // Halving keeps upper at a scale that shows at least the target, so upper is the one returned.
    for (int step = 0; step < 50; ++step) {
        const double mid = (lower + upper) / 2;
        if (showsAt(mid) >= target) upper = mid;
        else lower = mid;
    }
    return centred(area, w * upper, h * upper);
}

}  // namespace WhiteBars

}  // namespace velto
