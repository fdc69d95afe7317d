// The share page and the shared-note card over a store on the local test service: adding a
// person in each role and telling them by chat, switching a role and stopping a share, the busy
// state, the card's words and link, and a card whose note is no longer shared.
#include "notes/src/ui/share_note_page.h"

#include "notes/src/ui/note_editor_page.h"
#include "notes/src/ui/note_share_card.h"
#include "notes_fixture.h"
#include "notes_screen.h"
#include "ui/src/controls/velto_button.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QApplication>

namespace velto {
namespace {

using testing_support::NotesDevice;
using testing_support::NotesScreen;

// The member signed in on the device here, and so the owner in the links its share page sends.
constexpr qint64 kSharing = 1;
// Also the "2" at the end of the member paths given to injectFault below.
constexpr qint64 kBen = 2;

// A signed-in device with its own store on a local service, with the hooks for naming, picking and
// telling members replaced by local answers.
struct ShareScreen : NotesScreen {
    TestService service;
    std::unique_ptr<NotesDevice> device;
    // Notes::hooks is shared by all tests, and the constructor puts a lambda holding this fixture
    // into it. Being a member, this takes hold of the hooks before the constructor body changes
    // them.
    ScopedRestore<Notes::Hooks> hooks{Notes::hooks};
    // Each chat text the share page asked to send, with the member it was for, in order.
    std::vector<std::pair<qint64, QString>> told;

    ShareScreen() {
        EXPECT_TRUE(service.start());
        QDir().mkpath(QDir(dir.path()).filePath("device"));
        device = std::make_unique<NotesDevice>(service, QDir(dir.path()).filePath("device"));
        // Set before the device starts, so that its first sync already runs with notes kept in the
        // account.
        device->prefs.setBool("velto_notes.save_to_account", true);
        device->signIn(kSharing, "1");
        device->start();
        device->syncAll();
        service.devices().add(ServiceDevice{"ben-token", kBen, "2"});
        // Every id but Ben's is called "Someone"; the test with a third member finds that row by
        // this name.
        Notes::hooks.memberName = [](qint64 id) { return std::optional<QString>(id == kBen ? "ben" : "Someone"); };
        // Picks Ben at once without showing a picker, so "Add a person" leads straight to the
        // question about the role.
        Notes::hooks.pickMember = [](QWidget*) -> QCoro::Task<std::optional<PickedMember>> {
            co_return PickedMember{kBen, "ben"};
        };
        Notes::hooks.tellMember = [this](qint64 member, QString text) -> QCoro::Task<> {
            told.emplace_back(member, text);
            co_return;
        };
    }
    // The pages use the notes in `device`, which is gone by the time the base destructor runs, so
    // they must be closed here. Popping may leave deferred work and widgets marked for later
    // deletion; both are flushed, and calls under way are waited for, before the device and the
    // service are destroyed.
    ~ShareScreen() override {
        nav->popUntilFirst();
        Deferred::drain();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ::velto::testing::waitForCalls();
    }
    // The task's end is not tracked, since these tests look at the page and the store instead.
    // Returns null if the page does not appear in time.
    ShareNotePage* openPage(const QString& id) {
        startTask("test", ShareNotePage::open(home, id, *device->notes));
        settle([&] { return shown<ShareNotePage>() != nullptr; });
        return shown<ShareNotePage>();
    }
    VeltoMenuTile* row(const QString& title) const {
        for (VeltoMenuTile* tile : window.findChildren<VeltoMenuTile*>())
            if (tile->isVisible() && tile->item().title == title) return tile;
        return nullptr;
    }
    // Waits for the row, chooses it, then waits until no menu sheet is visible, so the next step
    // can't hit a closing one. False if either wait runs out.
    bool choose(const QString& title) {
        if (!settle([&] { return row(title) != nullptr; })) return false;
        row(title)->choose();
        return settle([&] { return shown<VeltoMenuSheet>() == nullptr; });
    }
    // Writes the note and syncs it, so that the service has it before a test shares it.
    QString synced(const QString& text) {
        const QString id = device->write(text);
        device->syncAll();
        return id;
    }
};

// Both roles run in one fixture, each with a new note. The service's answer is held back so that
// the busy state can be seen before the share completes.
TEST_F(ShareScreen, AddingAPersonSharesInTheChosenRoleAndTellsThemOnceByChat) {
    struct Case {
        QString choice;
        QString role;
        QString shownRole;
        QString says;
    };
    const Case cases[] = {
        {"Can view", "view", "Can view", "You can view it in Notes and Lists."},
        {"Can edit", "edit", "Can edit", "You can view and edit it in Notes and Lists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        // Forgets the previous round's text, so that a count of one below means once for this
        // share.
        told.clear();
        const QString id = synced("Trip plans\nTents");
        ShareNotePage* page = openPage(id);
        ASSERT_TRUE(page);
        EXPECT_TRUE(probe.shows("Not shared with anyone yet."));
        EXPECT_TRUE(probe.shows("Trip plans"));
        // Five minutes is longer than any wait here, so the call stays held until answerDelayed()
        // lets it go. It applies to one call only.
        service.injectFault("PUT", "/api/notes/" + id + "/members/2", ServiceFault::delayed(std::chrono::minutes(5)).times(1));
        ASSERT_TRUE(probe.click("Add a person", QAccessible::Button));
        ASSERT_TRUE(settle([&] { return probe.shows("What may they do?"); }));
        ASSERT_TRUE(choose(c.choice));
        // Answered only once the service holds the call: on a busy machine it may not have come.
        ASSERT_TRUE(settle([&] { return page->busy() && service.heldCalls() == 1; }));
        EXPECT_FALSE(page->addButton()->isEnabled());
        service.answerDelayed();
        ASSERT_TRUE(settle([&] { return !page->busy(); }, std::chrono::seconds(10)));
        EXPECT_TRUE(NotificationBar::showing("Shared with ben."));
        EXPECT_TRUE(page->addButton()->isEnabled());
        EXPECT_TRUE(probe.find("ben, " + c.shownRole, QAccessible::Button));
        // The whole list is compared, so a duplicate or an extra member would fail too.
        EXPECT_EQ(device->notes->byId(id)->members, QList<NoteMember>({{kBen, c.role}}));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].first, kBen);
        // The text sent is parsed back into a card, which shows that the receiver can find the
        // link in it. The title is the note's first line, "Trip plans", without "Tents".
        const std::optional<NoteShareCard> card = NoteShareCard::forText(told[0].second);
        ASSERT_TRUE(card);
        EXPECT_EQ(*card, (NoteShareCard{kSharing, id, "I shared a note with you: \"Trip plans\". " + c.says}));
        // The page must be gone before the next round, or openPage() could return this one, which
        // shows the earlier note.
        nav->popUntilFirst();
        settle([&] { return shown<ShareNotePage>() == nullptr; });
    }
}

TEST_F(ShareScreen, AMembersMenuSwitchesTheRoleAndStopsSharingWithoutAChatText) {
    const QString id = synced("Shopping");
    // Shared through the store and not the page, so no chat text is sent and `told` can be checked
    // for emptiness at the end. The inner nullopt means there was no refusal.
    ASSERT_EQ(*testing_support::finish(device->notes->share(id, kBen, "edit"))->value, std::nullopt);
    ShareNotePage* page = openPage(id);
    ASSERT_TRUE(page);
    struct Step {
        QString row;
        QString choice;
        QString done;
        QList<NoteMember> members;
    };
    // The steps build on each other: edit to view, view back to edit, then removed. Each step's
    // row title is the one the step before leaves behind, so their order matters.
    const Step steps[] = {
        {"ben, Can edit", "Make them a viewer", "ben can only view it now.", {{kBen, "view"}}},
        {"ben, Can view", "Let them edit", "ben can edit it now.", {{kBen, "edit"}}},
        {"ben, Can edit", "Stop sharing with them", "No longer shared with ben.", {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.choice.toStdString());
        ASSERT_TRUE(settle([&] { return probe.find(step.row, QAccessible::Button) != nullptr; }));
        QWidget* member = probe.widget(step.row, QAccessible::Button);
        // Opens the menu by keyboard, which also checks that a row can take focus and answers
        // Return.
        member->setFocus();
        QTest::keyClick(member, Qt::Key_Return);
        // This choice is in the menu for both roles, so it serves as the sign that the menu is
        // open.
        ASSERT_TRUE(settle([&] { return probe.shows("Stop sharing with them"); }));
        ASSERT_TRUE(choose(step.choice));
        ASSERT_TRUE(settle([&] { return NotificationBar::showing(step.done); }, std::chrono::seconds(10)));
        // By the time the banner shows, the store must already hold the new list, with no further
        // sync.
        EXPECT_EQ(device->notes->byId(id)->members, step.members);
    }
    EXPECT_TRUE(probe.shows("Not shared with anyone yet."));
    EXPECT_TRUE(told.empty());
}

TEST_F(ShareScreen, AnotherMembersChangeLeavesARowAndItsFocus) {
    constexpr qint64 kCy = 3;
    // Gives the third member a device on the service, as the fixture does for Ben.
    service.devices().add(ServiceDevice{"cy-token", kCy, "3"});
    const QString id = synced("Shopping");
    ASSERT_EQ(*testing_support::finish(device->notes->share(id, kBen, "edit"))->value, std::nullopt);
    ASSERT_TRUE(openPage(id));
    ASSERT_TRUE(settle([&] { return probe.find("ben, Can edit", QAccessible::Button) != nullptr; }));
    QWidget* ben = probe.widget("ben, Can edit", QAccessible::Button);
    ben->setFocus();
    ASSERT_TRUE(settle([&] { return ben->hasFocus(); }));
    // The change comes through the store while the page is open, not from a click on the page.
    ASSERT_EQ(*testing_support::finish(device->notes->share(id, kCy, "view"))->value, std::nullopt);
    ASSERT_TRUE(settle([&] { return probe.find("Someone, Can view", QAccessible::Button) != nullptr; }));
    // The same widget must still be there, not a new one with the same name: rebuilding the row
    // would drop the keyboard focus.
    EXPECT_EQ(probe.widget("ben, Can edit", QAccessible::Button), ben);
    EXPECT_TRUE(ben->hasFocus());
}

TEST_F(ShareScreen, ARefusalIsShownAndAFailingChatTextLeavesTheShare) {
    Notes::hooks.tellMember = [](qint64, QString) -> QCoro::Task<> {
        throw std::runtime_error("no chat");
        // Never reached, but it makes the lambda a coroutine, so the exception comes out where the
        // task is awaited and not from the call itself.
        co_return;
    };
    const QString id = synced("Mine");
    // Only the first call is refused. The second add in the loop reaches the service and succeeds,
    // although its chat text then throws.
    service.injectFault("PUT", "/api/notes/" + id + "/members/2",
                        ServiceFault::answer(422, Json{{"error", "Sharing is paused."}}).times(1));
    openPage(id);
    // The same clicks twice: the first try must show the service's own words, the second the
    // success banner. The button has to be found again before each try.
    for (const QString& banner : {QStringLiteral("Sharing is paused."), QStringLiteral("Shared with ben.")}) {
        SCOPED_TRACE(banner.toStdString());
        ASSERT_TRUE(settle([&] { return probe.find("Add a person", QAccessible::Button) != nullptr; }));
        ASSERT_TRUE(probe.click("Add a person", QAccessible::Button));
        ASSERT_TRUE(choose("Can view"));
        ASSERT_TRUE(settle([&] { return NotificationBar::showing(banner); }, std::chrono::seconds(10)));
    }
    // The share stands even though telling Ben failed.
    EXPECT_EQ(device->notes->byId(id)->members, QList<NoteMember>({{kBen, "view"}}));
}

TEST(NoteShareCardText, ALinkInALineGivesACardWithTheRestOfTheLine) {
    // 39 characters, three more than an id may have: the link takes the first 36 and "bcd" is left
    // over as the card's text.
    const QString longId = QString(36, 'a') + "bcd";
    struct Case {
        const char* name;
        QString text;
        std::optional<NoteShareCard> card;
    };
    // The owner must be a number above 0 that fits in 64 bits; the twenty nines do not, and give
    // no card rather than a wrapped number. The text is what remains once the link is cut out,
    // with the spaces at its ends trimmed.
    const std::vector<Case> cases = {
        {"words before the link", "Look at this velto-note:7/abc-123", NoteShareCard{7, "abc-123", "Look at this"}},
        {"the link alone", "velto-note:7/abc", NoteShareCard{7, "abc", ""}},
        {"owner 0", "velto-note:0/abc", std::nullopt},
        {"an owner too big for 64 bits", "velto-note:99999999999999999999/abc", std::nullopt},
        {"an over-long id", "velto-note:7/" + longId, NoteShareCard{7, QString(36, 'a'), "bcd"}},
        {"no link", "a note about velto", std::nullopt},
        {"a broken link", "velto-note:/abc", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NoteShareCard::forText(c.text), c.card);
    }
    // With no title, the colon and the quotes are left out as well. The link stands on a line of
    // its own.
    EXPECT_EQ(NoteShareCard::message(3, "view", "n1", ""),
              "I shared a note with you. You can view it in Notes and Lists.\nvelto-note:3/n1");
    // A round trip: parsing the message gives back its sentence without the link or the line break
    // before it.
    EXPECT_EQ(NoteShareCard::forText(NoteShareCard::message(3, "edit", "n1", "Plan"))->text,
              "I shared a note with you: \"Plan\". You can view and edit it in Notes and Lists.");
}

TEST_F(ShareScreen, TheCardOpensASharedNoteOrSaysItIsNoLongerShared) {
    // A reference into the service's own store, under member 5, so the change to `members` further
    // down alters what the next sync receives.
    Json& theirs = service.store("notes")["5"]["their-note"];
    theirs = Json{{"id", "their-note"}, {"title", ""}, {"text", "Their words"},
                  {"updatedAt", "2024-01-01T00:00:00.000001Z"},
                  {"members", Json::array({Json{{"id", kSharing}, {"role", "edit"}}})}};
    // The tags must come through as typed and not turn into bold text, since a chat line is
    // written by another member.
    const QString line = "Here <b>you go</b> velto-note:5/their-note";
    auto* card = new NoteShareCardView(*NoteShareCard::forText(line), *device->notes, files, home);
    card->show();
    EXPECT_TRUE(probe.shows("Here <b>you go</b>"));
    ASSERT_TRUE(probe.click("Open note", QAccessible::Button));
    // The test has not synced since adding the note, so the wait leaves time for it to be fetched.
    ASSERT_TRUE(settle([&] { return shown<NoteEditorPage>() != nullptr; }, std::chrono::seconds(10)));
    EXPECT_EQ(shown<NoteEditorPage>()->text(), "Their words");
    nav->popUntilFirst();
    ASSERT_TRUE(settle([&] { return shown<NoteEditorPage>() == nullptr; }));

    // Removed by hand, although `home` would delete it later, so that the next click can only find
    // the second card's button.
    delete card;
    // Ends the share on the service; the sync then brings that to the device before the same line
    // is tried again.
    theirs["members"] = Json::array();
    device->syncAll();
    card = new NoteShareCardView(*NoteShareCard::forText(line), *device->notes, files, home);
    card->show();
    ASSERT_TRUE(probe.click("Open note", QAccessible::Button));
    EXPECT_TRUE(settle([&] { return NotificationBar::showing(NoteShareCardView::notSharedAnyMore); }, std::chrono::seconds(10)));
}

}  // namespace
}  // namespace velto
