// The media layer's views: the viewer with a picture, a broken picture and a video, the inline
// video player with a caption, and the inline sound bars. Videos and sounds play on the fake
// player, so the pages look the same on every machine.
#include "gallery.h"
#include "gallery_helpers.h"
#include "media/src/ui/inline_audio.h"
#include "media/src/ui/inline_video.h"
#include "media/src/ui/media_viewer_page.h"
#include "media/src/ui/picture_view.h"
#include "toolkit/src/theme.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

using namespace velto;

namespace {

// `source` is taken by value so that the coroutine keeps its own copy. Callers pass temporaries,
// and a reference to one could dangle once the call is over.
QCoro::Task<std::optional<QString>> answer(QString source) { co_return source; }

QByteArray samplePhoto() {
    QImage picture(1200, 800, QImage::Format_RGB32);
    QPainter painter(&picture);
    QLinearGradient sky(0, 0, 0, 800);
    sky.setColorAt(0, QColor(90, 160, 230));
    // The middle colour sits at 0.6 of 800, that is at y = 480; the last one is reached at the
    // bottom edge.
    sky.setColorAt(0.6, QColor(250, 210, 160));
    sky.setColorAt(1, QColor(60, 120, 90));
    // A QImage made from a size starts with undefined pixels, so the fill has to cover the whole
    // picture.
    painter.fillRect(picture.rect(), sky);
    painter.setBrush(QColor(255, 235, 140));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(QPoint(850, 300), 90, 90);
    // Painting ends before the image is encoded below, so the JPEG holds all that was drawn.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into `bytes`, which is declared before it and so outlives it.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPEG", 85);
    return bytes;
}

ViewableMedia viewablePhoto(const QString& name) {
    ViewableMedia item;
    item.bytes = samplePhoto();
    item.name = name;
    // A handler that does nothing: the item counts as editable without an editor being opened. The
    // broken picture and the video clip leave it unset.
    item.onEdit = [] {};
    return item;
}

QWidget* viewerWithPicture(QWidget* host) {
    return new MediaViewerPage({viewablePhoto("Beach at sunset.jpg"), viewablePhoto("Harbour.jpg"), viewablePhoto("Dunes.jpg")}, {.start = 1}, host);
}

QWidget* viewerWithBrokenPicture(QWidget* host) {
    ViewableMedia broken;
    // The name ends in .jpg but the bytes have no image header, so decoding fails whichever format
    // is tried.
    broken.bytes = QByteArray("not a picture");
    broken.name = "damaged.jpg";
    return new MediaViewerPage({broken}, {}, host);
}

QWidget* viewerWithVideo(QWidget* host) {
    // Comes before the viewer is built, so that the player it makes is a fake one. The path below
    // then needs no real file.
    gallery::useFakeMediaPlayers();
    ViewableMedia clip;
    clip.isVideo = true;
    clip.path = "/videos/holiday.mp4";
    clip.name = "holiday.mp4";
    // The caption runs from 0 to 10 s, so it is already due when playback begins.
    clip.captions = QList<TimedWords>{{std::chrono::seconds(0), std::chrono::seconds(10), "Look at the waves!"}};
    return new MediaViewerPage({clip, viewablePhoto("Harbour.jpg")}, {}, host);
}

// Pictures decode in a worker thread: the drawing waits for them (at most a few seconds).
void waitForViewedPictures(QWidget* page) {
    QElapsedTimer waited;
    waited.start();
    auto loading = [page] {
        // The views are looked up afresh on each turn, so one made in the meantime is waited for
        // too. Hidden views do not count, since they are not in the picture.
        for (PictureView* view : page->findChildren<PictureView*>())
            if (view->isVisible() && view->state() == PictureView::State::loading) return true;
        return false;
    };
    // Ends as soon as no visible view is loading, which includes a failed decode, or after 5,000
    // ms, when the page is drawn as it stands.
    while (loading() && waited.elapsed() < 5000) {
        // The worker's result reaches the widgets through the event loop, so events must be
        // handled here; sleeping alone would never see the state change.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void playFirstVideo(QWidget* page) {
    // The button is found by its accessible name, so a change of that text leaves the video
    // unplayed without an error. Every match is clicked; the viewer page holds one video.
    for (QToolButton* button : page->findChildren<QToolButton*>())
        if (button->accessibleName() == "Play video") button->click();
}

// Players on a page of the app's own colours.
QWidget* playerPage(QWidget* host, const std::function<void(QWidget*, QVBoxLayout*)>& fill) {
    auto* page = new QWidget(host);
    // A plain child widget does not paint its own background unless this is set, and the surface
    // colour below would not show.
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, Theme::of(host).scheme.surface);
    page->setPalette(palette);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);
    fill(page, column);
    // The stretch comes after everything `fill` has added and takes up the spare height, which
    // keeps the players at the top.
    column->addStretch();
    return page;
}

QWidget* inlineVideo(QWidget* host) {
    gallery::useFakeMediaPlayers();
    return playerPage(host, [](QWidget* page, QVBoxLayout* column) {
        // The two players differ on purpose: this one preloads and has a caption, while the next
        // has a label and does not ask for preloading.
        column->addWidget(new InlineVideo({.load = [] { return answer("/videos/holiday.mp4"); },
                                           .width = 320,
                                           .maxHeight = 400,
                                           .preload = true,
                                           .captions = QList<TimedWords>{{std::chrono::seconds(0), std::chrono::seconds(10),
                                                                          "Look at the waves!"}}},
                                          page));
        column->addWidget(new InlineVideo({.load = [] { return answer("/videos/holiday.mp4"); },
                                           .label = "Their video",
                                           .width = 220,
                                           .maxHeight = 220},
                                          page));
    });
}

QWidget* inlineAudio(QWidget* host) {
    gallery::useFakeMediaPlayers();
    return playerPage(host, [](QWidget* page, QVBoxLayout* column) {
        column->addWidget(new InlineAudio({.load = [] { return answer("/sounds/note.m4a"); }, .label = "Voice note"}, page));
        auto* recording = new InlineAudio(
            {.load = [] { return answer("/sounds/recording.m4a"); }, .label = "Kitchen recording", .speeds = true}, page);
        column->addWidget(recording);
        // Started and moved on by one speed while the page is being built, so this bar differs
        // from the idle one above it.
        recording->toggle();
        recording->nextSpeed();
        // The co_return after the throw is never reached, but it makes the lambda a coroutine.
        // Without it the exception would leave the call to load() itself; with it the exception is
        // kept in the task and surfaces where that is awaited.
        column->addWidget(new InlineAudio({.load = []() -> QCoro::Task<std::optional<QString>> {
                                               throw std::runtime_error("the file is gone");
                                               co_return std::nullopt;
                                           }},
                                          page));
    });
}

void pressPlayOnErrorBar(QWidget* page) {
    // findChildren() follows the order of creation, and the failing bar is made last. A bar added
    // after it would be pressed in its place.
    const auto players = page->findChildren<InlineAudio*>();
    if (!players.isEmpty()) players.last()->toggle();
}

}  // namespace

// The pages are registered as this constant is initialised. The inline video entry has no fourth
// part, since it needs no step after building.
[[maybe_unused]] const bool mediaPages = gallery::addPages("media", {
    {"viewer-picture", viewerWithPicture, gallery::windowHeight, waitForViewedPictures},
    {"viewer-broken-picture", viewerWithBrokenPicture, gallery::windowHeight, waitForViewedPictures},
    {"viewer-video", viewerWithVideo, gallery::windowHeight, playFirstVideo},
    {"inline-video", inlineVideo, gallery::windowHeight},
    {"inline-audio", inlineAudio, gallery::windowHeight, pressPlayOnErrorBar},
});
