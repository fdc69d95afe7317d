/*
 * Connects four route names to factories that build the group and circle pages. Registering only
 * stores the factories; the services are fetched and a page is built when its route is opened. The
 * two info pages take their id from the route's arguments, while the two creation pages ignore the
 * arguments.
 */
#include "chat_ui/src/groups/group_pages.h"

#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/groups/circle_page.h"
#include "chat_ui/src/groups/group_info_page.h"
#include "chat_ui/src/groups/new_group_page.h"
#include "toolkit/src/route_registry.h"
#include "zavevid/src/velto_circles.h"
#include "zavevid/src/velto_zavevid.h"

#include <QVariantMap>

namespace velto::groupPages {

namespace {

// Arguments that are not a map, a missing "id" and a value that is not a number all give 0 here,
// with no error raised.
qint64 idArgument(const RouteSettings& settings) {
    return settings.arguments.toMap().value(QStringLiteral("id")).toLongLong();
}

// The people of a circle as the friends list names them, appeared offline to as in a chat.
class FriendsOfCircles final : public CircleMembers {
public:
    QString labelOf(qint64 userId) const override { return VeltoZavevid::instance().labelOf(userId); }
    QCoro::Task<> appearOfflineTo(qint64 userId, bool on, std::optional<HowLong> how) override {
        return ChatActions::appearOfflineTo(userId, on, how);
    }
};

}  // namespace

void registerPages() {
    RouteRegistry::add(chatsPages::newGroup, [](const RouteSettings&, QWidget* parent) -> QWidget* {
        return new NewGroupPage(VeltoChat::instance(), nullptr, parent);
    });
    // The same page class as for a new group; the second argument tells them apart, null there and
    // the circles service here.
    RouteRegistry::add(chatsPages::newCircle, [](const RouteSettings&, QWidget* parent) -> QWidget* {
        return new NewGroupPage(VeltoChat::instance(), &VeltoCircles::instance(), parent);
    });
    RouteRegistry::add(chatsPages::groupInfo, [](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        return new GroupInfoPage(VeltoChat::instance(), idArgument(settings), parent);
    });
    RouteRegistry::add(chatsPages::circle, [](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        // Built when a circle page is first opened and kept until the program ends, so it is still
        // there after this factory returns and is shared by later circle pages.
        static FriendsOfCircles friends;
        CirclePage::Services services{VeltoChat::instance(), VeltoCircles::instance(), AppearOffline::instance(),
                                      BlockedMembers::instance(), friends};
        return new CirclePage(std::move(services), idArgument(settings), parent);
    });
}

}  // namespace velto::groupPages
