#include "toolkit/src/modal_route.h"
#include "toolkit/src/fade.h"
#include "toolkit/src/navigator.h"
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace velto {

// Paints the dimmed backdrop, takes taps that miss the content and the Escape key that the
// content's fields leave unhandled.
class Barrier : public QWidget {
public:
    Barrier(ModalRoute* route, QWidget* parent) : QWidget(parent), route_(route) {
        setFocusPolicy(Qt::ClickFocus);
        if (!route->barrierLabel_.isEmpty()) setAccessibleName(route->barrierLabel_);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (route_->barrierColour_.alpha() == 0) return;
        QPainter(this).fillRect(rect(), route_->barrierColour_);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (route_->framed_ && route_->framed_->geometry().contains(event->position().toPoint())) return;
        route_->dismiss();
    }
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() != Qt::Key_Escape || event->isAutoRepeat()) {
            QWidget::keyPressEvent(event);
            return;
        }
        event->accept();
        route_->escape();
    }

private:
    ModalRoute* route_;
};

ModalRoute::ModalRoute(ContentBuilder content, bool dismissible, QColor barrierColour, RouteSettings settings)
    : Route(std::move(settings)), builder_(std::move(content)), dismissible_(dismissible),
      barrierColour_(barrierColour) {}

Route::Result ModalRoute::dismissValue() const {
    return dismissValue_.isValid() ? Route::Result(dismissValue_) : Route::Result();
}

void ModalRoute::dismiss() {
    if (dismissible_ && navigator()) navigator()->popRoute(this, dismissValue());
}

void ModalRoute::escape() {
    if (!refusesBack() && navigator()) navigator()->popRoute(this, dismissValue());
}

QWidget* ModalRoute::build(QWidget* host) {
    auto* barrier = new Barrier(this, host);
    content_ = builder_();
    framed_ = frame(content_, barrier);
    framed_->setParent(barrier);
    framed_->installEventFilter(this);
    framed_->show();
    return barrier;
}

bool ModalRoute::eventFilter(QObject* watched, QEvent* event) {
    if (watched == framed_ && event->type() == QEvent::LayoutRequest && navigator() && isActive())
        layout(navigator()->rect());
    return Route::eventFilter(watched, event);
}

QWidget* ModalRoute::frame(QWidget* content, QWidget*) { return content; }

void ModalRoute::layout(const QRect& area) {
    if (!widget()) return;
    widget()->setGeometry(area);
    if (framed_) framed_->setGeometry(placeContent(QRect(QPoint(0, 0), area.size()), framed_));
}

// The focus moves as it does into a popup, so the page's text field keeps its selection for the
// menu or dialog opened over it.
void ModalRoute::leaving() {
    if (fades_) fade::outPicture(widget(), kFade);
}

void ModalRoute::shown() {
    // The content takes the focus at once, while it is still fading in.
    if (fades_) fade::in(widget(), kFade);
    if (!content_) return;
    if (content_->focusProxy()) {
        content_->setFocus(Qt::PopupFocusReason);
        return;
    }
    for (QWidget* child : content_->findChildren<QWidget*>()) {
        if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(widget()) && child->isEnabled()) {
            child->setFocus(Qt::PopupFocusReason);
            return;
        }
    }
    widget()->setFocus(Qt::PopupFocusReason);  // Escape still reaches the barrier
}

}  // namespace velto
