// The parts of a session driven alone, through a room of the test's own.
#include "fake_session_room.h"
#include "session_share/src/services/session/session_pokes.h"
#include "session_share/src/services/session/story_game.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using F = SessionFrame;

// The first poke is shown at once and its sender hears nothing. The second has to wait, and the 2
// reported back counts the one on screen as well. Taking back removes the waiting poke and leaves
// the shown one until it is cleared.
TEST(SessionPokesPart, ASecondPokeWaitsAndItsSenderHearsHowManyThenTakesItBack) {
    FakeSessionRoom room;
    room.seat("p1", "Ana");
    SessionPokes pokes(room);
    pokes.take(F::Message{.from = "p1", .to = "hub", .text = "one"}, "p1");
    EXPECT_TRUE(room.sent.isEmpty());
    pokes.take(F::Message{.from = "p1", .to = "hub", .text = "two"}, "p1");
    ASSERT_EQ(room.sent.size(), 1);
    EXPECT_EQ(room.sent[0].to, "p1");
    EXPECT_EQ(room.sent[0].frame, SessionFrame(F::MessageQueued{.from = "hub", .to = "p1", .waiting = 2}));
    EXPECT_EQ(pokes.message()->heading(), "Poke from Ana");
    pokes.take(F::MessageDrop{.from = "p1", .to = "hub"}, "p1");
    EXPECT_TRUE(pokes.messageQueue().isEmpty());
    pokes.clearMessage();
    EXPECT_FALSE(pokes.message());
    // One redraw for each step: two pokes, the taking back and the clearing.
    EXPECT_EQ(room.redraws, 4);
}

TEST(StoryGamePart, ARoundAnnouncesTheTellersOnceEveryoneAnswered) {
    FakeSessionRoom room;
    room.seat("p1", "Ana");
    room.seat("p2", "Ben");
    // The digest is all that travels in the frames; this entry lets the final sentence say "Zed".
    room.digestNames.insert("d", "Zed");
    StoryGame game(room);
    game.askEveryone("d", room.seating.all(), StoryPrompt::howYouMet);
    ASSERT_EQ(room.sent.size(), 2);
    EXPECT_EQ(room.sent[1].frame,
              SessionFrame(F::Ask{.to = "p2", .digest = "d", .prompt = StoryPrompt::howYouMet, .from = "hub"}));
    // A refusal counts as an answer but does not end the round while Ben's is still out. His yes
    // completes it, and the announcement names him alone.
    game.take(F::AskReply{.digest = "d", .prompt = StoryPrompt::howYouMet, .accepted = false}, "p1");
    EXPECT_FALSE(game.announcement());
    game.take(F::AskReply{.digest = "d", .prompt = StoryPrompt::howYouMet, .accepted = true}, "p2");
    ASSERT_EQ(room.sent.size(), 3);
    EXPECT_EQ(room.sent[2].frame, SessionFrame(F::Announce{.tellers = {"Ben"}, .tellerIds = {"p2"}, .digest = "d",
                                                           .prompt = StoryPrompt::howYouMet}));
    ASSERT_TRUE(game.announcement());
    EXPECT_EQ(game.announcement()->sentence(), QStringLiteral("Ben is about to tell us how they met Zed."));

    // A guest asks nothing: only the host runs the game.
    room.hub = false;
    // Called directly with a valid seat, so the lost host role is the only reason the count stays
    // at 3.
    game.askToTell("d", room.seating.all()[0], StoryPrompt::tellStory);
    EXPECT_EQ(room.sent.size(), 3);
}

}  // namespace
}  // namespace velto
