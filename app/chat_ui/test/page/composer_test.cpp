// The composer: its state's mode rules, a pasted picture, the words and banners of replies and
// edits, saving a draft aside, and the notices of groups the member cannot write in.
#include "chat_page_fixture.h"

#include "chat_simple/src/server/group_records.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_area.h"
#include "chat_ui/src/page/composer/chat_composer_box.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/composer_banners.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/text/paste_into.h"

#include <QPlainTextEdit>
#include <QSignalSpy>

namespace velto::testing {
namespace {

// The three switches are gathered into one value, so that a single comparison shows both the mode
// that is on and that the other two are off.
struct Modes {
    bool selfie, media, selfieVideo;
    bool operator==(const Modes&) const = default;
};

Modes modesOf(const ChatComposerState& composer) {
    return {composer.selfie(), composer.media(), composer.selfieVideo()};
}

TEST(ChatComposerState, AtMostOneSelfieModeIsOn) {
    ChatComposerState composer;
    QSignalSpy told(&composer, &Listenable::changed);
    composer.setSelfie(true);
    composer.setMedia(true);
    // Turning media on has to clear the selfie set just before it, which is why the expected value
    // has one true and not two.
    EXPECT_EQ(modesOf(composer), (Modes{false, true, false}));
    EXPECT_EQ(composer.selfieMode(), SelfieMode::media);
    composer.setSelfieMode(SelfieMode::video);
    EXPECT_EQ(modesOf(composer), (Modes{false, false, true}));
    composer.setSelfieMode(SelfieMode::off);
    EXPECT_EQ(modesOf(composer), (Modes{false, false, false}));

    // The spy has counted since the first change, so the signals of the mode switches are dropped
    // here and the zero below speaks only for the two calls that follow.
    told.clear();
    // Media went off with the mode above and secure was not touched, so both calls set the value
    // that is already held.
    composer.setMedia(false);
    composer.setSecure(false);
    EXPECT_EQ(told.count(), 0) << "an unchanged value tells nobody";
}

TEST(ChatComposerState, DroppedAndTakenFilesTellTheirCallbacks) {
    ChatComposerState composer;
    std::vector<bool> heard;
    PendingAttachment first{"a", "a.jpg"};
    // Only the first file carries a callback, so heard records what becomes of that file alone.
    // False means it was dropped without being sent.
    first.onSent = [&](bool sent) { heard.push_back(sent); };
    composer.attach({first, PendingAttachment{"b", "b.jpg"}});
    // The id is read back from the state, as the test sets none itself. It is kept before the
    // removal, because front() is b.jpg afterwards and the second detach would then drop the wrong
    // file.
    const quint64 firstId = composer.pending().front().id;
    composer.detach(firstId);
    composer.detach(firstId);
    EXPECT_EQ(heard, std::vector<bool>{false}) << "a second removal of the same file does nothing";
    ASSERT_EQ(composer.pending().size(), 1u);
    EXPECT_EQ(composer.pending().front().name, QStringLiteral("b.jpg"));
    // Taking hands the files to the caller and leaves the composer with none, so the same file
    // cannot be taken twice.
    const std::vector<PendingAttachment> taken = composer.takePending();
    EXPECT_EQ(taken.size(), 1u);
    EXPECT_TRUE(composer.pending().empty());
}

TEST(ReplyBannerWords, SayWhomTheReplyReaches) {
    ChatLine staff;
    staff.editExtras().audience = "staff";
    staff.text = "admins only";
    ChatLine plain;
    plain.text = "hello";
    ChatLine empty;
    struct Case {
        ChatLine line;
        ReplyBannerFacts facts;
        QString title;
        // An absent note differs from an empty one: the optional itself is compared below, so a
        // banner without a note must give nullopt and not "".
        std::optional<QString> note;
        QString words;
    };
    // The staff line reads "publicly" only when the last fact is true; with false it gets the
    // plain title and no note. With "pair" or "private" the title turns to "privately" and the
    // note names who sees the reply, even where the last fact is true. A line without text is
    // quoted as "Message".
    const std::vector<Case> cases{
        {plain, {"You", "", false, false}, "Replying to yourself", std::nullopt, "hello"},
        {plain, {"Ann", "", false, false}, "Replying to Ann", std::nullopt, "hello"},
        {staff, {"Ann", "", true, true}, "Replying publicly to Ann", "Everyone in the group sees their post and your reply",
         "admins only"},
        {staff, {"Ann", "", true, false}, "Replying to Ann", std::nullopt, "admins only"},
        {plain, {"Ann", "pair", true, false}, "Replying privately to Ann", "Only you two see it", "hello"},
        {plain, {"Ann", "private", true, true}, "Replying privately to Ann", "Only they and the admins see it", "hello"},
        {empty, {"Ann", "", false, false}, "Replying to Ann", std::nullopt, "Message"},
    };
    for (const Case& c : cases) {
        const ReplyBannerWords words = replyBannerWords(c.line, c.facts);
        EXPECT_EQ(words.title, c.title);
        EXPECT_EQ(words.note, c.note) << c.title.toStdString();
        EXPECT_EQ(words.words, c.words);
    }
}

TEST_F(ChatPageTest, ControlVPastesAPictureAsOneWaitingFile) {
    // This comes before the hook is replaced, as the hooks are shared by the whole process and a
    // fake left behind would reach the tests that run later.
    ScopedRestore pasteHooks(TextPaste::hooks);
    const QByteArray bytes("\x89PNG picture bytes");
    // The bytes are captured by copy and belong to the stored hook. The coroutine reads them
    // through that closure, so the hook must stay in place while a paste runs.
    TextPaste::hooks.pastePicture = [bytes]() -> QCoro::Task<std::optional<ClipboardPicture>> {
        co_return ClipboardPicture{bytes, "paste.png"};
    };
    ChatPageView* page = openPage(friendPage(42));
    // A key press goes to the widget with the focus, so without this the shortcut would not reach
    // the box.
    page->composerArea()->boxRow()->box()->setFocus();
    ScreenProbe probe(root.get());
    probe.press(Qt::Key_V, Qt::ControlModifier);
    // The picture comes from a coroutine and may arrive after the key press returns. The assertion
    // also keeps the reads of pending()[0] below away from an empty list.
    ASSERT_TRUE(probe.waitFor([&] { return !page->state().composer->pending().empty(); }));
    ASSERT_EQ(page->state().composer->pending().size(), 1u);
    EXPECT_EQ(page->state().composer->pending()[0].bytes, bytes);
    EXPECT_EQ(page->state().composer->pending()[0].name, "paste.png");
    EXPECT_TRUE(probe.shows("Remove paste.png")) << "the waiting file shows over the box";
}

TEST_F(ChatPageTest, SavingADraftAsideKeepsTheTextAndEmptiesTheBox) {
    ChatPageView* page = openPage(friendPage(42));
    const ChatHandle handle = page->handle();
    // Text of nothing but spaces counts as nothing to save. The trimming only decides that
    // question: the draft saved further down keeps its own spaces at both ends.
    handle.composerText->setText("   ");
    saveAsDraft(handle, page->state().composer, page);
    EXPECT_TRUE(NotificationBar::showing(composerWords::nothingToSave));
    EXPECT_TRUE(drafts.saved("u42").isEmpty());

    handle.composerText->setText("  for later ");
    // The secure switch belongs to the draft as much as its text does: it is stored with it and
    // then goes off in the composer, so the next message does not inherit it.
    page->state().composer->setSecure(true);
    saveAsDraft(handle, page->state().composer, page);
    ASSERT_EQ(drafts.saved("u42").size(), 1);
    EXPECT_EQ(drafts.saved("u42")[0].text, "  for later ");
    EXPECT_TRUE(drafts.saved("u42")[0].secure);
    EXPECT_TRUE(handle.composerText->text().isEmpty());
    EXPECT_FALSE(page->state().composer->secure());
    // The exact words are checked apart from the bar, because the check below compares against the
    // same constant and would pass whatever it said.
    EXPECT_EQ(composerWords::draftSaved, "Draft saved. Open it again from \"drafts saved\", over the box.");
    EXPECT_TRUE(NotificationBar::showing(composerWords::draftSaved));
}

TEST_F(ChatPageTest, AReplyShowsItsBannerAndEscapeLeavesIt) {
    ChatPageView* page = openPage(friendPage(42));
    ChatLine line;
    line.id = "l1";
    line.text = "burns soon";
    line.fromName = "Ann";
    // It is enough that an expiry is set, so the present moment will do. That alone makes the
    // reply begin as self-destructing.
    line.editExtras().expiresAt = Clock::nowUtc();
    page->startReply(line);
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows("Cancel the reply"));
    EXPECT_TRUE(probe.shows("Reply self-destructs")) << "a line that expires starts with its reply burning too";
    EXPECT_TRUE(page->state().replySelfDestructs);
    EXPECT_TRUE(page->composerArea()->boxRow()->box()->hasFocus());
    probe.press(Qt::Key_Escape);
    EXPECT_FALSE(page->state().replyTo.has_value());
    EXPECT_FALSE(probe.shows("Cancel the reply"));

    // The same expiring line is answered in the chat with oneself, where the reply must not take
    // over the self-destruct.
    VeltoChatPage yourself;
    yourself.yourself = true;
    ChatPageView* self = openPage(yourself);
    self->startReply(line);
    EXPECT_FALSE(self->state().replySelfDestructs);
    EXPECT_FALSE(ScreenProbe(root.get()).shows("Reply self-destructs"));
}

TEST_F(ChatPageTest, AnEditOverOtherTypedTextAsksFirst) {
    ChatPageView* page = openPage(friendPage(42));
    page->state().composerText->setText("something else");
    ChatLine own;
    own.id = "l1";
    own.text = "sent";
    own.fromMe = true;
    // The edit is started without waiting for its end: it stays open until the question is
    // answered, and that answer is the click further down.
    startTask("edit", page->startEdit(own));
    ScreenProbe probe;
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("You are writing a message"); }));
    probe.click("Cancel");
    settle();
    // Cancelling leaves both sides as they were: the typed words stay in the box and no edit
    // begins.
    EXPECT_EQ(page->state().composerText->text(), "something else");
    EXPECT_FALSE(page->state().editing.has_value());

    // The box now holds exactly the line's own text, so replacing it loses nothing and no question
    // is needed.
    page->state().composerText->setText("sent");
    startTask("edit", page->startEdit(own));
    settle();
    ASSERT_TRUE(page->state().editing.has_value()) << "the line's own text: the edit starts at once";
    EXPECT_TRUE(ScreenProbe(root.get()).shows("Stop editing"));
    probe.press(Qt::Key_Escape);
    EXPECT_FALSE(page->state().editing.has_value());
    // Leaving the edit has to empty the box as well, or the old line's words would stay there
    // ready to go out as a new message.
    EXPECT_TRUE(page->state().composerText->text().isEmpty());
}

TEST_F(ChatPageTest, GroupsTheMemberCannotWriteInShowWhyInsteadOfTheBox) {
    GroupInfo group;
    group.id = 7;
    group.name = "News";
    group.kind = "announcements";
    // The group is on record before the page opens, so the first notice must be right without an
    // update arriving later.
    chat->memberGroups().apply(group);
    VeltoChatPage page;
    page.groupId = 7;
    ChatPageView* view = openPage(page);
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows("Only admins post here."));
    EXPECT_FALSE(view->composerArea()->boxRow()->isVisible());

    // The update function gets the old conversation and returns a changed copy; only the fields
    // set in the changes differ. The key "g7" is the group with id 7.
    chat->updateConversation("g7", [](const Conversation& conversation) {
        ConversationChanges changes;
        changes.groupStatus = QStringLiteral("left");
        return conversation.copyWith(changes);
    });
    EXPECT_TRUE(probe.shows("You left this group."));
    // The group is still of the announcements kind, so this shows that having left outranks the
    // kind when the notice is chosen.
    EXPECT_FALSE(probe.shows("Only admins post here."));

    chat->updateConversation("g7", [](const Conversation& conversation) {
        ConversationChanges changes;
        changes.groupStatus = QStringLiteral("declined");
        return conversation.copyWith(changes);
    });
    EXPECT_TRUE(probe.shows("You declined this group's invitation."));
}

}  // namespace
}  // namespace velto::testing

namespace velto::testing {
namespace {

TEST_F(ChatPageTest, AToolThatIsOnShowsAChipWhoseCloseTurnsItOff) {
    // This flag stands for the tool's state: isOn reads it and running the tool clears it, so the
    // test can tell that the chip's close ran the tool.
    bool on = true;
    ChatComposerTool bold{"format_bold", "Your next message goes in bold.",
                          [&](QWidget*, const ChatHandle&) -> QCoro::Task<> {
                              on = false;
                              co_return;
                          },
                          "Bold"};
    bold.isOn = [&](const ChatHandle&) { return on; };
    bold.onLabel = [](const ChatHandle&) { return QStringLiteral("Bold on"); };
    // The copy keeps isOn and is therefore on as well. With onLabel emptied, "Camera" is the one
    // label it could show, so its absence below is due to its place in the tray and not to being
    // off.
    ChatComposerTool first = bold;
    first.label = "Camera";
    first.onLabel = {};
    first.firstInTray = true;
    VeltoChatExtensions::hooks.composerTools = {bold, first};

    openPage(friendPage(42));
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.shows("Bold on"));
    EXPECT_FALSE(probe.shows("Camera")) << "a tool first in the tray never shows as a chip";
    probe.click("Turn it off", QAccessible::Button);
    settle();
    EXPECT_FALSE(on);
}

TEST_F(ChatPageTest, TheHandleRecordsVideoNotesOnlyWithARecorder) {
    ChatPageView* without = openPage(friendPage(42));
    // An empty function tests as false, so the handle itself tells whether video notes can be
    // recorded, and no second flag is needed.
    EXPECT_FALSE(without->handle().startVideoMessage);
    // The recorder is not run in this test. Its mere presence has to make the next page's handle
    // offer the recording.
    VeltoChatHooks::hooks.recordVideoMessage = [](QWidget*, std::optional<QByteArray>,
                                            std::optional<QString>) -> QCoro::Task<std::optional<QByteArray>> {
        co_return std::nullopt;
    };
    ChatPageView* with = openPage(friendPage(43));
    EXPECT_TRUE(with->handle().startVideoMessage);
    EXPECT_EQ(with->handle().key, "u43");
    EXPECT_EQ(with->handle().composer, with->state().composer);
}

}  // namespace
}  // namespace velto::testing
