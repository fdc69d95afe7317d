// The member's own camera on the call page, in a video call on real webrtcbin connections over
// 127.0.0.1: the round self view and the compact form show what the camera films, a flip to the
// other camera shows there too, and a computer without a camera shows no self view.
#include "call_test_support.h"

#include "chat_advanced/src/calls/ui/call_page.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/ui/call_self_view.h"
#include "chat_advanced/src/calls/ui/call_video_view.h"
#include "tests/support/wait_on_events.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/tasks.h"
#include "webrtc/src/gst/gst_web_rtc.h"

#include <QTest>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

constexpr int kCameraWaitMs = 30000;

QString solidCamera(QRgb colour) {
    return QStringLiteral("videotestsrc is-live=true pattern=solid-color foreground-color=0x%1 ! "
                          "video/x-raw,width=320,height=240,framerate=15/1")
        .arg(colour, 8, 16, QLatin1Char('0'));
}

// A computer with a microphone and no camera.
class NoCamera : public RtcDevice {
public:
    explicit NoCamera(GstWebRtc& rtc) : rtc_(rtc) {}
    QCoro::Task<std::shared_ptr<MediaStream>> getUserMedia(MediaConstraints constraints) override {
        if (constraints.video) throw MediaUnavailable("there is no camera on this device");
        auto opening = rtc_.getUserMedia(constraints);
        co_return co_await opening;
    }
    std::shared_ptr<RtcPeerConnection> createPeerConnection(RtcConfiguration configuration) override {
        return rtc_.createPeerConnection(std::move(configuration));
    }

private:
    GstWebRtc& rtc_;
};

// Whether a shown view's middle, as the screen draws it, is near the colour.
bool middleIs(QWidget* view, QColor colour) {
    if (!view || !view->isVisible()) return false;
    const QImage shown = view->grab().toImage();
    const QColor middle = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    return std::abs(middle.red() - colour.red()) < 50 && std::abs(middle.green() - colour.green()) < 50 &&
           std::abs(middle.blue() - colour.blue()) < 50;
}

// Ada has a red front camera and a blue back one; Bea has the same, or no camera. Ada places a
// video call, Bea answers, and the call page of one of them is open on a navigator of its own.
class CallPageCameraTest : public ::testing::Test, public AppCallScreenHost {
protected:
    static constexpr QRgb red = 0xFFC00000;
    static constexpr QRgb blue = 0xFF0000C0;

    void callWith(bool beaHasCamera, bool beasPage = false) {
        GstWebRtc::Options options = GstWebRtc::loopbackTest();
        options.camera = solidCamera(red);
        options.backCamera = solidCamera(blue);
        rtc = std::make_unique<GstWebRtc>(options);
        beaDevice = std::make_unique<NoCamera>(*rtc);
        const auto noStun = [](CallNetwork::Host& host) { host.stun = {}; };
        network.names = {{ada, "Ada"}, {bea, "Bea"}};
        VeltoCalls& a = network.add(ada, noStun, rtc.get());
        VeltoCalls& b = network.add(bea, noStun, beaHasCamera ? static_cast<RtcDevice*>(rtc.get()) : beaDevice.get());
        adaCalls = &a;
        beaCalls = &b;
        registerCallPages();
        navigator.resize(420, 760);
        navigator.show();
        navigator.push(PageRoute::of([] { return new QWidget; }));
        VeltoCalls& shown = beasPage ? b : a;
        shownCalls = &shown;
        startTask("test call", a.call(bea, QStringLiteral("Bea"), true));
        ASSERT_TRUE(QTest::qWaitFor([&] { return b.state().phase == CallPhase::ringing; }, kCameraWaitMs));
        startTask("test accept", b.accept());
        ASSERT_TRUE(QTest::qWaitFor([&] { return a.state().phase == CallPhase::connected && b.state().phase == CallPhase::connected; },
                                    kCameraWaitMs));
        held = {a.connection().peerConnection(), b.connection().peerConnection()};
        startTask("test call page", showCallPage(&navigator));
        ASSERT_TRUE(QTest::qWaitFor([&] { return page() != nullptr; }, kCameraWaitMs));
    }
    void TearDown() override {
        CallPage::pictureInPicture().setValue(false);
        if (!adaCalls) return;
        adaCalls->hangUp();
        // Both connections close before the engines go, so that none reports to an engine gone.
        const auto closed = [&] {
            for (const auto& connection : held)
                if (connection && connection->connectionState() != RtcPeerConnectionState::closed) return false;
            return beaCalls->state().phase == CallPhase::ended && network.inFlight == 0;
        };
        EXPECT_TRUE(QTest::qWaitFor(closed, kCameraWaitMs));
    }
    VeltoCalls& calls() override { return shownCalls ? *shownCalls : AppCallScreenHost::calls(); }
    CallPage* page() const { return navigator.findChild<CallPage*>(); }
    CallSelfView* selfView() const { return page() ? page()->findChild<CallSelfView*>() : nullptr; }
    // The compact form's picture: the shown view, other than the self view, that fills the page.
    CallVideoView* compactPicture() const {
        if (!page() || !CallPage::pictureInPicture().value()) return nullptr;
        for (auto* view : page()->findChildren<CallVideoView*>())
            if (!qobject_cast<CallSelfView*>(view) && view->isVisible() && view->size() == page()->size()) return view;
        return nullptr;
    }

    ScopedRestore<VeltoCalls::Hooks> callHooks{VeltoCalls::hooks};
    ScopedRestore<CallScreens::Hooks> screenHooks{CallScreens::hooks};
    ScreensReading screens{this};
    RouteRegistry::Scope routes;
    std::unique_ptr<GstWebRtc> rtc;
    std::unique_ptr<NoCamera> beaDevice;
    CallNetwork network;
    VeltoCalls* adaCalls = nullptr;
    VeltoCalls* beaCalls = nullptr;
    VeltoCalls* shownCalls = nullptr;  // the engine whose page shows
    std::vector<std::shared_ptr<RtcPeerConnection>> held;
    Navigator navigator;
};

TEST_F(CallPageCameraTest, TheSelfViewShowsWhatMyCameraFilmsAndFollowsAFlip) {
    callWith(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return middleIs(selfView(), QColor(red)); }, kCameraWaitMs));
    // The back camera's picture takes its place.
    adaCalls->media().switchCamera();
    EXPECT_FALSE(adaCalls->state().frontCamera);
    EXPECT_TRUE(QTest::qWaitFor([&] { return middleIs(selfView(), QColor(blue)); }, kCameraWaitMs));
    // With my camera off the self view goes.
    waitForTask(adaCalls->media().setVideo(false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !selfView()->isVisible(); }, kCameraWaitMs));
}

// With their camera off, the compact form shows mine, and a flip there too.
TEST_F(CallPageCameraTest, WithoutTheirPictureTheCompactFormShowsMyCamera) {
    callWith(true);
    waitForTask(beaCalls->media().setVideo(false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !adaCalls->state().theirVideoOn; }, kCameraWaitMs));
    CallPage::pictureInPicture().setValue(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return middleIs(compactPicture(), QColor(red)); }, kCameraWaitMs));
    EXPECT_EQ(page()->compactText(), QString());
    adaCalls->media().switchCamera();
    EXPECT_TRUE(QTest::qWaitFor([&] { return middleIs(compactPicture(), QColor(blue)); }, kCameraWaitMs));
}

// Bea's computer has no camera: her video call goes on with sound, her page shows Ada's picture
// and no self view, and her compact form shows Ada's picture too.
TEST_F(CallPageCameraTest, WithoutACameraThereIsNoSelfView) {
    callWith(false, true);
    EXPECT_FALSE(beaCalls->connection().videoOn());
    const auto farShown = [&] {
        for (auto* view : page()->findChildren<CallVideoView*>())
            if (!qobject_cast<CallSelfView*>(view) && middleIs(view, QColor(red))) return true;
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(farShown, kCameraWaitMs));
    EXPECT_FALSE(selfView()->isVisible());
    CallPage::pictureInPicture().setValue(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return middleIs(compactPicture(), QColor(red)); }, kCameraWaitMs));
}

}  // namespace
}  // namespace velto::test
