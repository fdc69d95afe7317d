/*
 * Drives the record page from its opening to the answer of recordAudio, with fake recorders on
 * virtual time, so that elapsed seconds are exact and no microphone is needed. RecordPageSetup
 * opens the page in a task that stores the answer when the page closes; the tests press buttons by
 * name, move the clock, and compare what the page shows with the stops and cancels counted by the
 * fake. Gates in the script hold a start or a stop open, which makes the states in between
 * testable. One test uses the real recorder instead, and the last checks the time format alone.
 */
#include "screen_probe.h"

#include "sound_recorder/src/fake_audio_recorder.h"
#include "sound_recorder/src/mic_recording.h"
#include "sound_recorder/src/ui/record_audio_page.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/route_registry.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/tasks.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// The record page pushed through recordAudio on a navigator of its own, on virtual time.
struct RecordPageSetup {
    // Members are built in this order and destroyed in reverse: virtual time is in place before
    // the navigator and outlives it, and the probe goes before the navigator it points to.
    VirtualTime time;
    FakeAudioRecorders recorders;
    RouteRegistry::Scope routes;
    Navigator navigator;
    // Empty means the page has not answered yet; a value holding none means it closed without a
    // recording. The tests therefore check the outer optional before they look at the inner one.
    std::optional<std::optional<QString>> answer;  // set once recordAudio answered
    ScreenProbe probe{&navigator};

    explicit RecordPageSetup(FakeAudioRecorder::Script script = {}) : recorders(std::move(script)) {
        registerSoundPages();
        navigator.resize(420, 700);
        navigator.show();
        // An empty page lies underneath, so the record page has something to go back to when it is
        // popped.
        navigator.push(PageRoute::of([] { return new QWidget; }));
    }
    void open() {
        // The setup is passed as a parameter and not captured: a coroutine keeps its parameters in
        // its own frame, while captures would die with the temporary lambda at the first
        // suspension.
        startTask(QStringLiteral("test"), [](RecordPageSetup* setup) -> QCoro::Task<> {
            auto recording = recordAudio(&setup->navigator);
            setup->answer = co_await recording;
        }(this));
        // Advancing by zero lets waiting work run without adding to the recorded time.
        time.advance(milliseconds(0));
    }
    AudioRecordPage* page() const { return navigator.findChild<AudioRecordPage*>(); }
    QPushButton* button(const QString& name) const { return qobject_cast<QPushButton*>(probe.widget(name)); }
    void press(const QString& name) {
        // A failed ASSERT leaves only this helper, which must return void for it; the test that
        // called press goes on.
        ASSERT_TRUE(probe.click(name)) << name.toStdString();
        time.advance(milliseconds(0));
    }
};

}  // namespace

TEST(RecordAudioPage, TimeStandsStillDuringAPauseAndStopWhilePausedClosesWithThePath) {
    RecordPageSetup setup;
    setup.open();
    ASSERT_TRUE(setup.probe.shows(QStringLiteral("Recording")));
    EXPECT_EQ(setup.recorders.last()->config()->encoder, RecorderConfig::Encoder::aacLc);
    EXPECT_EQ(setup.recorders.last()->config()->sampleRate, 44100);
    const QString path = setup.recorders.last()->path();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("audio_")));
    EXPECT_EQ(QFileInfo(path).dir().dirName(), QStringLiteral("camera"));

    setup.time.advance(seconds(10));
    setup.press(QStringLiteral("Pause"));
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Paused")));
    // These ten seconds must not count: 10 recorded, 10 paused and 10 more recorded show as 00:20
    // and not 00:30.
    setup.time.advance(seconds(10));
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("00:10")));
    setup.press(QStringLiteral("Resume"));
    setup.time.advance(seconds(10));
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("00:20"))) << setup.probe.describe().toStdString();

    setup.press(QStringLiteral("Pause"));
    setup.press(QStringLiteral("Stop"));
    setup.probe.waitFor([&] { return setup.answer.has_value(); });
    ASSERT_TRUE(setup.answer);
    EXPECT_EQ(*setup.answer, path);
    EXPECT_TRUE(QFileInfo::exists(path));
    // Stopping from a pause has to save the recording through a single stop, without a cancel that
    // would discard the file.
    EXPECT_EQ(setup.recorders.next.counts->stops, 1);
    EXPECT_EQ(setup.recorders.next.counts->cancels, 0);
}

TEST(RecordAudioPage, CancelDiscardsTheRecordingAndAnswersNone) {
    RecordPageSetup setup;
    setup.open();
    const QString path = setup.recorders.last()->path();
    setup.time.advance(seconds(2));
    setup.press(QStringLiteral("Cancel"));
    setup.probe.waitFor([&] { return setup.answer.has_value(); });
    ASSERT_TRUE(setup.answer);
    EXPECT_EQ(*setup.answer, std::nullopt);
    EXPECT_EQ(setup.recorders.next.counts->cancels, 1);
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(RecordAudioPage, GoingBackWhileSavingAnswersNoneAndCancelsNothing) {
    FakeAudioRecorder::Script script;
    // The page stays at saving until this gate is completed. The script copied into the setup
    // shares the gate and the counts through pointers, so the test can go on using its own copy.
    script.stopGate = std::make_shared<Completion<>>();
    RecordPageSetup setup(script);
    setup.open();
    const QString path = setup.recorders.last()->path();
    setup.press(QStringLiteral("Stop"));
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Saving…")));
    for (const QString& name : {QStringLiteral("Pause"), QStringLiteral("Stop"), QStringLiteral("Cancel")})
        EXPECT_FALSE(setup.button(name)->isEnabled()) << name.toStdString();

    setup.navigator.maybePop();
    setup.time.advance(milliseconds(0));
    // The answer is already there while the gate is still closed: going back does not wait for the
    // save.
    ASSERT_TRUE(setup.answer);
    EXPECT_EQ(*setup.answer, std::nullopt);

    script.stopGate->complete();
    setup.time.advance(milliseconds(0));
    EXPECT_EQ(script.counts->stops, 1);
    EXPECT_EQ(script.counts->cancels, 0);
    // The save runs to its end after the page has gone, and the file stays although the caller was
    // answered none.
    EXPECT_TRUE(QFileInfo::exists(path));
}

TEST(RecordAudioPage, ClosedBeforeTheRecorderStartedCancelsOnceItHas) {
    FakeAudioRecorder::Script script;
    script.startGate = std::make_shared<Completion<>>();
    RecordPageSetup setup(script);
    setup.open();
    EXPECT_TRUE(setup.probe.shows(QStringLiteral("Starting…")));
    EXPECT_FALSE(setup.button(QStringLiteral("Stop"))->isEnabled());
    setup.press(QStringLiteral("Cancel"));
    ASSERT_TRUE(setup.answer.has_value());
    // Nothing has started that could be cancelled, so the count is still zero although the page
    // has closed. The cancel must follow once the start completes, or the recorder would go on
    // recording without a page.
    EXPECT_EQ(setup.recorders.next.counts->cancels, 0);

    script.startGate->complete();
    setup.time.advance(milliseconds(0));
    EXPECT_EQ(setup.recorders.next.counts->cancels, 1);
}

TEST(RecordAudioPage, FailuresReplaceTheBody) {
    struct Case {
        const char* name;
        FakeAudioRecorder::Script script;
        QString sentence;
    };
    const std::vector<Case> cases = {
        {"no microphone", [] { FakeAudioRecorder::Script s; s.permission = false; return s; }(),
         QStringLiteral("Recording needs the microphone. Allow it in the phone's settings for Velto.")},
        {"the recorder fails", [] { FakeAudioRecorder::Script s; s.startFailure = QStringLiteral("the device is busy"); return s; }(),
         QStringLiteral("Could not record: the device is busy")},
    };
    for (const Case& c : cases) {
        // Each case gets a navigator and recorders of its own, so no page or script is left over
        // from the case before.
        RecordPageSetup setup(c.script);
        setup.open();
        EXPECT_TRUE(setup.probe.shows(c.sentence)) << c.name;
        EXPECT_FALSE(setup.probe.shows(QStringLiteral("Stop"))) << c.name;
    }
}

TEST(RecordAudioPage, ANarrowWindowWrapsTheButtonsInTheirTabOrder) {
    RecordPageSetup setup;
    // Narrowed before the page opens, so that its first layout already has to fit into 300 pixels.
    setup.navigator.resize(300, 700);
    setup.open();
    ASSERT_TRUE(setup.probe.shows(QStringLiteral("Recording")));
    AudioRecordPage* page = setup.page();
    QList<QPushButton*> buttons;
    for (const QString& name : {QStringLiteral("Pause"), QStringLiteral("Stop"), QStringLiteral("Cancel")}) {
        QPushButton* button = setup.button(name);
        ASSERT_TRUE(button) << name.toStdString();
        // Positions are mapped to the page because a button's own position is relative to its
        // direct parent, which need not be the page.
        const QRect on(button->mapTo(page, QPoint(0, 0)), button->size());
        EXPECT_GE(on.left(), 0) << name.toStdString();
        EXPECT_LE(on.right(), page->width()) << name.toStdString();
        // A button narrower than its size hint would have been squeezed to fit instead of wrapped.
        EXPECT_GE(button->width(), button->sizeHint().width()) << name.toStdString();
        buttons << button;
    }
    EXPECT_GT(buttons[2]->mapTo(page, QPoint(0, 0)).y(), buttons[0]->mapTo(page, QPoint(0, 0)).y());  // a second row
    buttons[0]->setFocus();
    // The focus chain also holds widgets that never take the focus, so the loop passes over them
    // to find where Tab would lead.
    QWidget* next = buttons[0]->nextInFocusChain();
    while (next && next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, buttons[1]);
    next = buttons[1]->nextInFocusChain();
    while (next && next->focusPolicy() == Qt::NoFocus) next = next->nextInFocusChain();
    EXPECT_EQ(next, buttons[2]);
}

// Run by CTest under a sound server without any device (tests/support/empty_pulseaudio.sh).
TEST(RecordAudioPage, TheRealRecorderOnThisComputerHasNoMicrophone) {
    if (qEnvironmentVariableIsEmpty("VELTO_EMPTY_PULSE")) GTEST_SKIP() << "runs under empty_pulseaudio.sh";
    VirtualTime time;
    RouteRegistry::Scope routes;
    registerSoundPages();
    Navigator navigator;
    navigator.show();
    navigator.push(PageRoute::of([] { return new QWidget; }));
    startTask(QStringLiteral("test"), [](Navigator* on) -> QCoro::Task<> { co_await recordAudio(on); }(&navigator));
    ScreenProbe probe(&navigator);
    // The real recorder's answer does not come from the virtual clock, so it is waited for instead
    // of advanced to.
    EXPECT_TRUE(probe.waitFor([&] {
        return probe.shows(QStringLiteral("Recording needs the microphone. Allow it in the phone's settings for Velto."));
    }));
}

TEST(RecordingTime, MinutesAndSecondsThenHours) {
    EXPECT_EQ(recordingTime(milliseconds(0)), QStringLiteral("00:00"));
    // 247 seconds are 4 minutes and 7 seconds. 3725 are 1 hour, 2 minutes and 5 seconds; the hour
    // is not padded, the minutes after it are.
    EXPECT_EQ(recordingTime(seconds(247)), QStringLiteral("04:07"));
    EXPECT_EQ(recordingTime(seconds(3725)), QStringLiteral("1:02:05"));
}
