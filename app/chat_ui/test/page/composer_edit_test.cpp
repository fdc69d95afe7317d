// The composer box's row: the Edit tools menu and the box's own Paste (what the menu offers in a
// chat that reaches other devices and in one kept on this device only, saving a draft from it,
// opening the full-screen editor, both Paste entries taking a picture from the clipboard), and
// the box's hint for each kind of chat.
#include "chat_page_fixture.h"

#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_area.h"
#include "chat_ui/src/page/composer/chat_composer_box.h"
#include "chat_ui/src/page/composer/chat_composer_edit.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "toolkit/src/text_controller.h"
#include "toolkit/src/ui/rounded_surface.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/text/paste_into.h"

#include <QMenu>
#include <QPointer>

namespace velto::testing {
namespace {

class ComposerEditTest : public ChatPageTest {
protected:
    // A row that is not found and a row that is disabled both give false, so a test that expects
    // false also checks that the row is shown.
    bool enabled(ScreenProbe& probe, const QString& name) {
        QAccessibleInterface* found = probe.find(name);
        return found && !found->state().disabled;
    }
    // Opens the Edit tools menu and waits for its rows.
    bool openEditTools(ScreenProbe& probe) {
        // "Full Screen Editor" is the row waited for because it is offered in each kind of chat
        // tested here, whereas "Save as draft" is not.
        return probe.click("Edit tools") && probe.waitFor([&] { return probe.shows("Full Screen Editor"); });
    }
};

// First compares the menu in a friend's chat and in the chat kept on this device, both with an
// empty box. It then writes something and saves it from the menu.
TEST_F(ComposerEditTest, TheMenuSavesADraftOnlyWhereThereAreOtherDevices) {
    VeltoChatPage here;
    here.here = true;
    struct Case {
        VeltoChatPage page;
        bool offersDraft;
    };
    for (const Case& c : {Case{friendPage(42), true}, Case{here, false}}) {
        SCOPED_TRACE(c.offersDraft);
        // Popping the page may delete it, and a QPointer then turns null. The check at the end of
        // the round accepts either a deleted page or a hidden one.
        QPointer<ChatPageView> page = openPage(c.page);
        ScreenProbe probe(root.get());
        ASSERT_TRUE(openEditTools(probe));
        for (const QString row : {"Undo", "Redo", "Full Screen Editor", "Paste"}) EXPECT_TRUE(probe.shows(row)) << row.toStdString();
        EXPECT_EQ(probe.shows("Save as draft"), c.offersDraft);
        if (c.offersDraft) {
            // The row is shown, as just checked, so false here means disabled and not absent.
            EXPECT_FALSE(enabled(probe, "Save as draft")) << "nothing written yet";
        }
        probe.press(Qt::Key_Escape);
        // The menu must be gone before the page is popped, or its rows could still be found in the
        // next round.
        ASSERT_TRUE(probe.waitFor([&] { return !probe.shows("Full Screen Editor"); }));
        root->pop();
        settle();
        EXPECT_TRUE(!page || !page->isVisible());
    }

    ChatPageView* page = openPage(friendPage(42));
    // The spaces at both ends show that a saved draft keeps the text exactly as typed, not trimmed
    // as a sent caption is.
    page->handle().composerText->setText("  keep this ");
    ScreenProbe probe(root.get());
    ASSERT_TRUE(openEditTools(probe));
    ASSERT_TRUE(enabled(probe, "Save as draft"));
    probe.click("Save as draft");
    ASSERT_TRUE(probe.waitFor([&] { return drafts.saved("u42").size() == 1; }));
    EXPECT_EQ(drafts.saved("u42")[0].text, "  keep this ");
    // Saving moves the text out of the box, so the same words are not left both there and among
    // the saved drafts.
    EXPECT_TRUE(page->handle().composerText->text().isEmpty());
}

// Checks where the menu lands in a narrow window, in a wide one, and in the chat on this device,
// where the menu lacks "Save as draft" and the lift is therefore asked for with here set.
TEST_F(ComposerEditTest, TheMenuOpensOverItsButtonInsideTheWindow) {
    VeltoChatPage here;
    here.here = true;
    struct Case {
        int width;
        VeltoChatPage page;
        bool here;
    };
    for (const Case& c : {Case{360, friendPage(42), false}, Case{1000, friendPage(42), false}, Case{360, here, true}}) {
        SCOPED_TRACE(::testing::Message() << c.width << (c.here ? " here" : ""));
        root->resize(c.width, 760);
        QPointer<ChatPageView> page = openPage(c.page);
        ScreenProbe probe(root.get());
        auto* button = page->findChild<ChatComposerEdit*>();
        ASSERT_TRUE(button);
        // Both rectangles are mapped to the root, so that button and menu can be compared even
        // though they have different parents. The button is measured before the menu opens.
        const QRect at(button->mapTo(root.get(), QPoint()), button->QWidget::size());
        ASSERT_TRUE(openEditTools(probe));
        QAccessibleInterface* row = probe.find("Full Screen Editor");
        ASSERT_TRUE(row);
        // The probe finds a row, not the menu itself, so the loop climbs the parents to the
        // RoundedSurface that encloses it. Without one the climb ends in null and the test stops.
        QWidget* surface = qobject_cast<QWidget*>(row->object());
        while (surface && !qobject_cast<RoundedSurface*>(surface)) surface = surface->parentWidget();
        ASSERT_TRUE(surface);
        const QRect menu(surface->mapTo(root.get(), QPoint()), surface->size());
        // Its top stands half a row and a row per entry above the button's; the button lies
        // nearer the window's right side, so the menu grows leftward from its right edge.
        EXPECT_EQ(menu.top(), at.top() - ChatComposerEdit::menuLift(c.here));
        // QRect::right() is left + width - 1 on both sides, so equal values mean the two right
        // edges line up exactly.
        EXPECT_EQ(menu.right(), at.right());
        EXPECT_TRUE(root->rect().contains(menu)) << menu.x() << "," << menu.y() << " " << menu.width() << "x" << menu.height();
        probe.press(Qt::Key_Escape);
        ASSERT_TRUE(probe.waitFor([&] { return !probe.shows("Full Screen Editor"); }));
        root->pop();
        settle();
    }
}

TEST_F(ComposerEditTest, TheFullScreenEntryOpensTheEditorOverThePage) {
    ChatPageView* page = openPage(friendPage(42));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(openEditTools(probe));
    probe.click("Full Screen Editor");
    // The editor counts as open once the page beneath it is no longer visible. If that never
    // happens, the failure message describes what is on screen.
    ASSERT_TRUE(probe.waitFor([&] { return !page->isVisible(); })) << probe.describe().toStdString();
    const QStringList shown = probe.texts();
    // Only the beginning of the line is checked, so the test does not depend on how the friend is
    // named after it.
    EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [](const QString& text) { return text.startsWith("To "); }))
        << shown.join(" | ").toStdString();
}

TEST_F(ComposerEditTest, BothPasteEntriesTakeAPictureFromTheClipboard) {
    // TextPaste::hooks is shared by the whole program, so it is put back when the test ends, also
    // after a failed ASSERT.
    ScopedRestore pasteHooks(TextPaste::hooks);
    const QByteArray bytes("\x89PNG picture bytes");
    // Stands in for the system clipboard, so both entries receive the same known picture. The
    // bytes are captured by value and stay valid for each call.
    TextPaste::hooks.pastePicture = [bytes]() -> QCoro::Task<std::optional<ClipboardPicture>> {
        co_return ClipboardPicture{bytes, "paste.png"};
    };
    ChatPageView* page = openPage(friendPage(42));
    ChatComposerState& composer = *page->state().composer;
    ScreenProbe probe(root.get());

    // The box's own menu: the platform offers Paste for text only, this one also for a picture.
    std::unique_ptr<QMenu> menu(page->composerArea()->boxRow()->box()->boxMenu());
    QAction* paste = nullptr;
    // Qt marks a menu letter with an ampersand and may append the shortcut to the text, so the
    // ampersand is dropped and only the start is compared.
    for (QAction* action : menu->actions())
        if (action->text().remove('&').startsWith("Paste")) paste = action;
    ASSERT_TRUE(paste);
    EXPECT_TRUE(paste->isEnabled());
    // The action is triggered without showing the menu, since a shown QMenu would need its own
    // event handling.
    paste->trigger();
    ASSERT_TRUE(probe.waitFor([&] { return composer.pending().size() == 1; }));

    ASSERT_TRUE(openEditTools(probe));
    probe.click("Paste");
    // The second picture is added to the first and does not replace it, so index 1 below is the
    // one from Edit tools.
    ASSERT_TRUE(probe.waitFor([&] { return composer.pending().size() == 2; }));
    EXPECT_EQ(composer.pending()[1].name, "paste.png");
    EXPECT_EQ(composer.pending()[1].bytes, bytes);
}

}  // namespace
}  // namespace velto::testing

namespace velto::testing {
namespace {

// The hint depends on the kind of chat and on the thread, and it is read from the box of a page
// really opened for each.
TEST_F(ChatPageTest, TheBoxHintSaysWhereTheMessageGoes) {
    VeltoChatPage here;
    here.here = true;
    VeltoChatPage yourself;
    yourself.yourself = true;
    VeltoChatPage circle;
    circle.circle = ChatCircleParts{.circleId = 3};
    VeltoChatPage lostThread = friendPage(42);
    // Only an id is given, with no such thread set up in the test. The hint must still speak of a
    // thread and not fall back to the plain "Message".
    lostThread.threadId = QStringLiteral("gone");
    const std::vector<std::pair<VeltoChatPage, QString>> cases{
        {friendPage(42), "Message"},
        {here, "Kept on this device only"},
        {yourself, "Message to your other devices"},
        {circle, "Message everyone"},
        {lostThread, "Message in the thread"},
    };
    for (const auto& [described, hint] : cases) {
        SCOPED_TRACE(hint.toStdString());
        QPointer<ChatPageView> page = openPage(described);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->composerArea()->boxRow()->box()->placeholderText(), hint);
        root->pop();
        settle();
    }
}

}  // namespace
}  // namespace velto::testing
