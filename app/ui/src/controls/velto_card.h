#pragma once
// The kit's two plain cards: VeltoCard, a padded card on the raised bevel inside an outer
// margin, and SectionCard, a flat full-width section on the card colour with round corners.
#include <QMargins>
#include <QWidget>

namespace velto {

class VeltoCard : public QWidget {
    Q_OBJECT
public:
    VeltoCard(QWidget* child, QMargins padding, QMargins margin, QWidget* parent = nullptr);
};

class SectionCard : public QWidget {
    Q_OBJECT
public:
    SectionCard(QWidget* child, QMargins padding, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace velto
