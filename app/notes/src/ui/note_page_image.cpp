/*
 * Loads a page's picture bytes, decodes them and paints the result, starting from setReference.
 * Each load carries a number, compared with loads_ after both waits, so an overtaken load ends
 * without changing the picture or state. setState then brings height, tooltip, accessible
 * description and painting in line with the outcome.
 */
#include "notes/src/ui/note_page_image.h"

#include "media/src/picture_decoding.h"
#include "notes/src/services/note_files.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "toolkit_core/src/tasks.h"
#include "ui/src/velto_icons.h"

#include <QPainter>

namespace velto {

const QString NotePageImage::missingText = QStringLiteral("This page is not on this device yet");

NotePageImage::NotePageImage(QString reference, NoteFiles& files, std::optional<int> height, QWidget* parent)
    : QWidget(parent), files_(files), height_(height) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    setReference(reference);
}

void NotePageImage::setReference(const QString& reference) {
    // The count lets the constructor's call through even for an empty reference, which equals the
    // initial reference_. Repeating a reference does not retry a load that ended missing.
    if (reference == reference_ && loads_ > 0) return;
    reference_ = reference;
    // Must come before load(), which takes this value as its own number.
    ++loads_;
    if (picture_.isNull()) setState(State::loading);
    startTask(QStringLiteral("note page picture"), load(reference));
}

QCoro::Task<> NotePageImage::load(QString reference) {
    const int load = loads_;
    auto reading = guarded(this, files_.bytes(reference));
    const std::optional<QByteArray> bytes = co_await reading;
    if (load != loads_) co_return;
    QImage decoded;
    if (bytes) {
        // Upright as the photo's EXIF orientation says.
        auto waiting = guarded(this, decodePicture(*bytes, PictureBound{}));
        const std::optional<QImage> picture = co_await waiting;
        if (load != loads_) co_return;
        if (picture) decoded = *picture;
    }
    // Absent bytes and a failed decode both leave a null image, which replaces the previous
    // picture. It is stored before setState, which works out the height from it.
    picture_ = decoded;
    setState(decoded.isNull() ? State::missing : State::shown);
}

void NotePageImage::setState(State state) {
    state_ = state;
    fitHeight();
    setToolTip(state == State::missing ? missingText : QString());
    setAccessibleDescription(state == State::missing ? missingText : QString());
    updateGeometry();
    update();
}

void NotePageImage::fitHeight() {
    // The scrolling column lays out by size hints, so the height follows the width here.
    setFixedHeight(height_ ? *height_ : heightForWidth(width()));
}

void NotePageImage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Setting the height here can cause another resize, but the height depends on the width alone,
    // so it settles.
    fitHeight();
}

int NotePageImage::heightForWidth(int width) const {
    if (height_) return *height_;
    if (state_ != State::shown || picture_.width() == 0) return defaultHeight;
    // Multiplying first keeps the proportions in integer arithmetic: 800 × 1200 at width 360 gives
    // 540, while 1200 / 800 first would truncate to 1.
    return width * picture_.height() / picture_.width();
}

QSize NotePageImage::sizeHint() const {
    const int width = 360;
    return QSize(width, hasHeightForWidth() ? heightForWidth(width) : height_.value_or(defaultHeight));
}

void NotePageImage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const ColorScheme& scheme = Theme::of(this).scheme;
    if (state_ == State::shown) {
        const QSizeF fitted = QSizeF(picture_.size()).scaled(size(), height_ ? Qt::KeepAspectRatioByExpanding
                                                                             : Qt::KeepAspectRatio);
        // Centres the picture; offsets turn negative when it overflows. An 800 × 1200 picture in a
        // fixed 300 × 100 box scales to 300 × 450 and starts at y = -175, hence the clip.
        const QRectF target(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        painter.setClipRect(rect());
        painter.drawImage(target, picture_);
        return;
    }
    const QPointF middle = QRectF(rect()).center();
    if (state_ == State::missing) {
        const QString glyph = VeltoIcons::glyph(QStringLiteral("cloud_download"));
        painter.setFont(VeltoIcons::font(40));
        painter.setPen(scheme.outline);
        painter.drawText(rect(), Qt::AlignCenter, glyph);
        return;
    }
    painter.setPen(QPen(scheme.primary, 3, Qt::SolidLine, Qt::RoundCap));
    // Angles are in sixteenths of a degree: from the top, 270 degrees clockwise, leaving the upper
    // left quarter open.
    painter.drawArc(QRectF(middle.x() - 14, middle.y() - 14, 28, 28), 90 * 16, -270 * 16);
}

}  // namespace velto
