/*
 * Wraps a widget in a frameless scroll area without a horizontal bar, and reports the content's
 * own size as the size it would like.
 */
#include "ui/src/fitted_scroll.h"

namespace velto {

FittedScroll::FittedScroll(QWidget* content, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);
    setWidget(content);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
}

QSize FittedScroll::sizeHint() const { return widget()->sizeHint(); }

int FittedScroll::heightForWidth(int width) const {
    // A plain widget answers -1 when its height does not depend on width; the hint's height then
    // stands in.
    const int forWidth = widget()->heightForWidth(width);
    return forWidth > 0 ? forWidth : widget()->sizeHint().height();
}

}  // namespace velto
