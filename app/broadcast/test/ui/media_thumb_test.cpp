// The media thumbnail: a local video reads its frame (through the frames slot) and its length
// once when shown; a covered one or one without a local file reads nothing; a video whose frame
// or length cannot be had keeps its placeholder; the length words.
#include "broadcast/src/ui/media_thumb.h"

#include "ffmpeg/src/media_probes.h"
#include "media/src/fake_media_player.h"
#include "media/src/media_hooks.h"
#include "media/src/ui/picture_view.h"
#include "services/upload_files.h"
#include "toolkit_core/src/clock.h"
#include "toolkit_core/src/hooks.h"
#include "ui/src/app_theme.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace velto;

namespace {

// The file need not exist; a test that uses made-up frames and players passes a path where there
// is none.
ViewableMedia localVideo(const QString& path) {
    ViewableMedia media;
    media.path = path;
    media.isVideo = true;
    return media;
}

// Calls `seen` for each event of `type` that reaches `watched`.
class EventSpy : public QObject {
public:
    // Only watches: the filter returns false, so the widget still gets the event. Qt drops the
    // filter by itself when the spy is destroyed.
    EventSpy(QObject* watched, QEvent::Type type, std::function<void()> seen) : type_(type), seen_(std::move(seen)) {
        watched->installEventFilter(this);
    }
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) seen_();
        return false;
    }

private:
    QEvent::Type type_;
    std::function<void()> seen_;
};

struct ThumbHost {
    // The theme is in place before a thumbnail is made as a child of the host.
    ThumbHost() { Theme::provide(&host, AppTheme::light()); }
    QWidget host;
};

}  // namespace

TEST(MediaThumb, LengthWordsAreWholeMinutesAndTwoDigitSeconds) {
    // Part seconds are cut and not rounded, so 59,600 ms is "0:59". Minutes run on past an hour:
    // 75 * 60 + 2 seconds is "75:02".
    const QList<std::pair<qint64, QString>> cases{
        {7'000, "0:07"}, {225'000, "3:45"}, {59'600, "0:59"}, {(75 * 60 + 2) * 1000, "75:02"}};
    for (const auto& [ms, words] : cases) EXPECT_EQ(videoLengthWords(ms), words) << ms;
}

TEST(MediaThumb, OnlyAShownLocalVideoThatIsNotCoveredReadsItsFrameAndLength) {
    // The hook set below refers to a local counter, so it must not outlast this test.
    ScopedRestore<MediaHooks::Hooks> restore(MediaHooks::hooks);
    int frameCalls = 0;
    MediaHooks::hooks.videoFrames = [&](QString path, int count, int width) {
        ++frameCalls;
        EXPECT_EQ(count, 1);
        EXPECT_EQ(width, 256);
        // Passes on to the real reader, so a true clip is decoded while the calls are counted.
        return videoFrames(std::move(path), count, width);
    };
    QTemporaryDir dir;
    const QString video = UploadFiles(dir.path()).video("clip.mp4");
    ASSERT_FALSE(video.isEmpty());
    ThumbHost host;
    ViewableMedia remote;
    remote.url = "http://127.0.0.1:9/clip.mp4";
    remote.isVideo = true;

    // All three become visible together with the host. They differ in one point each: this one is
    // covered, the next has no local file, and the last should read.
    auto* covered = new MediaThumb(localVideo(video), 56, true, &host.host);
    auto* network = new MediaThumb(remote, 56, false, &host.host);
    auto* shown = new MediaThumb(localVideo(video), 76, false, &host.host);
    host.host.show();
    // The length is read after the frame, so once it is there the frame has been dealt with as
    // well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown->length().has_value(); }, 30000));
    EXPECT_EQ(*shown->length(), "0:01");
    EXPECT_TRUE(shown->hasFrame());
    EXPECT_FALSE(covered->readStarted());
    EXPECT_FALSE(network->readStarted());
    EXPECT_FALSE(network->length());
    // Hidden and shown again, it reads nothing more.
    int shows = 0;
    EventSpy showSpy(shown, QEvent::Show, [&] { ++shows; });
    shown->hide();
    shown->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows == 1; }, 30000));
    // One call for three thumbnails and a second showing. The spy makes sure that the second show
    // event really arrived before this is checked.
    EXPECT_EQ(frameCalls, 1);
}

TEST(MediaThumb, AVideoWithoutFrameOrLengthKeepsItsPlaceholder) {
    struct Case {
        const char* name;
        bool framesSlot;
        bool framesFail;
        FakeMediaPlayer::Script player;
        bool frame;
        std::optional<QString> length;
    };
    // Frame and length fail apart from each other: without a frame the length still shows, and
    // without a usable length the frame does. A length of zero counts as none and not as "0:00".
    const QList<Case> cases{
        {"no frames slot", false, false, {.length = std::chrono::seconds(7)}, false, "0:07"},
        {"frames fail", true, true, {.length = std::chrono::seconds(65)}, false, "1:05"},
        {"zero length", true, false, {.length = std::chrono::microseconds(0)}, true, std::nullopt},
        {"player cannot open", true, false, {.failure = QStringLiteral("no such codec")}, true, std::nullopt},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        ScopedRestore<MediaHooks::Hooks> restore(MediaHooks::hooks);
        // Declared before the host, so the thumbnail is destroyed first and does not outlive the
        // players or the hook it uses.
        FakeMediaPlayers players(c.player);
        bool framesAsked = false;
        if (c.framesSlot) {
            // `fail` is copied, and `framesAsked` is written by reference to tell whether the slot
            // was used at all.
            MediaHooks::hooks.videoFrames = [&, fail = c.framesFail](QString, int, int) -> QCoro::Task<QList<QByteArray>> {
                framesAsked = true;
                // Thrown inside the coroutine, so it reaches the thumbnail where it awaits the
                // frames and not where it calls the slot.
                if (fail) throw std::runtime_error("ffmpeg stopped");
                // A real PNG, since the thumbnail has to decode the bytes before it has a frame.
                QImage frame(32, 18, QImage::Format_RGB32);
                frame.fill(Qt::darkGreen);
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                frame.save(&buffer, "PNG");
                co_return QList<QByteArray>{png};
            };
        }
        ThumbHost host;
        // No file is made at this path: the hook and the fake player answer without reading it.
        auto* thumb = new MediaThumb(localVideo(dir.filePath("clip.mp4")), 56, false, &host.host);
        host.host.show();
        // The length is read last, and its player goes once it is read.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !players.made().empty() && players.made().back().isNull(); }, 5000))
            << c.name;
        // The thumbnail's read resumes on the loop once the player has gone.
        settleEventLoop();
        EXPECT_EQ(framesAsked, c.framesSlot) << c.name;
        EXPECT_EQ(thumb->hasFrame(), c.frame) << c.name;
        EXPECT_EQ(thumb->length(), c.length) << c.name;
    }
}

TEST(MediaThumb, APictureThatCannotBeDecodedShowsTheBrokenSign) {
    ThumbHost host;
    ViewableMedia broken;
    // The bytes are there but are no picture, so it is the decoding that fails and not the
    // loading.
    broken.bytes = QByteArray("not a picture at all");
    auto* thumb = new MediaThumb(broken, 56, false, &host.host);
    host.host.show();
    auto* view = thumb->findChild<PictureView*>();
    ASSERT_NE(view, nullptr);
    // Decoding may end after show() has returned, hence the wait for the state.
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->state() == PictureView::State::broken; }, 5000));
}
