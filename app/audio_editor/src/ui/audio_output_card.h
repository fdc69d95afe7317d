#pragma once
// The audio editor's "Volume, speed and pitch" card: the output settings heard live while the
// preview plays and put on the whole sound by Done.
#include <QWidget>

class QLabel;
class QSlider;

class QHBoxLayout;

namespace velto {

struct Theme;

class AudioEditPage;
class ToggleSwitch;
class VeltoFoldCard;

class AudioOutputCard : public QWidget {
    Q_OBJECT
public:
    AudioOutputCard(AudioEditPage& page, QWidget* parent);
    VeltoFoldCard* card() const { return card_; }
    QSlider* volumeSlider() const { return volume_; }
    QSlider* speedSlider() const { return speed_; }
    QSlider* pitchSlider() const { return pitch_; }
    void redraw();

private:
    QWidget* body(QWidget* parent);
    QHBoxLayout* keepPitchRow(QWidget* body, const Theme& theme);

    AudioEditPage& page_;
    VeltoFoldCard* card_ = nullptr;
    QLabel* volumeValue_ = nullptr;
    QLabel* speedValue_ = nullptr;
    QLabel* pitchValue_ = nullptr;
    QLabel* keepLine_ = nullptr;
    QLabel* savedLength_ = nullptr;
    QSlider* volume_ = nullptr;
    QSlider* speed_ = nullptr;
    QSlider* pitch_ = nullptr;
    ToggleSwitch* keep_ = nullptr;
};

}  // namespace velto
