#pragma once
// The crop page of the simple video editor: the video as the editor will cut it (mirrored and
// turned, playing on the editor's own player) with a box over it that the member moves and
// sizes by its corners. It answers the box ("OK"), a result without box ("Remove crop", only
// when there was a crop) or nothing ("Cancel", back). The player stays the editor's.
#include "video_editor_minimal/src/crop_box.h"
#include "video_editor_minimal/src/ui/shaped_video.h"
#include "ui/src/page_frame.h"

#include <QMetaType>
#include <QPointer>
#include <QRectF>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QPushButton;
class QToolButton;

namespace velto {

class MediaPlayer;

// What the crop page answers: the box in fractions (left, top, width, height), or none to
// remove the crop.
struct CropResult {
    std::optional<QRectF> rect;
};

// Paints the box over the picture: the dimmed outside, the outline and the corner marks. It
// repaints only when the box changes.
class CropPainter : public QWidget {
    Q_OBJECT
public:
    CropPainter(QRectF box, QWidget* parent);
    void setBox(const QRectF& box);
    void setFocusShown(bool shown);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF box_;
    bool focusShown_ = false;
};

// The preview with the box over it and its drag handling; the arrows move the box, Shift and
// the arrows its bottom-right corner.
class CropView : public QWidget {
    Q_OBJECT
public:
    CropView(MediaPlayer* player, VideoShape shape, QRectF box, QWidget* parent = nullptr);
    const QRectF& box() const { return box_; }
    // The picture's place inside the view.
    QRectF pictureRect() const;
    std::optional<CropGrip> grip() const { return grip_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setBox(const QRectF& box);
    void place();

    ShapedVideo* video_;
    CropPainter* painter_;
    QRectF box_;  // left, top, right, bottom in fractions
    std::optional<CropGrip> grip_;
    QPointF last_;
};

class CropPage : public PageFrame {
    Q_OBJECT
public:
    CropPage(MediaPlayer* player, VideoShape shape, std::optional<QRectF> start, QWidget* parent = nullptr);
    ~CropPage() override;

    // Pushes the page over the context; the answer, or none when it was left without one.
    static QCoro::Task<std::optional<CropResult>> open(QWidget* context, MediaPlayer* player, VideoShape shape,
                                                       std::optional<QRectF> start);

    CropView* view() const { return view_; }
    QPushButton* removeButton() const { return remove_; }
    QToolButton* playButton() const { return play_; }

private:
    QHBoxLayout* buttonRow(bool cropped);
    void answer(std::optional<CropResult> result);
    void redrawPlay();

    QPointer<MediaPlayer> player_;
    CropView* view_;
    QPushButton* remove_;
    QToolButton* play_;
};

}  // namespace velto

Q_DECLARE_METATYPE(velto::CropResult)
