// Passing contacts on in a session and keeping received ones: who holds what, the own list and
// the grouping of received contacts, the picker, the questions and what the guests receive, and
// the save of a received card through the file chooser.
#include "session_share/src/ui/contact_flows.h"

#include "contact_flows_fixture.h"
#include "device/src/vcard_contacts_repository.h"
#include "media/src/ui/save_file_to_device.h"
#include "tests/support/least_time.h"
#include "toolkit_core/src/clock.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QClipboard>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <limits>

namespace velto {
namespace {

using namespace testing_support;

// Builds a contact as if it had arrived from a guest. Sender and seat default to Ana in seat 1, so
// tests name them only where the sender matters.
SharedContact received(QString name, QString number, QString sender = QStringLiteral("Ana"), int seat = 1) {
    return {.senderName = std::move(sender), .senderSeat = seat, .name = std::move(name), .number = std::move(number)};
}

// Reduces groups to their names, keeping the order of the groups and of the contacts within them,
// so both orders are compared.
QList<QStringList> groupNames(const QList<QList<SharedContact>>& groups) {
    QList<QStringList> names;
    for (const auto& group : groups) {
        QStringList one;
        for (const SharedContact& contact : group) one.append(contact.name);
        names.append(one);
    }
    return names;
}

TEST(ContactFlowsPure, ReceivedContactsGroupByTheirLastTenDigitsElseTheNumberElseTheName) {
    // The first three share a key: "+1 (555) 000-0001" has the digits 15550000001 and "+44
    // 5550000001" has 445550000001, and the last ten of both are 5550000001.
    const QList<SharedContact> arrived{
        received("Amy", "+1 (555) 000-0001"),
        received("Amy work", "555.000.0001"),      // punctuation only
        received("Amy abroad", "+44 5550000001"),  // a country code before the same ten digits
        received("Spell", "call me"),              // no digit: the number as given
        received("Spell again", "call me"),
        received(" Bo ", ""),
        received("bo", "  "),  // name only, other case and blanks
        received("Cy", "+15550000009"),
    };
    // Groups stand in the order in which their first contact arrived. The names are shown as
    // received: " Bo " keeps its blanks although they are ignored when it is matched with "bo".
    EXPECT_EQ(groupNames(mergeShared(arrived)),
              (QList<QStringList>{{"Amy", "Amy work", "Amy abroad"}, {"Spell", "Spell again"}, {" Bo ", "bo"}, {"Cy"}}));
    EXPECT_TRUE(mergeShared({}).isEmpty());

    EXPECT_EQ(sharedContactName(received("", "+15550000001")), displayPhone("+15550000001"));
    EXPECT_EQ(sharedContactName(received("Amy", "")), "Amy");
    // A comma separates names up to the last two, which are joined by "and" with no comma before
    // it.
    const QList<std::pair<QStringList, QString>> joined{
        {{}, ""}, {{"Ann"}, "Ann"}, {{"Ann", "Bo"}, "Ann and Bo"}, {{"Ann", "Bo", "Cy"}, "Ann, Bo and Cy"}};
    for (const auto& [names, sentence] : joined) EXPECT_EQ(peopleNames(names), sentence);
}

// A person with an empty set of hashes, which is enough here because the match results are written
// by hand. Passing false for present makes them somebody who is away.
Participant readyPerson(const QString& id, bool present = true) {
    return Participant{.id = id, .hashes = QSet<QString>{}, .present = present};
}

// The numbers go on the mutual contact and not on its entry, so the index is built from the
// former. Peers are positions in the list of ready people, counted from 0, not seat ids.
MutualContact heldBy(QString id, QStringList numbers, QList<int> peers) {
    MutualContact contact;
    contact.entry.id = std::move(id);
    contact.numbers = std::move(numbers);
    contact.peers = std::move(peers);
    return contact;
}

// Who holds each number, over a result of three peers: numbers held by none, one, all, one
// number in two contacts, positions outside the ready list, and people leaving.
TEST(ContactFlowsPure, TheHolderIndexAnswersWhoHoldsEachNumberAsThePeopleChange) {
    MatchResult result;
    result.mutual = {heldBy("one", {"+1"}, {1}),
                     heldBy("all", {"+2", "+3"}, {0, 1, 2}),
                     heldBy("twiceA", {"+4"}, {0}),
                     heldBy("twiceB", {"+4", "+5"}, {2}),
                     heldBy("stray", {"+6"}, {-1, 7}),
                     heldBy("nobody", {"+7"}, {})};
    // Position 0 is p1, 1 is p2 and 2 is p3, so contact "one" with peers {1} is held by p2.
    const QList<Participant> three{readyPerson("p1"), readyPerson("p2"), readyPerson("p3")};
    const QList<Participant> two{readyPerson("p1"), readyPerson("p2")};
    const auto entry = [](QStringList numbers) { return ContactEntry{"x", "X", std::move(numbers), {}, {}}; };
    struct Row {
        // Points at one of the lists above, which have to outlive the rows.
        const QList<Participant>* ready;
        QStringList numbers;
        QSet<QString> holders;
    };
    const QList<Row> rows{
        {&three, {"+1"}, {"p2"}},
        {&three, {"+2"}, {"p1", "p2", "p3"}},
        {&three, {"+3", "+1"}, {"p1", "p2", "p3"}},
        {&three, {"+4"}, {"p1", "p3"}},  // two contacts with the number: both their holders
        {&three, {"+5"}, {"p3"}},
        {&three, {"+6"}, {}},  // positions outside the ready list are skipped
        {&three, {"+7"}, {}},
        {&three, {"+8"}, {}},  // a number no contact has
        {&three, {}, {}},
        {&three, {"+1", "+5"}, {"p2", "p3"}},
        {&two, {"+2"}, {"p1", "p2"}},  // the third left: their position is past the ready list
        {&two, {"+4"}, {"p1"}},
        {&two, {"+5"}, {}},
    };
    // The index is built anew for each row, and the answer is the union over the entry's numbers:
    // "+1" gives p2 and "+5" gives p3, so an entry with both gives p2 and p3.
    for (const Row& row : rows)
        EXPECT_EQ(holdersOf(holderIndex(*row.ready, result), entry(row.numbers)), row.holders)
            << row.numbers.join(',').toStdString() << " among " << row.ready->size();
    EXPECT_TRUE(holdersOf(holderIndex(three, MatchResult::empty()), entry({"+1"})).isEmpty());

    // The kept index follows the people and the result: once one is away and the result counts
    // the others only, positions go to the ready people in seat order.
    HolderIndexCache cache;
    EXPECT_EQ(holdersOf(cache.of(three, result), entry({"+2"})), (QSet<QString>{"p1", "p2", "p3"}));
    // Listed out of seat order and with p2 away. The ready people in seat order are p1 and p3, so
    // position 0 now means p1 and position 1 means p3.
    const QList<Participant> oneAway{readyPerson("p3"), readyPerson("p2", false), readyPerson("p1")};
    MatchResult without;
    without.mutual = {heldBy("all", {"+2", "+3"}, {0, 1}), heldBy("twiceB", {"+4"}, {1})};
    EXPECT_EQ(holdersOf(cache.of(oneAway, without), entry({"+2"})), (QSet<QString>{"p1", "p3"}));
    EXPECT_EQ(holdersOf(cache.of(oneAway, without), entry({"+4"})), (QSet<QString>{"p3"}));
    // "+1" was in the earlier result only; finding nobody shows that nothing of the old index is
    // left in the cache.
    EXPECT_TRUE(holdersOf(cache.of(oneAway, without), entry({"+1"})).isEmpty());
    // Going back to the first result with two people rebuilds the index again. "+4" has positions
    // 0 and 2, and 2 is now past the end, which leaves p1.
    EXPECT_EQ(holdersOf(cache.of(two, result), entry({"+4"})), (QSet<QString>{"p1"}));
    // Before there is a result, nobody holds anything.
    EXPECT_TRUE(holdersOf(cache.of(two, std::nullopt), entry({"+2"})).isEmpty());
}

// The index of 10,000 mutual contacts among eleven people is built whenever the result or the
// people change, so building it takes well under one frame (16 ms), with room for a busy machine.
TEST(HolderIndexCost, TenThousandContactsAmongElevenBuildWellWithinAFrame) {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the cost of the index is measured in optimised builds";
#endif
    constexpr int peerCount = 11;
    MatchResult result;
    QList<Participant> everyone;
    for (int peer = 0; peer < peerCount; ++peer) everyone.append(readyPerson(QStringLiteral("p%1").arg(peer + 1)));
    for (int n = 0; n < 10000; ++n) {
        // Gives each contact three or four holders spread over the peers: contact 0 gets positions
        // 0, 3, 6 and 9, and contact 1 gets 2, 5 and 8.
        QList<int> peers;
        for (int peer = 0; peer < peerCount; ++peer)
            if ((n + peer) % 3 == 0) peers.append(peer);
        // The counter is padded to seven digits, so contact 42 has the number +15550000042. The
        // numbers are all different, which is why the index must end up with 10,000 entries.
        result.mutual.append(heldBy(QStringLiteral("c%1").arg(n), {QStringLiteral("+1555%1").arg(n, 7, 10, QLatin1Char('0'))},
                                    peers));
    }
    qsizetype indexed = 0;
    // The shortest of the runs is taken, since other work on the machine can only lengthen a run.
    // Storing the size keeps the result in use and lets the next line check that the whole index
    // was built.
    const qint64 least = leastNanos(7, [&] { indexed = holderIndex(everyone, result).size(); });
    ASSERT_EQ(indexed, 10000);
    // The limit is 6 ms in nanoseconds, a little over a third of a frame.
    EXPECT_LT(least, 6'000'000) << "building the index took " << least / 1000 << " us";
}

// Starts the flows from the window's home widget and hands back an outcome to watch. The helpers
// return while the flow is still waiting for its dialogs, so a test can press buttons and then
// check done.
class ContactFlowsTest : public SessionContactsTest {
protected:
    // Holders are the seat ids of those who already have the contact; the flow does not offer them
    // as receivers. An empty set means that nobody has it.
    std::shared_ptr<Outcome<void>> share(const QString& name, QSet<QString> holders) {
        return watch(shareContactFlow(window.home, &host(), ownNamed(name), std::move(holders)));
    }
    std::shared_ptr<Outcome<void>> reveal(QList<MutualContact> ticked, bool withNumbers) {
        return watch(revealContactsFlow(window.home, &host(), std::move(ticked), withNumbers));
    }
};

TEST_F(ContactFlowsTest, HoldersFollowTheReadyPeopleAndTheOwnListFollowsTheSearch) {
    // The order of joining gives the seats: Ana becomes p1 and Ben p2.
    join("Ana");
    join("Ben");
    // Zed, Amy and Cal. Matching goes by number, so Ana's "Amy Ash" and Ben's "(555) 000-0002"
    // count, while nobody else has Dee, and Nil has no number to compare.
    ASSERT_EQ(host().contacts().result()->mutualCount(), 3);
    EXPECT_EQ(holdersOfMutual(host(), mutualNamed("Zed")), (QSet<QString>{"p1", "p2"}));
    EXPECT_EQ(holdersOfMutual(host(), mutualNamed("Cal")), (QSet<QString>{"p2"}));
    MutualContact stray = mutualNamed("Amy");
    stray.peers = {-1, 0, 7};  // positions outside the ready list are skipped
    EXPECT_EQ(holdersOfMutual(host(), stray), (QSet<QString>{"p1"}));

    // The index taken from the controller has to give the same answers as the question for a
    // single contact above.
    const HolderIndex index = holderIndex(host(), *host().contacts().result());
    EXPECT_EQ(index.holdersOf({"+15550000000"}), (QSet<QString>{"p1", "p2"}));
    EXPECT_EQ(holdersOf(index, ownNamed("Amy")), (QSet<QString>{"p1"}));
    EXPECT_TRUE(holdersOf(index, ownNamed("Dee")).isEmpty());
    EXPECT_EQ(holdersOf(index, ContactEntry{"x", "Both", {"+15550000001", "+15550000002"}, {}, {}}),
              (QSet<QString>{"p1", "p2"}));

    // Names match in any case and by part, and numbers match without their punctuation:
    // "555-000-0003" finds +15550000003. Nil has no number and is missing from the list even when
    // the search is empty.
    const QList<std::pair<QString, QStringList>> searches{
        {"", {"Amy", "Cal", "Dee", "Zed"}}, {"CA", {"Cal"}}, {"555-000-0003", {"Dee"}}, {"nobody", {}}, {"nil", {}}};
    for (const auto& [query, names] : searches) {
        QStringList shown;
        for (const ContactEntry& entry : yourContacts(host(), query)) shown.append(entry.name);
        // Sorted because this test is about which contacts are found, not about their order.
        shown.sort();
        EXPECT_EQ(shown, names) << query.toStdString();
    }
}

TEST_F(ContactFlowsTest, SharingAContactNobodyHasAsksWithTheNotMutualPhraseAndTheChosenGuestGetsIt) {
    SessionController& ana = join("Ana");
    SessionController& ben = join("Ben");
    // The empty set leaves both guests as possible receivers.
    auto sharing = share("Dee", {});
    ASSERT_TRUE(showsSoon("Share Dee with"));
    QCheckBox* all = box("Select all");
    ASSERT_TRUE(all && box("Ana") && box("Ben"));
    // With two people to choose from nobody is ticked at first, and Next stays disabled until
    // somebody is.
    EXPECT_EQ(all->checkState(), Qt::Unchecked);
    EXPECT_FALSE(button("Next")->isEnabled());
    box("Ana")->click();
    // One of two people ticked puts the box for all of them in its middle state.
    EXPECT_EQ(all->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(button("Next")->isEnabled());
    press("Next");
    ASSERT_TRUE(showsSoon("Share this contact?"));
    EXPECT_TRUE(probe.shows(QStringLiteral("Dee (") + displayPhone("+15550000003") +
                            ") is not a mutual contact: Ana does not have them. Share their name and number with Ana?"));
    press("Share");
    ASSERT_TRUE(probe.waitFor([&] { return sharing->done; }));
    EXPECT_TRUE(bannerSoon("Shared Dee with Ana."));
    session.settle();
    // The receiver gets the sender's name and seat along with the contact; the host's seat is 0.
    EXPECT_EQ(ana.sharedContacts().receivedContacts(), (QList<SharedContact>{{"Hosty", 0, "Dee", "+15550000003"}}));
    EXPECT_TRUE(ben.sharedContacts().receivedContacts().isEmpty());
}

TEST_F(ContactFlowsTest, AMutualContactLeavesThePhraseOutAndASinglePersonStartsTicked) {
    SessionController& ana = join("Ana");
    SessionController& ben = join("Ben");
    // Ana already has Amy, so Ben is the one person left to offer.
    auto sharing = share("Amy", holdersOfMutual(host(), mutualNamed("Amy")));
    ASSERT_TRUE(showsSoon("Share Amy with"));
    // A choice of one person needs no box for all, and that person starts ticked, so Next can be
    // pressed right away.
    EXPECT_FALSE(box("Select all"));
    ASSERT_TRUE(box("Ben"));
    EXPECT_TRUE(box("Ben")->isChecked());
    EXPECT_FALSE(box("Ana"));
    press("Next");
    ASSERT_TRUE(showsSoon("Share this contact?"));
    EXPECT_TRUE(probe.shows(QStringLiteral("Amy (") + displayPhone("+15550000001") +
                            "): Ben does not have them. Share their name and number with Ben?"));
    press("Cancel");
    // Cancelling finishes the flow as well; the checks after it show that nothing was sent or
    // announced.
    ASSERT_TRUE(probe.waitFor([&] { return sharing->done; }));
    session.settle();
    EXPECT_TRUE(ana.sharedContacts().receivedContacts().isEmpty());
    EXPECT_TRUE(ben.sharedContacts().receivedContacts().isEmpty());
    EXPECT_FALSE(NotificationBar::showing("Shared Amy with Ben."));
}

TEST_F(ContactFlowsTest, RevealingNamesOnlySendsEmptyNumbersAndTheReceiverIsOfferedOnlyOk) {
    SessionController& ana = join("Ana");
    SessionController& ben = join("Ben");
    // Each guest is sent what they lack: Cal goes to Ana and Amy goes to Ben. Both have Zed, who
    // goes to nobody, so three ticked contacts become one for each guest.
    auto revealing = reveal({mutualNamed("Amy"), mutualNamed("Cal"), mutualNamed("Zed")}, false);
    ASSERT_TRUE(showsSoon("Reveal names to"));
    ASSERT_TRUE(box("Select all") && box("Ana") && box("Ben"));
    // Unlike the sharing of one contact, revealing starts with everybody ticked.
    EXPECT_EQ(box("Select all")->checkState(), Qt::Checked);
    press("Next");
    ASSERT_TRUE(showsSoon("Reveal these contacts?"));
    EXPECT_TRUE(probe.shows("The contacts you ticked will be sent by name only: 1 to Ana, 1 to Ben."));
    press("Reveal");
    ASSERT_TRUE(probe.waitFor([&] { return revealing->done; }));
    EXPECT_TRUE(bannerSoon("Revealed: 1 to Ana, 1 to Ben."));
    session.settle();
    // An empty number is how a contact shared by name only arrives.
    EXPECT_EQ(ana.sharedContacts().receivedContacts(), (QList<SharedContact>{{"Hosty", 0, "Cal", ""}}));
    EXPECT_EQ(ben.sharedContacts().receivedContacts(), (QList<SharedContact>{{"Hosty", 0, "Amy", ""}}));

    // The same contact seen from the receiver's side: without a number the dialog has no Save and
    // no Not now, only OK.
    auto asking = watch(askSaveSharedContact(window.home, ana.sharedContacts().receivedContacts().first()));
    ASSERT_TRUE(showsSoon("Hosty shared a contact with you"));
    EXPECT_TRUE(probe.shows("Only their name was shared, so there is nothing to save."));
    EXPECT_FALSE(button("Save"));
    EXPECT_FALSE(button("Not now"));
    press("OK");
    EXPECT_TRUE(probe.waitFor([&] { return asking->done; }));
}

TEST_F(ContactFlowsTest, RevealingWithNumbersSendsTheFirstNumberToEachPersonWhoLacksIt) {
    SessionController& ana = join("Ana");
    join("Ben");
    auto revealing = reveal({mutualNamed("Cal")}, true);
    // Only Ana lacks Cal: she is the one person, already ticked.
    ASSERT_TRUE(showsSoon("Reveal names and numbers to"));
    press("Next");
    ASSERT_TRUE(showsSoon("The contacts you ticked will be sent by name and number: 1 to Ana."));
    press("Reveal");
    ASSERT_TRUE(probe.waitFor([&] { return revealing->done; }));
    session.settle();
    // The number is sent as it stands in the host's own card.
    EXPECT_EQ(ana.sharedContacts().receivedContacts(), (QList<SharedContact>{{"Hosty", 0, "Cal", "+15550000002"}}));
}

TEST_F(ContactFlowsTest, NobodyToSendToEndsWithOneBannerAndSendsNothing) {
    // No guest has joined yet, so the flow ends without opening a dialog.
    auto alone = share("Dee", {});
    EXPECT_TRUE(bannerSoon("Nobody else is here to share with."));
    ASSERT_TRUE(alone->done);
    SessionController& ana = join("Ana");
    join("Ben");
    // Functions rather than running flows, so that one starts only after the checks on the one
    // before it.
    const struct {
        std::function<std::shared_ptr<Outcome<void>>()> run;
        QString banner;
    } cases[] = {
        {[&] { return share("Zed", {"p1", "p2"}); }, "Everyone here has Zed already."},
        {[&] { return reveal({}, true); }, "Tick the contacts to reveal first."},
        {[&] { return reveal({mutualNamed("Zed")}, false); }, "Everyone here has those contacts already."},
    };
    for (const auto& one : cases) {
        auto running = one.run();
        EXPECT_TRUE(bannerSoon(one.banner)) << one.banner.toStdString();
        // Finished without a button being pressed, and the next check confirms that no dialog is
        // open.
        EXPECT_TRUE(running->done);
        EXPECT_FALSE(window.modal());
    }
    session.settle();
    EXPECT_TRUE(ana.sharedContacts().receivedContacts().isEmpty());
}

TEST_F(ContactFlowsTest, AFlowWhoseScreenWentAwaySendsNothing) {
    SessionController& ana = join("Ana");
    auto* page = new QLabel("Page");
    // The flow is started from this page instead of the home widget, so closing the pages takes
    // away the screen it belongs to.
    window.nav->open(PageRoute::of([page] { return page; }, {"page", {}}));
    auto sharing = watch(shareContactFlow(page, &host(), ownNamed("Dee"), {}));
    ASSERT_TRUE(showsSoon("Share Dee with"));
    // Ana is the only guest and therefore already ticked.
    press("Next");
    ASSERT_TRUE(showsSoon("Share this contact?"));
    // The question is still open here. The flow must notice that its page is gone and finish,
    // without taking the closed dialog for a yes.
    window.closePages();
    session.settle();
    EXPECT_TRUE(probe.waitFor([&] { return sharing->done; }));
    EXPECT_TRUE(ana.sharedContacts().receivedContacts().isEmpty());
    EXPECT_FALSE(NotificationBar::showing("Shared Dee with Ana."));
}

// Answers the file chooser from the answer member, so that saving runs through without a system
// dialog. A path stands for the chosen file and an empty optional for a cancelled dialog.
class SavingSharedTest : public ContactFlowsTest {
protected:
    void SetUp() override {
        SaveFileDialog::hooks.chooser = [this](QString suggested) { return choose(suggested); };
    }
    QCoro::Task<std::optional<QString>> choose(QString suggested) {
        suggestions.append(suggested);
        const std::optional<QString> given = answer;
        co_return given;
    }

    QTemporaryDir dir;
    std::optional<QString> answer;
    QStringList suggestions;
    // Declared last, so it is destroyed first: the hook that refers to this fixture is gone before
    // the members it uses.
    ScopedRestore<SaveFileDialog::Hooks> chooser{SaveFileDialog::hooks};
};

TEST_F(SavingSharedTest, SavingWritesAStampedCardAndEveryRowOfThatNumberShowsSaved) {
    answer = dir.filePath("saved.vcf");
    // What has been saved is looked up by number alone and can outlast a test, so the tests of
    // this fixture use different numbers.
    const SharedContact bo = received("Bo Brown", "+15557770001");
    auto asking = watch(askSaveSharedContact(window.home, bo));
    ASSERT_TRUE(showsSoon("Ana shared a contact with you"));
    EXPECT_TRUE(probe.shows("Save this contact to your phone?"));
    EXPECT_TRUE(probe.shows(displayPhone("+15557770001")));
    press("Save");
    ASSERT_TRUE(probe.waitFor([&] { return asking->done; }));
    // The expected name comes from the same stamping that the save applies, rather than being
    // spelled out here.
    const QString stamped = ContactCard{"Bo Brown", {}, {}, {}}.stamped().name;
    EXPECT_TRUE(bannerSoon("Saved " + stamped + " as a contact file."));

    ASSERT_TRUE(answer);
    QFile file(*answer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the file back as contacts, which checks that it is a card that can be imported and not
    // just that some text was written.
    const QList<RawContact> read = VCardContactsRepository::rawFromVcf(QString::fromUtf8(file.readAll()));
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].displayName, stamped);
    EXPECT_EQ(read[0].numbers, QStringList{"+15557770001"});

    // Another row of the same number, sent by someone else, counts as saved.
    auto* tile = new SharedWithYouTile(received("Bobby", "+15557770001", "Ben", 2), {}, window.home);
    tile->show();
    EXPECT_FALSE(tile->saveButton());
    EXPECT_TRUE(probe.find("Saved"));
    delete tile;
}

TEST_F(SavingSharedTest, AFailedSaveSaysSoAndACancelledOneSaysNothingAndBothLeaveSaveEnabled) {
    auto* tile = new SharedWithYouTile(received("Cy", "+15558880001"), {received("Cy", "+15558880001")}, window.home);
    tile->show();
    // The cancelled save comes first: it expects no banner at all, and the failed save after it
    // leaves one behind. That one fails because the folder in its path does not exist.
    const struct {
        std::optional<QString> path;
        std::optional<QString> banner;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {dir.filePath("no/such/folder/cy.vcf"), QStringLiteral("Could not save Cy. ")},
    };
    for (const auto& one : cases) {
        answer = one.path;
        ASSERT_TRUE(tile->saveButton() && tile->saveButton()->isEnabled());
        tile->saveButton()->click();
        // The button is fetched anew on each try and checked for null, since a tile whose number
        // is saved has none.
        ASSERT_TRUE(probe.waitFor([&] { return tile->saveButton() && tile->saveButton()->isEnabled(); }));
        // Compares the start of the message only, as more text may follow the fixed part.
        if (one.banner)
            EXPECT_TRUE(probe.waitFor([&] { return NotificationBar::lastLoggedText().startsWith(*one.banner); }))
                << NotificationBar::lastLoggedText().toStdString();
        else
            EXPECT_FALSE(NotificationBar::currentWidget());
        // Neither outcome may mark the number as saved, or the row would lose its button and the
        // save could not be tried again.
        EXPECT_FALSE(sharedNumberSaved("+15558880001"));
    }
    delete tile;
}

TEST_F(SavingSharedTest, ARowCopiesTheNameAndNumberAndNamesItsSenders) {
    // One row for three arrivals: Ana sent the contact twice, and Ben sent it without the country
    // code.
    auto* tile = new SharedWithYouTile(received("Di", "+15559990001", "Ana", 1),
                                       {received("Di", "+15559990001", "Ana", 1), received("Di", "5559990001", "Ben", 2),
                                        received("Di", "+15559990001", "Ana", 1)},
                                       window.home);
    tile->show();
    // Ana is named once although she sent it twice, and the senders keep the order in which they
    // first appear.
    EXPECT_EQ(tile->accessibleDescription(), displayPhone("+15559990001") + " · from Ana, Ben");
    QStringList dots;
    for (auto* dot : tile->findChildren<SeatDot*>()) dots.append(dot->toolTip());
    // The dots follow the same rule: one for each sender, not one for each arrival.
    EXPECT_EQ(dots, (QStringList{"Ana", "Ben"}));
    probe.click("Copy", QAccessible::Button);
    // The clipboard gets the number as it is displayed, not as it was received.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Di " + displayPhone("+15559990001"));
    EXPECT_TRUE(bannerSoon("Copied Di."));
    delete tile;

    // With an empty number the description says so in place of the number, and there is no Save
    // button because there is nothing to store.
    auto* nameOnly = new SharedWithYouTile(received("Ed", ""), {}, window.home);
    EXPECT_EQ(nameOnly->accessibleDescription(), "Name only · from Ana");
    EXPECT_FALSE(nameOnly->saveButton());
    delete nameOnly;
}

}  // namespace
}  // namespace velto
