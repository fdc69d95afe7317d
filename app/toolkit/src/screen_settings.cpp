/*
 * Resolves screen settings for a widget: the value found by the inherited lookup wins, otherwise
 * one process-wide default applies. Results are copies, so a later setApp() does not alter
 * settings a caller already holds.
 */
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/inherited.h"

namespace velto {

namespace {
ScreenSettings& appSettings() {
    static ScreenSettings settings;
    return settings;
}
}  // namespace

ScreenSettings ScreenSettings::of(const QWidget* context) {
    if (const auto* given = lookupInherited<ScreenSettings>(context)) return *given;
    return appSettings();
}

void ScreenSettings::provide(QWidget* widget, const ScreenSettings& settings) { provideInherited(widget, settings); }

void ScreenSettings::setApp(const ScreenSettings& settings) { appSettings() = settings; }

ScreenSettings ScreenSettings::app() { return appSettings(); }

}  // namespace velto
