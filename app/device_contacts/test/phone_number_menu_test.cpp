// The phone-number menu: when a given name is a proper name, what the sheet shows and copies
// with and without one, and where "View in Contacts" and "Add to contacts" lead.
#include "device_contacts/src/ui/phone_number_menu.h"

#include "contacts_screen.h"
#include "device/src/vcard_contacts_repository.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/text/text_clipboard.h"

namespace velto {

namespace {

using testing_support::rawContact;

// Opens the menu for a number and follows each of its entries to the clipboard, the phone, the
// contact page or the source's form for a new contact. The menu looks the number up in the shared
// cache, so the fixture fills that cache with a named and a nameless contact. Two tests put a
// cache of their own in its place, with a source that adds a contact or one that declines, and
// close their pages before that cache goes out of scope.
struct PhoneMenuScreen : testing_support::ContactsScreen {
    PhoneMenuScreen() {
        cache.useContacts({rawContact("a", "Ann Bell", {"+1 555 010 0001"}),
                           rawContact("n", "", {"+1 555 010 0002"})});
    }
    // A menu that is still closing shows "Copy number" as well, so it has to be gone first, or the
    // wait at the end would be met by the old one.
    void openMenu(const QString& number, std::optional<QString> name = std::nullopt) {
        ASSERT_TRUE(waitUntil([&] { return !probe.shows("Copy number"); })) << "the last menu has closed";
        startTask("test", showPhoneNumberMenu(home, number, std::move(name)));
        ASSERT_TRUE(waitToSee("Copy number"));
    }
};

// A source with a new-contact form: it adds the contact that was asked for.
class AddingSource : public VCardContactsRepository {
public:
    // Keeps what it was asked for, and gives back an id as a form does once the contact is saved.
    QCoro::Task<std::optional<QString>> openNewContact(QString name, std::optional<QString> number) override {
        asked = {name, number.value_or(QString())};
        co_return QStringLiteral("new1");
    }
    // Answers with the name and number last asked for, under the id it is given, so the cache
    // reads back the contact that the form made.
    QCoro::Task<std::optional<RawContact>> loadOne(QString id) override {
        co_return rawContact(id, asked.value(0), {asked.value(1)});
    }
    QStringList asked;
};

// The vCard source, which has no new-contact form, telling when its answer was given.
class DecliningSource : public VCardContactsRepository {
public:
    // Passes the question on and notes when the answer is there. The flag is set before the caller
    // resumes, so a test that sees it still has to let the caller finish.
    QCoro::Task<std::optional<QString>> openNewContact(QString name, std::optional<QString> number) override {
        auto asking = VCardContactsRepository::openNewContact(std::move(name), std::move(number));
        std::optional<QString> id = co_await asking;
        answered = true;
        co_return id;
    }
    bool answered = false;
};

}  // namespace

TEST(PhoneNumberActions, ARealNameIsOneThatIsMoreThanTheNumberWrittenAgain) {
    // Names are compared with these digits, 15558675309. "867-5309" is their tail and so no name,
    // while "Office 8675309" has letters, is kept, and loses its outer spaces.
    const QString number = QStringLiteral("+1 (555) 867-5309");
    const struct {
        std::optional<QString> name;
        std::optional<QString> real;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("   "), std::nullopt},
        {QStringLiteral("+15558675309"), std::nullopt},
        {QStringLiteral("867-5309"), std::nullopt},
        {QStringLiteral(" Office 8675309 "), QStringLiteral("Office 8675309")},
        {QStringLiteral("Flat 12"), QStringLiteral("Flat 12")},
        {QStringLiteral("Ann Bell"), QStringLiteral("Ann Bell")},
        // The number's digits end the name's: still only the number, unless letters come with it.
        {QStringLiteral("00 1 555 867 5309"), std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PhoneNumberActions::realName(c.name, number), c.real) << c.name.value_or("(none)").toStdString();
}

TEST_F(PhoneMenuScreen, ANamedContactsNumberShowsItsNameAndCopiesNameAndNumber) {
    // No name is passed, so the one shown comes from the contact that the cache has for this
    // number.
    openMenu("+15550100001");
    EXPECT_TRUE(probe.shows("Ann Bell"));
    EXPECT_TRUE(probe.shows("+1 (555) 010-0001"));
    EXPECT_TRUE(probe.shows("View in Contacts"));
    ASSERT_TRUE(probe.click("Copy name and number"));
    ASSERT_TRUE(waitUntil([] { return NotificationBar::showing("Copied Ann Bell: +1 (555) 010-0001."); }));
    EXPECT_EQ(TextClipboard::read(), "Ann Bell: +1 (555) 010-0001");
}

TEST_F(PhoneMenuScreen, AContactNamedByItsNumberGivesNoNameAndCopiesOnlyTheNumber) {
    // The name passed is the number again, so it is dropped: the number is shown once, in its
    // formatted form, and "Copy name and number" copies the number alone.
    openMenu("+15550100002", "+15550100002");
    EXPECT_FALSE(probe.shows("+15550100002"));
    EXPECT_TRUE(probe.shows("+1 (555) 010-0002"));
    ASSERT_TRUE(probe.click("Copy name and number"));
    ASSERT_TRUE(waitUntil([] { return NotificationBar::showing("Copied +1 (555) 010-0002."); }));
    EXPECT_EQ(TextClipboard::read(), "+1 (555) 010-0002");

    // Part of the number is no name either.
    openMenu("+15550100002", "0100002");
    ASSERT_TRUE(probe.click("Copy number"));
    ASSERT_TRUE(waitUntil([] { return NotificationBar::showing("Copied +1 (555) 010-0002."); }));
    EXPECT_EQ(TextClipboard::read(), "+1 (555) 010-0002");
}

TEST_F(PhoneMenuScreen, ViewInContactsOpensTheFoundContactsPageAndTextAndCallUseTheNumber) {
    openMenu("+1 555 010 0001", "Office");
    ASSERT_TRUE(probe.click("Text"));
    // The number is handed on as it was passed in, not in the form the sheet shows.
    ASSERT_TRUE(waitUntil([&] { return texted == QStringList{"+1 555 010 0001"}; }));
    openMenu("+1 555 010 0001", "Office");
    ASSERT_TRUE(probe.click("Call"));
    ASSERT_TRUE(waitUntil([&] { return dialled == QStringList{"+1 555 010 0001"}; }));
    openMenu("+1 555 010 0001", "Office");
    // The name given by the caller is shown although the cache knows this number as Ann Bell.
    EXPECT_TRUE(probe.shows("Office"));
    ASSERT_TRUE(probe.click("View in Contacts"));
    ASSERT_TRUE(waitToSee("Open in Contacts"));
    // The menu has left the stack, and the contact page lies directly on the first page.
    EXPECT_EQ(nav->depth(), 2);
}

TEST_F(PhoneMenuScreen, AnUnknownNumberOffersAddToContactsWhichTheVCardSourceCannot) {
    auto source = std::make_unique<DecliningSource>();
    // The cache takes ownership of the source, so a plain pointer is kept to read its flag.
    DecliningSource* declining = source.get();
    ContactsCache withoutForm(std::move(source));
    withoutForm.useContacts({rawContact("a", "Ann Bell", {"+1 555 010 0001"})});
    // The menu reaches the cache through this hook, so it is set before the menu opens.
    ContactsCache::hooks.shared = &withoutForm;
    openMenu("+44 20 7946 0000", "Flat 12");
    EXPECT_TRUE(probe.shows("Flat 12"));
    ASSERT_TRUE(probe.click("Add to contacts"));
    ASSERT_TRUE(waitUntil([&] { return !probe.shows("Copy number"); }));
    // Once the source said it added nothing and that answer was handled, no banner came.
    ASSERT_TRUE(waitUntil([&] { return declining->answered; }));
    // Lets the menu handle the answer, as the flag was set just before it was returned. A banner
    // would come during this step.
    QCoreApplication::processEvents();
    EXPECT_FALSE(NotificationBar::showing("Added to your contacts."));
    EXPECT_EQ(nav->depth(), 1);
    closePages();
}

TEST_F(PhoneMenuScreen, AContactAddedBySourceIsReadIntoTheCacheAndTheBannerSaysSo) {
    auto source = std::make_unique<AddingSource>();
    AddingSource* adding = source.get();
    ContactsCache withForm(std::move(source));
    withForm.useContacts({rawContact("a", "Ann Bell", {"+1 555 010 0001"})});
    ContactsCache::hooks.shared = &withForm;
    // Read before the menu opens, so that the rise below is due to the added contact.
    const int changes = withForm.sourceChanges().value();

    openMenu("+1 555 010 0009", "Bo Chen");
    ASSERT_TRUE(probe.click("Add to contacts"));
    ASSERT_TRUE(waitUntil([] { return NotificationBar::showing("Added to your contacts."); }));
    // The form gets the name and the number just as the menu was given them.
    EXPECT_EQ(adding->asked, QStringList({"Bo Chen", "+1 555 010 0009"}));
    EXPECT_GT(withForm.sourceChanges().value(), changes);
    // The lookup finds the new contact in the cache, which shows it was read in and not merely
    // announced.
    const std::optional<ContactEntry> found = waitForTask(contactForNumber("+1 555 010 0009"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Bo Chen");
    closePages();
}

TEST_F(PhoneMenuScreen, WithoutACacheOrAReadableNumberThereIsNoEntry) {
    EXPECT_FALSE(waitForTask(contactForNumber("not a number")));
    // A number without its country code still finds the contact stored as +1 555 010 0001.
    EXPECT_TRUE(waitForTask(contactForNumber("(555) 010-0001")));
    // The same number now finds nothing, so the missing cache is the one cause.
    ContactsCache::hooks.shared = nullptr;
    EXPECT_FALSE(waitForTask(contactForNumber("(555) 010-0001")));
}

}  // namespace velto
