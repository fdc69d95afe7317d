/*
 * Lays out one small widget per colour in a wrapping row, in the palette's own order. Each view
 * keeps a copy of its palette and builds its children once, in the constructor, so showing a
 * changed palette takes a new view.
 */
#include "device_contacts/src/ui/contact_palette_views.h"

#include "toolkit/src/theme.h"
#include "toolkit/src/ui/flow_layout.h"
#include "toolkit/src/ui/tooltip.h"
#include "ui/src/overlays/velto_colour_sliders.h"

#include <QPainter>

namespace velto {

namespace {

// The gap between a strip's dots and between its rows.
constexpr int dotGap = 3;
constexpr double swatchSize = 36;

// One colour of a strip: a disc of its fill ringed by its outline, a sixth of the size wide.
class PaletteDot : public QWidget {
public:
    PaletteDot(const PaletteColour& colour, int size, QWidget* parent) : QWidget(parent), colour_(colour.colour) {
        setFixedSize(size, size);
        setAccessibleName(colour.name);
        Tooltip::attach(this, colour.name);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const double ring = width() / 6.0;
        painter.setPen(QPen(colour_.outline, ring));
        painter.setBrush(colour_.fill);
        // A pen is centred on the line it draws, so the disc is inset by half the ring to keep the
        // outer edge inside the widget. At size 16 the ring is about 2.67 wide, the inset 1.33 and
        // the ellipse 13.33 across.
        painter.drawEllipse(QRectF(rect()).adjusted(ring / 2, ring / 2, -ring / 2, -ring / 2));
    }

private:
    ContactColour colour_;
};

}  // namespace

ContactPaletteStrip::ContactPaletteStrip(ContactPalette palette, int size, QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)) {
    auto* row = new FlowLayout(this, dotGap, dotGap);
    // Reads the member, since the parameter has been moved from by now.
    for (const PaletteColour& colour : palette_.colours) row->addWidget(new PaletteDot(colour, size, this));
}

ContactPaletteSwatches::ContactPaletteSwatches(ContactPalette palette, QWidget* parent)
    : QWidget(parent), palette_(std::move(palette)) {
    const int gap = Theme::of(this).metrics.spacing.xs;
    auto* row = new FlowLayout(this, gap, gap);
    for (const PaletteColour& colour : palette_.colours) {
        VeltoColourSwatch::Look look;
        look.label = colour.name;
        look.colour = colour.colour.fill;
        look.ring = colour.colour.outline;
        look.size = swatchSize;
        row->addWidget(new VeltoColourSwatch(look, this));
    }
}

}  // namespace velto
