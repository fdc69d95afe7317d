// The story game as the host and the guests see it: whom to ask and what, the question that
// cannot be waved away with its doorbell, the announcements with their chime, and the chimes.
#include "session_share/src/ui/session_games.h"

#include "session_screen_fixture.h"
#include "session_share/src/ui/participant_colors.h"
#include "session_share/src/ui/session_colours.h"
#include "toolkit_core/src/debug_line.h"
#include "ui/src/dialogs/velto_menu_sheet.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>

namespace velto {
namespace {

using namespace testing_support;

// Plays the story game between controllers joined in one test session and checks both ends of it.
// The host's side runs from askAboutContact through the menus to a banner, and the request then
// has to turn up in the guest's own story state. The guest's question and the announcement are
// opened as dialogs of their own. Sounds and vibration are read from the events that chimes
// records in order, a log that grows until a test clears it. The colour test and the real sound
// test at the end use no session.
class SessionGamesTest : public SessionScreenTest {
protected:
    // Zed, whom everyone in these sessions has, as the host found him.
    MutualContact zed() {
        EXPECT_TRUE(host().contacts().result() && !host().contacts().result()->mutual.isEmpty());
        return host().contacts().result()->mutual.value(0);
    }
    std::shared_ptr<Outcome<void>> ask(SessionController& at, MutualContact contact) {
        return watch(askAboutContact(window.home, at, std::move(contact)));
    }
    // With no menu open this gives an empty list, so a comparison fails with a readable difference
    // instead of a crash.
    QStringList menuRows() {
        auto* sheet = window.window.findChild<VeltoMenuSheet*>();
        return sheet ? sheet->rowTitles() : QStringList();
    }
    // The point lies in the window's corner, away from a dialog in the middle. The click goes to
    // whichever widget is there, as a real one would, and so the position is converted to that
    // widget's coordinates.
    void clickOutside() {
        QWidget* under = window.window.childAt(4, 4);
        ASSERT_TRUE(under);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&window.window, QPoint(4, 4)));
        session.settle();
    }
};

TEST_F(SessionGamesTest, AGuestReachingTheActionIsRefused) {
    SessionController& ana = join("Ana");
    join("Ben");
    ASSERT_TRUE(ana.contacts().result() && !ana.contacts().result()->mutual.isEmpty());
    // Ben is here too, so Ana does have another guest to ask. The refusal therefore comes from her
    // role and not from a lack of candidates.
    ask(ana, ana.contacts().result()->mutual.value(0));
    EXPECT_TRUE(bannerSoon("Only the host asks the questions."));
    EXPECT_FALSE(probe.shows("Who should talk about Zed?"));
}

TEST_F(SessionGamesTest, WithOneCandidateTheWhomMenuIsSkipped) {
    SessionController& ana = join("Ana");
    // Ana is the sole candidate, so the flow opens directly on what to ask her, with her name
    // already in the title.
    auto asking = ask(host(), zed());
    ASSERT_TRUE(showsSoon(QStringLiteral("Ask Ana\u2026")));
    EXPECT_EQ(menuRows(), (QStringList{"Tell a story about this person", "How did you meet this person?"}));
    probe.click("How did you meet this person?");
    session.settle();
    ASSERT_TRUE(probe.waitFor([&] { return asking->done; }));
    EXPECT_TRUE(bannerSoon(QStringLiteral("Asked Ana\u2026")));
    // The banner shows only the host's side. The request must also have reached Ana's own
    // controller with the prompt that was clicked.
    ASSERT_TRUE(ana.story().storyRequest());
    EXPECT_EQ(ana.story().storyRequest()->prompt, StoryPrompt::howYouMet);
}

TEST_F(SessionGamesTest, TheWhomMenuOffersEveryCandidateInSeatColoursAndEveryone) {
    SessionController& ana = join("Ana");
    SessionController& ben = join("Ben");
    auto asking = ask(host(), zed());
    ASSERT_TRUE(showsSoon("Who should talk about Zed?"));
    EXPECT_EQ(menuRows(), (QStringList{"Ana", "Ben", "Ask everyone who knows Zed"}));
    QList<QColor> colours;
    // A tile without a colour yields an invalid QColor, which keeps its place in the list and
    // shows up as a mismatch.
    for (auto* tile : window.window.findChildren<VeltoMenuTile*>()) colours.append(tile->item().colour.value_or(QColor()));
    // Ana and Ben appear in the colours of seats 1 and 2, in the order they joined, while the row
    // for everyone has a colour of its own.
    EXPECT_EQ(colours, (QList<QColor>{ParticipantColors::seat(1, false), ParticipantColors::seat(2, false),
                                      QColor::fromRgba(sessionColours::storyRow)}));
    probe.click("Ask everyone who knows Zed");
    ASSERT_TRUE(showsSoon(QStringLiteral("Ask everyone who knows Zed\u2026")));
    probe.click("Tell a story about this person");
    session.settle();
    ASSERT_TRUE(probe.waitFor([&] { return asking->done; }));
    EXPECT_TRUE(bannerSoon(QStringLiteral("Asked everyone who knows Zed\u2026")));
    EXPECT_TRUE(ana.story().storyRequest() && ben.story().storyRequest());
}

TEST_F(SessionGamesTest, ACandidateWhoLeftIsNotOfferedAndNobodyLeftIsSaid) {
    SessionController& ana = join("Ana");
    SessionController& ben = join("Ben");
    // The contact is taken while both guests are present. Whoever leaves afterwards must be
    // dropped by the menu itself, which has to go by who is here when it opens.
    const MutualContact drawn = zed();
    watch(ben.leave());
    session.settle();
    ask(host(), drawn);
    ASSERT_TRUE(showsSoon(QStringLiteral("Ask Ana\u2026")));
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(goneSoon(QStringLiteral("Ask Ana\u2026")));

    watch(ana.leave());
    session.settle();
    ask(host(), drawn);
    EXPECT_TRUE(bannerSoon("Nobody else here has that contact."));
    // Without digests the contact cannot be matched to anyone, and that ends in the same banner as
    // an empty session.
    MutualContact noDigest = drawn;
    noDigest.digests.clear();
    // The banner from the step before may still be up, and would satisfy the next check even if
    // nothing new was shown.
    NotificationBar::hide("Nobody else here has that contact.");
    ask(host(), noDigest);
    EXPECT_TRUE(bannerSoon("Nobody else here has that contact."));
}

TEST_F(SessionGamesTest, TheStoryRequestRingsAndAnswersOnlyToItsButtons) {
    SessionController& ana = join("Ana");
    // The request is sent straight through the story state, past the host's menus, with Ana picked
    // by her seat.
    host().story().askToTell(zed().digests.value(0), seatOf(host(), "Ana"), StoryPrompt::tellStory);
    session.settle();
    ASSERT_TRUE(ana.story().storyRequest());
    auto answering = watch(showStoryRequest(window.home, *ana.story().storyRequest(), ana));
    ASSERT_TRUE(showsSoon("Your turn?"));
    EXPECT_TRUE(probe.shows("Hosty would like you to tell the group a story about Zed."));
    // The phone-like ring is a vibration and then the sound; the stop in between silences whatever
    // was playing before.
    EXPECT_EQ(chimes->events, (QStringList{"vibrate", "stop", "play sounds/doorbell.wav"}));

    // Neither Escape nor a click beside the dialog may answer for the member. The second that
    // passes afterwards gives a delayed closing time to show.
    probe.press(Qt::Key_Escape);
    clickOutside();
    session.advance(1s);
    EXPECT_TRUE(probe.shows("Your turn?"));
    EXPECT_FALSE(answering->done);

    press(QStringLiteral("I\u2019ll do it"));
    ASSERT_TRUE(probe.waitFor([&] { return answering->done; }));
    session.settle();
    // Accepting does two things: it clears the request at Ana's end and sends an announcement
    // naming her as the teller to the host.
    EXPECT_FALSE(ana.story().storyRequest());
    ASSERT_TRUE(host().story().announcement());
    EXPECT_EQ(host().story().announcement()->tellers, QStringList{"Ana"});
}

TEST_F(SessionGamesTest, ATellerHearsOverToYouAndTheOthersListenUp) {
    struct Case {
        bool mine;
        QString title;
        QString sentence;
    };
    const Case cases[] = {{true, "Over to you", QStringLiteral("You\u2019re on: tell a story about Zed.")},
                          {false, "Listen up", "Ana is about to tell a story about Zed."}};
    for (const Case& one : cases) {
        // The log runs on between cases: without this the second one would find stop, play, stop,
        // play. An announcement has no vibration, unlike the request.
        chimes->events.clear();
        auto showing = watch(showStoryAnnouncement(
            window.home, {.tellers = {"Ana"}, .mine = one.mine, .subject = "Zed", .prompt = StoryPrompt::tellStory}));
        ASSERT_TRUE(showsSoon(one.title));
        EXPECT_TRUE(probe.shows(one.sentence));
        EXPECT_EQ(chimes->events, (QStringList{"stop", "play sounds/toast.wav"}));
        press("Got it");
        ASSERT_TRUE(probe.waitFor([&] { return showing->done; }));
    }
}

TEST_F(SessionGamesTest, ANewSoundStopsTheLastAndFailuresAreOnlyDebugLines) {
    SessionChime::instance().toast();
    SessionChime::instance().doorbell();
    // Every sound begins with its own stop, so the doorbell cuts off the toast before it rings.
    // The vibration comes ahead of that stop.
    EXPECT_EQ(chimes->events,
              (QStringList{"stop", "play sounds/toast.wav", "vibrate", "stop", "play sounds/doorbell.wav"}));

    DebugLineCapture lines;
    chimes->failing = true;
    Haptics::hooks.vibrate = nullptr;
    SessionChime::instance().doorbell();
    // Both parts fail here and each leaves one line. The missing vibration does not keep the sound
    // from being tried.
    EXPECT_EQ(lines.lines(), (QStringList{"session haptics: unavailable", "session chime: no output"}));
}

// Six colours repeat, so seat 6 looks like seat 0. Negative seats must work as well: in C++ -2 % 6
// is -2, so a bare remainder would not do as an index.
TEST(ParticipantColours, SixASeatsTurnUnderEitherTheme) {
    EXPECT_EQ(ParticipantColors::seat(0, false), QColor::fromRgba(0xFF1565C0));
    EXPECT_EQ(ParticipantColors::seat(6, false), ParticipantColors::seat(0, false));
    EXPECT_EQ(ParticipantColors::seat(5, true), QColor::fromRgba(0xFF5FD6C3));
    EXPECT_EQ(ParticipantColors::seat(-2, true), QColor::fromRgba(0xFFFFA477));
}

// Under a private PulseAudio daemon (tests/support/private_pulseaudio.sh): the real player's
// doorbell reaches its one sink, the null sink, as a stream of this process.
TEST(RealChime, TheDoorbellPlaysOnTheSoundServer) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    // Null selects the real player here, not silence; the doorbell below has to reach the sound
    // server.
    SessionChime::instance().usePlayer(nullptr);
    SessionChime::instance().doorbell();
    // Matching on this process's id keeps a stream of some other program from passing the test.
    const QString ours = QStringLiteral("application.process.id = \"") +
                         QString::number(QCoreApplication::applicationPid()) + u'"';
    QString streams;
    QElapsedTimer clock;
    clock.start();
    // The stream is listed only while it exists, so a fresh pactl is run each round, and the
    // events are processed in between to let the player work. The time limit is checked between
    // rounds, so the last one may run somewhat past five seconds.
    while (!streams.contains(ours) && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QProcess pactl;
        pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("sink-inputs")});
        pactl.waitForFinished(2000);
        streams = QString::fromUtf8(pactl.readAllStandardOutput());
    }
    EXPECT_TRUE(streams.contains(ours)) << streams.toStdString();
    // The sound effects go while the application they need still lives.
    SessionChime::instance().usePlayer(nullptr);
}

}  // namespace
}  // namespace velto
