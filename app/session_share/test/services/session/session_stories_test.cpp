// The story game: the host asks one guest or a round of them, answers are counted, and the
// tellers are announced to everyone.
#include "session_share/src/services/session/session_controller.h"

#include "in_memory_session.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::InMemorySession;

// The host asks with only a digest of this number, and the guests' requests are expected to name
// the subject as Zed.
const QString zedNumber = QStringLiteral("+15550000000");

// The guests join in member order, after session, which has to be declared first. Each answer is
// settled before the next step, so a test can check the state between two answers.
struct Stories {
    InMemorySession session;
    SessionController& ana = session.join(QStringLiteral("Ana"), QStringLiteral("ana-device"));
    SessionController& ben = session.join(QStringLiteral("Ben"), QStringLiteral("ben-device"));
    SessionController& cy = session.join(QStringLiteral("Cy"), QStringLiteral("cy-device"));

    // The salt comes from the host's current session code, so the digest belongs to this session
    // and cannot be written down as a constant.
    QString digest() const {
        return ContactHasher(ContactHasher::decodeSalt(session.host->code()->salt)).digest(zedNumber);
    }
    // An unknown name records a failure without stopping the test, and the empty participant
    // returned lets the caller carry on.
    Participant seatOf(const QString& name) const {
        for (const Participant& one : session.host->participants())
            if (one.name == name) return one;
        ADD_FAILURE() << name.toStdString();
        return {};
    }
    // Asks all three guests in one round, which then stays open until each of them has answered.
    void askAll() {
        session.host->story().askEveryone(digest(), {seatOf("Ana"), seatOf("Ben"), seatOf("Cy")}, StoryPrompt::howYouMet);
        session.settle();
    }
    void answer(SessionController& guest, bool yes) {
        guest.story().respondToRequest(yes);
        session.settle();
    }
    // True as soon as one of the four controllers holds an announcement, so a false result proves
    // that nobody has been told yet.
    bool anyAnnouncement() const {
        return session.host->story().announcement() || ana.story().announcement() || ben.story().announcement() || cy.story().announcement();
    }
};

TEST(SessionStories, ARoundAnnouncesOnlyOnceEveryoneAnswered) {
    Stories stories;
    stories.askAll();
    ASSERT_TRUE(stories.ben.story().storyRequest());
    EXPECT_EQ(*stories.ben.story().storyRequest(),
              (StoryRequest{.asker = "Hosty", .subject = "Zed", .digest = stories.digest(), .prompt = StoryPrompt::howYouMet}));

    // Ana's yes alone announces nothing: the round is still waiting for Cy. Ben's own request goes
    // away with his answer, without waiting for the round to end.
    stories.answer(stories.ana, true);
    stories.answer(stories.ben, false);
    EXPECT_FALSE(stories.ben.story().storyRequest());
    EXPECT_FALSE(stories.anyAnnouncement());

    // The last answer ends the round even though it is a no. Ana is the only teller, so she reads
    // "You're on" and the others read her name.
    stories.answer(stories.cy, false);
    ASSERT_TRUE(stories.anyAnnouncement());
    EXPECT_EQ(stories.ana.story().announcement()->sentence(), QStringLiteral("You\u2019re on: tell us how they met Zed."));
    EXPECT_EQ(stories.ben.story().announcement()->sentence(), QStringLiteral("Ana is about to tell us how they met Zed."));
    EXPECT_EQ(stories.session.host->story().announcement()->tellers, (QStringList{"Ana"}));
    // Ben closes the announcement on his own controller.
    stories.ben.story().clearAnnouncement();
    EXPECT_FALSE(stories.ben.story().announcement());
}

TEST(SessionStories, WhenEveryoneRefusesTheHostIsTold) {
    Stories stories;
    stories.askAll();
    // Three refusals end the round with no teller. No announcement is made, and the host gets one
    // sentence for the whole round, without names.
    for (SessionController* guest : {&stories.ana, &stories.ben, &stories.cy}) stories.answer(*guest, false);
    EXPECT_FALSE(stories.anyAnnouncement());
    EXPECT_EQ(stories.session.host->detailText(), QStringLiteral("Nobody took that one"));
}

TEST(SessionStories, AnAnswerOutsideARoundStandsAlone) {
    Stories stories;
    // Only Ben is asked, so Ana has no request, and his refusal reaches the host at once and by
    // name, unlike a refusal within a round.
    stories.session.host->story().askToTell(stories.digest(), stories.seatOf("Ben"), StoryPrompt::tellStory);
    stories.session.settle();
    EXPECT_FALSE(stories.ana.story().storyRequest());
    stories.answer(stories.ben, false);
    EXPECT_EQ(stories.session.host->detailText(), QStringLiteral("Ben passed on that one"));

    // A refusal does not use up the question: the same guest can be asked about the same digest
    // again, and a yes is announced without waiting for anyone else.
    stories.session.host->story().askToTell(stories.digest(), stories.seatOf("Ben"), StoryPrompt::tellStory);
    stories.session.settle();
    stories.answer(stories.ben, true);
    EXPECT_EQ(stories.cy.story().announcement()->sentence(), QStringLiteral("Ben is about to tell a story about Zed."));
    EXPECT_TRUE(stories.ben.story().announcement()->mine);
}

TEST(SessionStories, AnnouncementSentences) {
    struct Case {
        QStringList tellers;
        bool mine;
        StoryPrompt prompt;
        QString sentence;
    };
    // With one teller, mine picks between "You're on" and the name; with two or more it changes
    // nothing, as the fourth case shows. An empty list reads as "Someone". The prompt chooses
    // between telling a story and telling how they met, and three names are joined as "Ann, Bo and
    // Cy".
    const Case cases[] = {
        {{"Ann"}, false, StoryPrompt::tellStory, "Ann is about to tell a story about Sam."},
        {{"Ann"}, true, StoryPrompt::howYouMet, "You\u2019re on: tell us how they met Sam."},
        {{}, false, StoryPrompt::tellStory, "Someone is about to tell a story about Sam."},
        {{"Ann", "Bo"}, true, StoryPrompt::tellStory, "Ann and Bo want to tell stories about Sam, listen up folks!"},
        {{"Ann", "Bo", "Cy"}, false, StoryPrompt::howYouMet,
         "Ann, Bo and Cy want to tell how they met Sam, listen up folks!"},
    };
    for (const Case& one : cases)
        EXPECT_EQ((StoryAnnouncement{.tellers = one.tellers, .mine = one.mine, .subject = "Sam", .prompt = one.prompt})
                      .sentence(),
                  one.sentence);
    EXPECT_EQ(storyPrompt::askedOf(StoryPrompt::howYouMet, "Sam"), QStringLiteral("tell the group how you met Sam"));
}

}  // namespace
}  // namespace velto
