// Find my devices' slots: how this device reports in when one of the member's own devices
// pinged it, the own profile's Lost Device card, and, with the first home screen, the answering
// side's start with the chat engine's takers of the member's own silent pings and find-device
// control lines.
#include "chat_simple/src/engine/velto_chat.h"
#include "find_device/src/ui/find_device_health.h"
#include "find_device/src/velto_find_device.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "profile/src/ui/velto_profile_page.h"
#include "silent_ping/src/velto_secret_pings.h"

namespace velto {

namespace {

bool startFindDevice(QWidget*, const std::function<void(const QString&)>&) {
    static const bool takersAdded = [] {
        VeltoChat& chat = VeltoChat::instance();
        chat.ownTakers.push_back([](const ServerMessage& message) { return VeltoSecretPings::instance().takeOwn(message); });
        chat.ownTakers.push_back([](const ServerMessage& message) { return VeltoFindDevice::signal(message.body); });
        return true;
    }();
    (void)takersAdded;
    VeltoFindDevice::instance().start();
    return false;
}

}  // namespace

SubsystemWiring placesWiring() {
    using wiring::set;
    return {
        QStringLiteral("find device"),
        {
            set(VELTO_SLOT(VeltoSecretPings::hooks.ownPingAnswer),
                [](QString deviceToken) { return VeltoFindDevice::instance().answerOwnPing(std::move(deviceToken)); }),
            wiring::addTo(VELTO_SLOT(VeltoOne::hooks.homeStarted),
                          [] { VeltoOne::hooks.homeStarted.push_back(startFindDevice); }),
            wiring::addTo(VELTO_SLOT(VeltoProfilePage::hooks.cards),
                          [] {
                              VeltoProfilePage::hooks.cards.push_back([](QWidget* parent) -> QWidget* {
                                  return new FindDeviceCard(FindDeviceHealth::instance(), FindDeviceCard::foldKey,
                                                            QStringLiteral("Lost Device"), parent);
                              });
                          }),
        }};
}

}  // namespace velto
