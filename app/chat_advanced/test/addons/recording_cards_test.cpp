// Own-recording cards: the name and details a voice line shows, and "edit into parts": every kept
// piece and the saved result go to the chat as new voice notes, in order, under their titles.
#include "chat_advanced/src/addons/ui/recording_cards.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "sound_recorder/src/ui/recording_card.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <ctime>

namespace velto {
namespace {

// Follows an own voice line from its name and details, through editing, to its card on the chat
// page. The line built here is shared by the tests, and its time is given in minutes after local
// midnight because the details show local time. Editing gets its file, editor and sending as
// replaceable functions, so the order of the sent notes can be read from a list. The page test
// then shows which lines become cards.
ChatLine voiceLine(const QString& title, qint64 localMinutesFromMidnight, qint64 seconds) {
    ChatLine line;
    line.id = QStringLiteral("v1");
    line.fromMe = true;
    line.serverId = 40;
    ChatAudio audio;
    audio.mime = QStringLiteral("audio/mp4");
    audio.title = title;
    audio.seconds = seconds;
    line.audio = audio;
    const QDateTime local(QDate(2024, 3, 5), QTime(0, 0).addSecs(localMinutesFromMidnight * 60));
    line.at = Timestamp::fromDateTime(local);
    return line;
}

TEST(RecordingCards, NamesAndDetailsOfAVoiceLine) {
    EXPECT_EQ(recordingNameOf(voiceLine("   ", 0, 0)), "Voice note");
    EXPECT_EQ(recordingNameOf(voiceLine(" Walk ", 0, 0)), "Walk");
    // Minute 5 is 12:05 am and minute 750 is 12:30 pm, the two hours where a 12-hour clock is
    // easily wrong. 65 seconds read as 1:05, and a length of 0 is left out together with its dot.
    const std::vector<std::tuple<qint64, qint64, QString>> cases{
        {5, 0, "2024-03-05 12:05 am"}, {12 * 60 + 30, 0, "2024-03-05 12:30 pm"}, {15 * 60 + 7, 65, "2024-03-05 3:07 pm · 1:05"},
        {9 * 60, 600, "2024-03-05 9:00 am · 10:00"}};
    for (const auto& [minutes, seconds, details] : cases)
        EXPECT_EQ(recordingDetailsOf(voiceLine("x", minutes, seconds)), details) << minutes;
}

TEST(RecordingCards, TwoKeptPiecesAndASaveSendThreeVoiceNotesInOrder) {
    QWidget page;
    QStringList said;
    ChatHandle handle{"self", std::make_shared<TextController>(), {}, {}, [&said](const QString& text) { said << text; }};
    QStringList sent;
    RecordingEditing editing;
    editing.file = [](ChatLine) -> QCoro::Task<QString> { co_return QStringLiteral("/kept/walk.m4a"); };
    editing.send = [&sent](ChatHandle, QString path, QString title) -> QCoro::Task<> {
        sent << path + QLatin1Char('=') + title;
        co_return;
    };
    std::optional<QString> result = QStringLiteral("/edits/walk-edited.m4a");
    // Plays the editor: it keeps two pieces and then returns the result. Each keep is awaited
    // before the next, which fixes the order of sending.
    editing.edit = [&result](const QWidget*, QString path, std::function<QCoro::Task<>(QString)> keep)
        -> QCoro::Task<std::optional<QString>> {
        EXPECT_EQ(path, "/kept/walk.m4a");
        co_await keep(QStringLiteral("/edits/a.m4a"));
        co_await keep(QStringLiteral("/edits/b.m4a"));
        co_return result;
    };
    waitForTask(editRecordingSound(&page, handle, voiceLine("Walk", 60, 30), editing));
    // Kept pieces are numbered from 2, and the saved result follows them as "(edited)".
    EXPECT_EQ(sent, (QStringList{"/edits/a.m4a=Walk (part 2)", "/edits/b.m4a=Walk (part 3)",
                                 "/edits/walk-edited.m4a=Walk (edited)"}));
    EXPECT_EQ(said, QStringList{"Saved as Walk (edited)"});

    sent.clear();
    said.clear();
    // Returning the path that went in means the recording itself was not changed, so there is no
    // third note and no "Saved as".
    result = QStringLiteral("/kept/walk.m4a");
    waitForTask(editRecordingSound(&page, handle, voiceLine("Walk", 60, 30), editing));
    EXPECT_EQ(sent.size(), 2) << "an unchanged result sends only the kept pieces";
    EXPECT_TRUE(said.isEmpty());

    // An empty path stands for a recording that is not on the device. The run has to end with the
    // message, before any piece is sent.
    editing.file = [](ChatLine) -> QCoro::Task<QString> { co_return QString(); };
    sent.clear();
    waitForTask(editRecordingSound(&page, handle, voiceLine("Walk", 60, 30), editing));
    EXPECT_EQ(said, QStringList{"The recording is not on this device yet."});
    EXPECT_TRUE(sent.isEmpty());
}

}  // namespace

namespace testing {
namespace {

// In Yourself the member's own voice note with a server id is a recording card; a friend's chat
// keeps the plain voice note.
TEST_F(ChatPageTest, OwnVoiceNotesInYourselfShowAsRecordingCards) {
    VeltoChatHooks::hooks.recordingCard = selfRecordingCard;
    ChatLine voice = voiceLine("Shopping list", 60, 65);
    const QString self = chat->yourself().key();
    chat->addLine(self, voice);
    // A copy that differs only in its id and in server id 0, so the single card expected below
    // depends on the server id.
    ChatLine notYet = voice;
    notYet.id = QStringLiteral("v2");
    notYet.serverId = 0;
    chat->addLine(self, notYet);
    VeltoChatPage yourself;
    yourself.yourself = true;
    ChatPageView* view = openPage(yourself);
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return !view->findChildren<RecordingCard*>().isEmpty(); })) << probe.describe().toStdString();
    EXPECT_EQ(view->findChildren<RecordingCard*>().size(), 1) << "a line the service does not hold yet stays a voice note";
    EXPECT_TRUE(probe.shows("Shopping list"));
    root->pop();
    settle();

    chat->conversationWith(5);
    // The same own line with server id 40 that became a card in Yourself, so only the chat
    // differs.
    chat->addLine("u5", voice);
    ChatPageView* friendView = openPage(friendPage(5));
    // Lets the page finish first, since looking for no cards too early would pass on a page still
    // being built.
    settle();
    EXPECT_TRUE(friendView->findChildren<RecordingCard*>().isEmpty());
}

}  // namespace
}  // namespace testing
}  // namespace velto
