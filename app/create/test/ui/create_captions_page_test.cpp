// The captions page: captions added at the play head, edited, retimed and deleted, in order.
#include "create/src/ui/create_captions_page.h"
#include "create/test/ui/studio_sheet_fixture.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/toggle_switch.h"

#include <QPushButton>

using namespace velto;
using namespace velto::testing_support;
using namespace std::chrono_literals;

namespace {

// Adds helpers for the list of captions to the studio sheet fixture. The test framework makes a
// new fixture for each test, so projects and change counts do not carry over between tests.
struct CaptionsPages : StudioSheet {
    // Four photos of 5 s: a post of 20 s.
    void twentySeconds() {
        for (int i = 0; i < 4; ++i)
            project.clips.push_back(CreateClip{.id = QString::number(i), .kind = ClipKind::photo, .file = QStringLiteral("p.jpg"), .seconds = 5});
    }
    QStringList rowTitles() {
        QStringList titles;
        for (ListRow* row : shown<ListRow>()) titles << row->title();
        return titles;
    }
    // Gives null when no row has the title, so a caller must check the result or hand it to press,
    // which reports the missing row as a failure.
    ListRow* row(const QString& title) {
        for (ListRow* row : shown<ListRow>())
            if (row->title() == title) return row;
        return nullptr;
    }
    // The rows have buttons with the same names, so the search is limited to the children of one
    // row.
    void press(ListRow* row, const QString& button) {
        if (!row) {
            ADD_FAILURE() << "no such row";
            return;
        }
        for (QWidget* child : row->findChildren<QWidget*>())
            if (child->accessibleName() == button) QTest::mouseClick(child, Qt::LeftButton);
        settleEvents();
    }
    // A failed assertion leaves only this helper and not the test that called it. That is why the
    // tests check the number of captions before they read one.
    void addCaption(const QString& words) {
        ASSERT_TRUE(probe.click(QStringLiteral("Caption"), QAccessible::Button));
        ASSERT_TRUE(question());
        ASSERT_TRUE(answer(words));
    }
};

}  // namespace

TEST(CreateCaptionsPage, ANewCaptionRunsThreeSecondsCutAtTheEndButNeverUnderHalfASecond) {
    struct Case {
        double at, total, start, end;
    };
    // The end is the start plus 3 s, cut at 0.01 s past the post, then raised to at least 0.5 s
    // after the start. From 18 of 20, 21 is cut to 20.01. From 19.8 the cut would leave only 0.21
    // s, so the end becomes 20.3. A start outside the post is first moved to its nearest end: 25
    // becomes 20 and -3 becomes 0.
    for (const Case& c : {Case{10, 20, 10, 13}, Case{18, 20, 18, 20.01}, Case{19.8, 20, 19.8, 20.3}, Case{19.51, 20, 19.51, 20.01},
                          Case{0, 0, 0, 0.5}, Case{4, 0, 0, 0.5}, Case{25, 20, 20, 20.5}, Case{-3, 20, 0, 3}}) {
        SCOPED_TRACE(std::to_string(c.at) + " of " + std::to_string(c.total));
        const auto [start, end] = newCaptionSpan(c.at, c.total);
        EXPECT_DOUBLE_EQ(start, c.start);
        EXPECT_NEAR(end, c.end, 1e-9);
    }
    // Seconds are rounded to the nearest millisecond, not cut off.
    EXPECT_EQ(captionTime(2.0004), 2000ms);
    EXPECT_EQ(captionTime(2.0006), 2001ms);
    EXPECT_EQ(captionTime(20.01), 20010ms);
}

TEST_F(CaptionsPages, CaptionsAreAddedAtThePlayHeadRetimedEditedAndDeletedInOrder) {
    twentySeconds();
    bool closed = false;
    // The last argument is the play head, so new captions start at 10 s. The flag turns true once
    // the page has finished, which the end of the test relies on.
    auto open = doneInto(editCaptions(home, project, support.path(), changed(), 10), closed);
    EXPECT_TRUE(probe.shows(QStringLiteral("Captions")));
    EXPECT_TRUE(probe.shows(QStringLiteral("No captions yet.")));
    EXPECT_TRUE(probe.shows(QStringLiteral("Drawn on the pictures here.")));

    // The spaces around the words are trimmed before the caption is stored.
    addCaption(QStringLiteral("  Hello  "));
    ASSERT_EQ(project.captions.size(), 1u);
    EXPECT_EQ(project.captions[0], TimedWords(10s, 13s, QStringLiteral("Hello")));
    EXPECT_FALSE(probe.shows(QStringLiteral("No captions yet.")));
    ASSERT_TRUE(row(QStringLiteral("Hello")));
    EXPECT_EQ(row(QStringLiteral("Hello"))->subtitle(), QStringLiteral("0:10.0 – 0:13.0"));
    // Both captions now run from 10 s to 13 s. "World" was added later and stands second, at index
    // 1.
    addCaption(QStringLiteral("World"));

    // Times: the start may not pass the post's end; a cancelled end leaves the start too.
    press(row(QStringLiteral("World")), QStringLiteral("Times"));
    ASSERT_TRUE(question());
    EXPECT_TRUE(probe.shows(QStringLiteral("Starts at")));
    EXPECT_EQ(question()->answer(), QStringLiteral("10"));
    question()->controller()->edit({QStringLiteral("25"), TextSelection::collapsed(2)});
    EXPECT_FALSE(question()->okButton()->isEnabled()) << "25 s is past the post's 20 s";
    ASSERT_TRUE(answer(QStringLiteral("2.0004")));
    EXPECT_TRUE(probe.shows(QStringLiteral("Ends at")));
    // The end offered is still the caption's own 13 s; it does not move along with the new start.
    EXPECT_EQ(question()->answer(), QStringLiteral("13"));
    question()->controller()->edit({QStringLiteral("1.5"), TextSelection::collapsed(3)});
    EXPECT_FALSE(question()->okButton()->isEnabled()) << "the end may not come before the chosen start";
    ASSERT_TRUE(probe.click(QStringLiteral("Cancel"), QAccessible::Button));
    settleEvents();
    // The start already answered must not be stored by itself, or a cancelled change would leave
    // the caption half retimed.
    EXPECT_EQ(project.captions[1].start(), 10s);

    press(row(QStringLiteral("World")), QStringLiteral("Times"));
    ASSERT_TRUE(answer(QStringLiteral("2.0004")));
    // An end of 20.01 is accepted in a post of 20 s, the same small overrun that a new caption is
    // allowed.
    ASSERT_TRUE(answer(QStringLiteral("20.01")));
    // With a start of 2 s "World" now comes before "Hello" at 10 s: the captions are sorted again
    // after a retiming, and the rows follow.
    EXPECT_EQ(project.captions[0], TimedWords(2000ms, 20010ms, QStringLiteral("World"))) << "to the millisecond, and first";
    EXPECT_EQ(rowTitles(), QStringList({QStringLiteral("World"), QStringLiteral("Hello")}));

    // A click on the row itself, away from its buttons, asks for the words.
    ASSERT_TRUE(probe.click(QStringLiteral("Hello")));
    ASSERT_TRUE(question());
    EXPECT_EQ(question()->answer(), QStringLiteral("Hello"));
    ASSERT_TRUE(answer(QStringLiteral("Hello there ")));
    EXPECT_EQ(project.captions[1], TimedWords(10s, 13s, QStringLiteral("Hello there")));

    QList<ToggleSwitch*> toggles = shown<ToggleSwitch>();
    ASSERT_EQ(toggles.size(), 1);
    EXPECT_EQ(toggles[0]->accessibleName(), QStringLiteral("Show captions"));
    QTest::mouseClick(toggles[0], Qt::LeftButton);
    settleEvents();
    EXPECT_FALSE(project.captionsOn);
    EXPECT_EQ(project.captions.size(), 2u) << "turning them off keeps them";

    press(row(QStringLiteral("World")), QStringLiteral("Delete"));
    EXPECT_EQ(rowTitles(), QStringList({QStringLiteral("Hello there")}));
    // Two captions added, one retimed, one reworded, the switch and one delete make six. The
    // cancelled retiming does not count as a change.
    EXPECT_EQ(changes, 6);
    closePages();
    ASSERT_TRUE(closed);
    // Reading the project again shows that the captions and the switch were saved and not just
    // changed in memory.
    const std::optional<CreateProject> back = reread();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->captions, project.captions);
    EXPECT_FALSE(back->captionsOn);
}

TEST_F(CaptionsPages, AtTheVeryEndOrWithoutClipsACaptionGetsHalfASecond) {
    struct Case {
        bool clips;
        double at;
        TimedWords made;
    };
    for (const Case& c : {Case{true, 19.8, TimedWords(19800ms, 20300ms, QStringLiteral("Bye"))},
                          Case{false, 3, TimedWords(0ms, 500ms, QStringLiteral("Bye"))}}) {
        SCOPED_TRACE(c.at);
        // Both passes use the same fixture, so the clips and captions of the first have to go
        // before the second.
        project.clips.clear();
        project.captions.clear();
        if (c.clips) twentySeconds();
        bool closed = false;
        auto open = doneInto(editCaptions(home, project, support.path(), changed(), c.at), closed);
        // Without clips the post is 0 s long, so the play head at 3 is pulled back to 0 and the
        // caption runs to 0.5 s.
        addCaption(QStringLiteral("Bye"));
        ASSERT_EQ(project.captions.size(), 1u);
        EXPECT_EQ(project.captions[0], c.made);
        closePages();
    }
}

TEST_F(CaptionsPages, AnAnswerAfterThePageClosedChangesNothing) {
    twentySeconds();
    project.captions = {TimedWords(1s, 2s, QStringLiteral("Hi"))};
    bool closed = false;
    auto open = doneInto(editCaptions(home, project, support.path(), changed(), 5), closed);
    // The row is kept because it is also the handle by which the page is closed below.
    ListRow* hi = row(QStringLiteral("Hi"));
    ASSERT_TRUE(hi);
    press(hi, QStringLiteral("Times"));
    ASSERT_TRUE(question());
    ASSERT_TRUE(Navigator::close(hi));  // the page goes while its question is open
    settleEvents();
    // Widgets released with deleteLater may still exist after ordinary event handling. Sending the
    // deferred deletes makes the page's widgets go before the answer arrives, which is the case
    // under test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(closed);
    // The start question outlives the page and still takes its answer, but the end question must
    // not follow and the caption must keep its times.
    ASSERT_TRUE(answer(QStringLiteral("4")));
    EXPECT_FALSE(question()) << "no second question";
    EXPECT_EQ(project.captions, std::vector<TimedWords>({TimedWords(1s, 2s, QStringLiteral("Hi"))}));
    EXPECT_EQ(changes, 0);
}
