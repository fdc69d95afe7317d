// The line receiver on its own, with the real parts of the receive road around it and a fake of
// the engine's events: what a page of messages makes of the chats, what it tells the engine and
// the neighbours, and how far it moves the sync's cursor.
#include "chat_simple/src/engine/chat_transcripts.h"
#include "chat_simple/src/engine/line_receiver.h"
#include "chat_simple/src/engine/line_sender.h"
#include "chat_simple/test/server/server_test_support.h"
#include "wait_for_calls.h"
// After the headers that name gtest's ::testing from inside namespace velto.
#include "chat_simple/test/engine/fake_message_transport.h"

#include "toolkit_core/src/clock.h"

#include <gtest/gtest.h>

using namespace velto;
using namespace velto::testing;

namespace {

// Stands in for the engine's events by counting calls instead of acting on them. Every count
// starts at zero, so a test can compare with an absolute number rather than with a value noted
// earlier.
struct CountedEvents final : ChatEvents {
    void changed() override { ++changes; }
    void keep() override { ++keeps; }
    void notice() override { ++notices; }
    void transcriptCleared(qint64 serverId) override { cleared.push_back(serverId); }
    int changes = 0;
    int keeps = 0;
    int notices = 0;
    std::vector<qint64> cleared;
};

// Builds a real receiver over a fake service. The order of the members is part of the setup: C++
// constructs them as declared and destroys them in reverse, so whatever a later member is handed
// must stand above it. Moving the receiver or the sender up would pass them objects that do not
// exist yet.
class LineReceiverTest : public ::testing::Test {
protected:
    // The body runs once all members are built. The id 7 is also the user id of the account below
    // and the addressee in messageOf, and the three have to stay equal for a line to count as sent
    // to the signed-in member.
    LineReceiverTest() { fake.keys = &keys; fake.me = 7; }
    // The receipts and other calls the pages started are answered while the fake is there.
    ~LineReceiverTest() override { waitForCalls(); }

    // A message of member `from` to the signed-in member.
    static ServerMessage messageOf(qint64 id, qint64 from, const QString& body) {
        ServerMessage message;
        message.id = id;
        message.fromUserId = from;
        message.toUserId = 7;
        message.body = body;
        message.sentAt = Clock::nowUtc();
        return message;
    }

    // Declared first so that it is there before, and goes after, everything that may ask the clock
    // for the time.
    VirtualTime time;
    test::FakeMessageKeys keys;
    FakeMessageTransport fake;
    QObject owner;
    ApiClient api;
    SealWatch seals{keys};
    MessageService service{api, seals, [](bool) {}};
    ConversationBook book{[](const QString&, const std::optional<std::set<qint64>>&) {}};
    AccountSession account{[] { return std::optional<DeviceAccount>(DeviceAccount{7, 70, QStringLiteral("token-7"), QString()}); },
                           {}};
    CountedEvents events;
    ChatHooks hooks{};
    SyncState sync;
    LineRetries retries{&owner};
    SystemMessages::ShowNotice showNotice;
    SystemMessages system{book, fake, account, events, hooks, showNotice, &owner};
    ChatTranscripts transcripts{book, fake, account, events, &owner};
    QSet<QString> selfieChats;
    FileSender::Locks locks;
    std::vector<FileSender::SentListener> sentListeners;
    LineSender sender{book,    fake,   service, fake,        account,    events,        hooks, sync,
                      retries, system, selfieChats, locks, sentListeners, &owner};
    LiveLocationWatch::InFront inFront = [] { return std::optional<bool>(true); };
    // These three lists start empty and are filled by the tests after the receiver is built. That
    // works only because the receiver looks at the lists themselves when a page comes, not at a
    // copy from its construction.
    std::vector<LineReceiver::Taker> otherTakers;
    std::vector<LineReceiver::Taker> ownTakers;
    std::vector<LineReceiver::LineListener> lineListeners;
    // The fake is passed twice, once for each of two roles the receiver asks for.
    LineReceiver receiver{book,    service, seals,   fake,        fake,        account, events,  hooks,
                          sync,    retries, sender.scheduled(), transcripts, system, nullptr, inFront,
                          LineReceiver::Takers{otherTakers, ownTakers, lineListeners}, &owner};
};

}  // namespace

// Follows one line from friend 5 through a short page: message 11 goes into the chat keyed by its
// sender, and the cursor given with the page, also 11, becomes the sync's.
TEST_F(LineReceiverTest, AFriendsLineJoinsTheirChatAndIsToldOnce) {
    QStringList sounded;
    hooks.newsSound = [&](const QStringList& keys) { sounded += keys; };
    std::vector<QString> heard;
    lineListeners.push_back([&](const QString& key, const ServerMessage&) { heard.push_back(key); });

    receiver.take({messageOf(11, 5, QStringLiteral("hello"))}, 11, false);

    const Conversation* chat = book.find(Conversation::keyFor(5));
    // Both asserts end the test at once, since the lines below dereference the chat and index its
    // first line.
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->lines().size(), 1);
    EXPECT_EQ(chat->lines()[0].text, QStringLiteral("hello"));
    EXPECT_EQ(chat->lines()[0].serverId, 11);
    EXPECT_FALSE(chat->lines()[0].fromMe);
    EXPECT_EQ(events.notices, 1);
    // Only a lower bound, as the test does not fix how often the chats are kept. The notice count
    // above is exact, because a second one would tell the member twice.
    EXPECT_GE(events.keeps, 1);
    EXPECT_EQ(events.changes, 0);
    EXPECT_EQ(sounded, QStringList({Conversation::keyFor(5)}));
    EXPECT_EQ(heard, std::vector<QString>({Conversation::keyFor(5)}));
    EXPECT_EQ(sync.value(), 11);
}

// A taker that answers true ends the message's way: no line and no notice. The cursor still moves
// to 12, otherwise the next request for messages after the cursor would bring the same control
// line again.
TEST_F(LineReceiverTest, AControlLineATakerConsumesMakesNoLine) {
    std::vector<qint64> taken;
    otherTakers.push_back([&](const ServerMessage& message) {
        taken.push_back(message.id);
        return true;
    });

    receiver.take({messageOf(12, 5, QStringLiteral("BWRING1 call-3"))}, 12, false);

    EXPECT_EQ(taken, std::vector<qint64>({12}));
    const Conversation* chat = book.find(Conversation::keyFor(5));
    // Either no chat was made for the sender or one without lines; the null check has to come
    // first.
    EXPECT_TRUE(!chat || chat->lines().empty());
    EXPECT_EQ(events.notices, 0);
    EXPECT_EQ(sync.value(), 12);
}

// A page with fullPage messages suggests that more are waiting, so the receiver starts holding.
// The ids run from 1 to fullPage, which makes the last id and the page's cursor the same number.
TEST_F(LineReceiverTest, AFullPageHoldsTheNoticesUntilTheLastPage) {
    QList<ServerMessage> full;
    for (qint64 id = 1; id <= MessageSync::fullPage; ++id) full.append(messageOf(id, 5, QStringLiteral("line %1").arg(id)));

    receiver.take(full, MessageSync::fullPage, false);
    EXPECT_TRUE(receiver.holding());
    EXPECT_EQ(events.changes, 1);  // once as the hold starts
    // The hold delays only what is told: the lines themselves are already in the book.
    EXPECT_EQ(book.find(Conversation::keyFor(5))->lines().size(), MessageSync::fullPage);

    // One message is fewer than a full page, so this page counts as the last and ends the hold.
    receiver.take({messageOf(MessageSync::fullPage + 1, 5, QStringLiteral("last"))}, MessageSync::fullPage + 1, false);
    EXPECT_FALSE(receiver.holding());
    EXPECT_EQ(events.changes, 2);  // and once as it lets go
    EXPECT_EQ(sync.value(), MessageSync::fullPage + 1);
}
