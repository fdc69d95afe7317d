/*
 * Builds the blocked-feature banner and the map action from whichever hooks are filled, and picks
 * a zoom from a location's accuracy.
 */
#include "chat_ui/src/extensions/velto_chat_hooks.h"

#include "ui/src/bars/notification_bar.h"

#include <QPointer>
#include <QWidget>

namespace velto {

void VeltoChatHooks::sayBlocked(const QWidget* context, const QString& text) {
    BannerOptions options;
    if (hooks.openAppSettings) options.action = BannerAction{QStringLiteral("Open settings"), [] { hooks.openAppSettings(); }};
    NotificationBar::show(context, text, options);
}

std::optional<BannerAction> VeltoChatHooks::zavevidMapAction(QWidget* context) {
    if (!hooks.openZavevidMap) return std::nullopt;
    QPointer<QWidget> shownFrom(context);
    return BannerAction{QStringLiteral("Map"), [shownFrom] {
                            // The slot is read again at the tap, since it may have been emptied
                            // after the banner was made.
                            if (hooks.openZavevidMap) hooks.openZavevidMap(shownFrom, std::nullopt, false);
                        }};
}

int VeltoChatHooks::mapZoomFor(std::optional<double> accuracy) {
    // Bounds are exclusive: 149 metres gives 15, 150 gives 14. An unknown accuracy gets the
    // closest zoom.
    if (!accuracy || *accuracy < 150) return 15;
    if (*accuracy < 600) return 14;
    if (*accuracy < 1500) return 13;
    if (*accuracy < 4000) return 12;
    return 11;
}

}  // namespace velto
