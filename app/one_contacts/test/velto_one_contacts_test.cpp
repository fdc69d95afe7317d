// The contacts add-on: the Contacts place in the registry's order, the session chip, and the
// member page's hooks that pick a contact to link and open a linked one.
#include "one_contacts/src/velto_one_contacts.h"

#include "device/src/contacts_cache.h"
#include "contact_stores/src/ui/contact_entry_list.h"
#include "device/src/contacts_unavailable.h"
#include "device_contacts/src/ui/device_contact_page.h"
#include "one/src/velto_one.h"
#include "profile/src/ui/member_page_hooks.h"
#include "session_share/src/services/velto_sessions.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/app_theme.h"
#include "ui/src/notification_bar.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velto {
namespace {

QStringList idsOf(const std::vector<VeltoOnePlace>& places) {
    QStringList ids;
    for (const VeltoOnePlace& place : places) ids << place.id;
    return ids;
}

TEST(VeltoOneContacts, ThePlaceGoesBeforeTheCameraAndConnectWaitsForSessions) {
    ScopedRestore<std::vector<VeltoOnePlace>> places{VeltoOne::places(), builtInPlaces()};
    ScopedRestore<VeltoOne::Hooks> hooks{VeltoOne::hooks};
    ScopedRestore<ContactEntryList::Hooks> listHooks{ContactEntryList::hooks};
    for (const HookSlot& row : VeltoOneContacts::wiring().hookSlots) row.fill();
    EXPECT_TRUE(ContactEntryList::hooks.deviceList);
    EXPECT_TRUE(ContactEntryList::hooks.contactPage);
    EXPECT_EQ(idsOf(VeltoOne::places()), QStringList({"chat", "broadcast", "map", "contacts", "camera"}));
    EXPECT_EQ(VeltoOne::placeOf("contacts")->label, "Contacts");
    EXPECT_EQ(VeltoOne::hooks.addOns.size(), 1u);
    ASSERT_EQ(VeltoOne::hooks.permissions.size(), 1u);
    EXPECT_EQ(VeltoOne::hooks.permissions.front().reason, "Finding contacts you share with friends");
    // The session chip follows the one session holder.
    ASSERT_EQ(VeltoOne::hooks.chipSources.size(), 1u);
    EXPECT_EQ(VeltoOne::hooks.chipSources.front().listenable, &VeltoSessions::instance());
}

class LinkedContactsTest : public testing::Test {
protected:
    void SetUp() override {
        nav = new Navigator(&window);
        Theme::provide(&window, AppTheme::light());
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(nav);
        Navigator::setRoot(nav);
        window.resize(400, 700);
        window.show();
        nav->open(PageRoute::of([this] { return home = new QLabel("Home"); }, {"home", {}}));
        cache.useContacts({RawContact{"a", "Ann Lee", {"+1 555 123 0001"}, std::nullopt, std::nullopt, 0},
                           RawContact{"b", "+15551230002", {"+1 555 123 0002"}, std::nullopt, std::nullopt, 0}});
        ContactsCache::hooks.shared = &cache;
    }
    void TearDown() override {
        nav->popUntilFirst();
        Deferred::drain();
    }

    ScopedRestore<ContactsCache::Hooks> cacheHooks{ContactsCache::hooks};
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
    auto picking = std::make_shared<std::optional<std::optional<LinkedContact>>>();
    startTask("test", [](QWidget* home, auto picking) -> QCoro::Task<> {
        auto asking = VeltoOneContacts::pickContact(home, "Bo");
        *picking = co_await std::move(asking);
    }(home, picking));
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.shows("Link Bo to a contact"); }));
    const QString named = "+1 (555) 123-0002, +1 (555) 123-0002";
    ASSERT_TRUE(QTest::qWaitFor([&] { return probe.shows(named); })) << probe.describe().toStdString();
    EXPECT_TRUE(probe.widget("Other Contacts", QAccessible::Button));
    ASSERT_TRUE(probe.click(named));
    ASSERT_TRUE(QTest::qWaitFor([&] { return picking->has_value(); }));
    ASSERT_TRUE(picking->value());
    EXPECT_EQ(*picking->value(), (LinkedContact{"b", "+1 (555) 123-0002"}));
}

TEST_F(LinkedContactsTest, AContactNoLongerThereIsSaidInTheBanner) {
    waitForTask(VeltoOneContacts::openContact(home, LinkedContact{"gone", "Ann"}));
    EXPECT_TRUE(NotificationBar::showing("Ann is no longer in your contacts."));
    EXPECT_EQ(nav->depth(), 1) << "nothing is pushed";
}

TEST_F(LinkedContactsTest, AFailedReadEndsInItsSentence) {
    ContactsCache empty;
    ContactsCache::hooks.shared = &empty;
    waitForTask(VeltoOneContacts::openContact(home, LinkedContact{"a", "Ann"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return NotificationBar::showing(ContactsUnavailable::pickAFile); }));
}

}  // namespace
}  // namespace velto
