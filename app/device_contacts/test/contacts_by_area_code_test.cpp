// The contacts-by-area-code card over contact lists made here: its count words, the two views,
// the breakdown down to contacts, and what an equal or a changed list keeps.
#include "device_contacts/src/ui/contacts_by_area_code.h"

#include "navigator_window.h"
#include "screen_probe.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"

#include <QTest>
#include <gtest/gtest.h>

namespace velto {

namespace {

// The id doubles as the record of a tap: the card's callback appends it to opened.
ContactEntry person(const QString& id, const QString& name, const QString& number) {
    return ContactEntry{id, name, {number}, std::nullopt, std::nullopt};
}

// Three in New York City, one in Philadelphia, one in Toronto, two in London (a country with
// no regions here), one named by its number and one without a name.
QList<ContactEntry> spread() {
    // The shares expected below come from these seven: United States 4 of 7 is 57%, United Kingdom
    // 2 of 7 is 29%, Canada 1 of 7 is 14%. Tests that remove Canada use index 4, so the order
    // matters too.
    return {person("gus", "Gus Hart", "+12125550000"),      person("al", "Al Brook", "+13475550000"),
            person("pat", "", "+12125550001"),              person("ida", "Ida Penn", "+12155550000"),
            person("cy", "Cy Lake", "+14165550000"),        person("uk1", "Una Kerr", "+442079460958"),
            person("uk2", "+442079460959", "+442079460959")};
}

// A window with a card inside and a probe over it. Whether the card is open is kept in VeltoFolds
// under a key, outside the card, so the constructor sets it before any card is built; a test that
// wants a closed card sets it again before calling card().
struct AreaCodeScreen : ::testing::Test, testing_support::NavigatorWindow {
    ScreenProbe probe{&window};
    QStringList opened;

    AreaCodeScreen() : NavigatorWindow(QSize(420, 1600)) { VeltoFolds::instance().set("test.by_area_code", true); }
    ContactsByAreaCode* card(QList<ContactEntry> contacts) {
        auto* made = new ContactsByAreaCode(std::move(contacts), "test.by_area_code",
                                            [this](const ContactEntry& contact) { opened << contact.id; }, home);
        made->resize(420, 1400);
        made->show();
        return made;
    }
};

}  // namespace

TEST(ContactsByAreaCodeWords, TheSubtitleCountsKnownRegionsOfOneCountryElseCountries) {
    // The country settles the unit and known regions give the number. A 555 number counts as
    // United States but has no known state, so three contacts give "2 States" and that number
    // alone gives "0 States". The codes 416 and 613 share one province, and as soon as two
    // countries appear, regions are no longer counted.
    const struct {
        QList<ContactEntry> contacts;
        const char* words;
    } cases[] = {
        {{}, "0 Countries"},
        {{person("a", "A", "+12125550000")}, "1 State"},
        {{person("a", "A", "+12125550000"), person("b", "B", "+12155550000"), person("c", "C", "+15550100000")},
         "2 States"},
        {{person("c", "C", "+15550100000")}, "0 States"},
        {{person("a", "A", "+14165550000"), person("b", "B", "+16135550000")}, "1 Province"},
        {{person("a", "A", "+12125550000"), person("b", "B", "+14165550000")}, "2 Countries"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContactsByAreaCode::countWords(ContactGeography::of(c.contacts)), c.words) << c.words;
}

TEST_F(AreaCodeScreen, FewerThanTwoContactsAreNotCharted) {
    card({person("a", "A", "+12125550000")});
    EXPECT_TRUE(probe.shows("Not enough contacts to chart yet."));
}

TEST_F(AreaCodeScreen, ACountrysLegendRowShowsItsViewAndAllCountriesGoesBack) {
    ContactsByAreaCode* byArea = card(spread());
    ASSERT_TRUE(byArea->card()->isOpen());
    // The accessible name of a legend row joins country, count and share, so this click also
    // checks the numbers.
    ASSERT_TRUE(probe.click("United States, 4, 57%", QAccessible::Button)) << probe.describe().toStdString();
    EXPECT_EQ(byArea->selected(), "United States");
    EXPECT_TRUE(probe.shows("United States · 4 contacts"));
    EXPECT_TRUE(probe.widget("New York", QAccessible::Button));
    // Inside a country's view the shares are of that country: 3 of 4, where the breakdown below
    // measures against the whole list.
    EXPECT_TRUE(probe.shows("75%")) << "New York's three of the country's four";
    ASSERT_TRUE(probe.click("All countries", QAccessible::Button));
    // Going back clears the selection, which is empty while the view of all countries shows.
    EXPECT_FALSE(byArea->selected());
    ASSERT_TRUE(probe.click("United Kingdom, 2, 29%", QAccessible::Button));
    EXPECT_TRUE(probe.shows("United Kingdom · 2 contacts"));
    EXPECT_TRUE(probe.shows("No state or province breakdown for this country."));
}

TEST_F(AreaCodeScreen, TheBreakdownOpensIntoRegionsCitiesAndContactsEachOfTheOneBase) {
    card(spread());
    // Here the short name is the breakdown row; the legend row of the same country has its count
    // and share in its name.
    ASSERT_TRUE(probe.click("United States", QAccessible::Button));
    ASSERT_TRUE(probe.click("New York", QAccessible::Button));
    EXPECT_EQ(probe.widget("New York", QAccessible::Button)->accessibleDescription(), "expanded");
    ASSERT_TRUE(probe.click("New York City", QAccessible::Button));
    // 3 of 7, not 3 of the 4 in the country: every level of the breakdown keeps the same base, so
    // shares can be compared across levels.
    EXPECT_TRUE(probe.shows("43%")) << "the city's three of all seven";
    EXPECT_TRUE(probe.widget("(no name)", QAccessible::Button));
    ASSERT_TRUE(probe.click("Gus Hart", QAccessible::Button));
    EXPECT_EQ(opened, QStringList({"gus"}));

    // A region without known cities opens straight into its contacts.
    ASSERT_TRUE(probe.click("United Kingdom", QAccessible::Button));
    // Numbers without a known region are gathered under "Unknown", and its contacts appear with no
    // city row in between.
    ASSERT_TRUE(probe.click("Unknown", QAccessible::Button));
    EXPECT_TRUE(probe.widget("Una Kerr", QAccessible::Button));
    EXPECT_TRUE(probe.widget("+442079460959", QAccessible::Button)) << "named by its number";
}

// A card left closed shows, once opened, the chart of the list it was last given.
TEST_F(AreaCodeScreen, AClosedCardOpensOntoTheChartOfItsLatestList) {
    // Undoes what the fixture's constructor set, and has to come before card() for the card to
    // start closed.
    VeltoFolds::instance().set("test.by_area_code", false);
    ContactsByAreaCode* byArea = card(spread());
    ASSERT_FALSE(byArea->card()->isOpen());
    EXPECT_FALSE(probe.widget("United States, 4, 57%", QAccessible::Button));
    QList<ContactEntry> withoutCanada = spread();
    withoutCanada.removeAt(4);
    // The list changes while the card is closed. Six contacts remain, so the share expected after
    // opening is 4 of 6, 67%; a chart kept from the first list would still say 57%.
    byArea->setContacts(withoutCanada);
    ASSERT_TRUE(probe.click("Contacts by area code", QAccessible::Button)) << probe.describe().toStdString();
    // Polls instead of checking once, since the chart need not be there the moment the click
    // returns.
    EXPECT_TRUE(QTest::qWaitFor([&] { return probe.widget("United States, 4, 67%", QAccessible::Button) != nullptr; }));
    EXPECT_FALSE(probe.widget("Canada, 1, 14%", QAccessible::Button));
    ASSERT_TRUE(probe.click("United States", QAccessible::Button));
    EXPECT_TRUE(probe.widget("New York", QAccessible::Button));
}

TEST_F(AreaCodeScreen, AnEqualListKeepsTheSelectionAndAVanishedCountryComesBack) {
    ContactsByAreaCode* byArea = card(spread());
    ASSERT_TRUE(probe.click("Canada, 1, 14%", QAccessible::Button));
    const int total = byArea->geography().total;
    // A newly built list with equal contents, so it is the contents that must match for the view
    // to stay as it is.
    byArea->setContacts(spread());
    EXPECT_EQ(byArea->selected(), "Canada");
    EXPECT_EQ(byArea->geography().total, total);
    EXPECT_TRUE(probe.shows("Canada · 1 contact"));

    QList<ContactEntry> withoutCanada = spread();
    withoutCanada.removeAt(4);
    byArea->setContacts(withoutCanada);
    // With no contact left in Canada its view cannot be shown, and the chart of all countries
    // takes its place.
    EXPECT_FALSE(probe.shows("Canada · 1 contact"));
    EXPECT_TRUE(probe.widget("United States, 4, 67%", QAccessible::Button));
    // Nothing is clicked here, so the choice of Canada must have outlived the list without it.
    byArea->setContacts(spread());
    EXPECT_TRUE(probe.shows("Canada · 1 contact"));
}

TEST_F(AreaCodeScreen, OpenDownToContactsItFitsANarrowWindow) {
    // Each level is opened first, so that the rows furthest down count towards the minimum width,
    // which may be 328 at most.
    ContactsByAreaCode* byArea = card(spread());
    ASSERT_TRUE(probe.click("United States", QAccessible::Button));
    ASSERT_TRUE(probe.click("New York", QAccessible::Button));
    ASSERT_TRUE(probe.click("New York City", QAccessible::Button));
    // A 360 px window, less the page's margins on both sides.
    EXPECT_LE(byArea->minimumSizeHint().width(), 360 - 2 * 16);
}

}  // namespace velto
