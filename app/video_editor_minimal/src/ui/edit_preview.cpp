/*
 * Stacks the video, the word overlays and a play button on one fitted rectangle and reports taps.
 * It reads the player's state but does not start or pause it: the button and a tap on the picture
 * both emit toggled(), and the owner acts on that. An edit, a resize and the player's changed
 * signal each lead to place(), which keeps the layers aligned.
 */
#include "video_editor_minimal/src/ui/edit_preview.h"

#include "video_editor_minimal/src/ui/video_edit_colours.h"
#include "media/src/media_player.h"
#include "ui/src/velto_icons.h"

#include <QMouseEvent>
#include <QToolButton>

namespace velto {

EditPreview::EditPreview(MediaPlayer* player, QWidget* parent)
    : QWidget(parent), player_(player), video_(new ShapedVideo(player, {}, this)), words_(new WordsLayer(this)),
      play_(new QToolButton(this)) {
    setMinimumHeight(120);
    setCursor(Qt::PointingHandCursor);
    play_->setFixedSize(64, 64);
    play_->setIconSize(QSize(40, 40));
    play_->setIcon(VeltoIcons::pixmap(QStringLiteral("play_arrow"), 40, videoEditColours::mark()));
    play_->setAccessibleName(QStringLiteral("Play"));
    play_->setToolTip(QStringLiteral("Play"));
    play_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 32px; }")
                             .arg(videoEditColours::dimmed().name(QColor::HexArgb)));
    connect(play_, &QToolButton::clicked, this, &EditPreview::toggled);
    connect(player, &MediaPlayer::changed, this, [this] {
        play_->setVisible(player_ && !player_->isPlaying());
        place();
    });
    // Sets the first state by hand, as changed has not reached this widget yet.
    play_->setVisible(!player->isPlaying());
}

QRect EditPreview::viewRect() const { return fitted(QRectF(rect()), video_->aspect()).toAlignedRect(); }

void EditPreview::showEdit(const VideoEdit& edit) {
    video_->setShape(VideoShape{edit.mirror, edit.turns, edit.crop});
    words_->setCaptions(edit.captions);
    // Must come after setShape(), because the rectangle is fitted to the aspect of the new shape.
    place();
}

void EditPreview::place() {
    const QRect view = viewRect();
    if (video_->geometry() != view) video_->setGeometry(view);
    if (words_->geometry() != view) words_->setGeometry(view);
    play_->move(view.center() - QPoint(play_->width() / 2, play_->height() / 2));
    // Keeps the button above the video and the words, so that it stays visible and gets its own
    // clicks.
    play_->raise();
}

void EditPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void EditPreview::mouseReleaseEvent(QMouseEvent* event) {
    // Tests the picture and not the whole widget, so a release on the empty bars beside it does
    // nothing.
    if (event->button() == Qt::LeftButton && viewRect().contains(event->position().toPoint())) emit toggled();
}

}  // namespace velto
