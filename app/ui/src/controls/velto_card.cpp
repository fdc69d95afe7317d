/*
 * Puts a child widget inside nested layouts that set its padding and draws a card behind it.
 * VeltoCard leaves the drawing to a VeltoBevel and reads the corner radius once, in its
 * constructor, while SectionCard fills its own shape and reads radius and colour again on each
 * paint.
 */
#include "ui/src/controls/velto_card.h"
#include "toolkit/src/theme.h"
#include "ui/src/controls/velto_bevel.h"
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace velto {

namespace {
QWidget* padded(QWidget* child, QMargins padding) {
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(padding);
    layout->addWidget(child);
    return box;
}
}  // namespace

VeltoCard::VeltoCard(QWidget* child, QMargins padding, QMargins margin, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(margin);
    // From the outside in: margin, bevel, padding, child. The padding needs a box of its own so
    // that it lies inside the raised face.
    layout->addWidget(new VeltoBevel(padded(child, padding), Theme::of(parent).metrics.radius.large, this));
}

SectionCard::SectionCard(QWidget* child, QMargins padding, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(padding);
    layout->addWidget(child);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void SectionCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    const double radius = Theme::of(this).metrics.radius.large;
    shape.addRoundedRect(QRectF(rect()), radius, radius);
    p.fillPath(shape, veltoCardColour(this));
}

}  // namespace velto
