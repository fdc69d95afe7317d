// The contact page: its phones, e-mail addresses, addresses and places as the details give them,
// the header's actions and links, the way to the contacts app, and a colour chosen on its sheet.
#include "device_contacts/src/ui/device_contact_page.h"

#include "contacts_screen.h"
#include "device_contacts/src/contact_colours.h"
#include "device_contacts/src/ui/contact_colour_sheet.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/overlays/velto_colour_sliders.h"

#include <QApplication>
#include <QLabel>

namespace velto {

namespace {

// Each test builds a contact by hand, opens its page over the fixture's home widget and reads the
// result through the probe, which finds controls by their accessible name. Taps on the header end
// up in the fixture's dialled, texted and opened lists, and the tests compare those. The contacts
// all share the id p1, and the colour test relies on it, because the colour store is asked for
// that id. The details and the plain numbers are passed separately, so a test can tell which of
// the two the page used.
ContactEntry contactWith(ContactInfo info, QStringList numbers = {QStringLiteral("+15550100001")}) {
    return ContactEntry{QStringLiteral("p1"), QStringLiteral("Ann Bell"), std::move(numbers), std::nullopt, std::move(info)};
}

struct ContactPageScreen : testing_support::ContactsScreen {
    // The task is started and not awaited; the button's text is the sign that the page is up. A
    // failed ASSERT returns from this helper alone, so the calling test runs on.
    void openPage(const ContactEntry& contact) {
        startTask("test", openDeviceContactPage(home, contact));
        ASSERT_TRUE(waitToSee("Open in Contacts"));
    }
    // Hidden labels of the same object name are passed over, and the result is null when none is
    // visible. Callers ask again after a change rather than keep the pointer.
    QLabel* nameLabel() const {
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* label : top->findChildren<QLabel*>("contactName"))
                if (label->isVisible()) return label;
        return nullptr;
    }
};

}  // namespace

TEST_F(ContactPageScreen, TwoLabelledPhonesAreListedAndCallAndTextUseTheFirstAsWritten) {
    ContactInfo info;
    // The first phone is written differently here than in the plain numbers, (555) 010-0001
    // against +15550100001, so the dialled text shows which source was used.
    info.phones = {{QStringLiteral("(555) 010-0001"), QStringLiteral("Mobile")},
                   {QStringLiteral("+1 555 010 0002"), QStringLiteral("Work")}};
    // A job title of two spaces counts as none, so the line under the name is the company alone.
    info.jobTitle = QStringLiteral("  ");
    info.company = QStringLiteral("Bell & Co");
    openPage(contactWith(info, {"+15550100001", "+15550100002"}));
    EXPECT_TRUE(probe.shows("Phone"));
    EXPECT_TRUE(probe.shows("+1 (555) 010-0002"));
    EXPECT_TRUE(probe.shows("Mobile"));
    EXPECT_TRUE(probe.shows("Work"));
    EXPECT_TRUE(probe.shows("Bell & Co")) << "the company alone, with no separator";
    EXPECT_FALSE(probe.shows("Email"));
    EXPECT_FALSE(probe.shows("Address"));

    QWidget* call = probe.widget("Call", QAccessible::Button);
    ASSERT_TRUE(call);
    QTest::mouseClick(call, Qt::LeftButton, {}, call->rect().center());
    // Comparing the whole list also catches a second call from the same tap.
    ASSERT_TRUE(waitUntil([&] { return dialled == QStringList{"(555) 010-0001"}; }));
    QWidget* text = probe.widget("Text", QAccessible::Button);
    QTest::mouseClick(text, Qt::LeftButton, {}, text->rect().center());
    ASSERT_TRUE(waitUntil([&] { return texted == QStringList{"(555) 010-0001"}; }));
}

TEST_F(ContactPageScreen, DetailsWithoutAPhoneShowTheNumbersAndTheAddressesThatAreNotEmpty) {
    ContactInfo info;
    info.jobTitle = QStringLiteral("Pilot");
    info.company = QStringLiteral("Air North");
    // The first address has two of its five parts filled, and they are joined as "Springfield,
    // Canada" with no commas for the gaps. The second has nothing but its label.
    info.addresses = {{QString(), QStringLiteral("Springfield"), QString(), QString(), QStringLiteral("Canada"),
                       QStringLiteral("Home")},
                      {QString(), QString(), QString(), QString(), QString(), QStringLiteral("Empty")}};
    info.places = {{QStringLiteral("ann@example.org"), QStringLiteral("com.google")}};
    openPage(contactWith(info, {"+15550100007"}));
    EXPECT_TRUE(probe.shows("+1 (555) 010-0007"));
    EXPECT_TRUE(probe.shows("Pilot · Air North"));
    EXPECT_TRUE(probe.shows("Springfield, Canada"));
    EXPECT_TRUE(probe.shows("Home"));
    EXPECT_FALSE(probe.shows("Empty")) << "an address of five empty parts is left out";
    EXPECT_TRUE(probe.shows("Kept in"));
}

TEST_F(ContactPageScreen, WithoutNumbersCallAndTextAreDimmedAndThereIsNoPhoneCard) {
    // The empty list has to be passed, as contactWith gives one number by default.
    openPage(contactWith(ContactInfo{}, {}));
    EXPECT_FALSE(probe.shows("Phone"));
    QWidget* call = probe.widget("Call");
    ASSERT_TRUE(call);
    EXPECT_FALSE(call->isEnabled());
    EXPECT_FALSE(probe.widget("Text")->isEnabled());
    EXPECT_TRUE(probe.widget("Colour", QAccessible::Button)->isEnabled());
}

TEST_F(ContactPageScreen, AnAddressWithQueryCharactersStaysInsideTheMailLinksPath) {
    ContactInfo info;
    // In a mailto link a bare ? would start the header fields, and attach and cc would be read as
    // such.
    const QString address = QStringLiteral("ann?attach=/etc/passwd&cc=eve@example.org");
    info.emails = {{address, QStringLiteral("Home")}};
    openPage(contactWith(info));
    QWidget* email = probe.widget("Email", QAccessible::Button);
    ASSERT_TRUE(email);
    QTest::mouseClick(email, Qt::LeftButton, {}, email->rect().center());
    // Checked without waiting: the link is opened while the click is being handled.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), "mailto");
    EXPECT_EQ(opened[0].path(), address);
    EXPECT_FALSE(opened[0].hasQuery());
    // The ? is encoded as %3F, while = and & have no special meaning in a path and stay as they
    // are.
    EXPECT_EQ(mailAddress(address).toString(QUrl::FullyEncoded), "mailto:ann%3Fattach=/etc/passwd&cc=eve@example.org");
}

TEST_F(ContactPageScreen, OpenInContactsSaysThereIsNoContactsApp) {
    openPage(contactWith(ContactInfo{}));
    ASSERT_TRUE(probe.click("Open in Contacts", QAccessible::Button));
    EXPECT_TRUE(waitUntil([] { return NotificationBar::showing("This device has no contacts app to open it in."); }));
}

TEST_F(ContactPageScreen, AColourChosenOnTheSheetRecoloursThePage) {
    // The colour store is one instance for the whole process, so p1 is first set to no chosen
    // colour; otherwise an earlier choice could be the starting point.
    waitForTask(ContactColours::instance().choose(std::nullopt, QStringLiteral("p1"), "Ann Bell", {"+15550100001"}));
    openPage(contactWith(ContactInfo{}));
    ASSERT_TRUE(nameLabel());
    const QColor before = nameLabel()->palette().color(QPalette::WindowText);
    QWidget* colour = probe.widget("Colour", QAccessible::Button);
    QTest::mouseClick(colour, Qt::LeftButton, {}, colour->rect().center());
    ContactColourSheet* sheet = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if ((sheet = top->findChild<ContactColourSheet*>())) return true;
        return false;
    }));
    // Guards the index 3 used below.
    ASSERT_GT(sheet->swatches().size(), 3);
    QTest::mouseClick(sheet->swatches()[3], Qt::LeftButton);
    const Brightness brightness = Theme::of(home).isDark() ? Brightness::dark : Brightness::light;
    // The store and the label have to agree: the colour is stored for p1 and the name is drawn in
    // its ink for the present brightness.
    ASSERT_TRUE(waitUntil([&] {
        const std::optional<ContactColour> chosen = ContactColours::instance().of(QStringLiteral("p1"));
        return chosen && nameLabel() && nameLabel()->palette().color(QPalette::WindowText) == chosen->ink(brightness);
    }));
    // Without this, a swatch whose ink equals the starting colour would pass although nothing
    // changed.
    EXPECT_NE(nameLabel()->palette().color(QPalette::WindowText), before);
}

}  // namespace velto
