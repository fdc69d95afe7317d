#pragma once
// The row over the media editor's timeline that sets its zoom: fit, out, a slider of pixels per
// second and in. The page shows it while the project holds something.
#include <QWidget>

class QSlider;

namespace velto {

class EditProject;
class EditTimeline;

class EditZoomRow : public QWidget {
    Q_OBJECT
public:
    EditZoomRow(EditTimeline& timeline, const EditProject& project, QWidget* parent);

    // The slider follows the timeline's zoom.
    void redraw();

signals:
    void zoomed();

private:
    void zoomTo(double pps);

    EditTimeline& timeline_;
    const EditProject& project_;
    QSlider* zoom_ = nullptr;
};

}  // namespace velto
