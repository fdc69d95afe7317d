// The find-device page for Robin's own devices against the test service, on the virtual clock:
// the list with its first pick and seen-days filter, a ring followed from pending to its end,
// photos that wait for the app and fill the strip, an expired locate's can't-reach panel, a
// refusal, and listening with clips released one at a time, on a stand-in player and on the real
// one into the private sound server.
#include "find_page_fixture.h"

#include "media/src/qt_media_player.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QSlider>
#include <QTemporaryDir>
#include <QThread>

namespace velto {
namespace {

using testing_support::FindPageTest;
using testing_support::isoAgo;

Json phone(qint64 id, const QString& name, Json commands, qint64 seenSecondsAgo) {
    return Json{{"deviceId", id},
                {"name", name.toStdString()},
                {"platform", "android"},
                {"app", "zavevid"},
                {"commands", std::move(commands)},
                {"lastSeenAt", testing_support::isoAgo(seenSecondsAgo).toStdString()},
                {"token", "phone-" + std::to_string(id)}};
}

const Json kAll = Json::array({"RING", "LOCATE", "BATTERY", "LOUD_PING", "PHOTO_FRONT", "LISTEN"});

class FindDevicePageTest : public FindPageTest {
protected:
    // The ringing panel's bold line, empty while none shows.
    QString ringing() {
        for (const QString& text : probe().texts())
            if (text.startsWith("Ringing at full volume")) return text;
        return {};
    }
};

TEST_F(FindDevicePageTest, ARingIsFollowedFromCallingThroughItsCountdownToTheFindersStop) {
    devices(Json::array({phone(7, "Robin's phone", kAll, 60)}));
    open();
    ASSERT_TRUE(waitShows("Robin's phone · Velto One")) << probe().describe().toStdString();
    EXPECT_TRUE(probe().shows("This device"));
    EXPECT_TRUE(probe().find("Robin's phone", QAccessible::Grouping)) << "the ticked device's card is one group";
    ASSERT_TRUE(probe().click("Ring", QAccessible::Button));
    ASSERT_TRUE(waitShows("Calling Robin's phone...")) << probe().describe().toStdString();
    EXPECT_TRUE(probe().shows("Waiting for it to answer."));
    const qint64 ring = lastCommandId();
    EXPECT_EQ(json::text(command(ring), "command"), "RING");

    // The countdown starts from the ring's start on the phone and follows the clock.
    start(ring);
    command(ring)["startedAt"] = isoAgo(3).toStdString();
    ASSERT_TRUE(probe().waitFor([&] { return ringing().startsWith("Ringing at full volume · 1:5"); })) << probe().describe().toStdString();
    const Timestamp started =
        Timestamp::fromDateTime(QDateTime::fromString(json::text(command(ring), "startedAt"), Qt::ISODateWithMs));
    testing::advanceOverCalls(time, std::chrono::seconds(5));
    FindAsk running;
    running.status = "running";
    running.startedAt = started;
    EXPECT_TRUE(probe().waitFor([&] { return ringing() == find_words::ringingTitle(running, "Robin's phone", Clock::nowUtc()); }))
        << ringing().toStdString();

    const int loadsBefore = calls("GET", "/api/commands/devices");
    ASSERT_TRUE(probe().click("Stop ringing", QAccessible::Button));
    ASSERT_TRUE(probe().waitFor([&] { return calls("POST", "/api/commands") == 2; }));
    EXPECT_EQ(json::text(command(lastCommandId()), "command"), "STOP_RING");
    // The stop leaves the ring followed; the finder's stop ends it.
    EXPECT_TRUE(probe().shows("Stop ringing"));
    finishWith(ring, Json{{"stoppedBy", "finder"}});
    ASSERT_TRUE(waitShows("Ring stopped.")) << probe().describe().toStdString();
    EXPECT_TRUE(probe().widget("Ring", QAccessible::Button));
    testing::advanceOverCalls(time, std::chrono::seconds(5));
    EXPECT_EQ(calls("GET", "/api/commands/devices"), loadsBefore + 1) << "one reload after the end";
}

TEST_F(FindDevicePageTest, TheRingNotesSayWhoStoppedItAndTheCountdownStaysWithinItsTwoMinutes) {
    const struct {
        Json result;
        const char* note;
    } cases[] = {
        {Json{{"stoppedBy", "phone"}}, "Ring stopped on Robin's phone: someone has it."},
        {Json::object(), "It rang for 2 minutes and stopped by itself."},
    };
    devices(Json::array({phone(7, "Robin's phone", kAll, 60)}));
    open();
    ASSERT_TRUE(waitShows("Ring"));
    for (const auto& each : cases) {
        ASSERT_TRUE(probe().waitFor([&] { return enabled("Ring"); }));
        ASSERT_TRUE(probe().click("Ring", QAccessible::Button));
        ASSERT_TRUE(probe().waitFor([&] { return json::text(command(lastCommandId()), "command") == "RING" && probe().shows("Stop ringing"); }));
        const qint64 ring = lastCommandId();
        start(ring);
        command(ring)["startedAt"] = isoAgo(200).toStdString();
        ASSERT_TRUE(waitShows("Ringing at full volume · 0:00 left")) << probe().describe().toStdString();
        finishWith(ring, each.result);
        EXPECT_TRUE(waitShows(each.note)) << each.note;
    }
}

TEST_F(FindDevicePageTest, APhotoWaitingForTheAppNotesItOnceFreesTheButtonsAndTheStripKeepsFour) {
    devices(Json::array({phone(7, "Robin's phone", kAll, 60)}));
    open();
    ASSERT_TRUE(waitShows("Front photo"));
    ASSERT_TRUE(probe().click("Front photo", QAccessible::Button));
    ASSERT_TRUE(waitShows("It answers the moment it is back, for the next 30 minutes."));
    EXPECT_TRUE(probe().shows("Taking..."));
    EXPECT_FALSE(enabled("Ring"));
    const qint64 first = lastCommandId();

    const QString appNotOpen =
        "Velto One isn't open on the phone yet — it takes the photo the moment the app is opened on it, for the next 30 minutes.";
    testing::advanceOverCalls(time, std::chrono::seconds(30), std::chrono::milliseconds(500));
    ASSERT_TRUE(waitShows(appNotOpen)) << probe().describe().toStdString();
    EXPECT_TRUE(enabled("Ring")) << "the buttons work again while the photo waits";
    testing::advanceOverCalls(time, std::chrono::seconds(10), std::chrono::milliseconds(500));
    EXPECT_EQ(page->notesOf(7).count({appNotOpen, true}), 1);

    service.store("find_device")["photos"][std::to_string(first)] = "not a picture";
    finishWith(first, Json::object());
    ASSERT_TRUE(waitShows("Front camera photo: taken just now."));
    ASSERT_TRUE(probe().waitFor([&] { return page->photosOf(7) == 1; }));

    // Four more photos: the strip keeps the newest four.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(probe().waitFor([&] { return enabled("Back photo"); }));
        ASSERT_TRUE(probe().click("Back photo", QAccessible::Button));
        ASSERT_TRUE(probe().waitFor([&] { return lastCommandId() == first + 1 + i; }));
        service.store("find_device")["photos"][std::to_string(first + 1 + i)] = "jpeg";
        finishWith(first + 1 + i, Json::object());
        ASSERT_TRUE(probe().waitFor([&] { return page->photosOf(7) == std::min(4, 2 + i); })) << i;
    }
    EXPECT_TRUE(probe().shows("Back camera photo: taken just now."));
}

TEST_F(FindDevicePageTest, AnExpiredLocateShowsTheCantReachPanelAndAskingWhenItsBackHidesIt) {
    devices(Json::array({phone(7, "Robin's phone", kAll, 60)}));
    open();
    ASSERT_TRUE(waitShows("Update location"));
    ASSERT_TRUE(probe().click("Update location", QAccessible::Button));
    ASSERT_TRUE(waitShows("Locating..."));
    command(lastCommandId())["status"] = "expired";
    ASSERT_TRUE(waitShows("No answer from Robin's phone in time")) << probe().describe().toStdString();
    ASSERT_TRUE(probe().click("Locate when it's back", QAccessible::Button));
    ASSERT_TRUE(waitShows("It answers the moment it is back, for the next 30 minutes."));
    EXPECT_FALSE(probe().shows("No answer from Robin's phone in time"));
    EXPECT_EQ(command(lastCommandId())["payload"], (Json{{"wait", true}}));
}

TEST_F(FindDevicePageTest, ARefusedCommandLeavesItsNoteAndTheButtonsWorkAgain) {
    devices(Json::array({phone(7, "Robin's phone", kAll, 60)}));
    open();
    ASSERT_TRUE(waitShows("Update battery"));
    const struct {
        Json body;
        const char* note;
    } cases[] = {
        {Json{{"error", "find my devices is off"}}, "Finding is off: turn on Let this phone be found in Lost Device."},
        {Json{{"error", "busy"}}, "Robin's phone has this turned off, or can't do it."},
    };
    for (const auto& each : cases) {
        service.injectFault("POST", "/api/commands", ServiceFault::answer(409, each.body));
        ASSERT_TRUE(probe().click("Update battery", QAccessible::Button));
        EXPECT_TRUE(waitShows(each.note)) << probe().describe().toStdString();
        EXPECT_TRUE(probe().waitFor([&] { return enabled("Update battery") && enabled("Ring"); }));
        service.clearFaults();
    }
    ASSERT_TRUE(probe().click("Update battery", QAccessible::Button));
    ASSERT_TRUE(probe().waitFor([&] { return lastCommandId() == 1; }));
    finishWith(1, Json{{"percent", 41}, {"charging", true}});
    EXPECT_TRUE(waitShows("Battery: 41%, charging, as of " + find_words::clock(Clock::nowUtc()) + "."));
}

TEST_F(FindDevicePageTest, ListeningPlaysTheClipsOneAfterAnotherAndStopSaysHowManyCame) {
    FakeMediaPlayers players;
    players.next.length = std::chrono::seconds(15);
    devices(Json::array({phone(7, "Robin's phone", kAll, 60)}));
    open();
    ASSERT_TRUE(waitShows("Listen"));
    ASSERT_TRUE(probe().click("Listen", QAccessible::Button));
    ASSERT_TRUE(waitShows("Starting to listen to Robin's phone...")) << probe().describe().toStdString();
    const qint64 listen = lastCommandId();
    start(listen);
    ASSERT_TRUE(waitShows("Waiting for the first 15-second clip..."));

    Json& clips = service.store("find_device")["clips"][std::to_string(listen)];
    clips["0"] = "first clip";
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows("1 · " + find_words::clock(Clock::nowUtc())); }, std::chrono::seconds(5)))
        << probe().describe().toStdString();
    ASSERT_TRUE(players.last());
    EXPECT_TRUE(players.last()->isPlaying());
    clips["1"] = "second clip";
    ASSERT_TRUE(probe().waitFor([&] { return probe().shows(QStringLiteral("2 clips received, playing now. A notice shows on the phone the whole time.")); }))
        << probe().describe().toStdString();
    // The second clip waits for the first to end, then plays on the same player.
    EXPECT_EQ(players.last()->plays(), 1);
    ASSERT_TRUE(probe().waitFor([&] { return players.last()->plays() == 2; }, std::chrono::seconds(20)));
    EXPECT_EQ(players.made().size(), 1u);

    ASSERT_TRUE(probe().click("Stop listening", QAccessible::Button));
    ASSERT_TRUE(waitShows("Listening stopped. 2 clips received."));
    ASSERT_TRUE(probe().waitFor([&] { return json::text(command(lastCommandId()), "command") == "STOP_LISTEN"; }));
    EXPECT_TRUE(probe().shows("Recordings (2)"));
    EXPECT_TRUE(probe().widget("Listen", QAccessible::Button));
}

// A short tone as a phone's clip: AAC in an MP4 box, made by ffmpeg.
QByteArray toneClip(const QString& folder, int hertz) {
    const QString path = QDir(folder).filePath(QStringLiteral("tone-%1.m4a").arg(hertz));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                                           QStringLiteral("sine=frequency=%1:duration=0.6").arg(hertz), "-c:a", "aac", path});
    if (!ffmpeg.waitForFinished(30000) || ffmpeg.exitCode() != 0) return {};
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(FindDevicePageTest, ListeningThroughTheRealPlayerPlaysTheSecondClipOnceTheFirstHasEnded) {
    if (qEnvironmentVariableIsEmpty("VELTO_PRIVATE_PULSE")) GTEST_SKIP() << "runs under private_pulseaudio.sh";
    QTemporaryDir folder;
    const QByteArray first = toneClip(folder.path(), 440);
    const QByteArray second = toneClip(folder.path(), 660);
    ASSERT_FALSE(first.isEmpty() || second.isEmpty()) << "ffmpeg made no clip";

    // The page's players are the real ones; each play and end is written down as it happens.
    QStringList heard;
    std::vector<QPointer<MediaPlayer>> made;
    ScopedRestore<MediaPlayer::Hooks> realPlayers{MediaPlayer::hooks};
    MediaPlayer::hooks.factory = [&heard, &made]() -> std::unique_ptr<MediaPlayer> {
        auto player = std::make_unique<QtMediaPlayer>();
        MediaPlayer* raw = player.get();
        auto wasPlaying = std::make_shared<bool>(false);
        QObject::connect(raw, &MediaPlayer::changed, raw, [raw, wasPlaying, &heard] {
            if (raw->isPlaying() && !*wasPlaying) heard.append(QStringLiteral("play"));
            *wasPlaying = raw->isPlaying();
        });
        QObject::connect(raw, &MediaPlayer::completed, raw, [wasPlaying, &heard] {
            heard.append(QStringLiteral("end"));
            *wasPlaying = false;
        });
        made.emplace_back(raw);
        return player;
    };
    // The clips sound in real time: the clock runs no faster than the wall's here.
    const auto inRealTime = [&](const std::function<bool()>& done, std::chrono::seconds within) {
        QElapsedTimer wall;
        wall.start();
        while (!done()) {
            if (wall.elapsed() > std::chrono::milliseconds(within).count()) return false;
            settleEventLoop();
            QThread::msleep(5);
            time.advance(std::chrono::milliseconds(5));
        }
        return true;
    };

    devices(Json::array({phone(7, "Robin's phone", kAll, 60)}));
    open();
    ASSERT_TRUE(waitShows("Listen"));
    ASSERT_TRUE(probe().click("Listen", QAccessible::Button));
    ASSERT_TRUE(waitShows("Starting to listen to Robin's phone..."));
    const qint64 listen = lastCommandId();
    start(listen);
    ASSERT_TRUE(waitShows("Waiting for the first 15-second clip..."));

    // Both clips are there at the same poll: the second waits for the first.
    Json& clips = service.store("find_device")["clips"][std::to_string(listen)];
    clips["0"] = Json{{"base64", first.toBase64().toStdString()}};
    clips["1"] = Json{{"base64", second.toBase64().toStdString()}};
    ASSERT_TRUE(inRealTime([&] { return heard.size() >= 4; }, std::chrono::seconds(30)))
        << heard.join(' ').toStdString() << "\n" << probe().describe().toStdString();
    EXPECT_EQ(heard, (QStringList{"play", "end", "play", "end"}));
    EXPECT_EQ(made.size(), 1u) << "one player for the queue";

    ASSERT_TRUE(probe().click("Stop listening", QAccessible::Button));
    ASSERT_TRUE(waitShows("Listening stopped. 2 clips received."));
}

TEST_F(FindDevicePageTest, TheFirstPickTheSeenDaysFilterAndAStoredZero) {
    prefs.setInt(FindDevicePage::seenDaysKey, 0);
    devices(Json::array({phone(7, "Old tablet", Json::array(), 3 * 86400), phone(8, "Web", kAll, 0), phone(9, "Robin's phone", kAll, 5 * 86400)}));
    service.store("find_device")["devices"][std::to_string(robinId)][2]["platform"] = "web";
    open();
    ASSERT_TRUE(waitShows("Robin's phone · Velto One")) << probe().describe().toStdString();
    EXPECT_FALSE(probe().shows("Web · Velto One")) << "web devices never appear";
    // The ringing phone is ticked first, though the tablet was seen later.
    EXPECT_TRUE(page->ticked().contains(9));
    auto* slider = qobject_cast<QSlider*>(probe().widget("Seen days"));
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->value(), 1) << "a stored 0 reads as the lowest step";
    EXPECT_TRUE(probe().shows("Seen in the last day"));
    EXPECT_FALSE(probe().shows("Old tablet · Velto One"));
    EXPECT_TRUE(probe().shows("2 of 3"));

    // Unticking the old phone hides it at once; the first pick is not made again.
    ASSERT_TRUE(probe().click("Robin's phone", QAccessible::CheckBox));
    ASSERT_TRUE(probe().waitFor([&] { return !probe().shows("Robin's phone · Velto One"); }));
    slider->setValue(15);
    ASSERT_TRUE(waitShows("All devices"));
    EXPECT_TRUE(probe().shows("Old tablet · Velto One"));
    EXPECT_EQ(prefs.getInt(FindDevicePage::seenDaysKey), 15);
    page->load();
    testing::waitForCalls();
    EXPECT_FALSE(page->ticked().contains(9));
}

}  // namespace
}  // namespace velto
