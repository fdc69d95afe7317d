/*
 * Loading starts in the constructor and settles once, into either image_ or failed_, and the
 * sizing code reads those two to tell loading, shown and failed apart. Height follows width:
 * load() fixes it first and resizeEvent() corrects it when the layout hands out another width. The
 * service is held by reference, so it must outlive the load.
 */
#include "moderation/src/ui/report_picture.h"

#include "media/src/picture_decoding.h"
#include "moderation/src/moderation_service.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace velto {

ReportPicture::ReportPicture(ModerationService& moderation, QString url, int width, QWidget* parent)
    : QWidget(parent), moderation_(moderation), url_(std::move(url)), width_(std::max(width, 1)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    setAccessibleName(QStringLiteral("Picture"));
    startOwnedTask(this, QStringLiteral("moderation picture"), [this] { return load(); });
}

QCoro::Task<> ReportPicture::load() {
    // Stays empty after a failed fetch or decode, so both errors and a null image end in the same
    // label below.
    std::optional<QImage> decoded;
    try {
        auto fetching = guarded(this, moderation_.picture(url_));
        QByteArray bytes = co_await fetching;
        // Decoding targets device pixels: a width of 300 at a ratio of 1.5 asks for 450.
        const int pixels = qRound(width_ * devicePixelRatioF());
        auto decoding = guarded(this, decodePicture(std::move(bytes), {.cacheWidth = pixels}));
        decoded = co_await decoding;
    } catch (const std::exception&) {
        decoded.reset();
    }
    if (decoded && !decoded->isNull()) {
        image_ = *decoded;
        setFixedHeight(heightForWidth(width() > 0 ? width() : width_));
        updateGeometry();
        update();
        co_return;
    }
    const Theme& theme = Theme::of(this);
    failed_ = new QLabel(kFailed, this);
    failed_->setWordWrap(true);
    theme.text.bodyMedium.withColour(theme.mutedText()).applyTo(failed_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(failed_);
    // Qt leaves a child hidden when it is added to a parent already on screen, so it is shown
    // explicitly.
    failed_->show();
    updateGeometry();
}

// While loading this is one theme row. A picture 600 by 300 pixels with a ratio of 2 is 300 wide,
// so a width of 400 gives 150 and a width of 200 gives 100.
int ReportPicture::heightForWidth(int width) const {
    if (failed_) return failed_->heightForWidth(width);
    if (image_.isNull()) return Theme::of(this).metrics.height.row;
    // A picture narrower than the card keeps its own size.
    const double shown = std::min<double>(width, image_.width() / image_.devicePixelRatioF());
    return qRound(shown * image_.height() / image_.width());
}

void ReportPicture::resizeEvent(QResizeEvent* event) {
    // Setting the height causes another resize; the comparison ends that, because the height
    // depends on the width alone.
    QWidget::resizeEvent(event);
    // The layout gives the width; the picture's height follows it.
    if (!image_.isNull() && height() != heightForWidth(width())) setFixedHeight(heightForWidth(width()));
}

QSize ReportPicture::sizeHint() const { return {width_, heightForWidth(width_)}; }

void ReportPicture::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const double ratio = devicePixelRatioF();
    const double wide = std::min<double>(width(), image_.width() / ratio);
    const QRectF box(0, 0, wide, wide * image_.height() / image_.width());
    QPainterPath rounded;
    const double radius = Theme::of(this).metrics.radius.medium;
    rounded.addRoundedRect(box, radius, radius);
    painter.setClipPath(rounded);
    painter.drawImage(box, image_);
}

}  // namespace velto
