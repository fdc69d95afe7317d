// The floating call window offscreen on virtual time: when it shows, what it says while the
// call rings and talks, where it snaps and that it keeps that place for the next call.
#include "call_test_support.h"
#include "screen_probe.h"

#include "chat_advanced/src/calls/ui/call_float.h"
#include "chat_advanced/src/calls/ui/call_page.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "toolkit/src/navigator.h"
#include "toolkit_core/src/tasks.h"
#include "toolkit_core/src/timers.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

class CallFloatTest : public ::testing::Test, public AppCallScreenHost {
protected:
    CallFloatTest() {
        network.names = {{ada, "Ada"}, {bea, "Bea"}};
        CallFloat::rememberedPlace().reset();
        host.resize(420, 760);
        layer = CallFloat::wrap(new QWidget, &host);
        layer->resize(host.size());
        host.show();
    }
    ~CallFloatTest() override { CallFloat::rememberedPlace().reset(); }

    VeltoCalls& calls() override { return b; }
    // The member allows it, at once or after two seconds.
    QCoro::Task<bool> appearOnlineFirst(const QWidget*, qint64, QString, QString) override {
        if (answerTakesTime) co_await delay(2s);
        co_return true;
    }

    FloatingCall* window() const { return layer->findChild<FloatingCall*>(); }
    void ring() {
        startTask(QStringLiteral("test call"), a.call(bea, QStringLiteral("Bea"), false));
        time.advance(1s);
        ASSERT_EQ(b.state().phase, CallPhase::ringing);
    }

    VirtualTime time;
    ScopedRestore<VeltoCalls::Hooks> callHooks{VeltoCalls::hooks};
    ScreensReading screens{this};
    CallNetwork network;
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    QWidget host;
    QWidget* layer = nullptr;
    ScreenProbe probe{&host};
    bool answerTakesTime = false;
};

TEST_F(CallFloatTest, ItShowsWhileTheCallRunsAndItsPageIsClosed) {
    EXPECT_FALSE(window()->isVisible());
    ring();
    ASSERT_TRUE(window()->isVisible());
    EXPECT_EQ(window()->stateText(), "Incoming");
    EXPECT_TRUE(probe.widget("Decline"));
    EXPECT_TRUE(probe.widget("Decline with a message"));
    EXPECT_EQ(window()->pos(), QPoint(420 - CallFloat::width - CallFloat::sideGap, CallFloat::topGap));

    CallPage::showing().setValue(true);
    EXPECT_FALSE(window()->isVisible());
    CallPage::showing().setValue(false);
    ASSERT_TRUE(window()->isVisible());
    // The app shown as a small picture has the call page's compact form instead.
    CallPage::pictureInPicture().setValue(true);
    EXPECT_FALSE(window()->isVisible());
    CallPage::pictureInPicture().setValue(false);
    ASSERT_TRUE(window()->isVisible());

    ASSERT_TRUE(probe.click("Answer"));
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);
    const QString first = window()->stateText();
    time.advance(3s);
    EXPECT_NE(window()->stateText(), first);  // the talk time moves
    EXPECT_EQ(window()->stateText(), "0:04");
    ASSERT_TRUE(probe.click("Mute"));
    EXPECT_TRUE(b.state().muted);
    EXPECT_TRUE(probe.widget("Unmute"));
    ASSERT_TRUE(probe.click("Hang up"));
    EXPECT_EQ(b.state().phase, CallPhase::ended);
    EXPECT_FALSE(window()->isVisible());
    time.advance(2s);
    EXPECT_EQ(window()->stateText(), "0:04");  // stopped with the call
}

// The call is answered only once the member has said they appear online, a question that takes
// its time: what the answer needs of the ringing call is still there when it comes.
TEST_F(CallFloatTest, AnswerWaitsForTheAppearOnlineQuestion) {
    answerTakesTime = true;
    Navigator root;  // the question is asked over the program's root
    ring();
    ASSERT_TRUE(probe.click("Answer"));
    time.advance(1s);
    EXPECT_EQ(b.state().phase, CallPhase::ringing);
    time.advance(2s);
    EXPECT_EQ(b.state().phase, CallPhase::connected);
}

// A picture of one colour, as the far camera sends it.
VideoFrame solidFrame(int width, int height, QColor colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return VideoFrame{picture};
}

bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 && std::abs(a.blue() - b.blue()) < 24;
}

// Over a connected call with their video on, their picture, cropped to cover the card, is the
// card's background: their picture and name go, and the state text stands 6 from the top. Without
// their video, the gradient as before. The card casts its shadow either way.
TEST_F(CallFloatTest, OverTheirVideoTheCardShowsTheirPictureWithoutTheirName) {
    ring();
    ASSERT_TRUE(probe.click("Answer"));
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);
    const QColor gradientMiddle = window()->grab().toImage().pixelColor(CallFloat::width / 2, CallFloat::height / 2);
    EXPECT_FALSE(near(gradientMiddle, Qt::red));
    QLabel* name = nullptr;
    for (QLabel* label : window()->findChildren<QLabel*>())
        if (label->text() == "Ada") name = label;
    ASSERT_TRUE(name);
    EXPECT_TRUE(name->isVisible());
    // The shadow: just under the card's edge the page behind is darker than further away.
    const QImage behind = host.grab().toImage();
    const QRect card = window()->geometry();
    EXPECT_LT(behind.pixelColor(card.center().x(), card.bottom() + 3).lightness(),
              behind.pixelColor(card.center().x(), card.bottom() + 60).lightness() - 8);

    auto track = std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("remote"));
    auto stream = std::make_shared<MediaStream>(QStringLiteral("ada-camera"));
    stream->addTrack(track);
    network.device(b).rtc.connections.at(0)->onTrack(RtcTrackEvent{track, {stream}});
    time.advance(0ms);
    ASSERT_TRUE(b.state().theirVideoOn);
    track->deliverFrame(solidFrame(640, 360, Qt::red));  // wider than the card: cropped at its sides
    time.advance(0ms);
    const QImage shown = window()->grab().toImage();
    EXPECT_TRUE(near(shown.pixelColor(CallFloat::width / 2, CallFloat::height / 2), Qt::red));
    EXPECT_TRUE(near(shown.pixelColor(CallFloat::width / 2, 2), Qt::red));  // covering, not fitted in
    EXPECT_FALSE(name->isVisible());
    QLabel* state = nullptr;
    for (QLabel* label : window()->findChildren<QLabel*>())
        if (label->text() == window()->stateText()) state = label;
    ASSERT_TRUE(state);
    EXPECT_EQ(state->geometry().top(), 6);
    EXPECT_TRUE(probe.widget("Hang up"));  // the buttons keep their labels
    EXPECT_TRUE(probe.widget("Mute"));
}

TEST_F(CallFloatTest, ADraggedWindowSnapsToTheNearerSideAndTheNextCallStartsThere) {
    ring();
    ASSERT_TRUE(window()->isVisible());
    const QPoint grip(CallFloat::width / 2, CallFloat::height / 3);
    QTest::mousePress(window(), Qt::LeftButton, {}, grip);
    QTest::mouseMove(window(), grip + QPoint(-60, 0));
    QTest::mouseMove(window(), grip + QPoint(-200, 40));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, grip + QPoint(-200, 40));
    EXPECT_EQ(window()->pos().x(), CallFloat::sideGap);
    EXPECT_EQ(CallFloat::rememberedPlace(), window()->pos());
    b.decline();
    time.advance(3s);
    b.reset();
    a.reset();

    // The next call's window, on another page, starts where the last one was left.
    QWidget* other = CallFloat::wrap(new QWidget, &host);
    other->resize(host.size());
    other->show();
    ring();
    FloatingCall* next = other->findChild<FloatingCall*>();
    ASSERT_TRUE(next->isVisible());
    EXPECT_EQ(next->pos(), *CallFloat::rememberedPlace());
}

TEST(CallFloatPlace, HeldInsideEveryWindowSizeAndSnappedToTheNearerSide) {
    const QSize phone(360, 640);
    const std::vector<std::tuple<QPoint, QSize, QPoint>> clamped = {
        {{-50, -50}, phone, {8, 8}},
        {{500, 900}, phone, {360 - 128 - 8, 640 - 176 - 96}},
        {{100, 200}, phone, {100, 200}},
        {{100, 200}, QSize(120, 200), {8, 8}},  // a window smaller than the card keeps it at the edge
    };
    for (const auto& [place, area, held] : clamped) EXPECT_EQ(CallFloat::clamp(place, area), held) << place.x() << "," << place.y();
    EXPECT_EQ(CallFloat::snapped({100, 200}, phone), QPoint(12, 200));  // middle 164, left of 180
    EXPECT_EQ(CallFloat::snapped({120, 200}, phone), QPoint(360 - 128 - 12, 200));
}

}  // namespace
}  // namespace velto::test
