#pragma once
// The words laid over the editor's preview: one button per word overlay, centred at its place,
// bold in 6 % of the view's shorter side times its size, on a box of its colour or with a soft
// shadow. A tap or Enter asks to change it, a drag or the arrows (1 % a press) move it. Drawn
// alone, the layer is also the words picture that the render pass lays over the video.
#include "video_editor_minimal/src/video_edit.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointF>
#include <QWidget>
#include <optional>
#include <vector>

namespace velto {

class WordChip : public QAbstractButton {
    Q_OBJECT
public:
    WordChip(VideoEdit::Caption caption, QWidget* parent);
    const VideoEdit::Caption& caption() const { return caption_; }
    void setCaption(VideoEdit::Caption caption);
    // Sizes the chip for a view of that size and centres it at its place.
    void place(QSize view);

signals:
    void dragged(QPointF by);  // in pixels
    void dropped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont wordsFont(QSize view) const;

    VideoEdit::Caption caption_;
    QSize view_;
    std::optional<QPointF> pressedAt_;
    bool dragging_ = false;
};

class WordsLayer : public QWidget {
    Q_OBJECT
public:
    explicit WordsLayer(QWidget* parent = nullptr);

    void setCaptions(const std::vector<VideoEdit::Caption>& captions);
    const std::vector<WordChip*>& chips() const { return chips_; }
    // The layer alone at `ratio` device pixels per pixel, transparent around the words.
    QImage picture(double ratio) const;

signals:
    void tapped(int index);
    void moved(int index, QPointF to);
    void released(int index);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    std::vector<VideoEdit::Caption> captions_;
    std::vector<WordChip*> chips_;
};

}  // namespace velto
