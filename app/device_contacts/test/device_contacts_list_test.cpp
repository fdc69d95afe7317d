// The device contacts list over a test cache: the rows and their search, the section's fold in
// and out of a search, where a tap and a press and hold lead, and the error view.
#include "device_contacts/src/ui/device_contacts_list.h"

#include "device/src/search_terms.h"
#include "device_contacts/src/ui/contact_row_tile.h"
#include "device_contacts/src/ui/contacts_by_area_code.h"
#include "toolkit/src/theme.h"

#include "contacts_screen.h"
#include "device/src/contacts_unavailable.h"
#include "platform/src/preferences.h"
#include "toolkit/src/route.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_folds.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QListView>
#include <QStringListModel>
#include <QLineEdit>
#include <QLabel>
#include <algorithm>
#include <limits>

namespace velto {

namespace {

using testing_support::rawContact;

// Checks the filter behind the list on plain entries first, then the widget itself on a navigator
// page. The fixture owns the search text and the cache, and the list follows both: a changed text
// narrows the rows and the header, and a changed source loads again. Fold state lives in a
// process-wide store backed by the preferences, so the fixture opens the fold before each test.
// Tests that close the page and show another list must clear the list pointer in between, because
// show() waits on it.
const QString kPrefix = QStringLiteral("zavevid.contacts");
// Has to equal the prefix above with ".others" added, the key the list builds for its section;
// foldKey() is compared with it below.
const QString kFoldKey = QStringLiteral("zavevid.contacts.others");

ContactEntry entry(const QString& id, const QString& name, QStringList numbers) {
    return ContactEntry{id, name, std::move(numbers), std::nullopt, std::nullopt};
}

// Keeps the order, so a comparison of ids checks the sorting as well as the choice of contacts.
QStringList idsOf(const QList<ContactEntry>& contacts) {
    QStringList ids;
    for (const ContactEntry& contact : contacts) ids << contact.id;
    return ids;
}

struct ContactsListScreen : testing_support::ContactsScreen {
    TextController search;
    DeviceContactsList* list = nullptr;
    int headerBuilds = 0;

    // The folds outlive a test, so the section is set open here whatever the test before left. The
    // three contacts cover one number, two numbers, and no name at all.
    ContactsListScreen() {
        VeltoFolds::instance().load();
        VeltoFolds::instance().set(kFoldKey, true);
        cache.useContacts({rawContact("a", "Ann Bell", {"+1 555 010 0001"}),
                           rawContact("b", "Bo Chen", {"+1 555 010 0002", "+1 555 010 0003"}),
                           rawContact("n", "", {"+1 555 010 0004"})});
    }
    // A list on a page of its own, as the hosts show it.
    void show(DeviceContactsListParts parts) {
        // The page's builder sets the list pointer when it runs, so the wait first needs the
        // pointer and then the visible widget. The parts are captured by copy, since the builder
        // may run after show() has been entered and left its argument behind.
        nav->open(PageRoute::of([this, parts] { return list = new DeviceContactsList(parts); }));
        ASSERT_TRUE(waitUntil([&] { return list && list->isVisible(); }));
    }
    // Tests copy these parts and change one of them. The header writes the number of contacts it
    // was given, so "3 shown" on the screen tells what the list retained.
    DeviceContactsListParts screenParts() {
        return {.cache = &cache,
                .search = &search,
                .sectionTitle = QStringLiteral("Phone contacts"),
                .header = [this](const QList<ContactEntry>& shown, QWidget* parent) {
                    ++headerBuilds;
                    return new QLabel(QString::number(shown.size()) + QStringLiteral(" shown"), parent);
                },
                .foldKeyPrefix = kPrefix};
    }
    void tapHeader() { QTest::mouseClick(list->sectionHeader(), Qt::LeftButton, {}, list->sectionHeader()->rect().center()); }
};

}  // namespace

TEST(RetainedContacts, NumberlessContactsAreLeftOutOnlyWhenAskedAndTheOrderSorts) {
    const QList<ContactEntry> contacts = {entry("a", "Ann Bell", {"+15550100001"}), entry("z", "Zoe", {}),
                                          entry("b", "Bo Chen", {"+15550100002"})};
    // Spaces alone are no search, so all three come back in the order they were given.
    EXPECT_EQ(idsOf(retainedContacts(contacts, "   ", false, {})), QStringList({"a", "z", "b"}));
    EXPECT_EQ(idsOf(retainedContacts(contacts, "", true, {})), QStringList({"a", "b"}));
    // 0100002 is the tail of +15550100002, so part of a number is enough.
    EXPECT_EQ(idsOf(retainedContacts(contacts, "0100002", true, {})), QStringList({"b"}));
    // A three-way order: negative puts a first, positive puts b first. The last letters are l for
    // Ann Bell, e for Zoe and n for Bo Chen, which gives z, a, b. It needs names that are not
    // empty, as back() is taken of each.
    const auto byLastLetter = [](const ContactEntry& a, const ContactEntry& b) {
        return a.name.back() < b.name.back() ? -1 : (a.name.back() > b.name.back() ? 1 : 0);
    };
    EXPECT_EQ(idsOf(retainedContacts(contacts, "", false, byLastLetter)), QStringList({"z", "a", "b"}));
}

// The prepared keys find what the contact search finds: in the name or a number ignoring case,
// and a number-like term in the digits of a number however it was written.
TEST(RetainedContacts, TheKeysFindWhatTheContactSearchFinds) {
    const QList<ContactEntry> contacts = {entry("a", "Ann Bell", {"+1 (555) 010-0001"}), entry("s", "STRASSE Öz", {"44 20 7946"}),
                                          entry("b", "Bo Chen", {"+15550100002", "0800 123"})};
    // Words may come in any order and each may match a different field: "chen 0800" finds one in
    // the name and one in a number. "(555)" finds Bo Chen too, by the digits 555 within
    // +15550100002, and "0800123" finds "0800 123" across the space. "bell+1" is a single term
    // holding letters, and no name or number contains it.
    const struct {
        const char* query;
        QStringList ids;
    } cases[] = {{"ann", {"a"}},         {"BELL ann", {"a"}},     {"öz", {"s"}},        {"strasse", {"s"}},
                 {"555-010-0001", {"a"}}, {"(555)", {"a", "b"}},       {"5550100", {"a", "b"}}, {"0800123", {"b"}},
                 {"20 7946", {"s"}},     {"bell+1", {}},        {"chen 0800", {"b"}}};
    for (const auto& c : cases) {
        EXPECT_EQ(idsOf(retainedContacts(contacts, c.query, false, {})), c.ids) << c.query;
        // The same query goes through SearchTerms directly, so the prepared keys are held to the
        // search itself and not just to the table above.
        const SearchTerms terms(c.query);
        QStringList searched;
        for (const ContactEntry& contact : contacts)
            if (terms.matches({contact.name}, contact.numbers)) searched << contact.id;
        EXPECT_EQ(idsOf(retainedContacts(contacts, c.query, false, {})), searched) << c.query << " as the search has it";
    }
}

// While a redraw retains the same contacts, the header is given the very list it had, so a
// header that keeps its counts for an equal list compares nothing.
TEST_F(ContactsListScreen, TheSameRetainedContactsReachTheHeaderAsTheSameList) {
    std::vector<QList<ContactEntry>> given;
    DeviceContactsListParts parts = screenParts();
    // The header may be asked for at each redraw, so the label is made once and handed back. The
    // QPointer turns null when the page deletes the label, and a later call then makes a new one.
    parts.header = [&](const QList<ContactEntry>& shown, QWidget* parent) -> QWidget* {
        given.push_back(shown);
        static QPointer<QLabel> label;
        if (!label) label = new QLabel(QStringLiteral("header"), parent);
        return label;
    };
    show(parts);
    ASSERT_TRUE(waitToSee("Ann Bell, +1 (555) 010-0001"));
    search.setText("bo");
    ASSERT_FALSE(given.empty());
    // Holding this copy keeps its data block alive, so a list built later cannot land at the same
    // address and look shared.
    const QList<ContactEntry> first = given.back();
    EXPECT_EQ(idsOf(first), QStringList({"b"}));
    // Both texts differ from "bo" yet retain the same contact. isSharedWith compares the data
    // block, so an equal list built anew would fail here.
    for (const char* same : {"bo ", " BO"}) {
        search.setText(same);
        EXPECT_TRUE(given.back().isSharedWith(first)) << same;
    }
    search.setText("ann");
    EXPECT_FALSE(given.back().isSharedWith(first));
}

// The least of a few runs of each of two works, in nanoseconds, run by turns so that a busy
// moment of the machine falls on both alike.
template <typename Work, typename Floor>
std::pair<qint64, qint64> leastNanosByTurns(Work work, Floor floor) {
    // Starting from the largest value lets the first run replace it.
    qint64 least[2] = {std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max()};
    // The clock covers all of run(), including the making and the destruction of the widgets
    // declared in it.
    const auto time = [](auto& run, qint64& kept) {
        QElapsedTimer started;
        started.start();
        run();
        kept = std::min(kept, started.nsecsElapsed());
    };
    // The least of five is kept because interruptions can only add time.
    for (int run = 0; run < 5; ++run) {
        time(work, least[0]);
        time(floor, least[1]);
    }
    return {least[0], least[1]};
}

// The Contacts screen's list of 10,000 with its card of contacts by area code, from made to its
// first painted frame, against a list view of uniform rows of the same names: its rows are
// painted as they come into sight, the card is worked out once per list, and its chart is made
// when the card is first opened.
TEST(DeviceContactsListCost, TenThousandContactsWithTheAreaCodeCardPaintWithinAFewTimesAPlainList) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the cost of the first frame against a plain list is measured in optimised builds";
#endif
    QList<RawContact> raw;
    QStringList names;
    // The remainders keep the numbers well formed: the area code runs from 201 to 900 and the last
    // part from 1000 to 9999. For i = 9999 the contact is "Person 9999 Surname8" with +1 400 555
    // 1999.
    for (int i = 0; i < 10000; ++i) {
        raw.append(rawContact(QStringLiteral("c%1").arg(i), QStringLiteral("Person %1 Surname%2").arg(i).arg(i % 97),
                              {QStringLiteral("+1 %1 555 %2").arg(201 + i % 700).arg(1000 + i % 9000)}));
        names.append(raw.last().displayName);
    }
    ContactsCache cache;
    cache.useContacts(raw);
    // The cache has its contacts ready before the clock starts, so the timing is of the list and
    // not of the first load.
    waitForTask(cache.contacts());
    const auto [list, plain] = leastNanosByTurns([&] {
        DeviceContactsList shown({.cache = &cache,
                                  .sectionTitle = QStringLiteral("Phone contacts"),
                                  .header = [card = QPointer<ContactsByAreaCode>()](const QList<ContactEntry>& contacts,
                                                                                     QWidget* parent) mutable -> QWidget* {
                                      // The lambda keeps the card between calls of the header, so
                                      // a further redraw of the same list reuses it rather than
                                      // counting the contacts again.
                                      if (!card) card = new ContactsByAreaCode(contacts, QStringLiteral("test.by_area_code"), {}, parent);
                                      return card;
                                  }});
        shown.resize(420, 900);
        shown.show();
        // The rows arrive after the widget is shown; a frame taken earlier would time an empty
        // list.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isLoading(); }, 5000));
        QImage frame(shown.size(), QImage::Format_ARGB32_Premultiplied);
        // Drawing into an image forces a full paint at this point, without waiting for the window
        // system.
        shown.render(&frame);
    }, [&] {
        QStringListModel model(names);
        QListView view;
        // Lets the view measure one row and use its size for all, which makes this a cheap floor
        // to compare with.
        view.setUniformItemSizes(true);
        view.setModel(&model);
        view.resize(420, 900);
        view.show();
        QImage frame(view.size(), QImage::Format_ARGB32_Premultiplied);
        view.render(&frame);
    });
    // The limit is a ratio, so it holds on slow and fast machines alike: if the plain list takes 3
    // ms, this one has to stay under 12 ms. The times are in nanoseconds and are divided by 1000
    // for the message.
    EXPECT_LT(list, 4 * plain) << "list " << list / 1000 << " us, plain " << plain / 1000 << " us";
}

TEST_F(ContactsListScreen, RowsShowNameAndFirstNumberAndASearchNarrowsThem) {
    show(screenParts());
    ASSERT_TRUE(waitToSee("Ann Bell, +1 (555) 010-0001"));
    EXPECT_TRUE(probe.shows("Bo Chen, +1 (555) 010-0002"));
    // The contact without a name takes its number as its name, so the row's text has the number
    // twice.
    EXPECT_TRUE(probe.shows("+1 (555) 010-0004, +1 (555) 010-0004")) << "a contact named by its number";
    EXPECT_TRUE(probe.shows("3 shown"));
    search.setText("   ");
    EXPECT_EQ(list->shown().size(), 3) << "spaces are no search";
    search.setText("bo");
    EXPECT_EQ(idsOf(list->shown()), QStringList({"b"}));
    EXPECT_TRUE(probe.shows("1 shown"));
    EXPECT_FALSE(probe.shows("Ann Bell, +1 (555) 010-0001"));
}

// The painted rows are laid out as the contact row tile: the name where the row's layout puts it.
TEST_F(ContactsListScreen, ARowIsDrawnWithTheContactRowsLayout) {
    show(screenParts());
    ASSERT_TRUE(waitToSee("Ann Bell, +1 (555) 010-0001"));
    auto* view = static_cast<QAbstractItemView*>(list->listView());
    // visualRect is in the viewport's coordinates, which is why the viewport and not the view is
    // grabbed below.
    const QRect row = view->visualRect(view->model()->index(0, 0));
    const int inset = Theme::of(view).metrics.spacing.l;
    // The expected boxes come from contactRowGeometry, given the row less its left and right
    // inset, so a change to the shared layout moves the expectation with it.
    const ContactRowGeometry at = contactRowGeometry(row.adjusted(inset, 0, -inset, 0), QSize(40, 40), QSize(20, 20),
                                                     {"Ann Bell", std::nullopt, "+1 (555) 010-0001"}, {}, view);
    const QImage drawn = view->viewport()->grab().toImage();
    const QRgb ink = Theme::of(view).scheme.onSurface.rgb();
    // One pixel of exactly the text colour is enough. Smoothed edges of letters have mixed colours
    // and do not count, but a solid stroke does. The loops include right() and bottom(), which in
    // a QRect are the last pixels inside.
    const auto inkedIn = [&](const QRect& box) {
        for (int x = box.left(); x <= box.right(); ++x)
            for (int y = box.top(); y <= box.bottom(); ++y)
                if (drawn.pixelColor(x, y).rgb() == ink) return true;
        return false;
    };
    EXPECT_TRUE(inkedIn(at.name));
    // The strip above the name and the gap between avatar and name must hold no ink, so a name
    // drawn too high or too far left is noticed even if part of it still falls in its box.
    EXPECT_FALSE(inkedIn(QRect(at.name.left(), row.top(), at.name.width(), at.name.top() - row.top())));
    EXPECT_FALSE(inkedIn(QRect(at.avatar.right() + 1, at.name.top(), at.name.left() - at.avatar.right() - 1, at.name.height())));
}

TEST_F(ContactsListScreen, AQueryWithNoMatchSaysSoAndShowsNoHeader) {
    show(screenParts());
    ASSERT_TRUE(waitToSee("3 shown"));
    // Both words have to match: ann is found and zz is not. The sentence quotes the query without
    // its outer spaces.
    search.setText("  ann zz  ");
    EXPECT_TRUE(probe.shows("Nobody matches \"ann zz\"."));
    EXPECT_FALSE(probe.shows("0 shown"));
    EXPECT_FALSE(probe.shows("3 shown"));
    EXPECT_FALSE(probe.widget("Phone contacts", QAccessible::Button));
}

TEST_F(ContactsListScreen, ClosingDuringASearchIsForgottenWithTheSearchAndNotStored) {
    show(screenParts());
    ASSERT_TRUE(waitToSee("Ann Bell, +1 (555) 010-0001"));
    search.setText("ann");
    // A tap during a search folds the section for that search alone.
    tapHeader();
    EXPECT_FALSE(list->isOpen());
    EXPECT_FALSE(list->listView()->isVisible());
    EXPECT_EQ(list->sectionHeader()->accessibleDescription(), "collapsed");
    // A blank text ends the search, and the fold from before it comes back.
    search.setText(" ");
    EXPECT_TRUE(list->isOpen());
    EXPECT_TRUE(list->listView()->isVisible());
    // The store in memory and the preference both still hold the open state the fixture set.
    EXPECT_TRUE(VeltoFolds::instance().isOpen(kFoldKey));
    EXPECT_EQ(Preferences::instance().getBool("velto.fold." + kFoldKey), true);
}

TEST_F(ContactsListScreen, ClosingOutsideASearchIsStoredUnderTheKeyAndKeptNextTime) {
    show(screenParts());
    ASSERT_TRUE(waitToSee("Ann Bell, +1 (555) 010-0001"));
    EXPECT_EQ(list->foldKey(), kFoldKey);
    tapHeader();
    EXPECT_EQ(Preferences::instance().getBool("velto.fold." + kFoldKey), false);
    // The first list is closed and its pointer cleared, or the wait in show() would read the old
    // list instead of the new one.
    closePages();
    list = nullptr;
    show(screenParts());
    // The rows cannot be waited for on the screen because the section is folded; shown() has the
    // contacts even so.
    ASSERT_TRUE(waitUntil([&] { return !list->shown().isEmpty(); }));
    EXPECT_FALSE(list->isOpen());
    EXPECT_FALSE(list->listView()->isVisible());
    EXPECT_EQ(list->sectionHeader()->accessibleDescription(), "collapsed");
}

TEST_F(ContactsListScreen, WithoutAKeyTheFoldLivesInTheList) {
    DeviceContactsListParts parts = screenParts();
    // With no prefix there is no key to store under, so the preference keeps the true that the
    // fixture wrote while the list itself closes and opens.
    parts.foldKeyPrefix.reset();
    show(parts);
    ASSERT_TRUE(waitToSee("Ann Bell, +1 (555) 010-0001"));
    tapHeader();
    EXPECT_FALSE(list->isOpen());
    EXPECT_EQ(Preferences::instance().getBool("velto.fold." + kFoldKey), true);
    tapHeader();
    EXPECT_TRUE(list->isOpen());
}

TEST_F(ContactsListScreen, AnOpenCallbackTakesTheTap) {
    QStringList opened;
    DeviceContactsListParts parts = screenParts();
    // With a callback set, the tap goes there and no contact page is pushed, so the depth stays
    // the same.
    parts.onOpen = [&](QWidget*, const ContactEntry& contact) { opened << contact.id; };
    show(parts);
    ASSERT_TRUE(waitToSee("Bo Chen, +1 (555) 010-0002"));
    const int depth = nav->depth();
    ASSERT_TRUE(probe.click("Bo Chen, +1 (555) 010-0002"));
    EXPECT_EQ(opened, QStringList({"b"}));
    EXPECT_EQ(nav->depth(), depth);
}

TEST_F(ContactsListScreen, EnterOpensTheContactPageAndTheMenuKeyThePhoneNumberMenu) {
    show(screenParts());
    ASSERT_TRUE(waitToSee("Bo Chen, +1 (555) 010-0002"));
    auto* view = static_cast<QAbstractItemView*>(list->listView());
    view->setFocus();
    // Row 1 is Bo Chen, after Ann Bell. Keys act on the current row, so it is set before they are
    // sent.
    view->setCurrentIndex(view->model()->index(1, 0));
    const int depth = nav->depth();
    QTest::keyClick(view, Qt::Key_Menu);
    ASSERT_TRUE(waitToSee("Copy number"));
    EXPECT_TRUE(probe.shows("View in Contacts"));
    ASSERT_TRUE(probe.click("Copy number"));
    ASSERT_TRUE(waitUntil([] { return NotificationBar::showing("Copied +1 (555) 010-0002."); }));
    // The menu has to be gone before the next key, which is meant for the list beneath it.
    ASSERT_TRUE(waitUntil([&] { return !probe.shows("Copy number"); }));

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    ASSERT_TRUE(waitToSee("Open in Contacts"));
    EXPECT_EQ(nav->depth(), depth + 1);
}

TEST_F(ContactsListScreen, NoCacheAndAFailedLoadShowTheirSentenceAndAChangedSourceReloads) {
    DeviceContactsListParts parts = screenParts();
    parts.cache = nullptr;
    show(parts);
    ASSERT_TRUE(waitToSee("No address book on this device."));
    // Trying again without a cache ends in the same sentence and leaves the button usable.
    ASSERT_TRUE(probe.click("Try again", QAccessible::Button));
    EXPECT_TRUE(waitToSee("No address book on this device."));
    closePages();
    list = nullptr;

    // This cache was given no contacts, so its load fails with the request to pick a file.
    ContactsCache unpicked;
    parts.cache = &unpicked;
    show(parts);
    ASSERT_TRUE(waitToSee(ContactsUnavailable::pickAFile));
    EXPECT_TRUE(probe.widget("Try again", QAccessible::Button));
    // A new source is enough to make the list load again; nobody taps "Try again" here.
    unpicked.useContacts({rawContact("c", "Cy Dunn", {"+1 555 010 0005"})});
    ASSERT_TRUE(waitToSee("Cy Dunn, +1 (555) 010-0005"));
    EXPECT_FALSE(probe.shows(ContactsUnavailable::pickAFile));
    // The list points to a cache that is local to this test, so its page is closed before the
    // cache is destroyed.
    closePages();
}

TEST_F(ContactsListScreen, TheOwnSearchFieldHasTheFocus) {
    DeviceContactsListParts parts = screenParts();
    // Without a controller from the host the list makes a search field of its own.
    parts.search = nullptr;
    show(parts);
    ASSERT_TRUE(waitToSee("Ann Bell, +1 (555) 010-0001"));
    ASSERT_TRUE(waitUntil([] { return qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr; }));
    // The keys go to whatever has the focus, so the narrowed rows show that the list's own field
    // had it.
    QTest::keyClicks(QApplication::focusWidget(), "chen");
    EXPECT_EQ(idsOf(list->shown()), QStringList({"b"}));
}

}  // namespace velto
