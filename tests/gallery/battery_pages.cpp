// Battery sharing: the who-can-see page with one friend who also sees the charging state and one
// who does not, the page with nobody on it, its row on the own profile, and a friend's switches
// on and off, for a gallery member whose shares come from a local test service.
#include "account/src/services/velto_account.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "battery/src/battery_shares.h"
#include "battery/src/ui/battery_share_tile.h"
#include "gallery.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "routes/account_book.h"
#include "test_service.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_card.h"
#include "ui/src/page_frame.h"
#include "zavevid/src/ui/battery_shares_page.h"
#include "zavevid/src/velto_circles.h"

#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Robin shares her battery with Ann (charging too) and Ben; nobody signed in sees nobody.
struct BatteryOfTheGallery {
    // Declared before the two Preferences, whose initialisers take their file paths from it.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    Preferences signedOutPrefs{dir.filePath("signed-out.json")};
    MemorySecureStore secure;
    // The signed-out account gets its own store and preferences file, so nothing saved by Robin's
    // sign-up can sign it in.
    MemorySecureStore signedOutSecure;
    TestService service;
    std::unique_ptr<VeltoAccount> account;
    std::unique_ptr<VeltoAccount> signedOut;
    std::unique_ptr<BatteryShares> shares;
    std::unique_ptr<BatteryShares> noShares;
    std::unique_ptr<VeltoCircles> circles;
    qint64 ann = 0;
    qint64 ben = 0;

    // Each account and service gets a client of its own, all pointing at the local test service.
    // The address is read on each call, so the service is started before the first one.
    std::unique_ptr<ApiClient> client() const {
        return std::make_unique<ApiClient>(SharedHttp::client(), service.baseUrl(), std::chrono::seconds(2));
    }
    // Writes the member straight into the test service's account book, without a sign-up. The
    // record is a reference, so the handle and nickname land in the book itself.
    qint64 member(const QString& handle, const QString& nickname) {
        BookAccount& made = AccountBook::of(service)->create();
        made.handle = handle;
        made.profile["public_nickname"] = nickname.toStdString();
        return made.userId;
    }

    // The order matters: the service starts first, Robin's id must be known before the shares can
    // be stored under it, and the shares must be stored before they are loaded.
    BatteryOfTheGallery() {
        service.start();
        account = std::make_unique<VeltoAccount>(prefs, secure, client());
        waitForTask(account->load());
        const qint64 robin = waitForTask(account->signUp("robin@example.com", "Robin", "pw-robin", "", "robin")).userId;
        ann = member("ann", "Ann Lee");
        ben = member("ben", "Ben Ito");
        // Keyed by the owner's id, then by each friend's id, with true where the charging state is
        // shared too. With Robin as 1, Ann as 2 and Ben as 3 it reads {"1": {"shares": {"2": true,
        // "3": false}}}. JSON keys are strings, hence to_string.
        service.store("battery") = Json{{std::to_string(robin), {{"shares", {{std::to_string(ann), true}, {std::to_string(ben), false}}}}}};
        shares = std::make_unique<BatteryShares>(*account, prefs, client());
        waitForTask(shares->load());
        signedOut = std::make_unique<VeltoAccount>(signedOutPrefs, signedOutSecure, client());
        waitForTask(signedOut->load());
        // Built on the account that never signed up, and not loaded, so it has nobody to list.
        noShares = std::make_unique<BatteryShares>(*signedOut, signedOutPrefs, client());
        circles = std::make_unique<VeltoCircles>(*account, prefs, client());
    }
    // Only Ann's id is compared; every other id gives Ben's name, which is enough for the two
    // friends stored above.
    QString nameOf(qint64 userId) const { return userId == ann ? QStringLiteral("Ann Lee") : QStringLiteral("Ben Ito"); }
    static BatteryOfTheGallery& shared() {
        // Created on first use and never deleted, so the references that pages and callbacks take
        // from it hold until the program ends.
        static auto* made = new BatteryOfTheGallery();
        return *made;
    }
};

QWidget* sharesPage(BatteryShares& shares, QWidget* host) {
    BatteryOfTheGallery& gallery = BatteryOfTheGallery::shared();
    const auto nameOf = [&gallery](qint64 userId) -> QCoro::Task<QString> { co_return gallery.nameOf(userId); };
    // The pick callback answers nullopt at once, so no friend picker opens from this page.
    const auto pick = [](QWidget*, QString, QList<qint64>) -> QCoro::Task<std::optional<QList<qint64>>> { co_return std::nullopt; };
    return new BatterySharesPage(shares, *gallery.circles, nameOf, pick, host);
}

// The same row twice: first with Robin's two shares, then with the signed-out list that has nobody
// on it.
QWidget* whoRow(QWidget* host) {
    BatteryOfTheGallery& gallery = BatteryOfTheGallery::shared();
    auto* page = new PageFrame(QStringLiteral("Who can see"), host);
    page->bodyLayout()->addWidget(new BatteryWhoRow(*gallery.shares, page->body()));
    page->bodyLayout()->addWidget(new BatteryWhoRow(*gallery.noShares, page->body()));
    page->bodyLayout()->addStretch();
    return page;
}

// Ann's switches (shared, charging too) and a friend's it is not shared with.
QWidget* shareTiles(QWidget* host) {
    BatteryOfTheGallery& gallery = BatteryOfTheGallery::shared();
    auto* page = new PageFrame(QStringLiteral("Ann Lee"), host);
    // 999 is not among the stored shares, so Cat's tile shows the switches off beside Ann's. It is
    // written as qint64 so that both pairs have the same type, which the braced list needs.
    for (const auto& [userId, name] : {std::pair{gallery.ann, QStringLiteral("Ann Lee")}, std::pair{qint64(999), QStringLiteral("Cat")}}) {
        auto* tile = new BatteryShareTile(*gallery.shares, userId, name);
        page->bodyLayout()->addWidget(new VeltoCard(tile, QMargins(12, 8, 12, 8), QMargins(0, 0, 0, 8), page->body()));
    }
    page->bodyLayout()->addStretch();
    return page;
}

}  // namespace

// The builders call shared() only when a page is drawn, so registering the pages at program start
// does not start the test service.
[[maybe_unused]] const bool batteryPages = gallery::addPages("battery", {
    {"battery-shares", [](QWidget* host) { return sharesPage(*BatteryOfTheGallery::shared().shares, host); }, gallery::windowHeight},
    {"battery-shares-nobody", [](QWidget* host) { return sharesPage(*BatteryOfTheGallery::shared().noShares, host); },
     gallery::windowHeight},
    {"battery-who-row", whoRow, gallery::windowHeight},
    {"battery-share-tiles", shareTiles, gallery::windowHeight},
});
