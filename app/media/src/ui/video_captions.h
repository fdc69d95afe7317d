#pragma once
// Timed captions over a playing video: the cue on screen drawn near the bottom of the picture
// (it takes no taps), and the small button at the top right that switches captions on or off
// for every player at once.
#include "media/src/timed_words.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class QToolButton;

namespace velto {

class MediaPlayer;

class VideoCaptionsOverlay : public QWidget {
    Q_OBJECT
public:
    VideoCaptionsOverlay(MediaPlayer* player, QList<TimedWords> cues, QWidget* parent = nullptr);
    // The cue drawn now, "" when none.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<MediaPlayer> player_;
    QList<TimedWords> cues_;
};

class CaptionsButton : public QWidget {
    Q_OBJECT
public:
    explicit CaptionsButton(QWidget* parent = nullptr);
    QToolButton* button() const { return button_; }

private:
    void redraw();
    QToolButton* button_;
};

}  // namespace velto
