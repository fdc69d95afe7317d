// The create studio's on-screen frame: a photo on each frame shape with words in every overlay
// style, a sticker and a caption, and a text screen.
#include "create/src/ui/create_frame_view.h"
#include "gallery.h"

#include <QLinearGradient>
#include <QPainter>

using namespace velto;

namespace {

// A landscape photo stand-in: sky over a field, so cropping and bars show.
QImage samplePhoto() {
    QImage photo(1440, 960, QImage::Format_RGB32);
    QPainter canvas(&photo);
    QLinearGradient sky(0, 0, 0, 600);
    sky.setColorAt(0, QColor(0x4F, 0x8F, 0xD8));
    sky.setColorAt(1, QColor(0xCF, 0xE6, 0xF7));
    canvas.fillRect(QRect(0, 0, 1440, 600), sky);
    canvas.fillRect(QRect(0, 600, 1440, 360), QColor(0x5B, 0x8C, 0x3A));
    canvas.setBrush(QColor(0xFF, 0xD5, 0x4F));
    canvas.setPen(Qt::NoPen);
    canvas.drawEllipse(QPoint(1100, 220), 90, 90);
    return photo;
}

CreateFrames& galleryFrames() {
    static CreateFrames frames([](const QString&) { return QtFuture::makeReadyFuture(CreatePictureRead{.picture = samplePhoto()}); });
    return frames;
}

std::vector<CreateOverlay> everyStyle() {
    const auto words = [](QString id, QString text, OverlayStyle style, quint32 colour, double y) {
        return CreateOverlay{.id = id, .text = text, .colour = colour, .style = style, .y = y};
    };
    return {
        words(QStringLiteral("a"), QStringLiteral("Shadow words"), OverlayStyle::shadow, 0xFFFFFFFF, 0.14),
        words(QStringLiteral("b"), QStringLiteral("In a box"), OverlayStyle::box, 0xFFFFEB3B, 0.28),
        words(QStringLiteral("c"), QStringLiteral("Outlined"), OverlayStyle::outline, 0xFFFFEB3B, 0.42),
        CreateOverlay{.id = QStringLiteral("d"), .text = QStringLiteral("🌻"), .sticker = true, .style = OverlayStyle::box,
                      .size = CreateOverlay::stickerSize, .x = 0.75, .y = 0.62},
    };
}

gallery::Page photoFrame(CreateShape shape) {
    return {QStringLiteral("frame-") + nameOf(shape), [shape](QWidget* host) {
                auto* view = new CreateFrameView(galleryFrames(), host);
                view->setShape(shape);
                view->setClip(CreateClip{.id = QStringLiteral("p"), .kind = ClipKind::photo, .file = QStringLiteral("field.jpg")});
                view->setOverlays(everyStyle());
                view->setCaption(TimedWords(std::chrono::seconds(0), std::chrono::seconds(2),
                                            QStringLiteral("  We walked all the way to the top  ")));
                return view;
            },
            gallery::windowHeight, [](QWidget* page) {
                gallery::spinUntil([&] { return static_cast<CreateFrameView*>(page)->picture().has_value(); });
            }};
}

}  // namespace

[[maybe_unused]] const bool createPages = gallery::addPages("create", {
    photoFrame(CreateShape::tall),
    photoFrame(CreateShape::portrait),
    photoFrame(CreateShape::square),
    photoFrame(CreateShape::wide),
    {"frame-text-screen", [](QWidget* host) {
         auto* view = new CreateFrameView(galleryFrames(), host);
         view->setClip(CreateClip{.id = QStringLiteral("t"), .kind = ClipKind::text,
                                  .text = QStringLiteral("Three days on the coast")});
         view->setOverlays({CreateOverlay{.id = QStringLiteral("s"), .text = QStringLiteral("⭐"), .sticker = true,
                                          .size = CreateOverlay::stickerSize, .x = 0.5, .y = 0.25}});
         return view;
     },
     gallery::windowHeight},
});
