#include "one/src/friend_flows.h"

#include "one/src/velto_one.h"
#include "toolkit_core/src/tasks.h"
#include "zavevid/src/ui/add_friend.h"
#include "zavevid/src/ui/add_friend_page.h"

namespace velto::friendFlows {

void addFriend(QWidget* context) {
    startTask(QStringLiteral("add friend"),
              showAddFriend(context, VeltoOne::isSessionCode, VeltoOne::befriendByCode, [](QWidget* at, qint64 userId) {
                  if (openChat) openChat(at, userId);
              }));
}

void showMyCode(QWidget* context) { startTask(QStringLiteral("my code"), showMyPinQr(context)); }

}  // namespace velto::friendFlows
