// The page's own sends and line tests: a video note goes up with one send in progress shown and
// removed, a failed one says so; edited pictures are named by what they came back as; and a
// location request counts for a day, both ends included.
#include "line_menu_fixture.h"

#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "chat_ui/src/lines/location_request.h"
#include "chat_ui/src/line_menu/page_media_sends.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "toolkit_core/src/hooks.h"

namespace velto::testing {
namespace {

// Runs whole sends against the test service and watches them through hooks that write down what
// they are called with. A video note passes from an optional question to the recorder, then to
// startVideoNote, the upload and its `done`; stopping early leaves the later lists empty. The
// album test watches the shared ChatSending instead. The last two tests need no service and check
// plain rules on names and times.
class PageMediaTest : public LineMenuTest {
    ScopedRestore<PageMediaSends::Hooks> pageMediaSendsHooks{PageMediaSends::hooks};
protected:
    PageMediaTest() {
        // Notes the bytes being answered, or "none", and returns fixed bytes at once, so no camera
        // is needed.
        VeltoChatHooks::hooks.recordVideoMessage = [this](QWidget*, std::optional<QByteArray> answered,
                                                    std::optional<QString>) -> QCoro::Task<std::optional<QByteArray>> {
            recordings << answered.value_or("none");
            co_return QByteArray("recorded video");
        };
        // Holds `this`, so it must not outlive the fixture. The pageMediaSendsHooks member is
        // built before this body runs, so it has kept the earlier hooks and puts them back at the
        // end.
        PageMediaSends::hooks.startVideoNote = [this](const QString& key) {
            events << "start " + key;
            SendInProgress sending;
            // Divides as doubles, since whole numbers would give 0 for every step before the last:
            // 1 of 4 has to be 0.25.
            sending.progress = [this](qint64 done, qint64 total) { progress << double(done) / double(total); };
            sending.done = [this] { events << "done"; };
            return sending;
        };
    }

    // Sets no confirmRecording, so a test that wants the question asked adds its own.
    VideoNoteSteps steps() {
        VideoNoteSteps steps;
        steps.handle = handleFor("u42");
        return steps;
    }

    QStringList recordings;
    QStringList events;
    QList<double> progress;
};

TEST_F(PageMediaTest, AnAlbumOfTwoShowsOneSendInProgressUntilBothAreUp) {
    chat->conversationWith(42);
    ChatSending& sending = ChatSending::instance();
    QList<int> shown;
    const QMetaObject::Connection watching = QObject::connect(&sending, &Listenable::changed, host, [&] {
        const int now = int(sending.inChat("u42").size());
        // One send can signal many changes while it goes up, so only a new count is kept: 1, 1, 1,
        // 0 becomes 1, 0. Two sends shown side by side would put a 2 in the list.
        if (shown.isEmpty() || shown.back() != now) shown << now;
    });
    std::vector<AlbumUpload> uploads{AlbumUpload::of("lake.png", QByteArray("first picture")),
                                     AlbumUpload::of("dock.png", QByteArray("second picture"))};
    QStringList failures;
    const auto sent = waitForTask(sendChatAlbum(*chat, "u42", std::move(uploads),
                                                [&](int index, std::exception_ptr) { failures << QString::number(index); }, {}));
    // The watcher refers to local variables, so it is taken off before they go.
    QObject::disconnect(watching);
    EXPECT_EQ(shown, QList<int>({1, 0}));
    EXPECT_TRUE(failures.isEmpty());
    // One result for each upload; both have to be set, as an empty one would be a picture that did
    // not go.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0] && sent[1]);
}

TEST_F(PageMediaTest, AVideoNoteShowsOneSendInProgressUntilItIsUp) {
    chat->conversationWith(42);
    waitForTask(sendVideoNote(host, steps(), std::nullopt, false));
    EXPECT_EQ(recordings, QStringList{"none"});
    EXPECT_EQ(events, QStringList({"start u42", "done"}));
    // Taking back() of an empty list is undefined, so this has to stop the test first.
    ASSERT_FALSE(chat->conversation("u42")->lines().empty());
    const ChatLine& note = chat->conversation("u42")->lines().back();
    ASSERT_TRUE(note.attachment);
    EXPECT_TRUE(note.attachment->name.startsWith("video-message-"));
    EXPECT_TRUE(said.isEmpty());

    // Without this the first note's events would stand in front of those of the failed one.
    events.clear();
    // Drops requests of any method to this path, so the note is recorded and started but cannot be
    // sent.
    service.injectFault("*", "/api/messages", ServiceFault::drop());
    waitForTask(sendVideoNote(host, steps(), std::nullopt, false));
    EXPECT_EQ(events, QStringList({"start u42", "done"})) << "removed on the way out of a failure too";
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].startsWith("Your video note did not go: "));
}

TEST_F(PageMediaTest, NothingIsRecordedWithoutARecorderOrWhenTheMemberSaysNo) {
    // With no recorder the send ends before startVideoNote is reached, so no progress is shown.
    VeltoChatHooks::hooks.recordVideoMessage = {};
    waitForTask(sendVideoNote(host, steps(), std::nullopt, true));
    EXPECT_TRUE(events.isEmpty());

    VeltoChatHooks::hooks.recordVideoMessage = [this](QWidget*, std::optional<QByteArray>, std::optional<QString>)
        -> QCoro::Task<std::optional<QByteArray>> {
        recordings << "asked";
        co_return std::nullopt;
    };
    VideoNoteSteps declined = steps();
    declined.confirmRecording = []() -> QCoro::Task<bool> { co_return false; };
    // The last argument decides whether confirmRecording is asked. With true the "no" stops
    // everything before the recorder; with false the recorder runs, returns nothing, and the send
    // still never starts.
    waitForTask(sendVideoNote(host, declined, std::nullopt, true));
    EXPECT_TRUE(recordings.isEmpty()) << "the member said no before recording";
    waitForTask(sendVideoNote(host, declined, std::nullopt, false));
    EXPECT_EQ(recordings, QStringList{"asked"});
    EXPECT_TRUE(events.isEmpty()) << "nothing recorded, nothing sent";
}

TEST(EditedPictureName, FollowsTheBytesThatCameBack) {
    const QByteArray jpeg("\xFF\xD8\xFF\xE0 rest", 9);
    const QByteArray png("\x89PNG");
    struct Case {
        QString name;
        QByteArray bytes;
        QString edited;
    };
    // The ending comes from the bytes, not from the name: "holiday.png" with JPEG bytes becomes
    // "holiday_edited.jpg". Only what follows the last dot is replaced, and a leading dot starts
    // no ending. Two bytes are too few to be taken for a JPEG, so "two" gets "png".
    const std::vector<Case> cases{{"holiday.png", jpeg, "holiday_edited.jpg"},
                                  {"holiday", png, "holiday_edited.png"},
                                  {"my.trip.jpeg", png, "my.trip_edited.png"},
                                  {".hidden", jpeg, ".hidden_edited.jpg"},
                                  {"two", QByteArray("\xFF\xD8", 2), "two_edited.png"}};
    for (const Case& c : cases) EXPECT_EQ(editedPictureName(c.name, c.bytes), c.edited) << c.name.toStdString();
}

TEST(LocationRequestLines, CountForADayBothEndsIncluded) {
    auto request = [](const QString& text, bool fromMe, qint64 atMicros, bool ping = false) {
        ChatLine line;
        line.id = text + QString::number(atMicros);
        line.text = text;
        line.fromMe = fromMe;
        line.at = Timestamp::fromMicros(atMicros);
        line.ping = ping;
        return line;
    };
    // Spaces and line breaks around the words do not matter, but one more character does. A ping
    // with the very same words is not a request.
    EXPECT_TRUE(LocationRequest::isRequest(request(" \n Asked for your location\t", true, 0)));
    EXPECT_FALSE(LocationRequest::isRequest(request("Asked for your location?", true, 0)));
    EXPECT_FALSE(LocationRequest::isRequest(request("Asked for your location", true, 0, true)));

    const qint64 now = 1'000'000'000'000'000;
    const qint64 day = LocationRequest::windowMicros;
    struct Case {
        const char* what;
        ChatLine line;
        bool counts;
    };
    // The window runs from now - day to now with both ends counted, so one microsecond outside
    // either end is enough to fail. The friend's line lies well inside it and fails only because
    // fromMe is false.
    const std::vector<Case> cases{
        {"exactly a day before", request("Asked for your location", true, now - day), true},
        {"a microsecond earlier", request("Asked for your location", true, now - day - 1), false},
        {"at the time", request("Asked for your location", true, now), true},
        {"after the time", request("Asked for your location", true, now + 1), false},
        {"a friend's request", request("Asked for your location", false, now - 10), false},
    };
    // Each line is tried alone, so that no other request can answer for it.
    for (const Case& c : cases)
        EXPECT_EQ(LocationRequest::askedBefore(std::vector<ChatLine>{c.line}, Timestamp::fromMicros(now)), c.counts) << c.what;
}

}  // namespace
}  // namespace velto::testing
