// The message menu from the conversation page itself: the keyboard's Shift+F10 and Menu key on
// the focused line open it, and its Edit and Delete reach the composer and the engine.
#include "line_menu_fixture.h"

#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "toolkit/src/text_controller.h"

#include <QTest>

namespace velto::testing {
namespace {

// A key press goes to the focused widget and acts on the view's current row, so the helper sets
// both before it presses. A failed ASSERT in it ends only the helper, and the calling test runs on
// to its own next check.
class PageMenuTest : public LineMenuTest {
protected:
    // Puts the keyboard on the line's row and presses the keys.
    void pressOnLine(ChatPageView* page, const QString& lineId, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        auto* list = page->findChild<ChatLineList*>();
        ASSERT_TRUE(list);
        ScreenProbe probe(root.get());
        // rowOfLine is negative while no row shows the line, and a page just opened may still be
        // bringing its rows in.
        ASSERT_TRUE(probe.waitFor([&] { return list->lines().rowOfLine(lineId) >= 0; }));
        ChatLineView& view = list->view();
        view.setFocus();
        view.setCurrentIndex(view.model()->index(list->lines().rowOfLine(lineId), 0));
        QTest::keyClick(&view, key, modifiers);
    }
};

TEST_F(PageMenuTest, TheKeyboardOpensTheMenuAndItsChoicesReachThePage) {
    const ChatLine first = sent("u42", "See you at noon");
    const ChatLine second = sent("u42", "Wrong chat, sorry");
    ChatPageView* page = openPage(friendPage(42));
    ScreenProbe probe(root.get());

    pressOnLine(page, first.id, Qt::Key_F10, Qt::ShiftModifier);
    ASSERT_TRUE(probe.waitFor([&] { return probe.find("Until they have seen it") != nullptr || probe.shows("Until they have seen it"); }));
    ASSERT_TRUE(probe.click("Edit"));
    ASSERT_TRUE(probe.waitFor([&] { return page->state().editing.has_value(); }));
    EXPECT_EQ(page->state().editing->id, first.id);
    EXPECT_EQ(page->state().composerText->text(), "See you at noon");
    // Ends the edit of the first line, so the second menu opens on a page that is editing nothing.
    page->stopEdit();

    pressOnLine(page, second.id, Qt::Key_Menu, Qt::NoModifier);
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Wrong chat, sorry") && probe.find("Delete") != nullptr; }));
    ASSERT_TRUE(probe.click("Delete"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Delete it?"); }));
    EXPECT_TRUE(probe.shows("Deleted for both of you (it hasn't reached them yet)."));
    // The role narrows the search to the dialog's button, because the menu's choice has the same
    // name.
    ASSERT_TRUE(probe.click("Delete", QAccessible::Button));
    ASSERT_TRUE(probe.waitFor([&] { return lineOf("u42", second.id) == nullptr; }));
    // The engine deletes by the server's id, not by the local id the row is found with, and asks
    // just once.
    EXPECT_EQ(service.requestsTo("DELETE", QStringLiteral("/api/messages/%1").arg(second.serverId)).size(), 1);
}

TEST_F(PageMenuTest, ADelayNoteAndAReceivedVideoNoteReachThePage) {
    ChatSendOptions later;
    later.delay = std::chrono::minutes(10);
    const std::optional<ChatLine> delayed = waitForTask(chat->send("u42", "Happy birthday!", later));
    ASSERT_TRUE(delayed);
    // This is a copy, so the scheduled id can still be read below, after the cancel has removed
    // the line from the chat.
    ChatLine note = lineOf("u42", delayed->id) ? *lineOf("u42", delayed->id) : *delayed;
    ChatPageView* page = openPage(friendPage(42));
    auto* list = page->findChild<ChatLineList*>();
    ASSERT_TRUE(list);

    // The delay note's Cancel is the page's cancel of the delayed line.
    emit list->cancelDelayedRequested(note.id);
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return lineOf("u42", note.id) == nullptr; }));
    EXPECT_EQ(service.requestsTo("DELETE", QStringLiteral("/api/messages/scheduled/%1").arg(note.extras().scheduledId)).size(), 1);

    // The open page answers someone else's video note.
    ASSERT_EQ(LineVideoNoteOpener::owner, page);
    // The line was cancelled above, so this falls back to the copy, which is then dressed up as a
    // received video note.
    ChatLine theirs = lineOf("u42", note.id) ? *lineOf("u42", note.id) : note;
    theirs.fromMe = false;
    ChatAttachment video;
    video.kind = QStringLiteral("video");
    video.name = QStringLiteral("video-message-1-5.mp4");
    theirs.attachment = video;
    EXPECT_TRUE(LineVideoNoteOpener::answers(theirs));
    // Nothing but the direction changes between the two checks, so it alone turns the answer.
    theirs.fromMe = true;
    EXPECT_FALSE(LineVideoNoteOpener::answers(theirs)) << "an own video note is never answered";

    // Closing the page takes its registration along.
    root->pop();
    // The owner and the opener are static and would outlive the page, leaving a pointer to a page
    // that is gone. The wait allows for a page that is destroyed some time after the pop.
    ASSERT_TRUE(probe.waitFor([&] { return LineVideoNoteOpener::owner == nullptr; }));
    EXPECT_FALSE(LineVideoNoteOpener::open);
}

}  // namespace
}  // namespace velto::testing
