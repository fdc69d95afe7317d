#include "ui/src/controls/fitted_scroll.h"
#include <QEvent>
#include <QScrollBar>

namespace velto {

FittedScroll::FittedScroll(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // Set after setWidget, which fills the content's background.
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    content->installEventFilter(this);
}

bool FittedScroll::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

QSize FittedScroll::sizeHint() const { return widget()->sizeHint(); }

int FittedScroll::heightForWidth(int width) const {
    // Asked at the width left beside a scroll bar, so showing the bar never makes it too short.
    const int forWidth = widget()->heightForWidth(qMax(1, width - verticalScrollBar()->sizeHint().width()));
    return forWidth > 0 ? forWidth : widget()->sizeHint().height();
}

}  // namespace velto
