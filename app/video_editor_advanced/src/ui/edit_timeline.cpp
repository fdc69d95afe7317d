/*
 * Maps the project's times to pixels and back, paints the result and turns mouse and keyboard
 * input into edits or signals. Geometry is worked out afresh from the project, the zoom and the
 * view origin, so painting, hit testing and the accessible items agree. Mouse and arrow keys both
 * edit through dragBy, bracketed by held and, in endDrag, letGo. Selection and playhead run the
 * other way: input emits a request, and what is shown changes once setSelection or setPlayhead is
 * called. Code that changes the project elsewhere has to call refresh.
 */
#include "video_editor_advanced/src/ui/edit_timeline.h"

#include "video_editor_advanced/src/ui/edit_timeline_accessible.h"
#include "video_editor_advanced/src/ui/media_edit_colours.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <algorithm>
#include <cmath>

namespace velto {

namespace timeline {

int laneCount(const EditProject& project) {
    return (project.video ? 1 : 0) + int(project.layers().size()) + int(project.audio.size());
}

// Lanes run from the video through the photo layers to the sounds, and photos of the same layer
// share one. With a video, layers 1 and 3 and two sounds, layer 3 is at index 1 and gets lane 2,
// and the second sound gets 1 + 2 + 1 = 4.
int laneOf(const EditProject& project, const EditTrack& track) {
    const int videoLanes = project.video ? 1 : 0;
    if (project.video && track.id == project.video->id) return 0;
    const std::vector<int> layers = project.layers();
    if (track.kind == TrackKind::video && track.isStill && track.layer > 0) {
        const auto found = std::find(layers.begin(), layers.end(), track.layer);
        return int(found - layers.begin()) + videoLanes;
    }
    for (size_t i = 0; i < project.audio.size(); ++i) {
        if (project.audio[i].id == track.id) return int(i) + int(layers.size()) + videoLanes;
    }
    return 0;
}

// At 40 px per second a 1 s step is 40 px and too narrow, so 2 s at 80 px is taken.
double rulerStep(double pps) {
    for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0}) {
        if (step * pps >= 56) return step;
    }
    return 600;
}

QString rulerLabel(double seconds) {
    // The small addition absorbs rounding in the summed tick times, so 59.9999999 reads 1:00 and
    // not 0:59. Negative times read 0:00.
    const qint64 whole = qint64(std::floor(std::max(0.0, seconds) + 1e-6));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

double fitPps(const EditProject& project, double width) {
    const double span = project.span();
    if (span <= 0) return 8;
    // A width of 640 leaves 640 - 96 - 32 = 512 px, so a span of 64 s gives 8 px per second. The
    // result is kept from falling below 1 but has no upper limit here.
    return std::max(1.0, (width - leadIn - fitMargin) / span);
}

}  // namespace timeline

using namespace timeline;

namespace {

QColor blockColour(const EditTrack& track) {
    // Has to come before the general video test, since a photo layer is of the video kind too.
    if (track.kind == TrackKind::video && track.isStill && track.layer > 0) return mediaEditColours::photoLayer();
    if (track.kind == TrackKind::video) return mediaEditColours::video();
    return track.linked ? mediaEditColours::linkedSound() : mediaEditColours::sound();
}

QString blockIcon(const EditTrack& track) {
    if (track.isStill) return QStringLiteral("photo_library");
    if (track.kind == TrackKind::video) return QStringLiteral("movie");
    return track.linked ? QStringLiteral("attach_file") : QStringLiteral("music_note");
}

QColor faded(QColor colour, double alpha) {
    colour.setAlphaF(float(alpha));
    return colour;
}

}  // namespace

EditTimeline::EditTimeline(EditProject& project, QWidget* parent) : QWidget(parent), project_(project) {
    // The accessible factory is registered for the whole process, so a static initialiser does it
    // once, with the first timeline.
    static const bool described = [] {
        QAccessible::installFactory(EditTimelineAccessible::factory);
        return true;
    }();
    (void)described;
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Timeline"));
    // Move events then arrive only while a button is held, which is what mouseMoveEvent expects.
    setMouseTracking(false);
    refresh();
}

void EditTimeline::setPps(double pps) {
    pps_ = pps;
    refresh();
}

// The pinned value holds during a block's drag. Without it, a block that changes the project's
// origin would shift the scale under the pointer while it moves.
double EditTimeline::viewOrigin() const { return pinnedOrigin_.value_or(project_.origin()); }

void EditTimeline::setViewSize(QSize size) {
    if (size.width() == viewWidth_ && size.height() == viewHeight_) return;
    viewWidth_ = size.width();
    viewHeight_ = size.height();
    refresh();
}

void EditTimeline::setPlayhead(double time) {
    if (time == playhead_) return;
    // The old position has to be taken before playhead_ changes, so that both the strip the line
    // leaves and the one it enters are repainted. Each strip is 4 px for a 2 px line, which covers
    // fractional positions.
    const double before = x(playhead_);
    playhead_ = time;
    update(QRect(int(before) - 2, 0, 4, height()));
    update(QRect(int(x(playhead_)) - 2, 0, 4, height()));
    if (QAccessible::isActive()) {
        auto* shown = dynamic_cast<EditTimelineAccessible*>(QAccessible::queryAccessibleInterface(this));
        // A default Item is the ruler, which stands for the playhead. Its value is given from the
        // view origin, like the times in itemName.
        if (QAccessibleInterface* ruler = shown ? shown->part(Item{}) : nullptr) {
            QAccessibleValueChangeEvent changed(ruler, playhead_ - viewOrigin());
            QAccessible::updateAccessibility(&changed);
        }
    }
}

// Emits nothing, so a receiver of trackSelected or cutSelected can call it without starting a
// loop. A track and a cut may both be set; the cut then takes precedence in isSelected and
// paintBlock.
void EditTimeline::setSelection(std::optional<int> trackId, std::optional<size_t> cut) {
    selectedTrack_ = trackId;
    selectedCut_ = cut;
    update();
}

// At 40 px per second, a time 2 s after the view origin lies at 2 * 40 + 96 = 176.
double EditTimeline::x(double time) const { return (time - viewOrigin()) * pps_ + leadIn; }

// A short block is drawn wider than it plays: 0.3 s at 40 px per second is 12 px but gets 24. Its
// right edge is therefore no measure of its end time.
QRectF EditTimeline::blockRect(const EditTrack& track) const {
    const double top = rulerHeight + laneHeight * laneOf(project_, track) + blockTop;
    return QRectF(x(track.start), top, std::max(smallestBlock, track.playLength() * pps_), blockHeight);
}

QRectF EditTimeline::cutRect(const TrimSection& section) const {
    return QRectF(x(section.start), rulerHeight, std::max(smallestCut, section.length() * pps_),
                  laneCount(project_) * laneHeight + bottomMargin);
}

// The end is held at or after the view origin, so the width never falls below the lead-in and the
// tail. A project ending 60 s after the origin needs 2400 + 96 + 160 = 2656 px at 40 px per
// second. Rounding up keeps the last part of a pixel.
QSize EditTimeline::contentSize() const {
    const double v = viewOrigin();
    const double wide = (std::max(project_.endTime(), v) - v) * pps_ + leadIn + tail;
    const double high = laneCount(project_) * laneHeight + rulerHeight + bottomMargin;
    return QSize(int(std::ceil(std::max(viewWidth_, wide))), int(std::ceil(std::max(viewHeight_, high))));
}

void EditTimeline::refresh() {
    const QSize size = contentSize();
    // The size is fixed because the surrounding scroll area takes its scroll range from it.
    setFixedSize(size);
    update();
}

// Tests in the reverse of the painting order, so what is drawn on top is what gets hit: cut
// sections before blocks, and later ones before earlier ones. In a section 40 px wide the first 16
// px move its start, the last 16 its end and the 8 between them the whole. Where the two handle
// zones overlap, the start wins.
EditTimeline::Hit EditTimeline::hitAt(QPointF point) const {
    for (size_t i = project_.cuts.size(); i-- > 0;) {
        const QRectF area = cutRect(project_.cuts[i]);
        if (!area.contains(point)) continue;
        if (point.x() < area.left() + handleWidth) return {Grip::cutStart, 0, i};
        if (point.x() >= area.right() - handleWidth) return {Grip::cutEnd, 0, i};
        return {Grip::cut, 0, i};
    }
    const std::vector<EditTrack> tracks = project_.tracks();
    for (auto track = tracks.rbegin(); track != tracks.rend(); ++track) {
        if (blockRect(*track).contains(point)) return {Grip::track, track->id, 0};
    }
    if (point.y() < rulerHeight) return {Grip::ruler, 0, 0};
    return {};
}

// The pointer leads into the project itself, which is how a drag edits in place. Don't keep it
// past a change to the project's tracks. Null means that no track has the id.
EditTrack* EditTimeline::trackWithId(int id) {
    if (project_.video && project_.video->id == id) return &*project_.video;
    for (auto* list : {&project_.overlays, &project_.audio}) {
        for (EditTrack& track : *list) {
            if (track.id == id) return &track;
        }
    }
    return nullptr;
}

void EditTimeline::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Closes a running arrow-key drag first, so its held gets its letGo before a mouse drag can
    // begin.
    if (keyMoving_) endKeyMove();
    pressed_ = hitAt(event->position());
    pressPoint_ = event->position();
    lastX_ = event->position().x();
    dragging_ = false;
    if (pressed_.grip == Grip::ruler) emit seekAsked(viewOrigin() + (event->position().x() - leadIn) / pps_);
    // The keyboard carries on from what was pressed.
    if (pressed_.grip == Grip::track) focused_ = {ItemKind::track, pressed_.trackId, 0};
    // A press on empty space leaves the keyboard's item as it was.
    if (pressed_.grip != Grip::track && pressed_.grip != Grip::none) {
        focused_ = pressed_.grip == Grip::ruler ? Item{} : Item{ItemKind::cut, 0, pressed_.cut};
    }
    event->accept();
}

void EditTimeline::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_.grip == Grip::none) return QWidget::mouseMoveEvent(event);
    const double at = event->position().x();
    // Seeking follows the pointer at once: no drag threshold, and no held or letGo, as the project
    // is not changed.
    if (pressed_.grip == Grip::ruler) {
        emit seekAsked(viewOrigin() + (at - leadIn) / pps_);
        return;
    }
    if (!dragging_) {
        // Returns without touching lastX_, so the first step of the drag includes the distance
        // covered so far. With a press at 200 and the threshold passed at 212, the block moves by
        // 12 px and stays under the pointer.
        if (std::abs(at - pressPoint_.x()) < QApplication::startDragDistance()) return;
        dragging_ = true;
        emit held();
        if (pressed_.grip == Grip::track) {
            pinnedOrigin_ = project_.origin();
            emit trackSelected(pressed_.trackId);
        }
    }
    const double dx = at - lastX_;
    lastX_ = at;
    dragBy(pressed_, dx);
}

// Takes a step in pixels, not a total, and applies it to the present value, so after a limit is
// reached the item follows as soon as the direction turns. It neither repaints nor resizes the
// timeline: dragMoved's receiver has to redraw, and endDrag lays out at the end.
void EditTimeline::dragBy(const Hit& grip, double dx) {
    const double v = viewOrigin();
    if (grip.grip == Grip::track) {
        EditTrack* track = trackWithId(grip.trackId);
        if (!track) return;
        // A block may go into the lead-in but not past the widget's left edge, which at 40 px per
        // second is 96 / 40 = 2.4 s before the view origin.
        const double start = std::max(v - leadIn / pps_, track->start + dx / pps_);
        const bool isVideo = project_.video && project_.video->id == track->id;
        if (isVideo) {
            project_.moveVideo(start);
        } else {
            track->start = start;
        }
    } else if (grip.cut < project_.cuts.size()) {
        TrimSection& section = project_.cuts[grip.cut];
        if (grip.grip == Grip::cut) {
            // The length is taken before the start moves, so a section stopped at the view origin
            // keeps its length and is not squeezed.
            const double length = section.length();
            section.start = std::max(v, section.start + dx / pps_);
            section.end = section.start + length;
            emit cutSelected(grip.cut, true);
        } else if (grip.grip == Grip::cutStart) {
            // Left unchanged when the section ends too soon after the view origin to keep its floor.
            if (section.end - shortestCut >= v) {
                section.start = std::clamp(section.start + dx / pps_, v, section.end - shortestCut);
            }
        } else if (grip.grip == Grip::cutEnd) {
            // For a section from 3.0 to 4.0 s, a step of -40 px at 40 px per second asks for 3.0,
            // and the end stops at 3.2.
            section.end = std::max(section.start + shortestCut, section.end + dx / pps_);
        }
    }
    emit dragMoved();
}

void EditTimeline::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressed_.grip == Grip::none) return QWidget::mouseReleaseEvent(event);
    const Hit pressed = pressed_;
    // Cleared before the signals go out, so whatever they set off finds no press pending; the copy
    // serves the rest of the method.
    pressed_ = {};
    if (dragging_) {
        dragging_ = false;
        endDrag();
        return;
    }
    // A plain click selects on release, whereas a dragged item was already selected during its
    // drag.
    if (pressed.grip == Grip::track) emit trackSelected(pressed.trackId);
    if (pressed.grip == Grip::cut || pressed.grip == Grip::cutStart || pressed.grip == Grip::cutEnd) {
        emit cutSelected(pressed.cut, false);
    }
}

// Shared by mouse and key drags. The origin is unpinned first, so that letGo's receivers and the
// final layout both work with the project's real one.
void EditTimeline::endDrag() {
    pinnedOrigin_.reset();
    emit letGo();
    refresh();
}

std::vector<EditTimeline::Item> EditTimeline::items() const {
    // The ruler is always there, so the list is never empty and focusInEvent can take its front
    // and back unchecked.
    std::vector<Item> list{Item{}};
    std::vector<EditTrack> tracks = project_.tracks();
    // The stable sort keeps photos that share a lane in the project's own order.
    std::stable_sort(tracks.begin(), tracks.end(), [&](const EditTrack& a, const EditTrack& b) {
        return laneOf(project_, a) < laneOf(project_, b);
    });
    for (const EditTrack& track : tracks) list.push_back({ItemKind::track, track.id, 0});
    for (size_t i = 0; i < project_.cuts.size(); ++i) list.push_back({ItemKind::cut, 0, i});
    return list;
}

// Tells whether an item still exists, since the focused one can outlast its track or section. A
// cut is known by its index alone, so after a removal the same index may mean the section that
// followed. The cast is needed because trackWithId isn't const; nothing is changed through it.
bool EditTimeline::holds(const Item& item) const {
    if (item.kind == ItemKind::ruler) return true;
    if (item.kind == ItemKind::cut) return item.cut < project_.cuts.size();
    return const_cast<EditTimeline*>(this)->trackWithId(item.trackId) != nullptr;
}

QString EditTimeline::itemName(const Item& item) const {
    if (!holds(item)) return {};
    // With an origin of -2, a track starting at 1 and playing 3 s is read as from 3.0 s to 6.0 s.
    const double v = viewOrigin();
    const auto times = [&](double from, double to) {
        return QStringLiteral("from %1 s to %2 s").arg(from - v, 0, 'f', 1).arg(to - v, 0, 'f', 1);
    };
    if (item.kind == ItemKind::ruler) return QStringLiteral("Playhead");
    if (item.kind == ItemKind::cut) {
        const TrimSection& section = project_.cuts[item.cut];
        return QStringLiteral("Trim section, ") + times(section.start, section.end);
    }
    const EditTrack& track = *const_cast<EditTimeline*>(this)->trackWithId(item.trackId);
    QString kind;
    if (track.kind == TrackKind::audio) {
        kind = track.linked ? QStringLiteral("Linked sound") : QStringLiteral("Sound");
    } else if (track.isStill && track.layer > 0) {
        kind = QStringLiteral("Photo layer %1").arg(track.layer);
    } else {
        kind = track.isStill ? QStringLiteral("Picture") : QStringLiteral("Video");
    }
    return kind + QStringLiteral(" ") + track.name + QStringLiteral(", ") +
           times(track.start, track.start + track.playLength());
}

QRectF EditTimeline::itemRect(const Item& item) const {
    if (!holds(item)) return {};
    if (item.kind == ItemKind::ruler) return QRectF(0, 0, width(), rulerHeight);
    if (item.kind == ItemKind::cut) return cutRect(project_.cuts[item.cut]);
    return blockRect(*const_cast<EditTimeline*>(this)->trackWithId(item.trackId));
}

bool EditTimeline::isSelected(const Item& item) const {
    if (item.kind == ItemKind::cut) return selectedCut_ == item.cut;
    return item.kind == ItemKind::track && !selectedCut_ && selectedTrack_ == item.trackId;
}

void EditTimeline::pick(const Item& item) {
    if (!holds(item)) return;
    if (item.kind == ItemKind::track) emit trackSelected(item.trackId);
    if (item.kind == ItemKind::cut) emit cutSelected(item.cut, false);
}

void EditTimeline::moveFocus(const Item& item) {
    if (keyMoving_) endKeyMove();
    focused_ = item;
    update();
    const QRectF area = itemRect(item);
    // Inside a QScrollArea the parent is its viewport and the grandparent the area itself; with
    // other parents nothing is scrolled.
    QWidget* viewport = parentWidget();
    if (auto* scroller = qobject_cast<QScrollArea*>(viewport ? viewport->parentWidget() : nullptr)) {
        // The item's start, which is where its name is: a long block needs no scrolling to be read.
        scroller->ensureVisible(int(area.left()) + 8, int(area.center().y()), 24, int(area.height() / 2) + 8);
    }
    // Screen readers hear of the move only while the timeline has the focus, so one made without
    // it stays silent.
    if (!hasFocus() || !QAccessible::isActive()) return;
    auto* shown = dynamic_cast<EditTimelineAccessible*>(QAccessible::queryAccessibleInterface(this));
    if (QAccessibleInterface* part = shown ? shown->part(item) : nullptr) {
        QAccessibleEvent focus(part, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

bool EditTimeline::focusNextPrevChild(bool next) {
    // Tab walks the items first and leaves the timeline after the last one.
    const std::vector<Item> list = items();
    // Items compare by all three fields, so the field an item doesn't use has to stay 0, as in
    // items() and mousePressEvent, or it isn't found here. On the ruler Shift+Tab gives index -1
    // and the focus leaves the timeline.
    const auto at = std::find(list.begin(), list.end(), focusedItem());
    const std::ptrdiff_t index = at - list.begin() + (next ? 1 : -1);
    if (hasFocus() && index >= 0 && index < std::ptrdiff_t(list.size())) {
        moveFocus(list[size_t(index)]);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void EditTimeline::focusInEvent(QFocusEvent* event) {
    // Tab comes in at the first item and Shift+Tab at the last; a click picks its own.
    const std::vector<Item> list = items();
    if (event->reason() == Qt::TabFocusReason) moveFocus(list.front());
    if (event->reason() == Qt::BacktabFocusReason) moveFocus(list.back());
    update();
    QWidget::focusInEvent(event);
}

void EditTimeline::focusOutEvent(QFocusEvent* event) {
    // The key's release goes elsewhere once the focus is gone, so the drag has to end here or the
    // origin would stay pinned.
    if (keyMoving_) endKeyMove();
    update();
    QWidget::focusOutEvent(event);
}

void EditTimeline::keyPressEvent(QKeyEvent* event) {
    const Item item = focusedItem();
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
        pick(item);
    } else if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        emit removeAsked();
    } else if (item.kind == ItemKind::ruler && (key == Qt::Key_Home || key == Qt::Key_End)) {
        // Home and End work on the ruler alone; on a block or a section they go to the base class.
        emit seekAsked(key == Qt::Key_Home ? project_.origin() : project_.endTime());
    } else if (key == Qt::Key_Left || key == Qt::Key_Right) {
        const double sign = key == Qt::Key_Left ? -1 : 1;
        if (item.kind == ItemKind::ruler) {
            emit seekAsked(playhead_ + sign * rulerKeyStep);
        } else if (!dragging_) {
            // A held key is one drag: hold at its first press, release when it is let go.
            if (!keyMoving_) {
                // Set before held and the selection signals, so that if one of them takes the
                // focus away, focusOutEvent already sees a key drag to end.
                keyMoving_ = true;
                emit held();
                if (item.kind == ItemKind::track) {
                    pinnedOrigin_ = project_.origin();
                    emit trackSelected(item.trackId);
                } else {
                    emit cutSelected(item.cut, true);
                }
            }
            const bool end = item.kind == ItemKind::cut && event->modifiers().testFlag(Qt::ShiftModifier);
            const Grip grip = item.kind == ItemKind::track ? Grip::track : end ? Grip::cutEnd : Grip::cut;
            // dragBy wants pixels and divides by the zoom again: at 40 px per second the step is 4
            // px, and it comes to 0.1 s at any zoom.
            dragBy({grip, item.trackId, item.cut}, sign * keyStep * pps_);
        }
    } else {
        return QWidget::keyPressEvent(event);
    }
    event->accept();
}

void EditTimeline::keyReleaseEvent(QKeyEvent* event) {
    const bool arrow = event->key() == Qt::Key_Left || event->key() == Qt::Key_Right;
    // A held key can send repeated releases too; skipping them keeps the whole hold one drag.
    if (!arrow || event->isAutoRepeat() || !keyMoving_) return QWidget::keyReleaseEvent(event);
    endKeyMove();
    event->accept();
}

void EditTimeline::endKeyMove() {
    // Cleared before endDrag emits letGo, so a loss of focus in a receiver can't end the same drag
    // twice.
    keyMoving_ = false;
    endDrag();
}

// Later painting covers earlier: blocks, then cut sections, the focus ring and last the playhead.
// hitAt relies on sections lying over blocks, so change the two together.
void EditTimeline::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRect exposed = event->rect();
    paintRuler(painter, exposed);
    for (const EditTrack& track : project_.tracks()) {
        if (blockRect(track).intersects(QRectF(exposed))) paintBlock(painter, track);
    }
    for (size_t i = 0; i < project_.cuts.size(); ++i) {
        if (cutRect(project_.cuts[i]).intersects(QRectF(exposed))) paintCut(painter, i);
    }
    const QColor primary = Theme::of(this).scheme.primary;
    if (hasFocus()) {
        QPen ring(primary, 2, Qt::DashLine);
        painter.setPen(ring);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(itemRect(focusedItem()).adjusted(1, 1, -1, -1), 6, 6);
    }
    painter.fillRect(QRectF(x(playhead_) - 1, 0, 2, height()), primary);
}

void EditTimeline::paintRuler(QPainter& painter, const QRect& exposed) const {
    const QColor colour = Theme::of(this).mutedText();
    const double step = rulerStep(pps_);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);
    // Only the ticks of the exposed part: from its left edge, less a label's width, to its right.
    const double from = std::max(-leadIn / pps_, (exposed.left() - 40 - leadIn) / pps_);
    // Starts on a multiple of the step, so ticks keep their places whichever part is repainted. At
    // 40 px per second the step is 2 s and the left edge is -2.4 s, giving a first t of -4 at -64
    // px, which is skipped, then -2 at 16 px.
    double t = step * std::floor(from / step);
    for (; t * pps_ + leadIn < std::min<double>(width(), exposed.right() + 1); t += step) {
        const double tickX = t * pps_ + leadIn;
        if (tickX < 0) continue;
        painter.setPen(QPen(faded(colour, 0.6), 1));
        painter.drawLine(QPointF(tickX, rulerHeight - 8), QPointF(tickX, rulerHeight));
        // The lead-in before the origin has ticks but no times.
        if (t < -1e-9) continue;
        painter.setPen(colour);
        painter.drawText(QPointF(tickX + 3, 2 + painter.fontMetrics().ascent()), rulerLabel(t));
    }
}

void EditTimeline::paintBlock(QPainter& painter, const EditTrack& track) const {
    const QRectF area = blockRect(track);
    QPainterPath shape;
    shape.addRoundedRect(area, 12, 12);
    painter.fillPath(shape, faded(blockColour(track), 0.85));
    if (selectedTrack_ == track.id && !selectedCut_) painter.strokePath(shape, QPen(mediaEditColours::mark(), 2));
    // Saved so that the clip and fonts set for this block don't carry over to what is painted
    // next.
    painter.save();
    painter.setClipRect(area.adjusted(8, 0, -8, 0));
    double left = area.left() + 8;
    QFont font = painter.font();
    font.setPixelSize(12);
    const bool isLayer = track.isStill && track.layer > 0;
    if (isLayer) {
        QFont bold = font;
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(mediaEditColours::mark());
        const QString badge = QStringLiteral("#%1").arg(track.layer);
        painter.drawText(QRectF(left, area.top(), area.width(), area.height()), Qt::AlignVCenter | Qt::AlignLeft, badge);
        left += painter.fontMetrics().horizontalAdvance(badge) + 4;
    }
    const QPixmap icon = VeltoIcons::pixmap(blockIcon(track), 18, mediaEditColours::mark());
    painter.drawPixmap(QPointF(left, area.center().y() - 9), icon);
    left += 18 + 8;
    painter.setFont(font);
    painter.setPen(mediaEditColours::mark());
    const double infinity = track.extendedTo ? 14 + 4 : 0;
    // In a block 200 px wide without a badge the name starts at 8 + 18 + 8 = 34 and has 200 - 8 -
    // 34 = 158 px, or 140 beside the 14 px sign and its gap. In the narrowest blocks this would be
    // negative, hence the floor of 0.
    const double room = std::max(0.0, area.right() - 8 - infinity - left);
    painter.drawText(QRectF(left, area.top(), room, area.height()), Qt::AlignVCenter | Qt::AlignLeft,
                     painter.fontMetrics().elidedText(track.name, Qt::ElideRight, int(room)));
    if (track.extendedTo) {
        painter.drawPixmap(QPointF(area.right() - 8 - 14, area.center().y() - 7),
                           VeltoIcons::pixmap(QStringLiteral("all_inclusive"), 14, faded(mediaEditColours::mark(), 0.7)));
    }
    painter.restore();
}

void EditTimeline::paintCut(QPainter& painter, size_t index) const {
    const QRectF area = cutRect(project_.cuts[index]);
    const QColor red = mediaEditColours::cut();
    QPainterPath shape;
    shape.addRoundedRect(area, 8, 8);
    painter.fillPath(shape, faded(red, 0.28));
    const bool selected = selectedCut_ == index;
    painter.strokePath(shape, selected ? QPen(mediaEditColours::mark(), 2) : QPen(mediaEditColours::cutEdge(), 1));
    painter.drawPixmap(QPointF(area.center().x() - 9, area.center().y() - 9),
                       VeltoIcons::pixmap(QStringLiteral("content_cut"), 18, faded(mediaEditColours::mark(), 0.9)));
    for (double handleLeft : {area.left(), area.right() - handleWidth}) {
        // Each bar is centred in the zone that hitAt treats as a handle, (16 - 4) / 2 = 6 px in,
        // so both must use handleWidth.
        const QRectF bar(handleLeft + (handleWidth - 4) / 2, area.center().y() - 14, 4, 28);
        QPainterPath grip;
        grip.addRoundedRect(bar, 2, 2);
        painter.fillPath(grip, mediaEditColours::mark());
    }
}

}  // namespace velto
