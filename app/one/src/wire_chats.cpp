// The chats list's slots: the friend colour store over the chat engine and this device's
// preferences, the colour of a person in member pictures and over chat lines, a group sender's
// picture, the member's own colour published to and read from the profile, the colour changes
// member pages redraw on, the end handlers of the timed per-person switches (calls to voicemail,
// appearing offline to one person), the friends the list and the new chat sheet offer, the
// sheet's add-a-friend pill, and the quick-actions button of the member screens on the person
// rows.
#include "account/src/services/appear_offline.h"
#include "account/src/services/velto_account.h"
#include "chat_services/src/chats/chat_timed_ends.h"
#include "chat_simple/src/engine/velto_chat.h"
#include "chat_simple/src/friend_colours/velto_friend_colours.h"
#include "chat_ui/src/chats/chat_actions.h"
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "members/src/ui/friend_colours.h"
#include "members/src/ui/member_picture.h"
#include "one/src/friend_flows.h"
#include "one/src/service_wiring.h"
#include "platform/src/preferences.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/member_profile_page.h"
#include "profile/src/ui/member_quick_actions.h"
#include "profile/src/ui/velto_profile_page.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/listenable.h"
#include "toolkit_core/src/timers.h"
#include "zavevid/src/ui/listed_pictures.h"
#include "zavevid/src/velto_zavevid.h"

namespace velto {

namespace {

// The friends the store ranks: the peers of the engine's one-to-one chats that the friends
// list knows as friends.
QList<FriendInfo> chatFriends() {
    QList<FriendInfo> friends;
    if (!VeltoChat::hooks.friendLabel) return friends;
    for (const Conversation& chat : VeltoChat::instance().conversations()) {
        if (chat.groupId() >= 1 || chat.userId() < 1) continue;
        if (std::optional<QString> label = VeltoChat::hooks.friendLabel(chat.userId()))
            friends.append(FriendInfo{chat.userId(), std::nullopt, {}, *label});
    }
    return friends;
}

// The friend colour store over the chat engine, this device's preferences and the clock.
class AppColourSources final : public FriendColourSources {
public:
    qint64 userId() override { return VeltoChat::instance().me(); }
    QList<Conversation> conversations() override { return VeltoChat::instance().conversations(); }
    QList<FriendInfo> friends() override { return chatFriends(); }
    std::optional<QString> readPreference(const QString& key) override { return Preferences::instance().getText(key); }
    bool writePreference(const QString& key, const QString& value) override {
        return Preferences::instance().setText(key, value);
    }
    Timestamp now() override { return Clock::nowUtc(); }
    void restartTimer(qint64 ms, std::function<void()> fire) override {
        ranking_ = Timer::singleShot(std::chrono::milliseconds(ms), std::move(fire));
    }

private:
    Timer ranking_;
};

FriendColourSources& appColourSources() {
    static AppColourSources sources;
    // The ranking follows the chats: every change of the engine asks for one 2 s later.
    QObject::connect(&VeltoChat::instance(), &VeltoChat::changed, &VeltoChat::instance(),
                     [] { VeltoFriendColours::instance().scheduleRanking(); });
    return sources;
}

// The switches that turn back by themselves at their end, and the service that runs them. It
// starts when the account first loads: asking for the account here would make it before the
// process has set up its storage.
void startTimedEnds() {
    ChatTimedEnds& ends = ChatTimedEnds::instance();
    ends.handlers[QStringLiteral("voicemail")] = [](qint64 userId) -> QCoro::Task<> {
        co_await VeltoChat::instance().chatSettings().setCallsToVoicemail(userId, false);
    };
    ends.handlers[QStringLiteral("offline")] = [](qint64 userId) -> QCoro::Task<> {
        co_await AppearOffline::instance().setToPeer(userId, false);
    };
    ChatActions::attachSwitchEnds();
    VeltoAccount::hooks.watchers.push_back([](VeltoAccount&) { ChatTimedEnds::instance().start(); });
}

// Member pages redraw on colour changes through this; it passes on the store's once the account
// has loaded (the store reads the engine, which must not be made before the process's storage).
Listenable& colourChanges() {
    static Listenable* changes = new Listenable;
    return *changes;
}

// The member's own colour follows the service's profile on every read of it.
void followColours() {
    MemberPageHooks::hooks.friendColours = &colourChanges();
    VeltoAccount::hooks.watchers.push_back([](VeltoAccount&) {
        QObject::connect(&VeltoFriendColours::instance(), &VeltoFriendColours::changed, &colourChanges(), &Listenable::changed);
        VeltoProfile& profile = VeltoProfile::instance();
        QObject::connect(&profile, &VeltoProfile::changed, &colourChanges(),
                         [] { FriendColours::readProfile(VeltoProfile::instance().profile()); });
        FriendColours::readProfile(profile.profile());
    });
}

// A group sender's picture over their lines, as the lists draw it.
bool linePicture(QPainter& painter, const QRectF& box, qint64 userId, const QString& name) {
    const QPaintDevice* device = painter.device();
    const QWidget* widget = dynamic_cast<const QWidget*>(device);
    const ColorScheme& scheme = Theme::of(widget).scheme;
    return ListedPictures::instance().paintMember(painter, box, userId, name, scheme, device ? device->devicePixelRatioF() : 1.0);
}

QList<ListedFriend> listedFriends() {
    QList<ListedFriend> friends;
    for (const VeltoFriend& person : VeltoZavevid::instance().zavevid())
        friends.append(ListedFriend{person.userId, person.label(), person.subtitle(), person.mutual});
    return friends;
}

// One quick-actions circle that opens the popup; a person reached from the chats list is
// reached from a chat.
QWidget* rowQuickActions(const RowPerson& person, QWidget* parent) {
    if (MemberQuickActions::available().empty()) return nullptr;
    return new MemberQuickActions(person.userId, true, person.name, person.unseen, person.size, true,
                                  MemberPictureSources::app(), parent);
}

}  // namespace

SubsystemWiring chatsWiring() {
    using wiring::set;
    return {
        QStringLiteral("chats list"),
        {
            set(VELTO_SLOT(VeltoFriendColours::hooks.wiring), appColourSources),
            set(VELTO_SLOT(MemberPicture::hooks.personColour),
                [](qint64 userId) { return FriendColours::of(nullptr, userId); }),
            set(VELTO_SLOT(ChatLineHooks::hooks.personColour),
                FriendColours::of),
            set(VELTO_SLOT(ChatLineHooks::hooks.memberPicture),
                linePicture),
            set(VELTO_SLOT(ChatLineHooks::hooks.watchPictures),
                [](QObject* receiver, std::function<void()> changed) {
                    QObject::connect(&ListedPictures::instance(), &ListedPictures::changed, receiver, std::move(changed));
                }),
            set(VELTO_SLOT(VeltoFriendColours::hooks.publishMine),
                [](std::optional<int> place) { return VeltoProfile::instance().setPreferredColour(place); }),
            wiring::addTo(VELTO_SLOT(MemberPageHooks::hooks.friendColours), followColours),
            wiring::step(QStringLiteral("ChatTimedEnds::handlers"), startTimedEnds,
                         [] { return !ChatTimedEnds::instance().handlers.empty(); }),
            set(VELTO_SLOT(ChatsListSources::hooks.friends), listedFriends),
            set(VELTO_SLOT(ChatsListSources::hooks.friendsLoading), [] {
                    return VeltoZavevid::instance().refreshing() && VeltoZavevid::instance().zavevid().isEmpty();
                }),
            set(VELTO_SLOT(ChatsListSources::hooks.loadFriends),
                [] { return VeltoZavevid::instance().load(); }),
            set(VELTO_SLOT(ChatsListSources::hooks.watchFriends),
                [](QObject* receiver, std::function<void()> changed) {
                    QObject::connect(&VeltoZavevid::instance(), &VeltoZavevid::changed, receiver, std::move(changed));
                }),
            set(VELTO_SLOT(VeltoChatHooks::hooks.addFriend),
                [](QWidget* context) -> QCoro::Task<> {
                    friendFlows::addFriend(context);
                    co_return;
                }),
            set(VELTO_SLOT(ChatsListSources::hooks.quickActions),
                rowQuickActions),
            set(VELTO_SLOT(ChatsListSources::hooks.openProfile),
                [](QWidget* context) -> QCoro::Task<> {
                    Navigator* navigator = Navigator::of(context);
                    if (!navigator) co_return;
                    co_await navigator->push(
                        PageRoute::of([] { return new VeltoProfilePage(false, VeltoProfile::instance()); }));
                }),
        }};
}

}  // namespace velto
