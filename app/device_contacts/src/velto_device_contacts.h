#pragma once
// The two ways the device contacts screens reach a number: a call and a text message. The app
// shell supplies both at start-up; without them the links are opened here.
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
        VELTO_HOOK_FIELDS(onDial, onTextTo)
    };
    static inline Hooks hooks;

    // The hook's answer, or the "tel" link of the number opened here.
    static QCoro::Task<bool> dial(QWidget* context, QString number);
    // The hook's answer, or the "sms" link of the number opened here.
    static QCoro::Task<bool> textTo(QWidget* context, QString number);
};

}  // namespace velto
