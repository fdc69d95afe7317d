// The circles' slots: the names the chat engine gives circle chats, the engine's refresh and
// sign-out of the circles, the circles of the chats list and the new chat sheet, the circles the
// chat picker offers and records in, the trusted-friend and colour cards and the location row of
// a friend's page, and the trusted-friend prompt after every new friendship.
#include "account/src/services/friend_requests.h"
#include "account/src/services/mutual_locations.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/chats/colour_cards.h"
#include "chat_ui/src/groups/circle_words.h"
#include "one/src/friend_flows.h"
#include "one/src/service_wiring.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "toolkit_core/src/tasks.h"
#include "trusted_zavevid/src/ui/trusted_friend_card.h"
#include "trusted_zavevid/src/ui/trusted_friend_prompt.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/controls/velto_folds.h"
#include "zavevid/src/ui/location_card.h"
#include "zavevid/src/velto_circles.h"
#include "zavevid/src/velto_zavevid.h"

#include <algorithm>

namespace velto {

namespace {

std::optional<QString> circleName(qint64 circleId) {
    const std::optional<FriendCircle> circle = VeltoCircles::instance().byId(circleId);
    if (!circle) return std::nullopt;
    return circle->name;
}

// A friend made here shows in the friends list (and so in the chats list) at once rather than at
// the list's next timed read, and may then be made a trusted friend.
void welcomeNewFriend(qint64 userId, const QString& name) {
    startTask(QStringLiteral("friends"), VeltoZavevid::instance().refresh(true));
    TrustedFriendPrompt::ask(userId, name);
}

QList<ListedCircle> listedCircles() {
    QList<ListedCircle> listed;
    for (const FriendCircle& circle : VeltoCircles::instance().circles()) {
        listed.append(ListedCircle{circle.id, circle.name, Timestamp::fromDateTime(circle.lastAt()),
                                   int(circle.members.size()),
                                   circle.lastEvent ? circleEventWords(*circle.lastEvent, friendFlows::labelOf) : QString()});
    }
    return listed;
}

void watchCircles(QObject* receiver, std::function<void()> changed) {
    QObject::connect(&VeltoCircles::instance(), &VeltoCircles::changed, receiver, std::move(changed));
}

std::vector<PickableCircle> circlesOf(const QSet<qint64>& people) {
    std::vector<PickableCircle> found;
    for (const FriendCircle& circle : VeltoCircles::instance().circles()) {
        const bool holdsAny = std::any_of(circle.members.begin(), circle.members.end(),
                                          [&](qint64 member) { return people.contains(member); });
        if (holdsAny) found.push_back({circle.id, circle.name, circle.members});
    }
    return found;
}

void logFor(const QList<qint64>& people, const QString& kind, const QString& text) {
    startTask(QStringLiteral("circle log"), VeltoCircles::instance().logFor(people, kind, text));
}

// A friend's colour on their page; none on the member's own page or a stranger's.
QWidget* colourCardFor(QWidget* parent, qint64 userId) {
    if (userId == VeltoChat::instance().me() || !VeltoZavevid::instance().byId(userId)) return nullptr;
    return new FriendColourCard(userId, VeltoFolds::instance(), std::nullopt, parent);
}

// The location card of a mutual friend's page.
QWidget* locationCard(QWidget* parent, qint64 userId, const QString& name) {
    return new LocationCard(VeltoFolds::instance(), MutualLocations::instance(), userId, name, parent);
}

}  // namespace

SubsystemWiring circlesWiring() {
    using wiring::set;
    return {QStringLiteral("circles"),
            {
                set(VELTO_SLOT(VeltoChat::hooks.circleName), circleName),
                set(VELTO_SLOT(VeltoChat::hooks.loadCircles), [] { return VeltoCircles::instance().load(); }),
                set(VELTO_SLOT(VeltoChat::hooks.clearCircles), [] { VeltoCircles::instance().clear(); }),
                set(VELTO_SLOT(ChatsListSources::hooks.circles), listedCircles),
                set(VELTO_SLOT(ChatsListSources::hooks.loadCircles), [] { return VeltoCircles::instance().load(); }),
                set(VELTO_SLOT(ChatsListSources::hooks.watchCircles), watchCircles),
                set(VELTO_SLOT(ChatPicker::hooks.circlesOf), circlesOf),
                set(VELTO_SLOT(ChatPicker::hooks.logFor), logFor),
                set(VELTO_SLOT(MemberProfilePage::hooks.cards),
                    std::vector<MemberProfilePage::CardBuilder>{
                        [](QWidget* parent, qint64 userId) { return trustedFriendCardFor(userId, parent); },
                        colourCardFor}),
                set(VELTO_SLOT(MemberPageHooks::hooks.locationCard), MemberPageHooks::CardFor(locationCard)),
                set(VELTO_SLOT(FriendRequests::hooks.onNewFriend), welcomeNewFriend),
            }};
}

}  // namespace velto
