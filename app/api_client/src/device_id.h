#pragma once
// This installation's device id (16 lower-case hexadecimal digits, kept in the preferences
// "device_id"), the key sent as "X-Device-Key", and fresh random ids for whoever needs one
// (the client ids of outgoing chat lines). The signed-in account loads it before anything else;
// it is then fixed for the process.
#include "toolkit_core/src/hooks.h"
#include <QString>
#include <qcoro/qcorotask.h>

namespace velto {

class Preferences;

class DeviceId {
public:
    // Which app of the suite this is (":friends"), and the platform name sign-ins send
    // ("windows"); both set at start-up, empty until then.
    struct Hooks {
        QString appTag;
        QString platform;
        VELTO_HOOK_FIELDS(appTag, platform)
    };
    static inline Hooks hooks;

    // The device id, read from the preferences or made and stored on first use.
    static QCoro::Task<QString> load();
    static QCoro::Task<QString> load(Preferences& prefs);
    // The id loaded for this process, empty before load().
    static QString current();
    // Sixteen digits 0-f, each from a cryptographically secure source.
    static QString generate();
    // The server key when there is one, else the device id: the "X-Device-Key" value.
    static QString serverKey();
    // No platform here gives a server key.
    static QCoro::Task<> loadServerKey();

    // Forgets the loaded id, so a test can load again.
    static void forgetForTest();
};

}  // namespace velto
