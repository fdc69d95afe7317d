#pragma once
// The member's own picture in the app bar of the home tabs. Signed in, a tap opens the profile
// menu: the own profile page, the entries the shell and the add-ons give, settings, hints, the
// switches (appearing offline among them) and log out. Signed out it offers sign-up, log-in
// and hints.
#include "ui/src/controls/velto_action.h"

#include <QToolButton>
#include <QVariant>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>
#include <vector>

namespace velto {

class AppearOffline;
class VeltoAccount;
class VeltoProfile;

struct VeltoProfileMenuItem {
    VeltoAction action;
    std::function<QCoro::Task<>(QWidget* context)> onTap;
};

struct VeltoProfileToggle {
    VeltoAction action;
    std::function<bool()> isOn;
    std::function<QCoro::Task<>(QWidget* context, bool on)> set;
    std::function<QCoro::Task<>()> refresh;  // may be empty
};

struct VeltoProfileIconParts {
    std::function<QCoro::Task<>(QWidget* context)> onSettings;
    QString settingsLabel;
    std::vector<VeltoProfileMenuItem> items;
    std::vector<VeltoProfileToggle> toggles;
};

class VeltoProfileIcon : public QToolButton {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kSwitchesWait{2};
    static constexpr double kRadius = 16;

    // One row of the signed-in menu, in order; the value is what the menu answers for it.
    struct Row {
        int value;
        QString label;
        std::optional<bool> on;  // switches only
        std::function<QCoro::Task<>(QWidget* context)> run;
    };

    VeltoProfileIcon(VeltoProfileIconParts parts, VeltoProfile& profile, VeltoAccount& account, AppearOffline& offline,
                     QWidget* parent = nullptr);

    // The signed-in menu's rows as they stand now (without waiting for the switches).
    std::vector<Row> rows();

private:
    void follow();
    QCoro::Task<> open();
    QCoro::Task<> menu();
    QCoro::Task<> signedOutSheet();
    std::vector<VeltoProfileToggle> switches();

    VeltoProfileIconParts parts_;
    VeltoProfile& profile_;
    VeltoAccount& account_;
    AppearOffline& offline_;
};

}  // namespace velto
