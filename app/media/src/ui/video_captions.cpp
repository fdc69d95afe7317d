/*
 * Draws the caption for the player's current position over the video, and offers a button that
 * switches captions on and off. The switch is one value shared through InlineVideo, so overlays
 * and buttons all follow it by listening for its change. The overlay stores no current cue: each
 * repaint looks it up again from the position.
 */
#include "media/src/ui/video_captions.h"

#include "media/src/media_player.h"
#include "media/src/player_texts.h"
#include "media/src/ui/inline_video.h"
#include "toolkit/src/fixed_roles.h"
#include "ui/src/velto_icons.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QTextLayout>
#include <QToolButton>

namespace velto {

namespace {
constexpr int maxLines = 3;
}

VideoCaptionsOverlay::VideoCaptionsOverlay(MediaPlayer* player, QList<TimedWords> cues, QWidget* parent)
    : QWidget(parent), player_(player), cues_(std::move(cues)) {
    // Clicks and drags pass through to whatever lies under the captions.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (player_) connect(player_, &MediaPlayer::changed, this, qOverload<>(&QWidget::update));
    connect(&InlineVideo::showCaptions(), &Listenable::changed, this, qOverload<>(&QWidget::update));
}

QString VideoCaptionsOverlay::shownText() const {
    // An empty text, also given between cues, makes paintEvent draw nothing, not even the
    // backdrop.
    if (!InlineVideo::showCaptions().value() || !player_) return {};
    const std::optional<TimedWords> cue = captionAt(cues_, player_->position());
    return cue ? cue->text() : QString();
}

void VideoCaptionsOverlay::paintEvent(QPaintEvent*) {
    const QString text = shownText();
    if (text.isEmpty()) return;
    QFont font = this->font();
    // The text grows with the video inside fixed limits: 400 wide gives 20 pixels, 160 gives 11
    // instead of 8, and 640 gives 24 instead of 32.
    font.setPixelSize(std::clamp(width() / 20, 11, 24));
    font.setWeight(QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const double lineHeight = font.pixelSize() * 1.2;
    const double maxWidth = width() * 0.9;

    // Lay the text out in at most three lines, the last cut with "…".
    QStringList lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the line's text range is read, since setting it is what
        // wraps the line.
        line.setLineWidth(maxWidth);
        if (lines.size() == maxLines - 1) {
            // The last allowed line takes all the remaining text, not just its own share, so the
            // ellipsis appears exactly when something is left over.
            lines << metrics.elidedText(text.mid(line.textStart()), Qt::ElideRight, maxWidth);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    double widest = 0;
    // The backdrop hugs the widest line rather than the full width allowed.
    for (const QString& line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));

    const double boxHeight = lines.size() * lineHeight + 8;
    // The gap below is 5 percent of the height plus 4. At 300 high the box ends at 281, and two
    // lines of 24 plus 8 of padding make it start at 225.
    const double bottom = height() - (height() * 0.05 + 4);
    const QRectF box((width() - widest) / 2 - 8, bottom - boxHeight, widest + 16, boxHeight);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const MediaSurface& media = FixedRoles::media;
    painter.setBrush(media.captionBackdrop);
    painter.drawRoundedRect(box, 6, 6);
    painter.setPen(media.ink);
    painter.setFont(font);
    for (int i = 0; i < lines.size(); ++i) {
        const QRectF row(box.left(), box.top() + 4 + i * lineHeight, box.width(), lineHeight);
        painter.drawText(row, Qt::AlignCenter, lines[i]);
    }
}

CaptionsButton::CaptionsButton(QWidget* parent) : QWidget(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new QToolButton(this);
    button_->setFixedSize(32, 32);
    button_->setIconSize(QSize(20, 20));
    button_->setCursor(Qt::PointingHandCursor);
    button_->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 16px; }")
                               .arg(FixedRoles::media.buttonBackdrop.name(QColor::HexArgb)));
    layout->addWidget(button_);
    // A click just flips the shared value; the icon follows through the change signal, as it does
    // when another button flips it.
    connect(button_, &QToolButton::clicked, this,
            [] { InlineVideo::showCaptions().setValue(!InlineVideo::showCaptions().value()); });
    connect(&InlineVideo::showCaptions(), &Listenable::changed, this, &CaptionsButton::redraw);
    // No change has been signalled yet, so the first icon and name are set by hand.
    redraw();
}

void CaptionsButton::redraw() {
    const bool on = InlineVideo::showCaptions().value();
    const QString name = on ? QStringLiteral("Hide captions") : QStringLiteral("Show captions");
    button_->setIcon(QIcon(VeltoIcons::pixmap(on ? QStringLiteral("closed_caption") : QStringLiteral("closed_caption_disabled"), 20, FixedRoles::media.ink)));
    button_->setToolTip(name);
    button_->setAccessibleName(name);
}

}  // namespace velto
