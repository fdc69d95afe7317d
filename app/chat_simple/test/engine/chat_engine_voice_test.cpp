/*
 * Checks the sending of voice notes and places. Voice notes go to the local service, where the
 * uploaded form can be read back: the sound travels sealed and its real type sits in a reference
 * in the body. Places go through the fake service, which counts how often a location is asked for.
 * Both fixtures open the chat "u5" and record the files that the engine reports as sent.
 */
#include "chat_simple/test/engine/chat_engine_fixture.h"

#include "chat_simple/src/models/locked_media.h"
#include "routes/message_store.h"

using namespace velto;
using namespace velto::testing;

namespace {

template <typename Base>
class VoiceFixture : public Base {
protected:
    void SetUp() override {
        chat = this->makeEngine();
        chat->conversationWith(5);
        // The listener is handed each sent file; tests use the record to see what the engine gives
        // out on its own side.
        chat->sentFileListeners.push_back([this](const SentFile& file) { sent.push_back(file); });
    }
    std::unique_ptr<VeltoChat> chat;
    std::vector<SentFile> sent;
};

// Places on the fake service and the virtual clock.
using ChatVoiceTest = VoiceFixture<ChatEngineFakeTest>;
// A voice note as it is uploaded to the local service.
using ChatVoiceServiceTest = VoiceFixture<ChatEngineTest>;

}  // namespace

TEST(ChatVoice, SoundMimeFollowsTheEnding) {
    // "voice" has no ending and falls back to audio/mp4, and "A.OPUS" shows that case does not
    // matter.
    const std::vector<std::pair<QString, QString>> cases{
        {"voice-note.m4a", "audio/mp4"}, {"voice", "audio/mp4"},   {"A.OPUS", "audio/ogg"},
        {"b.webm", "audio/webm"},        {"c.wav", "audio/wav"},   {"d.mp3", "audio/mpeg"},
    };
    for (const auto& [name, mime] : cases) EXPECT_EQ(VoiceAndLocations::soundMime(name), mime) << name.toStdString();
}

TEST_F(ChatVoiceServiceTest, VoiceNoteIsSealedUnderItsTitleAndItsLineComesFromTheService) {
    const QString title = QString(150, QLatin1Char('x'));
    // Counted before sending, to show afterwards that the engine adds no line itself.
    const int lines = int(chat->conversation("u5")->lines().size());
    const qint64 id = waitForTask(chat->voiceAndLocations().sendVoiceNote("u5", "the sound", "voice.ogg", 4, title, "listen"));
    ASSERT_GT(id, 0);
    const auto form = lastForm();
    // The upload has a neutral file name. The name "voice.ogg" is not passed on, and the type
    // derived from it is found only in the reference.
    EXPECT_EQ(form["audio"].fileName, "locked.bin");
    // The title of 150 characters is cut to 100 before it is sent.
    EXPECT_EQ(form["title"].value, QByteArray(100, 'x'));
    EXPECT_EQ(form["seconds"].value, "4");
    // The first ten characters of the body stand before the reference and have to be skipped for
    // it to parse.
    const auto reference = LockedMedia::parse(QString::fromUtf8(form["body"].value).mid(10));
    ASSERT_TRUE(reference);
    EXPECT_EQ(reference->kind, "audio");
    EXPECT_EQ(reference->mime, "audio/ogg");
    EXPECT_EQ(reference->text, "listen");
    EXPECT_EQ(int(chat->conversation("u5")->lines().size()), lines);  // no line of its own
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].voiceNote);
    // The listener gets the sound as it was given, not in its sealed form.
    EXPECT_EQ(sent[0].bytes, QByteArray("the sound"));

    waitForTask(chat->voiceAndLocations().sendVoiceNote("u5", "again", "voice.m4a", std::nullopt, "   ", ""));
    // A title of blanks leaves the field out of the form instead of sending it empty.
    EXPECT_FALSE(lastForm().contains("title"));
}

TEST_F(ChatVoiceServiceTest, TriesOfOneNoteUnderItsClientIdLeaveOneMessage) {
    // Counts what the service stored, so a repeated try shows as a second message even if the
    // engine returned the same id.
    const auto notesTo5 = [&] {
        int count = 0;
        for (const Json& message : messagestore::messages(service))
            count += json::integerOr(message, "toUserId") == 5 && message.contains("audio");
        return count;
    };
    // A caller trying one note again, as after an answer lost on its way back.
    const qint64 first = waitForTask(chat->voiceAndLocations().sendVoiceNote("u5", "sound", "v.mp3", 2, "", "", {}, "note-1"));
    // The same client id lets the service recognise the note and answer with the first message's
    // id.
    const qint64 again = waitForTask(chat->voiceAndLocations().sendVoiceNote("u5", "sound", "v.mp3", 2, "", "", {}, "note-1"));
    EXPECT_GT(first, 0);
    EXPECT_EQ(again, first);
    EXPECT_EQ(lastForm()["clientId"].value, "note-1");
    EXPECT_EQ(notesTo5(), 1);

    // Without an id, every call is a note of its own.
    waitForTask(chat->voiceAndLocations().sendVoiceNote("u5", "sound", "v.mp3", 2, "", ""));
    const QByteArray firstId = lastForm()["clientId"].value;
    waitForTask(chat->voiceAndLocations().sendVoiceNote("u5", "sound", "v.mp3", 2, "", ""));
    // With no id given, each call makes a fresh one. The count goes from 1 to 3, as neither call
    // is merged with another.
    EXPECT_NE(lastForm()["clientId"].value, firstId);
    EXPECT_NE(firstId, "note-1");
    EXPECT_EQ(notesTo5(), 3);
}

TEST_F(ChatVoiceTest, PlacesAreSentAndLiveOnesRereadWithheldLocations) {
    // A held line whose live location is withheld; the fake has its coordinates ready, so a
    // re-read can succeed.
    ChatLine withheld = lineOf("r40", 1, 40);
    ChatLocation hidden;
    hidden.withheld = true;
    hidden.liveMinutes = 30;
    withheld.location = hidden;
    putLines(*chat, "u5", {withheld});
    fake.locations[40] = Json{{"latitude", 1.5}, {"longitude", 2.5}, {"live", true}};
    const auto rereads = [&] {
        int times = 0;
        for (const auto& call : fake.callsTo("location")) times += json::integerOr(call.args, "id") == 40;
        return times;
    };

    const auto place = waitForTask(chat->voiceAndLocations().sendLocation("u5", 51.5, -0.1, 12.6, "here I am"));
    ASSERT_TRUE(place && place->location);
    EXPECT_EQ(place->text, "here I am");
    EXPECT_DOUBLE_EQ(place->location->latitude, 51.5);
    EXPECT_EQ(rereads(), 0);
    // The accuracy is rounded to a whole number, 12.6 to 13, before it is sent.
    EXPECT_EQ(lastCall("sendLocation")["location"], (Json{{"latitude", 51.5}, {"longitude", -0.1}, {"accuracy", 13}}));

    const auto live = waitForTask(chat->voiceAndLocations().sendLocation("u5", 51.5, -0.1, std::nullopt, "", 15));
    ASSERT_TRUE(live);
    // Sharing a live location is what triggers the re-read of the withheld one, once; the single
    // place above left the count at 0.
    EXPECT_EQ(rereads(), 1);

    chat->here();
    const auto local = waitForTask(chat->voiceAndLocations().sendLocation("here", 1, 2, 12.6));
    // In the chat of this device the place gets a negative server id, as the service never sees
    // it, and is rounded the same way.
    EXPECT_LT(local->serverId, 0);
    EXPECT_EQ(local->location->accuracy, 13);
    // An unknown chat gives no line and does not throw.
    EXPECT_FALSE(waitForTask(chat->voiceAndLocations().sendLocation("u99", 1, 2, std::nullopt)));

    // A single place is never re-read.
    EXPECT_EQ(waitForTask(chat->voiceAndLocations().freshLocation("u5", *place)), *place->location);
}
