// The contacts section over a live session: what one and two other people give, the empty
// states, pages of rows and the search, hidden seats, ticks and the reveal menu, a vCard loaded
// mid-session, and how received contacts are announced.
#include "session_share/src/ui/mutual_contacts_section.h"

#include "contact_flows_fixture.h"
#include "device/src/contacts_unavailable.h"
#include "device/src/vcard_contacts_repository.h"
#include "session_share/src/services/session/session_controller.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/text_controller.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QFile>
#include <QTest>
#include "toolkit/src/ui/toggle_switch.h"
#include "ui/src/controls/velto_folds.h"
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

namespace velto {
namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// The file the member picks through the platform's dialog; none: the dialog is cancelled.
struct PickedVcf {
    QTemporaryDir dir;
    std::optional<QString> text;

    // The hook is shared by the whole process and captures this, so it may only be called while
    // this object lives; the destructor clears it for the tests that follow.
    PickedVcf() {
        VCardContactsRepository::hooks.openFile = [this](FileTypeGroup, QString) { return answer(this); };
    }
    ~PickedVcf() { VCardContactsRepository::hooks.openFile = nullptr; }

    // A static coroutine with the pointer as a parameter, so the pointer is kept in the coroutine
    // frame. It reads text when the dialog is asked for, which lets a test change the answer
    // between two loads.
    static QCoro::Task<std::optional<QString>> answer(PickedVcf* self) {
        if (!self->text) co_return std::nullopt;
        // The same path is reused for each pick; opening it with WriteOnly truncates it, so
        // nothing of an earlier file remains.
        const QString path = self->dir.filePath(QStringLiteral("picked.vcf"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(self->text->toUtf8());
        file.close();
        co_return path;
    }
};

// Builds cards with distinct names and numbers: at = 7 gives "Person 007" and "+15551000007". Up
// to 1000 cards the padding keeps the names equally long, so they sort in number order and a full
// name such as "Person 249" matches one card.
QString manyCards(int count) {
    QList<std::pair<QString, QString>> cards;
    for (int at = 0; at < count; ++at)
        cards.append({QStringLiteral("Person %1").arg(at, 3, 10, QLatin1Char('0')),
                      QStringLiteral("+1555100%1").arg(at, 4, 10, QLatin1Char('0'))});
    return vcard(cards);
}

class MutualContactsSectionTest : public SessionContactsTest {
protected:
    // Puts the section in a scrolling page and opens it through the navigator. section and
    // scroller are set inside the page builder, so they are valid only after it has run, and a
    // later call points them at the new page.
    MutualContactsSection* open(SessionController& at) {
        window.nav->open(PageRoute::of(
            [this, &at] {
                auto* page = new QScrollArea;
                page->setWidgetResizable(true);
                auto* inner = new QWidget;
                auto* column = new QVBoxLayout(inner);
                section = new MutualContactsSection(&at, new QLabel(QStringLiteral("People here")), inner);
                column->addWidget(section);
                page->setWidget(inner);
                scroller = page;
                return page;
            },
            {"section", {}}));
        session.settle();
        return section;
    }
    // isVisibleTo asks whether a tile would show if the section did, so rows scrolled out of view
    // still count while tiles hidden within the section do not.
    QList<MutualContactTile*> tiles() const {
        QList<MutualContactTile*> shown;
        for (auto* tile : section->findChildren<MutualContactTile*>())
            if (tile->isVisibleTo(section)) shown.append(tile);
        return shown;
    }
    QStringList rowNames() const {
        QStringList names;
        for (auto* tile : tiles()) names.append(tile->accessibleName());
        return names;
    }
    // Gives null when no visible row has the name, so a row filtered out by the search is not
    // found either. Tests look rows up again after the session changes instead of keeping the
    // pointer.
    MutualContactTile* row(const QString& name) const {
        for (auto* tile : tiles())
            if (tile->accessibleName() == name) return tile;
        return nullptr;
    }
    bool sectionShows(const QString& text) { return probe.waitFor([&] { return probe.shows(text); }, 200ms); }
    // Sets the text through the controller in one step, without key presses, then lets the section
    // catch up before the rows are read.
    void type(const QString& text) {
        section->search().setText(text);
        session.settle();
    }

    // QPointer turns null when its widget is destroyed, so closing a page cannot leave these
    // dangling.
    QPointer<MutualContactsSection> section;
    QPointer<QScrollArea> scroller;
};

TEST_F(MutualContactsSectionTest, OneOtherPersonGivesPlainRowsAndTwoGiveTicksDotsSwitchAndReveal) {
    join("Ana");
    open(host());
    EXPECT_TRUE(probe.shows("Mutual Connections (2)"));
    EXPECT_EQ(rowNames(), (QStringList{"Amy", "Zed"}));
    EXPECT_TRUE(probe.shows("Amy Ash"));
    EXPECT_FALSE(row("Amy")->tick());
    EXPECT_TRUE(row("Amy")->findChildren<SeatDot*>().isEmpty());
    EXPECT_FALSE(probe.find("Only contacts everyone has"));
    EXPECT_FALSE(probe.shows(QStringLiteral("Reveal mutual contacts to\u2026")));

    join("Ben");
    session.settle();
    EXPECT_TRUE(probe.shows("Mutual Connections (3)"));
    MutualContactTile* zed = row("Zed");
    // Fatal, because the lines below dereference both the row and its tick.
    ASSERT_TRUE(zed && zed->tick());
    EXPECT_EQ(zed->tick()->accessibleName(), "Reveal Zed");
    // The description joins the formatted number with the names of those who have the contact, in
    // the same order as the dots checked next.
    EXPECT_EQ(zed->accessibleDescription(), displayPhone("+15550000000") + " · You, Ana and Ben");
    QStringList dots;
    for (auto* dot : zed->findChildren<SeatDot*>()) dots.append(dot->toolTip());
    EXPECT_EQ(dots, (QStringList{"You", "Ana", "Ben"}));
    EXPECT_TRUE(probe.find("Only contacts everyone has"));
    EXPECT_TRUE(probe.shows(QStringLiteral("Reveal mutual contacts to\u2026")));
    // The host can ask about a contact someone here has; every row here lacks somebody.
    EXPECT_TRUE(probe.find("Ask someone about them", QAccessible::Button));
}

TEST_F(MutualContactsSectionTest, EmptyStatesSayWhyNothingIsListed) {
    open(host());
    EXPECT_TRUE(sectionShows("Nobody else here yet."));

    // Cy gets a card list before joining, and its one number matches nobody's, so the section has
    // company but no rows.
    session.vcards["Cy"] = vcard({{"Quin", "+15551230000"}});
    join("Cy");
    session.settle();
    EXPECT_TRUE(sectionShows("No contacts ve vudari with Cy."));
    EXPECT_TRUE(probe.shows(QStringLiteral("If you expected some, check that every device uses the same default "
                                           "country code in Settings: a number saved as 555-0199 on one phone and "
                                           "+1 555-0199 on another only matches when the country codes agree.")));
    join("Ana");
    join("Ben");
    session.settle();
    ASSERT_EQ(rowNames(), (QStringList{"Amy", "Cal", "Zed"}));

    // Ana, Ben and Cy are seats 2, 3 and 1.
    host().contacts().toggleHiddenSeat(seatOf(host(), "Ben").id.mid(1).toInt());
    session.settle();
    // Cal depends on Ben and goes with him, while Amy and Zed are still held by Ana. Hiding her as
    // well empties the list.
    EXPECT_EQ(rowNames(), (QStringList{"Amy", "Zed"}));
    // mid(1) drops the leading character of the seat id, leaving the number that toggleHiddenSeat
    // takes.
    host().contacts().toggleHiddenSeat(seatOf(host(), "Ana").id.mid(1).toInt());
    session.settle();
    EXPECT_TRUE(rowNames().isEmpty());
    EXPECT_TRUE(sectionShows("Everyone with these contacts is hidden. Tap a name above to show them."));
    // Hiding seats filters the rows only; the heading still counts the three contacts.
    EXPECT_TRUE(probe.shows("Mutual Connections (3)"));
    // Seats are shown again first, so that the search is the only reason for an empty list. The
    // search is cleared before the switch is tried for the same reason.
    host().contacts().hiddenSeats().setValue({});
    type("nobody at all");
    EXPECT_TRUE(sectionShows("No contacts match your search."));
    type("");
    auto* everyone = section->findChild<ToggleSwitch*>();
    ASSERT_TRUE(everyone);
    QTest::mouseClick(everyone, Qt::LeftButton);
    session.settle();
    // Cy shares no contact with the others, so no row can belong to everyone.
    EXPECT_TRUE(sectionShows(QStringLiteral("Nobody here is in everyone\u2019s contacts.")));
}

TEST_F(MutualContactsSectionTest, AVcardLoadedMidSessionAddsRowsShownInPagesAndTheSearchGoesBackToTheFirstPage) {
    AnimationsOff still;
    // The fold state lives in a shared instance outside the section, so it can be set before the
    // section is built.
    VeltoFolds::instance().set(MutualContactsSection::yoursFold, true);
    // Gus has the same 250 cards that the last load brings in, so nothing matches before that load
    // and 250 contacts match after it.
    session.vcards["Gus"] = manyCards(250);
    join("Gus");
    open(host());
    ASSERT_TRUE(sectionShows("No contacts ve vudari with Gus."));
    PickedVcf picked;
    // The order counts: the cancelled dialog comes first, because it expects no banner at all and
    // the later cases leave one up. An empty banner text marks that case.
    const struct {
        std::optional<QString> text;
        QString banner;
    } loads[] = {
        {std::nullopt, {}},
        {vcard({{"Nobody", "12"}}), ContactsUnavailable::noNumbersInFile},
        {manyCards(250), "Comparing 250 contacts from the file with everyone here."},
    };
    for (const auto& load : loads) {
        picked.text = load.text;
        probe.click("Load contacts from VCF", QAccessible::Button);
        session.settle();
        if (!load.banner.isEmpty())
            EXPECT_TRUE(bannerSoon(load.banner)) << load.banner.toStdString();
        else
            EXPECT_FALSE(NotificationBar::currentWidget());
    }
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Mutual Connections (250)"); }));
    // Rows come in pages of 100: 250 contacts leave 150 after the first page and 50 after the
    // second.
    EXPECT_EQ(tiles().size(), 100);
    EXPECT_TRUE(probe.shows("Show more (150 left)"));
    probe.click("Show more (150 left)", QAccessible::Button);
    session.settle();
    EXPECT_EQ(tiles().size(), 200);
    EXPECT_TRUE(probe.shows("Show more (50 left)"));
    // This matches all 250 names regardless of case, so the drop from 200 rows to 100 comes from
    // the return to the first page and not from the filter.
    type("person");
    EXPECT_EQ(tiles().size(), 100);
    EXPECT_TRUE(probe.shows("Show more (150 left)"));
    // Person 249 is the last card and lay beyond the 200 rows shown before, so the search covers
    // the whole list and not just the loaded pages.
    type("person 249");
    EXPECT_EQ(rowNames(), QStringList{"Person 249"});
}

TEST_F(MutualContactsSectionTest, TicksOutliveNewResultsAndClearAllTakesTheFilteredOnesToo) {
    join("Ana");
    join("Ben");
    open(host());
    row("Cal")->tick()->click();
    // Space on a focused tick box ticks it, and the box keeps the focus when the session changes.
    row("Zed")->tick()->setFocus();
    QTest::keyClick(row("Zed")->tick(), Qt::Key_Space);
    EXPECT_TRUE(probe.shows(QStringLiteral("Reveal (2) to\u2026")));
    join("Dot");  // a new result
    session.settle();
    ASSERT_TRUE(QApplication::focusWidget());
    // Compared by accessible name and not by pointer, since the new result may have replaced the
    // tick box.
    EXPECT_EQ(QApplication::focusWidget()->accessibleName(), "Reveal Zed");
    ASSERT_TRUE(row("Zed") && row("Zed")->tick());
    EXPECT_TRUE(row("Zed")->tick()->isChecked());
    EXPECT_EQ(section->tickedKeys().size(), 2);

    type("amy");
    // The button counts only ticked rows that pass the search. Cal and Zed stay ticked but are
    // filtered out, hence 0.
    EXPECT_TRUE(probe.shows(QStringLiteral("Reveal (0) to\u2026")));
    // Gives an empty list when no sheet is open, so a missing menu fails the comparison instead of
    // crashing.
    auto menuRows = [&] {
        auto* sheet = window.window.findChild<VeltoMenuSheet*>();
        return sheet ? sheet->rowTitles() : QStringList();
    };
    probe.click(QStringLiteral("Reveal (0) to\u2026"), QAccessible::Button);
    ASSERT_TRUE(showsSoon("Reveal"));
    EXPECT_EQ(menuRows(), (QStringList{"Select all", "Contact name only", "Name and number"}));
    probe.click("Select all");
    session.settle();
    // Select all adds the one filtered row, Amy, to the two earlier ticks: 2 + 1 = 3. The button
    // then says 1, for Amy alone.
    ASSERT_TRUE(probe.waitFor([&] { return section->tickedKeys().size() == 3; }));
    probe.click(QStringLiteral("Reveal (1) to\u2026"), QAccessible::Button);
    ASSERT_TRUE(showsSoon("Reveal 1 contact"));
    // With each filtered row ticked, the first entry turns from Select all into Clear all.
    EXPECT_EQ(menuRows(), (QStringList{"Clear all", "Contact name only", "Name and number"}));
    probe.click("Clear all");
    session.settle();
    // Clear all reaches past the search: Cal and Zed lose their ticks too, though only Amy is
    // listed.
    EXPECT_TRUE(probe.waitFor([&] { return section->tickedKeys().isEmpty(); }));
    type("");
    EXPECT_FALSE(row("Zed")->tick()->isChecked());

    // Another session keeps the search but not the ticks.
    row("Zed")->tick()->click();
    type("zed");
    SessionController& ana = session.guests.front().operator*();
    section->setController(&ana);
    session.settle();
    // Zed was ticked again just before the switch, so an empty set here is the work of
    // setController and not of the earlier Clear all.
    EXPECT_TRUE(section->tickedKeys().isEmpty());
    EXPECT_EQ(section->search().text(), "zed");
    EXPECT_EQ(rowNames(), QStringList{"Zed"});
}

TEST_F(MutualContactsSectionTest, OneArrivalOpensTheSaveDialogAndSeveralWhileAwayGiveOneBanner) {
    AnimationsOff still;
    SessionController& ana = join("Ana");
    SessionController& ben = join("Ben");
    open(host());
    // The receiver's seat is looked up through the sender's own controller, as Ana sees the
    // session.
    ana.sharedContacts().shareContact("Kim", "+15550000020", {seatOf(ana, "Hosty")});
    session.settle();
    ASSERT_TRUE(showsSoon("Ana shared a contact with you"));
    press("Not now");
    // Declining the dialog does not discard the contact; it stays listed in the section.
    EXPECT_TRUE(probe.shows("Shared with you"));

    // With the page closed there is no section to announce the next two contacts. The host's
    // session still stores them, which makes three with Kim.
    window.closePages();
    ana.sharedContacts().shareContact("Lou", "+15550000021", {seatOf(ana, "Hosty")});
    ben.sharedContacts().shareContact("Max", "+15550000022", {seatOf(ben, "Hosty")});
    session.settle();
    ASSERT_EQ(host().sharedContacts().receivedContacts().size(), 3);
    open(host());
    // Kim was announced by the dialog, so the banner counts only the two that came while the page
    // was closed.
    ASSERT_TRUE(bannerSoon("Ben shared 2 contacts with you.")) << NotificationBar::lastLoggedText().toStdString();
    EXPECT_FALSE(probe.shows("Ben shared a contact with you"));
    ASSERT_TRUE(section->sharedCard());
    // The card starts closed, so finding it open later is the effect of View.
    EXPECT_FALSE(section->sharedCard()->isOpen());
    {
        // The scroll to the card takes 300 ms of the project clock.
        Animations::setEnabled(true);
        press("View");
        QScrollBar* bar = scroller->verticalScrollBar();
        const int start = bar->value();
        // The clock is moved by hand to catch the scroll on its way: 150 ms is half of it, and
        // another 200 ms makes 350, past the end. A jump straight to the card would fail the
        // second comparison.
        session.time.advance(150ms);
        const int halfway = bar->value();
        session.time.advance(200ms);
        session.settle();
        Animations::setEnabled(false);
        EXPECT_GT(halfway, start);
        EXPECT_GT(bar->value(), halfway);
    }
    EXPECT_TRUE(VeltoFolds::instance().isOpen(MutualContactsSection::sharedFold, false));
    ASSERT_TRUE(probe.waitFor([&] { return section->sharedCard() && section->sharedCard()->isOpen(); }));
    QScrollBar* bar = scroller->verticalScrollBar();
    // The bar cannot go beyond its maximum, so a card near the bottom may not reach the top of the
    // view: with the card at 500 and a maximum of 420, the target is 420. It waits because opening
    // the card can still change the layout.
    EXPECT_TRUE(probe.waitFor([&] {
        return bar->value() == std::min(bar->maximum(), section->sharedCard()->mapTo(scroller->widget(), QPoint()).y());
    })) << bar->value() << " of " << bar->maximum() << ", card at "
        << section->sharedCard()->mapTo(scroller->widget(), QPoint()).y();
    EXPECT_GT(bar->value(), 0);
    for (const QString name : {"Kim", "Lou", "Max"}) EXPECT_TRUE(probe.shows(name)) << name.toStdString();

    window.closePages();
    // The old banner is removed first, so one seen after reopening would have to be new. Contacts
    // already announced must bring up neither a banner nor a dialog again.
    NotificationBar::hide("Ben shared 2 contacts with you.");
    open(host());
    session.settle();
    EXPECT_FALSE(NotificationBar::currentWidget());
    EXPECT_FALSE(window.modal());
}

}  // namespace
}  // namespace velto
