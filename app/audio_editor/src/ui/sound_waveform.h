#pragma once
// The audio editor's views of a sound: the painter of peaks with a selection, a window frame and
// the play line; the zoomable waveform that turns clicks, drags, the wheel and pinches into
// requests to its owner; and the overview strip of the whole sound. The views hold no range or
// position of their own: the owner passes them in and changes them when asked.
#include "audio_editor/src/audio_edit_rules.h"

#include <QColor>
#include <QVector>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

class QTouchEvent;

namespace velto {

struct SoundWavePainter {
    QColor background;
    QColor mark;
    QVector<float> peaks;
    qint64 position = 0;
    QColor selectionColour;
    std::optional<MsRange> selection;
    MsRange view;
    QColor wave;
    std::optional<MsRange> window;

    void paint(QPainter& painter, QSizeF size) const;
    // False only for the very same peaks and equal view, position, selection, window and wave.
    bool shouldRepaint(const SoundWavePainter& previous) const;
};

// What the owner shows in a view of the sound.
struct SoundShown {
    QVector<float> peaks;
    qint64 lengthMs = 0;
    MsRange view;
    qint64 position = 0;
    std::optional<MsRange> selection;
};

class SoundWaveform : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewHeight = 160;

    explicit SoundWaveform(QWidget* parent = nullptr);

    void setShown(SoundShown shown);
    const SoundWavePainter& painter() const { return painter_; }

    qint64 msAt(double x) const;
    double xOf(qint64 ms) const;
    void zoomTo(qint64 span, qint64 anchor, double x);

    // The gestures, also for tests: a drag from `x` through its moves to its end, a tap, a wheel
    // step (up zooms in) and a pinch of `scale` around `x`.
    void dragStart(double x);
    void dragUpdate(double x);
    void dragEnd();
    void tap(double x);
    void wheel(double x, double vertical);
    void pinchStart(double x);
    void pinchTo(double scale, double x);

signals:
    // The member zoomed or panned, drew or cleared a selection, or tapped a place.
    void viewMoved(MsRange view);
    void selected(std::optional<MsRange> range);
    void seekAsked(qint64 ms);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool event(QEvent* event) override;

private:
    // Touch: one finger presses, drags and taps as the mouse does; two pinch about their middle.
    void touch(QTouchEvent* event);
    void press(double x);
    void move(double x);
    void release();
    void repaintWith(SoundWavePainter next);

    SoundShown shown_;
    SoundWavePainter painter_;
    double width_ = 1;
    std::optional<qint64> dragAnchor_;
    std::optional<qint64> pinchSpan_;
    qint64 pinchAnchor_ = 0;
    bool pinching_ = false;
    double pinchScale_ = 1;
    std::optional<double> pressedAt_;
    bool dragging_ = false;
    std::optional<double> touchSpan_;  // the fingers' distance when a touch pinch began
};

class SoundOverview : public QWidget {
    Q_OBJECT
public:
    static constexpr int stripHeight = 40;

    explicit SoundOverview(QWidget* parent = nullptr);
    void setShown(SoundShown shown);
    const SoundWavePainter& painter() const { return painter_; }
    // A tap or a drag at x.
    void moveTo(double x);

signals:
    // The member tapped or dragged the strip to show this part.
    void viewMoved(MsRange view);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    SoundShown shown_;
    SoundWavePainter painter_;
};

}  // namespace velto
