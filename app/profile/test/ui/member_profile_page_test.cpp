// The member page against the local test service, as a member sees and uses it: the kept
// profile first and what a missing member shows, one friend request however fast the taps,
// temporary blocks and what the service kept of them, and the report sheet.
#include "member_page_fixture.h"
#include "members/src/ui/member_picture.h"
#include "profile/src/ui/member_page_hooks.h"
#include "profile/src/ui/report_sheet.h"
#include "route_stand_in.h"
#include "routes/account_book.h"
#include "toolkit/src/app_routes.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/listenable.h"
#include "ui/src/controls/velto_button.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

namespace velto {
namespace {

using testing_support::banner;
using testing_support::finish;

class MemberProfilePageTest : public testing_support::MemberPageTest {
protected:
    QPushButton* button(const QString& name) const {
        return qobject_cast<QPushButton*>(probe().widget(name, QAccessible::Button));
    }
    // Gives a null Json when there was no such call or its body does not parse, so a comparison
    // with the expected object fails instead of crashing.
    Json lastBody(const QString& method, const QString& path) const {
        const auto calls = service.requestsTo(method, path);
        return calls.isEmpty() ? Json() : json::parse(calls.last().body).value_or(Json());
    }
};

TEST_F(MemberProfilePageTest, ShowsTheKeptProfileBeforeTheAnswerAndKeepsItWhenTheMemberIsGone) {
    const qint64 gone = samId + 1000;
    MemberProfile kept;
    kept.userId = gone;
    kept.publicNickname = QStringLiteral("Kim Kept");
    finish(parts->profiles->remember(kept));
    // The delay of 1.5 seconds leaves time to see the kept name alone. With an immediate answer
    // the check for no error could run too late.
    service.injectFault("GET", "/api/users/:id/profile", ServiceFault::delayed(std::chrono::milliseconds(1500)));

    open(gone);
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Kim Kept")); }));
    EXPECT_FALSE(page->error().has_value()) << "the kept name shows while the service has not answered";
    // The service holds its answer back in real time.
    ASSERT_TRUE(testing_support::waitUntil([&] { return probe().shows(MemberProfilePage::kMissing); }));
    EXPECT_TRUE(probe().shows(QStringLiteral("Kim Kept")));
    EXPECT_EQ(page->title(), QStringLiteral("Kim Kept"));
}

TEST_F(MemberProfilePageTest, TheDevicePillSitsOverThePictureAndThePresencePillUnderIt) {
    // lastOnline speaks for the member and lastReached for one of their devices. A device time
    // alone still brings up a pill for the member, reading "hidden", while neither time gives no
    // pill at all.
    struct Case {
        const char* what;
        std::optional<std::string> lastOnline, lastReached;
        QStringList above, below;
    };
    // Ten days back, 864000 seconds, which the pill words as "Over a week ago".
    const std::string weekAgo = Clock::nowUtc().plusSeconds(-10 * 86400).toUtc().toString(Qt::ISODate).toStdString();
    const std::vector<Case> cases = {
        {"only them", "now", std::nullopt, {}, {"Last online: Now"}},
        {"both", weekAgo, "now", {"A device: Now"}, {"Them: Over a week ago"}},
        {"only a device", std::nullopt, "now", {"A device: Now"}, {"Them: hidden"}},
        {"neither", std::nullopt, std::nullopt, {}, {}},
    };
    BookAccount& sam = *AccountBook::of(service)->byId(samId);
    for (const Case& test : cases) {
        SCOPED_TRACE(test.what);
        // All cases change the same account in the service's book, so both times are cleared
        // first; otherwise the "now" of one case would carry over into the next.
        sam.profile.erase("lastOnline");
        sam.profile.erase("lastReached");
        if (test.lastOnline) sam.profile["lastOnline"] = *test.lastOnline;
        if (test.lastReached) sam.profile["lastReached"] = *test.lastReached;
        // The page shows the profile kept from the case before first: wait for the service's answer.
        const QString path = QStringLiteral("/api/users/%1/profile").arg(samId);
        // Only answered calls count. The log also lists a request that is still waiting, with
        // status 0, and that would end the wait too early.
        const auto answered = [&] {
            int count = 0;
            for (const LoggedRequest& call : service.requestsTo("GET", path)) count += call.status != 0;
            return count;
        };
        // Taken before the page opens, so that this case's own answer is what raises the count.
        const int before = answered();
        open(samId);
        ASSERT_TRUE(probe().waitFor([&] { return answered() > before; }));
        // The pills over and under the shown picture, once the page has drawn the answer.
        QStringList above, below;
        // Runs again at each poll, so it empties both lists first. Positions are mapped to the
        // page because picture and pills may have different parents; a pill whose top is higher
        // than the picture's top counts as above, any other as below. The lists keep what the last
        // poll saw for the checks that follow.
        const auto pillsAsShown = [&] {
            above.clear();
            below.clear();
            QWidget* picture = nullptr;
            for (MemberPicture* shown : page->findChildren<MemberPicture*>())
                if (shown->isVisible() && !picture) picture = shown;
            if (!picture) return false;
            const int pictureTop = picture->mapTo(page, QPoint(0, 0)).y();
            for (QLabel* pill : page->findChildren<QLabel*>("presencePill")) {
                if (!pill->isVisible()) continue;
                (pill->mapTo(page, QPoint(0, 0)).y() < pictureTop ? above : below).append(pill->text());
            }
            return above == test.above && below == test.below;
        };
        // The result is left unchecked on purpose: if the pills never match, the two comparisons
        // below print what was really shown.
        probe().waitFor(pillsAsShown);
        EXPECT_EQ(above, test.above);
        EXPECT_EQ(below, test.below);
        nav->pop();
        time.advance(std::chrono::milliseconds(0));
    }
}

TEST_F(MemberProfilePageTest, APresenceNoticeRedrawsOnlyTheHeaderAndKeepsTheFocus) {
    AccountBook::of(service)->byId(samId)->profile["lastOnline"] = "now";
    open(samId);
    // Everything the page loads is in before the controls are taken.
    ASSERT_TRUE(probe().waitFor([&] {
        // Loaded controls alone are not enough: a profile answer arriving later could redraw the
        // page and replace the widgets whose survival is tested here.
        return page->controlsLoaded() && !service.requestsTo("GET", QStringLiteral("/api/users/%1/profile").arg(samId)).isEmpty() &&
               service.requestsTo("GET", QStringLiteral("/api/users/%1/profile").arg(samId)).last().status != 0 &&
               button(QStringLiteral("Report")) != nullptr;
    }));
    time.advance(std::chrono::milliseconds(0));
    QCoreApplication::processEvents();
    // Widgets given to deleteLater stay alive until this event is delivered. Flushing it now keeps
    // the pointers taken next from landing on widgets that are already on their way out.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // QPointers become null when their widget is destroyed, which is how the test tells a widget
    // that was kept from one that was built anew with the same text.
    QPointer<QPushButton> report = button(QStringLiteral("Report"));
    QPointer<QPushButton> block = button(QStringLiteral("Block"));
    nav->activateWindow();
    // A widget only gets the keyboard focus in the active window, so the window is activated
    // before setFocus.
    QApplication::setActiveWindow(nav.get());
    report->setFocus();
    ASSERT_TRUE(report->hasFocus());
    QPointer<QLabel> pill = page->findChild<QLabel*>("presencePill");
    ASSERT_TRUE(pill);

    // Another member's presence: nothing here changes at all.
    parts->presences.set(samId + 77, QStringLiteral("now"), std::nullopt);
    // Without this flush a replaced pill would still be alive, and the check below would pass even
    // if the header had been redrawn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pill && pill->isVisible());

    // Sam's own presence: the header is drawn again, the cards and controls stay as they are.
    parts->presences.set(samId, std::nullopt, std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(pill) << "the header's pill was drawn again";
    ASSERT_TRUE(report && block);
    EXPECT_TRUE(report->isVisible());
    EXPECT_TRUE(report->hasFocus());
    // Finding the same object, and not just a button of the same name, shows that the controls
    // were not rebuilt.
    EXPECT_EQ(button(QStringLiteral("Report")), report.data());
    // The notice carried neither time, yet the header still reads "Now", the value the service's
    // book holds for Sam.
    EXPECT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Last online: Now")); }));
}

// The chats change far more often than anything the page shows of them: a change draws the page
// again only when the member's live location came or went, so the controls and focus stay.
TEST_F(MemberProfilePageTest, AChatChangeRedrawsThePageOnlyWhenTheLiveLocationCameOrWent) {
    // The hooks refer to chats and live, so both are declared before the ScopedRestore: locals go
    // in reverse order, and the hooks are put back before either of them is gone.
    Listenable chats;
    bool live = false;
    ScopedRestore hooks(MemberPageHooks::hooks);
    MemberPageHooks::hooks.chatListenable = &chats;
    MemberPageHooks::hooks.hasLiveLocation = [&](qint64) { return live; };
    MemberPageHooks::hooks.openLiveLocation = [](QWidget*, qint64) -> QCoro::Task<> { co_return; };
    RouteRegistry::Scope routes;
    RouteStandIn chat(appRoutes::chat);
    AccountBook::of(service)->byId(samId)->profile["lastOnline"] = "now";
    open(samId);
    ASSERT_TRUE(probe().waitFor([&] { return page->controlsLoaded() && button(QStringLiteral("Report")) != nullptr; }));
    time.advance(std::chrono::milliseconds(0));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QPointer<QLabel> pill = page->findChild<QLabel*>("presencePill");
    ASSERT_TRUE(pill);

    // live is still false, so none of the three changes may replace the pill; the flush afterwards
    // would turn the pointer null if one had.
    for (int i = 0; i < 3; ++i) emit chats.changed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(pill) << "a chat change drew the page again";
    EXPECT_FALSE(probe().widget(QStringLiteral("Live location"), QAccessible::Button));

    // Changing the flag tells the page nothing by itself; it asks hasLiveLocation again when the
    // chats report a change.
    live = true;
    emit chats.changed();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(probe().waitFor([&] { return probe().widget(QStringLiteral("Live location"), QAccessible::Button) != nullptr; }));
}

TEST_F(MemberProfilePageTest, AddFriendPressedTwiceQuicklySendsOneRequest) {
    open(samId);
    ASSERT_TRUE(probe().waitFor([&] { return button(QStringLiteral("Add friend")) != nullptr; }));
    QPushButton* add = button(QStringLiteral("Add friend"));
    // Both clicks run before control returns to the event loop, so the second comes while the
    // first request is still unanswered.
    add->click();
    add->click();
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("Request sent."); }));
    EXPECT_EQ(callsMatching("POST", "/api/friendrequests"), 1);
    ASSERT_TRUE(probe().waitFor([&] { return button(QStringLiteral("Requested")) != nullptr; }));
    EXPECT_FALSE(button(QStringLiteral("Requested"))->isEnabled());
}

TEST_F(MemberProfilePageTest, ATemporaryBlockSendsItsHoursAndSaysWhenTheServiceKeptNoEnd) {
    struct Case {
        bool keepsNoEnd;
        QString banner;
    };
    // The order matters. The first case ends by unblocking, which brings "Temporary block" back
    // for the second; the second leaves Sam blocked, so it has to be last.
    const Case cases[] = {
        {false, QStringLiteral("Blocked for 8 hours.")},
        {true, QStringLiteral("Blocked until you unblock them: the service could not keep an end.")},
    };
    open(samId);
    for (const Case& c : cases) {
        // Tells the test service whether to drop the end of the blocks it is about to receive.
        finish(account->api().post("/test/blocks", Json{{"keepNoEnd", c.keepsNoEnd}}));
        ASSERT_TRUE(probe().waitFor([&] {
            QPushButton* temporary = button(QStringLiteral("Temporary block"));
            return temporary && temporary->isEnabled();
        })) << probe().describe().toStdString();
        button(QStringLiteral("Temporary block"))->click();
        const QString title = QStringLiteral("Block ") + page->shownName() + QStringLiteral(" for how long?");
        ASSERT_TRUE(probe().waitFor([&] { return probe().shows(title); }));
        EXPECT_TRUE(probe().shows(QStringLiteral("Refused until then. You stay friends.")));
        ASSERT_TRUE(probe().click(QStringLiteral("8 hours")));
        ASSERT_TRUE(probe().waitFor([&] { return banner() == c.banner; })) << banner().toStdString();
        // The body asks for 8 hours in both cases, so the differing banner can only come from what
        // the service kept.
        EXPECT_EQ(lastBody("POST", "/api/blocks"), (Json{{"user", samId}, {"untilHours", 8}}));
        if (!c.keepsNoEnd) {
            // Blocked until a time: the block button blocks for good, the other one unblocks.
            ASSERT_TRUE(probe().waitFor([&] { return button(QStringLiteral("Block always")) != nullptr; }));
            // Looked up by object name because its text contains the end time, which changes with
            // the clock.
            QPushButton* until = qobject_cast<QPushButton*>(page->findChild<QWidget*>("temporaryBlockButton"));
            ASSERT_NE(until, nullptr);
            EXPECT_TRUE(until->text().startsWith(QStringLiteral("Blocked until "))) << until->text().toStdString();
            EXPECT_TRUE(until->text().endsWith(QStringLiteral(" · Unblock")));
            until->click();
            ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("Unblocked."); }));
        } else {
            ASSERT_TRUE(probe().waitFor([&] { return button(QStringLiteral("Unblock")) != nullptr; }));
        }
    }
}

TEST_F(MemberProfilePageTest, AReportSendsTheChosenReasonWithoutBlankDetailsAndBlocksWhenAsked) {
    struct Case {
        bool alreadyBlocked;
        QString banner;
    };
    // The second case relies on the first: that report also blocks Sam, and nothing unblocks him
    // before the sheet is opened again.
    const Case cases[] = {
        {false, QStringLiteral("Reported and blocked. Thank you for telling us.")},
        {true, QStringLiteral("Reported. Thank you for telling us.")},
    };
    open(samId);
    for (const Case& c : cases) {
        ASSERT_TRUE(probe().waitFor([&] { return page->controlsLoaded() && button(QStringLiteral("Report")); }));
        // Calls add up over both cases, so each one is judged by the difference: 1 more block
        // after the first report, 0 more after the second.
        const int blocksBefore = callsMatching("POST", "/api/blocks");
        button(QStringLiteral("Report"))->click();
        const QString name = page->shownName();
        ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("Report ") + name); }));
        EXPECT_TRUE(probe().shows(QStringLiteral("Velto Rorid looks at every report. ") + name +
                                  QStringLiteral(" is not told that you reported them, or who did.")));
        // The offer to block appears only for a member who is not blocked yet. The test never
        // touches it, so the block in the first case shows that it starts switched on.
        EXPECT_EQ(probe().shows(QStringLiteral("Block ") + name + QStringLiteral(" too")), !c.alreadyBlocked);
        auto* sheet = nav->window()->findChild<ReportSheet*>();
        ASSERT_NE(sheet, nullptr);
        EXPECT_FALSE(sheet->sendButton()->isEnabled()) << "no reason chosen yet";
        ASSERT_TRUE(probe().click(QStringLiteral("Harassment or bullying"), QAccessible::RadioButton));
        // Three blanks count as no details, and the body below must therefore hold only the member
        // and the reason.
        ASSERT_TRUE(probe().type(QStringLiteral("What happened? (optional)"), QStringLiteral("   ")));
        ASSERT_TRUE(sheet->sendButton()->isEnabled());
        sheet->sendButton()->click();
        ASSERT_TRUE(probe().waitFor([&] { return banner() == c.banner; })) << banner().toStdString();
        // The block is not part of the report; it goes out as a separate call to "/api/blocks",
        // counted next.
        EXPECT_EQ(lastBody("POST", "/api/reports"), (Json{{"userId", samId}, {"reason", "harassment"}}));
        EXPECT_EQ(callsMatching("POST", "/api/blocks") - blocksBefore, c.alreadyBlocked ? 0 : 1);
        EXPECT_TRUE(parts->blocks->isBlocked(samId));
    }
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

// The friend's PIN code in the header is a button that opens the PIN's QR page for them, named.
TEST_F(MemberProfilePageTest, ThePinCodeOpensTheQrPageWithTheirName) {
    becomeFriends();
    open(samId);
    ASSERT_TRUE(probe().waitFor([&] { return probe().widget(QStringLiteral("QR code. Click to enlarge"), QAccessible::Button); }))
        << probe().texts().join(" | ").toStdString();
    // Read while the member page is still in front; the QR page's sentence must contain this same
    // name.
    const QString name = page->title();
    ASSERT_FALSE(name.isEmpty());
    // The click's result is not checked here: if it failed, the sentence would not appear and the
    // wait below would fail, listing the texts on screen.
    probe().click(QStringLiteral("QR code. Click to enlarge"), QAccessible::Button);
    const QString lead = QStringLiteral("Let someone scan this to add ") + name + QStringLiteral(" as a friend, or to get Velto One.");
    EXPECT_TRUE(probe().waitFor([&] { return probe().shows(lead); })) << probe().texts().join(" | ").toStdString();
}

}  // namespace
}  // namespace velto
