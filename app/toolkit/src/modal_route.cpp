#include "toolkit/src/modal_route.h"
#include "toolkit/src/navigator.h"
#include <QMouseEvent>
#include <QPainter>

namespace velto {

// Paints the dimmed backdrop and takes taps that miss the content.
class Barrier : public QWidget {
public:
    Barrier(ModalRoute* route, QWidget* parent) : QWidget(parent), route_(route) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (route_->barrierColour_.alpha() == 0) return;
        QPainter(this).fillRect(rect(), route_->barrierColour_);
    }
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (route_->framed_ && route_->framed_->geometry().contains(event->position().toPoint())) return;
        if (route_->dismissible_ && route_->navigator()) route_->navigator()->popRoute(route_);
    }

private:
    ModalRoute* route_;
};

ModalRoute::ModalRoute(ContentBuilder content, bool dismissible, QColor barrierColour, RouteSettings settings)
    : Route(std::move(settings)), builder_(std::move(content)), dismissible_(dismissible),
      barrierColour_(barrierColour) {}

QWidget* ModalRoute::build(QWidget* host) {
    auto* barrier = new Barrier(this, host);
    content_ = builder_();
    framed_ = frame(content_, barrier);
    framed_->setParent(barrier);
    framed_->show();
    return barrier;
}

QWidget* ModalRoute::frame(QWidget* content, QWidget*) { return content; }

void ModalRoute::layout(const QRect& area) {
    if (!widget()) return;
    widget()->setGeometry(area);
    if (framed_) framed_->setGeometry(placeContent(QRect(QPoint(0, 0), area.size()), framed_));
}

}  // namespace velto
