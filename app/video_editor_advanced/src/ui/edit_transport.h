#pragma once
// The media editor's transport row under the preview: back 5 s, play or pause, forward 5 s and
// the playhead's time over the project's length, counted from the project's origin. It drives
// the page's playback; the page redraws it with the rest.
#include <QWidget>

class QLabel;
class QToolButton;

namespace velto {

class EditPlayback;
class EditProject;

class EditTransport : public QWidget {
    Q_OBJECT
public:
    EditTransport(EditPlayback& playback, const EditProject& project, QWidget* parent);

    void redraw();

signals:
    // Play or pause was pressed and playback has started or stopped.
    void toggled();

private:
    EditPlayback& playback_;
    const EditProject& project_;
    QToolButton* back5_ = nullptr;
    QToolButton* play_ = nullptr;
    QToolButton* forward5_ = nullptr;
    QLabel* readout_ = nullptr;
};

}  // namespace velto
