#pragma once
// What the find-device screens read and ask through: the member's own devices, the locate
// sessions with friends, the phone's findability checks and the stored choices. The app passes
// its single instances; tests pass their own.
#include <QWidget>
#include <functional>

namespace velto {

class FindDeviceHealth;
class LocateZavevid;
class Preferences;
class VeltoFindDevice;

struct FindDeviceServices {
    VeltoFindDevice& find;
    LocateZavevid& locate;
    FindDeviceHealth& health;
    Preferences& prefs;
    // The trusted-friends editor of the pane's "Setup" tab.
    std::function<QWidget*(QWidget* parent)> trustedEditor;
    static FindDeviceServices app();
};

}  // namespace velto
