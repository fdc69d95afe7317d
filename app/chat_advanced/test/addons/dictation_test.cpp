// Dictation: the words go after the composer's text with one blank between, and a recogniser
// without its model says so instead of listening.
#include "chat_advanced/src/addons/dictation.h"
#include "chat_ui/test/page/chat_page_fixture.h"
#include "live_transcriber/src/live_transcriber.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"
#include "transcriber/src/english_model.h"
#include "tests/support/spoken_sound.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace velto {
namespace {

// dictationBase adds a blank when the text is not empty and does not already end in white space:
// "Hello" becomes "Hello ", while "Hello\n" and "Hi  " stay as they are. Empty text stays empty,
// so the first dictated word does not begin with a blank.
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
    bool available() const override { return true; }
    // Keeps the callback for stop and drops the trouble callback, so this recogniser can never
    // report a failure. The listening state is set before changed() is emitted, so a listener that
    // asks at once sees the new state.
    void start(OnWords onWords, OnTrouble) override {
        onWords_ = std::move(onWords);
        listening_ = true;
        emit changed();
    }
    // A second call returns at the guard. The edit test relies on that, because it calls stop() at
    // the end of every case, even where the edit has already ended listening. The exchange leaves
    // onWords_ empty, so the callback is handed on once.
    void stop() override {
        if (!listening_) return;
        listening_ = false;
        finished(words_, std::exchange(onWords_, {}));
    }
    // Takes the whole utterance heard so far, not just the new words: the test says "the weather"
    // and then "the weather today", and the longer result replaces the shorter one in the box.
    void say(const QString& words) { heard(words); }
};

struct MemberEdit {
    const char* name;
    std::function<void(TextController&)> edit;  // on "Note: the weather", caret at its end
    QString text;                               // after three more results
    int caret;
    bool listening;
};

TEST(Dictation, WhatTheMemberTypesWhileItListensStaysAndTheCaretStaysWhereTheyPutIt) {
    // Replaces the whole text and sets the caret in one edit, as the box would report typing or
    // pasting. Text and caret are captured by value because the returned function runs long after
    // this call has ended.
    auto member = [](QString text, int caret) {
        return [text, caret](TextController& box) { box.edit({text, TextSelection::collapsed(caret)}); };
    };
    // "Note: the weather" has 17 characters and the later results add " today is cold", 14 more. A
    // caret at the end of the spoken words moves with them, 17 to 31. In "typed after" the words
    // go in before " thanks", so the caret moves from 24 to 38. A caret before or inside the
    // spoken words stays put, as with 3, 11 and 16. Emptying the box, by deleting or sending, ends
    // dictation.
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
        // Declared before the handle and the bar, so it is destroyed after them; locals go in
        // reverse order.
        ScriptedTranscriber transcriber;
        ChatHandle handle{"self", std::make_shared<TextController>(QStringLiteral("Note:")), {}, {}, [](const QString&) {}};
        ChatComposerBar bar;
        // There is no page here, so the bar is simply kept in a local variable. It stays alive
        // until the case ends.
        handle.setComposerBar = [&bar](ChatComposerBar shown) { bar = std::move(shown); };
        waitForTask(dictateMessage(nullptr, handle, transcriber));
        ASSERT_TRUE(transcriber.listening());
        TextController& box = *handle.composerText;
        transcriber.say("the weather");
        ASSERT_EQ(box.text(), "Note: the weather");
        // The base "Note: " has 6 characters and "the weather" 11, which puts the caret at 17. The
        // edits in the table start from this state.
        EXPECT_EQ(box.selection(), TextSelection::collapsed(17));
        c.edit(box);
        // The results keep coming even in the two cases that end listening; a late result must not
        // fill the emptied box again.
        for (const char* words : {"the weather today", "the weather today is", "the weather today is cold"})
            transcriber.say(words);
        EXPECT_EQ(box.text(), c.text);
        EXPECT_EQ(box.selection(), TextSelection::collapsed(c.caret));
        EXPECT_EQ(transcriber.listening(), c.listening);
        // The end of listening hands over the last words once more through finished. The text must
        // be the same afterwards, with nothing typed twice and the member's edits kept.
        transcriber.stop();
        EXPECT_EQ(box.text(), c.text);
    }
}

TEST(Dictation, WithoutTheModelItSaysSoAndDoesNotListen) {
    QTemporaryDir empty;
    // The path lies in a fresh temporary folder and nothing creates it, so no model can be found
    // there.
    LiveTranscriber transcriber([&empty] { return empty.filePath("no-model"); });
    QStringList said;
    ChatHandle handle{"self", std::make_shared<TextController>(QStringLiteral("Hello")), {}, {}, [&said](const QString& text) { said << text; }};
    bool barShown = false;
    // The flag follows the latest call: a real bar makes it true, an empty one that clears the bar
    // makes it false.
    handle.setComposerBar = [&barShown](ChatComposerBar bar) { barShown = bool(bar); };
    // The first time the bar shows while the model would load; then it says why it cannot listen.
    waitForTask(dictateMessage(nullptr, handle, transcriber));
    // The bar is still up when the task returns, because the failed load is reported later. That
    // is why the next step waits for the message, for up to five seconds.
    EXPECT_TRUE(barShown);
    ASSERT_TRUE(QTest::qWaitFor([&said] { return !said.isEmpty(); }, 5000));
    const QString noRecogniser{"Voice typing needs the phone's speech recogniser, which isn't available here. You can "
                               "still record a voice note."};
    EXPECT_EQ(said, QStringList{noRecogniser});
    EXPECT_FALSE(transcriber.listening());
    // Once known, at once and without the bar.
    barShown = false;
    waitForTask(dictateMessage(nullptr, handle, transcriber));
    // No wait is needed this time: the message is already there when the task ends.
    EXPECT_EQ(said, (QStringList{noRecogniser, noRecogniser}));
    EXPECT_FALSE(barShown);
    // The text is still "Hello" and not "Hello ", so the joining blank is not written before there
    // are words to follow it.
    EXPECT_EQ(handle.composerText->text(), "Hello");
    const ChatComposerTool tool = dictateTool();
    EXPECT_EQ(tool.label, "Dictate");
    EXPECT_EQ(tool.hint, "Dictate a message");
}

TEST(Dictation, WhileARecordingWritesLiveWordsDictationIsBusy) {
    LiveTranscriber transcriber(&EnglishModel::folder);
    // A running recording holds the recogniser, which is the state under test, so the test stops
    // here if it cannot begin. It needs the English model in its folder.
    ASSERT_TRUE(waitForTask(transcriber.beginRecording({})));
    QStringList said;
    ChatHandle handle{"self", std::make_shared<TextController>(QStringLiteral("Hello")), {}, {}, [&said](const QString& text) { said << text; }};
    bool barShown = false;
    handle.setComposerBar = [&barShown](ChatComposerBar bar) { barShown = bool(bar); };
    waitForTask(dictateMessage(nullptr, handle, transcriber));
    EXPECT_EQ(said, QStringList{"Voice typing is busy while a voice note records."});
    EXPECT_FALSE(barShown);
    // listening() speaks of dictation alone; it stays false although a recording is running on the
    // same transcriber.
    EXPECT_FALSE(transcriber.listening());
    transcriber.cancelRecording();
}

class DictationPageTest : public testing::ChatPageTest {};

// On a chat page the composer keeps the keyboard while dictation listens, and "Stop" is reached
// from it with Tab.
TEST_F(DictationPageTest, TheComposerKeepsTheKeyboardAndStopIsReachedWithTab) {
    ChatPageView* view = openPage(friendPage(42));
    ChatHandle handle = view->handle();
    ScreenProbe probe(root.get());
    QWidget* box = probe.widget("Message", QAccessible::EditableText);
    ASSERT_TRUE(box);
    box->setFocus();
    // A local of the test, so it is destroyed while the fixture's page still stands. The test
    // therefore waits at its end until the bar is gone.
    ScriptedTranscriber transcriber;
    waitForTask(dictateMessage(view, handle, transcriber));
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Stop", QAccessible::Button) != nullptr; }));
    EXPECT_EQ(root->window()->focusWidget(), box) << "the box keeps the focus";
    QTest::keyClicks(box, "Hi");
    EXPECT_EQ(handle.composerText->text(), "Hi");
    QWidget* stop = probe.widget("Stop", QAccessible::Button);
    // The focused widget is read anew each round because Tab moves it. The limit of 12 ends the
    // loop when Stop is not in the tab order, and the check below then fails instead of the test
    // hanging.
    for (int tab = 0; tab < 12 && root->window()->focusWidget() != stop; ++tab)
        QTest::keyClick(root->window()->focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(root->window()->focusWidget(), stop) << "Stop is on the way of Tab";
    QTest::keyClick(stop, Qt::Key_Space);
    EXPECT_FALSE(transcriber.listening());
    // The bar goes before the recogniser it shows.
    EXPECT_TRUE(probe.waitFor([&] { return probe.find("Stop", QAccessible::Button) == nullptr; }));
}

// Real speech from the private PulseAudio source through the on-device English model: what is
// heard is typed after the composer's text, and the tool pressed again stops listening.
TEST(DictationUnderPulseAudio, SpokenWordsAreTypedAfterTheComposersText) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    LiveTranscriber transcriber(&EnglishModel::folder);
    QStringList said;
    ChatHandle handle{"self", std::make_shared<TextController>(QStringLiteral("Note:")), {}, {},
                      [&said](const QString& text) { said << text; }};
    ChatComposerBar bar;
    handle.setComposerBar = [&bar](ChatComposerBar shown) { bar = std::move(shown); };
    waitForTask(dictateMessage(nullptr, handle, transcriber));
    ASSERT_TRUE(transcriber.listening()) << said.join(' ').toStdString();
    ASSERT_TRUE(bar);

    // Real speech takes real time: the sentence repeats until its first key word is heard.
    EXPECT_TRUE(QTest::qWaitFor([&handle] { return handle.composerText->text().contains(QStringLiteral("weather"), Qt::CaseInsensitive); },
                    120000));
    // The same call starts or stops, depending on whether the transcriber is already listening.
    waitForTask(dictateMessage(nullptr, handle, transcriber));  // the tool again: it stops at once
    EXPECT_FALSE(transcriber.listening());
    const QString typed = handle.composerText->text();
    EXPECT_TRUE(typed.startsWith(QStringLiteral("Note: "))) << typed.toStdString();
    // mid(6) cuts off "Note: ", which is 6 characters, so that just the dictated part is searched.
    // An empty list means that no expected word is missing.
    EXPECT_EQ(testing::missingWords(typed.mid(6), {QStringLiteral("weather")}), QStringList()) << typed.toStdString();
    EXPECT_TRUE(said.isEmpty());
}

}  // namespace
}  // namespace velto
