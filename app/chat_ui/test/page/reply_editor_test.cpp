// The reply editor: it answers the whole text on Send and none on Back, shows a quote only
// when there is one, and keeps Save draft off while the box holds only spaces.
#include "chat_page_fixture.h"

#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "chat_ui/src/page/composer/composer_extras.h"
#include "chat_ui/src/page/editor/reply_editor_page.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/controls/velto_button.h"

#include <QLabel>

namespace velto::testing {
namespace {

// Drives the reply editor as a user would, over the fixture's root page. openEditor() starts
// runEditor() as a background task and gives back the page once it is on top, while runEditor()
// waits for the editor to close and keeps what it answered. parts() copies the test's handle when
// it is called, so a test sets its hooks on the handle before it opens the editor. The composer
// text is shared between the handle and the editor, which is how tests fill the box from outside
// and read it afterwards.
class ReplyEditorTest : public ChatPageTest {
protected:
    // Opens the editor over the root and waits until it shows; the answer lands in `answer`.
    ReplyEditorPage* openEditor(ReplyEditorPage::Parts parts) {
        // Cleared before the task starts, so that a second opening in the same test cannot pass
        // its wait on the first one's answer.
        answered = false;
        startTask("editor", runEditor(parts));
        ScreenProbe probe(root.get());
        EXPECT_TRUE(probe.waitFor([&] { return qobject_cast<ReplyEditorPage*>(root->current()->widget()); }));
        return qobject_cast<ReplyEditorPage*>(root->current()->widget());
    }

    QCoro::Task<> runEditor(ReplyEditorPage::Parts parts) {
        // The answer is stored before the flag goes up, so a test that has waited for `answered`
        // can read `answer`.
        answer = co_await ReplyEditorPage::open(root.get(), parts);
        answered = true;
    }

    ReplyEditorPage::Parts parts(const QString& quotedAuthor = {}, const QString& quoted = {}) {
        ReplyEditorPage::Parts made;
        made.title = "Reply to Ann";
        made.quotedAuthor = quotedAuthor;
        made.quoted = quoted;
        made.handle = handle;
        made.handle.chat = chat.get();
        return made;
    }

    ChatHandle handle = ChatHandle::outsideChat("u42", nullptr);
    std::optional<QString> answer;
    bool answered = false;
};

TEST_F(ReplyEditorTest, SendAnswersTheUntrimmedTextAndBackAnswersNone) {
    handle.composerText->setText("  see you at 8 \n");
    openEditor(parts());
    ScreenProbe probe(root.get());
    probe.click("Send", QAccessible::Button);
    ASSERT_TRUE(probe.waitFor([&] { return answered; }));
    EXPECT_EQ(answer, "  see you at 8 \n");

    // The box still holds the sent text here, so " more" lands after its newline and Back must
    // lose neither.
    openEditor(parts());
    probe.type("Write here", " more");
    root->maybePop();
    ASSERT_TRUE(probe.waitFor([&] { return answered; }));
    EXPECT_EQ(answer, std::nullopt);
    EXPECT_EQ(handle.composerText->text(), "  see you at 8 \n more") << "the page's box keeps what was typed";
}

TEST_F(ReplyEditorTest, QuotesOnlyWhatThereIs) {
    ReplyEditorPage* editor = openEditor(parts());
    EXPECT_EQ(editor->findChild<QLabel*>("quotedWords"), nullptr);
    root->maybePop();
    settle();

    // An author with empty words still counts as a quote: the label is made and reads "Message" in
    // place of the missing text.
    editor = openEditor(parts("Ann", ""));
    auto* words = editor->findChild<QLabel*>("quotedWords");
    ASSERT_NE(words, nullptr);
    EXPECT_EQ(words->text(), "Message");
    EXPECT_TRUE(ScreenProbe(root.get()).shows("Ann"));
}

TEST_F(ReplyEditorTest, SaveDraftWaitsForRealTextAndGuaranteeReadFlips) {
    std::vector<QString> said;
    handle.say = [&](const QString& text) { said.push_back(text); };
    handle.composerText->setText("   ");
    ReplyEditorPage* editor = openEditor(parts());
    ScreenProbe probe(root.get());
    auto* save = qobject_cast<VeltoButton*>(probe.widget("Save draft", QAccessible::Button));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    // Setting the text from outside the editor must switch the button on at once, with no settling
    // in between.
    handle.composerText->setText("real words");
    EXPECT_TRUE(save->isEnabled());

    probe.click("Guarantee read", QAccessible::Button);
    EXPECT_TRUE(editor->composer()->secure());
    probe.click("Guarantee read", QAccessible::Button);
    EXPECT_FALSE(editor->composer()->secure());
    EXPECT_EQ(said, (std::vector<QString>{"Guarantee read on: they tap to see it, and you know they read it.",
                                          "Guarantee read off."}));

    probe.click("Save draft", QAccessible::Button);
    EXPECT_EQ(drafts.saved("u42").size(), 1);
    EXPECT_TRUE(NotificationBar::showing(composerWords::draftSaved)) << "the editor's own banner says it";
}

TEST_F(ReplyEditorTest, AnExtensionsBarReplacesTheEditorsStatusRowNotThePages) {
    int pageBars = 0;
    handle.setComposerBar = [&](ChatComposerBar) { ++pageBars; };
    ReplyEditorPage* editor = openEditor(parts());
    // The editor's own handle carries its own setComposerBar, so the bar shows in the editor while
    // the page's hook, counted in `pageBars`, is not called.
    editor->handle().setComposerBar([](QWidget* parent) -> QWidget* {
        auto* bar = new QLabel("Recording bar", parent);
        bar->setAccessibleName("Recording bar");
        return bar;
    });
    settle();
    EXPECT_TRUE(ScreenProbe(root.get()).shows("Recording bar"));
    EXPECT_EQ(pageBars, 0);
}

}  // namespace
}  // namespace velto::testing
