/*
 * Asks how to mirror or rotate a video by showing it once per option, each tile already in that
 * option's shape. askShape() builds the options for the question, works out tile sizes that fit
 * side by side, and waits for the dialog. A click on a tile closes the dialog with that tile's
 * ShapeChoice, which becomes the result of the coroutine; the button below answers with a
 * ShapeChoice too.
 */
#include "video_editor_minimal/src/ui/shape_dialog.h"

#include "media/src/media_player.h"
#include "toolkit/src/navigator.h"
#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flush_layouts.h"
#include "ui/src/dialogs/velto_dialog.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

namespace velto {

namespace {

constexpr int tileHeight = 140;
constexpr int tileGap = 12;
// The room the dialog's body has at its widest.
constexpr int bodyWidth = 460 - 48;

struct ShapeOption {
    QString label;
    ShapeChoice choice;
};

// The video of one option with rounded corners, and its label under it.
class ShapeTile : public QAbstractButton {
public:
    ShapeTile(MediaPlayer* player, const ShapeOption& option, QSize video, QWidget* parent) : QAbstractButton(parent) {
        // The line break serves the visible label alone: "Selfie\n(left to right)" is announced as
        // "Selfie (left to right)".
        setAccessibleName(QString(option.label).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        setCursor(Qt::PointingHandCursor);
        QVBoxLayout* column = flushColumn(this, Theme::of(parent).metrics.spacing.s);
        auto* shaped = new ShapedVideo(player, VideoShape{option.choice.mirror, option.choice.turns}, this);
        shaped->setFixedSize(video);
        // The video and the label cover the tile, so both let the mouse through; the click then
        // lands on the button itself.
        shaped->setAttribute(Qt::WA_TransparentForMouseEvents);
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(video)), 12, 12);
        // The mask clips the video widget as a whole, so the corners stay round whatever the
        // widget paints.
        shaped->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
        column->addWidget(shaped, 0, Qt::AlignHCenter);
        auto* label = new QLabel(option.label, this);
        label->setAlignment(Qt::AlignCenter);
        // The words wrap under a narrow tile instead of widening it.
        label->setWordWrap(true);
        // A very narrow video still leaves its words 70 pixels: for one 60 wide the label may be
        // wider than the picture.
        label->setMaximumWidth(std::max(video.width(), tileHeight / 2));
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        const Theme& theme = Theme::of(parent);
        theme.text.labelLarge.withWeight(700).withColour(theme.scheme.onSurface).applyTo(label);
        column->addWidget(label);
    }

protected:
    // QAbstractButton leaves painting to its subclass. The children draw the tile, so just the
    // focus ring is left; the inset of 1 keeps the 2 pixel line inside the widget.
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Theme::of(this).scheme.primary, 2));
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 12, 12);
    }
};

}  // namespace

QCoro::Task<std::optional<ShapeChoice>> askShape(QWidget* context, MediaPlayer* player, ShapeQuestion question,
                                                 ShapeChoice current) {
    using Mirror = VideoEdit::Mirror;
    const bool mirror = question == ShapeQuestion::mirror;
    // Each option changes the property asked about and carries the current value of the other, so
    // mirroring keeps the rotation and rotating keeps the mirror.
    std::vector<ShapeOption> options;
    if (mirror) {
        options = {{QStringLiteral("Selfie\n(left to right)"), {Mirror::selfie, current.turns}},
                   {QStringLiteral("Vertical\n(top to bottom)"), {Mirror::vertical, current.turns}}};
    } else {
        options = {{QStringLiteral("Right\n(90°)"), {current.mirror, 1}},
                   {QStringLiteral("Upside down\n(180°)"), {current.mirror, 2}},
                   {QStringLiteral("Left\n(90°)"), {current.mirror, 3}}};
    }
    const QSize videoSize = player ? player->videoSize() : QSize();
    QPointer<MediaPlayer> shared(player);

    VeltoDialogParts parts;
    parts.title = mirror ? QStringLiteral("Mirror the video") : QStringLiteral("Rotate the video");
    // Narrow windows give the dialog less than its widest body.
    const int room = std::min(bodyWidth, (context ? context->window()->width() : bodyWidth) - 4 * VeltoDialogFrame::edgeMargin);
    // Everything is captured by value, so the builder does not depend on this function's locals
    // when the dialog calls it. The player goes in as a QPointer and reads as null once destroyed.
    parts.content = [options, videoSize, shared, room](QWidget* parent) -> QWidget* {
        auto* row = new QWidget(parent);
        QHBoxLayout* tiles = flushRow(row, tileGap);
        const int count = int(options.size());
        for (const ShapeOption& option : options) {
            const double aspect = VideoShape{option.choice.mirror, option.choice.turns}.aspect(videoSize);
            // 140 high, narrower when the tiles would not fit side by side.
            const double widest = double(room - (count - 1) * tileGap) / count;
            // With the full room of 412 and three tiles, each may be (412 - 24) / 3 = 129.3 wide.
            // A 16:9 option is then 72 high and 128 wide; a 9:16 one fits at the full 140 and is
            // 78 wide.
            const int height = int(std::min<double>(tileHeight, widest / aspect));
            auto* tile = new ShapeTile(shared, option, QSize(int(height * aspect), height), row);
            // Copied for the handler, since `option` refers into the builder's vector, which need
            // not live as long as the tile.
            const ShapeChoice choice = option.choice;
            QObject::connect(tile, &QAbstractButton::clicked, tile,
                             [tile, choice] { Navigator::close(tile, QVariant::fromValue(choice)); });
            tiles->addWidget(tile);
        }
        return row;
    };
    parts.actions = {DialogAction::closing(mirror ? QStringLiteral("No mirror") : QStringLiteral("No rotation"),
                                           DialogButtonKind::text,
                                           QVariant::fromValue(ShapeChoice{Mirror::none, 0}))};
    co_return co_await veltoDialog<ShapeChoice>(context, std::move(parts));
}

}  // namespace velto
