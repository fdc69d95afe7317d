#pragma once
// One colour of a contact: the fill of its swatch, dot or light-mode avatar and the outline
// round it (also the ink of its name in light mode), with the colour arithmetic the contact
// screens draw with. Colour arithmetic runs in double-precision HSL; QColor's integer HSL is not
// used, since it calls the hue of a grey -1.
#include "ui/src/overlays/velto_colour_sliders.h"

#include <QColor>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace velto {

// The brightness of the theme a contact colour is drawn on.
enum class Brightness { light, dark };

// The opaque colour of an RRGGBB value.
QColor opaqueRgb(QRgb rgb);

// The HSL of a colour, in double precision (hue in degrees, 0 for greys).
HslColour contactHsl(const QColor& colour);
// The opaque colour of an HSL value, each channel rounded to the nearest of its 256 steps. The
// palette editor rounds its colours the same way, so what it shows is what is kept.
QColor contactRgb(const HslColour& colour);

struct ContactColour {
    QColor fill;
    QColor outline;

    // The neutral pair: the first colour of every built-in palette, and the colour of numbers
    // that are in no saved contact.
    static ContactColour blueGrey();

    // "RRGGBB:RRGGBB", fill then outline, as the chosen-colours store keeps a colour.
    QString toText() const;
    // The pair of a text form; none unless it is two readable colour texts joined by one ":".
    static std::optional<ContactColour> parse(const QString& text);

    // A bright fill and a deep outline of one hue in degrees; blue grey for 360 and above, any
    // other hue taken round the circle (-30 is 330).
    static ContactColour fromHue(double hue);
    // The fill with an outline that goes with it.
    static ContactColour suggest(const QColor& fill);

    // The colour of a contact's name or initials on the page of that brightness.
    QColor ink(Brightness brightness) const;
    // The background of a contact's avatar on the page of that brightness.
    QColor tint(Brightness brightness) const;

    bool operator==(const ContactColour& other) const {
        return fill.rgba() == other.fill.rgba() && outline.rgba() == other.outline.rgba();
    }
};

size_t qHash(const ContactColour& colour, size_t seed = 0) noexcept;

}  // namespace velto
