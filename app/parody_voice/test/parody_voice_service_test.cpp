// The voice service's faults, starting it through the launcher, and the watch with its banner.
#include "parody_voice_fixture.h"

#include "navigator_window.h"
#include "parody_voice/src/loopback_http.h"
#include "toolkit_core/src/debug_line.h"
#include "ui/src/bars/notification_bar.h"
#include "ui/src/controls/pop_button.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSocketNotifier>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace velto::testing_support {
namespace {

using namespace std::chrono_literals;

// Each case puts one fault on the say call, hears one line and waits for its sentence in the log.
// All cases share one add-on and one log, so the five sentences must differ: a repeated one would
// be found from the earlier case.
TEST_F(ParodyVoiceTest, SayFaultsFailTheJobWithTheirSentenceAndTheQueueGoesOn) {
    struct Case {
        const char* name;
        std::function<void(VoiceStandIn::Faults&)> set;
        QString sentence;
        // The least virtual time between hearing the line and the failure. Zero means that no
        // limit is involved and the job may fail at once.
        std::chrono::seconds failsAfter;
    };
    const QList<Case> cases{
        {"status", [](auto& f) { f.status = 503, f.body = "busy now"; }, QStringLiteral("voice API 503: busy now"), 0s},
        {"drop", [](auto& f) { f.drop = true; }, QStringLiteral("connection closed before an answer"), 0s},
        {"slow head", [](auto& f) { f.slowHead = true; }, QStringLiteral("no answer within 900 s"), 900s},
        {"chunks", [](auto& f) { f.chunked = true; }, QStringLiteral("the voice service answered in chunks"), 0s},
        {"stalled body", [](auto& f) { f.stallBody = true; }, QStringLiteral("the answer stopped for 60 s"), 60s},
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The faults add up unless cleared: "drop" left set would end the "slow head" case before
        // its 900 s limit could be seen.
        voice.faults = {};
        c.set(voice.faults);
        const int before = int(says().size());
        const Timestamp heardAt = Clock::nowUtc();
        hear(QStringLiteral("hi"));
        // The request must have arrived before the clock takes its 5 s steps, or the time would
        // run out on the way there instead of at the faulty answer.
        ASSERT_TRUE(settle([&] { return int(says().size()) > before; }));
        if (c.failsAfter > 0s) {
            // The limit must not strike early: with 900 s the log is watched for 895 s and has to
            // stay without the sentence. A case of 0 s has no such span to watch.
            EXPECT_FALSE(settle([&] { return logHas(c.sentence); }, c.failsAfter - 5s, 5s));
        }
        ASSERT_TRUE(settle([&] { return logHas(c.sentence); }, c.failsAfter + 20s, 5s));
        // The clock counts microseconds, so 60 s is 60000000 here. This lower bound holds from the
        // moment the line was heard, which is before the request went out.
        EXPECT_GE(Clock::nowUtc().micros() - heardAt.micros(), c.failsAfter.count() * 1000000);
        EXPECT_TRUE(logHas(QStringLiteral("  FAILED for u77: ") + c.sentence));
    }
    // A failed job sends no note at all, not even a partial one for the stalled body.
    EXPECT_TRUE(chat.of("note").isEmpty());
    EXPECT_EQ(chat.of("notice").size(), int(cases.size()));  // the notices stay

    // The queue goes on: the next line is answered with one whole note.
    voice.faults = {};
    // The fresh line shows that the fifth failure left nothing stuck in the queue. Exactly one
    // note also means that none of the failed lines is tried again later.
    hear(QStringLiteral("still there?"));
    ASSERT_TRUE(settle([&] { return !chat.of("note").isEmpty(); }, 20s));
    ASSERT_EQ(chat.of("note").size(), 1);
    EXPECT_EQ(chat.of("note").first().bytes, voice.tone());
}

// A listening socket whose queue is full: a connection to it never completes.
class FullListener {
public:
    FullListener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        // The port stays zero from the braces above, so bind lets the kernel choose a free one,
        // and getsockname below is what tells which.
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(fd_, 0);
        socklen_t size = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        for (auto& filler : fillers_) filler.connectToHost(QStringLiteral("127.0.0.1"), port_);
        // A queue of none is full with one connection waiting in it, and the listening socket
        // then turns readable: the kernel drops every later connection's first packet.
        QSocketNotifier waiting(fd_, QSocketNotifier::Read);
        // The fillers connect through the event loop, which the wait runs. Without it the
        // constructor would return before any of them had reached the queue.
        QSignalSpy full(&waiting, &QSocketNotifier::activated);
        EXPECT_TRUE(full.wait(10000)) << "no connection reached the listening socket";
    }
    ~FullListener() { ::close(fd_); }
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    // Kept as members so that the connections stay open as long as the listener; as locals of the
    // constructor they would close when it returns.
    QTcpSocket fillers_[4];
};

TEST_F(ParodyVoiceTest, AConnectionThatNeverCompletesHitsItsLimit) {
    FullListener full;
    LoopbackRequest request;
    request.url = QUrl(QStringLiteral("http://127.0.0.1:%1/health").arg(full.port()));
    request.connectLimit = 3s;
    // The request is started here and not waited for; the outcome is read while the clock is moved
    // by hand.
    auto outcome = watch(loopbackRequest(request));
    // Nothing may have ended after 2.5 s of the 3 s limit. The next wait adds up to 1 s in steps
    // of 250 ms and so crosses it.
    EXPECT_FALSE(settle([&] { return outcome->done; }, 2500ms, 250ms));
    ASSERT_TRUE(settle([&] { return outcome->done; }, 1s, 250ms));
    ASSERT_TRUE(outcome->error);
    EXPECT_EQ(errorText(outcome->error), QStringLiteral("no connection to 127.0.0.1:%1 within 3 s").arg(full.port()));
}

// The first health check is refused, the script is launched, and the checks are repeated until one
// is answered. The launch is a callback here, so nothing is really run.
TEST_F(ParodyVoiceTest, TheServiceIsStartedWhenDown) {
    voice.stop();
    writeScript();
    // Declared outside the callback so that the timer outlives it and is still there when its 5 s
    // are over.
    Timer later;
    onLaunch = [&] { later = Timer::singleShot(5s, [&] { voice.start(); }); };
    make();
    hear(QStringLiteral("hi"));
    ASSERT_TRUE(settle([&] { return !chat.of("note").isEmpty(); }, 30s));
    ASSERT_EQ(launches.size(), 1);
    EXPECT_EQ(launches.first(), qMakePair(addOn->scriptPath(), QStringLiteral("Voice service")));
    EXPECT_EQ(addOn->scriptPath(), QDir(folder.path()).filePath(QStringLiteral("start_voice.sh")));
    EXPECT_TRUE(logHas(QStringLiteral("  voice API not answering; starting ") + addOn->scriptPath()));
    EXPECT_TRUE(logHas(QStringLiteral("  voice API health: no answer (")));
    EXPECT_TRUE(logHas(QStringLiteral("  voice API health: 200 ok")));
    // The checks come every 2 s and the service opens at 5 s: those at 2 s and 4 s are refused,
    // and the one at 6 s finds it up.
    EXPECT_TRUE(logHas(QStringLiteral("  voice API up after 6 s")));
    EXPECT_EQ(healthChecks(), 1);  // the stand-in heard only the check that found it up
}

TEST_F(ParodyVoiceTest, AServiceThatNeverStartsFailsAfterNinetyChecks) {
    voice.stop();
    writeScript();
    make();
    hear(QStringLiteral("hi"));
    // Ninety checks 2 s apart make 180 s, so at 179 s the job must still be waiting.
    EXPECT_FALSE(settle([&] { return logHas(QStringLiteral("did not start")); }, 179s, 1s));
    // A check's refused connection takes real time; on a loaded machine the clock steps on
    // meanwhile, so the ninety checks may end some way past three minutes.
    ASSERT_TRUE(settle([&] { return logHas(QStringLiteral("  FAILED for u77: voice API did not start")); }, 120s, 1s));
    // One check comes before the launch and ninety after it. The launch itself is not repeated
    // between them.
    EXPECT_EQ(log().count(QStringLiteral("  voice API health: no answer (")), 1 + 90);
    EXPECT_EQ(launches.size(), 1);
}

// No script is written to the folder, so the job fails before the launch callback is reached and
// spends no time on health checks that could not succeed.
TEST_F(ParodyVoiceTest, AMissingStartScriptFailsAtOnce) {
    voice.stop();
    make();
    hear(QStringLiteral("hi"));
    ASSERT_TRUE(settle([&] { return logHas(QStringLiteral("  FAILED for u77: ")); }));
    EXPECT_TRUE(logHas(QStringLiteral("  FAILED for u77: voice API not running and ") + addOn->scriptPath() +
                       QStringLiteral(" not found")));
    EXPECT_TRUE(launches.isEmpty());
}

// Adds a real window for the banner to appear over. The base fixture's overlay is null until SetUp
// here replaces it.
class ParodyVoiceWatchTest : public ParodyVoiceTest {
protected:
    void SetUp() override {
        ParodyVoiceTest::SetUp();
        overlay = window.nav;
    }
    void TearDown() override {
        // The bar is reached through static calls, so a banner left up would still show in the
        // next test. It has to be hidden first, because the base TearDown destroys the add-on that
        // supplies the notice's words.
        NotificationBar::hide(addOn ? addOn->downNotice() : QString());
        ParodyVoiceTest::TearDown();
    }
    // Null when no banner is up as well as when it has no such button, so waiting for a button
    // also waits for its banner.
    PopButton* button(const QString& label) const {
        QWidget* banner = NotificationBar::currentWidget();
        if (!banner) return nullptr;
        for (auto* b : banner->findChildren<PopButton*>())
            if (b->label() == label) return b;
        return nullptr;
    }
    void press(PopButton* button) {
        // The test click goes straight to the widget it is given. If a child covers the middle of
        // the button, that child is what a real mouse would hit, so it gets the click.
        QWidget* surface = button->childAt(button->rect().center());
        QTest::mouseClick(surface ? surface : button, Qt::LeftButton, {}, (surface ? surface : button)->rect().center());
    }
    void tick() {
        const int before = healthChecks();
        time.advance(ParodyVoice::watchEvery);
        settle([&] { return healthChecks() > before && addOn->isIdle(); }, 1s, 100ms);
    }

    NavigatorWindow window;
};

TEST_F(ParodyVoiceWatchTest, TheBannerStaysWhileTheServiceIsDown) {
    voice.stop();
    make();
    const QString notice = addOn->downNotice();
    EXPECT_EQ(notice, QStringLiteral("The local voice API is closed and requires manual intervention: run start_voice.sh"));
    time.advance(ParodyVoice::watchEvery);
    ASSERT_TRUE(settle([&] { return NotificationBar::showing(notice); }, 1s, 100ms));
    EXPECT_TRUE(logHas(QStringLiteral("voice API is now DOWN")));
    ASSERT_NE(button(QStringLiteral("Start it")), nullptr);

    // Dismissing hides the banner only until the next watch, which shows it again while the
    // service is down. The log line marks the change of state, so it stays at one.
    NotificationBar::hide(notice);  // dismissed
    time.advance(ParodyVoice::watchEvery);
    ASSERT_TRUE(settle([&] { return NotificationBar::showing(notice); }, 1s, 100ms));
    EXPECT_EQ(log().count(QStringLiteral("voice API is now DOWN")), 1);

    voice.start();
    tick();
    EXPECT_TRUE(settle([&] { return !NotificationBar::showing(notice); }, 1s, 100ms));
    EXPECT_TRUE(logHas(QStringLiteral("voice API is now UP")));
    // The watch reports the service and does not start it; that is left to the button or to a line
    // that needs an answer.
    EXPECT_TRUE(launches.isEmpty());
}

TEST_F(ParodyVoiceWatchTest, StartItRunsTheStartScript) {
    voice.stop();
    writeScript();
    // The service comes up within the launch itself, so the first check after it can succeed.
    onLaunch = [&] { voice.start(); };
    make();
    time.advance(ParodyVoice::watchEvery);
    ASSERT_TRUE(settle([&] { return button(QStringLiteral("Start it")) != nullptr; }, 1s, 100ms));
    press(button(QStringLiteral("Start it")));
    ASSERT_TRUE(settle([&] { return logHas(QStringLiteral("voice API started from the bar")); }, 5s, 500ms));
    EXPECT_EQ(launches.size(), 1);
    // The start from the bar is logged first; this watch then has to see the service up and take
    // the banner away.
    tick();
    EXPECT_TRUE(logHas(QStringLiteral("voice API is now UP")));
    EXPECT_FALSE(NotificationBar::showing(addOn->downNotice()));
}

TEST_F(ParodyVoiceWatchTest, StartingFromTheBarCanFail) {
    voice.stop();
    // No script was written, so pressing the button must end in a logged failure.
    make();
    time.advance(ParodyVoice::watchEvery);
    ASSERT_TRUE(settle([&] { return button(QStringLiteral("Start it")) != nullptr; }, 1s, 100ms));
    press(button(QStringLiteral("Start it")));
    EXPECT_TRUE(settle([&] { return logHas(QStringLiteral("start from the bar FAILED: voice API not running and ")); }));
}

TEST_F(ParodyVoiceWatchTest, OnAnotherAccountTheWatchDoesNothing) {
    voice.stop();
    settings.accountId = me + 1;
    make();
    time.advance(ParodyVoice::watchEvery * 3);
    // The condition is never true, so this runs events for a full virtual second and gives a late
    // banner or log line its chance to appear.
    settle([] { return false; }, 1s, 100ms);
    EXPECT_FALSE(NotificationBar::showing(addOn->downNotice()));
    // One line break is the installation line alone: three watch spans have added nothing.
    EXPECT_EQ(log().count('\n'), 1);
}

}  // namespace
}  // namespace velto::testing_support
