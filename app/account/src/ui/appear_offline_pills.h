#pragma once
// Appearing offline, as the member meets it all over the app: two status pills (to everyone, to
// some people) that turn it off, the switch for everyone, and the question asked before any
// action that would show the member online to someone they appear offline to.
#include "toolkit_core/src/hooks.h"
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class AppearOffline;
class Navigator;
class VeltoAccount;

class AppearOfflinePills {
public:
    static inline const QString everyoneId = QStringLiteral("appear_offline.everyone");
    static inline const QString peopleId = QStringLiteral("appear_offline.people");
    // Hook slot: opens the member's own profile page, where the switch lives; the "everyone"
    // pill offers no setting while it is empty.
    struct Hooks {
        std::function<void(Navigator* root)> openProfile;
        VELTO_HOOK_FIELDS(openProfile)
    };
    static inline Hooks hooks;

    // Registers both pills once and keeps the appear-offline state loaded for whoever is signed in.
    static void install(VeltoAccount& account, AppearOffline& offline);
};

// Turns "appear offline to everyone" on or off; a failure is the banner, never the caller's.
QCoro::Task<> setAppearOfflineToEveryone(const QWidget* context, bool value, AppearOffline& offline);

// True when `action` ("call them", "reply", …) may go ahead towards the member.
QCoro::Task<bool> appearOnlineFirst(const QWidget* context, qint64 userId, QString action, QString name,
                                    AppearOffline& offline);

}  // namespace velto
