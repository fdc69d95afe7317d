/*
 * Paints the video or still with its photo layers in one pass, reading the project by reference
 * and asking for the playhead at paint time, so whoever changes either has to call for a repaint.
 * Pictures load on demand: a paint that finds one missing starts its decoding and goes on without
 * it, and the finished decoding repaints. The crop controls are child widgets above the painting.
 * Their visibility also decides the area the picture is fitted into, so the painted picture and
 * the overlay's frame take their place from the same rectangle.
 */
#include "video_editor_advanced/src/ui/media_edit_preview.h"

#include "media/src/media_player.h"
#include "media/src/picture_decoding.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/owned_task.h"
#include "ui/src/controls/velto_form_controls.h"
#include "ui/src/velto_icons.h"
#include "video_editor_advanced/src/ui/crop_overlay.h"
#include "video_editor_advanced/src/ui/media_edit_colours.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <algorithm>

namespace velto {

namespace {

constexpr int placeholderIcon = 48;
constexpr double defaultAspect = 16.0 / 9.0;
// The largest picture the preview draws, in device pixels.
constexpr QSize pictureBox(1920, 1080);

// The largest centred rectangle with the picture's proportions, enlarging small pictures too. It
// is relative to the area's own corner, so callers translate it. A 1920x1080 picture in 400x300
// becomes 400x225 with its top at 37.
QRect fitted(QSize picture, QSize area) {
    const QSize size = picture.scaled(area, Qt::KeepAspectRatio);
    return QRect(QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2), size);
}

}  // namespace

std::vector<EditTrack> layersAt(const EditProject& project, double playhead) {
    std::vector<EditTrack> showing;
    for (const EditTrack& photo : project.overlays) {
        if (photo.start <= playhead && playhead < photo.end()) showing.push_back(photo);
    }
    // A stable sort keeps photos of one layer in project order, so where two of them overlap the
    // later entry is drawn on top.
    std::stable_sort(showing.begin(), showing.end(), [](const EditTrack& a, const EditTrack& b) { return a.layer < b.layer; });
    return showing;
}

MediaEditPreview::MediaEditPreview(const EditProject& project, std::function<double()> playhead, QWidget* parent)
    : QWidget(parent), project_(project), playhead_(std::move(playhead)) {
    setAccessibleName(QStringLiteral("Preview"));
    overlay_ = new CropOverlay({}, defaultAspect, [this](EditCrop edit) { emit cropChanged(edit); }, this);
    cropBar_ = new QWidget(this);
    cropBar_->setAttribute(Qt::WA_StyledBackground);
    const QColor dim = mediaEditColours::dimmed();
    cropBar_->setObjectName(QStringLiteral("cropBar"));
    // The id selector keeps the fill on the bar itself; a rule without it would cascade to the
    // buttons inside.
    cropBar_->setStyleSheet(QStringLiteral("#cropBar { background: rgba(%1, %2, %3, %4); }")
                                .arg(dim.red())
                                .arg(dim.green())
                                .arg(dim.blue())
                                .arg(dim.alpha()));
    const Theme& theme = Theme::of(parent);
    const Spacing& space = theme.metrics.spacing;
    auto* line = new QHBoxLayout(cropBar_);
    line->setContentsMargins(space.s, 0, 0, 0);
    line->setSpacing(0);
    line->addStretch(1);
    auto* reset = new QPushButton(QStringLiteral("Reset"), cropBar_);
    reset->setFlat(true);
    const QColor soft = mediaEditColours::softMark();
    reset->setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; color: rgba(%1, %2, %3, %4); "
                                        "padding: %5px; }")
                             .arg(soft.red())
                             .arg(soft.green())
                             .arg(soft.blue())
                             .arg(soft.alpha())
                             .arg(space.s));
    connect(reset, &QPushButton::clicked, this, &MediaEditPreview::cropReset);
    line->addWidget(reset);
    auto* done = new VeltoBarConfirm({.onPressed = [this] { emit cropDone(); }, .padding = QMargins(0, 0, space.s, 0)}, cropBar_);
    line->addWidget(done);
    overlay_->hide();
    cropBar_->hide();
}

void MediaEditPreview::setPlayer(MediaPlayer* player) {
    // Held through a QPointer and not owned: when the player is destroyed it turns null, and the
    // checks here fall back to the placeholder and the default aspect.
    player_ = player;
    update();
}

double MediaEditPreview::aspect() const {
    const QSize size = player_ ? player_->videoSize() : QSize();
    // isEmpty covers a zero width or height, so the division cannot be by zero before the player
    // knows its size. A 1080x1920 video gives 0.5625.
    return size.isEmpty() ? defaultAspect : double(size.width()) / size.height();
}

void MediaEditPreview::showCrop(bool on, const EditCrop& edit) {
    const bool overlaid = on && project_.video && !project_.video->isStill && player_;
    if (overlaid) {
        overlay_->setAspect(aspect());
        overlay_->setCrop(edit);
    }
    overlay_->setVisible(overlaid);
    cropBar_->setVisible(overlaid);
    // Placed after setVisible, because pictureArea asks whether the overlay is visible; placed
    // earlier, the overlay would be given the whole widget as its picture area.
    if (overlaid) placeCrop();
    update();
}

void MediaEditPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeCrop();
}

void MediaEditPreview::placeCrop() {
    const int bar = cropBar_->sizeHint().height();
    // The overlay spans the whole widget, not just the picture, so handles reaching past the
    // picture's edge still lie inside it. The bar overlaps its lower part and has to be raised to
    // be seen and clicked.
    overlay_->setGeometry(rect());
    overlay_->setPictureArea(pictureArea());
    cropBar_->setGeometry(0, height() - bar, width(), bar);
    cropBar_->raise();
}

QRect MediaEditPreview::pictureArea() const {
    // In crop mode the picture stands above the bar with room for the corner handles, so every
    // corner stays within reach.
    if (!overlay_->isVisible()) return rect();
    // With a handle of 24 and a bar 40 high, a 400x260 widget would leave 376x196 starting at (12,
    // 12).
    const int half = crop::handleSize / 2;
    return rect().adjusted(half, half, -half, -cropBar_->sizeHint().height() - half);
}

const QImage* MediaEditPreview::picture(const QString& path) {
    const auto found = pictures_.find(path);
    if (found != pictures_.end()) return &found->second;
    // The insertion succeeds once per path while a decoding runs, so repeated paints do not start
    // a second one. The returned pointers lead into a std::map, whose entries stay put when others
    // are added.
    if (decoding_.insert(path).second) {
        // Decoded off the UI loop, at no more than the preview can show; drawn once it is in.
        startOwnedTask(this, QStringLiteral("media edit preview"), [this, path]() -> QCoro::Task<> {
            auto decoding = guarded(this, decodePictureFile(path, {.box = pictureBox}));
            const std::optional<QImage> decoded = co_await decoding;
            decoding_.erase(path);
            // A failed decoding is stored as a null picture, so the path counts as read and is not
            // tried again with every paint. There is no suspension between the erase and this
            // line, so no paint finds the path in neither container.
            pictures_[path] = decoded.value_or(QImage());
            update();
        });
    }
    return nullptr;
}

QString MediaEditPreview::placeholderLine() const {
    if (project_.video && project_.video->isStill) return {};
    if (project_.video && player_) return {};
    if (project_.video) return QStringLiteral("No preview picture on this device; saving still works.");
    return project_.audio.empty() ? QStringLiteral("Nothing loaded") : QStringLiteral("Sound only");
}

void MediaEditPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), mediaEditColours::backdrop());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // An empty line guarantees that the project has a video and that it is a still or has a
    // player. The code below the early return dereferences both on the strength of that, so a new
    // case in placeholderLine has to keep the guarantee.
    const QString line = placeholderLine();
    if (!line.isEmpty()) {
        const QPixmap icon = VeltoIcons::pixmap(project_.video ? QStringLiteral("movie") : QStringLiteral("graphic_eq"),
                                                placeholderIcon, mediaEditColours::faintMark());
        const int gap = Theme::of(this).metrics.spacing.s;
        const QFontMetrics metrics(font());
        const int textHeight = metrics.height();
        const int top = (height() - placeholderIcon - gap - textHeight) / 2;
        painter.drawPixmap((width() - placeholderIcon) / 2, top, icon);
        painter.setPen(mediaEditColours::faintMark());
        painter.drawText(QRect(0, top + placeholderIcon + gap, width(), textHeight), Qt::AlignCenter, line);
        return;
    }
    QImage shown;
    QRect box;
    const QRect area = pictureArea();
    if (project_.video->isStill) {
        const QImage* still = picture(project_.video->path);
        if (!still) return;  // still being read
        shown = *still;
        if (shown.isNull()) {
            const QPixmap broken = VeltoIcons::pixmap(QStringLiteral("broken_image"), placeholderIcon, mediaEditColours::faintMark());
            painter.drawPixmap((width() - placeholderIcon) / 2, (height() - placeholderIcon) / 2, broken);
            return;
        }
        box = fitted(shown.size(), area.size()).translated(area.topLeft());
    } else {
        shown = player_->frame();
        const QSize videoSize = player_->videoSize();
        // The player's video size sets the box and the frame is stretched into it; the frame's own
        // size serves until the player reports one. Without a frame nothing is drawn here, but the
        // box still places the layers.
        box = fitted(videoSize.isEmpty() ? shown.size() : videoSize, area.size()).translated(area.topLeft());
    }
    if (!shown.isNull()) {
        painter.setOpacity(std::clamp(project_.video->opacity, 0.0, 1.0));
        painter.drawImage(box, shown);
    }
    for (const EditTrack& photo : layersAt(project_, playhead_())) {
        const QImage* layer = picture(photo.path);
        // A layer that is still being read or cannot be read is skipped, so it does not hold back
        // the others.
        if (!layer || layer->isNull()) continue;
        painter.setOpacity(std::clamp(photo.opacity, 0.0, 1.0));
        // Layers are fitted into the picture's box rather than the widget, so they keep their
        // place relative to the video when the preview changes size.
        painter.drawImage(fitted(layer->size(), box.size()).translated(box.topLeft()), *layer);
    }
}

}  // namespace velto
