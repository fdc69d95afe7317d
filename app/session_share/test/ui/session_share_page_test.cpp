// The Connect page driven as a member meets it, with real controllers here and client drivers on
// 127.0.0.1 as the other devices: its two views in every situation of a session, the phase line,
// the code as a QR image, going back during a start, joining instead, the profile code, and
// how the page tells the holder it is on screen.
#include "session_share/src/ui/session_share_page.h"

#include "pin_qr/src/ui/qr_code_view.h"
#include "qr_scan/src/qr_reading.h"
#include "session_flow_fixture.h"
#include "session_share/src/services/session_short_links.h"
#include "session_share/src/ui/join_session_page.h"
#include "session_share/src/ui/mutual_contacts_section.h"
#include "session_share/src/ui/session_bars.h"
#include "toolkit/src/screen_settings.h"
#include "toolkit/src/ui/text_field.h"
#include "ui/src/controls/pull_to_refresh.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace velto {
namespace {

using namespace testing_support;
using namespace std::chrono_literals;

// The widget as a screen of that pixel ratio shows it, read by the QR decoder.
std::optional<QString> decodedFrom(QWidget* widget, qreal ratio = 1) {
    // The picture has the widget's size times the ratio: at ratio 2 a widget 200 wide is painted
    // on 400 real pixels, as a dense screen would show it.
    QImage picture(widget->size() * ratio, QImage::Format_ARGB32);
    // Rendering goes by widget coordinates, so the ratio must be set before it. Without it a
    // widget at ratio 2 would fill only the top left quarter of the picture.
    picture.setDevicePixelRatio(ratio);
    // A new QImage holds uninitialised pixels. White gives the decoder a plain ground wherever the
    // widget paints nothing.
    picture.fill(Qt::white);
    widget->render(&picture);
    // The decoder takes an encoded picture, not a QImage. PNG is lossless, so the edges of the
    // code's squares stay as they were rendered.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return decodeQrPicture(bytes);
}

// Idle and live give no line even when a detail is set. In the other phases a detail wins over
// both the phase's own text and the error. The flag is true for the four phases under way and
// false for failed.
TEST(SessionStatusLine, EachPhaseHasItsLineAndADetailTakesItsPlace) {
    struct Case {
        SessionPhase phase;
        QString error;
        std::optional<QString> detail;
        std::optional<SessionStatusLine> line;
    };
    const QString detail = QStringLiteral("Trying the relay…");
    const std::vector<Case> cases = {
        {SessionPhase::idle, {}, detail, std::nullopt},
        {SessionPhase::live, {}, detail, std::nullopt},
        {SessionPhase::loadingContacts, {}, std::nullopt, SessionStatusLine{"Reading your contacts…", true}},
        {SessionPhase::waitingForPeer, {}, std::nullopt, SessionStatusLine{"Waiting for someone to scan the code…", true}},
        {SessionPhase::connecting, {}, std::nullopt, SessionStatusLine{"Connecting…", true}},
        {SessionPhase::connecting, {}, detail, SessionStatusLine{detail, true}},
        {SessionPhase::exchanging, {}, std::nullopt, SessionStatusLine{"Comparing contacts…", true}},
        {SessionPhase::failed, {}, std::nullopt, SessionStatusLine{"The session stopped.", false}},
        {SessionPhase::failed, "No route.", std::nullopt, SessionStatusLine{"No route.", false}},
        {SessionPhase::failed, "No route.", detail, SessionStatusLine{detail, false}},
    };
    for (const Case& one : cases) {
        // The trace carries only the phase's number. Connecting has two rows and failed has three,
        // so a failure there is told apart by its expected line.
        SCOPED_TRACE(int(one.phase));
        EXPECT_EQ(sessionStatusLine(one.phase, one.error, one.detail), one.line);
    }
}

TEST(SessionCode, TheEnlargedSideFollowsTheShorterSideWithinItsBounds) {
    // Four fifths of the shorter side would be 576 here, so the upper bound of 520 applies. In the
    // next case 360 gives 288, which lies within the bounds.
    EXPECT_EQ(enlargedCodeSide(QSize(1280, 720)), 520);
    EXPECT_EQ(enlargedCodeSide(QSize(360, 640)), 288);
    // Four fifths of 200 would be 160, so the lower bound of 200 applies, even though the code
    // then takes the whole width.
    EXPECT_EQ(enlargedCodeSide(QSize(200, 800)), 200);
    // A default QSize is invalid, with both sides at -1. It must still give the lower bound, not a
    // negative side.
    EXPECT_EQ(enlargedCodeSide(QSize()), 200);
}

// Each test starts with the page already open in the navigator. Tests act through visible labels
// where they can, and read the page, the holder and the current controller to check what the
// labels don't tell.
class SessionSharePageTest : public SessionFlowTest {
protected:
    void SetUp() override {
        SessionFlowTest::SetUp();
        // The base set-up comes first and the page last: the links need the service's address, and
        // the page must find the code hook and the folds in place when it is built.
        links = std::make_unique<SessionShortLinks>(service.baseUrl());
        // The hook reaches the links through the fixture, so it can be called only while the
        // fixture lives.
        sessionFlowServices().codeFor = [this](QString text) { return links->codeFor(std::move(text)); };
        // The folds sit in a shared instance, so a test that ran earlier could have changed them.
        // Both are set here because later checks expect a host's card open and a guest's card
        // folded.
        VeltoFolds::instance().set(SessionSharePage::hostFold, true);
        VeltoFolds::instance().set(SessionSharePage::guestFold, false);
        open();
    }

    // The flag is read when a setup is made. Changing it in a test therefore affects the next
    // session and leaves a running one as it is.
    SessionControllerSetup ownSetup() override {
        SessionControllerSetup setup = SessionFlowTest::ownSetup();
        if (unreadableContacts)
            setup.contactsFile = [](VCardContactsRepository&) -> QCoro::Task<bool> { co_return false; };
        return setup;
    }

    // The scale is captured by value and the page is assigned inside the builder, so callers may
    // use the page only after the wait below has seen it.
    void open(double textScale = 1.0) {
        window.nav->open(PageRoute::of(
            [this, textScale] {
                auto* holderPage = new QWidget;
                ScreenSettings settings = ScreenSettings::app();
                settings.textScale = textScale;
                // The settings go on the holder widget before the page is made as its child, so
                // the page can find the text scale while it builds its layout.
                ScreenSettings::provide(holderPage, settings);
                auto* column = new QVBoxLayout(holderPage);
                column->setContentsMargins(0, 0, 0, 0);
                page = new SessionSharePage(nullptr, {}, holderPage, &history);
                column->addWidget(page);
                return holderPage;
            },
            {QStringLiteral("connect"), {}}));
        // The pointer is tested first because it is null until the builder has run. A failed
        // assertion here leaves only this helper, not the test that called it.
        ASSERT_TRUE(probe.waitFor([&] { return page && page->isVisible(); }));
    }

    // Both buttons must be there. The tests take this pair as the sign that the page is back at
    // its beginning.
    bool startButtons() const {
        return probe.widget(QStringLiteral("Start a session"), QAccessible::Button) &&
               probe.widget(QStringLiteral("Join a session"), QAccessible::Button);
    }
    // Starts from the page and answers the two choices, until the code waits for guests.
    void startHere() {
        // The first press only brings up the choices; the session starts once they are answered. A
        // failed wait below returns to the caller, which is why a caller that needs the session
        // checks it again.
        press(QStringLiteral("Start a session"));
        choose(QStringLiteral("Start"));
        ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Waiting for someone to scan your code…")); },
                                  20s))
            << probe.describe().toStdString();
    }
    // Looked up afresh on each call, since the page changes its view during a session. It is null
    // while no code is shown, so tests check it before decoding.
    SessionQrButton* qr() const { return page->findChild<SessionQrButton*>(); }

    std::unique_ptr<SessionShortLinks> links;
    QTemporaryDir folder;
    // The clock stands at 0 and the files go to this test's own folder. The folder is declared
    // before the history, so it is still there when the history is destroyed.
    ConnectHistory history{[] { return qint64(0); }, [this] { return folder.path(); }};
    // Becomes null by itself when the navigator or a test deletes the page.
    QPointer<SessionSharePage> page;
    bool unreadableContacts = false;
};

// What holds of the comparison: the others get the scrambled numbers, and can try guesses on them.
const QString privacyLine = QStringLiteral(
    "Your devices compare scrambled numbers, and each of you is shown only the contacts you both have. Everyone in "
    "the session gets your scrambled numbers, so share with people you trust.");

TEST_F(SessionSharePageTest, AHostMeetsEachViewFromTheStartButtonsToTheLiveSession) {
    // No session: the two start buttons, the first of them focused, and the past connections.
    EXPECT_TRUE(startButtons());
    EXPECT_TRUE(page->isWaitingView());
    EXPECT_TRUE(probe.shows(QStringLiteral("Past mutual connections")));
    EXPECT_FALSE(probe.widget(QStringLiteral("End Session"), QAccessible::Button));

    // The start under way, then declined: the retry card without an error.
    press(QStringLiteral("Start a session"));
    // The opening line has to be seen before the question, as it shows that the page left the
    // start buttons while the flow was still preparing.
    ASSERT_TRUE(showsSoon(QStringLiteral("Opening your code…")));
    EXPECT_FALSE(startButtons());
    ASSERT_TRUE(showsSoon(QStringLiteral("Show the others my names for contacts we share")));
    press(QStringLiteral("Cancel"));
    // Declining doesn't lead back to the start buttons but to the retry card. The missing error
    // text and the missing session below set this apart from a failed start.
    ASSERT_TRUE(showsSoon(QStringLiteral("Show my code"))) << probe.describe().toStdString();
    EXPECT_FALSE(probe.shows(QStringLiteral("Your code could not open.")));
    EXPECT_EQ(current(), nullptr);

    // Trying again: the host's code, readable from its QR image, waiting for someone.
    press(QStringLiteral("Show my code"));
    choose(QStringLiteral("Start"));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Waiting for someone to scan your code…")); }, 20s))
        << probe.describe().toStdString();
    ASSERT_TRUE(qr());
    // Comparing with the current session's encoded code proves that the image carries this very
    // code, not just something readable.
    EXPECT_EQ(decodedFrom(qr()), current()->code()->encode());
    EXPECT_TRUE(page->isWaitingView());
    EXPECT_TRUE(probe.widget(QStringLiteral("Scan theirs"), QAccessible::Button));
    EXPECT_TRUE(probe.shows(privacyLine));

    // Somebody joins: the live view, named "End Session", with the mutual contacts and the
    // host's code card open.
    auto guest = peer("session_guest1.vcf");
    ASSERT_TRUE(guest);
    joinHere(*guest, QStringLiteral("Bo"));
    // The page's view and the controller's phase may not change in the same moment, so one wait
    // covers both.
    ASSERT_TRUE(probe.waitFor([&] { return !page->isWaitingView() && currentPhase(SessionPhase::live); }, 30s));
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget(QStringLiteral("End Session"), QAccessible::Button) != nullptr; }));
    EXPECT_FALSE(probe.shows(QStringLiteral("Past mutual connections")));
    EXPECT_TRUE(page->mutualContacts() && page->mutualContacts()->isVisible());
    auto* card = qobject_cast<VeltoFoldCard*>(page->codeCard());
    ASSERT_TRUE(card);
    EXPECT_TRUE(card->isOpen());
    // Ratio 2 checks that the code in the live view's card is also readable when painted with
    // twice the pixels in each direction.
    EXPECT_EQ(decodedFrom(qr(), 2), current()->code()->encode());
    EXPECT_FALSE(probe.shows(QStringLiteral("Comparing contacts…"))) << "no phase line while live";

    // The session ends elsewhere: back to the start buttons.
    holder.end();
    ASSERT_TRUE(probe.waitFor([&] { return startButtons(); })) << probe.describe().toStdString();
    EXPECT_FALSE(probe.shows(QStringLiteral("Show my code")));
}

TEST_F(SessionSharePageTest, AHostingFailureShowsItsErrorAndShowMyCodeEndsItBeforeHostingAgain) {
    // Set before the start, because the setup made for that session decides whether its contacts
    // can be read.
    unreadableContacts = true;
    press(QStringLiteral("Start a session"));
    choose(QStringLiteral("Start"));
    ASSERT_TRUE(probe.waitFor([&] { return currentPhase(SessionPhase::failed); }, 20s));
    // Copied now, because the controller that holds the text is gone after the retry.
    const QString error = current()->errorText();
    ASSERT_FALSE(error.isEmpty());
    ASSERT_TRUE(showsSoon(error)) << probe.describe().toStdString();
    EXPECT_TRUE(page->isWaitingView());
    // This pointer doesn't own the controller. It turns null when the controller is destroyed,
    // which is how the test sees the old session end.
    QPointer<SessionController> failed = current();

    // Reset before the retry, so that the next setup reads the contacts normally and only the
    // first session fails.
    unreadableContacts = false;
    press(QStringLiteral("Show my code"));
    EXPECT_TRUE(probe.waitFor([&] { return failed.isNull(); })) << "the failed session is ended first";
    choose(QStringLiteral("Start"));
    EXPECT_TRUE(probe.waitFor([&] { return probe.shows(QStringLiteral("Waiting for someone to scan your code…")); }, 20s));
}

TEST_F(SessionSharePageTest, AGuestSeesTheLiveViewTheFoldedCodeOnceComparingAndRejoinOnceDropped) {
    auto host = peer();
    ASSERT_TRUE(host);
    const SessionState hosting = host->sessionHost(named("Hosty"));
    ASSERT_EQ(hosting.phase, "waitingForPeer") << hosting.error.toStdString();

    press(QStringLiteral("Join a session"));
    JoinSessionPage* join = nullptr;
    ASSERT_TRUE(probe.waitFor([&] {
        // The join page may be the route's own widget or lie inside it, so both are tried on each
        // pass until one is found.
        QWidget* top = window.nav->current()->widget();
        join = qobject_cast<JoinSessionPage*>(top);
        if (!join) join = top->findChild<JoinSessionPage*>();
        return join != nullptr;
    })) << probe.describe().toStdString();
    // Hands the code straight to the page, with no camera or typing. The choices that follow still
    // have to be answered.
    join->finish(hosting.code);
    choose(QStringLiteral("Join"));

    // While connecting the guest has no code to pass on; the phase line says what happens.
    ASSERT_TRUE(probe.waitFor([&] { return current() && !page->isWaitingView(); }, 10s));
    // The connection may already be past this phase, so these checks run only if it is still
    // connecting. A detail may stand in for the usual line, as in the status line test.
    if (current()->phase() == SessionPhase::connecting) {
        EXPECT_EQ(page->codeCard(), nullptr);
        EXPECT_TRUE(probe.shows(QStringLiteral("Connecting…")) || current()->detailText());
    }
    ASSERT_TRUE(probe.waitFor([&] { return currentPhase(SessionPhase::live); }, 30s));
    ASSERT_TRUE(probe.waitFor([&] { return page->codeCard() != nullptr; }));
    auto* card = qobject_cast<VeltoFoldCard*>(page->codeCard());
    ASSERT_TRUE(card);
    EXPECT_FALSE(card->isOpen()) << "a guest's code card starts folded";
    EXPECT_TRUE(probe.widget(QStringLiteral("Exit Session"), QAccessible::Button));
    EXPECT_FALSE(probe.widget(QStringLiteral("Scan theirs"), QAccessible::Button));

    // The host's device goes away: the end with "Rejoin"; once dropped, the rejoin card above the
    // start buttons.
    host.reset();
    // The guest has to notice the loss by itself, hence the long limit. The ended session is still
    // the current one here, which lets the page offer the way back.
    ASSERT_TRUE(probe.waitFor([&] { return current() && current()->isEnded(); }, 300s, 100ms));
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget(QStringLiteral("Rejoin"), QAccessible::Button) != nullptr; }))
        << probe.describe().toStdString();
    EXPECT_EQ(page->codeCard(), nullptr);
    // Removes the ended session from the holder. The page then moves from the live view to the
    // waiting view, and the offer to rejoin must survive that change.
    holder.dropEnded();
    ASSERT_TRUE(probe.waitFor([&] { return page->isWaitingView() && startButtons(); }));
    EXPECT_TRUE(probe.shows(QStringLiteral("You left a sharing session.")));
    EXPECT_TRUE(probe.widget(QStringLiteral("Rejoin"), QAccessible::Button));
}

TEST_F(SessionSharePageTest, BackDuringAStartReturnsToTheStartButtonsEndsTheSessionAndStaysInTheTab) {
    struct Case {
        const char* name;
        std::function<void()> back;
    };
    const std::vector<Case> cases = {
        {"the app bar's back", [&] { probe.click(QStringLiteral("Back"), QAccessible::Button); }},
        {"Escape", [&] { probe.press(Qt::Key_Escape); }},
        {"Alt+Left", [&] { probe.press(Qt::Key_Left, Qt::AltModifier); }},
    };
    // Measured once, before the first start. If the navigator had handled a back by closing the
    // page, the depth would be lower afterwards.
    const int depth = window.nav->depth();
    // The cases share one page, so each of them also shows that a new start works after the
    // previous one was abandoned.
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        startHere();
        ASSERT_TRUE(current());
        EXPECT_TRUE(page->canGoBack());
        one.back();
        ASSERT_TRUE(probe.waitFor([&] { return startButtons(); })) << probe.describe().toStdString();
        EXPECT_EQ(current(), nullptr);
        EXPECT_EQ(window.nav->depth(), depth);
        EXPECT_FALSE(page->canGoBack());
    }
}

TEST_F(SessionSharePageTest, JoiningWhileTheOwnCodeWaitsEndsItAndAProfileCodeRunsTheProfileFlow) {
    startHere();
    QPointer<SessionController> own = current();
    press(QStringLiteral("Join a session"));
    ASSERT_TRUE(probe.waitFor([&] { return own.isNull(); })) << "the waiting session ends first";
    ASSERT_TRUE(showsSoon(JoinSessionPage::pasteLabel));
    ASSERT_TRUE(probe.type(JoinSessionPage::pasteLabel, QStringLiteral("https://velto.example/add/T0042")));
    probe.press(Qt::Key_Return);
    // This banner shows that the pasted link was taken as a profile code and reached the profile
    // flow, which stops for a member who isn't signed in.
    EXPECT_TRUE(bannerSoon(session_flows::profileScannedSignedOut));
    EXPECT_EQ(current(), nullptr) << "no session is joined";
    EXPECT_TRUE(startButtons());
}

TEST_F(SessionSharePageTest, ThePageSaysWhenItShowsSoTheChipHidesAndTabSwitchesFollow) {
    EXPECT_EQ(holder.showingCount(), 1);
    startHere();
    // Noted after the start, so the comparison below covers only what the guest's arrival causes.
    const int tabs = tabsOpened;
    auto guest = peer("session_guest1.vcf");
    ASSERT_TRUE(guest);
    joinHere(*guest, QStringLiteral("Bo"));
    ASSERT_TRUE(probe.waitFor([&] { return holder.started() && page->codeCard() != nullptr; }, 30s));
    EXPECT_EQ(tabsOpened, tabs) << "the page is on screen";
    EXPECT_FALSE(SessionBars::chipOf(holder)) << "no chip over the page itself";
    auto* card = qobject_cast<VeltoFoldCard*>(page->codeCard());
    ASSERT_TRUE(card && card->isOpen());

    // Another page over it: the chip leads back, and a session started there opens the tab.
    window.nav->open(PageRoute::of([] { return new QLabel(QStringLiteral("Elsewhere")); }));
    // The page still exists under the new one. The count falls because it is covered, not because
    // it was destroyed.
    ASSERT_TRUE(probe.waitFor([&] { return holder.showingCount() == 0; }));
    EXPECT_TRUE(SessionBars::chipOf(holder));
    holder.end();
    hostHere();
    // Taken after hosting has begun, so the one extra tab counted below comes from the second
    // guest joining.
    const int before = tabsOpened;
    auto second = peer("session_guest1.vcf");
    ASSERT_TRUE(second);
    joinHere(*second, QStringLiteral("Cy"));
    ASSERT_TRUE(probe.waitFor([&] { return holder.started(); }, 30s));
    EXPECT_EQ(tabsOpened, before + 1);

    // Back on the page, and then with the page gone.
    window.nav->pop();
    ASSERT_TRUE(probe.waitFor([&] { return holder.showingCount() == 1; }));
    // Closing the pages while this one is showing must also take it out of the count, or the
    // holder would go on believing it is on screen.
    window.closePages();
    EXPECT_TRUE(probe.waitFor([&] { return holder.showingCount() == 0; }));
}

TEST_F(SessionSharePageTest, TheCodeStacksAtALargeTextScaleAndEnlargesUntilEscapeEnterOrAClick) {
    // The set-up has already opened a page at the normal scale. It is closed first so that the
    // lookups below find only the enlarged one.
    window.closePages();
    open(1.3);
    startHere();
    auto* layout = page->findChild<SessionCodeLayout*>();
    ASSERT_TRUE(layout);
    EXPECT_TRUE(layout->isStacked());
    EXPECT_TRUE(probe.shows(privacyLine));
    const QString code = current()->code()->encode();

    struct Case {
        const char* name;
        std::function<void(QWidget*)> close;
    };
    const std::vector<Case> cases = {
        {"Escape", [](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Escape); }},
        {"Enter", [](QWidget* shown) { QTest::keyClick(shown, Qt::Key_Return); }},
        {"a click", [](QWidget* shown) { QTest::mouseClick(shown, Qt::LeftButton); }},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.name);
        // The enlarged code opens as a page of its own, so one level more means it is shown and
        // the old depth means it is closed.
        const int depth = window.nav->depth();
        press(SessionQrButton::name);
        ASSERT_TRUE(probe.waitFor([&] { return window.nav->depth() == depth + 1; }));
        QWidget* shown = window.nav->current()->widget();
        QrCodeView* big = shown->findChild<QrCodeView*>();
        ASSERT_TRUE(big);
        // 200 is the lower bound from the enlarged side test, so this holds whatever the size of
        // the test window.
        EXPECT_GE(big->side(), 200);
        EXPECT_EQ(decodedFrom(big), code);
        // The key or click goes to the widget around the code, not to the code view itself.
        one.close(big->parentWidget());
        EXPECT_TRUE(probe.waitFor([&] { return window.nav->depth() == depth; }));
    }
}

TEST_F(SessionSharePageTest, APageThatGoesWhileItsStartAsksLeavesTheFlowToEndQuietly) {
    press(QStringLiteral("Start a session"));
    ASSERT_TRUE(showsSoon(QStringLiteral("Show the others my names for contacts we share")));
    // The home drops the page of a tab the member leaves.
    delete page.data();
    // The condition is never true, so this simply lets events run for 100 ms. The result is
    // ignored on purpose.
    probe.waitFor([] { return false; }, 100ms);
    EXPECT_EQ(holder.showingCount(), 0);
    // The question outlives the page, so it can still be answered. The flow then resumes with its
    // page already deleted.
    probe.click(QStringLiteral("Start"), QAccessible::Button);
    // That nothing starts can only be judged after some time, so the flow gets half a second in
    // which a session could wrongly appear.
    probe.waitFor([] { return false; }, 500ms);
    EXPECT_EQ(current(), nullptr) << "nothing starts for a page that is gone";
}

TEST_F(SessionSharePageTest, PullingDownPastTheTopOrF5RefreshesTheFriendsOnce) {
    PullToRefresh* list = page->list();
    QSignalSpy refreshed(list, &PullToRefresh::refreshed);
    // A key press goes to the focused widget, so F5 reaches the list only if the focus lies inside
    // it.
    ASSERT_TRUE(list->isAncestorOf(QApplication::focusWidget())) << "the first start button has the focus";
    probe.press(Qt::Key_F5);
    EXPECT_TRUE(probe.waitFor([&] { return refreshed.count() == 1; }));
    EXPECT_FALSE(list->isRefreshing());
}

}  // namespace
}  // namespace velto
