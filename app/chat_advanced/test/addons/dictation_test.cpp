// Dictation: the words go after the composer's text with one blank between, and a recogniser
// without its model says so instead of listening.
#include "chat_advanced/src/addons/dictation.h"
#include "live_transcriber/src/live_transcriber.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(Dictation, TheWordsFollowTheComposersTextAfterOneBlank) {
    const std::vector<std::pair<QString, QString>> cases{
        {"Hello", "Hello "}, {"Hello ", "Hello "}, {"Hello\n", "Hello\n"}, {"", ""}, {"Hi  ", "Hi  "}};
    for (const auto& [text, base] : cases) EXPECT_EQ(dictationBase(text), base) << text.toStdString();
    EXPECT_EQ(dictationBase("Hello") + "how are you", "Hello how are you");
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

}  // namespace
}  // namespace velto
