/*
 * Drives the call page through its buttons and compares what it shows with what the call engine
 * does. Two engines talk over a fake network on virtual time, and the page belongs to one of them.
 * A test picks that side with onSide(), rings with place(), shows the page with open() and clicks
 * with press(); each step of time then lets signals, timers and animations run. The side is picked
 * before the page opens, since the page reads its engine through calls(). Talk times, bar lines
 * and drawer poses are plain functions, tested without a page.
 */
#include "call_test_support.h"
#include "screen_probe.h"

#include "chat_advanced/src/calls/call_leveler.h"
#include "chat_advanced/src/calls/call_option.h"
#include "chat_advanced/src/calls/call_recording.h"
#include "chat_advanced/src/calls/ui/call_drawer_handle.h"
#include "chat_advanced/src/calls/ui/call_page.h"
#include "chat_advanced/src/calls/ui/call_round.h"
#include "chat_advanced/src/calls/ui/call_screens.h"
#include "chat_advanced/src/calls/ui/call_self_view.h"
#include "chat_advanced/src/calls/ui/call_video_view.h"
#include "chat_advanced/src/calls/ui/call_words.h"
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "toolkit/src/animations.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/dialogs/velto_menu_sheet.h"
#include "ui/src/overlays/velto_selfie_frame.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;

// A picture of one colour, as their camera sends it.
QImage solid(int width, int height, QColor colour) {
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(colour);
    return picture;
}

// Two call engines on the fake network, and the call page of one of them on a navigator of
// its own, on virtual time.
class CallPageTest : public ::testing::Test, public AppCallScreenHost {
protected:
    // The empty page lies under the call page, so that the navigator still has a page once the
    // call page closes. No side is picked yet, so the overrides below hand over to the base class
    // until onSide() is called.
    CallPageTest() {
        network.names = {{ada, "Ada"}, {bea, "Bea"}};
        registerCallPages();
        navigator.resize(420, 760);
        navigator.show();
        navigator.push(PageRoute::of([] { return new QWidget; }));
        time.advance(0ms);
    }

    // The page shows `side`'s call; the member allows whatever the appear-online question asks.
    void onSide(VeltoCalls& side) {
        side_ = &side;
    }
    VeltoCalls& calls() override { return side_ ? *side_ : AppCallScreenHost::calls(); }
    // A function body cannot hold both a plain return and co_return, so the choice is made here
    // and the answer is given by the coroutine allowed(). That one takes its text by value, so its
    // own copy lasts as long as the coroutine does.
    QCoro::Task<bool> appearOnlineFirst(const QWidget* context, qint64 userId, QString action, QString name) override {
        if (!side_) return AppCallScreenHost::appearOnlineFirst(context, userId, std::move(action), std::move(name));
        return allowed(userId, std::move(action));
    }
    QCoro::Task<> sendText(qint64 userId, QString text) override {
        if (!side_) return AppCallScreenHost::sendText(userId, std::move(text));
        return keepSent(userId, std::move(text));
    }
    std::optional<QString> nickname() const override { return side_ ? std::nullopt : AppCallScreenHost::nickname(); }
    QCoro::Task<bool> allowed(qint64 userId, QString action) {
        asked.append(QStringLiteral("%1 %2").arg(action).arg(userId));
        co_return true;
    }
    QCoro::Task<> keepSent(qint64 userId, QString text) {
        sent.append(QStringLiteral("%1: %2").arg(userId).arg(text));
        co_return;
    }
    // The task is started and not awaited, as the test has to go on working the page while it is
    // open. The zero step gives the task its turn without moving the clock.
    void open() {
        startTask(QStringLiteral("test call page"), showCallPage(&navigator));
        time.advance(0ms);
    }
    // Places a voice call and lets one second pass, within which the other engine starts to ring.
    // That second counts when a test adds up times.
    void place(VeltoCalls& from, qint64 to) {
        startTask(QStringLiteral("test call"), from.call(to, network.names.value(to), false));
        time.advance(1s);
    }
    // Their video track, of their camera or of their shared screen, arrives on Bea's connection.
    std::shared_ptr<MediaStreamTrack> theirVideo(const QString& stream = QStringLiteral("ada-camera")) {
        // Stands in for the network by calling the connection's onTrack itself. Bea's engine must
        // already have a connection, so the tests call this after Accept. The returned track lets
        // a test deliver pictures; until it does, the page has a track without a picture.
        auto track = std::make_shared<MediaStreamTrack>(QStringLiteral("video"), QStringLiteral("remote"));
        auto carried = std::make_shared<MediaStream>(stream);
        carried->addTrack(track);
        network.device(b).rtc.connections.at(0)->onTrack(RtcTrackEvent{track, {carried}});
        return track;
    }
    CallPage* page() const { return navigator.findChild<CallPage*>(); }
    int pages() const { return int(navigator.findChildren<CallPage*>().size()); }
    // Null when no control of that name is found, and also when the found widget is not a round
    // button. A button's name changes with its state, as "Mute your microphone" becomes "Unmute
    // your microphone", so looking it up by name checks the state too.
    CallRound* round(const QString& name) const { return qobject_cast<CallRound*>(probe.widget(name)); }
    // Looks through the whole navigator rather than the page, because the sheets stand beside the
    // page and not inside it.
    VeltoMenuTile* tile(const QString& title) const {
        for (auto* tile : navigator.findChildren<VeltoMenuTile*>())
            if (tile->item().title == title) return tile;
        return nullptr;
    }
    // A missing row gives a text that names it, so a failed comparison says which row was absent
    // and nothing dereferences null.
    QString subtitleOf(const QString& title) const {
        VeltoMenuTile* row = tile(title);
        return row ? row->item().subtitle : QStringLiteral("(no row ") + title + u')';
    }
    void press(const QString& name) {
        // A failed ASSERT leaves press() alone, not the test that called it, so the test goes on
        // with its next line; the description printed here shows what was on screen at the first
        // failure.
        ASSERT_TRUE(probe.click(name)) << name.toStdString() << "\n" << probe.describe().toStdString();
        time.advance(0ms);
    }

    // The order matters in both directions. The references a and b come from network, which must
    // be built first. On the way out the probe and the navigator go before the network, so the
    // page is gone while its engine still exists, and the saved hooks return after both.
    VirtualTime time;
    ScopedRestore<VeltoCalls::Hooks> callHooks{VeltoCalls::hooks};
    ScopedRestore<CallScreens::Hooks> screenHooks{CallScreens::hooks};
    ScreensReading screens{this};
    VeltoCalls* side_ = nullptr;  // the engine whose call the page shows, from onSide()
    RouteRegistry::Scope routes;
    CallNetwork network;
    VeltoCalls& a = network.add(ada);
    VeltoCalls& b = network.add(bea);
    Navigator navigator;
    ScreenProbe probe{&navigator};
    QStringList asked;
    QStringList sent;
};

TEST(CallWords, TalkTimeCountsMinutesWithoutHours) {
    // Minutes run on past 59 instead of turning into hours: 3665 seconds are 61 full minutes, 3660
    // seconds, and 5 more, so "61:05".
    const std::vector<std::pair<qint64, QString>> cases{{0, "0:00"}, {7, "0:07"}, {60, "1:00"}, {754, "12:34"}, {3665, "61:05"}};
    for (const auto& [seconds, words] : cases) EXPECT_EQ(callTalkTime(seconds), words) << seconds;
}

TEST(CallWords, RecordingBarAndMutedPillsNameWhoDoesIt) {
    // The three flags say that they record, that this side records, and that this side's recording
    // has video. Names are trimmed and put in capitals; a blank one turns into THEY or YOU, with
    // the verb to match. Their line stands before one's own.
    EXPECT_EQ(recordingBarLines("Bea", true, false, false, {}), QStringList{"BEA IS RECORDING THIS CALL."});
    EXPECT_EQ(recordingBarLines("  ", true, false, false, {}), QStringList{"THEY ARE RECORDING THIS CALL."});
    EXPECT_EQ(recordingBarLines("Bea", true, true, true, " ada "),
              (QStringList{"BEA IS RECORDING THIS CALL.", "ADA IS RECORDING THIS CALL WITH VIDEO."}));
    EXPECT_EQ(recordingBarLines("Bea", false, true, false, {}), QStringList{"YOU ARE RECORDING THIS CALL."});
    // With nobody recording the list is empty, even though both names are given.
    EXPECT_TRUE(recordingBarLines("Bea", false, false, false, "Ada").isEmpty());
    EXPECT_EQ(mutedPillWords(" Bea ", true, true), (QStringList{"You are muted", "Bea is muted"}));
    EXPECT_EQ(mutedPillWords("", false, true), QStringList{"They are muted"});
}

TEST_F(CallPageTest, EachPhaseShowsItsControls) {
    struct Case {
        const char* phase;
        QStringList shown;
        QStringList absent;
    };
    const QStringList ringing{"Decline", "Decline with a message", "Accept"};
    // These are the names right after an answer, with microphone open, speaker off and camera off.
    // Pressing one of the switches would change its name, so the list fits only a call whose
    // switches are untouched.
    const QStringList calling{"Hang up", "Mute your microphone", "Switch to speaker", "Turn your camera on", "Switch camera", "More"};
    onSide(b);
    place(a, bea);
    open();
    const Case ringingCase{"ringing", ringing, {"Hang up"}};
    // The null check comes first, so a control that is absent fails the expectation instead of
    // crashing the test.
    for (const QString& name : ringingCase.shown) EXPECT_TRUE(round(name) && round(name)->isVisible()) << name.toStdString();
    EXPECT_FALSE(probe.widget("Hang up"));
    EXPECT_EQ(page()->statusText(), QString("Velto call from Ada"));
    EXPECT_TRUE(probe.shows("Ada"));

    press("Accept");
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);
    // Accept puts the appear-online question before it answers, and the question names Ada by her
    // user id.
    EXPECT_EQ(asked, QStringList{"answer 11"});
    for (const QString& name : calling) EXPECT_TRUE(round(name) && round(name)->isVisible()) << name.toStdString();
    for (const QString& name : ringing) EXPECT_FALSE(probe.widget(name)) << name.toStdString();
    EXPECT_TRUE(round("Hang up")->isEnabled());
    EXPECT_TRUE(round("Mute your microphone")->isEnabled());
    EXPECT_TRUE(round("Mute your microphone")->isCheckable());
    EXPECT_FALSE(round("Switch camera")->isEnabled());  // only with the camera on

    press("Hang up");
    EXPECT_EQ(b.state().phase, CallPhase::ended);
    for (const QString& name : calling + ringing) EXPECT_FALSE(probe.widget(name)) << name.toStdString();
    EXPECT_FALSE(probe.widget("Leave a voicemail"));  // an incoming call offers none
}

// Both muted at the narrow width: the pills wrap into centred runs and each shows whole, in
// the order they are read; a pill wider than the column wraps its words.
TEST_F(CallPageTest, BothMutedPillsShowWholeAtTheNarrowWidth) {
    navigator.resize(360, 640);  // the narrow width of a phone held upright
    onSide(b);
    // A short and a long name take the same checks. For the second round the name is changed
    // before the call is placed, and the first call must be over by then.
    for (const QString peer : {"Ada", "Adelheid Lovelace"}) {
        SCOPED_TRACE(peer.toStdString());
        network.names[ada] = peer;
        place(a, bea);
        open();
        press("Accept");
        time.advance(1s);
        ASSERT_EQ(b.state().phase, CallPhase::connected);
        b.media().setMuted(true);
        a.media().setMuted(true);
        // Bea's own mute is known here at once, while Ada's has to travel to Bea's engine before
        // its pill can show.
        time.advance(1s);
        // Virtual time does not lay out widgets by itself; the pending layout events have to run
        // before geometry is read.
        QApplication::processEvents();
        const QString theirs = peer + " is muted";
        QList<QLabel*> words;
        for (QLabel* label : page()->findChildren<QLabel*>())
            if (label->text() == "You are muted" || label->text() == theirs) words.append(label);
        ASSERT_EQ(words.size(), 2) << probe.describe().toStdString();
        EXPECT_EQ(words[0]->text(), "You are muted");
        const QWidget* first = words[0]->parentWidget();
        const QWidget* second = words[1]->parentWidget();
        for (QLabel* label : words) {
            const QWidget* pill = label->parentWidget();
            const QRect shown = pill->geometry();
            EXPECT_TRUE(pill->parentWidget()->rect().contains(shown)) << shown.x() << "," << shown.width();
            // Every word of the pill shows: the text needs no more room than its label has.
            EXPECT_TRUE(pill->rect().contains(label->geometry()));
            // Measures the wrapped text at the label's own width with 1000 of height to spare, so
            // a text that needs more lines than its label has room for comes out taller than the
            // label.
            const QRect needed = label->fontMetrics().boundingRect(QRect(0, 0, label->width(), 1000), Qt::TextWordWrap,
                                                                   label->text());
            EXPECT_LE(needed.width(), label->width()) << label->text().toStdString();
            EXPECT_LE(needed.height(), label->height()) << label->text().toStdString();
            // Centred in its run.
            const int left = shown.left(), right = pill->parentWidget()->width() - shown.right() - 1;
            // QRect::right() is the last column inside the rectangle, hence the 1 taken off above.
            // Two pills in one run are centred as a pair and not singly, so the margins are
            // compared only when each has a run to itself; 2 pixels are allowed for rounding.
            if (first->y() != second->y()) {
                EXPECT_LE(std::abs(left - right), 2) << left << " " << right;
            }
        }
        EXPECT_FALSE(first->geometry().intersects(second->geometry()));
        b.hangUp();
        // The ended page closes by itself after closesAfter. Waiting it out leaves no page and no
        // running call in the way of the next name.
        time.advance(CallPage::closesAfter + 1s);
        ASSERT_FALSE(page());
    }
}

TEST_F(CallPageTest, TheMediaControlsReachTheEngineAndTheMoreSheetItsSwitches) {
    // Both switches are kept in the preferences and would carry over from another test, so they
    // are set to off here and again at the end.
    CallStereo::set(false);
    CallLeveler::set(false);
    onSide(b);
    place(a, bea);
    open();
    press("Accept");
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);

    press("Mute your microphone");
    EXPECT_TRUE(b.state().muted);
    EXPECT_TRUE(probe.shows("You are muted"));
    ASSERT_TRUE(round("Unmute your microphone"));
    EXPECT_TRUE(round("Unmute your microphone")->isChecked());
    // The mute travels to Ada as a signal, so her engine knows of it only after this second.
    time.advance(1s);
    EXPECT_TRUE(a.state().theyMuted);
    press("Switch to speaker");
    EXPECT_TRUE(b.state().speakerOn);
    EXPECT_TRUE(round("Switch to the earpiece"));

    // Before the route is known the call counts as through the server; the More sheet offers the
    // quality and the four sound rows.
    press("More");
    // The sheet needs some time to open, so the probe is asked until the row is there, for at most
    // two seconds.
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget("Even out volume") != nullptr; }, 2s)) << probe.describe().toStdString();
    EXPECT_EQ(subtitleOf("Quality"), "Super data saver audio · via server");
    EXPECT_EQ(subtitleOf("Even out volume"), "Quiet voices up, loud ones down");
    EXPECT_TRUE(probe.widget("Music mode"));
    press("Even out volume");  // the sheet stays
    EXPECT_TRUE(CallLeveler::on().value());
    press("Stereo when possible");
    EXPECT_TRUE(CallStereo::on().value());
    EXPECT_TRUE(probe.widget("Even out volume"));
    // Reading the switches again right away would only show the values in memory. They are
    // forgotten and loaded anew, so the two checks that follow prove that the presses were stored.
    CallLeveler::option().forget();
    CallStereo::option().forget();
    CallLeveler::load();
    CallStereo::load();
    EXPECT_TRUE(CallLeveler::on().value());  // kept in the preferences
    EXPECT_TRUE(CallStereo::on().value());

    press("Music mode");  // the sheet closes
    // The second covers both the closing of the sheet and the way of the word to Ada, whose engine
    // must take music mode too.
    time.advance(1s);
    EXPECT_TRUE(b.state().musicMode);
    EXPECT_FALSE(probe.widget("Even out volume"));
    EXPECT_TRUE(a.state().musicMode);

    // The quality row with the camera off opens the audio chooser, with the server's choices.
    press("More");
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget("Quality") != nullptr; }, 2s));
    press("Quality");
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget("Standard") != nullptr; }, 2s)) << probe.describe().toStdString();
    EXPECT_EQ(subtitleOf("Standard"), "As calls usually are, 32 kb/s");
    EXPECT_TRUE(probe.shows("Max Standard through the server."));
    // Through the server Standard is the highest choice, so the better one must not be offered at
    // all.
    EXPECT_FALSE(probe.widget("Best"));
    // The quality holds for the call and not for one side, which is why both engines are read
    // after the word has had time to arrive.
    press("Data saver");
    time.advance(1s);
    EXPECT_EQ(b.state().audioQuality, AudioQuality::saver);
    EXPECT_EQ(a.state().audioQuality, AudioQuality::saver);
    // Ada's engine heard the word: its notice shows as a banner on her page, here Bea's own.
    EXPECT_TRUE(NotificationBar::showing("Audio quality set to Data saver for both of you."));
    CallStereo::set(false);
    CallLeveler::set(false);
}

TEST_F(CallPageTest, TheirPictureFillsThePageBehindTheControls) {
    onSide(b);
    place(a, bea);
    open();
    press("Accept");
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);
    auto* far = page()->findChild<CallVideoView*>();
    // The view exists from the start and is hidden; it is the track's arrival that shows it,
    // before a picture has come.
    ASSERT_TRUE(far);
    EXPECT_FALSE(far->isVisible());
    // Their camera's track arrives on Bea's connection, then a picture of it.
    auto track = theirVideo();
    EXPECT_TRUE(far->isVisible());
    EXPECT_EQ(far->geometry(), page()->rect());
    track->deliverFrame(VideoFrame{solid(2, 2, QColor(200, 200, 200))});
    EXPECT_EQ(far->picture().size(), QSize(2, 2));
    // The view must go as soon as the call ends, without a step of time between.
    b.hangUp();
    EXPECT_FALSE(far->isVisible());
}

TEST_F(CallPageTest, OverVideoTheControlsTuckAwayAndStayOutWhileASheetIsUp) {
    onSide(b);
    place(a, bea);
    open();
    press("Accept");
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);
    theirVideo();
    time.advance(0ms);
    EXPECT_FALSE(probe.widget("Mute your microphone"));  // flying into the handle as their video starts
    // The drawer's value moves evenly with time, so half the flight gives 0.5; the tolerance of
    // 0.03 leaves room for the steps of the animation.
    time.advance(CallPage::drawerFlight / 2);
    EXPECT_NEAR(page()->drawerValue(), 0.5, 0.03);
    // During the flight the buttons are still drawn, but they must already be out of reach for the
    // probe, as for a reader of the page.
    EXPECT_FALSE(probe.widget("Mute your microphone"));
    time.advance(CallPage::drawerFlight / 2);
    EXPECT_EQ(page()->drawerValue(), 1.0);
    press("Show call controls");
    time.advance(CallPage::drawerFlight);
    EXPECT_EQ(page()->drawerValue(), 0.0);
    EXPECT_TRUE(probe.widget("Mute your microphone"));
    {
        // Holds for this block alone. The values are read with no flight time between, so a drawer
        // that still moved would fail.
        AnimationsOff off;  // without animations the drawer jumps both ways
        press("Hide call controls");
        EXPECT_EQ(page()->drawerValue(), 1.0);
        press("Show call controls");
        EXPECT_EQ(page()->drawerValue(), 0.0);
    }
    // One second short of the limit the controls must still be out, or the limit would be counted
    // from the wrong touch.
    time.advance(CallPage::keepOpenFor - 1s);  // since the last touch
    EXPECT_TRUE(probe.widget("Mute your microphone"));
    // A press on the page, here on their name in the heading, counts as a touch too.
    QLabel* name = nullptr;
    for (QLabel* label : page()->findChildren<QLabel*>())
        if (label->text() == "Ada") name = label;
    ASSERT_TRUE(name);
    // The click starts the count afresh. Without that, the controls would tuck away one second
    // after it; with it they last another keepOpenFor, one second less than which passes next.
    QTest::mouseClick(name, Qt::LeftButton);
    time.advance(CallPage::keepOpenFor - 1s);
    EXPECT_TRUE(probe.widget("Mute your microphone"));
    time.advance(1s);
    EXPECT_FALSE(probe.widget("Mute your microphone"));

    press("Show call controls");
    time.advance(CallPage::drawerFlight);
    press("More");
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget("Even out volume") != nullptr; }, 2s));
    // Three times the limit passes with the sheet up, so the count must be held back and not
    // merely restarted once by the press on More.
    time.advance(CallPage::keepOpenFor * 3);
    EXPECT_TRUE(round("Mute your microphone"));  // held out under the sheet
    press("Even out volume");
    ASSERT_TRUE(tile("Even out volume"));
    Navigator::close(tile("Even out volume"));  // dismissed
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget("Even out volume") == nullptr; }, 2s));
    // The count runs again from the sheet's closing, and its full length is needed before the
    // controls go.
    time.advance(CallPage::keepOpenFor + 1s);
    EXPECT_FALSE(probe.widget("Mute your microphone"));
    // The press on the row above changed a stored switch, which must not reach the next test.
    CallLeveler::set(false);
}

TEST_F(CallPageTest, TheirCameraAsksForMineAndTheHeadingOverVideoLeavesTheSelfViewRoom) {
    // The narrow page and the long name are what brings the heading near the self view; with more
    // room or a short name the two would not meet and the check below would prove nothing.
    navigator.resize(360, 760);
    network.names[ada] = "Adelheid Lovelace";  // a name as wide as half the page
    onSide(b);
    place(a, bea);
    open();
    press("Accept");
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);
    EXPECT_EQ(page()->qualityText(), QString());  // only with my camera on
    // A coroutine made from a lambda reads its captures from the lambda object, so the lambda is
    // kept in a variable that outlives the task instead of being called where it is written.
    const auto adaVideo = [this]() -> QCoro::Task<> { co_await a.media().setVideo(true); };
    startTask("ada video", adaVideo());
    time.advance(1s);
    ASSERT_TRUE(probe.shows("Adelheid Lovelace turned their camera on")) << probe.describe().toStdString();
    press("Show my video");
    time.advance(1s);
    ASSERT_TRUE(b.connection().videoOn());
    // Before the route is known the call counts as through the server.
    EXPECT_EQ(page()->qualityText(), QString("Data saver · through the server"));

    // Their picture fills the page; the heading is the information column alone, and the
    // self view in its corner does not cover the name.
    auto track = theirVideo();
    time.advance(0ms);
    ASSERT_TRUE(page()->findChild<CallVideoView*>()->isVisible());
    auto* self = page()->findChild<CallSelfView*>();
    ASSERT_TRUE(self && self->isVisible());
    // The heading changes its layout as their picture arrives, so the pending events are run
    // before places are measured.
    QApplication::processEvents();
    EXPECT_FALSE(probe.shows("Shrink the call"));
    QLabel* name = nullptr;
    // Visible labels alone are taken, since a label of the same text may stay hidden in a part of
    // the page that is not in use.
    for (QLabel* label : page()->findChildren<QLabel*>())
        if (label->text() == "Adelheid Lovelace" && label->isVisible()) name = label;
    ASSERT_TRUE(name);
    const QRect nameBox(name->mapTo(page(), QPoint(0, 0)), name->size());
    // The label's box can be wider than its text and may reach under the self view without harm.
    // What has to stay clear is the part where the letters are drawn, so that is worked out from
    // the font within the box.
    const QRect inked = QFontMetrics(name->font()).boundingRect(nameBox, Qt::AlignCenter | Qt::TextWordWrap, name->text());
    EXPECT_FALSE(inked.intersects(self->geometry())) << "name " << inked.x() << "-" << inked.right() << ", self from "
                                                     << self->geometry().x();
    // The self view casts its shadow on their (white) picture, just under its edge.
    track->deliverFrame(VideoFrame{solid(64, 64, Qt::white)});
    time.advance(0ms);
    const QImage shown = page()->grab().toImage();
    const QRect selfBox = self->geometry();
    // Compares two points below the self view on the same white picture, 4 and 60 under its edge.
    // The nearer one must be more than 8 levels darker; a plain difference could come from the
    // picture's edge smoothing alone.
    EXPECT_LT(shown.pixelColor(selfBox.center().x(), selfBox.bottom() + 4).lightness(),
              shown.pixelColor(selfBox.center().x(), selfBox.bottom() + 60).lightness() - 8);
    // The quality line opens the video chooser.
    ASSERT_TRUE(probe.click("Data saver · through the server")) << probe.describe().toStdString();
    ASSERT_TRUE(probe.waitFor([&] { return probe.widget("Super data saver") != nullptr; }, 2s)) << probe.describe().toStdString();
}

// A recorder that keeps nothing: the page shows only that a recording runs.
class NoFileRecorder : public CallMediaRecorder {
public:
    QCoro::Task<> start(QString, Source, std::shared_ptr<MediaStreamTrack>) override { co_return; }
    QCoro::Task<> stop() override { co_return; }
};

// A recording held here shows on both pages: the bar and the More button's dot on this side,
// the bar with their name on the other.
TEST_F(CallPageTest, ARecordingHereShowsOnBothSides) {
    onSide(b);
    place(a, bea);
    open();
    press("Accept");
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);
    EXPECT_FALSE(round("More")->parts().redDot);
    QTemporaryDir folder;
    // An empty optional means that the recording began without a complaint. The starting text is
    // neither that nor a real answer, so a task that has not finished cannot pass for a success.
    std::optional<QString> answer = QStringLiteral("(not done)");
    const auto recording = [&]() -> QCoro::Task<> {
        // The engine is handed a way to make recorders instead of one recorder, so it can make as
        // many as the recording needs.
        answer = co_await b.recorder().record([] { return std::make_unique<NoFileRecorder>(); }, folder.path());
    };
    startTask("test record", recording());
    time.advance(1s);
    ASSERT_EQ(answer, std::nullopt);
    EXPECT_TRUE(probe.shows("YOU ARE RECORDING THIS CALL.")) << probe.describe().toStdString();
    EXPECT_TRUE(round("More")->parts().redDot);
    // Ada's engine learns of the recording by a signal, and it must also forget it when the call
    // ends, which is looked at after the hang-up below.
    EXPECT_TRUE(a.state().theyRecord);
    b.hangUp();
    time.advance(1s);
    EXPECT_FALSE(a.state().theyRecord);
}

// Over their picture the six controls stand in one row (Mute to Hang up), otherwise in two rows
// of three (Speaker, Video, Mute; More, Flip, End); either way Tab follows the reading order.
TEST_F(CallPageTest, OverVideoTheControlsStandInOneRowElseInTwo) {
    onSide(b);
    place(a, bea);
    open();
    press("Accept");
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);
    // Both lists hold the same six names, each in the order in which its layout is read, and so
    // serve as the input and the expected result at once.
    const QStringList twoRows{"Switch to speaker", "Turn your camera on", "Mute your microphone", "More", "Switch camera", "Hang up"};
    const QStringList oneRow{"Mute your microphone", "Switch to speaker", "Turn your camera on", "Switch camera", "More", "Hang up"};
    // Each control's place on the page, and the names in reading order (row by row).
    const auto placed = [this](const QStringList& names) {
        std::vector<std::pair<QPoint, QString>> places;
        for (const QString& name : names) {
            CallRound* control = round(name);
            if (!control) return QStringList{"(no " + name + ")"};
            places.push_back({control->mapTo(page(), QPoint(0, 0)), name});
        }
        // Tops within 4 pixels of each other count as one row and are ordered from left to right;
        // a larger difference orders from top to bottom.
        std::sort(places.begin(), places.end(), [](const auto& x, const auto& y) {
            return std::abs(x.first.y() - y.first.y()) > 4 ? x.first.y() < y.first.y() : x.first.x() < y.first.x();
        });
        QStringList order;
        for (const auto& [place, name] : places) order.append(name);
        return order;
    };
    const auto rows = [this](const QStringList& names) {
        // Counts distinct tops, so controls that are even one pixel out of line would count as
        // another row. This is stricter than the sorting above.
        QSet<int> tops;
        for (const QString& name : names) tops.insert(round(name)->mapTo(page(), QPoint(0, 0)).y());
        return tops.size();
    };
    QApplication::processEvents();
    EXPECT_EQ(placed(twoRows), twoRows);
    EXPECT_EQ(rows(twoRows), 2);
    // The caption under the button is shortened in two rows, while the name by which it is found
    // stays "Hang up" in both layouts.
    EXPECT_EQ(round("Hang up")->parts().label, "End");

    theirVideo();
    // As their video starts, the controls tuck away. That flight is waited out, then the controls
    // are called back, because their row is measured standing still.
    time.advance(CallPage::drawerFlight);
    press("Show call controls");
    time.advance(CallPage::drawerFlight);
    QApplication::processEvents();
    EXPECT_EQ(placed(oneRow), oneRow);
    EXPECT_EQ(rows(oneRow), 1);
    EXPECT_EQ(round("Hang up")->parts().label, "Hang up");
    // Compares neighbours, so the loop starts at the second name. A focus order left over from the
    // two rows would break here: there Mute leads to More, here it leads to the speaker.
    for (qsizetype i = 1; i < oneRow.size(); ++i)
        EXPECT_EQ(round(oneRow[i - 1])->nextInFocusChain(), round(oneRow[i])) << oneRow[i].toStdString();
}

// While they share their screen the page shows it whole under a heading with the talk time,
// with only Mute, Speaker and Hang up; when they stop, the page is as it was.
TEST_F(CallPageTest, TheirSharedScreenTakesThePageWithThreeControls) {
    onSide(b);
    place(a, bea);
    open();
    press("Accept");
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);
    // The track alone does not make it a shared screen. Bea's engine also needs the word "screen",
    // which sharing() sends as the reason of a video signal carrying this call's id.
    auto track = theirVideo(QStringLiteral("ada-screen"));
    const QString callId = *a.state().callId;
    const auto sharing = [&](const QString& word) {
        CallSignal signal = CallSignal::of(callId, QStringLiteral("video"));
        signal.reason = word;
        startTask("test screen", network.postAs(ada, bea, signal));
        time.advance(1s);
    };
    sharing("screen");
    ASSERT_TRUE(b.state().theirScreen);
    // The talk time below adds up from here: one second after Accept, one in sharing() and two now
    // make 0:04.
    time.advance(2s);
    ASSERT_TRUE(b.state().theirScreen);
    EXPECT_TRUE(probe.shows("Ada is sharing their screen · 0:04")) << probe.describe().toStdString();
    EXPECT_TRUE(probe.widget("Mute your microphone"));
    EXPECT_TRUE(probe.widget("Switch to speaker"));
    EXPECT_FALSE(probe.widget("More"));  // nor the drawer, the status line or the other controls
    EXPECT_FALSE(probe.widget("Show call controls"));
    EXPECT_FALSE(probe.widget("Turn your camera on"));
    CallVideoView* shown = nullptr;
    // The page has several video views, so the right one is found by the track it plays and not by
    // its place.
    for (auto* view : page()->findChildren<CallVideoView*>())
        if (view->isVisible() && view->track() == track) shown = view;
    ASSERT_TRUE(shown);
    track->deliverFrame(VideoFrame{solid(4, 2, QColor(90, 90, 90))});
    EXPECT_EQ(shown->picture().size(), QSize(4, 2));
    press("Mute your microphone");
    EXPECT_TRUE(b.state().muted);
    EXPECT_TRUE(probe.widget("Unmute your microphone"));

    // The word "on" says that the track carries their camera again. Its second brings the talk
    // time to 0:05, the text that would stand in the heading if the shared-screen form had stayed.
    sharing("on");
    EXPECT_FALSE(probe.shows("Ada is sharing their screen · 0:05"));
    EXPECT_TRUE(probe.widget("Show call controls"));  // over their camera again
    // Sharing starts again so that Hang up is pressed in this form, where it belongs to another
    // set of controls than in the normal one.
    sharing("screen");
    press("Hang up");
    EXPECT_EQ(b.state().phase, CallPhase::ended);
}

TEST_F(CallPageTest, TheCompactFormShowsTheirPictureElseTheNameAndTalkTime) {
    onSide(b);
    place(a, bea);
    open();
    CallPage::pictureInPicture().setValue(true);
    // While the call rings there is no talk time, so the compact form shows the engine's own
    // status. Should that be missing, the substitute text makes the comparison fail.
    EXPECT_EQ(page()->compactText(), b.state().status.value_or("(no status)"));
    EXPECT_FALSE(probe.shows("Accept"));  // no controls in this form
    CallPage::pictureInPicture().setValue(false);
    press("Accept");
    time.advance(1s);
    CallPage::pictureInPicture().setValue(true);
    // One second went by after Accept, so 64 more make 65 seconds, shown as 1:05 under the name.
    time.advance(64s);
    EXPECT_EQ(page()->compactText(), QString("Ada\n1:05"));
    auto track = theirVideo();
    time.advance(0ms);
    EXPECT_EQ(page()->compactText(), QString());
    bool pictured = false;
    // The text is gone, so something must stand in its place: a visible view that plays their
    // track and is as large as the page.
    for (auto* view : page()->findChildren<CallVideoView*>())
        if (view->isVisible() && view->track() == track && view->geometry().size() == page()->size()) pictured = true;
    EXPECT_TRUE(pictured);
    CallPage::pictureInPicture().setValue(false);
    EXPECT_TRUE(probe.widget("Show call controls"));  // the normal form again
}

TEST(CallDrawer, EachControlFliesAlongItsCurveInItsTurnAndTheHandleSwells) {
    const QPointF down(100, 200);
    struct Case {
        int index;
        double value;
        QPointF toHandle;
        DrawerPose pose;
    };
    // With the handle at (100, 200) the straight middle would be (50, 100); the expected (42.5, 5)
    // lies 95 higher, which makes the path an arc. Half way the scale is 0.6, midway between 1 and
    // 0.2, and the control is still fully opaque. Control 1 reaches its middle at 370 of 900 where
    // control 0 does at 290, so it runs 80 later. The turn takes its sign from the side on which
    // the handle lies.
    const std::vector<Case> cases{
        {0, 0, down, {}},                                    // out: where it stands
        {5, 400.0 / 900, down, {}},                          // the last one has not left yet
        {0, 290.0 / 900, down, {{42.5, 5}, 0.6, 0.3, 1}},    // half way: high on its curve
        {0, 580.0 / 900, down, {{100, 200}, 0.2, 0.6, 0}},   // arrived: small and gone
        {1, 370.0 / 900, {-50, -100}, {{-21.25, -120}, 0.6, -0.3, 1}},  // a handle up and left turns the other way
    };
    for (const Case& c : cases) {
        const DrawerPose pose = drawerPose(c.index, c.value, c.toHandle);
        EXPECT_NEAR(pose.offset.x(), c.pose.offset.x(), 1e-6) << c.index << " at " << c.value;
        EXPECT_NEAR(pose.offset.y(), c.pose.offset.y(), 1e-6) << c.index << " at " << c.value;
        EXPECT_NEAR(pose.scale, c.pose.scale, 1e-6);
        EXPECT_NEAR(pose.turn, c.pose.turn, 1e-6);
        EXPECT_NEAR(pose.opacity, c.pose.opacity, 1e-6);
    }
    // The handle has its plain size at the middle of the flight and at its end, and is 1.18 times
    // as large at 0.875, so the swelling has to be over when the drawer comes to rest.
    EXPECT_EQ(handleSwell(0.5), 1.0);
    EXPECT_NEAR(handleSwell(0.875), 1.18, 1e-9);
    EXPECT_EQ(handleSwell(1.0), 1.0);
}

// The handle stands 12 under the controls in both layouts: a 64 by 44 pill with the controls
// out, a 104 by 52 one with the red hang-up circle while they are tucked.
TEST_F(CallPageTest, TheDrawerHandleStandsUnderTheControlsInBothLayouts) {
    onSide(b);
    place(a, bea);
    open();
    press("Accept");
    time.advance(1s);
    ASSERT_EQ(b.state().phase, CallPhase::connected);
    // Counts clearly red pixels, with red above 180 and green and blue below 90, so that the
    // darker edge of the circle and the white arrow do not count.
    const auto redIn = [](const QImage& image, const QRect& box) {
        int red = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 180 && c.green() < 90 && c.blue() < 90) ++red;
            }
        return red;
    };
    // The black page comes first, because their video, once started here, stays for the rest of
    // the test.
    for (const bool overVideo : {false, true}) {
        SCOPED_TRACE(overVideo ? "over video" : "on the black page");
        if (overVideo) {
            theirVideo();
            time.advance(CallPage::drawerFlight);
            press("Show call controls");
            time.advance(CallPage::drawerFlight);
        }
        QApplication::processEvents();
        auto* handle = qobject_cast<CallDrawerHandle*>(probe.widget("Hide call controls"));
        ASSERT_TRUE(handle) << probe.describe().toStdString();
        EXPECT_EQ(handle->toolTip(), "Hide call controls");
        // Hang up's parent holds the controls, so its box gives their lower edge. Both this box
        // and the pill are moved into the page's coordinates, since each is measured in its own
        // widget.
        const QRect controls(round("Hang up")->parentWidget()->mapTo(page(), QPoint(0, 0)), round("Hang up")->parentWidget()->size());
        const QRect out = handle->pill().translated(handle->mapTo(page(), QPoint(0, 0)));
        EXPECT_EQ(out.size(), QSize(64, 44));
        // QRect::bottom() is the last row inside the rectangle, so the first free row is one below
        // it, and the gap of 12 is counted from there.
        EXPECT_EQ(out.top() - (controls.bottom() + 1), 12);
        EXPECT_EQ(out.center().x(), page()->rect().center().x());
        EXPECT_EQ(redIn(handle->grab().toImage(), handle->pill()), 0);

        press("Hide call controls");
        time.advance(CallPage::drawerFlight);
        QApplication::processEvents();
        EXPECT_FALSE(probe.widget("Mute your microphone"));  // tucked away, also from the bus
        // It must be the very same widget under its other name. A new one would lose the keyboard
        // focus and a drag that is under way.
        ASSERT_EQ(probe.widget("Show call controls"), handle);
        const QRect tucked = handle->pill().translated(handle->mapTo(page(), QPoint(0, 0)));
        EXPECT_EQ(tucked.size(), QSize(104, 52));
        // With equal bottoms the growth from 44 to 52 goes upwards, so the top of the pill rises
        // by 8 while nothing below it moves.
        EXPECT_EQ(tucked.bottom(), out.bottom());  // the controls keep their room above it
        // The red circle stands in the pill's right part, the arrow in its left.
        const QImage picture = handle->grab().toImage();
        const QRect pill = handle->pill();
        EXPECT_GT(redIn(picture, QRect(pill.center().x(), pill.top(), pill.width() / 2, pill.height())), 200);
        // Stops 4 pixels short of the middle: of the 104 pixels of width the left 48 are searched,
        // so a soft edge of the circle cannot count against the arrow's side.
        EXPECT_EQ(redIn(picture, QRect(pill.left(), pill.top(), pill.width() / 2 - 4, pill.height())), 0);
        // The controls are brought back because the next round begins by looking for the handle
        // under its other name.
        press("Show call controls");
        time.advance(CallPage::drawerFlight);
    }
}

// A drag on the handle from `fromY` to `toY` (its own coordinates) over `steps` moves `every`
// milliseconds apart, let go `holdFor` milliseconds after the last move.
void dragHandle(QWidget* handle, int fromY, int toY, int steps, int every, int holdFor = 0) {
    // Shared by all drags of the run. It moves on by 10 seconds before each one, so that two drags
    // never look like one gesture or a double click.
    static quint64 clock = 1000000;  // event time stamps only grow
    clock += 10000;
    const int x = handle->width() / 2;
    const auto send = [&](QEvent::Type type, int y, Qt::MouseButtons buttons) {
        const QPointF at(x, y);
        QMouseEvent event(type, at, at, handle->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        // The speed of the drag lies in these time stamps and not in the virtual clock, which
        // stands still while the events are sent.
        event.setTimestamp(clock);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, fromY, Qt::LeftButton);
    for (int i = 1; i <= steps; ++i) {
        clock += quint64(every);
        // Multiplied before it is divided, so the last step lands on toY exactly: from 40 to 0 in
        // 4 steps the moves go to 30, 20, 10 and 0.
        send(QEvent::MouseMove, fromY + (toY - fromY) * i / steps, Qt::LeftButton);
    }
    clock += quint64(holdFor);
    // A hand that rests still sends a move now and then. This one, at the same place after the
    // pause, makes the drag end at rest instead of at the speed of its last step.
    if (holdFor > 0) send(QEvent::MouseMove, toY, Qt::LeftButton);
    // The button that is let go is no longer among the pressed ones, so the release carries none.
    send(QEvent::MouseButtonRelease, toY, Qt::NoButton);
}

TEST_F(CallPageTest, AVerticalFlingOnTheHandleTucksOrUntucksTheControls) {
    struct Case {
        const char* what;
        bool tucked;  // before
        int fromY, toY, steps, every, holdFor;
        bool after;
    };
    // Speed counts as well as direction. The quick drags cover 40 pixels in 60 ms, about 667 a
    // second; the slow one covers 60 pixels in 1500 ms, 40 a second, and moves nothing. The last
    // two rows differ only in the 400 ms of rest before the release, which turns a fling that does
    // nothing into one that tucks.
    const Case cases[] = {
        {"up while tucked untucks", true, 40, 0, 4, 15, 0, false},
        {"down while tucked does nothing", true, 0, 40, 4, 15, 0, true},
        {"up slowly while tucked does nothing", true, 60, 0, 30, 50, 0, true},
        {"down while out tucks", false, 0, 40, 4, 15, 0, true},
        {"up while out does nothing", false, 40, 0, 4, 15, 0, false},
        {"held still after a drag up, while out, tucks", false, 40, 0, 4, 15, 400, true},
    };
    onSide(b);
    place(a, bea);
    open();
    press("Accept");
    time.advance(1s);
    theirVideo();
    time.advance(CallPage::drawerFlight);
    ASSERT_EQ(page()->drawerValue(), 1.0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString now = c.tucked ? "Show call controls" : "Hide call controls";
        // Brings the drawer to the state in which the row starts, since the row before may have
        // left it in the other. The handle's name tells which state it is in, and pressing the
        // opposite name switches it.
        if (!probe.widget(now)) press(c.tucked ? "Hide call controls" : "Show call controls");
        time.advance(CallPage::drawerFlight);
        auto* handle = qobject_cast<CallDrawerHandle*>(probe.widget(now));
        ASSERT_TRUE(handle) << probe.describe().toStdString();
        dragHandle(handle, c.fromY, c.toY, c.steps, c.every, c.holdFor);
        time.advance(CallPage::drawerFlight);
        EXPECT_EQ(page()->drawerValue(), c.after ? 1.0 : 0.0);
        EXPECT_TRUE(probe.widget(c.after ? "Show call controls" : "Hide call controls"));
        // The handle's name and the drawer's value could agree while the buttons did not follow,
        // so their presence is checked on its own.
        EXPECT_EQ(probe.widget("Mute your microphone") != nullptr, !c.after);
    }
}

// The selfie frame is on while my camera is on and the call runs, in the normal form and while
// they share their screen; not in the compact form, not once the call has ended.
TEST_F(CallPageTest, TheSelfieFrameFollowsMyCameraWhileTheCallRuns) {
    // Searched anew at each look, because the page of the second call brings a frame of its own
    // and an old pointer would be left dangling.
    const auto frame = [this] { return navigator.findChild<VeltoSelfieFrame*>(); };
    const auto camera = [this](VeltoCalls& side, bool on) {
        const auto turning = [&side, on]() -> QCoro::Task<> { co_await side.media().setVideo(on); };
        startTask("test camera", turning());
        // The coroutine reads side and on through the lambda, which ends with this function, so
        // the camera has to be done turning within this second.
        time.advance(1s);
    };
    onSide(a);
    place(a, bea);  // a voice call
    open();
    ASSERT_TRUE(frame());
    struct Row {
        const char* state;
        bool on;
    };
    std::vector<std::pair<Row, bool>> seen;
    // Takes the frame's state at this moment and keeps it beside the expected one. The comparison
    // comes at the end, so one wrong state does not hide the later ones, and each is reported by
    // its name.
    const auto look = [&](const char* state, bool expected) { seen.push_back({{state, expected}, frame()->isOn()}); };
    look("calling, camera off", false);
    startTask("test answer", b.accept());
    time.advance(1s);
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    look("connected, camera off", false);
    camera(a, true);
    ASSERT_TRUE(a.connection().videoOn());
    look("connected, camera on", true);
    CallPage::pictureInPicture().setValue(true);
    look("compact, camera on", false);
    CallPage::pictureInPicture().setValue(false);
    look("normal again, camera on", true);
    CallSignal signal = CallSignal::of(*a.state().callId, QStringLiteral("video"));
    signal.reason = QStringLiteral("screen");
    startTask("test screen", network.postAs(bea, ada, signal));
    time.advance(1s);
    ASSERT_TRUE(a.state().theirScreen);
    look("their screen, camera on", true);
    camera(a, false);
    look("their screen, camera off", false);
    // The camera is turned on again before the hang-up. Otherwise the frame would already be off,
    // and the last look would not show that the end of the call turns it off.
    camera(a, true);
    a.hangUp();
    ASSERT_EQ(a.state().phase, CallPhase::ended);
    look("ended", false);
    for (const auto& [row, on] : seen) EXPECT_EQ(on, row.on) << row.state;
    // Lets the ended page close and the engine go idle, as the next call needs both.
    time.advance(CallPage::closesAfter);

    // A video call is framed from its first ring on the calling side.
    startTask("test video call", a.call(bea, "Bea", true));
    time.advance(1s);
    open();
    ASSERT_TRUE(frame());
    EXPECT_EQ(frame()->isOn(), a.connection().videoOn());
    // The line before would also hold if both were off, so this one makes sure that the camera is
    // really on while the call still rings.
    EXPECT_TRUE(frame()->isOn());
}

TEST_F(CallPageTest, ARingingCallBuzzesEveryTwoSecondsUntilItIsAnswered) {
    onSide(b);
    place(a, bea);
    open();
    ASSERT_TRUE(page());
    EXPECT_TRUE(page()->buzzing());
    time.advance(4s);
    // Counted from the opening of the page: at one buzz in two seconds, 4 seconds give two.
    EXPECT_EQ(page()->buzzes(), 2);
    press("Accept");
    time.advance(1s);
    EXPECT_FALSE(page()->buzzing());
    time.advance(4s);
    // As much time again passes after the answer and the count stays at two, so the timer has
    // stopped and not just its flag.
    EXPECT_EQ(page()->buzzes(), 2);
}

TEST_F(CallPageTest, TheTalkTimeRunsWhileConnected) {
    onSide(a);
    place(a, bea);
    open();
    EXPECT_EQ(page()->statusText(), QString("Ringing…"));
    startTask(QStringLiteral("test accept"), b.accept());
    time.advance(1s);
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    // Read from the engine instead of assumed to be 1, because the answer takes some of that
    // second to travel. The page's time is then expected 7 and, after 60 more, 67 seconds later.
    const auto connectedFor = std::chrono::duration_cast<std::chrono::seconds>(a.state().length()).count();
    const QString status = a.state().status.value_or(QString());
    // The status is joined to the talk time below; an empty one would leave nothing after the dot
    // to compare.
    ASSERT_FALSE(status.isEmpty());
    time.advance(7s);
    EXPECT_EQ(page()->statusText(), callTalkTime(connectedFor + 7) + " · " + status);
    time.advance(60s);
    EXPECT_EQ(page()->statusText(), callTalkTime(connectedFor + 67) + " · " + status);
    EXPECT_FALSE(probe.widget("Direct connection"));
}

// The camera refused for want of permission: the sentence comes with the way to the app's
// settings. Any other failure is told on the plain banner.
TEST_F(CallPageTest, TheCameraPermissionAnswerOffersTheSettingsAndOtherAnswersDoNot) {
    ScopedRestore<VeltoChatHooks::Hooks> chatHooks{VeltoChatHooks::hooks};
    // Gives the page a way to the settings, so the button can be offered at all. In the second
    // case the way is still there, which makes the missing button the doing of the other answer.
    VeltoChatHooks::hooks.openAppSettings = [] {};
    onSide(a);
    place(a, bea);
    open();
    startTask(QStringLiteral("test accept"), b.accept());
    time.advance(1s);
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    const struct {
        QString refusal, banner;
        bool settings;
    } cases[] = {
        {"NotAllowedError: Permission denied", "Velto One needs the camera to turn video on. Allow it in this device's settings.", true},
        {"the camera is busy", "Could not turn the camera on. The camera is busy.", false},
    };
    for (const auto& c : cases) {
        network.device(a).rtc.cameraRefusal = c.refusal;
        // Works in the second round too, since the refused camera stayed off and the button kept
        // this name.
        press("Turn your camera on");
        time.advance(1s);
        EXPECT_TRUE(NotificationBar::showing(c.banner)) << c.banner.toStdString() << "\n" << probe.describe().toStdString();
        EXPECT_EQ(probe.widget("Open settings") != nullptr, c.settings) << c.refusal.toStdString();
        // Takes the banner away before the next round, where a leftover "Open settings" would be
        // taken for the new banner's.
        NotificationBar::hide(c.banner);
        time.advance(1s);
    }
}

// Records only what it is told: its start with or without the picture.
class NamingRecorder : public CallMediaRecorder {
public:
    explicit NamingRecorder(QStringList& started) : started_(started) {}
    QCoro::Task<> start(QString, Source source, std::shared_ptr<MediaStreamTrack> video) override {
        // A recorder of their side counts as one with video when it is given a track, so a single
        // list tells both kinds apart.
        started_.append(source == Source::microphone ? QStringLiteral("mic") : video ? QStringLiteral("far+video") : QStringLiteral("far"));
        co_return;
    }
    QCoro::Task<> stop() override { co_return; }

private:
    // Refers to a list in the test's body, which therefore has to outlive the recorders.
    QStringList& started_;
};

// Video turned on while a recording of the sound alone runs here: the page asks whether to
// record the picture too; "Sound only" leaves it, "Record video" adds it.
TEST_F(CallPageTest, VideoTurnedOnDuringASoundRecordingAsksToRecordItToo) {
    QTemporaryDir folder;
    QStringList started;
    onSide(a);
    place(a, bea);
    open();
    startTask(QStringLiteral("test accept"), b.accept());
    time.advance(1s);
    ASSERT_EQ(a.state().phase, CallPhase::connected);
    std::optional<QString> recorded = QStringLiteral("(not done)");
    const auto recording = [&]() -> QCoro::Task<> {
        recorded = co_await a.recorder().record([&started] { return std::make_unique<NamingRecorder>(started); }, folder.path());
    };
    startTask(QStringLiteral("test record"), recording());
    time.advance(0ms);
    ASSERT_EQ(recorded, std::nullopt);
    ASSERT_TRUE(a.recorder().recordingHere());
    // The question comes up only for a recording of sound alone, so this is where the test must
    // start from.
    ASSERT_FALSE(a.recorder().recordingVideo());

    press("Turn your camera on");
    time.advance(1s);
    ASSERT_TRUE(probe.shows("Record video too, from now?")) << probe.describe().toStdString();
    press("Sound only");
    EXPECT_FALSE(a.recorder().recordingVideo());
    // "Sound only" answers for this one time. Turning the camera off and on again has to bring the
    // question back, with a slightly different wording.
    press("Turn your camera off");
    time.advance(1s);
    press("Turn your camera on");
    time.advance(1s);
    ASSERT_TRUE(probe.shows("Record video too?")) << probe.describe().toStdString();
    press("Record video");
    time.advance(1s);
    EXPECT_TRUE(a.recorder().recordingVideo());
    // The flag alone could be set without a new recorder; the list shows that one was really
    // started with their video track.
    EXPECT_TRUE(started.contains("far+video")) << started.join(", ").toStdString();
    // Ends the recording while the folder and the list still exist, as both go before the engines
    // of the fixture do.
    a.hangUp();
    time.advance(1s);
}

TEST_F(CallPageTest, AnEndedCallClosesTheTimeAfterAndTheEngineGoesIdle) {
    onSide(a);
    place(a, bea);
    open();
    ASSERT_TRUE(CallPage::showing().value());
    b.decline();  // declined: a voicemail would be offered, but there is no voicemail here
    time.advance(1s);
    ASSERT_EQ(a.state().phase, CallPhase::ended);
    EXPECT_FALSE(probe.widget("Leave a voicemail"));
    // One second has already passed, so this ends 100 ms before closesAfter is over and the page
    // must still be there. The second after it goes past the limit.
    time.advance(CallPage::closesAfter - 1s - 100ms);
    EXPECT_TRUE(page());
    time.advance(1s);
    EXPECT_FALSE(page());
    EXPECT_FALSE(CallPage::showing().value());
    EXPECT_EQ(a.state().phase, CallPhase::idle);
    EXPECT_FALSE(NotificationBar::currentWidget());
}

TEST_F(CallPageTest, AnUnansweredCallOffersAVoicemailAndStaysOpenUntilChosen) {
    QList<qint64> voicemails;
    // With this hook set there is a voicemail to offer, which changes the ending: the page shows
    // two buttons and no longer closes by itself.
    CallScreens::hooks.leaveVoicemail = [&](const QWidget*, qint64 userId) -> QCoro::Task<> {
        voicemails.append(userId);
        co_return;
    };
    onSide(a);
    place(a, bea);
    open();
    b.decline();
    time.advance(1s);
    ASSERT_TRUE(round("Leave a voicemail")) << probe.describe().toStdString();
    EXPECT_TRUE(round("Close"));
    // Far longer than the wait before an ended page closes, so only the choice below can close
    // this one.
    time.advance(30s);
    ASSERT_TRUE(page());
    press("Leave a voicemail");
    EXPECT_EQ(voicemails, QList<qint64>{bea});
    EXPECT_FALSE(page());
}

TEST_F(CallPageTest, HangingUpBeforeAnAnswerAsksAboutAVoicemailAndClosesAfterIt) {
    // The hook does nothing, but without it there would be no voicemail to ask about.
    CallScreens::hooks.leaveVoicemail = [](const QWidget*, qint64) -> QCoro::Task<> { co_return; };
    onSide(a);
    place(a, bea);
    open();
    press("Hang up");
    EXPECT_EQ(a.state().outcome, "cancelled");
    ASSERT_TRUE(probe.shows("Leave Bea a voicemail?")) << probe.describe().toStdString();
    time.advance(10s);
    EXPECT_TRUE(page());  // no close of its own while the question is up
    press("No, thanks");
    EXPECT_FALSE(page());
}

TEST_F(CallPageTest, DecliningWithAMessageDeclinesAndSendsTheLine) {
    onSide(b);
    place(a, bea);
    open();
    press("Decline with a message");
    ASSERT_TRUE(probe.shows("Decline and tell Ada")) << probe.describe().toStdString();
    press("I'll call you.");
    // The appear-online question speaks of a reply here and not of an answer, and it comes before
    // both the decline and the message.
    EXPECT_EQ(asked, QStringList{"reply 11"});
    EXPECT_EQ(b.state().outcome, "declined");
    EXPECT_EQ(sent, QStringList{"11: I'll call you."});
    // Bea's side is done at once; Ada's engine hears of the decline only after this second.
    time.advance(1s);
    EXPECT_EQ(a.state().outcome, "declined");
}

TEST_F(CallPageTest, OnePageAtATimeAndShrinkingDuringACallLeavesTheBanner) {
    onSide(a);
    place(a, bea);
    open();
    // The second call must find the page that is already open instead of putting another on top.
    open();
    EXPECT_EQ(pages(), 1);
    press("Shrink the call");
    EXPECT_FALSE(page());
    EXPECT_FALSE(CallPage::showing().value());
    // Shrinking closes the page and leaves the call alone, so the banner has to give the ways back
    // to it.
    EXPECT_EQ(a.state().phase, CallPhase::calling);
    ASSERT_TRUE(probe.shows("Still on the call with Bea.")) << probe.describe().toStdString();
    press("Return");
    EXPECT_EQ(pages(), 1);
    press("Shrink the call");
    // The page is gone after the second shrinking, so this is the banner's own button, and it must
    // reach the engine without a page.
    press("Hang up");
    EXPECT_EQ(a.state().phase, CallPhase::ended);
}

}  // namespace
}  // namespace velto::test
