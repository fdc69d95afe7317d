// While the member appears offline to a friend, whatever would show them online asks first: a
// recording started from the friend's member page, a tap on a reaction chip and an answer to
// their request to delete the chat. Declining sends nothing.
#include "chat_page_fixture.h"

#include "account/src/services/appear_offline.h"
#include "chat_ui/src/page/chat_page_state.h"
#include "chat_ui/src/lines/chat_line_list.h"
#include "chat_ui/src/lines/chat_line_model.h"
#include "chat_ui/src/lines/chat_line_view.h"
#include "chat_ui/src/lines/row_layout.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/tasks.h"

#include <QTest>

namespace velto::testing {
namespace {

constexpr qint64 friendId = 5;

// Makes the member appear offline to friend 5 for the length of a test. The engine's hook asks
// AppearOffline at each call, so it follows what is remembered there.
class AppearOnlineFirstTest : public ChatPageTest {
    ScopedRestore<VeltoChat::Hooks> veltoChatHooks{VeltoChat::hooks};
protected:
    AppearOnlineFirstTest() {
        VeltoChat::hooks.hidesFrom = [](qint64 userId) { return AppearOffline::instance().hidesFrom(userId); };
        AppearOffline::instance().remember(friendId, true);
    }
    ~AppearOnlineFirstTest() override {
        // AppearOffline is one instance for the whole process, so the entry is taken back;
        // restoring the hooks alone would leave it set.
        AppearOffline::instance().remember(friendId, false);
    }
    int posts() const {
        int count = 0;
        // Whatever is not a GET counts as sent, so comparing two counts catches a reaction or an
        // answer without naming its address.
        for (const LoggedRequest& request : service.requests()) count += request.method != QLatin1String("GET");
        return count;
    }
    // Presses the first area of the row of the line that does that.
    void press(ChatLineList& list, const QString& lineId, RowAction action) {
        const int row = list.lines().rowOfLine(lineId);
        // The row is -1 when the list does not show the line. A failed ASSERT leaves only this
        // helper and the test goes on, so a later failure may just follow from this one.
        ASSERT_GE(row, 0);
        // Draws the view once before its layout is read, so that the hit areas belong to the rows
        // as they now stand.
        list.view().viewport()->grab();
        const RowLayout& layout = list.view().layoutOf(row);
        const auto hit = std::find_if(layout.hits.begin(), layout.hits.end(), [&](const HitArea& area) { return area.action == action; });
        ASSERT_NE(hit, layout.hits.end());
        const QRect place = list.view().visualRect(list.lines().model()->index(row, 0));
        // Hit areas are measured from the top of their row, so the row's place in the viewport is
        // added: an area centred at 30 in a row that starts at 100 is clicked at 130.
        QTest::mouseClick(list.view().viewport(), Qt::LeftButton, {}, (hit->rect.center() + QPointF(0, place.top())).toPoint());
    }
    // Waits for the appear-online question and declines it.
    void decline() {
        ScreenProbe probe(root.get());
        // Accepts any of the three wordings, so one helper serves a reaction, an answer and a
        // recording.
        ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Appear online and react") || probe.shows("Appear online and answer") ||
                                              probe.shows("Appear online and send a video message"); }));
        ASSERT_TRUE(probe.click("Cancel"));
        // Gives a request that should not have been sent the time to reach the service, where
        // posts() would count it.
        settle();
    }
};

TEST_F(AppearOnlineFirstTest, AChipTapAndADeleteAnswerAskFirstAndADeclineSendsNothing) {
    ChatPageView* view = openPage(friendPage(friendId));
    const QString key = view->state().key;
    ChatLine liked;
    liked.id = "liked";
    liked.serverId = 20;
    liked.text = "Lunch?";
    liked.at = Timestamp::fromMillis(1704067200000);
    // The friend's own reaction puts a chip on the line, which is what the test taps.
    liked.reactions = {{friendId, QStringLiteral("👍"), 1}};
    ChatLine request;
    request.id = "delete-request";
    request.serverId = 21;
    request.text = "They deleted this chat from the server. Delete it here too?";
    request.at = Timestamp::fromMillis(1704067260000);
    request.editExtras().deleteRequestId = 9;
    chat->updateConversation(key, [&](const Conversation& conversation) {
        ConversationChanges changes;
        changes.lines = ChatLines(std::vector<ChatLine>{liked, request});
        return conversation.copyWith(changes);
    });
    settle();
    ChatLineList* list = view->lineList();
    ASSERT_TRUE(list);
    // Taken after the page has opened and settled, so requests made by the opening itself are not
    // held against the two declines.
    const int before = posts();

    press(*list, "liked", RowAction::reaction);
    decline();
    press(*list, "delete-request", RowAction::keepMine);
    decline();
    EXPECT_EQ(posts(), before);
}

TEST_F(AppearOnlineFirstTest, ARecordingFromTheMemberPageAsksFirstAndADeclineOpensNoChat) {
    // Started without waiting for it, because the task stays open until the question is answered,
    // and decline() does that next.
    startTask(QStringLiteral("record"), VeltoChatPage::openRecording(root.get(), friendId, true));
    decline();
    EXPECT_FALSE(root->findChild<ChatPageView*>());
    ScreenProbe probe(root.get());
    EXPECT_FALSE(probe.shows("Record a video message?"));
}

}  // namespace
}  // namespace velto::testing
