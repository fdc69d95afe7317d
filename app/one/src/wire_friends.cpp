// The friends list's slots: the names the chat engine and its alerts give members, the list's
// refresh and sign-out, the add-a-friend action of the no-friends view, the QR code after a
// sign-up and the friend-requests chip over every page.
#include "account/src/ui/after_sign_up_page.h"
#include "account/src/ui/friend_requests_bar.h"
#include "chat_simple/src/engine/chat_notifications.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "one/src/friend_flows.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_no_zavevid_yet.h"
#include "words/src/velto_emoji.h"
#include "zavevid/src/ui/add_friend.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

namespace {

std::optional<QString> friendLabel(qint64 userId) {
    const auto found = VeltoZavevid::instance().byId(userId);
    if (!found) return std::nullopt;
    return VeltoEmoji::colour(found->label());
}

// Chat notices name the sender from the friends list.
class NoticeFriends final : public ChatNotifications::Friends {
public:
    QString labelOf(qint64 userId) const override { return friendFlows::labelOf(userId); }
    QCoro::Task<> restore() override { return VeltoZavevid::instance().restore(); }
};

NoticeFriends noticeFriends;

}  // namespace

SubsystemWiring friendsWiring() {
    using wiring::set;
    return {
        QStringLiteral("friends list"),
        {
            set(VELTO_SLOT(VeltoChat::hooks.friendLabel), friendLabel),
            set(VELTO_SLOT(VeltoChat::hooks.labelOf), friendFlows::labelOf),
            set(VELTO_SLOT(VeltoChat::hooks.refreshFriends), [] { return VeltoZavevid::instance().refresh(); }),
            set(VELTO_SLOT(VeltoChat::hooks.clearFriends), [] { VeltoZavevid::instance().clear(); }),
            // Alerts, also those shown from a push, name the sender from the kept list.
            set(VELTO_SLOT(ChatNotifications::hooks.friends), &noticeFriends),
            set(VELTO_SLOT(VeltoNoZavevidYet::hooks.onAddFriend), friendFlows::addFriend),
            set(VELTO_SLOT(AfterSignUpPage::hooks.showMyPinQr),
                [](QWidget* context) { startTask(QStringLiteral("my pin QR"), showMyPinQr(context)); }),
            // The friend-requests chip comes before every other pinned chip.
            wiring::addTo(VELTO_SLOT(VeltoOne::hooks.chipSources),
                          [] {
                              VeltoOne::hooks.chipSources.insert(VeltoOne::hooks.chipSources.begin(),
                                                                 FriendRequestsBar::chipSource());
                          }),
        }};
}

}  // namespace velto
