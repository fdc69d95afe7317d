// The device approval pages and the member-state pieces: the new-device page with its code and
// each backup road, the set-up spinner, the no-key page, the approving page and its approved
// panel, the encryption card, the set-PIN dialog, the bars (one of them over real keys that met
// a friend's new key) and badge and the safety number.
#include "../../app/device_approval/test/ui/fake_approval_keys.h"
#include "account/src/services/appear_offline.h"
#include "account/src/services/blocked_members.h"
#include "account/src/services/velto_account.h"
#include "account/src/ui/member_state_bars.h"
#include "account/src/ui/safety_number_dialog.h"
#include "device_approval/src/ui/approved_panel.h"
#include "device_approval/src/ui/new_device_page.h"
#include "device_approval/src/ui/no_key_page.h"
#include "device_approval/src/ui/recovery_pin_notice.h"
#include "e2e/test/service_device_keys.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "platform/src/preferences.h"
#include "security/src/ui/approve_device_page.h"
#include "security/src/ui/device_approval_card.h"
#include "test_service.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/dialogs/velto_dialog.h"
#include "ui/src/page_frame.h"

#include <QDir>
#include <QMargins>
#include <QVBoxLayout>

using namespace velto;
using testing_support::FakeApprovalKeys;

namespace {

// The other members' ids are derived from this one: 40 is the device's own member and 42 a second
// blocked one, so a new value must leave both neighbours free.
constexpr qint64 samId = 41;

// Keys of a device in one state, kept for the gallery's run.
FakeApprovalKeys& keysOf(std::optional<KeyBackupState> backup, bool waits = true, bool withCode = true) {
    // A new object at each call, so one page cannot change the keys of another. It is never
    // deleted, because the pages receive a reference and may use it for as long as they are open.
    auto* keys = new FakeApprovalKeys;
    // An empty optional is not the same as a state with both flags false: the first gives no
    // backup state at all, the second says what the backup has not got.
    keys->backup = backup;
    keys->waitsForApproval = waits;
    // Only a device that no longer waits for approval gets a check code. The approval code below
    // is independent of that and is left out only when the caller asks for it.
    if (!waits) keys->checkCode = QStringLiteral("30418 77215 09364 51820");
    if (withCode) keys->code = DeviceApprovalCode{7, QStringLiteral("31"), QByteArray(65, '\x04'), Clock::nowUtc()};
    return *keys;
}

// The preferences are one object for the whole file, and the file name is fixed, so values from an
// earlier run may still be in it. The builders below set the blocks and folds they show at each
// call and do not rely on what was stored.
Preferences& galleryPrefs() {
    static Preferences prefs(QDir::temp().filePath(QStringLiteral("velto_gallery_approval.json")));
    return prefs;
}

// A page with nothing but its title, to lie beneath the dialogs and the notice that are opened
// over it.
QWidget* samChatBackdrop(QWidget* host) {
    auto* page = new PageFrame(QStringLiteral("Chat with Sam"), host);
    page->showContent();
    return page;
}

// A device's real keys, over an in-process service, that saw the friend's security key before
// the friend started again with a new one.
DeviceKeys& keysWithAChangedFriend() {
    using testing_support::ServiceDeviceKeys;
    // Kept for the gallery's run, like the fake keys above.
    static DeviceKeys* keys = [] {
        // This runs once, at the first call, and the result is reused. The service and the devices
        // are never deleted, since the returned keys go on needing them.
        auto* service = new TestService;
        service->start();
        constexpr qint64 ownId = samId - 1;
        auto* before = new ServiceDeviceKeys(*service, ownId, QStringLiteral("1"));
        auto* friendsDevice = new ServiceDeviceKeys(*service, samId, QStringLiteral("2"));
        // Locking a message for the friend is what makes this device learn and store the friend's
        // key. It has to happen before the friend starts again; otherwise the new key would be the
        // first one seen and nothing would have changed.
        waitForTask(before->keys.lockFor(samId, QStringLiteral("hello")));
        waitForTask(friendsDevice->keys.identity().startAgain());
        // The same device read afresh meets the friend's new key.
        auto* after = new ServiceDeviceKeys(*service, ownId, QStringLiteral("1"), &before->store);
        // The exception is the expected result: the device was given the store of the first one,
        // which still holds the old key, and now meets another. Only IdentityChanged is swallowed;
        // a different failure still gets out.
        try {
            waitForTask(after->keys.lockFor(samId, QStringLiteral("hello again")));
        } catch (const IdentityChanged&) {
        }
        // Points into the after object, which stays alive because nothing deletes it.
        return &after->keys;
    }();
    return *keys;
}

QWidget* memberStateBars(QWidget* host) {
    // Static because the bars and badges work on these objects after this function has returned.
    static BlockedMembers blocks(galleryPrefs());
    static AppearOffline offline(VeltoAccount::instance(), galleryPrefs());
    // Sam's block ends eight hours from now, 8 * 3600 = 28800 seconds, while the second member's
    // has no end. The two badges below show one of each.
    blocks.remember(samId, Clock::nowUtc().plusSeconds(8 * 3600));
    blocks.remember(samId + 1, std::nullopt);
    offline.remember(samId, true);
    auto* page = new PageFrame(QStringLiteral("Member-state bars"), host);
    QVBoxLayout* column = page->bodyLayout();
    column->setSpacing(Theme::of(host).metrics.spacing.m);
    // The same block is shown twice so that both values of the flag can be compared.
    column->addWidget(new BlockedBar(blocks, samId, QStringLiteral("Sam"), false, page->body()));
    column->addWidget(new BlockedBar(blocks, samId, QStringLiteral("Sam"), true, page->body()));
    column->addWidget(new AppearOfflineBar(offline, samId, QStringLiteral("Sam"), page->body()));
    column->addWidget(new IdentityChangedBar(keysWithAChangedFriend(), samId, page->body()));
    auto* badges = new QWidget(page->body());
    // The badges wrap on a narrow window.
    auto* row = new FlowLayout(badges, 8, 4);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(new BlockedBadge(blocks, samId, QMargins(4, 4, 4, 4), badges));
    row->addWidget(new BlockedBadge(blocks, samId + 1, QMargins(4, 4, 4, 4), badges));
    column->addWidget(badges);
    column->addStretch();
    return page;
}

// Both card entries share one fold state, and it is opened before the card is built so that the
// card's content is visible. The state shown comes from the keys the caller passes.
QWidget* encryptionCard(QWidget* host, FakeApprovalKeys& keys) {
    static VeltoFolds folds(galleryPrefs());
    folds.set(DeviceApprovalCard::foldKey, true);
    auto* page = new PageFrame(QStringLiteral("Settings"), host);
    page->bodyLayout()->addWidget(new DeviceApprovalCard(keys, folds, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* approvedPage(QWidget* host) {
    auto* page = new PageFrame(QStringLiteral("Approve a new device"), host);
    page->setCentredVertically(true);
    // The code is the one keysOf gives an approved device, so this panel and the pages over those
    // keys show the same digits.
    page->bodyLayout()->addWidget(new ApprovedPanel(QStringLiteral("30418 77215 09364 51820"), [] {}, page->body()));
    return page;
}

// Registered during start-up through the variable's initialiser. The keys are made inside the
// lambdas, so they come into being only when a page is built or its step runs, and not for the
// whole table at once. The two new-device pages with a backup are given 200 more in height than
// the others.
[[maybe_unused]] const bool approvalPages = gallery::addPages(
    "device_approval",
    {
        {"new-device-default-pin",
         [](QWidget* host) { return new NewDevicePage(keysOf(KeyBackupState{true, false}), false, host); },
         gallery::windowHeight + 200},
        {"new-device-own-pin",
         [](QWidget* host) { return new NewDevicePage(keysOf(KeyBackupState{true, true}), false, host); },
         gallery::windowHeight + 200},
        {"new-device-no-backup-no-code",
         [](QWidget* host) { return new NewDevicePage(keysOf(KeyBackupState{false, false}, true, false), false, host); },
         gallery::windowHeight},
        {"no-key", [](QWidget* host) { return new NoKeyPage(keysOf(std::nullopt), QStringLiteral("This device has no key yet."), host); },
         gallery::windowHeight},
        {"approve-device", [](QWidget* host) { return new ApproveDevicePage(keysOf(std::nullopt, false), host); },
         gallery::windowHeight},
        {"approve-device-approved", approvedPage, gallery::windowHeight},
        {"encryption-card-approved",
         [](QWidget* host) { return encryptionCard(host, keysOf(KeyBackupState{true, true}, false)); }, gallery::windowHeight},
        {"encryption-card-not-approved",
         [](QWidget* host) { return encryptionCard(host, keysOf(KeyBackupState{false, false}, true)); }, gallery::windowHeight},
        {"recovery-pin-notice", samChatBackdrop, gallery::windowHeight,
         [](QWidget* page) { gallery::opening(showRecoveryPinNotice(page, keysOf(KeyBackupState{false, false}, false))); }},
        {"set-pin-dialog", samChatBackdrop, gallery::windowHeight, [](QWidget* page) { gallery::opening(askForPin(page, true)); }},
        {"member-state-bars", memberStateBars, gallery::windowHeight},
        {"safety-number", samChatBackdrop, gallery::windowHeight,
         [](QWidget* page) {
             // Twelve groups of five digits, 60 in all, give the dialog a full-length number to
             // lay out; the entry after this one shows it with no number.
             gallery::opening(veltoDialog(page, safetyNumberParts(QStringLiteral(
                                                    "30418 77215 09364 51820 66203 18477 90512 34089 71236 55801 24690 81357"))));
         }},
        {"safety-number-none", samChatBackdrop, gallery::windowHeight,
         [](QWidget* page) { gallery::opening(veltoDialog(page, safetyNumberParts(std::nullopt))); }},
    });

}  // namespace
