/*
 * Shows the frame at the play head and turns taps, drags and arrow keys over it into signals,
 * without changing the project itself. present() picks the overlays of that moment, gives the
 * frame view all but the lifted one and gives that one to the drag layer. The input layer tests
 * presses against the same list, and one button per shown overlay, placed on the input layer,
 * serves the keyboard. Whoever receives overlayMoved has to change the project and call present()
 * again for the overlay to move on screen; moveEnded follows when the drag or key press is over.
 */
#include "create/src/ui/create_studio_canvas_view.h"

#include "create/src/create_frame_paint.h"
#include "create/src/create_studio_canvas.h"
#include "create/src/ui/create_frame_view.h"
#include "toolkit/src/theme.h"
#include "ui/src/controls/velto_button.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {

// What an arrow key moves an overlay by, as a fraction of the frame.
constexpr double keyStep = 0.01;

// Blank text is replaced by an ellipsis, so the name still ends in something: a sticker holding "
// Hi " reads "Sticker Hi", an overlay of spaces "Text …".
QString overlayName(const CreateOverlay& overlay) {
    return (overlay.sticker ? QStringLiteral("Sticker ") : QStringLiteral("Text ")) +
           (overlay.text.trimmed().isEmpty() ? QStringLiteral("…") : overlay.text.trimmed());
}

// The rounded box that stands for the frame while there are no clips.
class EmptyBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        const Theme& theme = Theme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The outline is centred on the path, so without the one pixel inset half of it would fall
        // outside the widget.
        box.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 16, 16);
        painter.fillPath(box, theme.scheme.surfaceContainerHigh.value_or(theme.scheme.surface));
        painter.setPen(QPen(theme.scheme.outline, 1));
        painter.drawPath(box);
    }
};

}  // namespace

// An overlay as the keyboard and screen readers reach it; it draws only its focus ring.
class CreateStudioCanvas::OverlayButton : public QAbstractButton {
public:
    OverlayButton(CreateStudioCanvas& canvas, QWidget* parent) : QAbstractButton(parent), canvas_(canvas) {
        setFocusPolicy(Qt::TabFocus);
        // Taps and drags belong to the layer below, which knows about the margin and stacking.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        // The id is read at the click, not captured, because present() can give this button to
        // another overlay.
        connect(this, &QAbstractButton::clicked, this, [this] {
            emit canvas_.openAsked(id_);
        });
    }
    // Buttons are reused by their position in the shown list, so id, name and place are all set
    // again each time.
    void present(const CreateOverlay& overlay, const QRect& box) {
        id_ = overlay.id;
        setAccessibleName(overlayName(overlay));
        setGeometry(box);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setPen(QPen(Theme::of(this).scheme.primary, 2, Qt::DashLine));
        painter.drawRect(rect().adjusted(1, 1, -1, -1));
    }
    void keyPressEvent(QKeyEvent* event) override {
        // Steps are in canvas pixels: in a frame of 300 by 500, Left and Right move by 3 and Up
        // and Down by 5.
        const QSizeF size = canvas_.frameRect().size();
        QPointF step;
        switch (event->key()) {
        case Qt::Key_Left: step = {-keyStep * size.width(), 0}; break;
        case Qt::Key_Right: step = {keyStep * size.width(), 0}; break;
        case Qt::Key_Up: step = {0, -keyStep * size.height()}; break;
        case Qt::Key_Down: step = {0, keyStep * size.height()}; break;
        case Qt::Key_Return:
        case Qt::Key_Enter: click(); return;
        default: QAbstractButton::keyPressEvent(event); return;
        }
        // Remembers that an arrow was pressed, so that the release of some other key isn't
        // reported as the end of a move.
        moving_ = true;
        emit canvas_.overlayMoved(id_, step);
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        // Held keys repeat; the move is saved once they are let go.
        if (moving_ && !event->isAutoRepeat()) {
            moving_ = false;
            emit canvas_.moveEnded();
            return;
        }
        QAbstractButton::keyReleaseEvent(event);
    }

private:
    CreateStudioCanvas& canvas_;
    QString id_;
    bool moving_ = false;
};

// The dragged overlay alone, over the frame's layers.
class CreateStudioCanvas::DragLayer : public QWidget {
public:
    explicit DragLayer(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    void present(std::optional<CreateOverlay> overlay) {
        overlay_ = std::move(overlay);
        setVisible(overlay_.has_value());
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (!overlay_) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // place() gives this layer the frame's size, so the overlay lands where the frame would
        // have drawn it.
        paintCreateOverlay(painter, QSizeF(size()), *overlay_);
    }

private:
    std::optional<CreateOverlay> overlay_;
};

// The transparent layer over the frame that takes taps and drags.
class CreateStudioCanvas::Input : public QWidget {
public:
    Input(CreateStudioCanvas& canvas, QWidget* parent) : QWidget(parent), canvas_(canvas) {
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        pressed_ = event->position();
        last_ = pressed_;
        dragging_ = false;
        dragged_.reset();
        const std::optional<int> hit = createOverlayHit(size(), canvas_.shown_, pressed_, createCanvas::dragMargin);
        // The id is kept, not the index, because present() rebuilds the list on every step of the
        // drag.
        if (hit) dragged_ = canvas_.shown_[*hit].id;
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        // Shorter travel still counts as a tap: with a start distance of 10, a move of 4 right and
        // 5 down adds up to 9 and is ignored.
        if (!dragging_ && (event->position() - pressed_).manhattanLength() < QApplication::startDragDistance()) return;
        // Lifting comes before the first overlayMoved, so the present() that answers it already
        // draws the overlay on its own layer.
        if (!dragging_ && dragged_) canvas_.lift(*dragged_);
        dragging_ = true;
        // On the first step last_ is still the press point, so the travel held back by the
        // threshold is included and the distances add up to the whole drag.
        if (dragged_) emit canvas_.overlayMoved(*dragged_, event->position() - last_);
        last_ = event->position();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (dragging_) {
            // Dropped before moveEnded goes out, so the redraw that follows puts the overlay back
            // among the frame's own.
            if (dragged_) canvas_.drop();
            if (dragged_) emit canvas_.moveEnded();
        } else if (const std::optional<int> hit = createOverlayHit(size(), canvas_.shown_, event->position())) {
            emit canvas_.openAsked(canvas_.shown_[*hit].id);
        }
        dragging_ = false;
        dragged_.reset();
    }

private:
    CreateStudioCanvas& canvas_;
    QPointF pressed_;
    QPointF last_;
    bool dragging_ = false;
    std::optional<QString> dragged_;
};

CreateStudioCanvas::CreateStudioCanvas(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(160);
    empty_ = new EmptyBox(this);
    auto* emptyLayout = new QVBoxLayout(empty_);
    addFirst_ = new VeltoButton(VeltoButton::Kind::filled, QStringLiteral("Add the first clip"), QStringLiteral("add"), empty_);
    addFirst_->setAccessibleName(QStringLiteral("Add the first clip"));
    connect(addFirst_, &QPushButton::clicked, this, &CreateStudioCanvas::addFirstTapped);
    emptyLayout->addStretch(1);
    emptyLayout->addWidget(addFirst_, 0, Qt::AlignHCenter);
    emptyLayout->addStretch(1);
    frame_ = new CreateFrameView(CreateFrames::shared(), this);
    // Both layers are children of the frame view, so they hide with it when there is no clip and
    // share its coordinates.
    dragLayer_ = new DragLayer(frame_);
    dragLayer_->hide();
    input_ = new Input(*this, frame_);
    input_->raise();
}

void CreateStudioCanvas::present(const CreateProject& project, const QString& folder, double playHead) {
    const bool reshaped = shape_ != project.shape;
    shape_ = project.shape;
    const std::optional<CreateClipAt> at = project.clipAt(playHead);
    empty_->setVisible(!at);
    frame_->setVisible(bool(at));
    shown_ = at ? project.overlaysAt(playHead) : std::vector<CreateOverlay>();
    std::optional<CreateOverlay> lifted;
    std::vector<CreateOverlay> still;
    // If the lifted overlay isn't shown at this play head, nothing matches and the drag layer
    // hides.
    for (const CreateOverlay& overlay : shown_) {
        if (lifted_ == overlay.id)
            lifted = overlay;
        else
            still.push_back(overlay);
    }
    if (at) {
        frame_->setShape(project.shape);
        frame_->setFolder(folder);
        frame_->setClip(*at->clip);
        frame_->setOverlays(std::move(still));
        frame_->setCaption(project.captionsOn ? project.captionAt(playHead) : std::nullopt);
    }
    dragLayer_->present(lifted);
    dragLayer_->raise();
    // The input layer has to end up above the drag layer, as it takes the mouse and carries the
    // overlay buttons.
    input_->raise();
    // Comes before placeButtons(), which measures from the input layer's size.
    if (reshaped) place();
    placeButtons();
}

QWidget* CreateStudioCanvas::inputLayer() const { return input_; }

const QWidget* CreateStudioCanvas::dragLayer() const { return dragLayer_; }

// Only notes the id; the overlay changes layers at the next present().
void CreateStudioCanvas::lift(const QString& overlayId) { lifted_ = overlayId; }

void CreateStudioCanvas::drop() { lifted_.reset(); }

// Fractions are cut off before centring: a size of 337.5 by 600 in a canvas 1000 wide becomes 337
// wide and starts at 331.
QRect CreateStudioCanvas::frameRect() const {
    const QSizeF size = createCanvasSize(QSizeF(this->size()), shape_);
    const QSize whole(int(size.width()), int(size.height()));
    return QRect(QPoint((width() - whole.width()) / 2, (height() - whole.height()) / 2), whole);
}

void CreateStudioCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
    placeButtons();
}

void CreateStudioCanvas::place() {
    const QRect box = frameRect();
    empty_->setGeometry(box);
    frame_->setGeometry(box);
    dragLayer_->setGeometry(QRect(QPoint(0, 0), box.size()));
    input_->setGeometry(QRect(QPoint(0, 0), box.size()));
}

void CreateStudioCanvas::placeButtons() {
    while (buttons_.size() > shown_.size()) {
        buttons_.back()->hide();
        // Deleted later rather than at once, because an arrow key can lead here from within a
        // button's own key handler.
        buttons_.back()->deleteLater();
        buttons_.pop_back();
    }
    while (buttons_.size() < shown_.size()) buttons_.push_back(new OverlayButton(*this, input_));
    const QSizeF size = input_->size();
    for (size_t i = 0; i < shown_.size(); ++i) {
        // Rounds outwards to whole pixels, so the focus ring encloses the overlay.
        buttons_[i]->present(shown_[i], createOverlayRect(size, shown_[i]).toAlignedRect());
        buttons_[i]->show();
    }
}

}  // namespace velto
