// The report page against the test service: each action asked, answered or cancelled, its
// banner and the fresh copy of the report; the buttons offered; refusals on the banner.
#include "moderation/src/ui/report_picture.h"
#include "moderation/src/ui/suspend_sheet.h"
#include "moderation_screen.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>

namespace velto {
namespace {

using testing_support::ModerationScreen;
using testing_support::waitUntil;
using testing_support::watch;

// A report that offers the full set of actions: its content exists, its member is not suspended,
// and with no status given it counts as open. Tests change single fields of it to take actions
// away.
Json postReport(qint64 reportedId) {
    return Json{{"reason", "spam"},
                {"kind", "status"},
                {"subject", "status:9"},
                {"content", "Buy cheap watches"},
                {"details", "Posted ten times"},
                {"reportedAt", "2026-03-01T10:00:00Z"},
                {"reporter", {{"userId", 70}, {"nickname", "Ann"}}},
                {"reported", {{"userId", reportedId}, {"nickname", "Sam"}, {"pin", "SAM1"}}},
                {"current", {{"exists", true}, {"title", "Watches"}, {"text", "Cheap!"}}}};
}

class ReportPageTest : public ModerationScreen {
protected:
    ModerationReportPage* openSeeded(Json report) {
        const qint64 id = seed(std::move(report));
        // The page gets the report as the service returns it, not the seeded JSON. That costs one
        // read of the reports endpoint before the page opens, which tests that count or break
        // those reads have to allow for.
        return openReport(fetched(id));
    }
    // The page's own buttons (the banner has a "Dismiss" of its own).
    bool offers(const QString& button) {
        // The probe is limited to the page, because a search of the whole window could find a
        // button of the same name elsewhere.
        ScreenProbe page(shownPage<ModerationReportPage>());
        return page.find(button, QAccessible::Button) != nullptr;
    }
    // An action is over only when both hold: an open dialog still waits for its answer, and a busy
    // page still waits for the service.
    bool idle(ModerationReportPage* page) { return !page->isBusy() && !dialogOpen(); }
};

TEST_F(ReportPageTest, ShowsTheReportThePeopleAndTheContentNow) {
    Json report = postReport(71);
    report["current"]["items"] = Json::array({Json{{"type", "video"}, {"url", "http://127.0.0.1:1/v.mp4"}, {"bytes", 3565158}}});
    ModerationReportPage* page = openSeeded(report);
    ASSERT_TRUE(page);
    EXPECT_TRUE(probe.shows("Report #1"));
    EXPECT_TRUE(probe.shows("Post · Spam or scams"));
    EXPECT_TRUE(probe.find("Reported: Sam", QAccessible::Button));
    EXPECT_EQ(probe.find("Reported: Sam", QAccessible::Button)->text(QAccessible::Description), "SAM1 · Velto #71 · 1 report");
    EXPECT_TRUE(probe.find("Reported by: Ann", QAccessible::Button));
    EXPECT_TRUE(probe.shows("Posted ten times"));
    EXPECT_TRUE(probe.shows("Buy cheap watches"));
    EXPECT_TRUE(probe.shows("Now: Still there"));
    EXPECT_TRUE(probe.shows("Watches"));
    // 3565158 bytes divided by 1048576 is just under 3.4, so sizes are counted in steps of 1024.
    // Counted in steps of 1000 it would read 3.6.
    EXPECT_TRUE(probe.shows("Video, 3.4 MB"));
    for (const char* button : {"Take down", "Suspend", "Mark handled", "Dismiss"}) EXPECT_TRUE(offers(button)) << button;
    EXPECT_FALSE(offers("Lift suspension"));
}

TEST_F(ReportPageTest, ButtonsFollowTheReport) {
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        std::vector<const char*> offered;
        std::vector<const char*> notOffered;
    };
    // Each change is made to a new copy of the same report, so a case differs from the full set of
    // actions by one circumstance. The suspended member shows that lifting replaces suspending
    // instead of standing beside it.
    const std::vector<Case> cases{
        {"a closed report", [](Json& r) { r["status"] = "closed"; },
         {"Take down", "Suspend"}, {"Mark handled", "Dismiss"}},
        {"a member report", [](Json& r) { r["kind"] = "member"; r.erase("subject"); },
         {"Suspend", "Mark handled", "Dismiss"}, {"Take down"}},
        {"content gone", [](Json& r) { r["current"]["exists"] = false; },
         {"Suspend"}, {"Take down"}},
        {"content taken down", [](Json& r) { r["current"]["takenDown"] = true; },
         {"Suspend"}, {"Take down"}},
        {"a suspended member", [](Json& r) { r["reported"]["suspended"] = true; },
         {"Lift suspension", "Take down"}, {"Suspend"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json report = postReport(80);
        c.change(report);
        // The report is parsed straight from JSON and not seeded, so the buttons are decided by
        // the given data alone.
        ModerationReportPage* page = openReport(ModerationReport::fromJson(report));
        ASSERT_TRUE(page);
        for (const char* button : c.offered) EXPECT_TRUE(offers(button)) << button;
        for (const char* button : c.notOffered) EXPECT_FALSE(offers(button)) << button;
        nav->pop();
        // offers() looks at whichever report page is shown, so the old one has to be gone before
        // the next case opens its own.
        waitUntil([&] { return shownPage<ModerationReportPage>() == nullptr; });
    }
}

TEST_F(ReportPageTest, TakeDownAskedAnsweredAndReloaded) {
    ModerationReportPage* page = openSeeded(postReport(71));
    ASSERT_TRUE(page);
    ASSERT_TRUE(probe.click("Take down", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    EXPECT_TRUE(ScreenProbe(nav->current()->widget()).shows("Take down this post?"));
    // Cancelling ends the action before any request is made, and changed() stays false, so the
    // list has no cause to load again.
    ASSERT_TRUE(answer("Cancel"));
    ASSERT_TRUE(waitUntil([&] { return idle(page); }));
    EXPECT_EQ(callsTo("POST", "/api/moderation/takedown"), 0);
    EXPECT_FALSE(page->changed());

    ASSERT_TRUE(probe.click("Take down", QAccessible::Button));
    // The blanks around the reason are cut off before it is sent, as the body below shows.
    ASSERT_TRUE(typeInto("Why (they are told)", "  Selling fakes  "));
    ASSERT_TRUE(answer("Take down"));
    // takenDown turns true only with the fresh copy that the page reads after the action, so this
    // wait covers the call and the reload.
    ASSERT_TRUE(waitUntil([&] { return idle(page) && page->report().takenDown; })) << probe.describe().toStdString();
    EXPECT_TRUE(NotificationBar::showing("Taken down."));
    EXPECT_EQ(bodiesTo("/api/moderation/takedown").value(0),
              (Json{{"subject", "status:9"}, {"reason", "Selling fakes"}, {"reportId", 1}}));
    EXPECT_TRUE(page->changed());
    EXPECT_TRUE(probe.shows("Now: Taken down"));
    EXPECT_FALSE(offers("Take down"));
}

TEST_F(ReportPageTest, MarkHandledSendsTheNoteAndShowsTheClosedReport) {
    ModerationReportPage* page = openSeeded(postReport(71));
    ASSERT_TRUE(page);
    ASSERT_TRUE(probe.click("Mark handled", QAccessible::Button));
    ASSERT_TRUE(typeInto("Note", "Warned them"));
    ASSERT_TRUE(answer("Mark handled"));
    ASSERT_TRUE(waitUntil([&] { return idle(page) && !page->report().open(); }));
    EXPECT_TRUE(NotificationBar::showing("Marked handled."));
    EXPECT_EQ(bodiesTo("/api/moderation/reports/1/close").value(0), (Json{{"outcome", "handled"}, {"note", "Warned them"}}));
    EXPECT_TRUE(probe.shows("Note: Warned them"));
    // Both buttons close a report, so one outcome removes them together.
    EXPECT_FALSE(offers("Mark handled"));
    EXPECT_FALSE(offers("Dismiss"));
}

TEST_F(ReportPageTest, SuspendFromTheSheetAndLiftAgain) {
    ModerationReportPage* page = openSeeded(postReport(71));
    ASSERT_TRUE(page);
    ASSERT_TRUE(probe.click("Suspend", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    SuspendSheet* sheet = nullptr;
    // The dialog can be up before the sheet is found in it, so the sheet is waited for separately.
    ASSERT_TRUE(waitUntil([&] { return (sheet = nav->current()->widget()->findChild<SuspendSheet*>()) != nullptr; }));
    // The sheet starts at 168 hours, which is seven days. Choosing "Until lifted" below is what
    // turns this into a null in the body.
    EXPECT_EQ(sheet->hours(), 168);
    // The button stays off until there is a reason. The duration alone is not enough, even though
    // one is already chosen.
    EXPECT_FALSE(sheet->suspendButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == sheet->reasonField(); }));
    EXPECT_EQ(sheet->reasonField()->accessibleDescription(), "0/500");
    ASSERT_TRUE(answer("Until lifted", QAccessible::CheckBox));
    ASSERT_TRUE(typeInto("Why (they are told)", "   "));
    EXPECT_FALSE(sheet->suspendButton()->isEnabled()) << "a blank reason is no reason";
    ASSERT_TRUE(typeInto("Why (they are told)", "Spam"));
    // Typing adds to what the field holds: three blanks and the four letters of "Spam" make 7. The
    // counter takes the text as typed, while the body sent below has the trimmed reason.
    EXPECT_EQ(sheet->reasonField()->accessibleDescription(), "7/500");
    ASSERT_TRUE(answer("Suspend"));
    // The flag comes from the reloaded report, so the service has stored the suspension by the
    // time it is lifted below.
    ASSERT_TRUE(waitUntil([&] { return idle(page) && page->report().reported.suspended; }));
    EXPECT_TRUE(NotificationBar::showing("Sam is suspended."));
    const Json sent = bodiesTo("/api/moderation/users/71/suspend").value(0);
    EXPECT_EQ(sent, (Json{{"hours", nullptr}, {"reason", "Spam"}, {"reportId", 1}}));
    EXPECT_TRUE(probe.shows("Suspended until lifted: Spam"));

    ASSERT_TRUE(probe.click("Lift suspension", QAccessible::Button));
    ASSERT_TRUE(waitUntil([&] { return dialogOpen(); }));
    EXPECT_TRUE(ScreenProbe(nav->current()->widget()).shows("Lift Sam's suspension?"));
    ASSERT_TRUE(answer("Lift it"));
    ASSERT_TRUE(waitUntil([&] { return idle(page) && !page->report().reported.suspended; }));
    EXPECT_TRUE(NotificationBar::showing("The suspension is lifted."));
    EXPECT_EQ(bodiesTo("/api/moderation/users/71/unsuspend").value(0), Json::object());
}

TEST_F(ReportPageTest, RefusalsAreNotDoneAndKeepTheReport) {
    // A refusal and a server error have to look alike to the moderator: a banner that says so, and
    // a page left as it was.
    for (int status : {403, 500}) {
        SCOPED_TRACE(status);
        ModerationReportPage* page = openSeeded(postReport(71));
        ASSERT_TRUE(page);
        // The fault names the route by its pattern because each round seeds another report with
        // its own id. It is used up by one call, so it does not reach into the next round.
        service.injectFault("POST", "/api/moderation/reports/:id/close", ServiceFault::answer(status).times(1));
        ASSERT_TRUE(probe.click("Dismiss", QAccessible::Button));
        ASSERT_TRUE(answer("Dismiss"));
        // The banner has to exist before its texts can be read. The second wait then looks for the
        // prefix alone, because the rest of the sentence depends on the failure.
        ASSERT_TRUE(waitUntil([&] { return idle(page) && NotificationBar::currentWidget(); }));
        ASSERT_TRUE(waitUntil([&] {
            const QStringList shown = ScreenProbe(NotificationBar::currentWidget()).texts();
            return std::any_of(shown.begin(), shown.end(), [](const QString& t) { return t.startsWith("Not done: "); });
        })) << ScreenProbe(NotificationBar::currentWidget()).describe().toStdString();
        EXPECT_TRUE(page->report().open());
        // Nothing was done on the service, so the page must not tell the list to load again.
        EXPECT_FALSE(page->changed());
        EXPECT_TRUE(offers("Dismiss"));
        nav->pop();
        waitUntil([&] { return shownPage<ModerationReportPage>() == nullptr; });
    }
}

TEST_F(ReportPageTest, AFailedReloadKeepsTheShownReport) {
    ModerationReportPage* page = openSeeded(postReport(71));
    ASSERT_TRUE(page);
    // This is set after the page is open, since opening it needs a working read. It has no limit
    // on its uses, so the reload after the action fails too.
    service.injectFault("GET", "/api/moderation/reports", ServiceFault::answer(500));
    ASSERT_TRUE(probe.click("Take down", QAccessible::Button));
    ASSERT_TRUE(typeInto("Why (they are told)", "Fakes"));
    ASSERT_TRUE(answer("Take down"));
    // changed() becomes true through the action itself. takenDown cannot be waited for here,
    // because the copy that would carry it does not arrive.
    ASSERT_TRUE(waitUntil([&] { return idle(page) && page->changed(); }));
    EXPECT_TRUE(NotificationBar::showing("Taken down."));
    EXPECT_FALSE(page->report().takenDown) << "the shown report stays as it was";
    EXPECT_TRUE(offers("Take down"));
}

TEST_F(ReportPageTest, APageClosedMidActionShowsNothing) {
    ModerationReportPage* page = openSeeded(postReport(71));
    ASSERT_TRUE(page);
    service.injectFault("POST", "/api/moderation/takedown", ServiceFault::delayed(std::chrono::seconds(30)).times(1));
    // The task is started directly so that the test keeps a handle on it after the page is gone.
    auto taking = watch(page->takeDown());
    ASSERT_TRUE(typeInto("Why (they are told)", "Fakes"));
    ASSERT_TRUE(answer("Take down"));
    ASSERT_TRUE(waitUntil([&] { return service.heldCalls() == 1; }));
    // The pointer clears itself when the page is destroyed, which makes the destruction something
    // to wait for. The plain page pointer must not be used after that.
    QPointer<ModerationReportPage> closing(page);
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return closing.isNull(); }));
    // The task outlives its page: it is still waiting for the held answer, and it must find out by
    // itself that there is nothing left to show it on.
    EXPECT_FALSE(taking->done);
    service.answerDelayed();
    // The take-down's task has read the answer and ended: whatever it would show, it has shown.
    ASSERT_TRUE(waitUntil([&] { return taking->done; }));
    EXPECT_FALSE(NotificationBar::showing("Taken down."));
    EXPECT_EQ(callsTo("GET", "/api/moderation/reports"), 1) << "only the fixture's own read; no reload";
}

TEST_F(ReportPageTest, PicturesLoadOrSayTheyCouldNot) {
    QTemporaryDir files;
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(files.filePath("p.png")));
    // Only p.png is registered with the service. The second address, gone.png, leads nowhere and
    // gives the failed picture.
    service.store("media files")["p.png"] = Json{{"path", files.filePath("p.png").toStdString()}, {"mime", "image/png"}};
    Json report = postReport(71);
    report["current"]["items"] = Json::array({Json{{"type", "image"}, {"url", (service.baseUrl() + "/api/media/p.png").toStdString()}},
                                              Json{{"type", "image"}, {"url", (service.baseUrl() + "/api/media/gone.png").toStdString()}}});
    ModerationReportPage* page = openSeeded(report);
    ASSERT_TRUE(page);
    QList<ReportPicture*> pictures;
    ASSERT_TRUE(waitUntil([&] {
        pictures = page->findChildren<ReportPicture*>();
        // The count is checked first, because indexing a shorter list would be out of range. The
        // list is fetched again on each try since the pictures may not have been created yet.
        return pictures.size() == 2 && pictures[0]->isLoaded() && pictures[1]->hasFailed();
    }));
    EXPECT_TRUE(probe.shows(ReportPicture::kFailed));
}

}  // namespace
}  // namespace velto
