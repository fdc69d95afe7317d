#pragma once
// The sound bar of the inline audio player: a play button (a spinner while loading), a seek
// slider, an optional trailing control (the speed button) and a line of text under them. It
// draws what it is given; InlineAudio holds the state.
#include <QColor>
#include <QString>
#include <QWidget>
#include <chrono>
#include <functional>
#include <optional>

class QSlider;
class QToolButton;

namespace velto {

class BusySpinner;
class ElidedText;

class AudioBar : public QWidget {
    Q_OBJECT
public:
    struct Shown {
        bool playing = false;
        std::chrono::microseconds position{0};
        std::chrono::microseconds length{0};
        QString label;
        bool loading = false;
        std::optional<QString> error;
    };

    // `onSeek` empty: the slider is disabled (no player yet). `colour` none: the theme's text.
    AudioBar(std::function<void()> onToggle, std::function<void(std::chrono::milliseconds)> onSeek,
             std::optional<QColor> colour, QWidget* parent = nullptr);

    void show(const Shown& shown);
    void setSeekable(bool seekable);
    // The speed button or another control at the row's end; the bar takes it.
    void setTrailing(QWidget* trailing);

    QToolButton* playButton() const { return play_; }
    QSlider* slider() const { return slider_; }
    QString text() const;

private:
    std::function<void(std::chrono::milliseconds)> onSeek_;
    QColor colour_;
    QColor errorColour_;
    QToolButton* play_;
    BusySpinner* spinner_;
    QSlider* slider_;
    ElidedText* line_;
    bool seekable_ = false;
    bool playingShown_ = false;
};

}  // namespace velto
