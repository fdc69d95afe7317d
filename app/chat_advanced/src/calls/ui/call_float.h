#pragma once
// The floating call window: while a call goes on and its page is closed, a small card above
// every page shows who the call is with, the talk time or how far the call has come, and
// answer and decline or mute and hang up. Dragged, it snaps to the nearer side and keeps that
// place for later calls; a tap brings the call page back. Over their video, their picture is the
// card's background. CallFloat::wrap puts it over a page.
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <memory>
#include <optional>

class QLabel;

namespace velto {

class Listenable;
class MediaStreamTrack;
class MemberPicture;

class CallFloat {
public:
    static constexpr int width = 128;
    static constexpr int height = 176;
    static constexpr int sideGap = 12;
    static constexpr int edge = 8;
    static constexpr int topGap = 72;
    static constexpr int bottomKept = 96;

    // `child` under a layer that holds the window while a call runs and the page is closed.
    static QWidget* wrap(QWidget* child, QWidget* parent);
    // Where every window starts: the place the last one was left at, else none.
    static std::optional<QPoint>& rememberedPlace();
    // The place held inside `area` (the window may not cover the top edge or the bottom bar).
    static QPoint clamp(QPoint place, QSize area);
    // The place a window let go at `place` snaps to.
    static QPoint snapped(QPoint place, QSize area);
    // The clock that moves the talk time while a window is up; it stops once the call is over.
    static Listenable& clock();
    static void keepTicking();
};

// The window itself; CallFloat's layer places it.
class FloatingCall : public QWidget {
    Q_OBJECT
public:
    explicit FloatingCall(QWidget* parent);
    // The engine changed: the name, the state text and the buttons again.
    void redraw();
    QString stateText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void place();
    void answer();
    // Over a connected call with their video on, their pictures are the card's background.
    void showTheirVideo(std::shared_ptr<MediaStreamTrack> track);

    std::optional<QPoint> dragPlace_;
    QPoint pressedAt_;
    bool moved_ = false;
    MemberPicture* picture_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* state_ = nullptr;
    QWidget* buttons_ = nullptr;
    qint64 pictureOf_ = -1;
    std::shared_ptr<MediaStreamTrack> theirTrack_;
    QImage theirPicture_;
};

}  // namespace velto
