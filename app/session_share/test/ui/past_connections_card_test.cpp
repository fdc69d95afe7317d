// The past connections card over a real connection history file in a folder of the test's own,
// with names from a contacts cache: the empty card, the search field of a long list, shown
// names, selecting, deleting (also what a search hides), "Select all", clearing, and a history
// that refuses to delete.
#include "session_share/src/ui/past_connections_card.h"

#include "device/src/contacts_cache.h"
#include "device/src/phone_normalizer.h"
#include "navigator_window.h"
#include "screen_probe.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/elided_text.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_panel.h"
#include "ui/src/controls/velto_search_field.h"

#include <QAccessible>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace velto {
namespace {

using namespace testing_support;

// Pads the index to four digits, so 3 gives "+15550000003" and 11 gives "+15550000011". The fixed
// width makes text order the same as index order, which the sorted query in stored() relies on for
// a readable list.
QString numberOf(int i) { return QStringLiteral("+1555000%1").arg(i, 4, 10, QLatin1Char('0')); }
// The place in this list is also the index for numberOf(): Charlie is 2, Delta 3, Foxtrot 5,
// Juliet 9 and Lima 11. The searches and expected deletions below depend on these positions, so
// moving or renaming a person changes the expected results.
const QStringList people = {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot",
                            "Golf", "Hotel", "India", "Juliet", "Kilo", "Lima"};

// The member id is also added to the time in milliseconds, so a row with a higher id counts as
// seen later. Two rows for one number with ids 7 and 8 therefore have a definite order, 8 being
// the newer.
ConnectRow row(const QString& number, qint64 member, const QString& name) {
    return ConnectRow{.number = number, .memberId = member, .memberName = name,
                      .lastSeen = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000 + member)};
}

class PastConnectionsCardTest : public ::testing::Test {
protected:
    void SetUp() override { window.window.resize(480, 1400); }
    // Takes the card down while the history and the cache it points to still exist.
    void TearDown() override { window.closePages(); }

    // waitFor() runs the event loop until the write has finished, so a card shown next, or the
    // sqlite3 program, finds the rows in the file.
    void keep(const QList<ConnectRow>& rows) { QCoro::waitFor(history.keep(rows)); }
    // Writes rows for the indexes 0 to count - 1 with member ids from 100 up, so higher indexes
    // are newer. Beyond the twelve people the name falls back to "Member"; a count of 0 passes an
    // empty list.
    void keepNumbers(int count) {
        QList<ConnectRow> rows;
        for (int i = 0; i < count; ++i) rows << row(numberOf(i), 100 + i, people.value(i, QStringLiteral("Member")));
        keep(rows);
    }
    // Replaces the contacts and waits for the load. It can also be called while a card is showing,
    // and the card is then expected to rename its rows.
    void names(const QList<RawContact>& contacts) {
        cache.useContacts(contacts);
        QCoro::waitFor(cache.load(QStringLiteral("1")));
    }
    // The page builder stores the card in the fixture, as the route returns just the scroll area.
    // Rows are read from the history after the card is created, hence the wait for isLoaded();
    // looking at rows() earlier could find none. When the wait fails the test goes on, and the
    // returned pointer may be null.
    PastConnectionsCard* show() {
        window.nav->open(PageRoute::of([this] {
            auto* scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            card = new PastConnectionsCard(&history, &cache);
            scroll->setWidget(card);
            return scroll;
        }));
        EXPECT_TRUE(probe.waitFor([&] { return card && card->isLoaded(); }));
        return card;
    }
    // Looks through the rows on display, so an entry that the search text filters out gives null
    // although it is still in the history. Look rows up again after a change instead of keeping
    // the pointer.
    PastConnectionRow* rowOf(const QString& number) const {
        for (PastConnectionRow* one : card->rows())
            if (one->number() == number) return one;
        return nullptr;
    }
    // Several buttons may exist at once with some of them hidden, so a hidden one counts as
    // missing. isHidden() asks about the button itself: one whose page is not on screen yet is
    // still found, where isVisible() would reject it.
    QPushButton* button(const QString& label) const {
        for (QPushButton* one : card->findChildren<QPushButton*>())
            if (one->accessibleName() == label && !one->isHidden()) return one;
        return nullptr;
    }
    // Presses the dialog's button of that label (the card's own may have the same).
    void confirm(const QString& label) {
        // Filled by the lambda below, which runs repeatedly until the dialog is up. The ASSERT
        // returns from this helper alone, so a null button is not clicked, but the calling test
        // carries on after the recorded failure.
        QPushButton* found = nullptr;
        ASSERT_TRUE(probe.waitFor([&] {
            if (!window.modal() || !window.modal()->widget()) return false;
            for (QPushButton* one : window.modal()->widget()->findChildren<QPushButton*>())
                if (one->text() == label || one->accessibleName() == label) found = one;
            return found != nullptr;
        })) << probe.describe().toStdString();
        found->click();
    }
    // The history as the sqlite3 program reads it.
    QStringList stored() const {
        // A separate process opens the same file, so the result is what was really written and not
        // what the history object remembers. It needs sqlite3 on the path. The query prints one
        // number a line, and SkipEmptyParts drops the empty piece after the last line break.
        QProcess sqlite;
        sqlite.start(QStringLiteral("sqlite3"), {file(), QStringLiteral("SELECT number FROM connect_history ORDER BY number")});
        sqlite.waitForFinished(10000);
        return QString::fromUtf8(sqlite.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // The 0 has to match the value the history's first callback returns below, or sqlite3 would
    // open a different file from the one the history writes.
    QString file() const { return folder.filePath(ConnectHistory::fileNameFor(0)); }

    // The order of these members matters, as they are destroyed from last to first: the window
    // goes before the cache and the history its card points to, and the history goes before the
    // folder that holds its file.
    VirtualTime time;
    QTemporaryDir folder;
    ConnectHistory history{[] { return qint64(0); }, [this] { return folder.path(); }};
    ContactsCache cache;
    NavigatorWindow window;
    ScreenProbe probe{&window.window};
    // A QPointer turns null when the card is deleted with its page, so show() can't mistake a
    // deleted card for a loaded one.
    QPointer<PastConnectionsCard> card;
};

TEST_F(PastConnectionsCardTest, AnEmptyHistorySaysSoAndALongOneHasASearchField) {
    struct Case {
        int entries;
        bool search;
    };
    // 10 and 11 lie on either side of the limit: ten entries still do without a search field, the
    // eleventh brings it.
    for (const Case one : {Case{0, false}, Case{10, false}, Case{11, true}}) {
        SCOPED_TRACE(one.entries);
        // The three cases share one history file, so without clearing it the rows of the case
        // before would still be there.
        QCoro::waitFor(history.clear());
        keepNumbers(one.entries);
        show();
        EXPECT_EQ(probe.shows(PastConnectionsCard::noneYet), one.entries == 0);
        EXPECT_EQ(card->rows().size(), one.entries);
        EXPECT_EQ(probe.widget(PastConnectionsCard::searchHint, QAccessible::EditableText) != nullptr, one.search);
        // With nothing to tick, the empty card doesn't offer "Select".
        EXPECT_EQ(button(QStringLiteral("Select")) != nullptr, one.entries > 0);
        window.closePages();
    }
}

TEST_F(PastConnectionsCardTest, RowsShowTheContactsNameOrTheNumberAndNameEveryoneWhoHadIt) {
    const QString known = QStringLiteral("+15551230001");
    const QString unknown = QStringLiteral("+15551230002");
    // The spaces around the name and inside the number are deliberate: the row must show "Ann Lee"
    // trimmed, and "+1 555 123 0001" must match the stored "+15551230001".
    names({RawContact{"a", "  Ann Lee ", {"+1 555 123 0001"}, std::nullopt, std::nullopt, 0}});
    // Two members had the first number, so its two rows become one entry on the card. The blank
    // name of member 8 has to be replaced with "Velto member" instead of leaving a gap in the
    // list.
    keep({row(known, 7, QStringLiteral("Bo")), row(known, 8, QStringLiteral("   ")), row(unknown, 9, QStringLiteral("Cy"))});
    show();

    PastConnectionRow* ann = rowOf(known);
    PastConnectionRow* other = rowOf(unknown);
    ASSERT_TRUE(ann && other);
    EXPECT_EQ(ann->accessibleName(), "Ann Lee");
    // Member 8 was seen one millisecond after member 7, so the nameless member comes before Bo.
    EXPECT_EQ(ann->accessibleDescription(), "Also have them: Velto member, Bo") << "the newest first";
    EXPECT_TRUE(probe.shows(displayPhone(known))) << "the number under the contact's name";
    EXPECT_EQ(other->accessibleName(), displayPhone(unknown));
    EXPECT_EQ(ann->findChildren<ElidedText*>().size(), 4) << "name, number and two people";
    // Without a contact the number itself is the title, which leaves two texts: the number and Cy.
    EXPECT_EQ(other->findChildren<ElidedText*>().size(), 2) << "no second number line";

    // A contact added later names the row.
    names({RawContact{"a", "Ann Lee", {"+1 555 123 0001"}, std::nullopt, std::nullopt, 0},
           RawContact{"b", "Cal Park", {"(555) 123-0002"}, std::nullopt, std::nullopt, 0}});
    // "(555) 123-0002" has no country code, yet it must match "+15551230002" once loaded with "1".
    // The row is looked up on every try, because a pointer taken earlier would dangle if the card
    // rebuilt its rows.
    ASSERT_TRUE(probe.waitFor([&] { return rowOf(unknown) && rowOf(unknown)->accessibleName() == "Cal Park"; }));
}

TEST_F(PastConnectionsCardTest, TicksASearchHidesAreStillDeletedAndSelectAllOnlyTicks) {
    // Twelve entries are enough for the search field, which the steps below type into.
    keepNumbers(12);
    show();
    // A long press (here the menu key) starts selecting with that entry ticked.
    rowOf(numberOf(3))->setFocus();
    QTest::keyClick(rowOf(numberOf(3)), Qt::Key_Menu);
    ASSERT_TRUE(probe.waitFor([&] { return card->isSelecting(); }));
    EXPECT_EQ(card->selection(), QSet<QString>({numberOf(3)}));
    EXPECT_TRUE(rowOf(numberOf(3))->isChecked());
    // Read as a ticked, selected check box; the others as not selected.
    QAccessibleInterface* ticked = QAccessible::queryAccessibleInterface(rowOf(numberOf(3)));
    ASSERT_TRUE(ticked);
    EXPECT_EQ(ticked->role(), QAccessible::CheckBox);
    EXPECT_TRUE(ticked->state().selected && ticked->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(rowOf(numberOf(4)))->state().selected);
    // While selecting, a click ticks the row. Now 3 (Delta) and 5 (Foxtrot) are ticked.
    rowOf(numberOf(5))->click();
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("2 selected")); }));

    card->search().setText(QStringLiteral("Foxtrot"));
    // The one match is Foxtrot, already ticked, so "Select all" has nothing to add. Delta is
    // ticked but hidden.
    ASSERT_EQ(card->rows().size(), 1);
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("2 selected")); })) << "the hidden tick still counts";
    EXPECT_FALSE(button(QStringLiteral("Select all"))->isEnabled()) << "every match is ticked";
    card->search().setText(QStringLiteral("li"));  // Charlie, Juliet, Lima
    ASSERT_TRUE(button(QStringLiteral("Select all"))->isEnabled());
    button(QStringLiteral("Select all"))->click();
    // The three matches, 2, 9 and 11, join the earlier ticks 3 and 5. "Select all" adds to the
    // selection without replacing it and without deleting anything.
    EXPECT_EQ(card->selection().size(), 5);
    EXPECT_FALSE(button(QStringLiteral("Select all"))->isEnabled());

    // Four of the five ticked entries are hidden when "Delete" is pressed. The dialog must still
    // count all five, so nobody deletes more than they were told.
    card->search().setText(QStringLiteral("Foxtrot"));
    button(QStringLiteral("Delete"))->click();
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Delete 5 from your history?")); }));
    EXPECT_TRUE(probe.shows(QStringLiteral("They are removed from Past mutual connections on this device only.")));
    confirm(QStringLiteral("Delete"));
    ASSERT_TRUE(probe.waitFor([&] { return NotificationBar::showing(QStringLiteral("Deleted 5 from your history.")); }));
    EXPECT_FALSE(card->isSelecting());
    // Twelve entries less the five ticked. The file is checked first; the card's own list may
    // catch up a moment later, so that is waited for.
    EXPECT_EQ(stored().size(), 7);
    for (int gone : {2, 3, 5, 9, 11}) EXPECT_FALSE(stored().contains(numberOf(gone))) << gone;
    EXPECT_TRUE(probe.waitFor([&] { return card->entries().size() == 7; }));
}

TEST_F(PastConnectionsCardTest, ATickedEntryThatLeavesTheHistoryLeavesTheSelectionAndEscapeStopsSelecting) {
    keepNumbers(3);
    show();
    // Unlike the menu key on a row, this button starts with nothing ticked, which is why "Delete"
    // has to be disabled at first.
    button(QStringLiteral("Select"))->click();
    ASSERT_TRUE(card->isSelecting());
    EXPECT_TRUE(card->selection().isEmpty());
    EXPECT_FALSE(button(QStringLiteral("Delete"))->isEnabled()) << "nothing ticked";
    rowOf(numberOf(0))->click();
    ASSERT_TRUE(probe.waitFor([&] { return card->selection().size() == 1; }));
    rowOf(numberOf(2))->click();
    ASSERT_TRUE(probe.waitFor([&] { return card->selection().size() == 2; }));
    // Goes straight to the history, past the card. The card has to notice the change itself and
    // drop the tick of the vanished entry, while the tick on number 0 stays.
    QCoro::waitFor(history.forget({numberOf(2)}));
    ASSERT_TRUE(probe.waitFor([&] { return card->entries().size() == 2; }));
    EXPECT_EQ(card->selection(), QSet<QString>({numberOf(0)}));

    button(QStringLiteral("Clear history"))->click();
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Clear Past mutual connections?")); }));
    // The card's own button has the same label, so the click must go to the one inside the dialog.
    confirm(QStringLiteral("Clear history"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(PastConnectionsCard::noneYet); }));
    EXPECT_TRUE(card->selection().isEmpty());
    EXPECT_TRUE(stored().isEmpty());

    // The card stays open all the while and must fill again from the new rows without being
    // reopened.
    keepNumbers(2);
    ASSERT_TRUE(probe.waitFor([&] { return card->rows().size() == 2; }));
    rowOf(numberOf(1))->setFocus();
    QTest::keyClick(rowOf(numberOf(1)), Qt::Key_Escape);
    EXPECT_FALSE(card->isSelecting());
}

TEST_F(PastConnectionsCardTest, AHistoryThatRefusesToDeleteKeepsTheSelectionAndSaysSo) {
    // Has to come before the trigger, which can be created only when the table exists.
    keepNumbers(2);
    QProcess sqlite;
    // The trigger makes every DELETE on the table fail in SQLite itself, while reading still
    // works. The card therefore loads normally and meets a real database error when it deletes.
    sqlite.start(QStringLiteral("sqlite3"),
                 {file(), QStringLiteral("CREATE TRIGGER keep_all BEFORE DELETE ON connect_history BEGIN "
                                         "SELECT RAISE(ABORT, 'kept'); END;")});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    show();
    button(QStringLiteral("Select"))->click();
    rowOf(numberOf(1))->click();
    ASSERT_TRUE(probe.waitFor([&] { return card->selection().size() == 1; }));
    button(QStringLiteral("Delete"))->click();
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Delete 1 from your history?")); }));
    // One entry takes the singular "It is removed"; the deletion of five above reads "They are
    // removed".
    EXPECT_TRUE(probe.shows(QStringLiteral("It is removed from Past mutual connections on this device only.")));
    confirm(QStringLiteral("Delete"));
    ASSERT_TRUE(probe.waitFor([&] { return NotificationBar::showing(PastConnectionsCard::deleteFailed); }));
    EXPECT_TRUE(card->isSelecting());
    EXPECT_EQ(card->selection(), QSet<QString>({numberOf(1)}));
    // Both rows are still in the file, so keeping the selection matches what is stored and the
    // user can press "Delete" again.
    EXPECT_EQ(stored().size(), 2);
    EXPECT_TRUE(button(QStringLiteral("Delete"))->isEnabled()) << "ready for another try";
}

}  // namespace
}  // namespace velto
