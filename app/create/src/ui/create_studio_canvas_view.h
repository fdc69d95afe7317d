#pragma once
// The studio's canvas: the frame at the play head in the project's shape, as large as the space
// allows, or the "Add the first clip" box while the strip is empty. Over the frame lies an input
// layer: a tap opens the top-most overlay under it, a drag that starts near an overlay moves it,
// and each shown overlay is a button for the keyboard and screen readers (Enter opens it, the
// arrows move it by 1 % of the frame).
#include "create/src/create_project.h"

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

namespace velto {

class CreateFrameView;
class VeltoButton;

class CreateStudioCanvas : public QWidget {
    Q_OBJECT
public:
    explicit CreateStudioCanvas(QWidget* parent = nullptr);

    void present(const CreateProject& project, const QString& folder, double playHead);
    CreateFrameView* frameView() const { return frame_; }
    QWidget* inputLayer() const;
    // The frame's place within the canvas.
    QRect frameRect() const;
    // The overlays shown now, in drawing order.
    const std::vector<CreateOverlay>& shown() const { return shown_; }
    // While an overlay is dragged it is drawn on a layer of its own, so each move redraws that
    // one overlay and leaves the frame's layers as they are.
    void lift(const QString& overlayId);
    void drop();
    const QWidget* dragLayer() const;

signals:
    void addFirstTapped();
    void openAsked(const QString& overlayId);
    // A drag or an arrow key moved the overlay by this distance on the canvas.
    void overlayMoved(const QString& overlayId, QPointF distance);
    // The drag or the key presses that moved an overlay are over.
    void moveEnded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Input;
    class OverlayButton;
    class DragLayer;
    void place();
    void placeButtons();

    CreateShape shape_ = CreateShape::tall;
    QWidget* empty_;
    VeltoButton* addFirst_;
    CreateFrameView* frame_;
    DragLayer* dragLayer_;
    Input* input_;
    std::optional<QString> lifted_;
    std::vector<CreateOverlay> shown_;
    std::vector<OverlayButton*> buttons_;
};

}  // namespace velto
