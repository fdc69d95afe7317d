#pragma once
// The app shell's registry: the home places and the lists and values through which add-ons
// extend the home screen without it knowing them. Add-ons fill it while the app starts (the
// contacts add-on from the entry point, the create studio from runVeltoOne); the root screen,
// the home screen and the settings page read it. It lives for the process.
#include "one/src/velto_one_place.h"
#include "permissions/src/velto_access.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/pinned_chips.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QWidget;

namespace velto {

class VeltoOne {
public:
    // The places in bar order; at first the four the home screen knows itself.
    static std::vector<VeltoOnePlace>& places();
    // The first place with that id, or none.
    static std::optional<VeltoOnePlace> placeOf(const QString& id);
    // Inserts right before the first place `beforeId`; last when there is none. Ids are not
    // checked for duplicates.
    static void addPlace(VeltoOnePlace place, const QString& beforeId);
    static bool hasFeed() { return placeOf(QStringLiteral("broadcast")).has_value(); }

    // The page of a place that the home screen knows itself: the route registered under this
    // name by the subsystem that builds it ("place.chat").
    static QString pageName(const QString& placeId) { return QStringLiteral("place.") + placeId; }
    // Whether this build can show the place: it has a builder, a registered page, or (for the
    // camera, which is a flow rather than a page) the camera's capture.
    static bool canShow(const VeltoOnePlace& place);
    // Takes out the built-in places whose subsystem this build does not have; start-up calls it
    // once, after every subsystem registered its pages.
    static void keepPlacesThatShow();

    struct Hooks {
        // Run by the home screen when it starts, with (context, goTo place id); a hook that answers
        // true has chosen the place itself.
        std::vector<std::function<bool(QWidget* context, std::function<void(const QString&)> goTo)>> homeStarted;
        // Run by the home screen when it goes.
        std::vector<std::function<void()>> homeEnded;
        // Chips laid above every page of the signed-in app, in this order.
        std::vector<PinnedChipSource> chipSources;
        // Access the app asks for, with the reason shown; nothing reads it on this platform.
        std::vector<VeltoPermission> permissions;
        // Set-up functions, run once before the root screen starts.
        std::vector<std::function<void()>> addOns;

        // Handed to the add-a-friend flow: whether a text is a session code, and befriending by it.
        std::function<bool(const QString& text)> isSessionCode;
        std::function<QCoro::Task<>(QWidget* context, QString text)> befriendByCode;

        // The product's display name; empty until the entry point sets it.
        QString appName;
        VELTO_HOOK_FIELDS(homeStarted, homeEnded, chipSources, permissions, addOns, isSessionCode, befriendByCode,
                          appName)
    };
    static inline Hooks hooks;
};

// The four places the home screen knows itself, in their bar order.
std::vector<VeltoOnePlace> builtInPlaces();

// The create studio's place, right after the feed: only with a feed, when no place "create" is
// registered yet and the studio's page is there.
void addCreatePlace();

// Initialises what the app needs and shows the root screen: inside the host's main window
// when there is one (host_window.h), else as a window of its own. Runs once per process, on the
// UI thread, before the first frame.
void runVeltoOne();

}  // namespace velto
