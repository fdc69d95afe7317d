// The request cards of selfie pings and reaction pictures: the words each line's card shows,
// and what declining to send a recorded reaction back does.
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/page/cards/request_cards.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "toolkit_core/src/timers.h"

#include <QFile>
#include <QTemporaryDir>

namespace velto::testing {
namespace {

// Checks the request cards at two depths. The plain test builds conversations by hand and asks
// requestCardFor() which words, button and held-back state a line gets. The page tests open a real
// friend chat, replace its lines through updateConversation(), press the card's buttons and look
// at what the chat then holds. The camera is played by hooks that answer with fixed bytes or with
// nothing, and these must be in place before the button that uses them is pressed.
ChatLine fileLine(const QString& id, qint64 serverId, const QString& name, const QString& kind = QStringLiteral("image")) {
    ChatLine line;
    line.id = id;
    line.serverId = serverId;
    // Each server id adds one second, so lines built with rising ids also rise in time: id 2 is
    // one second after id 1.
    line.at = Timestamp::fromMillis(1704067200000 + serverId * 1000);
    ChatAttachment file;
    file.kind = kind;
    file.name = name;
    line.attachment = file;
    return line;
}

ChatLine poke(const QString& id, qint64 serverId, const QString& text) {
    ChatLine line;
    line.id = id;
    line.serverId = serverId;
    line.text = text;
    line.ping = true;
    return line;
}

// Builds my reply to a line. The added 100 puts it after what it answers, so a reply to server id
// 2 gets 102, and the file name tells the card code which kind of answer it is.
ChatLine answer(const ChatLine& to, const QString& name) {
    ChatLine mine = fileLine(QStringLiteral("mine-") + to.id, to.serverId + 100, name);
    mine.fromMe = true;
    ChatReply reply = ChatReply::of(to);
    mine.replyTo = reply;
    return mine;
}

Conversation conversationOf(std::vector<ChatLine> lines) {
    // The lines go in through copyWith(), the same way the page tests change a conversation.
    ConversationChanges changes;
    changes.lines = ChatLines(std::move(lines));
    ConversationFields fields;
    fields.key = QStringLiteral("u5");
    return Conversation(fields).copyWith(changes);
}

TEST(RequestCards, EachRequestSaysWhatItAsksAndDropsItsButtonWithoutItsHook) {
    const RequestHooks all{.pictureReaction = true, .videoNote = true, .countdown = true, .selfieVideo = true};
    const ChatLine video = fileLine("v", 1, "reaction-picture-1.mp4", "video");
    const ChatLine three = fileLine("p", 2, "reaction-picture-2.jpg");
    ChatLine second = fileLine("p2", 3, "reaction-picture-3.jpg");
    // addTo holds the server id of the set's first line, here 2 for `three`. That line's card
    // therefore counts itself, `second` and `third` as 3, while an added line's own card says only
    // "One more".
    second.editExtras().addTo = 2;
    ChatLine third = fileLine("p3", 4, "reaction-picture-4.mp4", "video");
    third.editExtras().addTo = 2;
    const ChatLine countdown = poke("c", 5, "Selfie request");
    const ChatLine instant = fileLine("i", 6, "selfie-instant-6.jpg");

    const Conversation chat = conversationOf({video, three, second, third, countdown, instant});
    EXPECT_EQ(requestCardFor(chat, video, "Mira", all).note,
              "Mira sent a video for your reaction. Your face is recorded while you look, and sent back when you stop.");
    const RequestCard set = requestCardFor(chat, three, "Mira", all);
    EXPECT_TRUE(set.note.startsWith("Mira sent 3 pictures and videos for your reaction."));
    EXPECT_EQ(set.button, "Look (records you)");
    EXPECT_TRUE(set.withheld);
    EXPECT_EQ(requestCardFor(chat, third, "Mira", all).note, "One more for your reaction.");
    EXPECT_EQ(requestCardFor(chat, countdown, "Mira", all).button, "Send a selfie");
    EXPECT_EQ(requestCardFor(chat, instant, "Mira", all).button, "Answer with my instant selfie");

    // Without the countdown camera the request keeps its note but offers nothing, and an
    // instant selfie gets no answer button.
    const RequestHooks none{};
    const RequestCard bare = requestCardFor(chat, countdown, "Mira", none);
    // Two outcomes without hooks: the countdown request still has words worth showing, so it keeps
    // its card with an empty button, while the other kinds give no card at all.
    EXPECT_EQ(bare.note, "Mira asks for a countdown selfie.");
    EXPECT_TRUE(bare.button.isEmpty());
    EXPECT_EQ(requestCardFor(chat, instant, "Mira", none).kind, RequestCard::Kind::none);
    EXPECT_EQ(requestCardFor(chat, video, "Mira", none).kind, RequestCard::Kind::none);

    // Answered: the selfie request says so, and the reaction set shows its media again.
    const Conversation answered =
        conversationOf({video, three, second, countdown, answer(three, "selfie-video-9.mp4"), answer(countdown, "selfie-ping-9.jpg")});
    EXPECT_EQ(requestCardFor(answered, countdown, "Mira", all).note, "You sent them a countdown selfie.");
    EXPECT_FALSE(requestCardFor(answered, three, "Mira", all).withheld);
    // `second` has no reply of its own. The answer to the first line of the set frees the added
    // ones as well.
    EXPECT_FALSE(requestCardFor(answered, second, "Mira", all).withheld);
}

class RequestActionsTest : public ChatPageTest {};

TEST_F(RequestActionsTest, DecliningToSendAReactionBackSendsNothing) {
    ChatPageView* view = openPage(friendPage(5));
    ChatLine theirs = fileLine("their-reaction", 40, "selfie-video-40.mp4", "video");
    ChatReply mine;
    mine.fromMe = true;
    mine.serverId = 39;
    mine.name = QStringLiteral("reaction-picture-39.jpg");
    mine.kind = QStringLiteral("image");
    theirs.replyTo = mine;
    int recorded = 0;
    // Stands in for the selfie camera: it counts its calls and hands over a finished recording at
    // once, so there is something to decline.
    VeltoChatHooks::hooks.showSelfieVideo = [&recorded](QWidget*, QByteArray) -> QCoro::Task<std::optional<SelfieReaction>> {
        ++recorded;
        co_return SelfieReaction{QByteArray("face"), QStringLiteral("selfie-video-41.mp4")};
    };
    QStringList said;
    ChatHandle handle = view->handle();
    handle.say = [&said](const QString& text) { said << text; };
    RequestActions actions(view, handle, QStringLiteral("Mira"), [](ChatLine) -> QCoro::Task<QByteArray> { co_return QByteArray("video"); });
    // Started and not waited for, because the task stops at the question until the test presses a
    // button.
    startTask(QStringLiteral("view once"), actions.viewOnce(theirs));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Send your reaction back?"); }));
    EXPECT_TRUE(probe.shows("Your selfie camera recorded you watching Mira's reaction. Send it to them, or keep it off."));
    ASSERT_TRUE(probe.click("Cancel"));
    // The words come after the choice has been dealt with, so the chat is looked at only once they
    // are there.
    ASSERT_TRUE(probe.waitFor([&] { return !said.isEmpty(); }));
    EXPECT_EQ(said, QStringList{"Your reaction was not sent."});
    // The recording did take place, exactly once, so the empty chat below comes from declining and
    // not from a camera that never ran.
    EXPECT_EQ(recorded, 1);
    const Conversation* chatNow = chat->conversation(view->state().key);
    ASSERT_TRUE(chatNow);
    for (const ChatLine& line : chatNow->lines()) EXPECT_FALSE(line.fromMe) << line.id.toStdString();
}

// Whether the row of the line draws any picture or video of it (or the wait for one).
bool drawsMedia(ChatLineList& list, const QString& lineId) {
    // A line that is not in the list has no row and so draws nothing.
    const int row = list.lines().rowOfLine(lineId);
    if (row < 0) return false;
    for (const RowPiece& piece : list.view().layoutOf(row).pieces) {
        // A spinner or a text starting with "Picture" stands where the media would be, so both
        // count as drawn. A row that holds its media back must have none of the three.
        const bool waiting = piece.kind == RowPiece::Kind::spinner;
        const bool failed = piece.text.startsWith(QLatin1String("Picture"));
        if (piece.kind == RowPiece::Kind::picture || waiting || failed) return true;
    }
    return false;
}

TEST_F(RequestActionsTest, AReactionPictureWithoutWordsShowsItsCardAndKeepsItsPictureUntilAnswered) {
    VeltoChatExtensions::hooks.lineCards.push_back(
        [](QWidget* parent, const ChatHandle& handle, const ChatLine& line) { return requestCardWidget(parent, handle, line); });
    // The card's button needs this hook to be set. It answers nothing because this test never
    // presses the button.
    VeltoChatHooks::hooks.showPictureReaction = [](QWidget*, std::vector<ReactionMedia>) -> QCoro::Task<std::optional<SelfieReaction>> {
        co_return std::nullopt;
    };
    ChatPageView* view = openPage(friendPage(5));
    const QString key = view->state().key;
    const ChatLine picture = fileLine("their-picture", 30, "reaction-picture-30.jpg");
    ChatLine plain = fileLine("plain", 31, "beach.jpg");
    // Replaces all the lines of the chat, so each call must name every line that should stay, and
    // settles so that the rows are laid out before the test looks at them.
    const auto put = [&](std::vector<ChatLine> lines) {
        chat->updateConversation(key, [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(lines);
            return conversation.copyWith(changes);
        });
        settle();
    };
    put({picture, plain});
    ChatLineList* list = view->lineList();
    ASSERT_TRUE(list);
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows("Look (records you)"));
    EXPECT_FALSE(drawsMedia(*list, picture.id)) << "held back until answered";
    // The ordinary picture beside it shows that only the request is held back, and not every
    // picture in the chat.
    EXPECT_TRUE(drawsMedia(*list, plain.id));

    // My reaction comes in as a file replying to it: the card goes and the picture shows.
    put({picture, plain, answer(picture, "selfie-video-99.mp4")});
    EXPECT_FALSE(probe.shows("Look (records you)"));
    EXPECT_TRUE(drawsMedia(*list, picture.id));
}


class RequestCardButtonsTest : public ChatPageTest {
protected:
    void SetUp() override {
        // Cards are drawn only through this list of makers, so it is filled before a test opens
        // its page.
        VeltoChatExtensions::hooks.lineCards.push_back(
            [](QWidget* parent, const ChatHandle& handle, const ChatLine& line) { return requestCardWidget(parent, handle, line); });
    }
    void put(const QString& key, std::vector<ChatLine> lines) {
        chat->updateConversation(key, [&](const Conversation& conversation) {
            ConversationChanges changes;
            changes.lines = ChatLines(std::move(lines));
            return conversation.copyWith(changes);
        });
        settle();
    }
    // My lines in the chat with a file whose name starts so.
    int mineNamed(const QString& key, const QString& start) {
        // Adds one for each line that is mine and has a file with that start. The attachment is
        // tested before its name is read, since lines of plain text have none.
        int count = 0;
        if (const Conversation* now = chat->conversation(key)) {
            for (const ChatLine& line : now->lines()) count += line.fromMe && line.attachment && line.attachment->name.startsWith(start);
        }
        return count;
    }
};

TEST_F(RequestCardButtonsTest, WatchAndReplyRecordsAVideoNoteAnsweringTheirs) {
    // Declared first, so it is destroyed last and the file stays on disk for as long as the page
    // may read it.
    QTemporaryDir files;
    const QString path = QDir(files.path()).filePath("video-message-1.mp4");
    QFile video(path);
    ASSERT_TRUE(video.open(QIODevice::WriteOnly));
    video.write("their video");
    video.close();
    std::vector<std::optional<QByteArray>> answered;
    // Notes each call and records nothing, so the test ends at the camera and no note is sent.
    VeltoChatHooks::hooks.recordVideoMessage = [&](QWidget*, std::optional<QByteArray> theirs,
                                             std::optional<QString>) -> QCoro::Task<std::optional<QByteArray>> {
        answered.push_back(theirs);
        co_return std::nullopt;
    };
    ChatPageView* view = openPage(friendPage(5));
    ChatLine note = fileLine("their-note", 50, "video-message-1.mp4", "video");
    // Works on a copy of the attachment and puts it back with its path set, so the note points at
    // the file written above.
    note.attachment = [&] {
        ChatAttachment file = *note.attachment;
        file.path = path;
        return file;
    }();
    put(view->state().key, {note});
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.click("Watch and reply"));
    ASSERT_TRUE(probe.waitFor([&] { return !answered.empty(); }));
    EXPECT_EQ(answered.size(), 1u);
}

// What may happen to a selfie request's row while its camera is open.
enum class WhileTaking { nothing, lineChanges, listRebuilds, rowScrollsAway, pageCloses };

TEST_F(RequestCardButtonsTest, ASelfieTakenWhileItsRowChangedIsStillSentAndSaid) {
    // Each round opens a fresh page, asks for the selfie, disturbs the row in one way while the
    // camera is open, and then lets the camera finish.
    for (const WhileTaking what : {WhileTaking::nothing, WhileTaking::lineChanges, WhileTaking::listRebuilds,
                                   WhileTaking::rowScrollsAway, WhileTaking::pageCloses}) {
        SCOPED_TRACE(int(what));
        // The camera takes three seconds of the test's clock, which stands still until
        // time.advance(). That leaves a sure gap in which the row can change.
        VeltoChatHooks::hooks.takeSelfieCountdown = [](QWidget*) -> QCoro::Task<std::optional<QByteArray>> {
            co_await delay(std::chrono::seconds(3));
            co_return QByteArray("selfie");
        };
        ChatPageView* view = openPage(friendPage(5));
        const QString key = view->state().key;
        const ChatLine request = poke("ask", 60, "Selfie request");
        put(key, {request});
        ScreenProbe probe(root.get());
        // Counted after put() has reset the lines, so that the check below measures this round's
        // selfie alone.
        const int before = mineNamed(key, "selfie-ping-");
        // Without this marker the "Selfie sent." logged by the round before would end the wait
        // below at once.
        NotificationBar::log(QStringLiteral("before the selfie"));
        ASSERT_TRUE(probe.click("Send a selfie"));
        // Lets the press reach the camera's delay, so the change that follows falls while the
        // selfie is being taken.
        settle();
        ChatLineList* list = view->lineList();
        switch (what) {
        case WhileTaking::nothing: break;
        case WhileTaking::lineChanges: {
            ChatLine changed = request;
            // The same line with a reaction added: its id stays, but its row has to be drawn again
            // while its card is still waiting.
            changed.reactions = {{5, QStringLiteral("👍"), 1}};
            put(key, {changed});
            break;
        }
        case WhileTaking::listRebuilds: list->rebuildLineViews(); break;
        case WhileTaking::rowScrollsAway: {
            std::vector<ChatLine> lines{request};
            // Sixty lines with server ids 61 to 120 follow the request at 60, enough to push its
            // row out of sight once the list is at the bottom.
            for (int i = 0; i < 60; ++i) lines.push_back(poke(QStringLiteral("after%1").arg(i), 61 + i, QStringLiteral("line %1").arg(i)));
            put(key, lines);
            list->view().scrollToBottom();
            settle();
            break;
        }
        // Takes away the page itself, and the card with it, before the camera answers.
        case WhileTaking::pageCloses: root->pop(); break;
        }
        time.advance(std::chrono::seconds(3));
        settle(std::chrono::milliseconds(1500));
        // With its page gone the selfie is not sent. The round ends here because the page has been
        // popped already, and the pop below would take one too many.
        if (what == WhileTaking::pageCloses) {
            EXPECT_EQ(mineNamed(key, "selfie-ping-"), before);
            continue;
        }
        ASSERT_TRUE(probe.waitFor([&] { return NotificationBar::lastLoggedText() == "Selfie sent."; }))
            << NotificationBar::lastLoggedText().toStdString();
        // Exactly one more: the selfie must neither be lost with its old row nor be sent twice by
        // the new one.
        EXPECT_EQ(mineNamed(key, "selfie-ping-"), before + 1);
        root->pop();
        settle();
    }
}

}  // namespace
}  // namespace velto::testing
