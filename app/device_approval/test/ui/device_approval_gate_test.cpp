// The approval gate and the new-device page over keys set by the test: which page the gate
// shows, the code on screen and its renewal on the virtual clock, the bundle poll, and the
// restore roads.
#include "device_approval/src/ui/device_approval_gate.h"
#include "device_approval/src/ui/new_device_page.h"
#include "device_approval/src/ui/no_key_page.h"
#include "fake_approval_keys.h"
#include "pin_qr/src/ui/qr_code_view.h"
#include "qr_scan/src/qr_reading.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/bars/notification_bar.h"

#include <QBuffer>
#include <QLabel>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::FakeApprovalKeys;

// Codes made here differ in nothing but their time, so a test can tell a renewed code from the old
// one by its at field.
DeviceApprovalCode codeAt(Timestamp at) {
    return DeviceApprovalCode{7, QStringLiteral("31"), QByteArray(65, '\x04'), at};
}

// Gives an empty string when no bar is up, so a test can poll it before the message appears.
QString banner() {
    QWidget* shown = NotificationBar::currentWidget();
    QLabel* text = shown ? shown->findChild<QLabel*>("bannerText") : nullptr;
    return text ? text->text() : QString();
}

// Puts the gate in a real Navigator over fake keys and a virtual clock. The test changes the keys,
// lets due work run, and looks at which widget the gate shows.
class ApprovalGateTest : public ::testing::Test {
protected:
    void SetUp() override {
        nav = std::make_unique<Navigator>();
        Navigator::setRoot(nav.get());
        nav->resize(420, 900);
        nav->open(PageRoute::of([this] {
            // The gate calls this factory when it needs the home; the counter shows whether it
            // made the home again or kept the first one.
            return new DeviceApprovalGate(keys, [this](QWidget* parent) {
                ++childrenMade;
                return new QLabel(QStringLiteral("Home screen"), parent);
            });
        }));
        nav->show();
    }
    void TearDown() override {
        // The widgets go first, while keys and time still exist, because the gate holds a
        // reference to keys. Draining afterwards runs deferred work before the next test starts.
        nav.reset();
        Deferred::drain();
    }
    DeviceApprovalGate* gate() const { return nav->findChild<DeviceApprovalGate*>(); }
    // Advancing by nothing runs what is already due without moving the clock.
    void settleTime() { time.advance(0ms); }

    VirtualTime time;
    FakeApprovalKeys keys;
    std::unique_ptr<Navigator> nav;
    int childrenMade = 0;
};

TEST_F(ApprovalGateTest, KeyProblemComesFirstAndTheHomeIsMadeOnce) {
    struct Case {
        std::optional<QString> problem;
        bool needsApproval;
        const char* shows;
    };
    // The first two rows show that a key problem wins whatever the need for approval. The last
    // four go to and from the home twice, so the count below would be 2 if the gate rebuilt it on
    // return.
    const Case cases[] = {
        {QStringLiteral("This device has no key yet."), true, "noKeyPage"},
        {QStringLiteral("This device has no key yet."), false, "noKeyPage"},
        {std::nullopt, true, "newDevicePage"},
        {std::nullopt, false, "home"},
        {std::nullopt, true, "newDevicePage"},
        {std::nullopt, false, "home"},
    };
    for (const Case& c : cases) {
        keys.set(c.problem, c.needsApproval);
        settleTime();
        QWidget* shown = gate()->shown();
        // The home is the one QLabel among the three, so its type identifies it; the two pages are
        // told apart by object name.
        const QString name = qobject_cast<QLabel*>(shown) ? QStringLiteral("home") : shown->objectName();
        EXPECT_EQ(name, QString::fromLatin1(c.shows)) << c.problem.value_or("none").toStdString() << " " << c.needsApproval;
    }
    EXPECT_EQ(childrenMade, 1);
}

TEST_F(ApprovalGateTest, DefaultBackupThatOpensGoesFromTheSpinnerToTheHome) {
    // No value means the restore met no problem; the fake's preset answer is an error text.
    keys.defaultRestore = std::nullopt;
    keys.backup = KeyBackupState{true, false};
    keys.set(std::nullopt, true);
    auto* page = qobject_cast<NewDevicePage*>(gate()->shown());
    ASSERT_NE(page, nullptr);
    // The set-up runs on its own; the keys then say the device is settled.
    ScreenProbe probe(nav.get());
    // The restore is started by the page and not by a click, so the test waits for the count
    // before it lets the keys report success.
    ASSERT_TRUE(probe.waitFor([&] { return keys.defaultRestores == 1; }));
    keys.settle();
    settleTime();
    EXPECT_TRUE(qobject_cast<QLabel*>(gate()->shown()));
    EXPECT_EQ(childrenMade, 1);
}

class NewDevicePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        nav = std::make_unique<Navigator>();
        Navigator::setRoot(nav.get());
        nav->resize(420, 1100);
        // A page below the one under test, so that closing it leaves a depth of 1 and not an empty
        // Navigator.
        nav->open(PageRoute::of([] { return new QLabel(QStringLiteral("Settings")); }));
        nav->show();
    }
    void TearDown() override {
        nav.reset();
        Deferred::drain();
    }
    // The factory writes to the local page by reference, so it has to run before this method
    // returns. The zero advance then lets the page's first due work finish.
    NewDevicePage* open(bool fromGate) {
        NewDevicePage* page = nullptr;
        nav->open(PageRoute::of([&] { return page = new NewDevicePage(keys, fromGate); }));
        time.advance(0ms);
        return page;
    }
    ScreenProbe probe() const { return ScreenProbe(nav.get()); }

    VirtualTime time;
    FakeApprovalKeys keys;
    std::unique_ptr<Navigator> nav;
};

TEST_F(NewDevicePageTest, TheQrHoldsTheApprovalCodeAndANewOneComesAfter840Seconds) {
    keys.code = codeAt(time.now());
    keys.backup = KeyBackupState{false, false};
    NewDevicePage* page = open(false);
    ASSERT_NE(page->codeView(), nullptr);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    // Renders the view to a PNG and decodes that, so the test covers what a camera would see and
    // not just the data handed to the view.
    page->codeView()->grab().toImage().save(&png, "PNG");
    const std::optional<QString> read = decodeQrPicture(png.data());
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->startsWith(QStringLiteral("BWAPPROVE1 ")));
    EXPECT_EQ(*read, keys.code->encode());

    const Timestamp first = page->code()->at;
    // The newer code is ready before the clock moves, yet the page must still hold the first one
    // at 839 s. One more second makes 840, 14 minutes, and the page takes the new one.
    keys.code = codeAt(time.now().plusSeconds(839));
    time.advance(839s);
    EXPECT_EQ(page->code()->at, first);
    time.advance(1s);
    EXPECT_NE(page->code()->at, first);
    EXPECT_EQ(page->codeView()->data(), keys.code->encode());
}

TEST_F(NewDevicePageTest, KeysThatBecomeReadyAfterOpeningGiveACodeAtOnce) {
    keys.backup = KeyBackupState{false, false};
    // The fake's ready() now loops on 100 ms delays, so the page opens without a code but already
    // shows its text and the start-again button.
    keys.keysReady = false;
    NewDevicePage* page = open(false);
    EXPECT_EQ(page->codeView(), nullptr);
    EXPECT_TRUE(probe().shows(QStringLiteral("The code refreshes every 15 minutes.")));
    EXPECT_TRUE(probe().find(QStringLiteral("I lost all my devices: start again")));
    time.advance(5s);
    keys.code = codeAt(time.now());
    keys.keysReady = true;
    // One round of that loop is enough for ready() to return and the page to draw the code.
    time.advance(100ms);
    ASSERT_NE(page->codeView(), nullptr);
    EXPECT_EQ(page->codeView()->data(), keys.code->encode());
}

TEST_F(NewDevicePageTest, RestoreButtonsWaitWhileAPollIsOnTheWire) {
    keys.backup = KeyBackupState{true, false};
    NewDevicePage* page = open(false);
    const auto enabled = [&](const QString& name) {
        QWidget* button = probe().widget(name, QAccessible::Button);
        return button && button->isEnabled();
    };
    EXPECT_TRUE(enabled(QStringLiteral("Use the default PIN")));
    // Set before the advance, so that the poll due at 10 s starts and does not come back.
    keys.collectHangs = true;
    time.advance(10s);
    ASSERT_EQ(keys.collections, 1);
    EXPECT_FALSE(enabled(QStringLiteral("Use the default PIN")));
    EXPECT_FALSE(enabled(QStringLiteral("I lost all my devices: start again")));
    // The click lands on a disabled button; the zero advance gives a wrongly started restore the
    // chance to be counted.
    probe().click(QStringLiteral("Use the default PIN"));
    time.advance(0ms);
    EXPECT_EQ(keys.defaultRestores, 0);

    keys.collectHangs = false;
    // The hanging collect() looks at the flag every 100 ms, so it ends here with false: no
    // approval, and the buttons work again.
    time.advance(100ms);
    EXPECT_FALSE(page->isApproved());
    ASSERT_TRUE(enabled(QStringLiteral("Use the default PIN")));
    probe().click(QStringLiteral("Use the default PIN"));
    ASSERT_TRUE(probe().waitFor([&] { return keys.defaultRestores == 1; }));
}

TEST_F(NewDevicePageTest, ThePollStopsOnceABundleBroughtTheKeys) {
    keys.backup = KeyBackupState{false, false};
    NewDevicePage* page = open(false);
    // With a poll every 10 s, 20 s make two. The third, after collects is set, brings the keys.
    time.advance(20s);
    EXPECT_EQ(keys.collections, 2);
    EXPECT_FALSE(page->isApproved());
    keys.collects = true;
    keys.checkCode = QStringLiteral("12345 67890 12345 67890");
    time.advance(10s);
    EXPECT_TRUE(page->isApproved());
    EXPECT_FALSE(page->isPolling());
    EXPECT_TRUE(probe().shows(QStringLiteral("This device is approved.")));
    EXPECT_TRUE(probe().shows(QStringLiteral("12345 67890 12345 67890")));
    // Six more polls would fit into this minute; the count staying at 3 shows that polling has
    // stopped.
    time.advance(60s);
    EXPECT_EQ(keys.collections, 3);
    // Opened from the card, Done closes it.
    EXPECT_TRUE(probe().click(QStringLiteral("Done")));
    EXPECT_TRUE(probe().waitFor([&] { return nav->depth() == 1; }));
}

TEST_F(NewDevicePageTest, TheBackupStateChoosesTheWayToRestore) {
    struct Case {
        std::optional<KeyBackupState> backup;
        bool pinButton, defaultButton, noBackupText;
    };
    // The first flag says that a backup exists, the second that it has a PIN of the member's own.
    // An unreadable state offers neither restore button and does not claim that there is no
    // backup.
    const Case cases[] = {
        {KeyBackupState{true, true}, true, false, false},
        {KeyBackupState{true, false}, false, true, false},
        {KeyBackupState{false, false}, false, false, true},
        {std::nullopt, false, false, false},  // the state could not be read
    };
    for (const Case& c : cases) {
        keys.backup = c.backup;
        open(false);
        ScreenProbe p = probe();
        EXPECT_EQ(bool(p.find(QStringLiteral("Use my recovery PIN"))), c.pinButton);
        EXPECT_EQ(bool(p.find(QStringLiteral("Use the default PIN"))), c.defaultButton);
        EXPECT_EQ(p.shows(QStringLiteral("Your account has no key backup yet, so a PIN cannot bring the keys here: a "
                                         "device you already use has to approve this one with the code above. Start "
                                         "again only if you have lost every device.")),
                  c.noBackupText);
        EXPECT_TRUE(p.find(QStringLiteral("I lost all my devices: start again")));
        // Back to the page below before the next row, so the probe does not find buttons of the
        // previous one.
        nav->pop();
        time.advance(0ms);
    }
}

TEST_F(NewDevicePageTest, AWrongPinSaysSoAndKeepsThePage) {
    keys.backup = KeyBackupState{true, true};
    NewDevicePage* page = open(false);
    ASSERT_TRUE(probe().click(QStringLiteral("Use my recovery PIN")));
    ASSERT_TRUE(probe().waitFor([&] { return bool(probe().find(QStringLiteral("PIN"), QAccessible::EditableText)); }));
    // Typed with spaces around it to show that the question trims the PIN before it is tried.
    ASSERT_TRUE(probe().type(QStringLiteral("PIN"), QStringLiteral("  wrong pin  ")));
    ASSERT_TRUE(probe().click(QStringLiteral("OK")));
    ASSERT_TRUE(probe().waitFor([&] { return !keys.pinsTried.isEmpty(); }));
    EXPECT_EQ(keys.pinsTried.first(), QStringLiteral("wrong pin"));
    // The text comes from the fake's preset pinRestore answer, so the page passes on the reason it
    // is given.
    ASSERT_TRUE(probe().waitFor([&] { return banner() == QStringLiteral("That PIN doesn't open the backup."); }));
    EXPECT_FALSE(page->isApproved());
    EXPECT_TRUE(probe().find(QStringLiteral("Use my recovery PIN")));
}

}  // namespace
}  // namespace velto
