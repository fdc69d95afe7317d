// The own profile page and the profile icon against the test service: a deletion the service
// refuses deletes nothing and says why, a right password deletes; the pins card, the header's
// actions, the locked handle, practising and refreshing; and the menu's rows in the order the
// shell and the switches give them.
#include "account/src/services/appear_offline.h"
#include "account/src/services/login_practice.h"
#include "account/src/services/mutual_locations.h"
#include "account/src/ui/sign_in_page.h"
#include "app/profile/test/own_profile_fixture.h"
#include "media/src/platform_sharing.h"
#include "profile/src/ui/velto_profile_icon.h"
#include "profile/src/ui/velto_profile_page.h"
#include "profile/src/ui/velto_profile_pins_card.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/bars/velto_app_bar.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_pulse.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

namespace velto {
namespace {

using testing_support::finish;
using testing_support::waitUntil;

// Builds the profile page and the profile icon from real service objects and checks both what is
// on screen and what the test service holds afterwards. OwnProfileTest keeps one Navigator over an
// empty first page; openPage() puts the profile page on top, and a ScreenProbe then finds and
// clicks widgets by their accessible text. Banners are read back through bannerText(), which gives
// an empty string when no bar is up. Hooks, folds and injected faults are shared state outside the
// page, so a test sets them before the page or the click that needs them.
QString bannerText() {
    QWidget* shown = NotificationBar::currentWidget();
    QLabel* text = shown ? shown->findChild<QLabel*>("bannerText") : nullptr;
    return text ? text->text() : QString();
}

// Test bodies overwrite the static hooks of ShareSheet and VeltoProfilePage. The two ScopedRestore
// members take hold of them when the fixture is built, before any test body runs, so a replacement
// does not leak into the next test.
class OwnProfileTest : public testing_support::OwnProfileFixture {
    ScopedRestore<ShareSheet::Hooks> shareSheetHooks{ShareSheet::hooks};
    ScopedRestore<VeltoProfilePage::Hooks> profilePageHooks{VeltoProfilePage::hooks};
protected:
    // The base goes first because it provides the account and prefs used here. AppearOffline comes
    // before MutualLocations, which takes it as an argument.
    void SetUp() override {
        OwnProfileFixture::SetUp();
        offline = std::make_unique<AppearOffline>(*account, prefs);
        locations = std::make_unique<MutualLocations>(*account, *offline, newClient());
        practice = std::make_unique<LoginPractice>(*account, prefs, lifecycle);
        nav = std::make_unique<Navigator>();
        Navigator::setRoot(nav.get());
        nav->resize(480, 1000);
        // An empty page lies at the bottom, so an opened profile page is at depth 2 and a depth of
        // 1 means that it has closed.
        nav->open(PageRoute::of([] { return new QWidget; }));
        nav->show();
    }
    // Takes things down from the outside in: the pages go first because they use the services,
    // then the services in the reverse order of SetUp, and the base with the account last.
    void TearDown() override {
        nav.reset();
        Navigator::setRoot(nullptr);
        Deferred::drain();
        // A test may end while a load is still running. Waiting here lets it finish while the
        // objects it works on still exist.
        waitUntil([&] { return !profile->loading() && !pins->loading(); });
        practice.reset();
        locations.reset();
        offline.reset();
        OwnProfileFixture::TearDown();
    }
    // The route's builder captures the local variables by reference, so it has to run before this
    // method returns. It also fills in the returned pointer, which stays null if the builder has
    // not run by the time the event loop settles.
    VeltoProfilePage* openPage(bool practising = false) {
        VeltoProfilePage* page = nullptr;
        VeltoProfileServices services{*profile, *account, *pins, *offline, *locations, *practice};
        nav->open(PageRoute::of([&] { return page = new VeltoProfilePage(practising, services); }));
        settleEventLoop();
        return page;
    }
    // Types into the field that has the focus (the open text dialog's).
    static void typeHere(const QString& text) {
        // Does nothing if the focus is not in a line edit; the test then fails at its next wait.
        // setText() replaces the whole content and emits textChanged but not textEdited.
        if (auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget())) field->setText(text);
    }
    // Empty until the pins have loaded, so tests also use it to wait for them.
    QString firstPin() { return pins->first().value_or(QString()); }

    VirtualTime time;
    // Declared before the practice object that is given it, so it is also destroyed later.
    AppLifecycle lifecycle;
    std::unique_ptr<AppearOffline> offline;
    std::unique_ptr<MutualLocations> locations;
    std::unique_ptr<LoginPractice> practice;
    std::unique_ptr<Navigator> nav;
};

TEST_F(OwnProfileTest, AWrongPasswordDeletesNothingAndSaysSoThenTheRightOneDeletes) {
    VeltoProfilePage* page = openPage();
    ScreenProbe p(nav.get());
    ASSERT_TRUE(p.waitFor([&] { return p.shows("Name robin"); }));
    // The wrong password has to come first, as the right one removes the account. Both rounds use
    // the same page, which shows that a refusal leaves the whole chain of dialogs ready to run
    // again.
    for (const QString& password : {QStringLiteral("not-my-password"), QStringLiteral("pw-robin")}) {
        p.click("Delete account", QAccessible::Button);
        ASSERT_TRUE(p.waitFor([&] { return p.shows("Delete your account?"); }));
        p.click("Delete my account", QAccessible::Button);
        ASSERT_TRUE(p.waitFor([&] { return p.shows("Type your password"); }));
        typeHere(password);
        p.click("Delete my account", QAccessible::Button);
        if (password == "not-my-password") {
            ASSERT_TRUE(p.waitFor([&] { return !bannerText().isEmpty(); }));
            EXPECT_EQ(bannerText(), ownProfileTexts::wrongPassword);
            EXPECT_NE(AccountBook::of(service)->byId(robinId), nullptr);
            EXPECT_TRUE(account->signedIn());
            EXPECT_FALSE(page->deleting()) << "the page stays usable";
        }
    }
    // Waits for the exact text, not just for any banner, because the one about the wrong password
    // may still be up.
    ASSERT_TRUE(p.waitFor([&] { return bannerText() == ownProfileTexts::deleted; }));
    EXPECT_EQ(AccountBook::of(service)->byId(robinId), nullptr);
    EXPECT_FALSE(account->signedIn());
    EXPECT_EQ(nav->depth(), 1);
}

TEST_F(OwnProfileTest, TheMenuNumbersItsRowsAfterTheShellsEntriesAndSignedOutItOffersTheWayIn) {
    std::vector<QString> ran;
    // No shell entries and no settings callback: the settings row is there all the same and takes
    // value 1, right after the profile row.
    VeltoProfileIconParts bare;
    bare.settingsLabel = "Velto One Settings";
    VeltoProfileIcon icon(bare, *profile, *account, *offline);
    std::vector<std::pair<int, QString>> seen;
    for (const VeltoProfileIcon::Row& row : icon.rows()) seen.push_back({row.value, row.label});
    EXPECT_EQ(seen, (std::vector<std::pair<int, QString>>{
                        {0, "Your Profile"}, {1, "Velto One Settings"}, {2, "Show Hints"}, {3, "Appear Offline"}, {4, "Log out"}}));
    EXPECT_EQ(icon.toolTip(), "Profile and more");

    VeltoProfileIconParts shell = bare;
    shell.items = {{VeltoAction::addFriend, [&](QWidget*) -> QCoro::Task<> { ran.push_back("add"); co_return; }},
                   {VeltoAction::myCode, [&](QWidget*) -> QCoro::Task<> { ran.push_back("code"); co_return; }}};
    shell.onSettings = [&](QWidget*) -> QCoro::Task<> { ran.push_back("settings"); co_return; };
    VeltoProfileIcon full(shell, *profile, *account, *offline);
    const auto rows = full.rows();
    // Two shell entries push the rest down by two: profile 0, add friend 1, my code 2, settings 3,
    // hints 4, appear offline 5, log out 6. The indexes below rely on this order.
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[1].label, "Add friend");
    EXPECT_EQ(rows[2].label, "My code");
    EXPECT_EQ(rows[5].on, std::optional<bool>(false)) << "the appear-offline switch shows its state";
    // Running rows 2 and 3 must call the second entry and the settings callback. The "add"
    // callback would show up in the list if the rows were off by one.
    for (int value : {2, 3}) finish(rows[size_t(value)].run(&full));
    EXPECT_EQ(ran, (std::vector<QString>{"code", "settings"}));
    // The profile row's task lasts as long as the page it opens, so it is watched here and not
    // passed to finish(). It is done once the page has been popped below.
    auto opening = testing_support::watch(rows[0].run(nav.get()));
    settleEventLoop();
    EXPECT_TRUE(qobject_cast<VeltoProfilePage*>(nav->current()->widget()));
    nav->pop();
    ASSERT_TRUE(waitUntil([&] { return opening->done; }));

    // The same icon object is asked again after logging out, so the tooltip has to follow the
    // account and not the state at construction.
    finish(account->logOut());
    EXPECT_EQ(full.toolTip(), "Sign up or log in");
}

// The profile icon's menu has "Show Hints" already, so a bar that carries the icon adds none.
TEST_F(OwnProfileTest, ABarWithTheProfileIconHasNoHintsActionAndABarWithoutItKeepsIt) {
    // With the hook set for both bars, the action missing from the first one can be put down to
    // the icon alone. The second bar proves that the hook does add it, after the bar's own
    // actions.
    ScopedRestore hintsOn(VeltoAppBar::hooks, [](VeltoAppBar::Hooks& hooks) { hooks.showHints = [](QWidget*) {}; });
    QWidget page;
    auto* icon = new VeltoProfileIcon(VeltoProfileIconParts{}, *profile, *account, *offline, &page);
    auto* withIcon = new VeltoAppBar({.title = "Chats", .actions = {icon}}, &page);
    ASSERT_EQ(withIcon->actions().size(), 1u);
    EXPECT_EQ(withIcon->actions().front(), icon);
    auto* plain = new VeltoAppBar({.title = "Map", .actions = {new QLabel("Filter", &page)}}, &page);
    ASSERT_EQ(plain->actions().size(), 2u);
    auto* hints = qobject_cast<BarAction*>(plain->actions().back());
    ASSERT_NE(hints, nullptr);
    EXPECT_EQ(hints->label(), "Show hints");
}

TEST_F(OwnProfileTest, ThePinsCardOffersOneMorePinUntilNoneAreLeftAndKeepsTheOthersFolded) {
    // Folds live in one shared instance, so both are given a known state before the page is built:
    // the card open, the further pins folded.
    VeltoFolds::instance().set(VeltoProfilePinsCard::kFoldKey, true);
    VeltoFolds::instance().set(VeltoProfilePinsCard::kMoreKey, false);
    openPage();
    ScreenProbe p(nav.get());
    // One pin is held and two more may be requested. The number in the label goes 2, 1, 0 through
    // this test.
    ASSERT_TRUE(p.waitFor([&] { return !firstPin().isEmpty() && p.shows("Request another pin (2 left)"); }));
    const QString first = firstPin();
    EXPECT_FALSE(p.shows("Show 1 more pin")) << "one pin: no toggle";

    // The fault answers one request and is then used up, so the same click succeeds the next time.
    // The service's own error text must reach the banner.
    service.injectFault("POST", "/api/user/pins", ServiceFault::answer(503, Json{{"error", "Pins are resting."}}).times(1));
    p.click("Request another pin (2 left)", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return bannerText() == "Pins are resting."; }));

    // The label still says 2, as a refused request does not use up a pin.
    p.click("Request another pin (2 left)", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return pins->pins().size() == 2 && p.shows("Show 1 more pin"); }));
    const QString second = pins->pins().last().pin;
    EXPECT_EQ(bannerText(), "Your new pin is " + second);
    EXPECT_FALSE(p.shows("Copy " + second)) << "the second pin waits behind the toggle";
    // The request button is folded away together with the second pin and comes back when the
    // toggle is opened.
    EXPECT_FALSE(p.shows("Request another pin (1 left)"));

    p.click("Show 1 more pin", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("Copy " + second) && p.shows("Show fewer"); }));
    // The fold was set to closed at the start, so an open state can only come from the click.
    EXPECT_TRUE(VeltoFolds::instance().isOpen(VeltoProfilePinsCard::kMoreKey, false)) << "remembered";
    p.click("Request another pin (1 left)", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("Request another pin (0 left)"); }));
    // At zero the button stays in place but is disabled.
    EXPECT_FALSE(p.widget("Request another pin (0 left)", QAccessible::Button)->isEnabled()) << "none left";
    // The subtitle names the first pin and counts the others: three pins give "and 2 more".
    EXPECT_EQ(VeltoProfilePinsCard::subtitleFor({first, second, "T9"}), first + " and 2 more");
    EXPECT_EQ(VeltoProfilePinsCard::moreLabel(2), "Show 2 more pins");
}

TEST_F(OwnProfileTest, TheHeaderCopiesSharesAndSwitchesAppearingOfflineThroughTheService) {
    QString shared;
    // Stands in for the platform's share sheet and keeps the text it would have been given.
    ShareSheet::hooks.backend = [&](std::vector<SharedFile>, QString text) -> QCoro::Task<> {
        shared = text;
        co_return;
    };
    openPage();
    ScreenProbe p(nav.get());
    ASSERT_TRUE(p.waitFor([&] { return !firstPin().isEmpty() && p.shows("QR code. Click to enlarge"); }));
    const QString pin = firstPin();

    p.click("Copy", QAccessible::Button);
    // The clipboard gets the bare pin, while the word "copied" belongs to the banner alone.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), pin);
    EXPECT_EQ(bannerText(), pin + " copied");

    p.click("Share", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return !shared.isEmpty(); }));
    EXPECT_EQ(shared, "Add me on Velto One: my pin is " + pin + ". " + pins->inviteLink(pin).toString());

    EXPECT_FALSE(offline->everyone());
    p.click("Appear offline", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return offline->everyone() && p.shows("On"); }));
    // Checks the service's stored profile as well, so a switch that changed just the local state
    // would fail here.
    EXPECT_EQ(book().profile["appear_offline"], Json(true));
    service.injectFault("PATCH", "/api/user", ServiceFault::answer(500).times(1));
    p.click("Appear offline", QAccessible::Button);
    // Compares the start of the banner alone; what follows the sentence is left open.
    ASSERT_TRUE(p.waitFor([&] { return bannerText().startsWith("Could not change it. "); }));
    EXPECT_TRUE(offline->everyone()) << "a refused switch changes nothing";
}

TEST_F(OwnProfileTest, ALockedHandleShowsTheLockAndOnlyTheBannerUntilTheLockIsGone) {
    bool locked = true;
    int asked = 0;
    // Reads the local flag anew at each call, so the test can lift the lock while the page is
    // open.
    VeltoProfilePage::hooks.handleLocked = [&]() -> QCoro::Task<bool> {
        ++asked;
        co_return locked;
    };
    VeltoFolds::instance().set("profile.logging_in", true);
    VeltoProfilePage* page = openPage();
    ScreenProbe p(nav.get());
    ASSERT_TRUE(p.waitFor([&] { return page->handleIsLocked(); }));
    p.click("Login handle");
    ASSERT_TRUE(p.waitFor([&] { return bannerText().startsWith("Your locked-message backup opens"); }));
    EXPECT_FALSE(p.shows("Login handle saved"));
    // One check when the page opened and one for the tap: the page must not rely on its earlier
    // answer, since the lock can change in between.
    EXPECT_EQ(asked, 2) << "asked again on the tap";
    EXPECT_FALSE(ScreenProbe().shows("For logging in. Don’t share it with anyone.")) << "no question while locked";

    locked = false;
    // This tap asks again, now finds no lock, and so brings up the question and clears the page's
    // locked state.
    p.click("Login handle");
    ASSERT_TRUE(ScreenProbe().waitFor([&] { return ScreenProbe().shows("For logging in. Don’t share it with anyone."); }));
    EXPECT_FALSE(page->handleIsLocked());
}

TEST_F(OwnProfileTest, AHandleChangeWaitsForTheLockCheckAndAFailedCheckRefuses) {
    // Every check waits until the test gives it an answer, or a failure.
    std::optional<bool> answer;
    bool fails = false;
    // Looks for an answer every 100 ms of virtual time, so a check cannot end until the test both
    // sets a result and advances the clock. The failure is tested before the answer is read,
    // because the answer is empty in that case.
    VeltoProfilePage::hooks.handleLocked = [&]() -> QCoro::Task<bool> {
        while (!answer && !fails) co_await delay(std::chrono::milliseconds(100));
        if (fails) throw std::runtime_error("no keys");
        co_return *answer;
    };
    VeltoFolds::instance().set("profile.logging_in", true);
    VeltoProfilePage* page = openPage();
    ScreenProbe p(nav.get());
    // An open check does not count as locked, so this flag alone cannot tell that a change is
    // allowed; the tap has to wait for its own check.
    EXPECT_FALSE(page->handleIsLocked());
    p.click("Login handle");
    // Five seconds are 50 rounds of the loop above without an answer. A page that gave up waiting
    // and let the change through within that time would fail below.
    time.advance(std::chrono::seconds(5));
    settleEventLoop();
    EXPECT_FALSE(ScreenProbe().shows("For logging in. Don’t share it with anyone.")) << "no question before the check answers";
    answer = true;
    time.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(p.waitFor([&] { return bannerText().startsWith("Your locked-message backup opens"); }));
    EXPECT_TRUE(page->handleIsLocked());

    // The earlier answer has to go too, or the loop would still end with a known state behind it.
    // The failure must then give its own banner, not the one for a locked handle.
    answer.reset();
    fails = true;
    p.click("Login handle");
    time.advance(std::chrono::milliseconds(100));
    ASSERT_TRUE(p.waitFor([&] { return bannerText().startsWith(ownProfileTexts::handleLockUnknown); }));
    EXPECT_FALSE(ScreenProbe().shows("For logging in. Don’t share it with anyone.")) << "a failed check refuses";
}

TEST_F(OwnProfileTest, PractisingOpensTheSecurityCardFlashesAndScrollsTheButtonIntoViewThenChecksAfterTheSignInPage) {
    // A low window puts the button below the visible part; with enough room there would be nothing
    // to scroll.
    nav->resize(480, 500);
    // Closed beforehand, so that finding it open shows that practising opened it.
    VeltoFolds::instance().set("profile.logging_in", false);
    VeltoProfilePage* page = openPage(true);
    EXPECT_TRUE(VeltoFolds::instance().isOpen("profile.logging_in", false));
    ASSERT_NE(page->findChild<VeltoFlashing*>(), nullptr);
    auto* area = page->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    ScreenProbe p(nav.get());
    QWidget* button = p.widget("Practice logging in", QAccessible::Button);
    ASSERT_NE(button, nullptr);
    time.advance(std::chrono::milliseconds(300));
    EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "it waits before it moves";
    ASSERT_TRUE(p.waitFor([&] { return area->verticalScrollBar()->value() > 0; }, std::chrono::seconds(1)));
    // Gives the scrolling time to come to rest, as a position measured on the way would say
    // nothing about where it ends.
    time.advance(std::chrono::milliseconds(500));
    settleEventLoop();
    // The position is relative to the visible area, not to the whole page. A top of at least 0 and
    // a bottom above the viewport's height mean that the whole button can be seen.
    const int top = button->mapTo(area->viewport(), QPoint(0, 0)).y();
    EXPECT_GE(top, 0);
    EXPECT_LT(top + button->height(), area->viewport()->height()) << "the button is in view";

    // Forgets earlier calls, so the one counted below belongs to the return from the sign-in page.
    service.clearRequests();
    p.click("Practice logging in", QAccessible::Button);
    ASSERT_TRUE(p.waitFor([&] { return qobject_cast<SignInPage*>(nav->current()->widget()) != nullptr; }));
    nav->pop();
    ASSERT_TRUE(p.waitFor([&] { return callsTo("GET", "/api/user/login-practice") == 1; }));
    // Coming back also ends the flashing, and the flashing widget is gone from the page.
    EXPECT_FALSE(page->practiceFlashing());
    EXPECT_EQ(page->findChild<VeltoFlashing*>(), nullptr);
}

TEST_F(OwnProfileTest, RefreshReadsProfileAndPinsAgainAndTheNarrowPageNeverScrollsSideways) {
    int shownRows = 0;
    VeltoProfilePage::hooks.batteryRow = [&](QWidget* parent) -> QWidget* {
        ++shownRows;
        return new QLabel("Battery row", parent);
    };
    // The widest content has to be on the page for the check on sideways scrolling to mean
    // something, so the window is narrow, the folds are open and a second pin is requested for the
    // "more" fold.
    nav->resize(360, 800);
    for (const char* key : {"profile.who_can_see", "profile.public_pins", "profile.public_pins.more", "profile.logging_in"})
        VeltoFolds::instance().set(key, true);
    VeltoProfilePage* page = openPage();
    ScreenProbe p(nav.get());
    ASSERT_TRUE(p.waitFor([&] { return !firstPin().isEmpty() && !profile->loading() && !pins->loading(); }));
    ASSERT_TRUE(finish(pins->request())->error == nullptr);
    settleEventLoop();
    EXPECT_GT(shownRows, 0);
    EXPECT_TRUE(p.shows("Who can see my location"));
    EXPECT_TRUE(p.shows("Battery row"));
    auto* area = page->findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "nothing is wider than the window";

    service.clearRequests();
    // The key press needs the focus inside the page to reach its shortcut.
    page->setFocus();
    p.press(Qt::Key_F5);
    ASSERT_TRUE(p.waitFor([&] { return callsTo("GET", "/api/user/pins") == 1 && !profile->loading(); }));
    EXPECT_EQ(callsTo("GET", "/api/user"), 1);
    p.click("Refresh");
    // The count runs on from the F5 reload, so 2 means one further request for the pins.
    ASSERT_TRUE(p.waitFor([&] { return callsTo("GET", "/api/user/pins") == 2 && !profile->loading(); }));
}

TEST_F(OwnProfileTest, TextTypedInOneCardAndItsFocusOutlastAChangeOfTheName) {
    // Becomes null by itself if the line edit is deleted, so a card that was thrown away is
    // noticed without touching freed memory.
    QPointer<QLineEdit> note;
    VeltoProfilePage::hooks.cards = {[&](QWidget* parent) -> QWidget* {
        note = new QLineEdit(parent);
        note->setAccessibleName("Note");
        return note;
    }};
    openPage();
    ScreenProbe p(nav.get());
    ASSERT_TRUE(p.waitFor([&] { return !profile->loading() && note; }));
    note->setFocus();
    p.type("Note", "half a thought");
    // Remembers which widget was typed into. A rebuilt card would run the hook again and point the
    // note at a new line edit, which the comparison below catches.
    QLineEdit* typedInto = note;

    ASSERT_TRUE(finish(profile->setNickname("Robin"))->error == nullptr);
    ASSERT_TRUE(p.waitFor([&] { return p.shows("Robin"); })) << "the name card shows the new name";
    ASSERT_TRUE(note);
    EXPECT_EQ(note.data(), typedInto) << "the card was kept, not built again";
    EXPECT_EQ(note->text(), "half a thought");
    EXPECT_TRUE(note->hasFocus());
}

}  // namespace
}  // namespace velto
