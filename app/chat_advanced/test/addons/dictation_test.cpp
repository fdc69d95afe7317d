// Dictation: the words go after the composer's text with one blank between, and a recogniser
// without its model says so instead of listening.
#include "chat_advanced/src/addons/dictation.h"
#include "live_transcriber/src/live_transcriber.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/english_model.h"
#include "tests/support/spoken_sound.h"

#include <QDeadlineTimer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(Dictation, TheWordsFollowTheComposersTextAfterOneBlank) {
    const std::vector<std::pair<QString, QString>> cases{
        {"Hello", "Hello "}, {"Hello ", "Hello "}, {"Hello\n", "Hello\n"}, {"", ""}, {"Hi  ", "Hi  "}};
    for (const auto& [text, base] : cases) EXPECT_EQ(dictationBase(text), base) << text.toStdString();
    EXPECT_EQ(dictationBase("Hello") + "how are you", "Hello how are you");
}

// A recogniser whose results the test gives.
class ScriptedTranscriber : public LiveTranscriber {
public:
    ScriptedTranscriber() : LiveTranscriber([] { return QString(); }) {}
    bool available() override { return true; }
    bool start(OnWords onWords) override {
        onWords_ = std::move(onWords);
        listening_ = true;
        emit changed();
        return true;
    }
    void stop() override {
        if (!listening_) return;
        listening_ = false;
        heard(words_, true);
        onWords_ = {};
        emit changed();
    }
    void say(const QString& words) { heard(words, false); }
};

struct MemberEdit {
    const char* name;
    std::function<void(TextController&)> edit;  // on "Note: the weather", caret at its end
    QString text;                               // after three more results
    int caret;
    bool listening;
};

TEST(Dictation, WhatTheMemberTypesWhileItListensStaysAndTheCaretStaysWhereTheyPutIt) {
    auto member = [](QString text, int caret) {
        return [text, caret](TextController& box) { box.edit({text, TextSelection::collapsed(caret)}); };
    };
    const std::vector<MemberEdit> cases{
        {"nothing", [](TextController&) {}, "Note: the weather today is cold", 31, true},
        {"typed before", member("Hi Note: the weather", 3), "Hi Note: the weather today is cold", 3, true},
        {"typed inside", member("Note: the Weather", 11), "Note: the Weather today is cold", 11, true},
        {"typed after", member("Note: the weather thanks", 24), "Note: the weather today is cold thanks", 38, true},
        {"pasted inside", member("Note: the sunny weather", 16), "Note: the sunny weather today is cold", 16, true},
        {"select-all delete", member("", 0), "", 0, false},
        {"sent", [](TextController& box) { box.clear(); }, "", 0, false},
    };
    for (const MemberEdit& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedTranscriber transcriber;
        ChatHandle handle{"self", std::make_shared<TextController>(QStringLiteral("Note:")), {}, {}, [](const QString&) {}};
        ChatComposerBar bar;
        handle.setComposerBar = [&bar](ChatComposerBar shown) { bar = std::move(shown); };
        waitForTask(dictateMessage(nullptr, handle, transcriber));
        ASSERT_TRUE(transcriber.listening());
        TextController& box = *handle.composerText;
        transcriber.say("the weather");
        ASSERT_EQ(box.text(), "Note: the weather");
        EXPECT_EQ(box.selection(), TextSelection::collapsed(17));
        c.edit(box);
        for (const char* words : {"the weather today", "the weather today is", "the weather today is cold"})
            transcriber.say(words);
        EXPECT_EQ(box.text(), c.text);
        EXPECT_EQ(box.selection(), TextSelection::collapsed(c.caret));
        EXPECT_EQ(transcriber.listening(), c.listening);
        transcriber.stop();
        EXPECT_EQ(box.text(), c.text);
    }
}

TEST(Dictation, WithoutTheModelItSaysSoAndDoesNotListen) {
    QTemporaryDir empty;
    LiveTranscriber transcriber([&empty] { return empty.filePath("no-model"); });
    QStringList said;
    ChatHandle handle{"self", std::make_shared<TextController>(QStringLiteral("Hello")), {}, {}, [&said](const QString& text) { said << text; }};
    bool barShown = false;
    handle.setComposerBar = [&barShown](ChatComposerBar bar) { barShown = bool(bar); };
    waitForTask(dictateMessage(nullptr, handle, transcriber));
    EXPECT_EQ(said, QStringList{"Voice typing needs the phone's speech recogniser, which isn't available here. You can still "
                                "record a voice note."});
    EXPECT_FALSE(transcriber.listening());
    EXPECT_FALSE(barShown);
    EXPECT_EQ(handle.composerText->text(), "Hello");
    const ChatComposerTool tool = dictateTool();
    EXPECT_EQ(tool.label, "Dictate");
    EXPECT_EQ(tool.hint, "Dictate a message");
}

// Real speech from the private PulseAudio source through the on-device English model: what is
// heard is typed after the composer's text, and the tool pressed again stops listening.
TEST(DictationUnderPulseAudio, SpokenWordsAreTypedAfterTheComposersText) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    LiveTranscriber transcriber(&EnglishModel::folder);
    ASSERT_TRUE(transcriber.available());
    QStringList said;
    ChatHandle handle{"self", std::make_shared<TextController>(QStringLiteral("Note:")), {}, {},
                      [&said](const QString& text) { said << text; }};
    ChatComposerBar bar;
    handle.setComposerBar = [&bar](ChatComposerBar shown) { bar = std::move(shown); };
    waitForTask(dictateMessage(nullptr, handle, transcriber));
    ASSERT_TRUE(transcriber.listening()) << said.join(' ').toStdString();
    ASSERT_TRUE(bar);

    // Real speech takes real time: the sentence repeats until its first key word is heard.
    const QDeadlineTimer patience(std::chrono::minutes(2));
    while (!handle.composerText->text().contains(QStringLiteral("weather"), Qt::CaseInsensitive) && !patience.hasExpired())
        QTest::qWait(100);
    waitForTask(dictateMessage(nullptr, handle, transcriber));  // the tool again: it stops
    EXPECT_FALSE(transcriber.listening());
    const QString typed = handle.composerText->text();
    EXPECT_TRUE(typed.startsWith(QStringLiteral("Note: "))) << typed.toStdString();
    EXPECT_EQ(testing::missingWords(typed.mid(6), {QStringLiteral("weather")}), QStringList()) << typed.toStdString();
    EXPECT_TRUE(said.isEmpty());
}

}  // namespace
}  // namespace velto
