// The conversation page's life against a real chat engine on the local test service: the open
// value it keeps and leaves to a newer page, reopening the saved chat at start, drafts that
// arrive, edits that write no draft, shared content taken once, and loading earlier lines.
#include "chat_page_fixture.h"

#include "chat_simple/src/models/conversation.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/composer/chat_composer_area.h"
#include "chat_ui/src/page/composer/chat_composer_box.h"
#include "chat_ui/src/page/composer/chat_composer_state.h"
#include "toolkit/src/text_controller.h"

#include <QPlainTextEdit>

namespace velto::testing {
namespace {

// Only the id is filled in, because the open value and the key of a circle's box are built from
// it: id 3 gives "circle:3".
ChatCircleParts circleParts(qint64 circleId) {
    ChatCircleParts parts;
    parts.circleId = circleId;
    return parts;
}

// The open value has three fields split by bars: the friend's id or a word for a special chat, the
// group's id or 0, and the thread or nothing. Friend 42 gives "42|0|", and group 7 in thread t-1
// gives "0|7|t-1".
TEST(ChatPageOpenValue, NamesEachKindOfChat) {
    VeltoChatPage group;
    group.groupId = 7;
    group.threadId = QStringLiteral("t-1");
    VeltoChatPage yourself;
    yourself.yourself = true;
    VeltoChatPage here;
    here.here = true;
    VeltoChatPage circle;
    circle.circle = circleParts(3);
    const std::vector<std::pair<VeltoChatPage, QString>> cases{
        {ChatPageTest::friendPage(42), "42|0|"}, {group, "0|7|t-1"}, {yourself, "self|0|"},
        {here, "here|0|"}, {circle, "circle:3|0|"}};
    for (const auto& [page, value] : cases) EXPECT_EQ(page.openValue(), value);
    EXPECT_EQ(group.key(), "g7");
    EXPECT_EQ(circle.key(), "circle:3");
    // A circle's box and the chat kept on this device both count as self, though neither sets
    // yourself.
    EXPECT_TRUE(circle.isSelf());
    EXPECT_TRUE(here.isSelf());
}

// Reading back is stricter than writing: a circle's value can be written by openValue() but is
// refused here.
TEST(ChatPageOpenValue, ReadsBackOnlyWhatReopens) {
    struct Case {
        QString stored;
        // No key means the stored value must be refused, and the thread is then not compared.
        std::optional<QString> key;
        std::optional<QString> thread;
    };
    // "self|0|" comes back in the thread "other-devices" although its thread field is empty, while
    // "here|0|" comes back with no thread. The refused values are a circle, fields that are not
    // numbers, and the wrong number of fields: one, two or four instead of three.
    const std::vector<Case> cases{
        {"self|0|", "self", "other-devices"}, {"here|0|", "here", std::nullopt}, {"42|0|", "u42", std::nullopt},
        {"0|7|t-1", "g7", "t-1"},           {"circle:3|0|", std::nullopt, {}}, {"x|y|", std::nullopt, {}},
        {"42|0", std::nullopt, {}},         {"", std::nullopt, {}},           {"1|2|3|4", std::nullopt, {}}};
    for (const Case& c : cases) {
        const std::optional<VeltoChatPage> page = VeltoChatPage::fromOpenValue(c.stored);
        // Both sides must be present or both absent. That is what makes the later read of *c.key
        // valid once a page exists.
        ASSERT_EQ(page.has_value(), c.key.has_value()) << c.stored.toStdString();
        if (!page) continue;
        EXPECT_EQ(page->key(), *c.key) << c.stored.toStdString();
        EXPECT_EQ(page->threadId, c.thread) << c.stored.toStdString();
    }
}

// The stored value belongs to the newest page that can be remembered. Pages are closed out of
// order here, through their routes, to show that a page removes the value only while it is its
// own.
TEST_F(ChatPageTest, OpenValueFollowsTheNewestPage) {
    ChatPageView* first = openPage(friendPage(42));
    EXPECT_EQ(openValue(), "42|0|");

    VeltoChatPage group;
    group.groupId = 7;
    group.threadId = QStringLiteral("t-1");
    openPage(group);
    EXPECT_EQ(openValue(), "0|7|t-1");

    VeltoChatPage circle;
    circle.circle = circleParts(3);
    ChatPageView* box = openPage(circle);
    EXPECT_EQ(openValue(), "0|7|t-1") << "a circle's box is never remembered";
    // The box is on top and never wrote a value, so closing it must leave the group's in place.
    root->popRoute(root->routeOf(box));
    settle();

    // Closing the older page leaves the newer page's value; closing the newer one removes it.
    root->popRoute(root->routeOf(first));
    settle();
    EXPECT_EQ(openValue(), "0|7|t-1");
    root->pop();
    settle();
    // The group's page owned the value, so closing it leaves nothing to reopen at the next start.
    EXPECT_EQ(openValue(), std::nullopt);
}

// Opening the page is enough to make the conversation in the engine, before anything is sent.
// composerFocused() is reached through the class and not through a page, so a page that closes
// while its box has the focus must reset it, or it would stay true with no box on screen.
TEST_F(ChatPageTest, OpeningMakesTheChatAndFollowsItsFocus) {
    ChatPageView* page = openPage(friendPage(42));
    EXPECT_NE(chat->conversation("u42"), nullptr);
    QPlainTextEdit* box = page->composerArea()->boxRow()->box();
    box->setFocus();
    EXPECT_TRUE(VeltoChatPage::composerFocused().value());
    root->pop();
    settle();
    EXPECT_FALSE(VeltoChatPage::composerFocused().value()) << "a page closed with the focus lets it go";
}

TEST_F(ChatPageTest, ReopensTheSavedChatOnlyOnHome) {
    const std::vector<std::pair<QString, std::optional<QString>>> cases{
        {"self|0|", "self"}, {"here|0|", "here"}, {"42|0|", "u42"}, {"circle:3|0|", std::nullopt}, {"x|y|", std::nullopt}};
    for (const auto& [stored, key] : cases) {
        // Each case writes the stored value by hand, as if an earlier run had left it, and then
        // reopens on home.
        prefs.setText(VeltoChatPage::openKey, stored);
        VeltoChatPage::reopen(root.get(), prefs);
        settle();
        auto* view = qobject_cast<ChatPageView*>(root->current()->widget());
        ASSERT_EQ(view != nullptr, key.has_value()) << stored.toStdString();
        // A refused value opened nothing, so home is still current and there is no page to check
        // or to pop.
        if (!view) continue;
        EXPECT_EQ(view->state().key, *key);
        // With a page already above home, nothing more opens.
        const int depth = root->depth();
        VeltoChatPage::reopen(root.get(), prefs);
        settle();
        EXPECT_EQ(root->depth(), depth);
        // Back to home for the next case, since reopen() does nothing while a page stands above
        // it.
        root->popUntilFirst();
        settle();
    }
}

TEST_F(ChatPageTest, ADraftFillsOnlyAnEmptyBox) {
    ChatPageView* page = openPage(friendPage(42));
    TextController& text = *page->state().composerText;
    // The last argument marks the draft as secure, and the page carries that over into the
    // composer along with the text.
    drafts.setCurrent("u42", "from my laptop", true);
    EXPECT_EQ(text.text(), "from my laptop");
    // The cursor belongs after the last character, at 14 for "from my laptop", so that typing
    // continues the draft. The check on the box below makes sure the widget's cursor moved as well
    // as the controller's.
    EXPECT_EQ(text.selection(), TextSelection::collapsed(int(QString("from my laptop").size())));
    EXPECT_TRUE(page->state().composer->secure()) << "a secure draft turns Guarantee read on";
    EXPECT_EQ(page->composerArea()->boxRow()->box()->textCursor().position(), text.text().size());

    // Another device's draft while the member has typed: the box keeps what was typed.
    text.setText("mine");
    drafts.setCurrent("u42", "from the phone", false);
    EXPECT_EQ(text.text(), "mine");
}

// The same text controller serves a new message and an edit. Typing writes the draft and clearing
// the box removes it, but once startEdit() has run, changes to the box must leave the drafts
// alone.
TEST_F(ChatPageTest, TypingKeepsTheDraftButAnEditWritesNone) {
    ChatPageView* page = openPage(friendPage(42));
    page->state().composerText->setText("half a thought");
    EXPECT_EQ(drafts.currentText("u42"), "half a thought");
    page->state().composerText->clear();
    EXPECT_EQ(drafts.current("u42"), std::nullopt);

    ChatLine own;
    own.id = "l1";
    own.text = "sent earlier";
    own.fromMe = true;
    // startEdit() is a task, so its effect on the box is checked only after settling.
    startTask("edit", page->startEdit(own));
    settle();
    EXPECT_EQ(page->state().composerText->text(), "sent earlier");
    page->state().composerText->setText("sent earlier, changed");
    // The draft was removed above, so one found here could only have come from the edit.
    EXPECT_EQ(drafts.current("u42"), std::nullopt);
}

TEST_F(ChatPageTest, TakesWhatWasSharedIntoItsChatOnce) {
    QList<ChatSharedFile> handedOn;
    // Records the files it is handed in place of sending them. It captures the test's local list
    // by reference.
    VeltoChatHooks::hooks.sendShared = [&](QWidget*, ChatHandle handle, QList<ChatSharedFile> files) -> QCoro::Task<> {
        EXPECT_EQ(handle.key, "u42");
        handedOn = files;
        co_return;
    };
    const ChatSharedFile picture{"/tmp/7/file", "file", "image/jpeg"};
    // Set before any page opens. The page for friend 9 must pass it by, and the page for friend 42
    // must take it, matched by the key "u42".
    VeltoChatHooks::hooks.sharedWaiting = ChatShared{"u42", "look at this", {picture}};
    ChatPageView* other = openPage(friendPage(9));
    EXPECT_TRUE(VeltoChatHooks::hooks.sharedWaiting.has_value()) << "a share for another chat waits for that chat";
    EXPECT_TRUE(other->state().composerText->text().isEmpty());

    ChatPageView* page = openPage(friendPage(42));
    // Taking the share clears it, so a later page of the same chat does not get it twice. The
    // words go to the box and the files to the sendShared hook.
    EXPECT_FALSE(VeltoChatHooks::hooks.sharedWaiting.has_value());
    EXPECT_EQ(page->state().composerText->text(), "look at this");
    EXPECT_EQ(handedOn, QList<ChatSharedFile>{picture});
}

TEST_F(ChatPageTest, NearTheOldestLineLoadsOnePageOfEarlierLines) {
    ChatPageView* page = openPage(friendPage(42));
    // The service has more than the first page.
    chat->updateConversation("u42", [](const Conversation& conversation) {
        ConversationChanges changes;
        // Marks the history as unfinished, so that the page has a reason to ask for more when it
        // nears the oldest line.
        changes.historyDone = false;
        return conversation.copyWith(changes);
    });
    // Counts the history requests the service has seen. Only the difference from the count before
    // scrolling matters, so requests made while opening do not disturb the result.
    const auto loads = [&] { return int(service.requestsTo("GET", "/api/messages/history").size()); };
    const int before = loads();
    // The distance to the oldest end is the second number less the first: 1200 - 800 = 400 loads
    // nothing, 1200 - 950 = 250 starts a load, and 1200 - 1190 = 10 comes while that load is still
    // running.
    page->listScrolled(800, 1200);  // more than 300 from the oldest end: nothing
    EXPECT_FALSE(page->state().loadingEarlier);
    page->listScrolled(950, 1200);
    EXPECT_TRUE(page->state().loadingEarlier);
    page->listScrolled(1190, 1200);  // while it runs, no second load
    ScreenProbe probe(root.get());
    EXPECT_TRUE(probe.waitFor([&] { return !page->state().loadingEarlier; }, std::chrono::seconds(12)));
    // One request for two scrolls within reach shows that loadingEarlier held back the second.
    EXPECT_EQ(loads() - before, 1);
}

TEST_F(ChatPageTest, AnotherChatsChangeDoesNotRedrawThePage) {
    ChatPageView* page = openPage(friendPage(42));
    settle();
    // The counter is read after settling, so that changes from opening the page are not counted.
    const int changes = page->state().changes.value();
    chat->conversationWith(9);
    // The whole engine tells its listeners, this page included, so the page has to work out that
    // its own chat is unchanged.
    chat->notifyListeners();
    EXPECT_EQ(page->state().changes.value(), changes);
    ChatLine line;
    line.id = "n1";
    line.text = "new";
    chat->addLine("u42", line);
    // Any rise will do: one new line may count as more than one change.
    EXPECT_GT(page->state().changes.value(), changes);
}

}  // namespace
}  // namespace velto::testing
