// Choosing where a made post goes and sending it there, with fake posting hooks that record what
// they are handed: the appear-online questions, the banners of each outcome, and a page that
// closes while it waits.
#include "create/src/ui/create_posting.h"

#include "studio_sheet_fixture.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/friendly_error.h"

#include <QLabel>
#include <stdexcept>

using namespace velto;
using namespace velto::testing_support;
using namespace std::chrono_literals;

namespace {

// Test bed for pickCreateAudience and sendCreatePost: a label stands in as the page they work for,
// ways plays the posting hooks, and run drives a task until it answers. Each test fills in the
// hooks it needs and then compares the answer, the recorded calls and the banner.
struct CreatePosting : StudioSheet {
    CreatePosting() {
        // The hooks get a pointer to the member, so a test can swap ways' functions later and the
        // code under test sees the change. Member initialisers run before this body, so
        // ScopedRestore already holds the hooks as they were.
        CreateHooks::hooks.posting = &ways;
        // page is set by the route's builder and not by push itself, so the events are settled
        // before a test reads it.
        nav->push(PageRoute::of([this] { return page = new QLabel(QStringLiteral("Studio")); }));
        settleEvents();
    }
    // Called from inside a hook, so that the page goes away while the task is still waiting for
    // that hook's answer.
    void leavePage() { Navigator::close(page); }

    // Needs a T that can be made from nothing. A task that never ends gives T{}, which is false or
    // nullopt and looks like a real answer, so the failed expectation on done is what tells the
    // two apart.
    template <typename T>
    T run(QCoro::Task<T> task) {
        SheetAnswer<T> out;
        // The returned task is kept until the loop ends. It is declared after out and so destroyed
        // first, which keeps the place it writes to alive.
        auto waiting = answerInto(std::move(task), out);
        // The 200 rounds are a bound: a task that hangs fails the test instead of blocking the
        // run.
        for (int i = 0; i < 200 && !out.done; ++i) settleEvents();
        EXPECT_TRUE(out.done);
        return out.value.value_or(T{});
    }

    ScopedRestore<CreateHooks::Hooks> hooks{CreateHooks::hooks};
    FakePostingWays ways;
    QWidget* page = nullptr;
};

}  // namespace

// Hidden friends are asked about one by one, and a refusal drops only that friend. With people 1,
// 2, 3 and answers true, false, person 1 needs no question, 2 stays and 3 goes, which leaves {1,
// 2}. With no feed and nobody left the result is nullopt plus a banner, while leaving the picker
// gives nullopt in silence.
TEST_F(CreatePosting, TheAudienceAsksAboutEachFriendTheMemberAppearsOfflineTo) {
    struct Case {
        const char* name;
        std::optional<CreateAudience> picked;
        QList<bool> answers;  // for the hidden people 2 and 3, in order
        std::optional<CreateAudience> result;
        QString banner;
    };
    // The last row picks 3 before 2 and expects the same order back, so the result keeps the
    // picker's order.
    const std::vector<Case> cases{
        {"picker left", std::nullopt, {}, std::nullopt, nothingSaid},
        {"feed only", CreateAudience{.feed = true}, {}, CreateAudience{.feed = true}, nothingSaid},
        {"one agreed, one refused", CreateAudience{true, {1, 2, 3}}, {true, false}, CreateAudience{true, {1, 2}}, nothingSaid},
        {"all hidden and refused, no feed", CreateAudience{false, {2, 3}}, {false, false}, std::nullopt,
         QStringLiteral("Nobody chosen.")},
        {"all hidden and agreed", CreateAudience{false, {3, 2}}, {true, true}, CreateAudience{false, {3, 2}}, nothingSaid},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetSaid();
        QStringList asked;
        // A copy, because the case is const and each question takes one answer off the list.
        QList<bool> answers = c.answers;
        ways.whenPicking = [&](QWidget* context, QString action, bool feed) -> QCoro::Task<std::optional<CreateAudience>> {
            EXPECT_EQ(context, page);
            EXPECT_EQ(action, QStringLiteral("Send"));
            EXPECT_TRUE(feed);
            co_return c.picked;
        };
        ways.whenHiding = [](qint64 userId) { return userId == 2 || userId == 3; };
        // takeFirst needs a list that is not empty, so a row must give one answer for each hidden
        // person it picks.
        ways.whenAsking = [&](QWidget*, qint64 userId, QString action) -> QCoro::Task<bool> {
            asked << QStringLiteral("%1 %2").arg(userId).arg(action);
            co_return answers.takeFirst();
        };
        EXPECT_EQ(run(pickCreateAudience(page)), c.result);
        // An answer left over means that a hidden friend was never asked about.
        EXPECT_TRUE(answers.isEmpty()) << asked.join(',').toStdString();
        // The picker is handed "Send" but the question gets "send it", as each asked entry reads
        // like "2 send it".
        for (const QString& question : asked) EXPECT_TRUE(question.endsWith(QStringLiteral(" send it")));
        EXPECT_EQ(said(), c.banner);
    }
}

// The page closes inside the picker, which still answers with hidden friend 2. That answer must be
// dropped before the first question.
TEST_F(CreatePosting, APageClosedDuringAQuestionGetsNoAudience) {
    forgetSaid();
    ways.whenHiding = [](qint64 userId) { return userId == 2; };
    int questions = 0;
    ways.whenAsking = [&](QWidget*, qint64, QString) -> QCoro::Task<bool> {
        ++questions;
        // A refusal would also end in nullopt here, so the question count and the silence are what
        // prove the early stop.
        co_return false;
    };
    ways.whenPicking = [this](QWidget*, QString, bool) -> QCoro::Task<std::optional<CreateAudience>> {
        leavePage();
        co_return CreateAudience{false, {2}};
    };
    EXPECT_EQ(run(pickCreateAudience(page)), std::nullopt);
    EXPECT_EQ(questions, 0);
    EXPECT_EQ(said(), nothingSaid);
}

// The feed comes first and the people second. The result is true once the feed has the post or at
// least one person was reached, so a failed sending after a good feed posting still counts as
// success.
TEST_F(CreatePosting, SendingTellsHowItWentAndSaysWhetherAnyoneGotIt) {
    const std::runtime_error feedDown("the feed is down");
    const std::runtime_error chatDown("no connection to the chats");
    struct Case {
        const char* name;
        CreateAudience audience;
        // Empty means that the feed posting succeeds; otherwise it is the text of the error
        // thrown.
        std::optional<QString> feedFailure;
        // What the sending does: reach people, fail to read, or fail otherwise.
        enum { reaches, unreadable, fails } sending = reaches;
        int reached = 1;
        QString sentWords = QStringLiteral("Sent to 1 person, each in your own chat with them.");
        bool result;
        QString banner;
        // Whether the sending hook must be called at all, which is also true for rows where it
        // then fails or reaches nobody.
        bool sent;
    };
    // The hook throws a runtime_error with this same text, so the expected banner follows
    // friendlyError whatever its wording is.
    const QString feedFails = QStringLiteral("Not posted: ") + friendlyError(feedDown);
    // When the feed fails, the people are not tried: the second row has person 7 but expects no
    // send call. When the feed succeeds, its sentence stays in front of whatever the sending has
    // to say.
    const std::vector<Case> cases{
        {"feed only", {true, {}}, {}, Case::reaches, 0, {}, true, QStringLiteral("Posted to your Feed."), false},
        {"feed fails, people not sent to", {true, {7}}, QString::fromUtf8(feedDown.what()), Case::reaches, 1, {}, false, feedFails, false},
        {"feed and one person", {true, {7}}, {}, Case::reaches, 1, QStringLiteral("Sent to 1 person, each in your own chat with them."), true,
         QStringLiteral("Posted to your Feed. Sent to 1 person, each in your own chat with them."), true},
        {"people only", {false, {7, 8}}, {}, Case::reaches, 2, QStringLiteral("Sent to 2 people."), true, QStringLiteral("Sent to 2 people."), true},
        {"nobody reached", {false, {7}}, {}, Case::reaches, 0, {}, false, QStringLiteral("Not sent to anyone."), true},
        {"nobody reached after the feed", {true, {7}}, {}, Case::reaches, 0, {}, true,
         QStringLiteral("Posted to your Feed. Not sent to anyone."), true},
        {"a file that cannot be read", {false, {7}}, {}, Case::unreadable, 0, {}, false,
         QStringLiteral("Not sent: a picture or video could not be read."), true},
        {"the sending fails after the feed", {true, {7}}, {}, Case::fails, 0, {}, true,
         QStringLiteral("Posted to your Feed. Not sent: ") + friendlyError(chatDown), true},
    };
    CreateProject post = project;
    // The spaces around the title must be gone by the time it reaches either hook, where "Holiday"
    // is expected.
    post.title = QStringLiteral("  Holiday  ");
    post.text = QStringLiteral("Sun and sea");
    const CreateOutput output{.files = {QStringLiteral("/d/made_1.png"), QStringLiteral("/d/clip.mp4")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        forgetSaid();
        QStringList calls;
        ways.whenPosting = [&](QStringList files, QString words, QString title, std::shared_ptr<const void>) -> QCoro::Task<> {
            // Recorded before the throw, so a failed feed posting still shows up among the calls.
            calls << QStringLiteral("feed %1 %2 %3").arg(files.join(',')).arg(words).arg(title);
            if (c.feedFailure) throw std::runtime_error(c.feedFailure->toStdString());
            co_return;
        };
        ways.whenSending = [&](QStringList files, QList<qint64> people, QString words,
                                                    QString title) -> QCoro::Task<CreatePostSent> {
            calls << QStringLiteral("send %1 to %2 %3 %4").arg(files.size()).arg(people.size()).arg(words).arg(title);
            if (c.sending == Case::unreadable) throw CreateMediaUnreadable("clip.mp4");
            if (c.sending == Case::fails) throw chatDown;
            co_return CreatePostSent{c.reached, c.sentWords};
        };
        EXPECT_EQ(run(sendCreatePost(page, post, output, c.audience)), c.result);
        EXPECT_EQ(said(), c.banner);
        // The lists are compared in order, so this also checks that the feed call comes before the
        // send call. For the feed and one person the second entry is "send 2 to 1 Sun and sea
        // Holiday": two files, one person.
        QStringList expected;
        if (c.audience.feed) expected << QStringLiteral("feed /d/made_1.png,/d/clip.mp4 Sun and sea Holiday");
        if (c.sent) expected << QStringLiteral("send 2 to %1 Sun and sea Holiday").arg(c.audience.people.size());
        EXPECT_EQ(calls, expected);
    }
}

// The Feed options the member set behind the picker's "Options" go with the post to the Feed.
TEST_F(CreatePosting, TheFeedOptionsChosenInThePickerReachTheFeedPosting) {
    const auto chosen = std::make_shared<int>(3);  // stands for the picker's options, read only by the slot
    ways.whenPicking = [&](QWidget*, QString, bool) -> QCoro::Task<std::optional<CreateAudience>> {
        co_return CreateAudience{.feed = true, .feedOptions = chosen};
    };
    std::shared_ptr<const void> posted;
    ways.whenPosting = [&](QStringList, QString, QString, std::shared_ptr<const void> options) -> QCoro::Task<> {
        posted = options;
        co_return;
    };
    const std::optional<CreateAudience> audience = run(pickCreateAudience(page));
    // Stops the test here if there is no audience, because the lines below dereference it.
    ASSERT_TRUE(audience);
    EXPECT_EQ(audience->feedOptions, chosen);
    EXPECT_TRUE(run(sendCreatePost(page, project, CreateOutput{}, *audience)));
    // Shared pointers compare by address, so this asks for the very same options object and not an
    // equal one.
    EXPECT_EQ(posted, chosen);
}

// The feed posting finishes although its page is gone, so the result is true, but person 7 is not
// sent to and no banner appears.
TEST_F(CreatePosting, APageClosedDuringTheFeedPostingSendsNothingAndSaysNothing) {
    forgetSaid();
    bool sent = false;
    ways.whenPosting = [this](QStringList, QString, QString, std::shared_ptr<const void>) -> QCoro::Task<> {
        leavePage();
        co_return;
    };
    ways.whenSending = [&](QStringList, QList<qint64>, QString, QString) -> QCoro::Task<CreatePostSent> {
        sent = true;
        co_return CreatePostSent{1, {}};
    };
    EXPECT_TRUE(run(sendCreatePost(page, project, CreateOutput{}, CreateAudience{true, {7}})));
    EXPECT_FALSE(sent);
    EXPECT_EQ(said(), nothingSaid);
}
