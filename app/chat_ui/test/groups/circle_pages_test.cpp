// Circles in the chats: the words of their history, what is written to a circle reaching each
// member in their own chat (against the local test service), the circle page's history and
// menu, its people page, and making a circle.
#include "chat_ui/src/chats/chats_pages.h"
#include "chat_ui/src/groups/circle_fan_out.h"
#include "chat_ui/src/groups/circle_people_page.h"
#include "chat_ui/src/groups/circle_words.h"
#include "chat_ui/src/groups/new_group_page.h"
#include "chat_ui/src/lines/small_chat_views.h"
#include "circle_fixture.h"
#include "routes/message_store.h"
#include "toolkit/src/page_task.h"
#include "toolkit/src/ui/busy_spinner.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "zavevid/src/velto_zavevid.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>

namespace velto {
namespace {

using testing_support::CircleTest;

// Follows a circle from its wording to its pages. The first tests turn hand-built events and lines
// into sentences. The fan-out tests write into a circle's box, let the fan-out copy each line into
// the members' own chats on the local service, then compare the banners, the stored messages, the
// box and the circle's history. The page tests push a page on the fixture's navigator, start an
// action without waiting for it, answer its sheet and settle until the page is idle. Injected
// faults are used up in request order, so the order of a circle's members decides who is refused.
CircleEvent event(QString kind, QString text, QList<qint64> members, Json more = Json::object()) {
    CircleEvent made;
    made.kind = std::move(kind);
    made.text = std::move(text);
    made.data = std::move(more);
    made.data["members"] = circleJson::idsJson(members);
    made.at = QDateTime::currentDateTime();
    return made;
}

// Describes a picture without any bytes or server id, which is enough for the wording but not for
// sending.
ChatLine photo(QString name, QString caption = {}) {
    ChatLine line;
    line.text = std::move(caption);
    line.attachment = ChatAttachment{QStringLiteral("image"), std::move(name), QStringLiteral("image/jpeg"), 10};
    return line;
}

// An addTo of 0 sends the file on its own; the server id of an earlier line adds it to that line's
// album.
FileSendOptions fileOptions(QString caption, qint64 addTo = 0) {
    FileSendOptions options;
    options.caption = std::move(caption);
    options.addTo = addTo;
    return options;
}

TEST(CircleWordsTest, EachEventReadsAsTheHistoryShowsIt) {
    // Made-up labels such as "P4" show which id each name in a sentence came from.
    const LabelOf label = [](qint64 id) { return QStringLiteral("P%1").arg(id); };
    const struct {
        CircleEvent event;
        // Five added members give three names and "2 more". A rename needs both names, or just
        // "Renamed" is left. The unblocked row is worded from its members and not from its stored
        // text, while the appear_offline and sent rows show the stored text as it is.
        QString words;
    } cases[] = {
        {event("created", "", {1, 2}), "Circle created with P1, P2"},
        {event("created", "", {}), "Circle created"},
        {event("renamed", "", {}, {{"from", "Old"}, {"to", "New"}}), "Renamed from \"Old\" to \"New\""},
        {event("renamed", "", {}, {{"from", "Old"}}), "Renamed"},
        {event("added", "", {1, 2, 3, 4, 5}), "Added P1, P2, P3 and 2 more"},
        {event("removed", "", {4}), "Took P4 off the circle"},
        {event("picture", "", {}, {{"removed", true}}), "Removed the picture"},
        {event("picture", "", {}), "Changed the picture"},
        {event("unblocked", "Unblocked each", {1, 2}), "Unblocked P1, P2"},
        {event("appear_offline", "Appeared offline to each for 1 hour", {1}), "Appeared offline to each for 1 hour"},
        {event("sent", "Sent: hello", {1}), "Sent: hello"},
    };
    for (const auto& row : cases) EXPECT_EQ(circleEventWords(row.event, label), row.words) << row.words.toStdString();

    // Whole multiples of 24 read as days, so 48 gives "2 days", while 36 stays in hours. A count
    // of one takes the singular.
    EXPECT_EQ(circleHoursWords(48), "2 days");
    EXPECT_EQ(circleHoursWords(36), "36 hours");
    EXPECT_EQ(circleHoursWords(24), "1 day");
    EXPECT_EQ(circleHoursWords(1), "1 hour");
}

TEST(CircleWordsTest, TheSentEventSaysWhatWent) {
    ChatLine text;
    // The spaces around the words must be gone from the sentence: "Sent: hi all".
    text.text = QStringLiteral("  hi all ");
    ChatLine voice;
    // 65 seconds read as 1:05, with the seconds padded to two digits.
    voice.audio = ChatAudio{.mime = QStringLiteral("audio/mp4"), .seconds = 65};
    ChatLine video = photo(QStringLiteral("clip.mp4"));
    // Replaces the whole attachment, so nothing of the picture is left but the empty caption.
    video.attachment = ChatAttachment{QStringLiteral("video"), QStringLiteral("clip.mp4"), QStringLiteral("video/mp4"), 10};
    ChatLine file;
    file.attachment = ChatAttachment{QStringLiteral("file"), QStringLiteral("plan.pdf"), QStringLiteral("application/pdf"), 10};
    const struct {
        QList<ChatLine> lines;
        // Several lines make one sentence with their count and the caption of the first. The noun
        // widens with the mix: photos alone, "photos and videos" with a video among them, and
        // "files" as soon as another kind of file is there.
        QString words;
    } cases[] = {
        {{}, "Sent"},
        {{text}, "Sent: hi all"},
        {{voice}, "Sent a voice note (1:05)"},
        {{photo("a.jpg", "Look")}, "Sent a photo: Look"},
        {{photo("a.jpg", "Look"), photo("b.jpg"), photo("c.jpg")}, "Sent 3 photos: Look"},
        {{photo("a.jpg"), video}, "Sent 2 photos and videos"},
        {{file}, "Sent a file: plan.pdf"},
        {{photo("a.jpg"), file}, "Sent 2 files"},
    };
    for (const auto& row : cases) EXPECT_EQ(circleSentWords(row.lines), row.words) << row.words.toStdString();
}

// Adds a running fan-out to the signed-in member, and collects what it tells the user so that a
// test can check the banners in order.
class CircleFanOutTest : public CircleTest {
protected:
    std::shared_ptr<CircleFanOut> fanOutFor(qint64 circleId) {
        // The fan-out reports through the callback, so its banners land in this test's list
        // instead of on the screen.
        auto fanOut = CircleFanOut::start({*chat, *circles, *offline, friends}, circleId,
                                          [this](QString text) { banners << text; });
        // The connection holds its own reference to the fan-out, which therefore lives until the
        // chat engine goes, even after the test's own pointer is gone. Without this link the
        // fan-out would not hear of a line put in the box.
        QObject::connect(chat.get(), &VeltoChat::changed, chat.get(), [fanOut] { fanOut->boxChanged(); });
        return fanOut;
    }
    // The box is the conversation a circle's messages are written to before they are copied to the
    // members.
    QString box(qint64 circleId) { return chat->circleBox(circleId).key(); }
    QList<CircleEvent> sentEvents(qint64 circleId) {
        // Taken from the history the circles service holds on this side, without asking the server
        // again.
        QList<CircleEvent> sent;
        for (const CircleEvent& each : circles->eventsOf(circleId))
            if (each.kind == "sent") sent.append(each);
        return sent;
    }
    // The messages the service holds for that member, oldest first.
    QList<Json> messagesTo(qint64 userId) {
        QList<Json> found;
        // Reads the service's own store instead of the chat engine, so a copy counts only once the
        // service has taken it.
        for (const Json& message : messagestore::messages(service))
            if (json::integerOr(message, "toUserId") == userId) found.append(message);
        return found;
    }

    QStringList banners;
};

TEST_F(CircleFanOutTest, APhotoReachesEachMemberButTheOneWhoRefuses) {
    const FriendCircle circle = make("Climbing", {501, 502, 503});
    const QString key = box(circle.id);
    auto fanOut = fanOutFor(circle.id);
    // The service turns down the first copy: this account appears offline to 501.
    service.injectFault("POST", "/api/messages",
                        ServiceFault::answer(409, Json{{"error", "you appear offline to them"}, {"appearOffline", true}}).times(1));
    // The fault answers a single request. The first copy is for 501, so 502 and 503 get theirs.
    waitForTask(chat->files().sendAttachment(key, QByteArray("jpeg"), QStringLiteral("top.jpg"), fileOptions(QStringLiteral("Summit"))));
    // Being idle is not enough to wait for, since the fan-out is also idle before its first turn.
    // The closing banner shows that the round is over.
    settle([&] { return fanOut->idle() && !banners.isEmpty() && banners.last().startsWith("Sent to"); });

    // The opening banner counts the whole circle, as the refusal is not known yet.
    EXPECT_EQ(banners.first(), QStringLiteral("Sending to each of the 3\u2026"));
    EXPECT_EQ(banners.last(), QStringLiteral("Sent to 2 people, each in your own chat with them. "
                                             "1 skipped: you appear offline to that person."));
    EXPECT_TRUE(messagesTo(501).isEmpty());
    ASSERT_EQ(messagesTo(502).size(), 1);
    ASSERT_EQ(messagesTo(503).size(), 1);
    // Nothing in this test set this: the refusal itself taught the device that the account appears
    // offline to 501, so a later round can skip that member unasked.
    EXPECT_TRUE(offline->hidesFrom(501));
    // The box is only a way through: once the copies are out, the line leaves it.
    EXPECT_TRUE(chat->conversation(key)->lines().empty());
    const QList<CircleEvent> sent = sentEvents(circle.id);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().text, QStringLiteral("Sent a photo: Summit"));
    // The history names those who were reached, not everyone in the circle.
    EXPECT_EQ(sent.first().members(), (QList<qint64>{502, 503}));
}

TEST_F(CircleFanOutTest, AnAlbumGoesAsOneHeadWithTheRestAddedToEachMembersCopy) {
    const FriendCircle circle = make("Family", {601, 602});
    const QString key = box(circle.id);
    auto fanOut = fanOutFor(circle.id);
    // The album lands in the box at once, before the fan-out takes its first turn.
    const std::optional<ChatLine> head =
        waitForTask(chat->files().sendAttachment(key, QByteArray("1"), QStringLiteral("one.jpg"), fileOptions(QStringLiteral("Beach"))));
    // The next files need the head's server id, so the test stops here if there is no head.
    ASSERT_TRUE(head);
    for (const QString& name : {QStringLiteral("two.jpg"), QStringLiteral("three.jpg")})
        waitForTask(chat->files().sendAttachment(key, QByteArray("2"), name, fileOptions({}, head->serverId)));
    // Three copies for the second member mean that the head and both additions went through.
    settle([&] { return fanOut->idle() && messagesTo(602).size() == 3; });

    for (qint64 member : {601, 602}) {
        const QList<Json> copies = messagesTo(member);
        ASSERT_EQ(copies.size(), 3) << member;
        // Each member's copy of the head has an id of its own. The other two must point at that id
        // and not at the head in the circle's box, which the member does not have.
        const qint64 headId = json::integerOr(copies[0], "id");
        EXPECT_EQ(json::integerOr(copies[0], "addTo"), 0);
        EXPECT_EQ(json::integerOr(copies[1], "addTo"), headId);
        EXPECT_EQ(json::integerOr(copies[2], "addTo"), headId);
    }
    EXPECT_TRUE(chat->conversation(key)->lines().empty());
    const QList<CircleEvent> sent = sentEvents(circle.id);
    ASSERT_EQ(sent.size(), 1);
    // The three lines make one event in the history, worded with the head's caption.
    EXPECT_EQ(sent.first().text, QStringLiteral("Sent 3 photos: Beach"));
}

TEST_F(CircleFanOutTest, NobodyToSendToKeepsNothingAndSaysWhy) {
    const FriendCircle empty = make("Nobody", {});
    auto emptyFanOut = fanOutFor(empty.id);
    waitForTask(chat->send(box(empty.id), QStringLiteral("hello?")));
    settle([&] { return emptyFanOut->idle() && !banners.isEmpty(); });
    // The whole list is compared, so this must be the only banner.
    EXPECT_EQ(banners, QStringList{"Not sent: add people to the circle first."});
    EXPECT_TRUE(chat->conversation(box(empty.id))->lines().empty());

    // Emptied so that the first half's banner cannot satisfy the wait below.
    banners.clear();
    const FriendCircle hidden = make("Hidden", {701, 702});
    // Noted on the device alone, so the fan-out has to know whom to skip before it asks the
    // service.
    offline->remember(701, true);
    offline->remember(702, true);
    auto hiddenFanOut = fanOutFor(hidden.id);
    waitForTask(chat->send(box(hidden.id), QStringLiteral("hello")));
    settle([&] { return hiddenFanOut->idle() && !banners.isEmpty(); });
    // A text line says nothing before it goes.
    EXPECT_EQ(banners, QStringList{"Not sent to anyone. 2 skipped: you appear offline to those people."});
    // Neither the line in the box nor a copy for a skipped member may reach the service as a
    // message.
    EXPECT_TRUE(messagePosts().isEmpty());
    EXPECT_TRUE(sentEvents(hidden.id).isEmpty());
}

TEST_F(CircleFanOutTest, ATextThatFailsForOneIsCountedAndTheOthersGetIt) {
    const FriendCircle circle = make("Work", {801, 802, 803});
    auto fanOut = fanOutFor(circle.id);
    // An answer without the appearOffline mark is a failure and not a skip, which is why the
    // banner says to try again later.
    service.injectFault("POST", "/api/messages", ServiceFault::answer(400, Json{{"error", "no"}}).times(1));
    waitForTask(chat->send(box(circle.id), QStringLiteral("Lunch?")));
    settle([&] { return fanOut->idle() && !banners.isEmpty(); });
    EXPECT_EQ(banners.last(), QStringLiteral("Sent to 2 people, each in your own chat with them. Not sent to 1: try again later."));
    const QList<CircleEvent> sent = sentEvents(circle.id);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().text, QStringLiteral("Sent: Lunch?"));
    // 801 came first and met the fault, so the history lists the other two.
    EXPECT_EQ(sent.first().members(), (QList<qint64>{802, 803}));
}

TEST_F(CircleFanOutTest, ALineThatReachedNobodyStaysFailedAndGoesToEachOnceWhenSentAgain) {
    // The transcript hook set below is shared by the whole process and must not stay behind for
    // other tests.
    ScopedRestore circleFanOutHooks(CircleFanOut::hooks);
    // Each case is one way to break a round, armed just before the line is sent.
    struct Case {
        QString name;
        std::function<void()> breakIt;
    };
    // Shared by the hook, which outlives a single pass of the loop, and the case that arms it.
    auto throwing = std::make_shared<bool>(false);
    // The first case refuses two requests, one for each member, so not a single copy gets out. The
    // second breaks the round before a request is made.
    const std::vector<Case> cases{
        {"refused by the service",
         [this] { service.injectFault("POST", "/api/messages", ServiceFault::answer(400, Json{{"error", "no"}}).times(2)); }},
        {"broken off before any copy", [throwing] { *throwing = true; }},
    };
    CircleFanOut::hooks.transcriptWriting = [throwing](const ChatLine&) -> bool {
        // Lets every line pass until a case arms the flag. It is cleared before the throw, so the
        // line sent again is not broken a second time.
        if (!*throwing) return false;
        *throwing = false;
        throw std::runtime_error("no transcript state");
    };
    qint64 next = 901;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // The cases use different people, 901 and 902 and then 911 and 912, so the message counts
        // of one do not run into the next.
        const QList<qint64> members{next, next + 1};
        next += 10;
        const FriendCircle circle = make(c.name, members);
        const QString key = box(circle.id);
        auto fanOut = fanOutFor(circle.id);
        c.breakIt();
        const std::optional<ChatLine> line = waitForTask(chat->send(key, QStringLiteral("Lunch?")));
        ASSERT_TRUE(line);
        // The count is checked before the line is read, because the box may be empty for a moment.
        settle([&] { return fanOut->idle() && chat->conversation(key)->lines().size() == 1 &&
                            chat->conversation(key)->lines()[0].status == ChatStatus::failed; });
        // A settle that times out records a failure but does not stop the test, so the size is
        // asserted again before indexing.
        ASSERT_EQ(chat->conversation(key)->lines().size(), 1);
        EXPECT_EQ(chat->conversation(key)->lines()[0].status, ChatStatus::failed);
        // A round that reached nobody must not be told in the history as sent.
        EXPECT_TRUE(sentEvents(circle.id).isEmpty());

        banners.clear();
        // Sends the same line again by its own id, so the box does not gain a second one.
        waitForTask(chat->retry(key, line->id));
        settle([&] { return fanOut->idle() && chat->conversation(key)->lines().empty(); });
        EXPECT_TRUE(chat->conversation(key)->lines().empty());
        // Exactly one: zero would mean that the retry missed someone, and two that it repeated a
        // copy.
        for (qint64 member : members) EXPECT_EQ(messagesTo(member).size(), 1) << member;
        ASSERT_FALSE(banners.isEmpty());
        EXPECT_EQ(banners.last(), QStringLiteral("Sent to 2 people, each in your own chat with them."));
    }
}

class CirclePagesTest : public CircleTest {};

TEST_F(CirclePagesTest, ThePageShowsTheHistoryAndItsMenuFollowsTheCircle) {
    const FriendCircle circle = make("Climbing", {501});
    // Gives the history a second entry after "created", this one worded by its stored text.
    waitForTask(circles->log(circle.id, "blocked", "Blocked each for 2 days", {501}));
    CirclePage* page = open<CirclePage>([this, circle] { return new CirclePage(pageServicesFor(), circle.id); });
    ASSERT_TRUE(page);
    // Three rows: the day label and the two events under it.
    settle([&] { return page->historyShown().size() == 3; });
    const QStringList shown = page->historyShown();
    ASSERT_EQ(shown.size(), 3);  // one day label, at the top
    const auto days = page->findChildren<ChatDayLabel*>();
    ASSERT_EQ(days.size(), 1) << "drawn as the chat's own day label";
    EXPECT_EQ(days[0]->accessibleName(), shown[0]);
    EXPECT_TRUE(ScreenProbe(page).shows(QStringLiteral("Climbing"))) << "the bar names the circle";
    emit VeltoZavevid::instance().changed();  // the conversation page builds its bar again
    // The bar may be rebuilt in a later turn of the event loop, so waiting calls run before the
    // name is looked for again.
    testing::waitForCalls();
    EXPECT_TRUE(ScreenProbe(page).shows(QStringLiteral("Climbing"))) << "the bar built again names the circle";
    EXPECT_EQ(shown[1], QStringLiteral("Circle created with Friend 501"));
    EXPECT_EQ(shown[2], QStringLiteral("Blocked each for 2 days"));
    EXPECT_EQ(page->hint(), QStringLiteral("Each of the 1 gets it in your own chat with them, as if sent to them alone."));

    QStringList titles;
    for (const VeltoMenuItem& item : page->menuItems()) titles << item.title;
    // The order is checked too. With no picture set and nobody hidden or blocked, the menu offers
    // the first form of each choice.
    EXPECT_EQ(titles, (QStringList{"People", "Rename", "Add a picture", "Appear offline to everyone", "Block everyone",
                                   "Delete the circle"}));
    // The circle's one member is now hidden from. The items are asked for again below, and the
    // entry must have turned round.
    offline->remember(501, true);
    titles.clear();
    for (const VeltoMenuItem& item : page->menuItems()) titles << item.title;
    EXPECT_TRUE(titles.contains("Appear online to everyone"));

    // Deleted elsewhere: the page waits for a circle again.
    EXPECT_TRUE(page->showsCircle());
    waitForTask(circles->remove(circle.id));
    // The page stays open without its circle instead of closing itself.
    settle([&] { return !page->showsCircle(); });
}

TEST_F(CirclePagesTest, ThePageClosedWhileAppearingOfflineSaysNothingAfterItsClose) {
    const FriendCircle circle = make("Climbing", {501, 502});
    // A gate the test opens by hand, so the page can be closed while the first member's request is
    // still under way.
    auto firstAnswer = std::make_shared<Completion<>>();
    auto asked = std::make_shared<QList<qint64>>();
    // Holds the first call back and lets later ones through at once, noting who was asked. The
    // second member is asked only after the first is answered.
    struct FirstWaits final : Members {
        FirstWaits(std::shared_ptr<Completion<>> firstAnswer, std::shared_ptr<QList<qint64>> asked)
            : firstAnswer(std::move(firstAnswer)), asked(std::move(asked)) {}
        QCoro::Task<> appearOfflineTo(qint64 userId, bool, std::optional<HowLong>) override {
            asked->append(userId);
            if (asked->size() == 1) co_await firstAnswer->wait();
        }
        std::shared_ptr<Completion<>> firstAnswer;
        std::shared_ptr<QList<qint64>> asked;
    } members{firstAnswer, asked};
    // The services refer to the members object above, so it has to outlive the page and the action
    // still running after the page has closed.
    CirclePage::Services services = pageServicesFor(members);
    CirclePage* page = open<CirclePage>([services, circle] { return new CirclePage(services, circle.id); });
    ASSERT_TRUE(page);
    // Started and not waited for: the action pauses at the sheet that asks for how long, and the
    // test itself must answer it.
    startTask(QStringLiteral("test"), page->act(QStringLiteral("offline")));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.find(QStringLiteral("1 hour")) != nullptr; }));
    ASSERT_TRUE(probe.click(QStringLiteral("1 hour")));
    // One id noted means that the action now hangs on the first member.
    settle([&] { return asked->size() == 1; });

    // A marker: any banner logged after the close would take its place as the last text.
    NotificationBar::log(QStringLiteral("before the close"));
    Navigator::close(page);
    // The page must really be gone before the gate opens, or the action would finish on a living
    // page.
    settle([&] { return !root->findChild<CirclePage*>(); });
    firstAnswer->complete();
    // The action goes on to the second member although its page no longer exists.
    settle([&] { return asked->size() == 2; });
    testing::waitForCalls();
    EXPECT_EQ(NotificationBar::lastLoggedText(), QStringLiteral("before the close"));
    // The members still were all asked, and the history says so.
    settle([&] { return circles->eventsOf(circle.id).size() == 2; });
    // The new event, the second after "created", names both members.
    EXPECT_EQ(circles->eventsOf(circle.id).last().members(), (QList<qint64>{501, 502}));
}

TEST_F(CirclePagesTest, WhileBusyMoreTurnsIntoABusyDotAndOpensNothing) {
    const FriendCircle circle = make("Climbing", {511});
    auto answer = std::make_shared<Completion<>>();
    // Holds the action back until the test lets go, which keeps the page busy for as long as the
    // checks need.
    struct Waits final : Members {
        explicit Waits(std::shared_ptr<Completion<>> answer) : answer(std::move(answer)) {}
        QCoro::Task<> appearOfflineTo(qint64, bool, std::optional<HowLong>) override { co_await answer->wait(); }
        std::shared_ptr<Completion<>> answer;
    } members{answer};
    CirclePage::Services services = pageServicesFor(members);
    CirclePage* page = open<CirclePage>([services, circle] { return new CirclePage(services, circle.id); });
    ASSERT_TRUE(page);
    // Looks the button up anew on each call, as the bar can be rebuilt, and passes over one that
    // is hidden.
    const auto moreOf = [page] {
        BarAction* more = nullptr;
        for (BarAction* action : page->findChildren<BarAction*>())
            if (action->label() == QStringLiteral("More") && action->isVisibleTo(page)) more = action;
        return more;
    };
    startTask(QStringLiteral("test"), page->act(QStringLiteral("offline")));
    ScreenProbe probe(root.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.find(QStringLiteral("1 hour")) != nullptr; }));
    ASSERT_TRUE(probe.click(QStringLiteral("1 hour")));
    settle([&] { return page->busy(); });
    // The rebuild comes before the button is fetched, so the checks below also cover a bar that
    // was not there when the work began.
    emit VeltoZavevid::instance().changed();  // a bar built while busy is busy too
    testing::waitForCalls();
    // Goes null if the button is destroyed, which lets the later assert prove that this same
    // button recovered.
    QPointer<BarAction> more = moreOf();
    ASSERT_TRUE(more);

    EXPECT_TRUE(more->isBusy());
    EXPECT_TRUE(more->QToolButton::icon().isNull()) << "the dot takes the icon's place";
    ASSERT_EQ(more->findChildren<BusySpinner*>().size(), 1);
    EXPECT_EQ(more->findChildren<BusySpinner*>()[0]->width(), 18);
    EXPECT_EQ(more->accessibleDescription(), QStringLiteral("Busy"));
    // The press itself is allowed; what must not follow is the menu, told by its "Rename" entry.
    more->click();
    testing::waitForCalls();
    EXPECT_FALSE(probe.find(QStringLiteral("Rename"))) << "no menu opens while busy";

    answer->complete();
    settle([&] { return !page->busy(); });
    // Still the same button: the end of the work gives it its icon back without another bar.
    ASSERT_TRUE(more);
    EXPECT_FALSE(more->isBusy());
    EXPECT_FALSE(more->QToolButton::icon().isNull());
    EXPECT_TRUE(more->accessibleDescription().isEmpty());
}

TEST_F(CirclePagesTest, AppearingOfflineToEveryoneNeverSaysSuccessForNobody) {
    // Pairs the number of refusals with the banner and the members the history should name.
    struct Case {
        QString name;
        int refused;
        QString banner;
        QList<qint64> logged;
    };
    const QString done = QStringLiteral("You appear offline to each of them, as if your phone were off. They are not told about the circle.");
    // With all three refused, the service's own words are shown and nothing is logged. With one
    // refused, 681 meets the fault, so 682 and 683 are logged and the banner counts one.
    const std::vector<Case> cases{
        {"All", 3, "Not allowed now.", {}},
        {"Some", 1, done + " Not changed for 1: try again later.", {682, 683}},
    };
    // Goes straight to the appear-offline service, so the fault injected on the settings request
    // is what fails a member.
    struct OnePeerSetting final : Members {
        explicit OnePeerSetting(AppearOffline& offline) : offline(offline) {}
        QCoro::Task<> appearOfflineTo(qint64 userId, bool on, std::optional<HowLong>) override {
            co_await offline.setToPeer(userId, on, 1);
        }
        AppearOffline& offline;
    } peerSetting{*offline};
    qint64 next = 671;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QList<qint64> members{next, next + 1, next + 2};
        // Moves on by ten, so the second case has 681 to 683, the ids its expected list relies on.
        next += 10;
        const FriendCircle circle = make(c.name, members);
        CirclePage::Services services = pageServicesFor(peerSetting);
        CirclePage* page = open<CirclePage>([services, circle] { return new CirclePage(services, circle.id); });
        ASSERT_TRUE(page);
        // Refusals left over from the case before would otherwise hit this one.
        service.clearFaults();
        service.injectFault("PUT", "/api/conversations/:id/settings",
                            ServiceFault::answer(403, Json{{"error", "Not allowed now."}}).times(c.refused));
        startTask(QStringLiteral("test"), page->act(QStringLiteral("offline")));
        ScreenProbe probe(root.get());
        ASSERT_TRUE(probe.waitFor([&] { return probe.find(QStringLiteral("1 hour")) != nullptr; }));
        ASSERT_TRUE(probe.click(QStringLiteral("1 hour")));
        // The page is also not busy before the work starts, so the expected banner has to be there
        // as well.
        settle([&] { return !page->busy() && NotificationBar::lastLoggedText() == c.banner; });
        EXPECT_EQ(NotificationBar::lastLoggedText(), c.banner);
        // Stays empty if no such event exists, which is just what the case with nobody changed
        // expects.
        QList<qint64> logged;
        for (const CircleEvent& each : circles->eventsOf(circle.id))
            if (each.kind == QLatin1String("appear_offline")) logged = each.members();
        EXPECT_EQ(logged, c.logged);
        // Closed and waited for, so the next case finds its own page and sheet and not these.
        Navigator::close(page);
        settle([&] { return !root->findChild<CirclePage*>(); });
    }
    service.clearFaults();
}

TEST_F(CirclePagesTest, BlockingEveryoneCountsWhoWasNotBlockedAndNeverSaysSuccessForNobody) {
    blocked->watch(*account);
    struct Case {
        QString name;
        int refused;
        QString banner;
        QList<qint64> logged;
    };
    // The ids follow from the loop: 611 and 612, 621 and 622, 631 and 632. In the first case 611
    // meets the one refusal, so 612 alone is logged.
    const std::vector<Case> cases{
        {"Some", 1, "Blocked. They are not told about the circle. Not changed for 1: try again later.", {612}},
        {"All", 2, "Not allowed now.", {}},
        {"None", 0, "Blocked. They are not told about the circle.", {631, 632}},
    };
    qint64 next = 611;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QList<qint64> members{next, next + 1};
        next += 10;
        const FriendCircle circle = make(c.name, members);
        CirclePage* page = open<CirclePage>([this, circle] { return new CirclePage(pageServicesFor(), circle.id); });
        ASSERT_TRUE(page);
        service.clearFaults();
        if (c.refused > 0)
            service.injectFault("POST", "/api/blocks", ServiceFault::answer(403, Json{{"error", "Not allowed now."}}).times(c.refused));
        startTask(QStringLiteral("test"), page->act(QStringLiteral("block")));
        ScreenProbe probe(root.get());
        // Asks for a button, so other text on the screen with the same words is not taken for it.
        ASSERT_TRUE(probe.waitFor([&] { return probe.find(QStringLiteral("Turn on"), QAccessible::Button) != nullptr; }));
        ASSERT_TRUE(probe.click(QStringLiteral("Turn on"), QAccessible::Button));
        settle([&] { return !page->busy() && NotificationBar::lastLoggedText() == c.banner; });
        EXPECT_EQ(NotificationBar::lastLoggedText(), c.banner);
        QList<qint64> logged;
        for (const CircleEvent& each : circles->eventsOf(circle.id))
            if (each.kind == QLatin1String("blocked")) logged = each.members();
        EXPECT_EQ(logged, c.logged);
        // The history and the block list must agree on each member: a refused one is neither
        // logged nor blocked.
        for (qint64 member : members) EXPECT_EQ(blocked->isBlocked(member), c.logged.contains(member)) << member;
        Navigator::close(page);
        settle([&] { return !root->findChild<CirclePage*>(); });
    }
    service.clearFaults();
}

TEST_F(CirclePagesTest, UnblockingEveryoneCountsWhoStaysBlocked) {
    blocked->watch(*account);
    const FriendCircle circle = make("Blocked", {641, 642});
    // Both are blocked before the fault is set, so the refusal is kept for the unblocking.
    for (qint64 member : circle.members) waitForTask(blocked->block(member));
    CirclePage* page = open<CirclePage>([this, circle] { return new CirclePage(pageServicesFor(), circle.id); });
    ASSERT_TRUE(page);
    service.injectFault("DELETE", "/api/blocks/:id", ServiceFault::answer(403, Json{{"error", "Not allowed now."}}).times(1));
    // Unlike blocking, this runs through without a question to answer.
    startTask(QStringLiteral("test"), page->act(QStringLiteral("unblock")));
    const QString banner = QStringLiteral("Unblocked. Not changed for 1: try again later.");
    settle([&] { return !page->busy() && NotificationBar::lastLoggedText() == banner; });
    EXPECT_EQ(NotificationBar::lastLoggedText(), banner);
    // 641 is asked first and meets the refusal. It must stay blocked here, while 642 is let go.
    EXPECT_TRUE(blocked->isBlocked(641));
    EXPECT_FALSE(blocked->isBlocked(642));
    service.clearFaults();
}

TEST_F(CirclePagesTest, TakingSomeoneOffTwiceAsksTheServiceOnce) {
    const FriendCircle circle = make("Climbing", {501, 502});
    CirclePeoplePage* page = open<CirclePeoplePage>([this, circle] {
        return new CirclePeoplePage({*circles, *blocked, friends}, circle.id);
    });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->shownPeople(), (QStringList{"Friend 501", "Friend 502"}));
    // Forgets the requests that made the circle, so the count below covers the presses alone.
    service.clearRequests();
    startTask(QStringLiteral("test"), page->takeOff(501));
    // Comes while the first press is still being worked on and must not start a second change.
    startTask(QStringLiteral("test"), page->takeOff(501));
    settle([&] { return !page->busy() && page->shownPeople().size() == 1; });
    // By now 501 is no longer in the circle, and taking them off again must not reach the service
    // either.
    startTask(QStringLiteral("test"), page->takeOff(501));
    settle([&] { return !page->busy(); });
    EXPECT_EQ(service.requestsTo("PUT", QStringLiteral("/api/circles/%1").arg(circle.id)).size(), 1);
    EXPECT_EQ(page->shownPeople(), QStringList{"Friend 502"});

    // Taking off the last one leaves the list empty under "Add people".
    startTask(QStringLiteral("test"), page->takeOff(502));
    settle([&] { return !page->busy() && page->shownPeople().isEmpty(); });
    EXPECT_TRUE(circles->byId(circle.id)->members.isEmpty());
}

TEST_F(CirclePagesTest, TheRowsOfPeopleWhoStayKeepTheirWidgetsAndFocus) {
    const FriendCircle circle = make("Climbing", {501, 502});
    CirclePeoplePage* page = open<CirclePeoplePage>([this, circle] {
        return new CirclePeoplePage({*circles, *blocked, friends}, circle.id);
    });
    ASSERT_TRUE(page);
    // Finds a person's row by its accessible name and returns the button inside it, or null when
    // that person has no row.
    const auto takeOffOf = [page](const QString& label) -> QWidget* {
        for (QWidget* row : page->findChildren<QWidget*>())
            if (row->accessibleName() == label) return row->findChild<QWidget*>(QStringLiteral("takeOff"));
        return nullptr;
    };
    // Would turn null if the list were rebuilt from scratch, which is how a lost row shows up
    // below.
    QPointer<QWidget> stays = takeOffOf(QStringLiteral("Friend 502"));
    ASSERT_TRUE(stays);
    stays->setFocus();
    // Taken off on another screen, so no press here makes the page busy.
    waitForTask(circles->change(circle.id, std::nullopt, QList<qint64>{502}));
    settle([&] { return page->shownPeople().size() == 1; });
    // Compares the widget itself: an equal row made anew would not do, as it would have lost the
    // focus.
    EXPECT_EQ(takeOffOf(QStringLiteral("Friend 502")), stays.data());
    // Asks the window for its focus widget, which holds even when the test window is not the
    // active one.
    EXPECT_EQ(page->window()->focusWidget(), stays.data());
}

TEST_F(CirclePagesTest, ACircleNeedsANameAndSomeoneAndClosesWithItsId) {
    // Puts two friends in the list the page offers, Ann as 501 and Ben as 502, for the length of
    // this test.
    ScopedRestore friends(ChatsListSources::hooks, [](ChatsListSources::Hooks& hooks) {
        hooks.friends = [] { return QList<ListedFriend>{{501, QStringLiteral("Ann")}, {502, QStringLiteral("Ben")}}; };
    });
    NewGroupPage* page = open<NewGroupPage>([this] { return new NewGroupPage(*chat, circles.get()); });
    ASSERT_TRUE(page);
    EXPECT_EQ(page->makeLabel(), QStringLiteral("Make the circle"));
    // Spaces alone count as no name. The name is asked for before the people, so this banner comes
    // first though nobody is ticked either.
    page->nameField()->setText(QStringLiteral("   "));
    page->make();
    // make() only starts the work, so its banner can be read once the task has ended.
    settle([&] { return !page->making().isRunning(); });
    EXPECT_EQ(NotificationBar::lastLoggedText(), QStringLiteral("Give the circle a name first."));
    page->nameField()->setText(QStringLiteral("Climbing"));
    page->make();
    settle([&] { return !page->making().isRunning(); });
    EXPECT_EQ(NotificationBar::lastLoggedText(), QStringLiteral("Choose who is in it."));
    // Neither refused attempt may leave a half-made circle behind.
    EXPECT_TRUE(circles->circles().isEmpty());

    ASSERT_TRUE(page->tick(502));
    // The label counts the people ticked so far.
    EXPECT_EQ(page->makeLabel(), QStringLiteral("Make the circle (1)"));
    page->make();
    // The answer is filled when the page closes, so this waits for both the making and the close.
    settle([&] { return answer->has_value(); });
    ASSERT_EQ(circles->circles().size(), 1);
    // The page closes with "c" followed by the circle's id, so a circle with id 7 would give "c7".
    EXPECT_EQ(answer->value_or(QVariant()).toString(), QStringLiteral("c") + QString::number(circles->circles().first().id));
    EXPECT_EQ(circles->circles().first().members, QList<qint64>{502});
}

}  // namespace
}  // namespace velto
