#include "video_editor_advanced/src/ui/edit_timeline.h"

#include "video_editor_advanced/src/ui/media_edit_colours.h"
#include "toolkit/src/theme.h"
#include "ui/src/velto_icons.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace velto {

namespace timeline {

int laneCount(const EditProject& project) {
    return (project.video ? 1 : 0) + int(project.layers().size()) + int(project.audio.size());
}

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

double rulerStep(double pps) {
    for (double step : {1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0, 300.0}) {
        if (step * pps >= 56) return step;
    }
    return 600;
}

QString rulerLabel(double seconds) {
    const qint64 whole = qint64(std::floor(std::max(0.0, seconds) + 1e-6));
    return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

double fitPps(const EditProject& project, double width) {
    const double span = project.span();
    if (span <= 0) return 8;
    return std::max(1.0, (width - leadIn - fitMargin) / span);
}

}  // namespace timeline

using namespace timeline;

namespace {

QColor blockColour(const EditTrack& track) {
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

EditTimeline::EditTimeline(EditProject& project, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), project_(project), callbacks_(std::move(callbacks)) {
    setAccessibleName(QStringLiteral("Timeline"));
    setMouseTracking(false);
    refresh();
}

void EditTimeline::setPps(double pps) {
    pps_ = pps;
    refresh();
}

double EditTimeline::viewOrigin() const { return pinnedOrigin_.value_or(project_.origin()); }

void EditTimeline::setViewSize(QSize size) {
    if (size.width() == viewWidth_ && size.height() == viewHeight_) return;
    viewWidth_ = size.width();
    viewHeight_ = size.height();
    refresh();
}

void EditTimeline::setPlayhead(double time) {
    if (time == playhead_) return;
    const double before = x(playhead_);
    playhead_ = time;
    update(QRect(int(before) - 2, 0, 4, height()));
    update(QRect(int(x(playhead_)) - 2, 0, 4, height()));
}

void EditTimeline::setSelection(std::optional<int> trackId, std::optional<size_t> cut) {
    selectedTrack_ = trackId;
    selectedCut_ = cut;
    update();
}

double EditTimeline::x(double time) const { return (time - viewOrigin()) * pps_ + leadIn; }

QRectF EditTimeline::blockRect(const EditTrack& track) const {
    const double top = rulerHeight + laneHeight * laneOf(project_, track) + blockTop;
    return QRectF(x(track.start), top, std::max(smallestBlock, track.playLength() * pps_), blockHeight);
}

QRectF EditTimeline::cutRect(const TrimSection& section) const {
    return QRectF(x(section.start), rulerHeight, std::max(smallestCut, section.length() * pps_),
                  laneCount(project_) * laneHeight + bottomMargin);
}

QSize EditTimeline::contentSize() const {
    const double v = viewOrigin();
    const double wide = (std::max(project_.endTime(), v) - v) * pps_ + leadIn + tail;
    const double high = laneCount(project_) * laneHeight + rulerHeight + bottomMargin;
    return QSize(int(std::ceil(std::max(viewWidth_, wide))), int(std::ceil(std::max(viewHeight_, high))));
}

void EditTimeline::refresh() {
    const QSize size = contentSize();
    setFixedSize(size);
    update();
}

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
    pressed_ = hitAt(event->position());
    pressPoint_ = event->position();
    lastX_ = event->position().x();
    dragging_ = false;
    if (pressed_.grip == Grip::ruler) callbacks_.seek(viewOrigin() + (event->position().x() - leadIn) / pps_);
    event->accept();
}

void EditTimeline::mouseMoveEvent(QMouseEvent* event) {
    if (pressed_.grip == Grip::none) return QWidget::mouseMoveEvent(event);
    const double at = event->position().x();
    if (pressed_.grip == Grip::ruler) {
        callbacks_.seek(viewOrigin() + (at - leadIn) / pps_);
        return;
    }
    if (!dragging_) {
        if (std::abs(at - pressPoint_.x()) < QApplication::startDragDistance()) return;
        dragging_ = true;
        callbacks_.hold();
        if (pressed_.grip == Grip::track) {
            pinnedOrigin_ = project_.origin();
            callbacks_.selectTrack(pressed_.trackId);
        }
    }
    const double dx = at - lastX_;
    lastX_ = at;
    dragBy(dx);
}

void EditTimeline::dragBy(double dx) {
    const double v = viewOrigin();
    if (pressed_.grip == Grip::track) {
        EditTrack* track = trackWithId(pressed_.trackId);
        if (!track) return;
        const double start = std::max(v - leadIn / pps_, track->start + dx / pps_);
        const bool isVideo = project_.video && project_.video->id == track->id;
        if (isVideo) {
            project_.moveVideo(start);
        } else {
            track->start = start;
        }
    } else if (pressed_.cut < project_.cuts.size()) {
        TrimSection& section = project_.cuts[pressed_.cut];
        if (pressed_.grip == Grip::cut) {
            const double length = section.length();
            section.start = std::max(v, section.start + dx / pps_);
            section.end = section.start + length;
            callbacks_.selectCut(pressed_.cut, true);
        } else if (pressed_.grip == Grip::cutStart) {
            // Left unchanged when the section ends too soon after the view origin to keep its floor.
            if (section.end - shortestCut >= v) {
                section.start = std::clamp(section.start + dx / pps_, v, section.end - shortestCut);
            }
        } else if (pressed_.grip == Grip::cutEnd) {
            section.end = std::max(section.start + shortestCut, section.end + dx / pps_);
        }
    }
    callbacks_.moved();
}

void EditTimeline::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || pressed_.grip == Grip::none) return QWidget::mouseReleaseEvent(event);
    const Hit pressed = pressed_;
    pressed_ = {};
    if (dragging_) {
        dragging_ = false;
        endDrag();
        return;
    }
    if (pressed.grip == Grip::track) callbacks_.selectTrack(pressed.trackId);
    if (pressed.grip == Grip::cut || pressed.grip == Grip::cutStart || pressed.grip == Grip::cutEnd) {
        callbacks_.selectCut(pressed.cut, false);
    }
}

void EditTimeline::endDrag() {
    pinnedOrigin_.reset();
    callbacks_.release();
    refresh();
}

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
        const QRectF bar(handleLeft + (handleWidth - 4) / 2, area.center().y() - 14, 4, 28);
        QPainterPath grip;
        grip.addRoundedRect(bar, 2, 2);
        painter.fillPath(grip, mediaEditColours::mark());
    }
}

}  // namespace velto
