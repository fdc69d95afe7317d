// The seam's activity gate, its handles and the name of a recorded video note.
#include "chat_simple/src/synced/chat_style.h"
#include "chat_ui/src/extensions/velto_chat_extensions.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"

#include <QRegularExpression>
#include <gtest/gtest.h>
#include <stdexcept>

namespace velto {
namespace {

// Fills the static extension hooks and reads them back through the getters that ask which chat
// interface is in use, so one set of lists is seen both hidden and offered. The handle tests build
// a ChatHandle with no chat behind it and check which parts are there, and that a derived handle
// swaps one callback while sharing the text. The last test awaits the name given to a video
// recording while its length is unknown, fails to be read, or is measured. The hooks outlive a
// single test, so a test that changes them restores them on leaving.
ChatRun doesNothing() {
    return [](QWidget*, const ChatHandle&) -> QCoro::Task<> { co_return; };
}

TEST(ChatExtensions, TheSimpleInterfaceLeavesOnlyTheUngatedLists) {
    ScopedRestore scope(VeltoChatExtensions::hooks);
    ScopedRestore style(ChatStyle::hooks);
    ChatComposerTool tool{"mic", "Record", doesNothing(), "Voice"};
    VeltoChatExtensions::hooks.composerTools = {tool};
    VeltoChatExtensions::hooks.messageActions = {ChatMessageAction{"reply", "Reply full screen"}};
    VeltoChatExtensions::hooks.settingsCards = {[](QWidget*, const QString&) -> QWidget* { return nullptr; }};
    VeltoChatExtensions::hooks.chatMenuItems = {ChatMenuItem{"call", "Call"}};
    VeltoChatExtensions::hooks.barActions = {ChatMenuItem{"call", "Call"}};
    VeltoChatExtensions::hooks.sendOptions = {ChatSendOption{"schedule", "Send later"}};
    VeltoChatExtensions::hooks.addOptions = {ChatSendOption{"contacts", "Contact"}};
    VeltoChatExtensions::hooks.lineCards = {[](QWidget*, const ChatHandle&, const ChatLine&) -> QWidget* { return nullptr; }};
    VeltoChatExtensions::hooks.attachTool = tool;
    VeltoChatExtensions::hooks.photosTool = tool;
    VeltoChatExtensions::hooks.recentMediaRows = [](QWidget*, const ChatHandle&, auto) -> QWidget* { return nullptr; };

    // Starts from empty style hooks, so no interface forced earlier can decide the checks that
    // follow.
    ScopedRestore unforced(ChatStyle::hooks, {});
    ASSERT_FALSE(ChatStyle::instance().advanced()) << "a fresh member uses the simple interface";
    EXPECT_FALSE(VeltoChatExtensions::active());
    EXPECT_TRUE(VeltoChatExtensions::activeComposerTools().empty());
    EXPECT_TRUE(VeltoChatExtensions::activeMessageActions().empty());
    EXPECT_TRUE(VeltoChatExtensions::activeSettingsCards().empty());
    EXPECT_TRUE(VeltoChatExtensions::activeChatMenuItems().empty());
    EXPECT_TRUE(VeltoChatExtensions::activeBarActions().empty());
    EXPECT_TRUE(VeltoChatExtensions::activeSendOptions().empty());
    EXPECT_FALSE(VeltoChatExtensions::activeAttach());
    EXPECT_FALSE(VeltoChatExtensions::activePickPhotos());
    EXPECT_FALSE(VeltoChatExtensions::activeRecentMedia());
    // These two lists are read straight from the hooks: they have no part in the gate and keep
    // their one entry in the simple interface.
    EXPECT_EQ(VeltoChatExtensions::hooks.addOptions.size(), 1u);
    EXPECT_EQ(VeltoChatExtensions::hooks.lineCards.size(), 1u);

    // The forced interface decides over the member's, and the gate is asked anew each time.
    ChatStyle::hooks.forced = ChatInterface::advanced;
    // Nothing is filled in again here: the gate hides the lists when they are read and leaves what
    // is stored, so the same tool comes back.
    EXPECT_EQ(VeltoChatExtensions::activeComposerTools().size(), 1u);
    EXPECT_TRUE(VeltoChatExtensions::activeAttach());
    EXPECT_TRUE(VeltoChatExtensions::activeRecentMedia());
    ChatStyle::hooks.forced = ChatInterface::simple;
    EXPECT_TRUE(VeltoChatExtensions::activeBarActions().empty());
}

TEST(ChatExtensions, AnItemIsOfferedUnlessItsTestSaysNo) {
    const ChatHandle handle = ChatHandle::outsideChat("u1", nullptr);
    ChatMenuItem always{"call", "Call"};
    // The last field is the item's own test. Left out, as in the item above, it counts as a yes.
    ChatMenuItem never{"call", "Call", std::nullopt, [](const ChatHandle&) { return false; }};
    EXPECT_TRUE(always.offered(handle));
    EXPECT_FALSE(never.offered(handle));
}

TEST(ChatHandle, ADerivedComposerBarLeavesTheOriginalAlone) {
    int pageBars = 0;
    int editorBars = 0;
    ChatHandle page = ChatHandle::outsideChat("u5", nullptr);
    page.setComposerBar = [&](ChatComposerBar) { ++pageBars; };
    // The derived handle carries its own bar callback. The call below must raise editorBars to 1
    // and leave pageBars at 0.
    const ChatHandle editor = page.withComposerBar([&](ChatComposerBar) { ++editorBars; });
    editor.setComposerBar({});
    EXPECT_EQ(editorBars, 1);
    EXPECT_EQ(pageBars, 0);
    EXPECT_EQ(editor.key, "u5");
    // Compares the text objects themselves, not their words, so typing through one handle shows in
    // the other.
    EXPECT_EQ(editor.composerText, page.composerText) << "both edit the same text";
}

TEST(ChatHandle, OneMadeOutsideAChatHasNoneOfTheOptionalParts) {
    const ChatHandle handle = ChatHandle::outsideChat("u5", nullptr);
    ASSERT_TRUE(handle.composerText);
    EXPECT_TRUE(handle.composerText->text().isEmpty());
    EXPECT_FALSE(handle.replyingTo);
    EXPECT_FALSE(handle.thread);
    EXPECT_FALSE(handle.startVideoMessage);
    EXPECT_EQ(handle.composer, nullptr);
    // These calls have nothing to expect: the test holds if they return without throwing when
    // there is no chat to act on.
    handle.startReply(ChatLine{}, QString());
    handle.jumpTo(ChatLine{});
    handle.say("nobody sees this");
}

TEST(ChatExtensions, AVideoNoteAlwaysGetsAUsableName) {
    ScopedRestore scope(VeltoChatExtensions::hooks);
    VirtualTime time;
    // Anchored at both ends, so a name with a length part such as "-12s" does not match.
    const QRegularExpression plain("^video-message-\\d+\\.mp4$");
    EXPECT_TRUE(plain.match(waitForTask(VeltoChatExtensions::videoMessageName("v"))).hasMatch());

    VeltoChatExtensions::hooks.videoLength = [](QByteArray, QString) -> QCoro::Task<std::optional<double>> {
        // The co_return below is not reached, but it makes the lambda a coroutine, so the
        // exception travels through the awaited task instead of leaving the call itself.
        throw std::runtime_error("no ffprobe");
        co_return std::nullopt;
    };
    EXPECT_TRUE(plain.match(waitForTask(VeltoChatExtensions::videoMessageName("v"))).hasMatch());

    QString askedFor;
    VeltoChatExtensions::hooks.videoLength = [&](QByteArray, QString extension) -> QCoro::Task<std::optional<double>> {
        askedFor = extension;
        // 12.4 seconds must appear in the name as the whole number 12.
        co_return 12.4;
    };
    const QString measured = waitForTask(VeltoChatExtensions::videoMessageName("v"));
    EXPECT_TRUE(QRegularExpression("^video-message-\\d+-12s\\.mp4$").match(measured).hasMatch()) << measured.toStdString();
    // The hook is given the extension without its dot.
    EXPECT_EQ(askedFor, "mp4");
}

}  // namespace
}  // namespace velto
