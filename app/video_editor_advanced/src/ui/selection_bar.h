#pragma once
// The strip under the media editor's timeline that speaks of what is selected: a trim section
// with its span and its remove button, or a track with its name and length, a sound's volume,
// Separate for the video's own sound, and edit and remove buttons. It shows the page's
// selection and reports the presses; the page changes the project.
#include <QWidget>
#include <optional>

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace velto {

class EditProject;
struct EditTrack;

class SelectionBar : public QWidget {
    Q_OBJECT
public:
    explicit SelectionBar(QWidget* parent);

    // The selected trim section, else the selected track, else an empty thin strip.
    void showSelection(const EditProject& project, const EditTrack* track, std::optional<size_t> cut);
    // What the remove button of the selection does (Delete on the timeline), and only when it may.
    void remove(bool cut);

signals:
    // The volume slider is held (the draft waits) and let go (one state change).
    void volumeHeld();
    void volumeReleased();
    void volumeMoved(double volume);
    void separatePressed();
    void editPressed();
    void removeCutPressed();
    void removeTrackPressed();

private:
    QLabel* text_ = nullptr;
    QWidget* soundLevel_ = nullptr;
    QLabel* volumeIcon_ = nullptr;
    QSlider* volume_ = nullptr;
    QPushButton* separate_ = nullptr;
    QToolButton* editTrack_ = nullptr;
    QToolButton* removeCut_ = nullptr;
    QToolButton* removeTrack_ = nullptr;
};

}  // namespace velto
