/*
 * Shows word overlays as buttons over the picture and turns mouse and key input into new places
 * for them. A chip reports its movement in pixels; the layer divides that by its own size, adds it
 * to the stored caption's place, clamps it and emits the result without storing it. The new place
 * shows once the owner hands it back through setCaptions. Places are fractions of the view, so the
 * same captions fit the layer at any size, and a chip must be placed before it is painted.
 */
#include "video_editor_minimal/src/ui/words_layer.h"

#include "video_editor_minimal/src/ui/video_edit_colours.h"
#include "ui/src/overlays/overlay_text_sheet.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace velto {

namespace {

constexpr int across = 8;
constexpr int down = 4;
constexpr double corner = 8;
constexpr double dragStart = 4;

QColor inkOf(const VideoEdit::Caption& caption) {
    // A boxed caption spends its colour on the box, so its words need a second colour that goes
    // with it.
    const QColor colour = QColor::fromRgba(caption.colour);
    return caption.boxed ? TextChoice::onColor(colour) : colour;
}

}  // namespace

WordChip::WordChip(VideoEdit::Caption caption, QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::OpenHandCursor);
    setCaption(std::move(caption));
}

void WordChip::setCaption(VideoEdit::Caption caption) {
    caption_ = std::move(caption);
    setText(caption_.text);
    setAccessibleName(caption_.text);
    update();
}

QFont WordChip::wordsFont(QSize view) const {
    QFont font = this->font();
    font.setWeight(QFont::Bold);
    // A 360 by 640 view at size 1 gives 0.06 * 360 = 21.6, so 22 pixels. The floor of 1 is there
    // because Qt refuses a pixel size of zero.
    font.setPixelSize(std::max(1, int(std::lround(0.06 * std::min(view.width(), view.height()) * caption_.size))));
    return font;
}

void WordChip::place(QSize view) {
    view_ = view;
    const QFontMetricsF metrics(wordsFont(view));
    // A view 360 wide leaves 0.9 * 360 - 16 = 308 pixels for a line. The huge height below lets
    // the text wrap into as many lines as it needs.
    const double widest = std::max(1.0, 0.9 * view.width() - 2 * across);
    const QRectF text = metrics.boundingRect(QRectF(0, 0, widest, 1e6), Qt::AlignCenter | Qt::TextWordWrap, caption_.text);
    const QSize chip(int(std::ceil(text.width())) + 2 * across, int(std::ceil(text.height())) + 2 * down);
    resize(chip);
    // The caption's place is the chip's centre: x 0.5 in a view 360 wide puts a chip of 100 at 180
    // - 50 = 130. At 0 or 1 half of the chip lies outside the view.
    move(int(std::lround(caption_.x * view.width() - chip.width() / 2.0)),
         int(std::lround(caption_.y * view.height() - chip.height() / 2.0)));
}

void WordChip::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QRectF box = rect();
    const QRectF words = box.adjusted(across, down, -across, -down);
    p.setFont(wordsFont(view_));
    const int flags = Qt::AlignCenter | Qt::TextWordWrap;
    if (caption_.boxed) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(caption_.colour));
        p.drawRoundedRect(box, corner, corner);
    } else {
        // A soft black shadow: the words a few times around their place, faint.
        for (const QPointF& shift : {QPointF(1, 1), QPointF(-1, 1), QPointF(1, -1), QPointF(-1, -1), QPointF(0, 2)}) {
            p.setPen(videoEditColours::wordsShadow());
            p.drawText(words.translated(shift), flags, caption_.text);
        }
    }
    p.setPen(inkOf(caption_));
    p.drawText(words, flags, caption_.text);
    if (hasFocus()) {
        // The pen is 2 wide and centred on its outline, so the inset of 1 keeps the whole line
        // inside the chip.
        p.setPen(QPen(videoEditColours::markWithAlpha(200), 2, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(1, 1, -1, -1), corner, corner);
    }
}

void WordChip::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled() || event->button() != Qt::LeftButton) return;
    // A set pressedAt_ marks a press in progress; moves and releases without one are ignored.
    // Global positions are used because the chip itself moves during a drag, which would distort
    // local ones.
    pressedAt_ = event->globalPosition();
    dragging_ = false;
    setDown(true);
}

void WordChip::mouseMoveEvent(QMouseEvent* event) {
    if (!pressedAt_) return;
    const QPointF by = event->globalPosition() - *pressedAt_;
    // Until the pointer has gone 4 pixels, pressedAt_ stays at the press, so the first step
    // carries the whole distance. After that each step counts from the previous one.
    if (!dragging_ && std::hypot(by.x(), by.y()) < dragStart) return;
    dragging_ = true;
    pressedAt_ = event->globalPosition();
    emit dragged(by);
}

void WordChip::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressedAt_) return;
    pressedAt_.reset();
    setDown(false);
    // A drag ends in dropped and never also in clicked. Without a drag, only a release inside the
    // chip counts as a tap.
    if (dragging_) {
        dragging_ = false;
        emit dropped();
    } else if (rect().contains(event->position().toPoint())) {
        emit clicked();
    }
}

void WordChip::keyPressEvent(QKeyEvent* event) {
    const QPointF step(0.01 * view_.width(), 0.01 * view_.height());
    QPointF by;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: emit clicked(); return;
    case Qt::Key_Left: by = QPointF(-step.x(), 0); break;
    case Qt::Key_Right: by = QPointF(step.x(), 0); break;
    case Qt::Key_Up: by = QPointF(0, -step.y()); break;
    case Qt::Key_Down: by = QPointF(0, step.y()); break;
    default: QAbstractButton::keyPressEvent(event); return;
    }
    // An arrow press is a complete drag, so it is reported and finished the same way as one made
    // with the mouse.
    emit dragged(by);
    emit dropped();
}

WordsLayer::WordsLayer(QWidget* parent) : QWidget(parent) {}

void WordsLayer::setCaptions(const std::vector<VideoEdit::Caption>& captions) {
    captions_ = captions;
    // The same overlays changed (a drag, an edit): the chips stay, so a drag goes on.
    if (captions_.size() == chips_.size()) {
        for (size_t i = 0; i < chips_.size(); ++i) {
            chips_[i]->setCaption(captions_[i]);
            chips_[i]->place(size());
        }
        return;
    }
    // Each chip's connections hold its index, so a changed count rebuilds them all. Deletion is
    // deferred because this call may come from within a signal of one of these chips.
    for (WordChip* chip : chips_) {
        chip->hide();
        chip->setParent(nullptr);
        chip->deleteLater();
    }
    chips_.clear();
    for (int i = 0; i < int(captions_.size()); ++i) {
        auto* chip = new WordChip(captions_[i], this);
        chip->setEnabled(isEnabled());
        chip->place(size());
        chip->show();
        connect(chip, &WordChip::clicked, this, [this, i] { emit tapped(i); });
        connect(chip, &WordChip::dragged, this, [this, i](QPointF by) {
            const VideoEdit::Caption& caption = captions_[size_t(i)];
            // With a width of 360, a step of 36 pixels takes x from 0.5 to 0.6. The place is
            // worked out before the signal, as a slot that calls setCaptions replaces captions_.
            const QPointF to(std::clamp(caption.x + by.x() / std::max(1, width()), 0.0, 1.0),
                             std::clamp(caption.y + by.y() / std::max(1, height()), 0.0, 1.0));
            emit moved(i, to);
        });
        connect(chip, &WordChip::dropped, this, [this, i] { emit released(i); });
        chips_.push_back(chip);
    }
}

void WordsLayer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    for (WordChip* chip : chips_) chip->place(size());
}

QImage WordsLayer::picture(double ratio) const {
    QImage image((QSizeF(size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return image;
    image.fill(Qt::transparent);
    // The ratio lets the chips be drawn in layer coordinates: a layer of 360 by 200 at ratio 3
    // fills 1080 by 600 pixels.
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    for (WordChip* chip : chips_) {
        // Focus marks are the member's, not the video's.
        const bool focus = chip->hasFocus();
        if (focus) chip->clearFocus();
        // Without the window background flag, the area around the words stays transparent.
        chip->render(&painter, chip->pos(), QRegion(), QWidget::DrawChildren);
        if (focus) chip->setFocus();
    }
    return image;
}

}  // namespace velto
