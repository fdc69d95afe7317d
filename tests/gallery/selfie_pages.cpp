// The selfie pages on scripted cameras, with a sample still as their picture: the countdown
// while the camera opens, counting, and a camera that cannot open; the view-once page with
// their picture alone and with the member's beside it; the video note counting, recording and
// with a camera that cannot open; the selfie video reaction starting, asking for the camera and
// recording; the picture reaction paging three pictures, with one, and asking for the camera.
#include "camera/fake/fake_cameras.h"
#include "gallery.h"
#include "gallery_helpers.h"
#include "selfie/src/ui/picture_reaction_page.h"
#include "selfie/src/ui/selfie_countdown_page.h"
#include "selfie/src/ui/selfie_video_page.h"
#include "selfie/src/ui/selfie_view_page.h"
#include "selfie/src/ui/video_message_page.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QRadialGradient>

using namespace velto;

namespace {

// A face-coloured oval on a room of the given tint, as a JPEG.
QByteArray portrait(QColor room, QSize size) {
    QImage picture(size, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), room);
    // The shape follows the picture size. At 640 by 360 the centre is (320, 162), the gradient
    // reaches 126 pixels and the oval's half axes are 140.8 and 108, so its left and right ends
    // lie past the gradient and keep the last colour.
    const QPointF centre(size.width() / 2.0, size.height() * 0.45);
    QRadialGradient face(centre, size.height() * 0.35);
    face.setColorAt(0, QColor(236, 196, 160));
    face.setColorAt(1, QColor(180, 130, 100));
    painter.setPen(Qt::NoPen);
    painter.setBrush(face);
    painter.drawEllipse(centre, size.width() * 0.22, size.height() * 0.3);
    // Painting ends here because the painter would otherwise stay active on the image until the
    // function returns, after the writer has read it.
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "jpg").write(picture);
    return bytes;
}

// One instance, made on first use, serves the pages of this table. What one page sets stays set
// until scriptCameras writes it again.
testing_support::FakeCameras& selfieCameras() {
    static testing_support::FakeCameras fake;
    return fake;
}

// The scripted cameras as `script` sets them, over a sample still.
void scriptCameras(const std::function<void(testing_support::FakeCameras&)>& script) {
    // The reaction page plays what it reacts to.
    gallery::useFakeMediaPlayers();
    testing_support::FakeCameras& fake = selfieCameras();
    fake.devices = {{"front", "Integrated Webcam", CameraLens::front}};
    // The still and `pictureSize` both say 640 by 360; change them together.
    fake.still = portrait(QColor(70, 90, 110), QSize(640, 360));
    fake.pictureSize = QSize(640, 360);
    // Resets what an earlier page may have left. After "countdown-opening" sets a delay of one
    // hour, the next page starts again from zero and without a failure.
    fake.openDelay = std::chrono::milliseconds(0);
    fake.openFailure.reset();
    // Runs last, so a script names only what differs from the values above; an empty script leaves
    // a camera that opens at once.
    script(fake);
}

// Returns a maker instead of a page: the cameras are scripted when the gallery asks for the page,
// not while the table is being built. The script is captured by value because the parameter is
// gone by then, and it runs before the constructor so the page meets the cameras as set.
std::function<QWidget*(QWidget*)> countdownPage(std::function<void(testing_support::FakeCameras&)> script) {
    return [script](QWidget* host) -> QWidget* {
        scriptCameras(script);
        return new SelfieCountdownPage(host);
    };
}

// The cast gives null for a page of another class and the steps below use the result unchecked, so
// pair it only with pages from countdownPage. The same holds for noteOf, reactionOf and picturesOf
// with their own pages.
SelfieCountdownPage* countdownOf(QWidget* page) { return qobject_cast<SelfieCountdownPage*>(page); }

std::function<QWidget*(QWidget*)> notePage(std::function<void(testing_support::FakeCameras&)> script) {
    return [script](QWidget* host) -> QWidget* {
        scriptCameras(script);
        // Both optionals stay empty here; the replay page in the table passes bytes as the first
        // one and so makes its page itself.
        return new VideoMessagePage(std::nullopt, std::nullopt, host);
    };
}

VideoMessagePage* noteOf(QWidget* page) { return qobject_cast<VideoMessagePage*>(page); }

std::function<QWidget*(QWidget*)> reactionPage(std::function<void(testing_support::FakeCameras&)> script) {
    return [script](QWidget* host) -> QWidget* {
        scriptCameras(script);
        // Plain text is enough as the video because scriptCameras has already called
        // useFakeMediaPlayers; keep that call first.
        return new SelfieVideoPage(QByteArray("not a video the gallery can play"), host);
    };
}

SelfieVideoPage* reactionOf(QWidget* page) { return qobject_cast<SelfieVideoPage*>(page); }

std::function<QWidget*(QWidget*)> picturesPage(int count, std::function<void(testing_support::FakeCameras&)> script) {
    return [count, script](QWidget* host) -> QWidget* {
        scriptCameras(script);
        std::vector<ReactionMedia> media;
        const QColor rooms[] = {QColor(90, 70, 110), QColor(60, 100, 90), QColor(110, 90, 60)};
        // The tints repeat after three, so a fourth picture would take the first colour again (3 %
        // 3 is 0). A count of 0 gives the page an empty list.
        for (int i = 0; i < count; ++i) media.push_back({portrait(rooms[i % 3], QSize(480, 640)), false});
        return new PictureReactionPage(std::move(media), host);
    };
}

PictureReactionPage* picturesOf(QWidget* page) { return qobject_cast<PictureReactionPage*>(page); }

}  // namespace

// Initialising this constant registers the pages; its value is not read, hence the attribute. A
// row holds a name, a maker, a height and, where needed, a step run on the finished page. Most
// steps wait for a state the page reports instead of a fixed time, while the two rows with a delay
// of one hour need no step, as their camera stays opening.
[[maybe_unused]] const bool selfiePages = gallery::addPages("selfie", {
    {"countdown-opening", countdownPage([](auto& fake) { fake.openDelay = std::chrono::hours(1); }), gallery::windowHeight},
    {"countdown-counting", countdownPage([](auto&) {}), gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([page] { return countdownOf(page)->cameraId().has_value(); }); }},
    {"countdown-cannot-open", countdownPage([](auto& fake) { fake.openFailure = "The device is busy."; }),
     gallery::windowHeight, [](QWidget* page) { gallery::spinUntil([page] { return countdownOf(page)->error().has_value(); }); }},
    {"note-counting", notePage([](auto&) {}), gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([page] { return noteOf(page)->cameraId().has_value(); }); }},
    {"note-recording", notePage([](auto&) {}), gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([page] { return noteOf(page)->step() == VideoMessagePage::Step::recording; }); }},
    {"note-watching-replay-on",
     [](QWidget* host) -> QWidget* {
         scriptCameras([](auto&) {});
         return new VideoMessagePage(QByteArray("not a video the gallery can play"), std::nullopt, host);
     },
     gallery::windowHeight, [](QWidget* page) { noteOf(page)->toggleReplay(); }},
    {"note-cannot-open", notePage([](auto& fake) { fake.openFailure = "The device is busy."; }), gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([page] { return noteOf(page)->error().has_value(); }); }},
    {"reaction-starting", reactionPage([](auto& fake) { fake.openDelay = std::chrono::hours(1); }), gallery::windowHeight},
    {"reaction-camera-needed", reactionPage([](auto& fake) { fake.openFailure = "The device is busy."; }), gallery::windowHeight,
     [](QWidget* page) {
         gallery::spinUntil([page] { return reactionOf(page)->cameraState() == SelfieVideoPage::CameraState::off; });
     }},
    {"reaction-recording", reactionPage([](auto&) {}), gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([page] { return reactionOf(page)->recording(); }); }},
    {"pictures-reaction", picturesPage(3, [](auto&) {}), gallery::windowHeight,
     [](QWidget* page) {
         // Waits for the recording first, so the page is shown recording and moved on by one
         // picture; that needs more than one picture, which the count of 3 gives.
         gallery::spinUntil([page] { return picturesOf(page)->recording(); });
         picturesOf(page)->go(+1);
     }},
    {"pictures-reaction-one", picturesPage(1, [](auto&) {}), gallery::windowHeight,
     [](QWidget* page) { gallery::spinUntil([page] { return picturesOf(page)->recording(); }); }},
    {"pictures-reaction-camera-needed", picturesPage(3, [](auto& fake) { fake.openFailure = "The device is busy."; }),
     gallery::windowHeight,
     [](QWidget* page) {
         gallery::spinUntil([page] { return picturesOf(page)->cameraState() == PictureReactionPage::CameraState::off; });
     }},
    {"view-once", [](QWidget* host) { return new SelfieViewPage(portrait(QColor(90, 70, 110), QSize(480, 640)), std::nullopt, host); },
     gallery::windowHeight},
    {"view-once-swap",
     [](QWidget* host) {
         // The two portraits differ in tint so they can be told apart: the first is the one
         // "view-once" shows, the second is greener.
         return new SelfieViewPage(portrait(QColor(90, 70, 110), QSize(480, 640)), portrait(QColor(60, 100, 90), QSize(480, 640)),
                                   host);
     },
     gallery::windowHeight},
});
