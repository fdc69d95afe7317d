#pragma once
// Pictures and videos a friend sent, paged through while the member's own camera records their
// reaction. Pictures zoom (the wheel, a pinch or the zoom panel's slider), the pager does not
// drag while one is zoomed in, and the bottom row has STOP between the previous and next
// controls. The same camera, notices, one-minute limit and result as the selfie video reaction.
#include "chat_ui/src/extensions/velto_chat_hooks.h"
#include "toolkit_core/src/timers.h"

#include <QSize>
#include <QStringList>
#include <map>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>
#include <qcoro/qcorotask.h>

class QLabel;
class QSlider;
class QToolButton;
class QVBoxLayout;

namespace velto {

class PagerArrows;
class ReactionStopButton;
class SelfieCamera;
class ZoomPicture;

// One picture of the page: drawn across the view's width, zoomed from 1 to 5 times by the
// panel's slider (around the point under the view's centre), with its scale written above it.
class ReactionPicture : public QWidget {
    Q_OBJECT
public:
    static constexpr double mostZoom = 5;

    ReactionPicture(const QByteArray& bytes, std::function<void(bool)> onZoomed, QWidget* parent = nullptr);
    double scale() const;
    void zoomTo(double scale);
    QString scaleText() const;
    QSlider* slider() const { return slider_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    ZoomPicture* zoom_;
    QLabel* scaleLabel_;
    QSlider* slider_;
};

class PictureReactionPage : public QWidget {
    Q_OBJECT
public:
    enum class CameraState { starting, on, off };

    explicit PictureReactionPage(std::vector<ReactionMedia> media, QWidget* parent = nullptr);
    ~PictureReactionPage() override;

    // Opens the page over `context` with at least one item; the reaction recorded, or none.
    static QCoro::Task<std::optional<SelfieReaction>> show(QWidget* context, std::vector<ReactionMedia> media);

    CameraState cameraState() const { return state_; }
    bool recording() const { return recording_; }
    int index() const { return index_; }
    bool zoomed() const { return zoomed_; }
    PagerArrows* pager() const { return pager_; }
    // Every file written for the video items, in order.
    const QStringList& files() const { return files_; }

    // Moves one item back (-1) or on (+1), within the items.
    void go(int step);
    // STOP, "Close" and Escape: ends the reaction once and leaves with it.
    void close();
    // Starts recording the reaction (on opening and on "Try again"), with the page's one camera.
    void start();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QCoro::Task<> runStart();
    QCoro::Task<> limitReached();
    QCoro::Task<> runClose();
    QCoro::Task<std::optional<QString>> videoOf(int index);
    QWidget* item(int index, QWidget* parent);
    QWidget* arrow(int step);
    void redraw();
    void redrawRow();

    std::vector<ReactionMedia> media_;
    std::shared_ptr<SelfieCamera> camera_;
    int index_ = 0;
    bool zoomed_ = false;
    bool recording_ = false;
    bool closing_ = false;
    bool ended_ = false;  // the camera was stopped and closed by closing
    std::optional<QByteArray> kept_;
    CameraState state_ = CameraState::starting;
    std::optional<CameraState> drawnState_;
    Timer limit_;
    QStringList files_;
    std::map<int, QSize> sizedFor_;  // the pager's size when each video item was made
    QVBoxLayout* column_;
    QWidget* area_ = nullptr;
    PagerArrows* pager_ = nullptr;
    QWidget* row_ = nullptr;
};

}  // namespace velto
