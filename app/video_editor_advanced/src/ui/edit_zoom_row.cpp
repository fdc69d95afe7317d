/*
 * Sets the timeline's scale in pixels per second from three buttons and a slider. The controls go
 * through zoomTo(), which changes the timeline and then emits zoomed(); the timeline holds the
 * real value, and redraw() copies it back to the slider.
 */
#include "video_editor_advanced/src/ui/edit_zoom_row.h"

#include "toolkit/src/theme.h"
#include "video_editor_advanced/src/ui/edit_icon_button.h"
#include "video_editor_advanced/src/ui/edit_timeline.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace velto {

EditZoomRow::EditZoomRow(EditTimeline& timeline, const EditProject& project, QWidget* parent)
    : QWidget(parent), timeline_(timeline), project_(project) {
    const Spacing& space = Theme::of(parent).metrics.spacing;
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(space.xs, 0, space.xs, 0);
    auto* fit = editIconButton(QStringLiteral("fullscreen"), QStringLiteral("Zoom to fit"), this);
    // The width and the project are read at the click, so the fit matches the present view.
    connect(fit, &QToolButton::clicked, this, [this] { zoomTo(timeline::fitPps(project_, timeline_.viewWidth())); });
    auto* out = editIconButton(QStringLiteral("zoom_out"), QStringLiteral("Zoom out"), this);
    // Zooming out divides by the factor that zooming in multiplies by, so 60 goes to 40 and back
    // to 60 unless a limit cuts the step short.
    connect(out, &QToolButton::clicked, this,
            [this] { zoomTo(std::clamp(timeline_.pps() / 1.5, timeline::minPps, timeline::maxPps)); });
    zoom_ = new QSlider(Qt::Horizontal, this);
    // Setting the range can move the slider's value, so it happens before valueChanged is
    // connected; building the row then leaves the zoom alone.
    zoom_->setRange(int(timeline::minPps), int(timeline::maxPps));
    zoom_->setAccessibleName(QStringLiteral("Zoom"));
    connect(zoom_, &QSlider::valueChanged, this, [this](int value) { zoomTo(value); });
    auto* in = editIconButton(QStringLiteral("zoom_in"), QStringLiteral("Zoom in"), this);
    connect(in, &QToolButton::clicked, this,
            [this] { zoomTo(std::clamp(timeline_.pps() * 1.5, timeline::minPps, timeline::maxPps)); });
    line->addWidget(fit);
    line->addWidget(out);
    line->addWidget(zoom_, 1);
    line->addWidget(in);
}

void EditZoomRow::zoomTo(double pps) {
    timeline_.setPps(pps);
    emit zoomed();
}

void EditZoomRow::redraw() {
    // Without this, moving the slider would call zoomTo() with a rounded number: a zoom of 66.7
    // would turn into 67 and zoomed() would be emitted again from within a redraw.
    const QSignalBlocker quiet(zoom_);
    zoom_->setValue(int(std::lround(std::clamp(timeline_.pps(), timeline::minPps, timeline::maxPps))));
}

}  // namespace velto
