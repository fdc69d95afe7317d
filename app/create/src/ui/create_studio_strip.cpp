/*
 * Shows the post's clips as a scrolling row of tiles and turns clicks, long-press drags and keys
 * into requests. Nothing is reordered or selected here: the strip emits selectTapped or moveAsked,
 * and the tiles change only when present is called with new clips. Tiles belong to positions, not
 * to clips, so a tile is reused for whatever clip now stands at its index. A drag begins once the
 * press has lasted the platform's hold time, and the release point is turned into an index by
 * dropIndex.
 */
#include "create/src/ui/create_studio_strip.h"

#include "create/src/create_helpers.h"
#include "create/src/create_studio_rows.h"
#include "create/src/ui/create_clip_sheets.h"
#include "create/src/ui/create_hooks.h"
#include "toolkit/src/theme.h"
#include "toolkit_core/src/timers.h"
#include "ui/src/controls/velto_row_mark.h"
#include "ui/src/velto_icons.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStyleHints>
#include <QToolButton>

namespace velto {

namespace {

constexpr int stripHeight = 96;
constexpr int border = 3;
constexpr int lengthHeight = 16;
constexpr int gap = 6;
constexpr int busySize = 18;
constexpr int glyphSize = 24;

}  // namespace

CreateStudioTile::CreateStudioTile(QWidget* parent) : QAbstractButton(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

// Takes a copy of the clip, so painting and the strip's handlers can read it later without the
// project's list.
void CreateStudioTile::present(const CreateClip& clip, const QString& folder, int index, int count, bool selected) {
    clip_ = clip;
    index_ = index;
    selected_ = selected;
    setAccessibleName(createTileName(clip, index, count));
    const QString path = clip.kind == ClipKind::text ? QString() : createPath(folder, clip.file);
    // The thumbnail is kept while the path is the same, so a redraw does not load it again. A
    // missing one is asked for again on each call. A text clip has an empty path, which removes
    // the thumbnail left by an earlier clip.
    if (path != thumbPath_ || (!path.isEmpty() && !thumb_)) {
        if (thumb_) thumb_->deleteLater();
        thumb_ = nullptr;
        thumbPath_ = path;
        if (!path.isEmpty() && CreateHooks::hooks.thumbnail) {
            // Inside the selection frame; the tile keeps its clicks, drags and name.
            thumb_ = CreateHooks::hooks.thumbnail(path, clip.kind == ClipKind::video, side - 2 * border, this);
            if (thumb_) {
                // Without this the thumbnail, lying over nearly the whole picture, would take the
                // presses meant for the tile.
                thumb_->setAttribute(Qt::WA_TransparentForMouseEvents);
                thumb_->setFocusPolicy(Qt::NoFocus);
                thumb_->setGeometry(border, border, side - 2 * border, side - 2 * border);
                thumb_->show();
            }
        }
    }
    update();
}

QSize CreateStudioTile::sizeHint() const { return {side, side + lengthHeight}; }

void CreateStudioTile::paintEvent(QPaintEvent*) {
    const Theme& theme = Theme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box(0, 0, side, side);
    QPainterPath rounded;
    rounded.addRoundedRect(box.adjusted(border, border, -border, -border), 6, 6);
    if (clip_.kind == ClipKind::text) {
        painter.fillPath(rounded, clip_.backgroundColour());
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        painter.setPen(clip_.wordsColour());
        const QRectF inner = box.adjusted(border + 4, border + 4, -border - 4, -border - 4);
        const QFontMetricsF metrics(font);
        // At most three lines; the last one is cut with an ellipsis.
        const QString words = createTileWords(clip_);
        QStringList lines;
        QString line;
        // Fills each line with as many words as fit. A single word wider than the tile still gets
        // a line of its own, since an empty line takes any word, and is shortened further down.
        for (const QString& word : words.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            const QString wider = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            if (metrics.horizontalAdvance(wider) <= inner.width() || line.isEmpty()) {
                line = wider;
                continue;
            }
            lines << line;
            line = word;
        }
        if (!line.isEmpty()) lines << line;
        if (lines.size() > 3) {
            lines = lines.mid(0, 3);
            // With five lines the third gets the mark and the last two are dropped. The mark may
            // make that line too wide, so the shortening comes after it.
            lines[2] += QStringLiteral(" …");
        }
        for (QString& each : lines) each = metrics.elidedText(each, Qt::ElideRight, inner.width());
        painter.drawText(inner, Qt::AlignCenter, lines.join(QLatin1Char('\n')));
    } else {
        painter.fillPath(rounded, theme.scheme.surfaceContainerHighest.value_or(theme.scheme.outline));
        const QRectF icon(box.center().x() - glyphSize / 2.0, box.center().y() - glyphSize / 2.0, glyphSize, glyphSize);
        VeltoIcons::paint(painter, icon, clip_.kind == ClipKind::video ? QStringLiteral("movie") : QStringLiteral("image"),
                          theme.mutedText());
    }
    if (selected_ || hasFocus()) {
        QPen frame(selected_ ? theme.scheme.primary : theme.mutedText(), selected_ ? border : 1);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so moving the path in by half the border keeps a stroke of
        // 3 within the 3 pixels left free around the thumbnail. Further in, the thumbnail would
        // cover it.
        painter.drawRoundedRect(box.adjusted(border / 2.0, border / 2.0, -border / 2.0, -border / 2.0), 7, 7);
    }
    QFont small = painter.font();
    small.setPixelSize(11);
    painter.setFont(small);
    painter.setPen(theme.mutedText());
    painter.drawText(QRectF(0, side, side, lengthHeight), Qt::AlignCenter, createSecondsText(clip_.length()));
}

// Ctrl with an arrow asks for a move by one place and keeps the key from the base class, which
// would use arrows to move the focus. Enter is made to click like Space.
void CreateStudioTile::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers().testFlag(Qt::ControlModifier);
    if (ctrl && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
        emit moveKeyPressed(event->key() == Qt::Key_Left ? -1 : 1);
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

// The base class sees the press first, so a short one stays an ordinary click. When the hold time
// passes, the press becomes a drag and the button is raised to show it.
void CreateStudioTile::mousePressEvent(QMouseEvent* event) {
    QAbstractButton::mousePressEvent(event);
    dragging_ = false;
    const auto holdTime = std::chrono::milliseconds(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    hold_ = std::make_shared<Timer>(Timer::singleShot(holdTime, [this] {
        dragging_ = true;
        setDown(false);
    }));
}

void CreateStudioTile::mouseReleaseEvent(QMouseEvent* event) {
    // The timer goes first, so a release before the hold time cannot turn into a drag afterwards.
    hold_.reset();
    if (!dragging_) {
        QAbstractButton::mouseReleaseEvent(event);
        return;
    }
    dragging_ = false;
    // Moving the mouse over the button can press it again in the base class, so it is raised once
    // more. The release is not passed on, as that could count as a click and select the clip.
    setDown(false);
    // Given in the row's coordinates, the same ones dropIndex reads from the tiles' geometry.
    emit dropped(mapToParent(event->position().toPoint()).x());
}

CreateStudioStrip::CreateStudioStrip(QWidget* parent) : QWidget(parent) {
    setFixedHeight(stripHeight);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->viewport()->setAutoFillBackground(false);
    row_ = new QWidget(scroll);
    row_->setAutoFillBackground(false);
    rowLayout_ = new QHBoxLayout(row_);
    const Spacing& spacing = Theme::of(this).metrics.spacing;
    rowLayout_->setContentsMargins(spacing.s, spacing.xs, spacing.s, spacing.xs);
    rowLayout_->setSpacing(gap);
    const Theme& theme = Theme::of(this);
    add_ = new QToolButton(row_);
    add_->setAutoRaise(true);
    add_->setIcon(VeltoIcons::pixmap(QStringLiteral("add"), glyphSize, theme.scheme.primary));
    add_->setIconSize(QSize(glyphSize, glyphSize));
    add_->setFixedSize(CreateStudioTile::side, CreateStudioTile::side);
    add_->setToolTip(QStringLiteral("Add"));
    add_->setAccessibleName(QStringLiteral("Add"));
    connect(add_, &QToolButton::clicked, this, &CreateStudioStrip::addTapped);
    busy_ = veltoBusyDot(busySize, theme.scheme.primary, row_);
    busy_->setAccessibleName(QStringLiteral("Adding"));
    busy_->hide();
    rowLayout_->addWidget(add_);
    rowLayout_->addWidget(busy_);
    // The stretch takes the spare width, so a short row stays at the left. Tiles are later
    // inserted before the add button, which keeps the order tiles, add, busy dot, stretch.
    rowLayout_->addStretch(1);
    scroll->setWidget(row_);
    outer->addWidget(scroll);
}

// Matches the number of tiles to the clips, then refreshes each one in place, which keeps
// thumbnails whose path did not change.
void CreateStudioStrip::present(const std::vector<CreateClip>& clips, const QString& folder, const std::optional<QString>& selected,
                                bool adding) {
    while (tiles_.size() > clips.size()) {
        // Deleted later, because the call may come from a signal of this very tile. Until then it
        // is hidden, so it leaves the row at once.
        tiles_.back()->deleteLater();
        tiles_.back()->hide();
        tiles_.pop_back();
    }
    while (tiles_.size() < clips.size()) {
        auto* tile = new CreateStudioTile(row_);
        rowLayout_->insertWidget(int(tiles_.size()), tile);
        // The handlers read the clip and index when they fire, not when they are connected, as the
        // tile may show another clip by then.
        connect(tile, &QAbstractButton::clicked, this, [this, tile] { emit selectTapped(tile->clip().id); });
        connect(tile, &CreateStudioTile::dropped, this, [this, tile](int x) { emit moveAsked(tile->index(), dropIndex(*tile, x)); });
        // The target is not limited here: Ctrl and Left on the first tile asks for -1, and Ctrl
        // and Right on the last asks for the number of clips.
        connect(tile, &CreateStudioTile::moveKeyPressed, this,
                [this, tile](int step) { emit moveAsked(tile->index(), tile->index() + step); });
        tiles_.push_back(tile);
    }
    for (int i = 0; i < int(clips.size()); ++i) {
        // With nothing selected the comparison is false for each clip, so no tile is marked.
        tiles_[i]->present(clips[i], folder, i, int(clips.size()), selected == clips[i].id);
        tiles_[i]->show();
    }
    add_->setVisible(!adding);
    busy_->setVisible(adding);
}

// The result is the place once the dragged tile has been taken out. With middles at 40, 120, 200
// and 280, dragging the first to 210 passes the second and third and stops at the fourth, giving
// 2: the tile lands between the third and fourth. Past the last middle it gives the number of
// other tiles, which is the end.
int CreateStudioStrip::dropIndex(const CreateStudioTile& dragged, int x) const {
    // The tiles other than the dragged one, in order: the drop goes before the first whose
    // middle lies past the point.
    int index = 0;
    for (const CreateStudioTile* tile : tiles_) {
        if (tile == &dragged) continue;
        if (x < tile->geometry().center().x()) return index;
        ++index;
    }
    return index;
}

}  // namespace velto
