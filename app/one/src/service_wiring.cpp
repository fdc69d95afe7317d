#include "one/src/service_wiring.h"

#include "account/src/services/velto_account.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "toolkit_core/src/tasks.h"

#include <memory>

namespace velto {

namespace {

// The chat engine follows the account: it starts when a member signs in and forgets
// everything at sign-out, whenever the user id or the device token changes.
void followAccountWithChat() {
    VeltoAccount& account = VeltoAccount::instance();
    auto followed = std::make_shared<QString>();
    QObject::connect(&account, &VeltoAccount::changed, &VeltoChat::instance(), [&account, followed] {
        const auto& current = account.account();
        const QString now = current ? QString::number(current->userId) + QLatin1Char('|') + current->deviceToken : QString();
        if (now == *followed) return;
        *followed = now;
        if (account.signedIn()) startTask(QStringLiteral("chat start"), VeltoChat::instance().start());
        else startTask(QStringLiteral("chat clear"), VeltoChat::instance().clear());
    });
}

}  // namespace

std::vector<SubsystemWiring> subsystemWirings() {
    return {shellWiring(), accountWiring(), chatWiring(), bannerWiring(), callsWiring()};
}

void wireServices() {
    static bool wired = false;
    if (wired) return;
    wired = true;
    for (const SubsystemWiring& table : subsystemWirings())
        for (const HookSlot& slot : table.hookSlots) slot.fill();
}

void wireApp() {
    wireServices();
    followAccountWithChat();
    followLifecycleWithTranscriber();
}

}  // namespace velto
