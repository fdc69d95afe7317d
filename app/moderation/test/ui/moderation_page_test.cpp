// The reports list against the test service, signed in as a moderator.
#include "moderation/src/ui/report_tiles.h"
#include "moderation_screen.h"

#include <QListView>

namespace velto {
namespace {

using testing_support::ModerationScreen;
using testing_support::waitUntil;

Json reportOf(const char* kind, qint64 reportedId, const char* reason = "spam", bool open = true) {
    Json report{{"reason", reason}, {"kind", kind}, {"status", open ? "open" : "closed"},
                {"reported", {{"userId", reportedId}, {"nickname", "Member " + std::to_string(reportedId)}}}};
    // A report on a member has no subject, while the other kinds get one made from the kind, such
    // as "status:1".
    if (std::string(kind) != "member") report["subject"] = std::string(kind) + ":1";
    if (!open) report["outcome"] = "dismissed";
    return report;
}

class ModerationPageTest : public ModerationScreen {
protected:
    // Ids as the kind filter leaves them, in list order. page->loaded() would also give the ones
    // that the filter hides.
    QStringList shownIds(ModerationPage* page) {
        QStringList ids;
        for (const ModerationReport& report : page->shown()) ids << QString::number(report.id);
        return ids;
    }
};

TEST_F(ModerationPageTest, StatusChipsLoadAgainAndKindChipsOnlyFilter) {
    seed(reportOf("status", 50));
    seed(reportOf("member", 51));
    seed(reportOf("message", 52, "other", false));
    ModerationPage* page = openList();
    ASSERT_TRUE(page);
    // The page opens on the open reports, so the closed one with id 3 is missing and the newer of
    // the other two comes first.
    EXPECT_EQ(shownIds(page), QStringList({"2", "1"}));
    EXPECT_EQ(listCalls(), 1);

    ASSERT_TRUE(probe.click("Members", QAccessible::CheckBox));
    EXPECT_EQ(shownIds(page), QStringList({"2"}));
    ASSERT_TRUE(probe.click("Messages", QAccessible::CheckBox));
    // Both open reports are still loaded, but neither is a message, so the filter hides them
    // without dropping them.
    EXPECT_TRUE(page->shown().empty());
    EXPECT_EQ(page->emptyText(), "No open reports.") << "other reports are loaded, none of them a message";
    EXPECT_EQ(listCalls(), 1) << "the kind filter asks the service nothing";

    ASSERT_TRUE(probe.click("All", QAccessible::CheckBox));
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy() && listCalls() == 2; }));
    // The kind filter outlives the status change: all three reports are loaded now, and the
    // message is the one shown.
    EXPECT_EQ(shownIds(page), QStringList({"3"}));
    EXPECT_EQ(service.requestsTo("GET", "/api/moderation/reports").last().query.queryItemValue("status"), "all");
    ASSERT_TRUE(probe.click("Posts", QAccessible::CheckBox));
    // "Posts" is the chip for kind "status", which id 1 has. "Replies" then matches nothing, and
    // the empty text no longer says "open" because the status is now "all".
    EXPECT_EQ(page->emptyText(), "") << "a post is loaded";
    ASSERT_TRUE(probe.click("Replies", QAccessible::CheckBox));
    EXPECT_EQ(page->emptyText(), "No reports.");
}

TEST_F(ModerationPageTest, ChipsAreReachedByTabAndChosenWithSpace) {
    seed(reportOf("status", 50));
    ModerationPage* page = openList();
    ASSERT_TRUE(page);
    auto* open = qobject_cast<QPushButton*>(probe.widget("Open", QAccessible::CheckBox));
    ASSERT_TRUE(open);
    EXPECT_TRUE(open->isChecked());
    open->setFocus();
    probe.press(Qt::Key_Tab);
    // Tab has to land on the neighbouring chip before Space is pressed, since the key goes to
    // whichever widget has the focus.
    ASSERT_EQ(QApplication::focusWidget(), probe.widget("Closed", QAccessible::CheckBox));
    probe.press(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return page->status() == "closed" && !page->isBusy(); }));
    EXPECT_TRUE(qobject_cast<QPushButton*>(probe.widget("Closed", QAccessible::CheckBox))->isChecked());
    // The status chips exclude each other: choosing one releases the one before.
    EXPECT_FALSE(open->isChecked());
    EXPECT_EQ(page->emptyText(), "No reports.");
}

TEST_F(ModerationPageTest, AChipChosenDuringALoadStartsNoSecondLoad) {
    seed(reportOf("status", 50));
    // The delay keeps the first load running until answerDelayed() lets it go, so nothing here
    // waits for the 30 seconds. It applies to a single call, and a second load would not be held.
    service.injectFault("GET", "/api/moderation/reports", ServiceFault::delayed(std::chrono::seconds(30)).times(1));
    nav->open(PageRoute::of([this] { return new ModerationPage(*moderation); }));
    ModerationPage* page = nullptr;
    // The page pointer is taken inside the condition. Waiting for the held call as well makes sure
    // that the load is under way before the chip is clicked.
    ASSERT_TRUE(waitUntil([&] { return (page = shownPage<ModerationPage>()) && service.heldCalls() == 1; }));
    EXPECT_TRUE(probe.find("Loading reports"));
    ASSERT_TRUE(probe.click("Closed", QAccessible::CheckBox));
    EXPECT_EQ(page->status(), "closed");
    service.answerDelayed();
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy(); }));
    // The chip changed status() at once but sent no request. The answer to the "open" load still
    // fills the list, so one open report is loaded while the chosen status is "closed".
    EXPECT_EQ(listCalls(), 1);
    EXPECT_EQ(page->loaded().size(), 1) << "the list keeps what the running load brought";
}

TEST_F(ModerationPageTest, OlderReportsAppendAndAStatusChangeStartsFromTheNewest) {
    for (int i = 0; i < 55; ++i) seed(reportOf("status", 100 + i));
    ModerationPage* page = openList();
    ASSERT_TRUE(page);
    // Ids run from 1 to 55 and a page holds 50, so the first load brings 55 down to 6 and its
    // cursor is 6. The older page then brings the remaining 5 down to 1.
    ASSERT_EQ(page->loaded().size(), 50);
    EXPECT_EQ(page->loaded().first().id, 55);
    EXPECT_EQ(page->next(), 6);
    ASSERT_TRUE(probe.click(ModerationPage::kOlder, QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy() && page->loaded().size() == 55; }));
    EXPECT_EQ(page->loaded().last().id, 1);
    EXPECT_EQ(service.requestsTo("GET", "/api/moderation/reports").last().query.queryItemValue("before"), "6");
    EXPECT_FALSE(page->next());
    EXPECT_FALSE(probe.find(ModerationPage::kOlder, QAccessible::Button)) << "no older reports are known";

    ASSERT_TRUE(probe.click("All", QAccessible::CheckBox));
    // The third call follows the first load and the older page. It carries no cursor, and its 50
    // reports replace the 55 gathered so far instead of being added to them.
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy() && listCalls() == 3; }));
    EXPECT_FALSE(service.requestsTo("GET", "/api/moderation/reports").last().query.hasQueryItem("before"));
    EXPECT_EQ(page->loaded().size(), 50);
}

TEST_F(ModerationPageTest, AFailedLoadShowsItsSentenceAndTryAgainLoads) {
    seed(reportOf("status", 50));
    // Only the first call fails, so "Try again" reaches the service's real answer.
    service.injectFault("GET", "/api/moderation/reports", ServiceFault::answer(500).times(1));
    ModerationPage* page = openList();
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->error());
    EXPECT_TRUE(probe.shows(*page->error()));
    // The empty text stays blank after a failure, so that a load that failed does not read as a
    // list with no reports.
    EXPECT_EQ(page->emptyText(), "");
    ASSERT_TRUE(probe.click("Try again", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy() && page->loaded().size() == 1; }));
    EXPECT_FALSE(page->error());
    EXPECT_FALSE(probe.find("Try again", QAccessible::Button));
}

TEST_F(ModerationPageTest, ANonModeratorIsRefusedInTheErrorCard) {
    makeModerator(staffId, false);
    ModerationPage* page = openList();
    // Opening succeeds even for a member without rights: the refusal arrives as the load's error
    // and not as a missing page.
    ASSERT_TRUE(page);
    ASSERT_TRUE(page->error());
    EXPECT_TRUE(probe.find("Try again", QAccessible::Button));
}

TEST_F(ModerationPageTest, TilesAreNamedAndDescribedByTheirReport) {
    struct Case {
        Json report;
        QString name;
        QString description;
    };
    Json described = reportOf("reply", 60, "harassment");
    // Without content the details become the tile's text. The next case has both, and there the
    // content wins.
    described["details"] = "They keep writing";
    // A reason that has no wording of its own is shown as it came.
    Json worded = reportOf("status", 61, "made-up");
    worded["content"] = "the words";
    worded["details"] = "ignored when there are words";
    // A count of 2 is shown on the tile, whereas the count of 1 in the last case is left out.
    worded["reported"]["reports"] = 2;
    worded["reported"]["suspended"] = true;
    Json bare = reportOf("member", 62, "impersonation", false);
    bare["reported"]["reports"] = 1;
    const std::vector<Case> cases{
        {described, "Member 60  Post reply · Harassment or bullying", "They keep writing\n#1"},
        {worded, "Member 61  Post · made-up", "the words\n#2 · Suspended · 2 reports"},
        {bare, "Member 62  Member · Pretending to be someone else", "#3 · Closed: dismissed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const ModerationReport report = ModerationReport::fromJson(c.report);
        const qint64 id = seed(c.report);
        ModerationReport listed = report;
        // The id is known only once the service has stored the report, so it is set on the parsed
        // copy. The descriptions rely on the seeding order for #1, #2 and #3.
        listed.id = id;
        EXPECT_EQ(ReportTilesModel::tileName(listed), c.name);
        EXPECT_EQ(ReportTilesModel::tileDescription(listed, QDateTime::currentDateTime()), c.description);
    }
    ModerationPage* page = openList();
    ASSERT_TRUE(page);
    // The third report is closed, so all three are listed only under "All".
    ASSERT_TRUE(probe.click("All", QAccessible::CheckBox));
    ASSERT_TRUE(waitUntil([&] { return !page->isBusy() && page->loaded().size() == 3; }));
    ASSERT_TRUE(probe.find("Member 60  Post reply · Harassment or bullying"));
    EXPECT_EQ(probe.find("Member 60  Post reply · Harassment or bullying")->text(QAccessible::Description),
              "They keep writing\n#1");
}

TEST_F(ModerationPageTest, LeavingAReportAfterAnActionLoadsTheListAgain) {
    seed(reportOf("member", 50));
    ModerationPage* page = openList();
    ASSERT_TRUE(page);
    ASSERT_TRUE(probe.click("Member 50  Member · Spam or scams"));
    ASSERT_TRUE(waitUntil([&] { return shownPage<ModerationReportPage>() != nullptr; }));
    // Waits on the report's route too, after the list's own wait on it: once this has ended,
    // the list has seen that nothing changed and made whatever call it would make.
    auto left = testing_support::watch(nav->current()->completion()->wait());
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return left->done && shownPage<ModerationPage>() == page; }));
    EXPECT_EQ(listCalls(), 1) << "nothing was done on the report page";

    ASSERT_TRUE(probe.click("Member 50  Member · Spam or scams"));
    ModerationReportPage* report = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (report = shownPage<ModerationReportPage>()) != nullptr; }));
    // Calling dismiss() directly gives a handle that tells when the whole action has ended, which
    // a click on the button would not.
    auto dismissing = testing_support::watch(report->dismiss());
    ASSERT_TRUE(answer("Dismiss"));
    ASSERT_TRUE(waitUntil([&] { return dismissing->done; }));
    nav->pop();
    // The three reads are the list's first load, the report page's fresh copy after the dismissal,
    // and the list's own reload on return.
    ASSERT_TRUE(waitUntil([&] { return listCalls() == 3 && !page->isBusy(); }));
    EXPECT_TRUE(page->shown().empty()) << "the dismissed report left the open ones";
}

}  // namespace
}  // namespace velto
