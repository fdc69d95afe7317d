// The posts' slots: member pictures take their post ring and badge from the posts service and
// redraw when it changes; the palette editor's sharing, the camera's Feed choice and files shared
// into the app open the post composer; member pages show the posts card, which a member
// picture's posts badge opens, and refresh the posts. The Feed place shows the posts page; the
// home counts its unseen posts and new replies and fetches the feed once its friends are read and
// every 300 s while it is up; the posts open chats, threads and groups, and the map (on a point)
// while the home has it.
#include "broadcast/src/map/zavevid_map_tab.h"
#include "broadcast/src/services/broadcasts.h"
#include "broadcast/src/ui/broadcast_hooks.h"
#include "broadcast/src/ui/broadcast_page.h"
#include "broadcast/src/ui/composer_sheet.h"
#include "broadcast/src/ui/member_broadcasts_card.h"
#include "chat_advanced/src/addons/velto_share_in.h"
#include "device_contacts/src/velto_device_contacts.h"
#include "members/src/ui/member_picture.h"
#include "one/src/feed_refresh.h"
#include "one/src/home/camera_share.h"
#include "one/src/home/zavevid_bottom_bar.h"
#include "one/src/home/zavevid_home.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "profile/src/ui/member_profile_page.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/tasks.h"

namespace velto {

namespace {

// ringPictures fills the three slots at once; each row names one of them.
template <typename Slot>
HookSlot ringRow(wiring::SlotRef<Slot> ref) {
    Slot* slot = ref.slot;
    return HookSlot{std::move(ref.name), slot, false, [] { Broadcasts::ringPictures(); },
                    [slot] { return wiring::holds(*slot); }};
}

// attach fills the three slots of the posts card at once; each row names one of them.
void attachPostsCard() {
    static const bool attached = (MemberBroadcastsCard::attach(), true);
    (void)attached;
}

const QString kFeedPlace = QStringLiteral("broadcast");
const QString kMapPlace = QStringLiteral("map");

void registerFeedPlace() {
    // The home screen hands its app-bar actions over as {"actions": list of widgets}.
    RouteRegistry::add(VeltoOne::pageName(kFeedPlace), [](const RouteSettings& settings, QWidget* parent) -> QWidget* {
        const auto actions = settings.arguments.toMap().value(QStringLiteral("actions")).value<QList<QWidget*>>();
        return new BroadcastPage(actions, parent);
    });
}

// The home's part of the posts: the map action while it has the map, the count and the refresh.
bool startFeed(QWidget* home, const std::function<void(const QString&)>& goTo) {
    if (VeltoOne::placeOf(kMapPlace)) BroadcastHooks::hooks.openMap = [goTo](QWidget*) { goTo(kMapPlace); };
    // The map action goes with the home; a later home that set its own keeps it.
    static int homes = 0;
    const int thisHome = ++homes;
    QObject::connect(home, &QObject::destroyed, [thisHome] {
        if (thisHome == homes) BroadcastHooks::hooks.openMap = nullptr;
    });
    auto* zavevidHome = qobject_cast<ZavevidHome*>(home);
    if (!zavevidHome) return false;
    followFeedWhileUp(
        home, [zavevidHome] { return zavevidHome->friendsRead(); },
        [] { startTask(QStringLiteral("posts refresh"), Broadcasts::instance().refresh()); }, Broadcasts::news(),
        [] { ZavevidBottomBar::changed(); });
    return false;
}

int feedCount() {
    const Broadcasts& posts = Broadcasts::instance();
    return posts.unseenCount() + int(posts.repliesNewCount());
}

}  // namespace

SubsystemWiring broadcastWiring() {
    using wiring::set;
    const auto& paletteSlot = VeltoDeviceContacts::hooks.onSharePalette;
    return {
        QStringLiteral("posts"),
        {
            ringRow(VELTO_SLOT(MemberPicture::hooks.ringWhen)),
            ringRow(VELTO_SLOT(MemberPicture::hooks.badgeWhen)),
            ringRow(VELTO_SLOT(MemberPicture::hooks.posts)),
            wiring::addTo(VELTO_SLOT(MemberProfilePage::hooks.cards), attachPostsCard),
            wiring::addTo(VELTO_SLOT(MemberProfilePage::hooks.onRefresh), attachPostsCard),
            HookSlot{QStringLiteral("MemberPicture::hooks.postsCard"), &MemberPicture::hooks.postsCard, false,
                     attachPostsCard, [] { return wiring::holds(MemberPicture::hooks.postsCard); }},
            HookSlot{QStringLiteral("VeltoDeviceContacts::hooks.onSharePalette"), &paletteSlot, false,
                     [] { attachPaletteSharing(); }, [&paletteSlot] { return wiring::holds(paletteSlot); }},
            set(VELTO_SLOT(CameraShare::hooks.composePost),
                [](QWidget* context, CapturedMedia media) {
                    startTask(QStringLiteral("post composer"),
                              showBroadcastComposer(context, {.media = {media.path}}));
                }),
            wiring::step(QStringLiteral("the Feed tab"), registerFeedPlace,
                         [] { return RouteRegistry::has(VeltoOne::pageName(kFeedPlace)); }),
            wiring::addTo(VELTO_SLOT(VeltoOne::hooks.homeStarted),
                          [] { VeltoOne::hooks.homeStarted.push_back(startFeed); }),
            set(VELTO_SLOT(ZavevidHome::hooks.feedCount), feedCount),
            set(VELTO_SLOT(BroadcastHooks::hooks.focusMap),
                [](QPointF at, bool mark) {
                    ZavevidMapTab::markFocus = mark;
                    ZavevidMapTab::focus().setValue(at);
                }),
            set(VELTO_SLOT(VeltoShareIn::hooks.composePost),
                [](QWidget* context, QString text, QStringList paths) {
                    return showBroadcastComposer(context, {.media = std::move(paths), .text = std::move(text)});
                }),
        }};
}

}  // namespace velto
