// Copying and moving lines through the chat picker against a real chat engine on the local test
// service: a picture copied to two chats is fetched once, a move into a thread of the same
// chat is only filed there, and their selfies go nowhere.
#include "../page/chat_page_fixture.h"

#include "chat_ui/src/chat_picker/line_copies.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"

namespace velto::testing {
namespace {

// Copies and moves lines between conversations of the fixture's engine and checks the traces left
// behind: the phrases given to say, the number of media fetches, the lines each conversation holds
// and the requests that reached the service. copyOrMove starts the task and then plays the member,
// ticking rows in the picker and pressing its button. Where no picker is expected, a test awaits
// copyOrMoveLine or sendCopyTo directly. The phrases and the fetch count add up over a test, so a
// test that loops clears the phrases at each round.
class LineCopiesTest : public ChatPageTest {
    // The hook set in the constructor captures this fixture, so the earlier hooks must be back in
    // place once the fixture is gone.
    ScopedRestore<LineCopies::Hooks> lineCopiesHooks{LineCopies::hooks};
protected:
    LineCopiesTest() {
        // User 42 is Mira and every other id is Jon; the tests tick picker rows by these names.
        VeltoChat::hooks.labelOf = [](qint64 userId) { return userId == 42 ? QStringLiteral("Mira") : QStringLiteral("Jon"); };
        LineCopies::hooks.mediaBytes = [this](ChatLine line, bool) -> QCoro::Task<QByteArray> {
            // Counts calls and still downloads the real bytes, so a copy to two chats that fetched
            // per target would show 2.
            ++fetches;
            co_return co_await chat->downloads().downloadAttachment(line);
        };
        root->open(PageRoute::of([this] { return host = new QWidget; }));
        settle(std::chrono::milliseconds(50));
        chat->conversationWith(42);
        chat->conversationWith(43);
    }

    // Puts the fixture's engine into the handle and collects what would be told to the member. The
    // callback captures the fixture, so the handle must not outlive it.
    ChatHandle handleFor(const QString& key) {
        ChatHandle handle = ChatHandle::outsideChat(key, host);
        handle.chat = chat.get();
        handle.say = [this](const QString& text) { said << text; };
        return handle;
    }

    // The conversation must already exist. Null means it holds no line with this id. The result
    // points at the held line, so tests take a copy of it before starting a copy or move.
    const ChatLine* lineOf(const QString& key, const QString& id) const {
        for (const ChatLine& held : chat->conversation(key)->lines())
            if (held.id == id) return &held;
        return nullptr;
    }

    bool holdsFile(const QString& key, const QString& name) const {
        for (const ChatLine& held : chat->conversation(key)->lines())
            if (held.attachment && held.attachment->name == name) return true;
        return false;
    }

    // Runs the copy or move while the test picks in the picker; true once it has ended.
    bool copyOrMove(const QString& key, const ChatLine& line, bool move, const QStringList& pick) {
        auto done = std::make_shared<bool>(false);
        // Waiting for the task here would never end, since it needs the picks made below. The flag
        // is shared because an early return leaves the task running.
        startTask(QStringLiteral("copy line"), finish(copyOrMoveLine(host, handleFor(key), line, move), done));
        ScreenProbe probe(root.get());
        const QString action = move ? QStringLiteral("Move") : QStringLiteral("Copy");
        // The button named after the action appears with the picker, so finding it means the rows
        // can be ticked.
        if (!probe.waitFor([&] { return probe.find(action, QAccessible::Button) != nullptr; })) return false;
        for (const QString& name : pick)
            if (!probe.click(name, QAccessible::CheckBox)) return false;
        if (!probe.click(action, QAccessible::Button)) return false;
        return probe.waitFor([done] { return *done; });
    }

    // Takes the task by value so that the coroutine owns it until it has finished.
    static QCoro::Task<> finish(QCoro::Task<> task, std::shared_ptr<bool> done) {
        co_await std::move(task);
        *done = true;
    }

    QWidget* host = nullptr;
    QStringList said;
    int fetches = 0;
};

TEST_F(LineCopiesTest, APictureCopiedToTwoChatsIsFetchedOnceAndNamesBoth) {
    waitForTask(chat->send("u43", "hello Jon"));
    const std::optional<ChatLine> picture = waitForTask(chat->files().sendAttachment("u42", QByteArray("\x89PNG picture"), "lake.png"));
    ASSERT_TRUE(picture);
    ScreenProbe probe(root.get());
    // The wait looks at the held line, because the line returned by the send is a copy that does
    // not learn the server id later.
    ASSERT_TRUE(probe.waitFor([&] { return lineOf("u42", picture->id)->serverId > 0; }));
    const ChatLine line = *lineOf("u42", picture->id);

    ASSERT_TRUE(copyOrMove("u42", line, false, {"Jon", "Yourself (On This Device)"}));
    EXPECT_EQ(fetches, 1);
    // Jon was ticked first but is named last: the report follows the picker's order, not the order
    // of the ticks.
    EXPECT_EQ(said.join(" | ").toStdString(), "Copying… | Copied to Yourself (On This Device), Jon.");
    EXPECT_TRUE(holdsFile("u43", "lake.png"));
    EXPECT_TRUE(holdsFile("here", "lake.png"));
}

TEST_F(LineCopiesTest, ATargetThatRefusesIsNamedApartAndAMoveKeepsTheOriginal) {
    struct Case {
        bool move;
        QString said;
    };
    const std::vector<Case> cases{
        {false, "Copying… | Copied to Yourself (On This Device). Not copied to Jon."},
        {true, "Moving… | Copied to Yourself (On This Device). Not copied to Jon, so the original stays."},
    };
    waitForTask(chat->send("u43", "hello Jon"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.move ? "move" : "copy");
        said.clear();
        const std::optional<ChatLine> sent = waitForTask(chat->send("u42", c.move ? "move me" : "copy me"));
        ASSERT_TRUE(sent);
        ScreenProbe probe(root.get());
        // The original must have reached the service before the fault is set. The fault answers a
        // single POST, and a late send of the original would use it up in place of Jon's copy.
        ASSERT_TRUE(probe.waitFor([&] { return lineOf("u42", sent->id)->serverId > 0; }));
        const ChatLine line = *lineOf("u42", sent->id);
        // The copy kept on this device goes; the service turns down Jon's.
        service.injectFault("POST", "/api/messages", ServiceFault::answer(400, Json{{"error", "no"}}).times(1));
        ASSERT_TRUE(copyOrMove("u42", line, c.move, {"Jon", "Yourself (On This Device)"}));
        EXPECT_EQ(said.join(" | ").toStdString(), c.said.toStdString());
        EXPECT_TRUE(lineOf("u42", line.id)) << "the original stays";
    }
}

TEST_F(LineCopiesTest, MovingTheirLineIntoAThreadOfTheSameChatOnlyFilesItHere) {
    const ChatThread thread = chat->threads().add("u42", "Trip");
    ChatLine theirs;
    theirs.id = "theirs-1";
    theirs.serverId = 500;
    theirs.fromUserId = 42;
    theirs.text = "Bring the map";
    theirs.at = Clock::nowUtc();
    chat->addLine("u42", theirs);
    // A baseline taken before the move, so only requests made by the move itself would change the
    // count.
    const int posts = int(service.requestsTo("POST", "/api/messages").size());

    ASSERT_TRUE(copyOrMove("u42", theirs, true, {"Mira \u203A Trip"}));
    EXPECT_EQ(said.join(" | ").toStdString(), "Moving… | Moved to Mira › Trip on this device.");
    // The line is found under its old id in the same conversation and now carries the thread's id,
    // so it was filed in place and not added again.
    EXPECT_TRUE(lineOf("u42", theirs.id)->threads.contains(thread.id));
    EXPECT_EQ(int(service.requestsTo("POST", "/api/messages").size()), posts) << "nothing is sent";
}

TEST_F(LineCopiesTest, ACaptionedPictureWhoseBytesAreMissingSendsNothingAndStays) {
    waitForTask(chat->send("u43", "hello Jon"));
    for (const bool move : {false, true}) {
        SCOPED_TRACE(move ? "move" : "copy");
        said.clear();
        // Not on the service yet, so there are no bytes to copy.
        ChatLine picture;
        // Both rounds add to the same conversation, so each needs an id of its own for the last
        // lookup to find the right line.
        picture.id = move ? "unsent-2" : "unsent-1";
        picture.fromMe = true;
        picture.text = "The lake at dawn";
        picture.at = Clock::nowUtc();
        picture.attachment = ChatAttachment{"image", "lake.png"};
        chat->addLine("u42", picture);
        const int posts = int(service.requestsTo("POST", "/api/messages").size());

        ASSERT_TRUE(copyOrMove("u42", picture, move, {"Jon"}));
        EXPECT_EQ(int(service.requestsTo("POST", "/api/messages").size()), posts) << "not even its caption";
        // Checks only that no success is claimed; the wording of the failure is left open.
        EXPECT_FALSE(said.join(" | ").contains(move ? "Moved to" : "Copied to")) << said.join(" | ").toStdString();
        EXPECT_TRUE(lineOf("u42", picture.id)) << "the original stays";
    }
    // A voice line with no server id behaves the same way: it has text, yet the copy yields no
    // line instead of sending the text alone.
    ChatLine voice;
    voice.id = "unsent-3";
    voice.fromMe = true;
    voice.text = "Listen";
    voice.audio = ChatAudio{.mime = "audio/mp4"};
    EXPECT_FALSE(waitForTask(sendCopyTo(*chat, voice, PickableChat{"u43", "Jon", 43}, std::nullopt)).has_value());
}

TEST_F(LineCopiesTest, TheirSelfieAndABlankLineGoNowhere) {
    ChatLine selfie;
    selfie.id = "selfie-1";
    selfie.serverId = 501;
    selfie.fromUserId = 42;
    selfie.attachment = ChatAttachment{"image", "selfie-send-1.jpg"};
    // Awaited directly, so the refusal has to come before any picker opens; with a picker up,
    // nobody would answer it. The single phrase also shows that no "Moving…" was announced.
    waitForTask(copyOrMoveLine(host, handleFor("u42"), selfie, true));
    EXPECT_EQ(said, QStringList{"Their selfie cannot be moved."});

    ChatLine blank;
    blank.id = "blank";
    blank.fromMe = true;
    // It has a server id like a sent line, but no text, attachment or audio to copy.
    blank.serverId = 502;
    PickableChat jon{"u43", "Jon", 43};
    EXPECT_FALSE(waitForTask(sendCopyTo(*chat, blank, jon, std::nullopt)).has_value());
}

}  // namespace
}  // namespace velto::testing
