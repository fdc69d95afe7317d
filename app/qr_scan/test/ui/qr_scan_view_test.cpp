// The camera scanner as a member meets it: which scanner holds the camera, what the others
// show, what a still with a code hands on, the app going to the background, the missing
// camera, and the scan page that returns the first accepted code.
#include "camera/fake/fake_cameras.h"
#include "qr_scan/src/qr_code.h"
#include "qr_scan/src/ui/camera_scanner.h"
#include "qr_scan/src/ui/qr_scan_page.h"
#include "qr_scan/src/ui/qr_scan_view.h"
#include "screen_probe.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route.h"
#include "toolkit_core/src/app_lifecycle.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/overlays/velto_selfie_frame.h"

#include <QBuffer>
#include <QFile>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace velto {
namespace {

using testing_support::FakeCameras;

QByteArray pngOf(const QString& text) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QrCode::of(text).image(6).save(&buffer, "PNG");
    return bytes;
}

class ScannerTest : public ::testing::Test {
protected:
    void SetUp() override {
        nav = std::make_unique<Navigator>();
        nav->resize(420, 760);
        nav->show();
    }
    void TearDown() override {
        nav.reset();
        Deferred::drain();
    }
    // A page holding `count` scanners that write what they find into `found`.
    QWidget* pageWithScanners(int count, QStringList* found = nullptr) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        for (int i = 0; i < count; ++i) {
            layout->addWidget(new QrScanView([found](const QString& text) { if (found) *found << text; }, page));
        }
        return page;
    }
    void push(QWidget* page) {
        nav->open(PageRoute::of([page] { return page; }));
    }

    VirtualTime time;
    FakeCameras cameras;
    std::unique_ptr<Navigator> nav;
};

TEST_F(ScannerTest, TheFrontCameraReadsAStillEveryTickAndTheStillsAreDeleted) {
    cameras.still = pngOf("T4001");
    QStringList found;
    push(pageWithScanners(1, &found));
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Camera preview"); }));
    EXPECT_EQ(cameras.devicesMade.last(), "front");
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), 1);
    ASSERT_TRUE(probe.waitFor([&] { return found.size() >= 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(found.first(), "T4001");  // the same code on consecutive ticks, each time
    EXPECT_EQ(found.last(), "T4001");
    for (const QString& still : cameras.files) EXPECT_FALSE(QFile::exists(still)) << still.toStdString();

    // A still without a code hands nothing on.
    cameras.still = "not a picture";
    const int before = int(found.size());
    probe.waitFor([] { return false; }, std::chrono::seconds(3));
    EXPECT_LE(found.size(), before + 1);  // at most the read already under way
}

TEST_F(ScannerTest, OnlyTheLastOpenScannerOnTheCurrentPageHoldsTheCamera) {
    push(pageWithScanners(2));
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Camera preview"); }));
    EXPECT_TRUE(probe.shows(QrScanView::kCameraInUse));
    ASSERT_EQ(QrScanView::open().size(), 2u);
    EXPECT_FALSE(QrScanView::open().front()->holdsCamera());
    EXPECT_TRUE(QrScanView::open().back()->holdsCamera());

    // A page with a scanner over it: the covered ones are off, and take the camera back after.
    push(pageWithScanners(1));
    ASSERT_TRUE(probe.waitFor([&] { return QrScanView::open().back()->holdsCamera(); }));
    EXPECT_FALSE(QrScanView::open()[1]->holdsCamera());
    EXPECT_EQ(cameras.live, 1);
    nav->pop();
    ASSERT_TRUE(probe.waitFor([&] { return QrScanView::open().size() == 2 && QrScanView::open().back()->holdsCamera(); }));

    // The last scanner going hands the camera to the one before it.
    delete QrScanView::open().back();
    ASSERT_TRUE(probe.waitFor([&] { return QrScanView::open().front()->holdsCamera(); }));
    EXPECT_EQ(cameras.live, 1);
}

TEST_F(ScannerTest, HidingTheAppClosesTheCameraAndShowingItOpensItAgain) {
    push(pageWithScanners(1));
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return cameras.live == 1 && probe.shows("Camera preview"); }));
    AppLifecycle::instance().setState(AppLifecycleState::hidden);
    EXPECT_EQ(cameras.live, 0);
    EXPECT_EQ(VeltoSelfieFrame::camerasOn().value(), 0);
    AppLifecycle::instance().setState(AppLifecycleState::resumed);
    ASSERT_TRUE(probe.waitFor([&] { return cameras.live == 1; }));
    AppLifecycle::instance().clearState();
}

TEST_F(ScannerTest, AMissingOrFailingCameraIsSaidInPlaceOfThePreview) {
    cameras.devices.clear();
    push(pageWithScanners(1));
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(CameraScanner::kNoCamera); }, std::chrono::milliseconds(50)));

    nav->pop();
    cameras.devices = {{"usb", "USB camera", CameraLens::external}};
    cameras.openFailure = "busy";
    push(pageWithScanners(1));
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows(CameraScanner::kCouldNotOpen + "busy"); }));
    EXPECT_EQ(cameras.live, 0);
}

TEST_F(ScannerTest, TheScanPageGivesTheFirstAcceptedCodeAndIgnoresLaterReads) {
    cameras.still = pngOf("not yet");
    auto* home = new QWidget;
    push(home);
    int asked = 0;
    std::optional<QString> accepted;
    // Named: the coroutine reads its captures through the closure.
    auto scan = [&]() -> QCoro::Task<> {
        accepted = co_await scanQrCode(home, [&](const QString& text) -> std::optional<QString> {
            ++asked;
            if (text == "approve-123") return QStringLiteral("123");
            return std::nullopt;
        });
    };
    auto scanning = scan();
    ScreenProbe probe(nav.get());
    ASSERT_TRUE(probe.waitFor([&] { return probe.shows("Scan the new device"); }));
    EXPECT_TRUE(probe.shows("The code on the new device, under Approve this device"));
    ASSERT_TRUE(probe.waitFor([&] { return asked >= 1; }));
    EXPECT_FALSE(accepted);  // a refused code keeps the page open
    EXPECT_TRUE(probe.shows("Scan the new device"));

    cameras.still = pngOf("approve-123");
    ASSERT_TRUE(probe.waitFor([&] { return accepted.has_value(); }));
    EXPECT_EQ(*accepted, "123");
    EXPECT_FALSE(probe.shows("Scan the new device"));
}

}  // namespace
}  // namespace velto
