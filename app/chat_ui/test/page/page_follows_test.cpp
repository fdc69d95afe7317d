// What the conversation page keeps up with while it shows: the frame follows the friends list,
// the sends in progress and the local transcripts; a bar entry that needs words follows the
// typing; a friend request outlives the redraws of the title; shared text joins a draft.
#include "chat_page_fixture.h"

#include "chat_services/src/transcripts/local_transcripts.h"
#include "chat_ui/src/page/chat_page_bars.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/page/sending/chat_sending.h"
#include "chat_ui/src/page/tray/chat_tray.h"
#include "toolkit/src/text_controller.h"
#include "toolkit_core/src/tasks.h"
#include "zavevid/src/velto_zavevid.h"

#include <QGraphicsEffect>
#include <QPushButton>

namespace velto::testing {
namespace {

class PageFollowsTest : public ChatPageTest {};

TEST_F(PageFollowsTest, TheFrameIsDrawnAgainWhenItsSourcesChange) {
    ChatPageView* view = openPage(friendPage(5));
    // Each source is set off in turn on the same open page. The send is started and finished for
    // "u5", the key of the friend whose page is showing.
    const std::vector<std::pair<const char*, std::function<void()>>> sources{
        {"friends", [] { emit VeltoZavevid::instance().changed(); }},
        {"sends", [] {
             const SendingItem note = ChatSending::instance().start(QStringLiteral("u5"));
             ChatSending::instance().done(note);
         }},
        {"transcripts", [] { emit LocalTranscripts::instance().changed(); }},
    };
    for (const auto& [name, change] : sources) {
        SCOPED_TRACE(name);
        // The pointer turns null if the old bar is deleted. A raw one could by chance equal the
        // new bar's address and hide the redraw.
        const QPointer<QWidget> before = view->topBar();
        change();
        // Events run before the check, so a redraw that waits for the event loop counts too.
        QCoreApplication::processEvents();
        EXPECT_NE(view->topBar(), before.data());
    }
}

TEST_F(PageFollowsTest, ABarEntryThatNeedsWordsIsDimOnlyWhileTheBoxIsEmpty) {
    ChatPageView* view = openPage(friendPage(5));
    ChatHandle handle = view->handle();
    ChatTrayItem later;
    later.icon = QStringLiteral("schedule_send");
    later.label = QStringLiteral("Send later");
    // The rule reads the box's own text each time it is asked, and spaces alone count as empty.
    later.dim = [text = handle.composerText] { return text->text().trimmed().isEmpty(); };
    QWidget host;
    const std::vector<QWidget*> buttons =
        chat_page_bars::barButtons(&host, handle, chat_page_bars::BarActions{}, {later}, {later}, [] {});
    ASSERT_FALSE(buttons.empty());
    // The same effect is kept and only switched on and off as the text changes, so this one
    // pointer serves all three checks.
    QGraphicsEffect* faded = buttons.front()->graphicsEffect();
    ASSERT_TRUE(faded);
    EXPECT_TRUE(faded->isEnabled());
    handle.composerText->setText(QStringLiteral("See you"));
    EXPECT_FALSE(faded->isEnabled());
    handle.composerText->clear();
    EXPECT_TRUE(faded->isEnabled());
    // Deleting a child widget takes it out of its parent, so the host does not delete these again
    // when it goes.
    for (QWidget* button : buttons) delete button;
}

TEST_F(PageFollowsTest, AFriendRequestStaysBusyAcrossRedraws) {
    ChatPageView* view = openPage(friendPage(5));
    // The request button of the title bar now shown.
    const auto askButton = [&]() -> QPushButton* {
        for (QPushButton* button : view->topBar()->findChildren<QPushButton*>()) {
            if (button->toolTip() == QLatin1String("Send Friend Request")) return button;
        }
        return nullptr;
    };
    ASSERT_TRUE(askButton());
    askButton()->click();
    // That a request is under way is kept in the page's state and not in the button, which is how
    // a newly built button knows to be disabled.
    ASSERT_TRUE(view->state().askingFriend);
    view->state().redraw();
    QCoreApplication::processEvents();
    QPushButton* redrawn = askButton();
    ASSERT_TRUE(redrawn);
    EXPECT_FALSE(redrawn->isEnabled()) << "the request is still on its way";
    EXPECT_EQ(redrawn->accessibleName(), "Sending friend request");
}

TEST_F(PageFollowsTest, SharedTextJoinsTheDraftThatWaits) {
    waitForTask(drafts.load());
    drafts.setCurrent(QStringLiteral("u5"), QStringLiteral("My draft"), false);
    // The shared text is in place before the page opens, addressed to the same key as the draft.
    VeltoChatHooks::hooks.sharedWaiting = ChatShared{QStringLiteral("u5"), QStringLiteral("A shared link"), {}};
    ChatPageView* view = openPage(friendPage(5));
    ScreenProbe probe(root.get());
    // The page empties the hook once it has taken the text, so that is the sign to wait for. The
    // draft then comes first, with the shared text on a new line.
    ASSERT_TRUE(probe.waitFor([&] { return !VeltoChatHooks::hooks.sharedWaiting; }));
    EXPECT_EQ(view->state().composerText->text(), "My draft\nA shared link");
}

}  // namespace
}  // namespace velto::testing
