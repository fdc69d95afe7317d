// The friends pages: the PIN and QR page (the member's own and another member's), the QR
// thumbnail, the add-friend page, the scanner on a computer without a camera, and the
// friend-requests chip with its panel open.
#include "account/src/services/friend_requests.h"
#include "account/src/services/kept_json.h"
#include "account/src/services/velto_account.h"
#include "account/src/services/velto_pins.h"
#include "account/src/ui/friend_requests_bar.h"
#include "api_client/src/api_client.h"
#include "api_client/src/shared_http.h"
#include "gallery.h"
#include "pin_qr/src/ui/pin_qr_page.h"
#include "pin_qr/src/ui/qr_thumb.h"
#include "platform/src/preferences.h"
#include "platform/src/secure_store.h"
#include "qr_scan/src/ui/qr_scan_page.h"
#include "qr_scan/src/ui/qr_scan_view.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/page_frame.h"
#include "zavevid/src/ui/add_friend_page.h"
#include "zavevid/src/velto_zavevid.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QVBoxLayout>

using namespace velto;

namespace {

// Built with the static objects, ahead of the page lists further down, and shared by every page
// here that shows a code.
const QUrl kInvite("https://velto.example/add/T4001");

QWidget* ownPinPage(QWidget* host) { return new PinQrPage("T4001", std::nullopt, kInvite, host); }

// The name is what sets this page apart from ownPinPage(), which passes none.
QWidget* memberPinPage(QWidget* host) { return new PinQrPage("T4027", QStringLiteral("Sam Rivers"), kInvite, host); }

QWidget* thumbOnPage(QWidget* host) {
    auto* page = new PageFrame(QStringLiteral("QR thumbnail"), host);
    // The left alignment keeps the thumbnail at its own width; without it the layout would offer
    // it the whole width of the page.
    page->bodyLayout()->addWidget(new QrThumb(kInvite.toString(), QrThumb::kSide, page->body()), 0, Qt::AlignLeft);
    page->bodyLayout()->addStretch();
    return page;
}

QWidget* addFriendPage(QWidget* host) {
    // The pins and the friends service are the application's shared ones, and the actions are left
    // at their defaults, since the picture is only looked at.
    return new AddFriendPage(VeltoPins::instance(), VeltoZavevid::instance(), AddFriendActions{}, host);
}

QWidget* scannerWithoutCamera(QWidget* host) {
    auto* page = new PageFrame(QStringLiteral("Scan their QR code"), host);
    auto* scanner = new QrScanView([](const QString&) {}, page->body());
    // The stretch below takes the spare height, so the scanner is given a least height of its own
    // to keep it from being squeezed.
    scanner->setMinimumHeight(300);
    page->bodyLayout()->addWidget(scanner);
    page->bodyLayout()->addStretch();
    return page;
}

// The whole scan page, its hint over the scanner's lower edge.
QWidget* scanPage(QWidget* host) {
    // The callback has to answer for a code that was read; it returns nothing whatever the code.
    return new QrScanPage(QStringLiteral("Scan the new device"), QStringLiteral("The code on the new device, under Approve this device"),
                          [](const QString&) -> std::optional<QString> { return std::nullopt; }, host);
}

// A signed-in member of this gallery with five friend requests kept from an earlier visit.
struct RequestsOfTheGallery {
    // Declared first because the preferences file lies in it.
    QTemporaryDir dir;
    Preferences prefs{dir.filePath("preferences.json")};
    MemorySecureStore secure;
    AppLifecycle lifecycle;
    std::unique_ptr<VeltoAccount> account;
    // Comes after the account because it holds on to it: members go in reverse order, so the
    // requests would be gone before the account they use.
    std::unique_ptr<FriendRequests> requests;

    RequestsOfTheGallery() {
        // The ids and the token are put in place before load(), which then finds a member who is
        // already signed in. No sign-up call is needed, and none could succeed here.
        prefs.setInt("account_user_id", 7);
        prefs.setInt("account_device_id", 70);
        waitForTask(secure.write("account_device_token", "gallery-token"));
        Json incoming = Json::array();
        const std::vector<std::pair<const char*, const char*>> askers = {
            {"Ann Lee", "T4101"}, {"", "T4102"}, {"Ben Ito", "T4103"}, {"Cat", "T4104"}, {"Dan", "T4105"}};
        qint64 id = 1;
        for (const auto& [nickname, pin] : askers) {
            // The ids run from 1 to 5 and the user ids from 101 to 105.
            Json request{{"id", id}, {"userId", 100 + id}, {"publicPin", pin}};
            // An empty nickname leaves the key out, so the second request has only its PIN, T4102,
            // to be shown by.
            if (*nickname) request["publicNickname"] = nickname;
            incoming.push_back(request);
            ++id;
        }
        // The 7 in the key must be the user id stored above, because the kept requests are filed
        // by account. They are written before FriendRequests is made, so they are there whenever
        // it first reads them.
        KeptJson::write(prefs, KeptJson::accountKey(7, FriendRequests::kKept),
                        Json{{"incoming", incoming}, {"outgoing", Json::array()}});
        // An address nobody answers: the kept requests stay on show.
        account = std::make_unique<VeltoAccount>(
            prefs, secure, std::make_unique<ApiClient>(SharedHttp::client(), "http://127.0.0.1:9", std::chrono::seconds(1)));
        // The account has to be loaded before the requests are built on it.
        waitForTask(account->load());
        requests = std::make_unique<FriendRequests>(*account, prefs, lifecycle);
    }
    // All three pictures of the chip use this one object. It is never deleted, so nothing of it is
    // torn down after the application has gone.
    static RequestsOfTheGallery& shared() {
        static auto* made = new RequestsOfTheGallery();
        return *made;
    }
};

QWidget* requestsChip(QWidget* host) {
    RequestsOfTheGallery& gallery = RequestsOfTheGallery::shared();
    auto* page = new PageFrame(QStringLiteral("Chats"), host);
    page->bodyLayout()->addWidget(new ListRow(ListRowParts{.title = QStringLiteral("Sam Rivers")}, page->body()));
    page->bodyLayout()->addStretch();
    // The chips widget wraps the page and is itself what is returned; openPanel() relies on that
    // when it casts the page it is given.
    return new PinnedChips({FriendRequestsBar::chipSource(*gallery.requests, *gallery.account, host)}, page, false, host);
}

// A click in the middle of a widget, as a member gives it.
void clickOn(QWidget* widget) {
    const QPointF middle = QRectF(widget->rect()).center();
    // The last button argument is the state after the event: the left button is held after the
    // press, and none is held after the release.
    QMouseEvent press(QEvent::MouseButtonPress, middle, widget->mapToGlobal(middle), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, middle, widget->mapToGlobal(middle), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // sendEvent() delivers at once and does not take ownership, so the events can live on the
    // stack. The press has been handled in full before the release is sent.
    QCoreApplication::sendEvent(widget, &press);
    QCoreApplication::sendEvent(widget, &release);
}

// Opens the chip's panel, and for the unfolded picture every row of it.
void openPanel(QWidget* shown, bool unfold) {
    auto* chips = qobject_cast<PinnedChips*>(shown);
    // A page of another kind, or one whose chip is not shown because there are no requests, is
    // left as it is.
    if (!chips || chips->chips().empty()) return;
    clickOn(chips->chips().front()->mainPart());
    // The click above is handled before it returns, so the panel can be asked for straight away;
    // it may still be null if the click opened nothing.
    if (!unfold || !chips->panel()) return;
    // The list is complete before the first click, so buttons that appear as rows unfold are not
    // pressed in turn.
    for (auto* button : chips->panel()->findChildren<QAbstractButton*>()) {
        // The rows are known by their text: "3 more" matches because of the space before the word.
        // A change to that wording would leave the rows folded without any error.
        if (button->text().endsWith(QStringLiteral(" more"))) button->click();
    }
}

}  // namespace

[[maybe_unused]] const bool pinQrPages = gallery::addPages("pin_qr", {
    {"own-pin-qr", ownPinPage, gallery::windowHeight},
    {"member-pin-qr", memberPinPage, gallery::windowHeight},
    {"qr-thumb", thumbOnPage, 0},
});

[[maybe_unused]] const bool addFriendPages = gallery::addPages("zavevid", {
    {"add-friend", addFriendPage, gallery::windowHeight},
});

[[maybe_unused]] const bool scannerPages = gallery::addPages("qr_scan", {
    {"scanner-no-camera", scannerWithoutCamera, 0},
    {"scan-page", scanPage, gallery::windowHeight},
});

// The panel and the unfolded picture start from the same chip and differ only in the flag given to
// openPanel().
[[maybe_unused]] const bool requestsPages = gallery::addPages("account", {
    {"friend-requests-chip", requestsChip, 0},
    {"friend-requests-panel", requestsChip, gallery::windowHeight, [](QWidget* page) { openPanel(page, false); }},
    {"friend-requests-unfolded", requestsChip, gallery::windowHeight, [](QWidget* page) { openPanel(page, true); }},
});
