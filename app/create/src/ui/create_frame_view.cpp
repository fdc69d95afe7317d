/*
 * Shows a project's frame as two stacked painting layers, with an optional live player in place of
 * the lower one. The setters store their value and end in refresh, which gives each layer a text
 * signature of what it draws; a layer whose signature is unchanged does nothing. The clip's
 * picture is read in the background, starting when the view is first shown, and a late answer is
 * checked against the clip's key before it is used.
 */
#include "create/src/ui/create_frame_view.h"

#include "create/src/create_frame_paint.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/still_shown.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/velto_icons.h"

#include <QPainter>
#include <QShowEvent>
#include <qcoro/qcorofuture.h>

namespace velto {

namespace {

constexpr double filmIconSize = 48;
constexpr double filmIconOpacity = 0.54;

// Names the picture to read, not its look: a change of filter or length leaves the key alone, so
// the picture is not read again. With no clip the key is empty.
QString clipKeyOf(const std::optional<CreateClip>& clip) {
    return clip ? clip->id + QStringLiteral(":") + clip->file : QString();
}

// What a layer draws, as text: the clip, the picture's identity, each overlay and the caption.
QString signatureOf(const std::optional<CreateClip>& clip, const std::optional<QImage>& picture,
                    const std::vector<CreateOverlay>& overlays, const std::optional<TimedWords>& caption) {
    QStringList parts;
    parts << (clip ? QString::fromStdString(clip->toJson().dump()) : QStringLiteral("none"));
    // Qt's cacheKey identifies the image's contents without looking at its pixels, and copies of
    // one image share it.
    parts << (picture ? QString::number(picture->cacheKey()) : QStringLiteral("none"));
    for (const CreateOverlay& overlay : overlays) parts << QString::fromStdString(overlay.toJson().dump());
    parts << (caption ? caption->text() : QStringLiteral("none"));
    return parts.join(QStringLiteral("|"));
}

// Wraps the pending read in a task, the form handed to `guarded` below. The parameter is a copy,
// so it lasts as long as the wait.
QCoro::Task<std::optional<QImage>> awaited(CreateFrames::Pending pending) { co_return co_await pending; }

}  // namespace

CreateFrameView::Layer::Layer(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

// Marks the layer stale and leaves the drawing to paintEvent, so several changes before the next
// paint cost one drawing.
void CreateFrameView::Layer::present(QString signature, std::optional<CreateClip> clip, std::optional<QImage> picture,
                                  std::vector<CreateOverlay> overlays, std::optional<TimedWords> caption) {
    if (signature == signature_) return;
    signature_ = std::move(signature);
    clip_ = std::move(clip);
    picture_ = std::move(picture);
    overlays_ = std::move(overlays);
    caption_ = std::move(caption);
    stale_ = true;
    update();
}

// The kept image is in device pixels: a 180×320 layer at ratio 2 keeps 360×640. A resize or a move
// to a screen of another ratio changes that size and so forces a new drawing, even with the same
// signature. With the ratio set on the image, the painter still works in the widget's own units.
void CreateFrameView::Layer::paintEvent(QPaintEvent*) {
    const double ratio = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * ratio).toSize();
    if (stale_ || drawn_.size() != pixels) {
        ++draws_;
        stale_ = false;
        drawn_ = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        drawn_.setDevicePixelRatio(ratio);
        drawn_.fill(Qt::transparent);
        QPainter frame(&drawn_);
        frame.setRenderHint(QPainter::Antialiasing);
        paintCreateFrame(frame, QSizeF(size()), caption_, clip_, overlays_, picture_);
    }
    QPainter canvas(this);
    canvas.drawImage(QPointF(), drawn_);
}

CreateFrameView::CreateFrameView(CreateFrames& frames, QWidget* parent)
    : QWidget(parent), frames_(frames), clipLayer_(new Layer(this)), overlayLayer_(new Layer(this)) {
    QColor iconColour = FixedRoles::media.ink;
    iconColour.setAlphaF(filmIconOpacity);
    filmIcon_ = new VeltoIcon(QStringLiteral("movie"), filmIconSize, iconColour, this);
    filmIcon_->hide();
    overlayLayer_->raise();
    refresh();
}

void CreateFrameView::setShape(CreateShape shape) {
    shape_ = shape;
    updateGeometry();
    // resizeEvent does not look at its argument, so null is fine; this lays the children out again
    // for the new ratio.
    resizeEvent(nullptr);
}

void CreateFrameView::setFolder(const QString& folder) {
    folder_ = folder;
    readClipIfChanged();
}

void CreateFrameView::setClip(std::optional<CreateClip> clip) {
    clip_ = std::move(clip);
    // Must come before refresh: it drops the old picture when the clip's key changed, so the new
    // clip is not drawn with the previous one's picture.
    readClipIfChanged();
    refresh();
}

void CreateFrameView::setOverlays(std::vector<CreateOverlay> overlays) {
    overlays_ = std::move(overlays);
    refresh();
}

void CreateFrameView::setCaption(std::optional<TimedWords> caption) {
    caption_ = std::move(caption);
    refresh();
}

void CreateFrameView::setLiveVideo(QWidget* video) {
    // The previous player is hidden, not deleted; it stays a child of this view.
    if (liveVideo_ && liveVideo_ != video) liveVideo_->hide();
    liveVideo_ = video;
    if (video) {
        video->setParent(this);
        // Qt hides a widget when its parent changes, so it has to be shown again.
        video->show();
    }
    resizeEvent(nullptr);
    refresh();
}

bool CreateFrameView::showsFilmIcon() const {
    return clip_ && clip_->kind == ClipKind::video && !picture_ && !liveVideo_;
}

void CreateFrameView::readClipIfChanged() {
    if (!readKey_) return;  // read when first shown
    const QString key = clipKeyOf(clip_);
    if (key == *readKey_) return;
    // Stored before the read starts, so setting the same clip again meanwhile does not start a
    // second read.
    readKey_ = key;
    picture_.reset();
    if (!clip_) return;
    const std::optional<CreateFrames::Pending> pending = frames_.ofClip(*clip_, folder_);
    if (!pending) return;
    // The view may be destroyed or given another clip during the wait. The task therefore carries
    // its own copy of the key, and tests `shown` before it touches any member.
    startOwnedTask(this, QStringLiteral("create frame"), [this, key, pending = *pending]() -> QCoro::Task<> {
        StillShown shown(this);
        auto reading = guarded(this, awaited(pending));
        std::optional<QImage> picture = co_await reading;
        // A late answer for a clip no longer shown is dropped.
        if (!shown || !isVisible() || readKey_ != key) co_return;
        picture_ = std::move(picture);
        refresh();
    });
}

// Each signature leaves out what the other layer draws, so a new caption does not redraw the clip.
// While live video plays the clip layer is not updated; the refresh at the end of setLiveVideo
// brings it up to date. The raises keep the order from bottom to top: clip or video, film icon,
// overlays. A newly parented player starts on top, so they are needed each time.
void CreateFrameView::refresh() {
    const bool live = liveVideo_ != nullptr;
    clipLayer_->setVisible(!live);
    if (!live) clipLayer_->present(signatureOf(clip_, picture_, {}, std::nullopt), clip_, picture_, {}, std::nullopt);
    overlayLayer_->present(signatureOf(std::nullopt, std::nullopt, overlays_, caption_), std::nullopt, std::nullopt,
                        overlays_, caption_);
    filmIcon_->setVisible(showsFilmIcon());
    if (filmIcon_->isVisible()) filmIcon_->raise();
    overlayLayer_->raise();
}

// The largest centred box of the shape's ratio. At ratio 0.5 in a 400×400 view, the full width
// would need a height of 800, so the box becomes 200×400 with its left edge at 100.
QRect CreateFrameView::frameBox() const {
    const double ratio = aspect(shape_);
    QSize box(width(), int(width() / ratio));
    if (box.height() > height()) box = QSize(int(height() * ratio), height());
    return QRect(QPoint((width() - box.width()) / 2, (height() - box.height()) / 2), box);
}

// Rounds the same way as frameBox, so a view given exactly this height has no empty bands around
// its box.
int CreateFrameView::heightForWidth(int width) const { return int(width / aspect(shape_)); }

QSize CreateFrameView::sizeHint() const {
    // A quarter of the made picture: a comfortable preview on a phone.
    return velto::frameSize(shape_) / 4;
}

void CreateFrameView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!readKey_) {
        // An empty key means "shown, nothing read yet". A clip's key contains a colon and so
        // differs from it, which starts the first read; without a clip the keys match and nothing
        // is read.
        readKey_ = QString();
        readClipIfChanged();
        refresh();
    }
}

void CreateFrameView::resizeEvent(QResizeEvent*) {
    const QRect box = frameBox();
    clipLayer_->setGeometry(box);
    overlayLayer_->setGeometry(box);
    if (liveVideo_) liveVideo_->setGeometry(box);
    const QSize icon = filmIcon_->sizeHint();
    filmIcon_->setGeometry(QRect(box.center() - QPoint(icon.width() / 2, icon.height() / 2), icon));
}

void CreateFrameView::paintEvent(QPaintEvent*) {
    // Black behind the clip: the bars of a fitted picture, a video without a still, live video.
    QPainter canvas(this);
    canvas.fillRect(frameBox(), FixedRoles::media.background);
}

}  // namespace velto
