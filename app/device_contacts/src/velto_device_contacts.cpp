/*
 * Hands a call or a text message to the app shell's hook when one is set and otherwise to
 * VeltoSms, and answers with whatever that one answers. The hooks are read on each call.
 */
#include "device_contacts/src/velto_device_contacts.h"

#include "sms_request/src/velto_sms.h"

namespace velto {

QCoro::Task<bool> VeltoDeviceContacts::dial(QWidget* context, QString number) {
    if (hooks.onDial) {
        auto dialling = hooks.onDial(context, number);
        co_return co_await dialling;
    }
    auto dialling = VeltoSms::dial(number);
    co_return co_await dialling;
}

QCoro::Task<bool> VeltoDeviceContacts::textTo(QWidget* context, QString number) {
    if (hooks.onTextTo) {
        auto texting = hooks.onTextTo(context, number);
        co_return co_await texting;
    }
    auto texting = VeltoSms::compose(number);
    co_return co_await texting;
}

}  // namespace velto
