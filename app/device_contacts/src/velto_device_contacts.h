#pragma once
// The start-up slots of the device contacts screens: the two ways they reach a number (a call
// and a text message), which the app shell supplies and without which the links are opened
// here, and the palette editor's sharing.
#include "device_contacts/src/models/contact_palette.h"
#include "toolkit_core/src/hooks.h"

#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace velto {

class VeltoDeviceContacts {
public:
    // Each answers whether the link was handed over; a failure reaches the caller.
    struct Hooks {
        std::function<QCoro::Task<bool>(QWidget*, QString)> onDial;
        std::function<QCoro::Task<bool>(QWidget*, QString)> onTextTo;
        // Opens the post composer with the palette; while empty the editor offers no sharing.
        std::function<QCoro::Task<>(const QWidget* context, ContactPalette palette)> onSharePalette;
        VELTO_HOOK_FIELDS(onDial, onTextTo, onSharePalette)
    };
    static inline Hooks hooks;

    // The hook's answer, or the "tel" link of the number opened here.
    static QCoro::Task<bool> dial(QWidget* context, QString number);
    // The hook's answer, or the "sms" link of the number opened here.
    static QCoro::Task<bool> textTo(QWidget* context, QString number);
};

}  // namespace velto
