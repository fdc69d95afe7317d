// The PIN and QR page as a member sees it: the code's size, whose pin it is, the session
// scanner only on the member's own page, and a session code held in front of the camera.
#include "media/src/platform_sharing.h"
#include "pin_qr/src/ui/pin_qr_page.h"
#include "pin_qr/src/ui/qr_code_view.h"
#include "pin_qr/src/ui/qr_thumb.h"
#include "pin_qr/src/ui/share_profile_link.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace velto {

namespace testing_support {
// Runs the task to its end without anyone awaiting it; the flag turns true then.
inline std::shared_ptr<bool> watchTask(QCoro::Task<> task) {
    // Shared between the caller and the coroutine, so it stays valid whichever ends first.
    // Exceptions are swallowed and the flag turns true after them too: it shows that the task
    // ended, not that it succeeded.
    auto done = std::make_shared<bool>(false);
    [](QCoro::Task<> running, std::shared_ptr<bool> flag) -> QCoro::Task<> {
        try {
            co_await running;
        } catch (...) {
        }
        *flag = true;
    }(std::move(task), done);
    return done;
}
}  // namespace testing_support

namespace {

const QUrl kLink("http://127.0.0.1:8080/add/T4001");

TEST(PinQrPage, TheCodeIsTheSmallerSideLessRoomFromHundredEightyToThreeHundredSixty) {
    // Less 96, the smaller sides give 154, 324, 1304 and 4, so the cases cover both limits and one
    // value between them.
    const std::vector<std::pair<QSize, int>> cases = {
        {{250, 700}, 180}, {{420, 760}, 324}, {{2000, 1400}, 360}, {{100, 100}, 180}};
    for (const auto& [room, side] : cases) EXPECT_EQ(PinQrPage::codeSide(room), side) << room.width();
    // 0.8 of the shorter side is 864, 160 and 320 in turn: above the range, below it and inside
    // it.
    EXPECT_EQ(QrThumb::enlargedSide({1920, 1080}), 520);
    EXPECT_EQ(QrThumb::enlargedSide({320, 200}), 200);
    EXPECT_EQ(QrThumb::enlargedSide({500, 400}), 320);
}

class PinQrPageTest : public ::testing::Test {
    // The hooks are one static object, so what SetUp() assigns would otherwise reach later tests.
    ScopedRestore<PinQrPage::Hooks> pinQrPageHooks{PinQrPage::hooks};
protected:
    void SetUp() override {
        PinQrPage::hooks.sessionCodeTest = [](const QString& text) { return text.startsWith("session:"); };
        PinQrPage::hooks.joinScannedSession = [this](QWidget*, QString code) -> QCoro::Task<> {
            // Recorded before the possible throw, so failed attempts count in joined as well.
            joined << code;
            if (failJoin) throw std::runtime_error("no such session");
            co_return;
        };
        PinQrPage::hooks.sessionScanner = [this](std::function<void(const QString&)> onFound, QWidget* parent) {
            // Keeping the page's callback lets a test play the camera by calling scan() with a
            // text. It stays empty when no scanner is built.
            scan = std::move(onFound);
            auto* scanner = new QLabel("session scanner", parent);
            return scanner;
        };
        nav.resize(420, 760);
        nav.show();
    }
    void TearDown() override {
        // Pages are closed here, while the navigator and the members that the hooks write to still
        // exist.
        nav.popUntilFirst();
        Deferred::drain();
    }
    PinQrPage* open(std::optional<QString> name) {
        PinQrPage* page = nullptr;
        // The builder writes to a local variable by reference, so the page has to be built before
        // open() returns.
        nav.open(PageRoute::of([&page, name] { return page = new PinQrPage("T4001", name, kLink); }));
        return page;
    }

    // Declared before nav, so virtual time is in place before the navigator is created and
    // outlives it.
    VirtualTime time;
    Navigator nav;
    QStringList joined;
    bool failJoin = false;
    std::function<void(const QString&)> scan;
};

TEST_F(PinQrPageTest, AnotherMembersPageNamesThemAndHasNoScanner) {
    PinQrPage* page = open(QStringLiteral("Sam"));
    ScreenProbe probe(&nav);
    EXPECT_TRUE(probe.shows("Sam's QR code"));
    EXPECT_TRUE(probe.shows("Let someone scan this to add Sam as a friend, or to get Velto One."));
    EXPECT_TRUE(probe.shows("Their public pin."));
    EXPECT_FALSE(probe.shows("Scan their sharing session to join it"));
    // An empty callback shows that the scanner hook was not called, beyond the heading being
    // absent.
    EXPECT_FALSE(scan);
    EXPECT_EQ(page->code()->data(), kLink.toString());
    EXPECT_EQ(page->code()->side(), PinQrPage::codeSide(page->body()->size().boundedTo(page->size())));
}

TEST_F(PinQrPageTest, ASessionCodeHeldInFrontOfTheCameraJoinsAtMostOncePerEightSeconds) {
    open(std::nullopt);
    ScreenProbe probe(&nav);
    EXPECT_TRUE(probe.shows("Your QR code"));
    EXPECT_TRUE(probe.shows("Your public pin. Your login number stays private."));
    ASSERT_TRUE(probe.shows("Scan their sharing session to join it"));
    ASSERT_TRUE(scan);
    scan("T4002");  // not a session code: ignored
    // Seventeen scans run from 0 to 19.2 s. The first is accepted at 0, the next at 8.4 s since
    // 7.2 s is too early, and the third at 16.8 s; the wait after that lasts until 24.8 s, hence
    // three joins.
    for (int tick = 0; tick < 17; ++tick) {
        scan("session:abc");
        time.advance(std::chrono::milliseconds(1200));
    }
    EXPECT_EQ(joined, QStringList({"session:abc", "session:abc", "session:abc"}));

    // A failing join lets the next code try at once.
    failJoin = true;
    // No time passes between these two scans. Both differ from the code before them, so the
    // eight-second wait does not apply, and the second gets through only if the failed join has
    // cleared busy_.
    scan("session:other");
    scan("session:third");
    EXPECT_EQ(joined.mid(3), QStringList({"session:other", "session:third"}));
}

}  // namespace
}  // namespace velto

namespace velto {
namespace {

TEST(ShareProfileLink, GoesToTheChatsWhenChosenAndSaysWhenNoShareSheetIsThere) {
    VirtualTime time;
    Navigator nav;
    Navigator::setRoot(&nav);
    nav.resize(420, 760);
    nav.show();
    auto* page = new QWidget;
    nav.open(PageRoute::of([page] { return page; }));
    ScreenProbe probe(&nav);

    QStringList sentInChats;
    const ShareInChats inChats = [&](QWidget*, QString text) -> QCoro::Task<> {
        sentInChats << text;
        co_return;
    };
    auto within = testing_support::watchTask(shareProfileLink(page, "my link", "Share your profile", inChats));
    // The task is now suspended at the menu, so the test waits for the entry to appear before
    // clicking it.
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Within Velto One"); })) << probe.describe().toStdString();
    probe.click("Within Velto One");
    ASSERT_TRUE(probe.waitFor([&] { return *within; }));
    // The finished flag alone would also be true after an exception; the recorded text proves the
    // delivery.
    EXPECT_EQ(sentInChats, QStringList{"my link"});

    // Without a way into the chats, straight to the system's sheet, which this computer lacks.
    auto outside = testing_support::watchTask(shareProfileLink(page, "my link", "Share your profile"));
    ASSERT_TRUE(probe.waitFor([&] { return *outside; }));
    // The page must still be open here, because the failure is reported only while its widget
    // exists.
    EXPECT_EQ(NotificationBar::lastLoggedText(), ShareSheet::unavailable);
    nav.popUntilFirst();
    Deferred::drain();
}

}  // namespace
}  // namespace velto
