// Which chats the picker offers, read from a real chat engine: Yourself only when asked and
// signed in, chats before friends without one, what leave and leaveOut keep away, threads
// instead of circles, and circles that carry only the people offered.
#include "../page/chat_page_fixture.h"

#include "chat_ui/src/chat_picker/pickable_chat.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"

namespace velto::testing {
namespace {

// Sets up one engine with a chat, a thread in it, a joined group and an invited one, and feeds
// friends and circles in through hooks. The first test reads that same state under three sets of
// options and compares ids in order, so both the choice and the sequence of rows are checked. The
// second hands picks made by hand to logForCircles and looks at what reaches the log hook. No
// picker is opened here.
class PickableChatsTest : public ChatPageTest {
    ScopedRestore<ChatPicker::Hooks> chatPickerHooks{ChatPicker::hooks};
protected:
    PickableChatsTest() {
        VeltoChat::hooks.labelOf = [](qint64 userId) { return QStringLiteral("Friend %1").arg(userId); };
        ChatPicker::hooks.friends = [] {
            QList<VeltoFriend> list;
            // Friend 42 also has a chat and must be offered once, as that chat; 43 and 44 have
            // none and come in as friends.
            for (const qint64 id : {42, 43, 44}) {
                VeltoFriend friendOf;
                friendOf.userId = id;
                friendOf.displayName = QStringLiteral("Friend %1").arg(id);
                list << friendOf;
            }
            return list;
        };
        ChatPicker::hooks.circlesOf = [](const QSet<qint64>&) {
            // User 99 is neither a friend nor a chat. Climbers therefore shrinks from 3 members to
            // 2, and Strangers has nobody left and is dropped.
            return std::vector<PickableCircle>{{3, "Climbers", {44, 42, 99}}, {4, "Strangers", {99}}};
        };
        chat->conversationWith(42);
        waitForTask(chat->send("u42", "hi"));
        thread = chat->threads().add("u42", "Trip");
        GroupInfo member;
        member.id = 5;
        member.name = "Lake crew";
        chat->memberGroups().apply(member);
        GroupInfo invited;
        invited.id = 6;
        invited.name = "Invited";
        chat->memberGroups().apply(invited);
        // The group is applied like the joined one and only then marked as invited, so its status
        // alone keeps g6 out.
        chat->updateConversation("g6", [](const Conversation& held) {
            ConversationChanges changes;
            changes.groupStatus = QStringLiteral("invited");
            return held.copyWith(changes);
        });
    }

    static QStringList idsOf(const std::vector<PickableChat>& chats) {
        QStringList ids;
        // Adds the member count to rows that have members, so Climbers with 44 and 42 reads
        // "circle:3=2".
        for (const PickableChat& chat : chats) ids << chat.id() + (chat.members.isEmpty() ? QString() : QStringLiteral("=") + QString::number(chat.members.size()));
        return ids;
    }

    ChatThread thread;
};

TEST_F(PickableChatsTest, OffersChatsFriendsAndCirclesByTheRules) {
    PickableChatsOptions plain;
    EXPECT_EQ(idsOf(pickableChats(*chat, plain)), QStringList({"u42", "g5", "u43", "u44", "circle:3=2"}))
        << "an invited group is not offered; a circle carries only the people offered";

    PickableChatsOptions copying;
    copying.yourself = true;
    copying.threads = true;
    // Only the chat's own row goes: its thread is still expected, as "u42#" and the thread's id.
    copying.leaveOut = {"u42"};
    EXPECT_EQ(idsOf(pickableChats(*chat, copying)), QStringList({"self", "here", "u42#" + thread.id, "g5", "u43", "u44"}))
        << "a chat left out keeps its friend from coming back; threads come without circles";

    PickableChatsOptions leaving;
    // With 42 and 44 left out, Climbers has only the unknown 99, so it disappears along with its
    // people.
    leaving.leave = {42, 44};
    leaving.groups = false;
    EXPECT_EQ(idsOf(pickableChats(*chat, leaving)), QStringList({"u43"})) << "no circle holds anyone offered";
}

TEST_F(PickableChatsTest, CirclesLogOnlyThePeoplePicked) {
    // The hook below writes to a local of this test, so it is taken back when the test ends.
    ScopedRestore chatPickerHooks(ChatPicker::hooks);
    QList<qint64> logged;
    ChatPicker::hooks.logFor = [&logged](const QList<qint64>& people, const QString& kind, const QString&) {
        if (kind == "forwarded") logged = people;
    };
    PickableChat self{"self", "Yourself (To Your Other Devices)"};
    PickableChat friendChat{"u42", "Friend 42", 42};
    // This pick names user 43 but also carries a thread, and it is not logged; the first pick has
    // no user id at all. That leaves 42 alone.
    PickableChat threadChat{"u43", "Friend 43 › Trip", 43, {}, thread};
    logForCircles({self, friendChat, threadChat}, "forwarded", "a line");
    EXPECT_EQ(logged, QList<qint64>{42});
}

}  // namespace
}  // namespace velto::testing
