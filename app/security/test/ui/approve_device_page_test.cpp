// The approving page and the encryption card over keys set by the test: what a screenshot
// gives the keys, and what the card shows for a device that still waits for approval.
#include "../../../device_approval/test/ui/fake_approval_keys.h"
#include "pin_qr/src/ui/qr_code_view.h"
#include "platform/src/preferences.h"
#include "screen_probe.h"
#include "security/src/ui/approve_device_page.h"
#include "security/src/ui/device_approval_card.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/ui/list_row.h"
#include "toolkit/src/ui/toggle_switch.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/velto_fold_card.h"
#include "ui/src/controls/velto_folds.h"
#include "ui/src/controls/velto_panel.h"
#include "ui/src/controls/velto_status_tile.h"

#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace velto {
namespace {

using namespace std::chrono_literals;
using testing_support::FakeApprovalKeys;

// Gives an empty string both when no bar is shown and when the bar has no such label, so a wait on
// it can simply compare texts.
QString banner() {
    QWidget* shown = NotificationBar::currentWidget();
    QLabel* text = shown ? shown->findChild<QLabel*>("bannerText") : nullptr;
    return text ? text->text() : QString();
}

// Gives each test a root navigator with a plain page at the bottom, keys it can set, and pictures
// made on the spot.
class ApproveDevicePageTest : public ::testing::Test {
    // The hooks are static and shared by the whole process; this puts them back so that one test's
    // picture chooser does not reach the next.
    ScopedRestore<ApproveDevicePage::Hooks> approveDevicePageHooks{ApproveDevicePage::hooks};
protected:
    void SetUp() override {
        nav = std::make_unique<Navigator>();
        Navigator::setRoot(nav.get());
        nav->resize(420, 900);
        nav->open(PageRoute::of([] { return new QLabel(QStringLiteral("Settings")); }));
        nav->show();
    }
    void TearDown() override {
        // The navigator goes first, and with it the pages that refer to keys. Work put off by that
        // is then drained here, while the other fixture members still exist.
        nav.reset();
        Deferred::drain();
    }
    // A picture file of a QR code holding `text`, or of nothing when `text` is empty.
    QString pictureOf(const QString& text) {
        // The counter gives every picture a file of its own: 1.png, then 2.png, and so on.
        const QString path = dir.filePath(QString::number(++pictures) + QStringLiteral(".png"));
        // Stays plain white for an empty text: a picture that loads well but holds no code.
        QImage image(320, 320, QImage::Format_RGB32);
        image.fill(Qt::white);
        if (!text.isEmpty()) {
            // The app's own code view draws the picture, and grab() renders it without the widget
            // being shown.
            QrCodeView view(text, 300, 10);
            view.resize(300, 300);
            image = view.grab().toImage();
        }
        image.save(path);
        return path;
    }
    // The path is captured by the lambda, not copied into the coroutine. The lambda stays in the
    // static hook until the next choice replaces it, so the path is there when the coroutine reads
    // it.
    void chooseFile(const QString& path) {
        ApproveDevicePage::hooks.pictureChooser = [path](QWidget*) -> QCoro::Task<std::optional<QString>> { co_return path; };
    }
    ScreenProbe probe() const { return ScreenProbe(nav.get()); }

    VirtualTime time;
    QTemporaryDir dir;
    int pictures = 0;
    FakeApprovalKeys keys;
    std::unique_ptr<Navigator> nav;
};

// Sends three pictures through one page: one without a code, one the keys refuse and one they
// accept. The page has to stay usable after each failure.
TEST_F(ApproveDevicePageTest, AScreenshotsTextGoesToTheKeysWhichSayWhatWasWrong) {
    auto* page = new ApproveDevicePage(keys);
    // Made outside the route so that the test can ask isApproved() later; the route only hands
    // over this one page.
    nav->open(PageRoute::of([page] { return page; }));
    time.advance(0ms);

    chooseFile(pictureOf({}));
    ASSERT_TRUE(probe().click(QStringLiteral("Upload a screenshot of the code")));
    ASSERT_TRUE(probe().waitFor([] { return banner() == QStringLiteral("There's no code in that picture."); }));
    // With no text found, the upload ends before the keys are asked.
    EXPECT_TRUE(keys.approved.isEmpty());

    // An invite code is not checked here: the keys refuse it with their own sentence.
    keys.approveAnswer = QStringLiteral("That isn't a Velto device code.");
    chooseFile(pictureOf(QStringLiteral("https://velto.example/add/T123")));
    ASSERT_TRUE(probe().click(QStringLiteral("Upload a screenshot of the code")));
    ASSERT_TRUE(probe().waitFor([] { return banner() == QStringLiteral("That isn't a Velto device code."); }));
    // The refused text is recorded too. A single entry shows that the blank picture added nothing
    // and that the text arrived unchanged.
    EXPECT_EQ(keys.approved, QStringList{QStringLiteral("https://velto.example/add/T123")});
    EXPECT_FALSE(page->isApproved());

    // An empty answer means the keys accept the code, where a sentence means they refuse it.
    keys.approveAnswer = std::nullopt;
    keys.checkCode = QStringLiteral("11111 22222 33333 44444");
    chooseFile(pictureOf(QStringLiteral("BWAPPROVE1 7 31 key 2024")));
    ASSERT_TRUE(probe().click(QStringLiteral("Upload a screenshot of the code")));
    ASSERT_TRUE(probe().waitFor([&] { return page->isApproved(); }));
    EXPECT_TRUE(probe().shows(QStringLiteral("This device is approved.")));
    EXPECT_TRUE(probe().shows(QStringLiteral("11111 22222 33333 44444")));
    ASSERT_TRUE(probe().click(QStringLiteral("Done")));
    // Depth 1 is the "Settings" label from SetUp, so the approving page has closed.
    EXPECT_TRUE(probe().waitFor([&] { return nav->depth() == 1; }));
}

// Follows one card from waiting to approved, then uses its switch, to show that it rebuilds itself
// without being made again.
TEST_F(ApproveDevicePageTest, TheCardOfADeviceThatWaitsOffersNoApprovingAndItsBackupRowNoTap) {
    QTemporaryDir folder;
    Preferences prefs(folder.filePath("preferences.json"));
    VeltoFolds folds(prefs);
    keys.waitsForApproval = true;
    keys.backup = KeyBackupState{true, true};
    DeviceApprovalCard* card = nullptr;
    // The route's factory fills in card, so the pointer is used only after the page has been
    // opened and time advanced.
    nav->open(PageRoute::of([&] {
        card = new DeviceApprovalCard(keys, folds);
        return card;
    }));
    time.advance(0ms);
    auto* fold = card->findChild<VeltoFoldCard*>();
    ASSERT_NE(fold, nullptr);
    EXPECT_EQ(fold->panel()->statusText(), QStringLiteral("This device is not approved"));
    EXPECT_TRUE(fold->panel()->showsWarningLine());
    // Unfolded before the checks that follow, so that an absent row is truly absent and not just
    // folded away.
    fold->toggle();
    time.advance(1s);
    EXPECT_FALSE(probe().find(QStringLiteral("Approve a new device")));
    EXPECT_FALSE(probe().find(QStringLiteral("Account check code")));
    // A tile's subtitle joins the state word and its detail with a dot, so the whole line is
    // compared.
    QStringList rows;
    for (auto* tile : card->findChildren<VeltoStatusTile*>()) rows.append(tile->subtitleText());
    EXPECT_TRUE(rows.contains(QStringLiteral("With your own PIN · A new phone or browser gets your locked messages from it")))
        << rows.join(" | ").toStdString();

    // Approved now: the same card turns over live.
    keys.settle();
    time.advance(1s);
    // No toggle comes before this, so the rebuilt card has kept its rows unfolded.
    EXPECT_TRUE(probe().find(QStringLiteral("Approve a new device")));
    EXPECT_TRUE(probe().shows(QStringLiteral("12345 67890 12345 67890")));
    // The redraw deleted the earlier fold card, so the old pointer is dead and has to be looked up
    // again.
    fold = card->findChild<VeltoFoldCard*>();
    // Folds the card for the status and warning checks; the next toggle unfolds it again, because
    // the switch must be visible to be clicked.
    fold->toggle();
    time.advance(1s);
    EXPECT_EQ(fold->panel()->statusText(), QStringLiteral("Backup with your own PIN"));
    EXPECT_FALSE(fold->panel()->showsWarningLine());
    fold->toggle();
    time.advance(1s);

    // The switch stores each change.
    for (int i = 0; i < 2; ++i) {
        auto* toggle = card->findChild<ToggleSwitch*>();
        ASSERT_TRUE(toggle && toggle->isVisible());
        QTest::mouseClick(toggle, Qt::LeftButton, Qt::NoModifier, toggle->rect().center());
        time.advance(1s);
    }
    // The switch starts on, so the first click stores false and the second true.
    EXPECT_EQ(keys.largeFiles, (QList<bool>{false, true}));
}

// A card standing on no navigator at all (a window of its own, with no root screen yet): its
// ways to a page open nothing and leave the card as it was.
TEST(DeviceApprovalCardAlone, ATapOnNoNavigatorOpensNothingAndLeavesTheCard) {
    // Does not use the fixture, whose SetUp installs a root navigator and would spoil the case.
    VirtualTime time;
    // Stops at once if an earlier test left a root navigator behind.
    ASSERT_EQ(Navigator::root(), nullptr);
    QTemporaryDir folder;
    Preferences prefs(folder.filePath("preferences.json"));
    VeltoFolds folds(prefs);
    FakeApprovalKeys keys;
    keys.waitsForApproval = true;
    keys.backup = KeyBackupState{true, true};
    DeviceApprovalCard card(keys, folds);
    card.resize(420, 900);
    card.show();
    time.advance(0ms);
    card.findChild<VeltoFoldCard*>()->toggle();
    time.advance(1s);

    const auto tiles = card.findChildren<VeltoStatusTile*>();
    // While the device waits, the backup tile has no tap action, so the tile with the open mark
    // should be the device's own. The text check below confirms it.
    auto device = std::find_if(tiles.begin(), tiles.end(), [](VeltoStatusTile* tile) { return tile->hasOpenMark(); });
    ASSERT_NE(device, tiles.end());
    ASSERT_TRUE((*device)->subtitleText().startsWith(QStringLiteral("Not approved")));
    // The second tap shows that the first one left the tile working.
    for (int i = 0; i < 2; ++i) {
        QTest::mouseClick((*device)->row(), Qt::LeftButton, Qt::NoModifier, (*device)->row()->rect().center());
        time.advance(1s);
    }
    EXPECT_TRUE(card.isVisible());
    // Qt also lists hidden top-level widgets, so only visible ones other than the card count as
    // something opened.
    for (QWidget* window : QApplication::topLevelWidgets())
        EXPECT_FALSE(window->isVisible() && window != &card) << "nothing opened: " << window->metaObject()->className();
    EXPECT_EQ(card.findChild<VeltoFoldCard*>()->panel()->statusText(), QStringLiteral("This device is not approved"));
}

}  // namespace
}  // namespace velto
