// The media thumbnail: a local video reads its frame and length once when shown, a covered one or
// one without a local file reads nothing; the length words.
#include "broadcast/src/ui/media_thumb.h"

#include "services/upload_files.h"
#include "ui/src/app_theme.h"

#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;

TEST(MediaThumb, LengthWordsAreWholeMinutesAndTwoDigitSeconds) {
    const QList<std::pair<qint64, QString>> cases{
        {7'000, "0:07"}, {225'000, "3:45"}, {59'600, "0:59"}, {(75 * 60 + 2) * 1000, "75:02"}};
    for (const auto& [ms, words] : cases) EXPECT_EQ(videoLengthWords(ms), words) << ms;
}

TEST(MediaThumb, OnlyAShownLocalVideoThatIsNotCoveredReadsItsFrameAndLength) {
    QTemporaryDir dir;
    const QString video = UploadFiles(dir.path()).video("clip.mp4");
    ASSERT_FALSE(video.isEmpty());
    QWidget host;
    Theme::provide(&host, AppTheme::light());
    ViewableMedia local;
    local.path = video;
    local.isVideo = true;
    ViewableMedia remote;
    remote.url = "http://127.0.0.1:9/clip.mp4";
    remote.isVideo = true;

    auto* covered = new MediaThumb(local, 56, true, &host);
    auto* network = new MediaThumb(remote, 56, false, &host);
    auto* shown = new MediaThumb(local, 76, false, &host);
    host.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->length().has_value(); }, 30000));
    EXPECT_EQ(*shown->length(), "0:01");
    EXPECT_TRUE(shown->hasFrame());
    EXPECT_FALSE(covered->readStarted());
    EXPECT_FALSE(network->readStarted());
    EXPECT_FALSE(network->length());
}
