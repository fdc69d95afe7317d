// The beam screens on two beam engines joined by the fake network: the question before a beam,
// the dialog on the sending and the receiving device through every phase, and the banner.
#include "beam_test_support.h"
#include "screen_probe.h"
#include "tests/support/navigator_window.h"

#include "chat_advanced/src/calls/ui/file_beam_screens.h"
#include "toolkit/src/ui/linear_progress.h"
#include "toolkit_core/src/deferred.h"
#include "ui/src/bars/notification_bar.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace velto::test {
namespace {

using namespace std::chrono_literals;
using testing_support::NavigatorWindow;

// The first argument brings its own verb, "is" or "are", and the sentence goes on from there. The
// flag adds the question about sending directly.
TEST(BeamWords, TooBigAndTheStatusLine) {
    EXPECT_EQ(overFiftyMb("\"a.bin\" (60.0 MB) is"), QString("\"a.bin\" (60.0 MB) is over 50 MB, too big for a chat."));
    EXPECT_EQ(overFiftyMb("2 of them are", true),
              QString("2 of them are over 50 MB, too big for a chat. Send it directly to their phone instead? They must be "
                      "online and accept."));
    struct Case {
        BeamPhase phase;
        qint64 done, size;
        QString line;
    };
    // Sizes count 1048576 bytes to the MB: 62914560 / 1048576 gives "60.0 MB". Whole kilobytes
    // carry no decimal, so 2048 is "2 KB". While offering or connecting, the counts do not appear
    // at all.
    const std::vector<Case> cases{
        {BeamPhase::offering, 0, 10, "Waiting for Bea to accept\u2026"},
        {BeamPhase::connecting, 0, 10, "Connecting\u2026"},
        {BeamPhase::transferring, 3 * 1048576, 62914560, "3.0 MB / 60.0 MB"},
        // A size not known yet: the done part and nothing after the slash.
        {BeamPhase::transferring, 2048, 0, "2 KB / "},
    };
    for (const Case& c : cases) EXPECT_EQ(beamStatusLine(c.phase, "Bea", c.done, c.size), c.line) << c.line.toStdString();
}

// Ada's window shows the screens of Ada's engine; Bea's dialog is drawn in a window of its own.
class BeamScreensTest : public ::testing::Test {
protected:
    BeamScreensTest() {
        // The screens find their engine through this source. It starts as Ada's, and the tests in
        // which her window plays the receiver replace it with Bea's. The member that restores the
        // sources was built before this body, so it holds the earlier value.
        FileBeamScreens::sources().beams = [this]() -> FileBeams& { return *pair.ada.beams; };
        // Only Ada's notices are joined to the banner here. Bea's are read from pair.bea.said, so
        // the two sides' words cannot be mixed up.
        QObject::connect(pair.ada.beams.get(), &FileBeams::said, sayBeam);
        theirs.resize(420, 600);
        Theme::provide(&theirs, AppTheme::light());
        time.advance(0ms);
    }
    ~BeamScreensTest() override {
        // Pages are closed and deferred work is run while the engines and the window still exist,
        // since members are destroyed only after this body.
        window.closePages();
        Deferred::drain();
    }

    // Offers a file without the question, as the attach flow does once the member agreed.
    void offerAtOnce(const QString& text, qint64 size) {
        // The task is handed over as a parameter, which puts it in the coroutine's own frame. A
        // capture would live in the lambda object, which is gone at the end of this statement. The
        // answer is awaited and dropped.
        startTask("offer", [](QCoro::Task<bool> t) -> QCoro::Task<> { co_await std::move(t); }(
                               offerBeam(window.home, false, text, "u2", std::nullopt, "plan.bin", pair.makeFile("plan.bin", size),
                                         std::nullopt, size)));
    }
    // Its own coroutine, so the answer's place lives in its frame rather than in a lambda gone once started.
    static QCoro::Task<> answerInto(QCoro::Task<bool> asking, bool& answer) { answer = co_await std::move(asking); }
    // Passing true puts the question before the beam, unlike offerAtOnce. The task's result is the
    // member's answer: false after "Cancel", true after "Connect and send".
    QCoro::Task<bool> ask(qint64 size) {
        return offerBeam(window.home, true, "for you", "u2", std::nullopt, "plan.bin", pair.makeFile("plan.bin", size),
                         std::nullopt, size);
    }
    // Returns whether a widget of that name was found. Advancing by zero runs the work the click
    // made due, so the next check sees its effect.
    bool click(ScreenProbe& probe, const QString& name) {
        const bool found = probe.click(name);
        time.advance(0ms);
        return found;
    }
    // The text of the first label that has one, or an empty string when there is no banner, so a
    // missing banner fails the comparison instead of crashing the test.
    static QString bannerText() {
        QWidget* banner = NotificationBar::currentWidget();
        if (!banner) return {};
        for (auto* label : banner->findChildren<QLabel*>())
            if (!label->text().isEmpty()) return label->text();
        return {};
    }

    // Members are destroyed from the bottom up: each probe goes before the window it reads, and
    // the windows with their dialogs go before the engines those dialogs refer to.
    VirtualTime time;
    ScopedRestore<FileBeamScreens::Sources> sources{FileBeamScreens::sources()};
    BeamPair pair;
    NavigatorWindow window{QSize(420, 760)};
    ScreenProbe mine{&window.window};
    QWidget theirs;
    ScreenProbe probeTheirs{&theirs};
};

TEST_F(BeamScreensTest, TheQuestionStartsNothingUntilConfirmed) {
    // Starts as true so that the later false can only have been written by "Cancel". The second
    // round then starts from false and has to become true.
    bool answer = true;
    startTask("ask", answerInto(ask(62914560), answer));
    time.advance(0ms);
    ASSERT_TRUE(mine.shows("Too big to send the usual way")) << mine.describe().toStdString();
    EXPECT_TRUE(mine.shows("\"plan.bin\" (60.0 MB) is over 50 MB, too big for a chat. Send it directly to their phone "
                           "instead? They must be online and accept."));
    ASSERT_TRUE(click(mine, "Cancel"));
    EXPECT_FALSE(answer);
    // A second is let pass so that a beam started late would show up in the checks below.
    time.advance(1s);
    EXPECT_EQ(pair.ada.beams->phase(), BeamPhase::idle);
    EXPECT_TRUE(pair.ada.sent.empty());
    EXPECT_FALSE(FileBeamScreens::dialogShowing());

    startTask("ask", answerInto(ask(62914560), answer));
    time.advance(0ms);
    ASSERT_TRUE(click(mine, "Connect and send"));
    EXPECT_TRUE(answer);
    ASSERT_TRUE(pair.until([&] { return mine.shows("Sending to Bea"); })) << mine.describe().toStdString();
    EXPECT_TRUE(mine.shows("Waiting for Bea to accept\u2026"));
    EXPECT_TRUE(mine.shows("plan.bin"));
    EXPECT_TRUE(FileBeamScreens::dialogShowing());
    // A second dialog does not open over the first.
    startTask("again", showBeamDialog(window.home));
    time.advance(0ms);
    // Counts the dialogs under the navigator, which would find a second one even if it were hidden
    // behind the first.
    EXPECT_EQ(window.nav->findChildren<FileBeamDialog*>().size(), 1);
}

TEST_F(BeamScreensTest, BothDialogsFollowTheBeamToItsEndAndTheBannerSaysSo) {
    FileBeamDialog* dialog = nullptr;
    // Bea's dialog is built by hand when the offer arrives, because the sources lead to Ada's
    // engine. Its parent window owns it.
    QObject::connect(pair.bea.beams.get(), &FileBeams::offerRang, [&] {
        dialog = new FileBeamDialog(*pair.bea.beams, &theirs);
        dialog->resize(400, 300);
        theirs.show();
    });
    // 3145733 bytes: the five extra bytes keep the file from being a whole number of megabytes,
    // while it still reads as "3.0 MB".
    constexpr qint64 size = 3 * 1048576 + 5;
    offerAtOnce("for you", size);
    ASSERT_TRUE(pair.until([&] { return dialog != nullptr && mine.shows("Sending to Bea"); }));
    EXPECT_TRUE(probeTheirs.shows("Ada wants to send you a file")) << probeTheirs.describe().toStdString();
    EXPECT_TRUE(probeTheirs.shows("Ada wants to send \"plan.bin\" (3.0 MB) directly to your phone."));
    ASSERT_TRUE(mine.shows("Sending to Bea")) << mine.describe().toStdString();

    // What each side shows at every step of the engine.
    QStringList seenMine, seenTheirs;
    // The texts are gathered at every change, because the phases in between are over by the time
    // until() returns.
    QObject::connect(pair.ada.beams.get(), &FileBeams::changed, [&] { seenMine += mine.texts(); });
    QObject::connect(pair.bea.beams.get(), &FileBeams::changed, [&] {
        seenTheirs += probeTheirs.texts();
        // Once bytes have been counted, the bar has to show a share of the size rather than mere
        // activity.
        if (pair.bea.beams->phase() == BeamPhase::transferring && pair.bea.beams->doneBytes() > 0) {
            EXPECT_FALSE(dialog->bar()->isIndeterminate());
        }
    });
    ASSERT_TRUE(click(probeTheirs, "Accept"));
    ASSERT_TRUE(pair.until([&] { return pair.ada.beams->phase() == BeamPhase::idle; }));
    // Either line will do, as these early phases are short and only what stood on the screen at a
    // change is recorded.
    EXPECT_TRUE(seenMine.contains("Connecting\u2026") || seenMine.contains(QString("0 B / 3.0 MB")));
    EXPECT_TRUE(seenTheirs.contains("Receiving from Ada")) << seenTheirs.join('|').toStdString();
    EXPECT_TRUE(seenTheirs.contains("3.0 MB / 3.0 MB")) << seenTheirs.join('|').toStdString();
    EXPECT_TRUE(seenMine.contains("3.0 MB / 3.0 MB")) << seenMine.join('|').toStdString();

    // The sender's dialog closed and put the engine back to idle; the banner tells the outcome.
    EXPECT_FALSE(FileBeamScreens::dialogShowing());
    EXPECT_FALSE(mine.shows("Sending to Bea"));
    EXPECT_EQ(bannerText(), QString("\"plan.bin\" was sent to Bea by direct connection."));
    // The receiver's dialog asks to be closed once the engine ended.
    bool finished = false;
    QObject::connect(dialog, &FileBeamDialog::finished, [&] { finished = true; });
    time.advance(0ms);
    // The signal is connected only now, after the transfer ended, so it may have been sent before.
    // A dialog that no longer has a frame counts as finished too.
    EXPECT_TRUE(finished || !dialog->frame());
    EXPECT_EQ(pair.bea.said, QStringList{"\"plan.bin\" arrived from Ada by direct connection."});
}

TEST_F(BeamScreensTest, CancellingFromTheDialogClosesItWithTheNoticeOnBothSides) {
    FileBeamDialog* dialog = nullptr;
    QObject::connect(pair.bea.beams.get(), &FileBeams::offerRang, [&] {
        dialog = new FileBeamDialog(*pair.bea.beams, &theirs);
        theirs.show();
    });
    offerAtOnce("", 1000);
    ASSERT_TRUE(pair.until([&] { return dialog != nullptr && mine.shows("Cancel"); }));
    ASSERT_TRUE(click(mine, "Cancel"));
    ASSERT_TRUE(pair.until([&] { return !FileBeamScreens::dialogShowing(); }));
    EXPECT_EQ(pair.ada.beams->phase(), BeamPhase::idle);
    EXPECT_EQ(bannerText(), QString("You cancelled sending \"plan.bin\"."));
    // Bea's engine is awaited at ended, not idle: her hand-built dialog does not put it back,
    // whereas Ada's dialog has returned hers to idle.
    ASSERT_TRUE(pair.until([&] { return pair.bea.beams->phase() == BeamPhase::ended; }));
    EXPECT_EQ(pair.bea.said, QStringList{"Ada cancelled the transfer."});
    time.advance(0ms);
    EXPECT_FALSE(dialog->frame());
}

TEST_F(BeamScreensTest, ARingingDialogNobodyAnswersClosesByItself) {
    // Here Ada's window is the receiving side.
    FileBeamScreens::sources().beams = [this]() -> FileBeams& { return *pair.bea.beams; };
    QObject::connect(pair.bea.beams.get(), &FileBeams::offerRang, [] { startTask("ring", showBeamDialog()); });
    // Ada offers straight through her engine, so no sending dialog competes for the window that
    // now shows Bea's side.
    startTask("offer", pair.ada.beams->beam("", "u2", std::nullopt, "plan.bin", pair.makeFile("plan.bin", 1000), std::nullopt, 1000));
    ASSERT_TRUE(pair.until([&] { return mine.shows("Ada wants to send you a file"); })) << mine.describe().toStdString();
    EXPECT_TRUE(mine.widget("Decline"));
    EXPECT_TRUE(mine.widget("Accept"));
    // The whole ringing time passes without an answer. The step of zero after it runs what the
    // timeout made due, such as closing the dialog.
    time.advance(FileBeams::ringWait);
    time.advance(0ms);
    EXPECT_FALSE(mine.shows("Ada wants to send you a file"));
    EXPECT_FALSE(FileBeamScreens::dialogShowing());
    EXPECT_EQ(pair.bea.beams->phase(), BeamPhase::idle);
    // No beam under way: nothing opens.
    startTask("none", showBeamDialog());
    time.advance(0ms);
    EXPECT_FALSE(FileBeamScreens::dialogShowing());
}

TEST_F(BeamScreensTest, DecliningFromTheDialogTellsTheSender) {
    FileBeamScreens::sources().beams = [this]() -> FileBeams& { return *pair.bea.beams; };
    QObject::connect(pair.bea.beams.get(), &FileBeams::offerRang, [] { startTask("ring", showBeamDialog()); });
    startTask("offer", pair.ada.beams->beam("", "u2", std::nullopt, "plan.bin", pair.makeFile("plan.bin", 1000), std::nullopt, 1000));
    ASSERT_TRUE(pair.until([&] { return mine.shows("Decline"); }));
    ASSERT_TRUE(click(mine, "Decline"));
    // Ada has no dialog in this test, so her engine stays at ended with nothing to return it to
    // idle.
    ASSERT_TRUE(pair.until([&] { return pair.ada.beams->phase() == BeamPhase::ended; }));
    // Ada's notices go to the banner of this window.
    EXPECT_EQ(bannerText(), QString("Bea declined the file."));
    EXPECT_FALSE(FileBeamScreens::dialogShowing());
}

}  // namespace
}  // namespace velto::test
