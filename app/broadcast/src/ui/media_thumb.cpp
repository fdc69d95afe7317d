/*
 * Draws a small square for one picture or video. An uncovered picture is handed to a child picture
 * view, and the paint code draws the other three cases: a covered picture, a covered video and an
 * uncovered video. Showing an uncovered local video starts one background read, which stores a
 * frame and then a length, each followed by a repaint, so the square fills in step by step. The
 * length helpers at the end open a player just to measure and turn the result into words.
 */
#include "broadcast/src/ui/media_thumb.h"

#include "media/src/media_hooks.h"
#include "media/src/media_player.h"
#include "media/src/ui/picture_view.h"
#include "toolkit/src/fixed_roles.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/velto_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVBoxLayout>

namespace velto {

namespace {

constexpr double kThumbRadius = 12;
constexpr int kSign = 32;
constexpr int kCameraSign = 14;
constexpr int kLengthSize = 12;

QColor nearBlack() {
    QColor colour = FixedRoles::media.background;
    colour.setAlphaF(0.87);
    return colour;
}

}  // namespace

MediaThumb::MediaThumb(ViewableMedia media, double size, bool covered, QWidget* parent)
    : QWidget(parent), media_(std::move(media)), size_(qRound(size)), covered_(covered) {
    setFixedSize(size_, size_);
    // Only this case gets a child widget, and paintEvent returns early for the same condition, so
    // the two tests must stay in step.
    if (!covered_ && !media_.isVideo) {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        QWidget* picture = viewableImage(media_, {.cacheWidth = 240, .fit = PictureFit::cover}, this);
        column->addWidget(picture);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, size_, size_), kThumbRadius, kThumbRadius);
        // The child paints itself, out of reach of the clip path set in paintEvent, so its corners
        // are rounded with a mask of its own.
        picture->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
    }
}

QSize MediaThumb::sizeHint() const { return {size_, size_}; }

void MediaThumb::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Show events come again whenever the widget is hidden and shown, so the flag keeps the read
    // to one per thumbnail, even when it failed.
    if (!readStarted_ && media_.isVideo && media_.path && !covered_) readVideo();
}

void MediaThumb::readVideo() {
    readStarted_ = true;
    startOwnedTask(this, QStringLiteral("media thumb"), [this, path = *media_.path]() -> QCoro::Task<> {
        if (MediaHooks::hooks.videoFrames) {
            QList<QByteArray> frames;
            try {
                auto framing = guarded(this, MediaHooks::hooks.videoFrames(path, 1, 256));
                frames = co_await framing;
            } catch (const std::exception&) {
                // The dark placeholder stays.
            }
            // Bytes that do not decode leave a null image, which paintEvent treats like no frame
            // at all.
            if (!frames.isEmpty()) {
                frame_ = QImage::fromData(frames.first());
                update();
            }
        }
        // The length is read whether or not a frame was found, so a video without a preview can
        // still show its duration.
        auto measuring = guarded(this, videoLengthOf(path));
        length_ = co_await measuring;
        update();
    });
}

void MediaThumb::paintEvent(QPaintEvent*) {
    if (!covered_ && !media_.isVideo) return;  // the picture view draws itself
    const Theme& theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), kThumbRadius, kThumbRadius);
    painter.setClipPath(rounded);
    const QRect sign((width() - kSign) / 2, (height() - kSign) / 2, kSign, kSign);
    if (covered_ && !media_.isVideo) {
        painter.fillRect(rect(), theme.scheme.primaryContainer.value_or(theme.scheme.primary));
        painter.drawPixmap(sign, VeltoIcons::pixmap(QStringLiteral("photo_camera"), kSign,
                                                    theme.scheme.onPrimaryContainer.value_or(theme.scheme.onPrimary)));
        return;
    }
    painter.fillRect(rect(), nearBlack());
    if (!covered_ && !frame_.isNull()) {
        // Expanding fills the square and lets the longer side overflow: a 320x240 frame in a 60
        // pixel square becomes 80x60 and is drawn at x = -10, with the clip path cutting both
        // ends.
        const QImage cover = frame_.scaled(size(), Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        painter.drawImage(QPoint((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover);
    }
    const QColor ink = FixedRoles::media.ink;
    painter.drawPixmap(sign, VeltoIcons::pixmap(QStringLiteral("play_circle"), kSign, ink));
    if (covered_) return;
    const int left = theme.metrics.spacing.xs;
    const int bottom = height() - 3;
    painter.drawPixmap(QRect(left, bottom - kCameraSign, kCameraSign, kCameraSign),
                       VeltoIcons::pixmap(QStringLiteral("videocam"), kCameraSign, ink));
    if (length_) {
        QFont font = painter.font();
        font.setPixelSize(kLengthSize);
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRect(left + kCameraSign + theme.metrics.spacing.xxs, bottom - kCameraSign,
                               width(), kCameraSign),
                         Qt::AlignLeft | Qt::AlignVCenter, *length_);
    }
}

QString videoLengthWords(qint64 milliseconds) {
    // Part seconds are dropped and minutes never roll over into hours: 7999 gives 0:07 and 3600000
    // gives 60:00.
    const qint64 seconds = milliseconds / 1000;
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QCoro::Task<std::optional<QString>> videoLengthOf(QString path) {
    // The player goes when this ends, whichever way, once back in the loop: an open that fails
    // ends inside the player's own error signal.
    const auto later = [](MediaPlayer* done) {
        if (done) done->deleteLater();
    };
    std::unique_ptr<MediaPlayer, decltype(later)> player(MediaPlayer::create().release(), later);
    try {
        auto opening = player->open({.address = path, .kind = MediaSource::Kind::localFile});
        co_await opening;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
    // The player counts in microseconds and the words take milliseconds, hence the division by
    // 1000 below.
    const qint64 microseconds = player->length().count();
    if (microseconds <= 0) co_return std::nullopt;
    co_return videoLengthWords(microseconds / 1000);
}

}  // namespace velto
