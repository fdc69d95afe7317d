// Qt Multimedia's real backend on media that FFmpeg generates, fetched from the local test
// service over HTTP: the player opens them and knows their lengths and the picture's size.
#include "ffmpeg/src/ffmpeg_operations.h"
#include "media/src/qt_media_player.h"
#include "test_service.h"
#include "tests/support/wait_on_events.h"
#include "toolkit_core/src/tasks.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace velto;
using std::chrono::milliseconds;

namespace {

void generate(const QStringList& arguments) { ASSERT_TRUE(waitForTask(runFFmpeg(QStringList{"-y"} + arguments))); }

std::chrono::microseconds openedLength(QtMediaPlayer& player, const QString& url) {
    waitForTask(withTimeLimit(player.open(MediaSource::of(url)), milliseconds(30000)));
    return player.length();
}

}  // namespace

TEST(QtMediaPlayer, OpensAVideoAndASoundFromTheServiceAndKnowsTheirLengths) {
    QTemporaryDir dir;
    const QString video = dir.filePath("clip.mp4");
    const QString sound = dir.filePath("tone.wav");
    generate({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=2", "-f", "lavfi", "-i",
              "sine=frequency=440:duration=2", "-c:v", "mpeg4", "-c:a", "aac", "-shortest", "-movflags", "+faststart",
              video});
    generate({"-f", "lavfi", "-i", "sine=frequency=660:duration=1.5", sound});
    TestService service;
    ASSERT_TRUE(service.start());
    service.store("media files")["clip.mp4"] = {{"path", video.toStdString()}, {"mime", "video/mp4"}};
    service.store("media files")["tone.wav"] = {{"path", sound.toStdString()}, {"mime", "audio/wav"}};

    const QString videoUrl = service.baseUrl() + "/test-media/clip.mp4";
    ASSERT_EQ(MediaSource::of(videoUrl).kind, MediaSource::Kind::network);
    QtMediaPlayer videoPlayer;
    EXPECT_NEAR(double(openedLength(videoPlayer, videoUrl).count()), 2'000'000.0, 150'000.0);
    EXPECT_TRUE(videoPlayer.isInitialised());

    QtMediaPlayer soundPlayer;
    EXPECT_NEAR(double(openedLength(soundPlayer, service.baseUrl() + "/test-media/tone.wav").count()), 1'500'000.0,
                150'000.0);
    EXPECT_TRUE(soundPlayer.videoSize().isEmpty());

    QtMediaPlayer missing;
    EXPECT_THROW(openedLength(missing, service.baseUrl() + "/test-media/none.mp4"), std::exception);
}

// A page that owns its player destroys it in its own destructor, with the page's members already
// gone: the player tells nobody anything from the moment it starts going.
TEST(QtMediaPlayer, TellsNothingWhileItIsDestroyedInTheMiddleOfPlaying) {
    QTemporaryDir dir;
    const QString video = dir.filePath("clip.mp4");
    generate({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=5", "-c:v", "mpeg4", video});
    auto player = std::make_unique<QtMediaPlayer>();
    waitForTask(withTimeLimit(player->open(MediaSource::of(video)), milliseconds(30000)));
    ASSERT_TRUE(player->isInitialised());
    player->play();
    ASSERT_TRUE(testing_support::waitOnEvents([&] { return player->isPlaying(); }, milliseconds(10000)));

    bool going = false;
    int toldWhileGoing = 0;
    QObject::connect(player.get(), &MediaPlayer::changed, [&] { toldWhileGoing += going; });
    QObject::connect(player.get(), &MediaPlayer::completed, [&] { toldWhileGoing += going; });
    going = true;
    player.reset();
    EXPECT_EQ(toldWhileGoing, 0);
}
