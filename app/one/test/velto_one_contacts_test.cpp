// The contacts add-on: the Contacts place in the registry's order, the session chip, and the
// member page's hooks that pick a contact to link and open a linked one.
#include "one/src/velto_one_contacts.h"

#include "camera/fake/fake_cameras.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "contact_stores/src/ui/compare_page.h"
#include "contact_stores/src/ui/contact_entry_list.h"
#include "device/src/contacts_cache.h"
#include "device/src/contacts_unavailable.h"
#include "device_contacts/src/ui/device_contact_page.h"
#include "one/src/service_wiring.h"
#include "one/src/velto_one.h"
#include "pin_qr/src/ui/pin_qr_page.h"
#include "place_ids.h"
#include "profile/src/ui/member_page_hooks.h"
#include "qr_scan/src/qr_code.h"
#include "screen_probe.h"
#include "session_share/src/models/session_payload.h"
#include "session_share/src/services/session_invites.h"
#include "session_share/src/services/velto_sessions.h"
#include "session_share/src/ui/session_invite_card.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/app_theme.h"
#include "ui/src/bars/notification_bar.h"

#include <QBuffer>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velto {
namespace {

// Fills the hook rows of the contacts add-on and checks what they leave in static tables: the
// places, the home's callbacks, the list hooks and the session hooks. The tests that fill rows
// take ScopedRestore guards first, because those tables belong to the whole process and would
// carry over into the next test. The fixture in the middle opens a window with a home page and a
// cache of two contacts, on which picking and opening a contact run as coroutines. The last test
// follows a session code from a chat line and from a scanned picture to the joining question.
TEST(VeltoOneContacts, ContactsGoesBeforeTheCameraAndConnectBeforeTheChats) {
    RouteRegistry::Scope routes;
    // Starts from the built-in list and puts the earlier one back at the end, so the order checked
    // below is that list plus what the rows add.
    ScopedRestore<std::vector<VeltoOnePlace>> places{VeltoOne::places(), builtInPlaces()};
    ScopedRestore<VeltoOne::Hooks> hooks{VeltoOne::hooks};
    ScopedRestore<ContactEntryList::Hooks> listHooks{ContactEntryList::hooks};
    ScopedRestore<VeltoSessions::Hooks> sessionHooks{VeltoSessions::hooks};
    ScopedRestore<VeltoChatExtensions::Hooks> chatHooks{VeltoChatExtensions::hooks};
    for (const HookSlot& row : VeltoOneContacts::wiring().hookSlots) row.fill();
    EXPECT_TRUE(ContactEntryList::hooks.deviceList);
    EXPECT_TRUE(ContactEntryList::hooks.contactPage);
    EXPECT_TRUE(VeltoSessions::hooks.accountContacts);
    EXPECT_TRUE(RouteRegistry::has(ComparePage::routeName)) << "other pages open the comparison by its route";
    // The built-in order is chat, broadcast, map, camera; inCommon goes in before chat and
    // contacts before camera. There is no create place, since filling these rows does not add one.
    EXPECT_EQ(idsOf(VeltoOne::places()), QStringList({"inCommon", "chat", "broadcast", "map", "contacts", "camera"}));
    EXPECT_EQ(VeltoOne::placeOf("contacts")->label, "Contacts");
    EXPECT_EQ(VeltoOne::placeOf("inCommon")->label, "Connect");
    EXPECT_EQ(VeltoOne::placeOf("inCommon")->icon, "groups");
    EXPECT_TRUE(VeltoOne::placeOf("inCommon")->builder);
    EXPECT_EQ(VeltoOne::hooks.addOns.size(), 1u);
    ASSERT_EQ(VeltoOne::hooks.permissions.size(), 1u);
    EXPECT_EQ(VeltoOne::hooks.permissions.front().reason, "Finding contacts you share with friends");
    // The session chip follows the one session holder.
    ASSERT_EQ(VeltoOne::hooks.chipSources.size(), 1u);
    EXPECT_EQ(VeltoOne::hooks.chipSources.front().listenable, &VeltoSessions::instance());
}

TEST(VeltoOneContacts, TheHomeScreenLendsTheSessionsItsWayToTheConnectTab) {
    ScopedRestore<std::vector<VeltoOnePlace>> places{VeltoOne::places(), builtInPlaces()};
    ScopedRestore<VeltoOne::Hooks> hooks{VeltoOne::hooks};
    ScopedRestore<ContactEntryList::Hooks> listHooks{ContactEntryList::hooks};
    ScopedRestore<VeltoSessions::Hooks> sessionHooks{VeltoSessions::hooks};
    ScopedRestore<VeltoChatExtensions::Hooks> chatHooks{VeltoChatExtensions::hooks};
    for (const HookSlot& row : VeltoOneContacts::wiring().hookSlots) row.fill();
    // Filling the rows only registers the start callbacks. openTab is set when they run, because
    // only then is there a home whose way of changing place it can use.
    EXPECT_FALSE(VeltoSessions::hooks.openTab) << "no home screen yet";
    QStringList went;
    QWidget home;
    bool chose = false;
    // The call stands to the left of || so that each callback runs even after one has answered
    // true; with chose first, the short circuit would skip the rest.
    for (const auto& started : VeltoOne::hooks.homeStarted)
        chose = started(&home, [&went](const QString& id) { went << id; }) || chose;
    EXPECT_FALSE(chose) << "the home still restores the member's last place";
    ASSERT_TRUE(VeltoSessions::hooks.openTab);
    // openTab takes no id, so the callback itself has fixed the tab: one call gives one entry,
    // inCommon.
    VeltoSessions::hooks.openTab();
    EXPECT_EQ(went, QStringList({"inCommon"}));
    // openTab still holds the function lent by this home, so the end of the home has to empty it,
    // or a later call would reach a home that is gone.
    for (const auto& ended : VeltoOne::hooks.homeEnded) ended();
    EXPECT_FALSE(VeltoSessions::hooks.openTab);
}

// Shows a home page in a window and makes the fixture's own cache the shared one. The order of the
// members matters: window is declared after cache, so its pages are destroyed while the cache
// still exists, and the two guards come first, so the hooks are put back last.
class LinkedContactsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window owns nav and the layout as its Qt children, so nothing here is deleted by
        // hand.
        nav = new Navigator(&window);
        Theme::provide(&window, AppTheme::light());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(nav);
        Navigator::setRoot(nav);
        window.resize(400, 700);
        window.show();
        nav->open(PageRoute::of([this] { return home = new QLabel("Home"); }, {"home", {}}));
        // Contact a has a real name, while b has its own number as its name, so what is shown for
        // b has to be a formatted number.
        cache.useContacts({RawContact{"a", "Ann Lee", {"+1 555 123 0001"}, std::nullopt, std::nullopt, 0},
                           RawContact{"b", "+15551230002", {"+1 555 123 0002"}, std::nullopt, std::nullopt, 0}});
        ContactsCache::hooks.shared = &cache;
    }
    void TearDown() override {
        // The pages above the home go before the drain, so that what their closing puts off is
        // handled while the window and the cache are still there.
        nav->popUntilFirst();
        Deferred::drain();
    }

    ScopedRestore<ContactsCache::Hooks> cacheHooks{ContactsCache::hooks};
    // Sets the two list hooks directly, so these tests need neither the add-on's rows nor its
    // places.
    ScopedRestore<ContactEntryList::Hooks> listHooks{ContactEntryList::hooks, [](ContactEntryList::Hooks& hooks) {
        hooks.deviceList = &VeltoOneContacts::deviceList;
        hooks.contactPage = &openDeviceContactPage;
    }};
    ContactsCache cache;
    QWidget window;
    Navigator* nav = nullptr;
    QWidget* home = nullptr;
    ScreenProbe probe{&window};
};

TEST_F(LinkedContactsTest, ThePickerLinksTheTappedContactByItsShownName) {
    // The outer optional is empty until the task has ended, the inner one when nothing was picked.
    // The task shares ownership, so it can still write its answer if a failed ASSERT has already
    // left the test.
    auto picking = std::make_shared<std::optional<std::optional<LinkedContact>>>();
    // home and picking are parameters, not captures: a coroutine keeps its parameters in its
    // frame, while captures would go with the temporary lambda.
    startTask("test", [](QWidget* home, auto picking) -> QCoro::Task<> {
        auto asking = VeltoOneContacts::pickContact(home, "Bo");
        *picking = co_await std::move(asking);
    }(home, picking));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.shows("Link Bo to a contact"); }));
    // The name "+15551230002" and the number "+1 555 123 0002" are both shown as "+1 (555)
    // 123-0002", so the row's text has the same number twice.
    const QString named = "+1 (555) 123-0002, +1 (555) 123-0002";
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.shows(named); })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.widget("Other Contacts", QAccessible::Button));
    ASSERT_TRUE(probe.click(named));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picking->has_value(); }));
    ASSERT_TRUE(picking->value());
    // The link takes the contact's id and the name as shown, not the raw "+15551230002" from the
    // cache.
    EXPECT_EQ(*picking->value(), (LinkedContact{"b", "+1 (555) 123-0002"}));
}

TEST_F(LinkedContactsTest, AContactNoLongerThereIsSaidInTheBanner) {
    // No contact has the id "gone", so the name in the banner can only come from the link: it says
    // Ann, not the Ann Lee of the cache.
    waitForTask(VeltoOneContacts::openContact(home, LinkedContact{"gone", "Ann"}));
    EXPECT_TRUE(NotificationBar::showing("Ann is no longer in your contacts."));
    EXPECT_EQ(nav->depth(), 1) << "nothing is pushed";
}

TEST_F(LinkedContactsTest, AFailedReadEndsInItsSentence) {
    // A cache that was given no contacts counts as unread, not as an empty address book, so the
    // answer is the sentence about reading and not the one about a missing contact.
    ContactsCache empty;
    ContactsCache::hooks.shared = &empty;
    waitForTask(VeltoOneContacts::openContact(home, LinkedContact{"a", "Ann"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return NotificationBar::showing(ContactsUnavailable::pickAFile); }));
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// Gives the one code used for both ways in: as text in a chat line and as a QR picture before the
// camera.
QString sessionCode() {
    SessionPayload payload;
    payload.host = QStringLiteral("127.0.0.1");
    payload.port = 4040;
    payload.salt = QStringLiteral("c2FsdHNhbHRzYWx0c2FsdHNhbHRzYWx0c2FsdHNhbHQ=");
    payload.token = QStringLiteral("ABCDEFGH");
    payload.hostName = QStringLiteral("Hosty");
    payload.countryCode = QStringLiteral("1");
    payload.sessionKey = QStringLiteral("BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB");
    return payload.encode();
}

// The session entries the add-on installs: the invitation card under chat lines, the send-more
// tray's entry for friend chats, and the PIN page's scanner whose session code asks to join and
// then runs the joining flow.
TEST(VeltoOneContactsSessions, TheChatEntriesAndThePinPagesScanReachTheSessionFlows) {
    ScopedRestore<VeltoOne::Hooks> hooks{VeltoOne::hooks};
    ScopedRestore<std::vector<VeltoOnePlace>> places{VeltoOne::places(), builtInPlaces()};
    ScopedRestore<ContactEntryList::Hooks> listHooks{ContactEntryList::hooks};
    ScopedRestore<VeltoSessions::Hooks> sessionHooks{VeltoSessions::hooks};
    ScopedRestore<VeltoChatExtensions::Hooks> chatHooks{VeltoChatExtensions::hooks};
    ScopedRestore<PinQrPage::Hooks> pinHooks{PinQrPage::hooks};
    // Two wirings are filled here, the add-on's and the sessions', and the guards above have to
    // come before both.
    for (const HookSlot& row : VeltoOneContacts::wiring().hookSlots) row.fill();
    for (const HookSlot& row : sessionsWiring().hookSlots) row.fill();
    EXPECT_TRUE(VeltoOne::hooks.befriendByCode);

    ASSERT_EQ(VeltoChatExtensions::hooks.lineCards.size(), 1u);
    ChatLine line;
    line.text = SessionInvites::defaultLead + u'\n' + sessionCode();
    // The card is made without a parent, so no Qt object owns it and the unique_ptr has to delete
    // it.
    std::unique_ptr<QWidget> card(VeltoChatExtensions::hooks.lineCards.front()(nullptr, ChatHandle{}, line));
    ASSERT_TRUE(qobject_cast<SessionInviteCard*>(card.get()));
    line.text = QStringLiteral("See you at six");
    EXPECT_EQ(VeltoChatExtensions::hooks.lineCards.front()(nullptr, ChatHandle{}, line), nullptr);
    ASSERT_EQ(VeltoChatExtensions::hooks.addOptions.size(), 1u);
    EXPECT_EQ(VeltoChatExtensions::hooks.addOptions.front().label, QStringLiteral("Velto One Ve Vudari"));
    EXPECT_FALSE(VeltoChatExtensions::hooks.addOptions.front().offered(ChatHandle{}));  // no friend chat

    // The clock and the cameras are declared before the window, so they are in place when the PIN
    // page opens and outlive it.
    VirtualTime time;
    testing_support::FakeCameras cameras;
    QByteArray still;
    QBuffer buffer(&still);
    buffer.open(QIODevice::WriteOnly);
    QrCode::of(sessionCode()).image(6).save(&buffer, "PNG");
    // Handed over after save: a QByteArray copied earlier would have stayed empty.
    cameras.still = still;
    QWidget window;
    Theme::provide(&window, AppTheme::light());
    auto* nav = new Navigator(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(nav);
    Navigator::setRoot(nav);
    window.resize(420, 900);
    window.show();
    nav->open(PageRoute::of([] { return new QLabel("Home"); }, {"home", {}}));
    nav->open(PageRoute::of([] { return new PinQrPage(QStringLiteral("T4001"), std::nullopt, QUrl("https://velto.example/add/T4001")); }));
    ScreenProbe probe(&window);
    // Nothing is clicked before this wait, so the question can only come from the picture the
    // camera holds.
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Join their sharing session?")); }, std::chrono::seconds(5)))
        << probe.describe().toStdString();
    probe.click(QStringLiteral("Join"), QAccessible::Button);
    // The PIN page gives way and the joining flow asks its first question.
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Join the sharing session")); }))
        << probe.describe().toStdString();
    // findChild searches the whole widget tree, so a PIN page that was merely hidden would still
    // be found.
    EXPECT_EQ(window.findChild<PinQrPage*>(), nullptr);
    probe.click(QStringLiteral("Cancel"), QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return !probe.shows(QStringLiteral("Join the sharing session")); }));
    EXPECT_EQ(VeltoSessions::instance().current(), nullptr);
    nav->popUntilFirst();
    Deferred::drain();
}

}  // namespace
}  // namespace velto
