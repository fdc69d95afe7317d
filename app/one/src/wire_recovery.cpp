// Friend-assisted recovery and the own profile: the sign-in page's way to the trusted friends,
// the video player of the asks and the asks over every signed-in page, the own profile page
// after a recovery and its security cards, the handle lock it reads from the encryption keys,
// the way to it from the appearing-offline pill, and the profile icon of the home tabs.
#include "account/src/services/appear_offline.h"
#include "account/src/services/friend_recovery.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/appear_offline_pills.h"
#include "account/src/ui/friend_recovery_page.h"
#include "account/src/ui/intruder_selfie_card.h"
#include "account/src/ui/intruder_selfies.h"
#include "account/src/ui/sign_in_page.h"
#include "e2e/src/device_keys.h"
#include "ffmpeg/src/ffmpeg_operations.h"
#include "media/src/ui/inline_video.h"
#include "one/src/friend_flows.h"
#include "one/src/home/zavevid_home.h"
#include "one/src/service_wiring.h"
#include "one/src/shell_pages.h"
#include "one/src/signed_in_layer.h"
#include "one/src/velto_one.h"
#include "profile/src/ui/velto_profile_icon.h"
#include "profile/src/ui/velto_profile_page.h"
#include "profile/src/velto_profile.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "trusted_zavevid/src/ui/recovery_asks_bar.h"
#include "trusted_zavevid/src/ui/trusted_zavevid_editor.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"

#include <QFile>

namespace velto {

namespace {

// Supplies the widgets and actions that link recovery through friends with the member's own
// profile. Before sign-in, askTrustedFriends runs the recovery page and reports whether it
// succeeded; afterwards afterRecovery opens the profile page. On the helping side, signed-in pages
// are wrapped in a shell for the asks, and recoveryVideo plays the asker's clip from a temporary
// file tied to the player's lifetime. The cards and the profile icon are built by factory
// functions that the hooks call with a parent widget, so nothing is created while the table is put
// together.
QCoro::Task<bool> askTrustedFriends(QWidget* context, QString number, QString handle) {
    // Leaving the page without a result gives nullopt, which the sign-in page receives as false,
    // the same as a failed recovery.
    const std::optional<bool> back = co_await FriendRecoveryPage::open(context, std::move(number), std::move(handle));
    co_return back.value_or(false);
}

// The asked friend's player: the bytes go to a file of their own when the player first asks.
QWidget* recoveryVideo(const QByteArray& bytes, const QString& type, QWidget* parent) {
    InlineVideo::Setup setup;
    setup.label = QStringLiteral("Their video");
    setup.maxHeight = 220;
    setup.preload = true;
    // Their video decrypted: the file goes with its player.
    auto written = std::make_shared<QString>();
    // The loader runs later, when the reference arguments may be gone, so it holds its own copies
    // of the bytes and type. It shares the path string with the clean-up handler below.
    setup.load = [bytes, type, written]() -> QCoro::Task<std::optional<QString>> {
        // Only the exact type "video/webm" gets the webm ending. Anything else, such as
        // "video/quicktime" or an empty type, is written as mp4.
        const QString path = fresh(type == QLatin1String("video/webm") ? QStringLiteral("webm") : QStringLiteral("mp4"));
        QFile file(path);
        *written = path;
        // A short write counts as a failure, so the player never gets the path of a cut-off file.
        // The path is already recorded by then, so a partial file is still removed with the
        // player.
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) co_return std::nullopt;
        // The local QFile is destroyed, and so flushed and closed, before the waiting caller
        // resumes with the path.
        co_return path;
    };
    auto* video = new InlineVideo(std::move(setup), parent);
    // The handler owns a share of the path string, so it can still read it while the player is
    // being destroyed. An empty string means the loader never got as far as choosing a file, and
    // there is nothing to remove.
    QObject::connect(video, &QObject::destroyed, [written] {
        if (!written->isEmpty()) QFile::remove(*written);
    });
    video->setFixedHeight(220);
    return video;
}

// Practising the new login is the first thing after a recovery.
void afterRecovery(Navigator& root) {
    root.open(PageRoute::of([] { return new VeltoProfilePage(true, VeltoProfile::instance()); }));
}

QWidget* trustedFriendsCard(QWidget* parent) {
    VeltoPanelContent content{
        .icon = QStringLiteral("volunteer_activism"),
        .title = QStringLiteral("Trusted friends"),
        .subtitle = QStringLiteral(
            "They can help you log in if you forget your password (at least 2 needed) and help find a lost device."),
        .body = new TrustedZavevidEditor(false, parent)};
    return new VeltoFoldCard(VeltoFolds::instance(), QStringLiteral("zavevid.profile.trusted_zavevid"), content,
                             std::nullopt, false, parent);
}

QWidget* profileIcon(QWidget* parent) {
    VeltoProfileIconParts parts;
    // The friend flows are plain calls, but the menu items must return a task; the closing
    // co_return is what turns each lambda into a coroutine.
    parts.items = {
        {VeltoAction::addFriend, [](QWidget* context) -> QCoro::Task<> { friendFlows::addFriend(context); co_return; }},
        {VeltoAction::myCode, [](QWidget* context) -> QCoro::Task<> { friendFlows::showMyCode(context); co_return; }},
    };
    // The app name is read each time an icon is made, so it must be set before the first home tab
    // asks for one. A name of "Abc" gives "Abc Settings".
    parts.settingsLabel = VeltoOne::hooks.appName + QStringLiteral(" Settings");
    parts.onSettings = [](QWidget* context) -> QCoro::Task<> {
        if (Navigator* navigator = Navigator::of(context)) co_await RouteRegistry::push(navigator, shellPages::settings);
    };
    return new VeltoProfileIcon(std::move(parts), VeltoProfile::instance(), VeltoAccount::instance(), AppearOffline::instance(),
                                parent);
}

}  // namespace

SubsystemWiring recoveryWiring() {
    using wiring::set;
    return {
        QStringLiteral("friend recovery and own profile"),
        {
            set(VELTO_SLOT(SignInPage::hooks.askFriends), askTrustedFriends),
            set(VELTO_SLOT(FriendRecoveryPage::hooks.afterFriendRecovery), afterRecovery),
            set(VELTO_SLOT(RecoveryAsks::hooks.recoveryVideoView), recoveryVideo),
            set(VELTO_SLOT(SignedInLayer::hooks.wrapPage),
                [](QWidget* page) -> QWidget* {
                    return new RecoveryAsksShell(page, FriendRecovery::instance(), RecoveryAsksSources::app());
                }),
            set(VELTO_SLOT(ZavevidHome::hooks.makeProfileIcon), profileIcon),
            set(VELTO_SLOT(VeltoProfilePage::hooks.handleLocked),
                [] { return DeviceKeys::instance().backups().handleLocked(); }),
            set(VELTO_SLOT(AppearOfflinePills::hooks.openProfile),
                [](Navigator* root) {
                    // The pill may pass no navigator, in which case the tap does nothing. Unlike
                    // the opening after a recovery, this one passes false as the page's first
                    // argument.
                    if (root)
                        root->open(PageRoute::of([] { return new VeltoProfilePage(false, VeltoProfile::instance()); }));
                }),
            wiring::addTo(VELTO_SLOT(VeltoProfilePage::hooks.securityCards),
                          [] {
                              // Both cards are appended in one step, so the trusted friends card
                              // comes before the selfie card in the list, after whatever was added
                              // earlier.
                              VeltoProfilePage::hooks.securityCards.push_back(trustedFriendsCard);
                              VeltoProfilePage::hooks.securityCards.push_back([](QWidget* parent) -> QWidget* {
                                  return new IntruderSelfieCard(IntruderSelfies::instance(), VeltoFolds::instance(),
                                                                IntruderSelfieCard::kFoldKey, parent);
                              });
                          }),
        }};
}

}  // namespace velto
