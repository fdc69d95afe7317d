// Pokes between two guests through the host: shown one at a time, the rest queued, the sender
// told how many wait and able to take the newest back.
#include "session_share/src/services/session/session_controller.h"

#include "in_memory_session.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::InMemorySession;

// Joins run in member order, so session has to stay declared before ana and ben, which are
// references to controllers obtained from it.
struct Pokes {
    InMemorySession session;
    SessionController& ana = session.join(QStringLiteral("Ana"), QStringLiteral("ana-device"));
    SessionController& ben = session.join(QStringLiteral("Ben"), QStringLiteral("ben-device"));

    // From one controller to the participant of that name, or to everyone without a name.
    void poke(SessionController& from, const QString& text, const QString& to = {}) {
        // The name is looked up in the sender's own participant list, and the match is copied so
        // that its address can be passed on below.
        std::optional<Participant> target;
        for (const Participant& peer : from.participants())
            if (peer.name == to) target = peer;
        // Holds when a given name was found, or when no name was given and nobody matched the
        // empty one. On a failure the assertion leaves poke, so a mistyped name never turns into a
        // poke to everyone.
        ASSERT_EQ(target.has_value(), !to.isEmpty());
        // A null target addresses everyone. The pointer refers to the local copy, which lives
        // until poke returns, after the session has settled.
        from.pokes().sendMessage(text, target ? &*target : nullptr);
        // Settling after each poke fixes the order of arrival, so the first of two pokes is the
        // one shown and the second the one queued.
        session.settle();
    }
    void toBen(const QString& text) { poke(ana, text, QStringLiteral("Ben")); }
};

// Gives an empty string when no poke is shown, which is what an empty shownAtBen in the table
// stands for.
QString shown(const SessionController& controller) {
    const auto& message = controller.pokes().message();
    return message ? message->heading() + QStringLiteral(": ") + message->text : QString();
}

// Lists sender and text in queue order, such as "Ana/there". The poke on display is not in the
// queue, so it does not appear here.
QStringList queued(const SessionController& controller) {
    QStringList texts;
    for (const ChatMessage& message : controller.pokes().messageQueue()) texts.append(message.name + u'/' + message.text);
    return texts;
}

struct PokeCase {
    const char* name;
    std::function<void(Pokes&)> act;
    QString shownAtBen;
    QStringList queuedAtBen;
    QString noticeAtAna;  // empty: none
};

class SessionPokes : public ::testing::TestWithParam<PokeCase> {};

TEST_P(SessionPokes, ShowQueueAndTakeBack) {
    Pokes pokes;
    GetParam().act(pokes);
    // An act may end with a call that does not settle by itself, such as dropQueuedMessage or
    // clearMessage, so its effect is delivered here before the checks.
    pokes.session.settle();
    EXPECT_EQ(shown(pokes.ben), GetParam().shownAtBen);
    EXPECT_EQ(queued(pokes.ben), GetParam().queuedAtBen);
    const auto& notice = pokes.ana.pokes().queuedNotice();
    EXPECT_EQ(notice ? notice->sentence() : QString(), GetParam().noticeAtAna);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SessionPokes,
    ::testing::Values(
        PokeCase{"TwoWhileNothingIsShown",
                 [](Pokes& p) {
                     // The first poke goes straight on display and the second waits, with its
                     // outer spaces trimmed. The notice counts both, the shown one too, hence
                     // "last 2 messages" with one entry in the queue.
                     p.toBen("hi");
                     p.toBen("  there ");
                 },
                 "Poke from Ana: hi", {"Ana/there"}, "Ben has not opened your last 2 messages."},
        PokeCase{"TakingBackRemovesTheNewestQueuedOne",
                 [](Pokes& p) {
                     p.toBen("hi");
                     p.toBen("there");
                     p.toBen("again");
                     // Three are unopened: "hi" on display, "there" and "again" queued. Dropping
                     // removes "again" and also closes Ana's notice.
                     EXPECT_EQ(p.ana.pokes().queuedNotice()->waiting, 3);
                     p.ana.pokes().dropQueuedMessage();
                 },
                 "Poke from Ana: hi", {"Ana/there"}, ""},
        PokeCase{"OnlyTheSendersOwnAreCountedAndTakenBack",
                 [](Pokes& p) {
                     // The host's poke takes the display, so Ben's queue becomes Ana's "hi" and
                     // then the host's "more". Ana's drop removes "hi" although "more" is newer,
                     // because a sender reaches only their own.
                     p.poke(*p.session.host, "from the host", "Ben");
                     p.toBen("hi");
                     p.poke(*p.session.host, "more", "Ben");
                     p.ana.pokes().dropQueuedMessage();
                 },
                 "Poke from Hosty: from the host", {"Hosty/more"}, ""},
        PokeCase{"ClosingWithAnEmptyQueueShowsNothing",
                 [](Pokes& p) {
                     p.toBen("hi");
                     // The first call closes "hi" with nothing to follow it; the second finds
                     // neither a shown poke nor a queued one and must change nothing.
                     p.ben.pokes().clearMessage();
                     p.ben.pokes().clearMessage();
                 },
                 "", {}, ""},
        PokeCase{"ClosingShowsTheNextAndTheNoticeStaysUntilClosed",
                 [](Pokes& p) {
                     p.toBen("hi");
                     p.toBen("there");
                     // Moves "there" from the queue to the display. Ana's notice still says 2,
                     // since Ben's closing a poke does not update it.
                     p.ben.pokes().clearMessage();
                 },
                 "Poke from Ana: there", {}, "Ben has not opened your last 2 messages."},
        PokeCase{"ClosingTheNoticeSendsNothingBack",
                 [](Pokes& p) {
                     p.toBen("hi");
                     p.toBen("there");
                     // Once the notice is closed, the drop that follows has nothing to take back,
                     // so "there" stays in Ben's queue.
                     p.ana.pokes().clearQueuedNotice();
                     p.ana.pokes().dropQueuedMessage();
                 },
                 "Poke from Ana: hi", {"Ana/there"}, ""},
        PokeCase{"ToEveryoneReachesTheHostAndTheOtherGuest",
                 [](Pokes& p) {
                     // Without a name the poke goes to everyone else: host and Ben see it under
                     // the "to everyone" heading, while Ana does not see her own.
                     p.poke(p.ana, "all of you");
                     EXPECT_EQ(shown(*p.session.host), QStringLiteral("Ana, to everyone: all of you"));
                     EXPECT_EQ(shown(p.ana), QString());
                 },
                 "Ana, to everyone: all of you", {}, ""},
        PokeCase{"BlankIsNotSentAndALongOneIsCut",
                 [](Pokes& p) {
                     // Were the blank poke sent, it would take the display and push the long one
                     // into the queue. The 400 characters arrive as the first 280, and a single
                     // shown poke gives Ana no notice.
                     p.toBen("   ");
                     p.poke(p.ana, QString(400, u'x'), "Ben");
                 },
                 "Poke from Ana: " + QString(280, u'x'), {}, "" }),
    [](const auto& info) { return std::string(info.param.name); });

// The singular wording is checked on a hand-built notice, because a lone poke in the table leaves
// the sender without one.
TEST(SessionPokes, OneWaitingReadsAsTheLastMessage) {
    EXPECT_EQ((QueuedNotice{.from = "p1", .name = "They", .waiting = 1}).sentence(),
              QStringLiteral("They has not opened your last message yet."));
}

}  // namespace
}  // namespace velto
