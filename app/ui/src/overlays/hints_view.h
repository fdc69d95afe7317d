#pragma once
// The hints tour's screen: the dimmed page with a ring around every control, the callout
// bubbles with their pointers, numbered badges and the bottom box for the leftovers, and the
// "Tap anywhere to close hints" pill. Laid out again for its size whenever that changes.
#include "ui/src/overlays/hints_layout.h"
#include "ui/src/overlays/overlay_colours.h"
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QWidget>
#include <optional>
#include <vector>

namespace velto {

class WidgetTimer;

class HintsView : public QWidget {
    Q_OBJECT
public:
    explicit HintsView(std::vector<Hint> hints, QWidget* parent = nullptr);

    const HintsLayout& layout() const { return layout_; }
    std::optional<int> selected() const { return selected_; }
    void select(int index);
    // Fades the screen in over the time (it shows at once without it).
    void fadeIn(int ms);
    // The bubble widget of a hint, or null for a leftover.
    QWidget* bubbleOf(int index) const;

    static QColor dimming() { return overlayColours::hintsDimming; }
    static QColor ring() { return overlayColours::hintsRing; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void relayout();
    void placeChildren();
    void placeBubbles(const QFont& bubbleFont);
    void placeBadges();
    void placeLeftoverBox(const QFont& listFont);
    void placePill();
    void paintPointer(QPainter& p, const PlacedHint& placed) const;
    void close();

    std::vector<Hint> hints_;
    HintsLayout layout_;
    std::optional<int> selected_;
    QColor bubbleColour_, textColour_;
    QFont bubbleFont_, listFont_;
    double textScale_ = 1;
    std::vector<QWidget*> parts_;
    std::vector<QWidget*> bubbles_;
    WidgetTimer* fade_;
};

}  // namespace velto
