/*
 * Wraps a child in one of two card looks: a raised one, which leaves its painting to VeltoBevel,
 * and a flat one, which paints the same base card colour itself. Both take their inner spacing
 * from layout margins.
 */
#include "ui/src/velto_card.h"
#include "ui/src/velto_bevel.h"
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
    // The margin separates the bevel from its surroundings, while the padding goes inside the
    // painted surface.
    layout->addWidget(new VeltoBevel(padded(child, padding), 16, this));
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
    shape.addRoundedRect(QRectF(rect()), 16, 16);
    p.fillPath(shape, veltoCardColour(this));
}

}  // namespace velto
