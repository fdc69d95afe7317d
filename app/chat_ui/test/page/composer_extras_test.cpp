// The composer's extras: which bar items show, the reaction-video sheet, the recording
// question, the Undo and Redo row, and the candid-back-camera setting.
#include "chat_page_fixture.h"

#include "chat_ui/src/chat_bar/chat_bar_choice.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "chat_ui/src/page/composer/selfie_mode_banner.h"
#include "chat_ui/src/page/composer/undo_redo_entry.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/text/velto_text_history.h"

namespace velto::testing {
namespace {

// Live location starts off the bar and must be named in the shown list, while other items start on
// it and must be named in the hidden list. Tray entries such as Poke follow the shown list too.
TEST_F(ChatPageTest, TheBarShowsLiveLocationOnlyOncePutThereAndOthersUntilTakenOff) {
    ChatBarChoice choice(prefs);
    const ChatMenuItem live{"share_location", "Live location"};
    const ChatMenuItem call{"call", "Call"};
    EXPECT_FALSE(choice.shows(live));
    EXPECT_TRUE(choice.shows(call));
    EXPECT_FALSE(choice.showsTray("Poke"));
    // One signal is expected for each of the two lists written. The same choice object then
    // answers differently, so it follows the preferences after it has been made.
    int told = 0;
    QObject::connect(&choice, &Listenable::changed, [&] { ++told; });
    prefs.setTextList(ChatBarChoice::shownKey, {"Live location", "Poke"});
    prefs.setTextList(ChatBarChoice::hiddenKey, {"Call"});
    EXPECT_TRUE(choice.shows(live));
    EXPECT_FALSE(choice.shows(call));
    EXPECT_TRUE(choice.showsTray("Poke"));
    EXPECT_EQ(told, 2);
}

class SelfieModesTest : public ChatPageTest {
protected:
    // recordNow is taken by value, so the coroutine keeps its own copy while the sheet is open.
    // closed turns true only after the sheet has ended, which is what the tests wait for.
    QCoro::Task<> openSheet(std::function<QCoro::Task<>()> recordNow) {
        co_await showSelfieModes(root.get(), &composer, recordNow);
        closed = true;
    }

    // A composer of its own, with no page behind it, so the modes can be read directly.
    ChatComposerState composer;
    bool closed = false;
};

// No showPictureReaction hook is set here, and without it neither the reaction row nor the record
// row may be offered, even though a recorder is given.
TEST_F(SelfieModesTest, WithoutReactionsOnlyOffIsOffered) {
    startTask("sheet", openSheet([]() -> QCoro::Task<> { co_return; }));
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Off"); }));
    EXPECT_FALSE(probe.shows("Record a video message"));
    EXPECT_FALSE(probe.shows("They're filmed while they watch what you send"));
}

TEST_F(SelfieModesTest, RecordingNowTurnsTheReactionModeOnFirst) {
    // Being set is enough to make the sheet offer the reaction rows, so it gives back no reaction.
    VeltoChatHooks::hooks.showPictureReaction = [](QWidget*, std::vector<ReactionMedia>) -> QCoro::Task<std::optional<SelfieReaction>> {
        co_return std::nullopt;
    };
    // Starts empty so that a recorder that never ran can be told from one that ran with the
    // reaction mode off.
    std::optional<bool> mediaWhenRecording;
    startTask("sheet", openSheet([&]() -> QCoro::Task<> {
        mediaWhenRecording = composer.media();
        co_return;
    }));
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Record a video message"); }));
    // A row's subtitle is its description.
    const auto subtitleOf = [&](const QString& title) {
        QAccessibleInterface* row = probe.find(title, QAccessible::Button);
        return row ? row->text(QAccessible::Description) : QString();
    };
    EXPECT_EQ(subtitleOf("Request Reaction Video"), QString("They're filmed while they watch what you send"));
    EXPECT_EQ(subtitleOf("Record a video message"), QString("They're filmed while they watch it"));
    probe.click("Record a video message");
    ASSERT_TRUE(probe.waitFor([&] { return closed; }));
    // The value was read inside the recorder, so true proves that the mode was turned on before
    // recording began and not after it.
    EXPECT_EQ(mediaWhenRecording, true);
    const std::optional<SelfieModeBanner> banner = SelfieModeBanner::of(composer);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->text, QString("Reaction video on: they're filmed while they watch what you send"));

    // With the picture selfie on, choosing "Off" turns it off.
    composer.setSelfie(true);
    // closed is still true from the first sheet and would end the next wait at once.
    closed = false;
    // The empty braces make an empty std::function, which stands for a caller that cannot record.
    startTask("sheet", openSheet({}));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Off"); }));
    EXPECT_FALSE(probe.shows("Record a video message")) << "no recorder given, no record row";
    probe.click("Off");
    ASSERT_TRUE(probe.waitFor([&] { return closed; }));
    EXPECT_EQ(composer.selfieMode(), SelfieMode::off);
}

TEST_F(ChatPageTest, TheRecordingQuestionIsYesOnlyForRecord) {
    std::optional<bool> answer;
    // The lambda is a coroutine that uses its captures after it has been suspended, so it is kept
    // in a variable that outlives both questions instead of being called as a temporary.
    const auto ask = [&](bool video) -> QCoro::Task<> { answer = co_await confirmRecording(root.get(), "Mira", video); };
    startTask("ask", ask(true));
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Record a video message for Mira?"); }));
    EXPECT_TRUE(probe.shows("A 1-second timer, then it records you."));
    probe.click("Record");
    ASSERT_TRUE(probe.waitFor([&] { return answer.has_value(); }));
    EXPECT_TRUE(*answer);

    // Emptied so that the next wait is for the second answer and not satisfied by the first.
    answer.reset();
    startTask("ask", ask(false));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Record a voice note for Mira?"); }));
    probe.press(Qt::Key_Escape);
    ASSERT_TRUE(probe.waitFor([&] { return answer.has_value(); }));
    EXPECT_FALSE(*answer) << "a dismissed question counts as Cancel";
}

// The buttons follow the history, which follows the text controller. They are built in that order,
// so on the way out the entry goes first and the text last.
TEST_F(ChatPageTest, UndoLightsUpAfterTheFirstEditAndRedoRestores) {
    TextController text;
    VeltoTextHistory history;
    history.attach(&text);
    UndoRedoEntry entry(&history);
    entry.show();
    EXPECT_FALSE(entry.undoButton()->isEnabled());
    EXPECT_FALSE(entry.redoButton()->isEnabled());
    // edit() carries text and selection together, the 5 being the cursor after "hello". One such
    // edit makes one step, so a single Undo leads back to the empty text.
    text.edit({"hello", TextSelection::collapsed(5)});
    EXPECT_TRUE(entry.undoButton()->isEnabled());
    ScreenProbe probe(&entry);
    probe.click("Undo");
    EXPECT_EQ(text.text(), "");
    EXPECT_TRUE(entry.redoButton()->isEnabled());
    probe.click("Redo");
    EXPECT_EQ(text.text(), "hello");
}

TEST_F(ChatPageTest, TheCandidBackCameraFollowsItsSetting) {
    // Set to false first, so that true afterwards can only come from loading the preference. The
    // value is reached through the class and outlives the test, hence the reset at the end.
    VeltoChatExtensions::candidBackCamera().setValue(false);
    prefs.setBool(candidBackCameraKey, true);
    loadCandidBackCamera(prefs);
    EXPECT_TRUE(VeltoChatExtensions::candidBackCamera().value());
    VeltoChatExtensions::candidBackCamera().setValue(false);
}

}  // namespace
}  // namespace velto::testing
